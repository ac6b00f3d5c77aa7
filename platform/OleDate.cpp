#include "orvane/platform/OleDate.h"

#include <cmath>
#include <cstdio>

namespace orv {

namespace {

constexpr double kMsPerDay = 86400000.0;

// Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's algorithm).
long long DaysFromCivil(long long y, unsigned m, unsigned d) {
  // Years are counted from March, so the leap day falls at the end of a year and January and
  // February belong to the year before.
  y -= m <= 2;
  // Rounds down for negative years too, which keeps yoe within 0..399; plain division would round
  // toward zero.
  const long long era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  // Day of the March-based year: 1 March gives (153 * 0 + 2) / 5 + 1 - 1 = 0, 1 April gives 155 /
  // 5 = 31.
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // 146097 is the number of days in 400 years; 719468 is the distance from 0000-03-01 to
  // 1970-01-01.
  return era * 146097 + static_cast<long long>(doe) - 719468;
}

// Inverse of DaysFromCivil, working on the same 400-year eras and March-based years.
void CivilFromDays(long long z, int& year, int& month, int& day) {
  z += 719468;
  const long long era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  // Takes out the leap days passed so far, so that the division by 365 cannot run into the next
  // year on the last day of a leap year.
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const long long y = static_cast<long long>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  // January and February go back to the following calendar year.
  year = static_cast<int>(y + (month <= 2));
}

// Comes to -25569, so 1970-01-01 encodes as 25569. It must stay above the two limits, which are
// initialised from it in order of definition.
const long long kOleEpoch = DaysFromCivil(1899, 12, 30);

// Smallest and largest day numbers of the years 1..9999.
const long long kMinDay = DaysFromCivil(1, 1, 1) - kOleEpoch;
const long long kMaxDay = DaysFromCivil(9999, 12, 31) - kOleEpoch;

// Splits an OLE date into its day number and the milliseconds of the day,
// carrying a time that rounds up to 24:00 into the next calendar day (day
// number + 1 also before the epoch, where the fraction still counts forward).
void SplitOle(double oleDate, long long& dayNumber, long long& msOfDay) {
  // NaN would slip through the range comparison below, as its comparisons are false, and
  // converting it to an integer is undefined.
  if (!std::isfinite(oleDate)) throw EDateError("Invalid date value");
  double whole = std::trunc(oleDate);
  if (whole < static_cast<double>(kMinDay) || whole > static_cast<double>(kMaxDay))
    throw EDateError("Date value out of range");
  dayNumber = static_cast<long long>(whole);
  // The fraction's size is used whatever its sign: -1.25 is day -1 at 0.25, that is 1899-12-29
  // 06:00.
  msOfDay = std::llround(std::fabs(oleDate - whole) * kMsPerDay);
  if (msOfDay >= static_cast<long long>(kMsPerDay)) {
    msOfDay -= static_cast<long long>(kMsPerDay);
    dayNumber += 1;
  }
}

// Callers with three values leave d at 0; printf ignores surplus arguments.
std::string Format(const char* pattern, int a, int b, int c, int d = 0) {
  char buf[64];
  std::snprintf(buf, sizeof buf, pattern, a, b, c, d);
  return buf;
}

}  // namespace

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(int year, int month) {
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // Guards the table index; the answer 0 leaves no valid day in such a month.
  if (month < 1 || month > 12) return 0;
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

bool TryEncodeDate(int year, int month, int day, double& oleDate) {
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month)) return false;
  oleDate =
      static_cast<double>(DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) - kOleEpoch);
  return true;
}

double EncodeDate(int year, int month, int day) {
  double result = 0;
  if (!TryEncodeDate(year, month, day, result)) throw EDateError("Invalid argument to date encode");
  return result;
}

bool TryEncodeTime(int hour, int minute, int second, int msec, double& fraction) {
  if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 || msec < 0 || msec > 999)
    return false;
  // 06:00 is 21600000 ms, which gives 0.25. Hour 24 is refused, so the fraction stays below 1.
  fraction = (((hour * 60.0 + minute) * 60.0 + second) * 1000.0 + msec) / kMsPerDay;
  return true;
}

double EncodeTime(int hour, int minute, int second, int msec) {
  double result = 0;
  if (!TryEncodeTime(hour, minute, second, msec, result)) throw EDateError("Invalid argument to time encode");
  return result;
}

// Before the epoch the time is subtracted: the fraction still counts forward
// from midnight of the (negative) day.
double EncodeDateTime(int year, int month, int day, int hour, int minute, int second, int msec) {
  double date = EncodeDate(year, month, day);
  double time = EncodeTime(hour, minute, second, msec);
  // 1899-12-29 06:00 becomes -1 - 0.25 = -1.25; adding would give -0.75, which decodes as 18:00 on
  // 1899-12-30.
  return date < 0 ? date - time : date + time;
}

double EncodeDateTime(const DateTimeParts& p) {
  return EncodeDateTime(p.year, p.month, p.day, p.hour, p.minute, p.second, p.msec);
}

DateTimeParts DecodeDateTime(double oleDate) {
  long long dayNumber = 0, ms = 0;
  SplitOle(oleDate, dayNumber, ms);
  DateTimeParts parts;
  CivilFromDays(dayNumber + kOleEpoch, parts.year, parts.month, parts.day);
  // Peels the units off from the smallest up; SplitOle keeps ms below a full day, so the hour ends
  // at 23 at most.
  parts.msec = static_cast<int>(ms % 1000);
  ms /= 1000;
  parts.second = static_cast<int>(ms % 60);
  ms /= 60;
  parts.minute = static_cast<int>(ms % 60);
  parts.hour = static_cast<int>(ms / 60);
  return parts;
}

void DecodeDate(double oleDate, int& year, int& month, int& day) {
  DateTimeParts p = DecodeDateTime(oleDate);
  year = p.year;
  month = p.month;
  day = p.day;
}

void DecodeTime(double oleDate, int& hour, int& minute, int& second, int& msec) {
  DateTimeParts p = DecodeDateTime(oleDate);
  hour = p.hour;
  minute = p.minute;
  second = p.second;
  msec = p.msec;
}

// Truncation toward zero drops the time on both sides of the epoch, where rounding down would move
// a negative date back a day.
double TodayOle() { return std::trunc(NowOle()); }

// Judged after rounding to milliseconds, so a stray fraction under half a millisecond does not
// count as a time.
bool HasTimePart(double oleDate) {
  DateTimeParts p = DecodeDateTime(oleDate);
  return p.hour != 0 || p.minute != 0 || p.second != 0 || p.msec != 0;
}

std::string FormatTimestamp(double oleDate) {
  // Gives 17 digits without separators: 2024-03-05 07:08:09.010 becomes 20240305070809010.
  DateTimeParts p = DecodeDateTime(oleDate);
  return Format("%.4d%.2d%.2d", p.year, p.month, p.day) +
         Format("%.2d%.2d%.2d%.3d", p.hour, p.minute, p.second, p.msec);
}

std::string FormatYMD(double oleDate) {
  DateTimeParts p = DecodeDateTime(oleDate);
  return Format("%.4d%.2d%.2d", p.year, p.month, p.day);
}

std::string FormatShortDate(double oleDate) {
  DateTimeParts p = DecodeDateTime(oleDate);
  return Format("%.4d/%.2d/%.2d", p.year, p.month, p.day);
}

std::string FormatLongTime(double oleDate) {
  DateTimeParts p = DecodeDateTime(oleDate);
  return Format("%.2d:%.2d:%.2d", p.hour, p.minute, p.second);
}

std::string FormatDateTime(double oleDate) {
  // Midnight cannot be told from a date without time, so both print as the date alone.
  if (!HasTimePart(oleDate)) return FormatShortDate(oleDate);
  return FormatShortDate(oleDate) + " " + FormatLongTime(oleDate);
}

std::string FormatDateTimeMs(double oleDate) {
  DateTimeParts p = DecodeDateTime(oleDate);
  // The colon before the milliseconds is one that TryParseDateText accepts, so this text can be
  // read back.
  return Format("%.4d/%.2d/%.2d ", p.year, p.month, p.day) +
         Format("%.2d:%.2d:%.2d:%.3d", p.hour, p.minute, p.second, p.msec);
}

namespace {

// Reads exactly `count` decimal digits at text[pos]; advances pos.
bool ReadDigits(std::string_view text, size_t& pos, size_t count, int& value) {
  if (pos + count > text.size()) return false;
  value = 0;
  for (size_t i = 0; i < count; ++i) {
    char c = text[pos + i];
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  // Moves only on success, so ReadShort can try again from the same place with one digit.
  pos += count;
  return true;
}

// Reads one or two decimal digits (months, days and times may drop the zero).
bool ReadShort(std::string_view text, size_t& pos, int& value) {
  // Two digits go first, or "12" would be read as 1; for "3/" this try fails at the slash and the
  // next reads 3.
  if (ReadDigits(text, pos, 2, value)) return true;
  return ReadDigits(text, pos, 1, value);
}

}  // namespace

// Accepts YYYYMMDD, or a date with "/" or "-" and an optional time, ignoring blanks and control
// characters at both ends. On failure oleDate keeps its old value.
bool TryParseDateText(std::string_view text, double& oleDate) {
  while (!text.empty() && static_cast<unsigned char>(text.front()) <= ' ') text.remove_prefix(1);
  while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ') text.remove_suffix(1);
  DateTimeParts p;
  p.year = p.month = p.day = 0;
  size_t pos = 0;
  // The compact form takes no time part.
  if (text.size() == 8 && text.find_first_not_of("0123456789") == std::string_view::npos) {
    ReadDigits(text, pos, 4, p.year);
    ReadDigits(text, pos, 2, p.month);
    ReadDigits(text, pos, 2, p.day);
    return TryEncodeDate(p.year, p.month, p.day, oleDate);
  }
  if (!ReadDigits(text, pos, 4, p.year)) return false;
  if (pos >= text.size() || (text[pos] != '/' && text[pos] != '-')) return false;
  char sep = text[pos++];
  if (!ReadShort(text, pos, p.month)) return false;
  // Both separators must match: "2024/03-05" is refused.
  if (pos >= text.size() || text[pos++] != sep) return false;
  if (!ReadShort(text, pos, p.day)) return false;
  double date = 0, time = 0;
  if (!TryEncodeDate(p.year, p.month, p.day, date)) return false;
  if (pos < text.size()) {
    if (text[pos] != ' ' && text[pos] != 'T') return false;
    while (pos < text.size() && text[pos] == ' ') ++pos;
    // Spaces may come before the T but not after it.
    if (pos < text.size() && text[pos] == 'T') ++pos;
    if (!ReadShort(text, pos, p.hour)) return false;
    if (pos >= text.size() || text[pos++] != ':') return false;
    if (!ReadShort(text, pos, p.minute)) return false;
    if (pos < text.size() && text[pos] == ':') {
      ++pos;
      if (!ReadShort(text, pos, p.second)) return false;
      if (pos < text.size() && (text[pos] == '.' || text[pos] == ':')) {
        ++pos;
        // Exactly three digits are needed, so "07:08:09.5" is refused rather than read as 5 ms.
        if (!ReadDigits(text, pos, 3, p.msec)) return false;
      }
    }
    // Anything left over, such as a zone suffix, refuses the whole text.
    if (pos != text.size()) return false;
    if (!TryEncodeTime(p.hour, p.minute, p.second, p.msec, time)) return false;
  }
  // Same sign rule as EncodeDateTime.
  oleDate = date < 0 ? date - time : date + time;
  return true;
}

}  // namespace orv
