/*
 * Turns a plug-in's JSON option description into a checked specification, and the texts given on
 * the command line into the run-option array. Work passes through two stages: FromJsonText checks
 * positions, names and cross-references once, and RunOptions relies on those checks while it
 * applies defaults, validates each value and converts it by shape. Descriptions, flags and
 * messages are handled as UTF-8, while texts placed in the array are converted to the system code
 * page. Problems in a description's content or in an option's value are raised as EParamsError.
 */
#include "host/JobOptions.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string_view>

#include "host/ParamsJson.h"
#include "orvane/platform/HostFolder.h"
#include "orvane/platform/Text.h"

namespace orv::host {

namespace {

using Json = nlohmann::json;

// Rewords a failed conversion so that the message names the flag, which the converter does not
// know.
AnsiString Ansi(const std::string& flag, const std::string& utf8) {
  try {
    return Utf8ToAnsi(utf8);
  } catch (const std::exception&) {
    throw EParamsError(flag + ": \"" + utf8 + "\" cannot be written in the system code page");
  }
}

// Blanks and tabs only: any other control byte stays, for the run's own check to refuse.
std::string Trimmed(std::string_view s) { return std::string(TrimView(s, " \t")); }

void CheckDate(const std::string& flag, const std::string& value) {
  if (!IsCalendarDate(value))
    throw EParamsError(flag + ": \"" + value + "\" is not a date written YYYYMMDD (a day of the calendar)");
}

// One value, "LO..HI" or "A,B,C"; dates are checked when the option says so.
Variant Selection(const JobOption& o, const std::string& flag, const std::string& given) {
  const std::string text = Trimmed(given);
  if (text.empty()) throw EParamsError(flag + " needs a value, a range LO..HI or a list A,B,C");
  // The dots are looked for before the comma, so a text holding both is read as a range, not as a
  // list.
  const size_t dots = text.find("..");
  if (dots != std::string::npos) {
    // The split is at the first "..", so "1..2..3" gives the bounds "1" and "2..3"; the second
    // ".." left in the upper bound is what gets it refused.
    const std::string lo = Trimmed(text.substr(0, dots)), hi = Trimmed(text.substr(dots + 2));
    if (lo.empty() || hi.empty() || hi.find("..") != std::string::npos)
      throw EParamsError(flag + ": \"" + text + "\" is not a range LO..HI with both bounds");
    if (o.dateMembers) {
      CheckDate(flag, lo);
      CheckDate(flag, hi);
    }
    // The bounds are compared as texts, byte by byte, before conversion: "09..10" passes but
    // "9..10" does not. For YYYYMMDD dates this order is the calendar's. Equal bounds are allowed.
    if (hi < lo) throw EParamsError(flag + ": the range " + text + " has its bounds out of order");
    return Variant::ArrayOf({Variant(AnsiString("\x04")), Variant(Ansi(flag, lo)), Variant(Ansi(flag, hi))});
  }
  if (text.find(',') != std::string::npos) {
    std::vector<Variant> members{Variant(AnsiString("\x05"))};
    size_t start = 0;
    // The bound is <= so that a trailing comma is noticed: in "A," the second pass starts at 2,
    // the text's size, finds an empty member and raises. After a real last member start is size +
    // 1, which ends the loop.
    while (start <= text.size()) {
      size_t comma = text.find(',', start);
      if (comma == std::string::npos) comma = text.size();
      const std::string member = Trimmed(text.substr(start, comma - start));
      start = comma + 1;
      if (member.empty()) throw EParamsError(flag + ": the list \"" + text + "\" has an empty member");
      if (o.dateMembers) CheckDate(flag, member);
      members.emplace_back(Ansi(flag, member));
    }
    return Variant::ArrayOf(members);
  }
  if (o.dateMembers) CheckDate(flag, text);
  const AnsiString value = Ansi(flag, text);
  // A plain value reaches a job as a lower bound ("from this value on"); a
  // range of one value selects exactly it.
  if (!o.oneValueExact) return Variant(value);
  return Variant::ArrayOf({Variant(AnsiString("\x04")), Variant(value), Variant(value)});
}

// A JSON value as the run parameters map it (strings into the system code page).
Variant FromJson(const Json& value) { return ParamsFromJsonText("[" + value.dump() + "]").At(0); }

// Completes a message that ends in "is": two choices give "neither a nor b", any other number
// gives "none of a, b, c".
std::string ChoiceList(const JobOption& o) {
  std::string out;
  for (size_t i = 0; i < o.choices.size(); ++i) {
    if (i > 0) out += o.choices.size() == 2 ? " nor " : ", ";
    out += o.choices[i].first;
  }
  return (o.choices.size() == 2 ? "neither " : "none of ") + out;
}

JobOption::Shape ShapeOf(const std::string& text, const std::string& where) {
  if (text == "value") return JobOption::Shape::Value;
  if (text == "date") return JobOption::Shape::Date;
  if (text == "choice") return JobOption::Shape::Choice;
  if (text == "selection") return JobOption::Shape::Selection;
  if (text == "switch") return JobOption::Shape::Switch;
  throw EParamsError(where + ": the shape \"" + text + "\" is none of value, date, choice, selection, switch");
}

// Accepts a single string as one line or an array as several; another kind of value gives no
// lines. An array member that is no string raises a JSON exception, which FromJsonText rewords.
std::vector<std::string> Lines(const Json& j) {
  if (j.is_string()) return {j.get<std::string>()};
  std::vector<std::string> out;
  if (j.is_array())
    for (const Json& line : j) out.push_back(line.get<std::string>());
  return out;
}

std::map<std::string, std::string> TextMap(const Json& j) {
  std::map<std::string, std::string> out;
  if (j.is_object())
    for (auto it = j.begin(); it != j.end(); ++it) out[it.key()] = it.value().get<std::string>();
  return out;
}

}  // namespace

bool IsCalendarDate(const std::string& text) {
  if (text.size() != 8) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  // The length and digit checks above must come first: they guarantee that stoi gets plain digits
  // and cannot throw.
  const int year = std::stoi(text.substr(0, 4)), month = std::stoi(text.substr(4, 2)),
            day = std::stoi(text.substr(6, 2));
  if (year < 1 || month < 1 || month > 12 || day < 1) return false;
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // February gains its day only in a leap year: 20240229 is accepted, while 19000229 is refused
  // because 1900 divides by 100 but not by 400.
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return day <= kDays[month - 1] + (month == 2 && leap ? 1 : 0);
}

JobOptionSpec JobOptionSpec::FromJsonText(const std::string& text, const std::string& source) {
  JobOptionSpec spec;
  spec.file_ = source;
  // Fields read with at() are mandatory and those read with value() have a fallback. A missing
  // mandatory field or one of the wrong type raises a JSON exception, and the handler below turns
  // it into an EParamsError naming the source.
  try {
    const Json j = Json::parse(text);
    if (j.value("format", "") != "orvane job options 1")
      throw EParamsError(source + ": not a job option description (\"format\": \"orvane job options 1\")");
    spec.job_ = j.value("job", "");
    spec.title_ = j.value("title", spec.job_);
    spec.runOptions_ = j.at("run_options").get<int>();
    spec.notes_ = Lines(j.value("notes", Json::array()));
    for (const Json& o : j.at("options")) {
      JobOption opt;
      opt.name = o.at("name").get<std::string>();
      const std::string where = source + ": option " + opt.name;
      opt.position = o.at("position").get<int>();
      // RunOptions indexes its element array with this position unchecked, so the range must be
      // enforced here.
      if (opt.position < 0 || opt.position >= spec.runOptions_)
        throw EParamsError(where + ": position " + std::to_string(opt.position) + " is outside the " +
                           std::to_string(spec.runOptions_) + " run options");
      // Two options sharing a position would overwrite each other's element, and a shared name
      // would make Find ambiguous.
      for (const JobOption& other : spec.options_)
        if (other.name == opt.name || other.position == opt.position)
          throw EParamsError(where + ": its name or position is taken by " + other.name);
      opt.shape = ShapeOf(o.at("shape").get<std::string>(), where);
      opt.metavar = o.value("metavar", "");
      opt.label = o.value("label", opt.name);
      opt.help = Lines(o.value("help", Json::array()));
      opt.required = o.value("required", false);
      opt.notBlank = o.value("not_blank", false);
      opt.trim = o.value("trim", true);
      opt.dateMembers = o.value("members", "") == "date";
      opt.oneValueExact = o.value("one_value", "exact") == "exact";
      for (const Json& c : o.value("choices", Json::array()))
        opt.choices.emplace_back(c.at("value").get<std::string>(), c.at("maps_to"));
      if (opt.shape == JobOption::Shape::Choice && opt.choices.empty())
        throw EParamsError(where + ": a choice needs its choices");
      if (o.contains("default")) opt.defaultValue = o.at("default").get<std::string>();
      opt.defaultWhenGiven = TextMap(o.value("default_when_given", Json::object()));
      opt.requiredWhen = TextMap(o.value("required_when", Json::object()));
      opt.switchValue = o.value("maps_to", Json(""));
      spec.options_.push_back(std::move(opt));
    }
  } catch (const Json::exception& e) {
    throw EParamsError(source + ": " + e.what());
  }
  // Runs after all options are read because a rule may name an option described further down.
  // RunOptions depends on this check: it dereferences the result of Find for each required_when
  // entry without testing it.
  for (const JobOption& o : spec.options_)
    for (const auto& rules : {o.defaultWhenGiven, o.requiredWhen})
      for (const auto& [other, value] : rules)
        if (!spec.Find(other)) throw EParamsError(source + ": option " + o.name + " names an unknown option " + other);
  return spec;
}

std::string JobOptionSpec::FileFor(const std::string& pluginFile) {
  std::filesystem::path p(pluginFile);
  return (p.parent_path() / (p.stem().string() + ".options.json")).string();
}

namespace {

// Only a file that cannot be opened counts as having no description; one that opens but is
// malformed raises.
std::optional<JobOptionSpec> ReadSpec(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  return JobOptionSpec::FromJsonText(text.str(), file);
}

// batchhost's own lib folder (../lib beside bin/batchhost).
std::filesystem::path HostLibFolder() { return std::filesystem::path(HostFolder()) / ".." / "lib"; }

}  // namespace

// Beside the plug-in; a plug-in copied elsewhere without it finds the one
// installed under its file name in batchhost's lib folder.
std::optional<JobOptionSpec> JobOptionSpec::ForPlugin(const std::string& pluginFile) {
  if (auto spec = ReadSpec(FileFor(pluginFile))) return spec;
  const std::string name = std::filesystem::path(pluginFile).filename().string();
  const std::filesystem::path installed = HostLibFolder() / name;
  std::error_code ec;
  // When the plug-in is itself the installed one, its description was already looked for above. If
  // the installed file does not exist, the error code absorbs the failure, the test is false and
  // the lookup goes on.
  if (std::filesystem::equivalent(installed, pluginFile, ec)) return std::nullopt;
  return ReadSpec(FileFor(installed.lexically_normal().string()));
}

std::vector<JobOptionSpec> JobOptionSpec::Installed() {
  std::vector<std::string> files;
  std::error_code ec;
  // With the error code given, a lib folder that is missing or cannot be opened yields an empty
  // iteration instead of an exception.
  for (const auto& entry : std::filesystem::directory_iterator(HostLibFolder(), ec)) {
    const std::string name = entry.path().filename().string();
    // The suffix ".options.json" is 13 characters long; requiring more than that leaves out a file
    // with nothing before the suffix.
    if (name.size() > 13 && name.compare(name.size() - 13, 13, ".options.json") == 0)
      files.push_back(entry.path().lexically_normal().string());
  }
  // Directory iteration has no defined order, so sorting keeps the help output stable.
  std::sort(files.begin(), files.end());
  std::vector<JobOptionSpec> specs;
  for (const std::string& file : files)
    if (auto spec = ReadSpec(file)) specs.push_back(std::move(*spec));
  return specs;
}

const JobOption* JobOptionSpec::Find(const std::string& name) const {
  for (const JobOption& o : options_)
    if (o.name == name) return &o;
  return nullptr;
}

std::string JobOptionSpec::Help() const {
  std::string out = "job options of " + title_ + " (" + file_ + "):\n";
  for (const JobOption& o : options_) {
    std::string head = "  --" + o.name + (o.metavar.empty() ? "" : " " + o.metavar);
    // Help texts start at column 31. "  --receipt-types SEL" has 21 characters and is padded to
    // 31; a head of 31 or more keeps its own line and the help begins on the next, indented
    // equally far.
    if (head.size() < 31)
      head.resize(31, ' ');
    else
      head += "\n" + std::string(31, ' ');
    for (size_t i = 0; i < o.help.size(); ++i) out += (i == 0 ? head : std::string(31, ' ')) + o.help[i] + "\n";
    if (o.help.empty()) out += head + "\n";
  }
  for (const std::string& note : notes_) out += "  " + note + "\n";
  return out;
}

Variant JobOptionSpec::RunOptions(const std::map<std::string, std::string>& given) const {
  for (const JobOption& o : options_)
    if (o.required && !given.count(o.name))
      throw EParamsError("the job's run options need --" + o.name + (o.metavar.empty() ? "" : " " + o.metavar));

  // The value each option stands for: given, else its default.
  auto effective = [&](const JobOption& o) -> std::optional<std::string> {
    // A given value wins, then the first default_when_given entry whose option is present, in
    // order of option name, then the plain default. Only a given value is trimmed; defaults are
    // used as the description writes them.
    if (auto it = given.find(o.name); it != given.end()) return o.trim ? Trimmed(it->second) : it->second;
    for (const auto& [other, value] : o.defaultWhenGiven)
      if (given.count(other)) return value;
    return o.defaultValue;
  };

  // Each element starts as an empty text, which is what the job receives at positions no option
  // fills.
  std::vector<Variant> elements(static_cast<size_t>(runOptions_), Variant(AnsiString()));
  for (const JobOption& o : options_) {
    const std::string flag = "--" + o.name;
    const std::optional<std::string> value = effective(o);
    const bool isGiven = given.count(o.name) > 0;
    // This must precede the skip below, since an option without any value is the very case to
    // report. The other option's effective value counts, so its default can trigger the rule too,
    // and a default of this option does not satisfy it.
    for (const auto& [other, wanted] : o.requiredWhen) {
      const JobOption* on = Find(other);
      if (!isGiven && effective(*on) == wanted)
        throw EParamsError("--" + other + " " + wanted + " needs " + flag + (o.metavar.empty() ? "" : " " + o.metavar));
    }
    if (!value) continue;
    Variant& element = elements[static_cast<size_t>(o.position)];
    switch (o.shape) {
      case JobOption::Shape::Switch:
        // Presence alone turns a switch on; its text is not looked at.
        if (isGiven) element = FromJson(o.switchValue);
        break;
      case JobOption::Shape::Value:
        if (o.notBlank && value->empty()) throw EParamsError(flag + ": the " + o.label + " is empty");
        element = Variant(Ansi(flag, *value));
        break;
      case JobOption::Shape::Date:
        CheckDate(flag, *value);
        element = Variant(Ansi(flag, *value));
        break;
      case JobOption::Shape::Choice: {
        bool found = false;
        for (const auto& [name, mapsTo] : o.choices)
          if (name == *value) {
            element = FromJson(mapsTo);
            found = true;
          }
        if (!found) throw EParamsError(flag + ": \"" + *value + "\" is " + ChoiceList(o));
        break;
      }
      case JobOption::Shape::Selection:
        // Takes the raw given text, because Selection does its own trimming of the whole and of
        // each bound or member.
        if (isGiven) element = Selection(o, flag, given.at(o.name));
        break;
    }
  }
  return Variant::ArrayOf(elements);
}

}  // namespace orv::host
