#include "host/ParamsJson.h"

#include <fstream>
#include <limits>
#include <sstream>
#include <vector>

#include <nlohmann/json.hpp>

#include "orvane/platform/Text.h"

namespace orv::host {

namespace {

using nlohmann::json;

// One open array or object while the text is read. An object is one of the
// two marked forms; `marker` is set once its key has been read.
struct Frame {
  bool object = false;
  const char* marker = nullptr;  // "\x04" for range, "\x05" for list
  bool keyRead = false;
  bool valueRead = false;  // an object's array has been closed
  std::vector<Variant> elements;
};

// Where a text to map comes from: the start of an element's path, the message
// for a text that is no array, and what starts a syntax error's message.
struct Source {
  const char* root;
  const char* notArray;
  const char* malformed;
};
const Source kParamsText{"params", "the run parameters must be a JSON array", "malformed JSON: "};
const Source kOptionsFlag{"--options", "--options must be a JSON array (the run options)",
                          "--options: malformed JSON: "};

// Builds the variant array straight from the parser's events, so that the
// work is linear in the text and no nesting depth reaches the call stack. The
// path of an element ("params[3][2].list[0]") is made only for a message.
class VariantBuilder : public json::json_sax_t {
 public:
  explicit VariantBuilder(const Source& source) : source_(source) {}

  bool null() override { return Value(Variant::Null()); }
  bool boolean(bool v) override { return Value(Variant(v)); }
  bool number_integer(json::number_integer_t n) override {
    if (n >= std::numeric_limits<int32_t>::min() && n <= std::numeric_limits<int32_t>::max())
      return Value(Variant(static_cast<int32_t>(n)));
    return Value(Variant(static_cast<double>(n)));  // beyond 32 bits: floating point
  }
  bool number_unsigned(json::number_unsigned_t u) override {
    if (u <= static_cast<uint64_t>(std::numeric_limits<int32_t>::max())) return Value(Variant(static_cast<int32_t>(u)));
    return Value(Variant(static_cast<double>(u)));
  }
  bool number_float(json::number_float_t v, const json::string_t&) override { return Value(Variant(v)); }
  bool string(json::string_t& text) override {
    if (frames_.empty() || Expecting()) return Value(Variant());
    try {
      return Value(Variant(Utf8ToAnsi(text)));
    } catch (const std::exception& e) {
      return Fail(Path() + ": text cannot be written in the system code page (" + e.what() + ")");
    }
  }
  bool binary(json::binary_t&) override { return Fail(Path() + ": value of this kind cannot be a run parameter"); }

  bool start_array(std::size_t) override {
    if (frames_.empty()) sawRoot_ = true;
    if (frames_.size() >= kMaxParamsDepth)
      return Fail(Path() + ": nested deeper than " + std::to_string(kMaxParamsDepth) + " levels");
    Frame frame;
    if (!frames_.empty() && frames_.back().object) frame.marker = frames_.back().marker;
    if (frame.marker) frame.elements.emplace_back(AnsiString(frame.marker));
    frames_.push_back(std::move(frame));
    return true;
  }
  bool end_array() override {
    const Frame& top = frames_.back();
    if (top.marker && *top.marker == '\x04' && top.elements.size() != 3)
      return Fail(PathOf(frames_.size() - 2) + ": \"range\" needs an array of two bounds [lo, hi]");
    Variant array = Variant::ArrayOf(top.elements);
    frames_.pop_back();
    if (frames_.empty()) {
      result_ = std::move(array);
      return true;
    }
    frames_.back().elements.push_back(std::move(array));
    if (frames_.back().object) frames_.back().valueRead = true;
    return true;
  }
  bool start_object(std::size_t) override {
    if (frames_.empty()) return Fail(source_.notArray);
    if (Expecting()) return false;
    Frame frame;
    frame.object = true;
    frames_.push_back(std::move(frame));
    return true;
  }
  bool key(json::string_t& name) override {
    Frame& top = frames_.back();
    if (top.keyRead) return Fail(ObjectPath() + ": " + ObjectRule());
    if (name == "range")
      top.marker = "\x04";
    else if (name == "list")
      top.marker = "\x05";
    else
      return Fail(ObjectPath() + ": " + ObjectRule());
    top.keyRead = true;
    return true;
  }
  bool end_object() override {
    if (!frames_.back().valueRead) return Fail(ObjectPath() + ": " + ObjectRule());
    Variant marked = std::move(frames_.back().elements.front());
    frames_.pop_back();
    frames_.back().elements.push_back(std::move(marked));
    return true;
  }

  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) override {
    if (e.id == 406)  // a number beyond the range of a double
      return Fail(Path() + ": number out of range (" + e.what() + ")");
    return Fail(source_.malformed + std::string(e.what()));
  }

  // The mapped parameters; raises with the first problem found.
  Variant Take() {
    if (!error_.empty()) throw EParamsError(error_);
    if (!sawRoot_) throw EParamsError(source_.notArray);
    return std::move(result_);
  }

 private:
  // A scalar in its place: an element of the open array. A marked object
  // takes nothing but its array.
  bool Value(Variant v) {
    if (frames_.empty()) return Fail(source_.notArray);
    if (Expecting()) return false;
    frames_.back().elements.push_back(std::move(v));
    return true;
  }
  // True (and the reason recorded) when the open object wants its array here.
  bool Expecting() {
    if (frames_.empty() || !frames_.back().object) return false;
    const Frame& top = frames_.back();
    if (top.keyRead && !top.valueRead)
      Fail(ObjectPath() + (*top.marker == '\x04' ? ": \"range\" needs an array of two bounds [lo, hi]"
                                                 : ": \"list\" needs an array of members"));
    else
      Fail(ObjectPath() + ": " + ObjectRule());
    return true;
  }
  static std::string ObjectRule() { return "an object must be {\"range\": [lo, hi]} or {\"list\": [...]}"; }

  // Path of the next element of the open array; of the open object itself.
  std::string Path() const { return PathOf(frames_.size()); }
  std::string ObjectPath() const { return PathOf(frames_.size() - 1); }
  // The open element of each of the first `depth` frames. A child is added
  // to its parent only when it closes, so the parent's count is its index.
  std::string PathOf(size_t depth) const {
    std::string out = source_.root;
    for (size_t i = 0; i < depth; ++i) {
      const Frame& f = frames_[i];
      if (f.object) {
        if (f.marker && i + 1 < depth) out += *f.marker == '\x04' ? ".range" : ".list";
        continue;
      }
      out += "[" + std::to_string(f.elements.size() - (f.marker ? 1 : 0)) + "]";
    }
    return out;
  }
  bool Fail(const std::string& message) {
    if (error_.empty()) error_ = message;
    return false;
  }

  const Source& source_;
  std::vector<Frame> frames_;
  Variant result_;
  bool sawRoot_ = false;
  std::string error_;
};

// A JSON array as the variant array; messages name the source's paths.
Variant MapArray(const std::string& text, const Source& source) {
  VariantBuilder builder(source);
  json::sax_parse(text, &builder);
  return builder.Take();
}

}  // namespace

Variant ParamsFromJsonText(const std::string& text) { return MapArray(text, kParamsText); }

// The six parameters in their array order, the run options through the same
// mapping as a file.
Variant ParamsFromFlags(const ParamFlags& flags) {
  const Variant options = MapArray(flags.options, kOptionsFlag);
  auto text = [](const std::string& utf8, const char* flag) {
    try {
      return Variant(Utf8ToAnsi(utf8));
    } catch (const std::exception& e) {
      throw EParamsError(std::string(flag) + ": text cannot be written in the system code page (" + e.what() + ")");
    }
  };
  return Variant::ArrayOf({text(flags.queue, "--queue"), text(flags.company, "--company"), text(flags.user, "--user"),
                           options, text(flags.database.empty() ? flags.company : flags.database, "--database"),
                           text(flags.tag, "--tag")});
}

Variant ParamsFromJsonFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw EParamsError("cannot read the parameter file " + path);
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) throw EParamsError("cannot read the parameter file " + path);
  try {
    return ParamsFromJsonText(text.str());
  } catch (const EParamsError& e) {
    throw EParamsError(path + ": " + e.what());
  }
}

}  // namespace orv::host
