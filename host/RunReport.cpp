/*
 * Turns run data into JSON and writes the run report piece by piece while the run goes on.
 * ReportWriter opens the object, Head adds members and starts the "records" array, Record appends
 * to it, and Tail closes the array, adds the last members and closes the file, so they must be
 * called in this order. Write failures after the opening do not raise; they gather in one flag
 * that stays set. The figures types add up vouchers and judge whether they balance.
 */
#include "host/RunReport.h"

#include <sys/time.h>
#include <cmath>
#include <ctime>
#include <stdexcept>

#include <cstdlib>

#include "orvane/platform/Text.h"

namespace orv::host {

namespace {

// Amounts are stored with six decimals.
bool SameAmount(double a, double b) { return std::fabs(a - b) < 5e-7; }

// Text that cannot be converted is still reported: its ASCII part is kept and each other byte
// becomes "?".
std::string Utf8Of(const AnsiString& text) {
  try {
    return AnsiToUtf8(text);
  } catch (const std::exception&) {
    std::string out;
    for (unsigned char c : text) out += c < 0x80 ? static_cast<char>(c) : '?';
    return out;
  }
}

}  // namespace

bool VoucherFigures::Balanced() const { return DebitEqualsCredit() && HeaderMatchesLines(); }

bool VoucherFigures::DebitEqualsCredit() const { return SameAmount(debit, credit); }

bool VoucherFigures::HeaderMatchesLines() const {
  // Header totals are compared without their sign, so -100 matches lines with a debit of 100. A
  // voucher without header totals passes.
  for (double total : headerTotals)
    if (!SameAmount(std::fabs(total), debit)) return false;
  return true;
}

void RunTotals::Add(const VoucherFigures& v) {
  ++vouchers;
  lines += v.lines;
  debit += v.debit;
  credit += v.credit;
  if (!v.Balanced()) ++unbalanced;
}

Json VariantToJson(const Variant& value) {
  switch (value.Type()) {
    case VarType::Empty:
    case VarType::Null: return nullptr;
    case VarType::Boolean: return value.AsBoolean();
    case VarType::SmallInt:
    case VarType::Integer:
    case VarType::Byte: return value.AsInteger();
    case VarType::Single:
    case VarType::Double:
    case VarType::Currency: return value.AsDouble();
    case VarType::Array: {
      Json items = Json::array();
      const int low = value.LowBound(1), high = value.HighBound(1);
      // Both bounds are inclusive, and nested arrays are converted by the same call.
      for (int i = low; i <= high; ++i) items.push_back(VariantToJson(value.At(i)));
      // Element 0 marks a range (character 4) or a list (character 5).
      if (!items.empty() && items[0].is_string()) {
        // The mark is removed and becomes the key: character 4 followed by "A" and "F" gives
        // {"range": ["A", "F"]}. An array without a mark stays a plain array.
        const std::string mark = items[0].get<std::string>();
        if (mark == "\x04" || mark == "\x05") {
          items.erase(items.begin());
          return Json{{mark == "\x04" ? "range" : "list", items}};
        }
      }
      return items;
    }
    case VarType::Dispatch: return "(object)";
    // Other types are written as their text; one that has no text form becomes null instead of
    // ending the report.
    default: try { return Utf8Of(value.AsString());
      } catch (const std::exception&) {
        return nullptr;
      }
  }
}

// Without the replace handler, dump raises on invalid UTF-8. The indent of -1 keeps a value on one
// line, which the one-record-per-line layout needs.
std::string JsonText(const Json& value) { return value.dump(-1, ' ', false, Json::error_handler_t::replace); }

std::string IsoNow() {
  timeval tv{};
  gettimeofday(&tv, nullptr);
  tm local{};
  const time_t seconds = tv.tv_sec;
#ifdef _WIN32
  localtime_s(&local, &seconds);
  // The C library of Windows writes a zone name for %z: the offset is computed.
  const long offset = static_cast<long>(_mkgmtime(&local) - seconds) / 60;
  // The offset is in minutes: -330 gives "-0530", the same form that %z has elsewhere.
  char zone[8];
  snprintf(zone, sizeof zone, "%c%02ld%02ld", offset < 0 ? '-' : '+', std::labs(offset) / 60, std::labs(offset) % 60);
#else
  localtime_r(&seconds, &local);
  char zone[8];
  strftime(zone, sizeof zone, "%z", &local);  // +HHMM
#endif
  char buf[40];
  strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%S", &local);
  std::string z = zone;
  // Turns "+0200" into "+02:00"; a zone text of another length is left as it is.
  if (z.size() == 5) z.insert(3, ":");
  char ms[8];
  // Milliseconds are cut, not rounded, and padded: 45678 microseconds give ".045".
  snprintf(ms, sizeof ms, ".%03d", static_cast<int>(tv.tv_usec / 1000));
  return std::string(buf) + ms + z;
}

ReportWriter::ReportWriter(const std::string& path) : path_(path) {
  file_ = fopen(path.c_str(), "wb");
  if (file_ == nullptr) throw std::runtime_error("cannot write the report " + path);
  Write("{");
}

// Closes the file if Tail was not reached; the JSON then remains without its end.
ReportWriter::~ReportWriter() {
  if (file_ != nullptr) fclose(file_);
}

void ReportWriter::Write(const std::string& text) {
  if (file_ == nullptr) return;
  if (fwrite(text.data(), 1, text.size(), file_) != text.size()) ok_ = false;
}

// The caller's flag is changed, so the comma rule carries over from Head to Tail.
void ReportWriter::Members(const Json& members, bool& first) {
  for (auto it = members.begin(); it != members.end(); ++it) {
    Write(std::string(first ? "\n  " : ",\n  ") + JsonText(it.key()) + ": " + JsonText(it.value()));
    first = false;
  }
}

void ReportWriter::Head(const Json& members) {
  Members(members, firstMember_);
  Write(std::string(firstMember_ ? "\n  " : ",\n  ") + "\"records\": [");
  firstMember_ = false;
  inRecords_ = true;
  if (fflush(file_) != 0) ok_ = false;
}

// One record per line; flushed, so that a reader (or a killed run) sees
// every finished record.
void ReportWriter::Record(const Json& record) {
  Write(std::string(firstRecord_ ? "\n    " : ",\n    ") + JsonText(record));
  firstRecord_ = false;
  if (fflush(file_) != 0) ok_ = false;
}

void ReportWriter::Tail(const Json& members) {
  // Without a Head the array is opened here, so that the bracket written next has its counterpart.
  if (!inRecords_) Head(Json::object());
  Write(firstRecord_ ? "]" : "\n  ]");
  Members(members, firstMember_);
  Write("\n}\n");
  if (fflush(file_) != 0) ok_ = false;
  // Buffered data may fail to reach the disk only at closing, so this result counts as well.
  // Clearing file_ keeps the destructor from closing it twice.
  if (fclose(file_) != 0) ok_ = false;
  file_ = nullptr;
}

}  // namespace orv::host
