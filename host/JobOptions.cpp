#include "host/JobOptions.h"

#include <string_view>
#include <vector>

#include "host/ParamsJson.h"
#include "platform/Text.h"

namespace orv::host {

namespace {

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

// One value (exactly that value), "LO..HI" or "A,B,C"; dates are checked
// when `dates` is set.
Variant Selection(const std::string& flag, const std::optional<std::string>& given, bool dates) {
  if (!given) return Variant(AnsiString());
  const std::string text = Trimmed(*given);
  if (text.empty()) throw EParamsError(flag + " needs a value, a range LO..HI or a list A,B,C");
  const size_t dots = text.find("..");
  if (dots != std::string::npos) {
    const std::string lo = Trimmed(text.substr(0, dots)), hi = Trimmed(text.substr(dots + 2));
    if (lo.empty() || hi.empty() || hi.find("..") != std::string::npos)
      throw EParamsError(flag + ": \"" + text + "\" is not a range LO..HI with both bounds");
    if (dates) {
      CheckDate(flag, lo);
      CheckDate(flag, hi);
    }
    if (hi < lo) throw EParamsError(flag + ": the range " + text + " has its bounds out of order");
    return Variant::ArrayOf({Variant(AnsiString("\x04")), Variant(Ansi(flag, lo)), Variant(Ansi(flag, hi))});
  }
  if (text.find(',') != std::string::npos) {
    std::vector<Variant> members{Variant(AnsiString("\x05"))};
    size_t start = 0;
    while (start <= text.size()) {
      size_t comma = text.find(',', start);
      if (comma == std::string::npos) comma = text.size();
      const std::string member = Trimmed(text.substr(start, comma - start));
      start = comma + 1;
      if (member.empty()) throw EParamsError(flag + ": the list \"" + text + "\" has an empty member");
      if (dates) CheckDate(flag, member);
      members.emplace_back(Ansi(flag, member));
    }
    return Variant::ArrayOf(members);
  }
  if (dates) CheckDate(flag, text);
  // A plain value would reach the job as a lower bound ("from this value on");
  // a range of one value selects exactly it.
  const AnsiString value = Ansi(flag, text);
  return Variant::ArrayOf({Variant(AnsiString("\x04")), Variant(value), Variant(value)});
}

}  // namespace

bool JobOptionFlags::Any() const {
  return receiptTypes || receiptNos || receiptDates || dateSource || voucherType || voucherDate || voucherTa017 ||
         noRunLog;
}

bool IsCalendarDate(const std::string& text) {
  if (text.size() != 8) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  const int year = std::stoi(text.substr(0, 4)), month = std::stoi(text.substr(4, 2)),
            day = std::stoi(text.substr(6, 2));
  if (year < 1 || month < 1 || month > 12 || day < 1) return false;
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return day <= kDays[month - 1] + (month == 2 && leap ? 1 : 0);
}

Variant RunOptionsFromJobFlags(const JobOptionFlags& f) {
  const std::string type = f.voucherType ? Trimmed(*f.voucherType) : std::string();
  if (!f.voucherType) throw EParamsError("the job's run options need --voucher-type TYPE");
  if (type.empty()) throw EParamsError("--voucher-type: the voucher type is empty");

  std::string source = f.dateSource ? Trimmed(*f.dateSource) : (f.voucherDate ? "run" : "receipt");
  if (source != "receipt" && source != "run")
    throw EParamsError("--date-source: \"" + source + "\" is neither receipt nor run");
  std::string date;
  if (f.voucherDate) {
    date = Trimmed(*f.voucherDate);
    CheckDate("--voucher-date", date);
  } else if (source == "run") {
    throw EParamsError("--date-source run needs --voucher-date YYYYMMDD");
  }

  return Variant::ArrayOf({
      Variant(AnsiString()),
      Selection("--receipt-types", f.receiptTypes, false),
      Selection("--receipt-nos", f.receiptNos, false),
      Selection("--receipt-dates", f.receiptDates, true),
      Variant(AnsiString()),
      Variant::ArrayOf({Variant(AnsiString(source == "receipt" ? "1" : "0"))}),
      Variant(Ansi("--voucher-type", type)),
      Variant(Ansi("--voucher-date", date)),
      Variant(Ansi("--voucher-ta017", f.voucherTa017.value_or(""))),
      Variant(AnsiString(f.noRunLog ? "N" : "")),
      Variant(AnsiString()),
  });
}

}  // namespace orv::host
