/*
 * Decides whether the begin and end texts of a range must change places, reading them according to
 * the value type in the rules. RangeNeedsExchange picks the comparison: integers, bytes, dates or
 * decimals, and it only reports the answer and changes neither text. Dates go through
 * ReadDateText, which yields a day number or nothing, and decimals through CompareDecimalTexts,
 * which yields an order or nothing. Nothing here keeps state between calls, so the result depends
 * on the arguments alone.
 */
#include "components/SelectRange.h"

#include <QStringList>

#include "components/QtText.h"
#include "orvane/platform/OleDate.h"
#include "orvane/platform/Text.h"
#include "orvane/platform/Variant.h"

namespace orv::components {
namespace {

// Plain byte comparison of the texts as the system holds them.
int CompareBytes(const QString& a, const QString& b) {
  std::string left;
  std::string right;
  try {
    left = ToAnsi(a);
    right = ToAnsi(b);
  } catch (const ETextConversionError&) {
    // Both sides are converted again, since left may already hold its code page form and the two
    // encodings must not be mixed.
    left = a.toStdString();  // a character outside the code page: compare the UTF-8 forms
    right = b.toStdString();
  }
  const int r = left.compare(right);
  return r < 0 ? -1 : r > 0 ? 1 : 0;
}

// The integer of a text; a text that is not one counts as 0.
long long IntegerOf(const QString& text) {
  int32_t value = 0;
  return TryTextToInt(text.toStdString(), value) ? value : 0;
}

// A decimal kept as text, so its length is not limited and no digit is lost to rounding. Zero has
// both strings empty and is not negative.
struct Decimal {
  bool negative = false;
  std::string digits;    // integral digits without leading zeros
  std::string fraction;  // fractional digits without trailing zeros
};

// Accepts an optional sign and digits with at most one point; "007.50" gives digits "7" and
// fraction "5". A lone "." or an exponent form gives nullopt.
std::optional<Decimal> ParsePlainDecimal(const QString& text) {
  const std::string s = text.trimmed().toStdString();
  size_t i = 0;
  Decimal d;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) d.negative = s[i++] == '-';
  bool any = false;
  while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) d.digits += s[i++], any = true;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) d.fraction += s[i++], any = true;
  }
  if (!any || i != s.size()) return std::nullopt;
  d.digits.erase(
      0, d.digits.find_first_not_of('0') == std::string::npos ? d.digits.size() : d.digits.find_first_not_of('0'));
  while (!d.fraction.empty() && d.fraction.back() == '0') d.fraction.pop_back();
  if (d.digits.empty() && d.fraction.empty()) d.negative = false;  // -0 is 0
  return d;
}

// Relies on the stripped zeros: more integral digits mean a larger number, and fractions compare
// as text, so .5 is above .45.
int CompareMagnitude(const Decimal& a, const Decimal& b) {
  if (a.digits.size() != b.digits.size()) return a.digits.size() < b.digits.size() ? -1 : 1;
  if (int r = a.digits.compare(b.digits)) return r < 0 ? -1 : 1;
  if (int r = a.fraction.compare(b.fraction)) return r < 0 ? -1 : 1;
  return 0;
}

bool Usable(const QString& text, const TRangeRules& rules) {
  return text != rules.blankText && !(rules.useDiscard && text == rules.discard);
}

}  // namespace

std::optional<int> CompareDecimalTexts(const QString& a, const QString& b) {
  const auto x = ParsePlainDecimal(a);
  const auto y = ParsePlainDecimal(b);
  if (x && y) {
    if (x->negative != y->negative) return x->negative ? -1 : 1;
    const int r = CompareMagnitude(*x, *y);
    // Below zero the larger magnitude is the smaller number: for -2 and -10 the magnitudes give
    // -1, turned into 1.
    return x->negative ? -r : r;
  }
  // Exponent forms ("1.5E3") by their value.
  double u = 0;
  double v = 0;
  if (!TryTextToFloat(a.toStdString(), u) || !TryTextToFloat(b.toStdString(), v)) return std::nullopt;
  return u < v ? -1 : u > v ? 1 : 0;
}

std::optional<double> ReadDateText(const QString& input, TDateType dateType, const QString& dateSign) {
  QString text = input;
  if (text.trimmed().isEmpty() || dateSign.isEmpty()) return std::nullopt;
  // A month without a day stands for its first day.
  if (text.count(dateSign) == 1) {
    switch (dateType) {
      case TDateType::dt_YYYYMMDD:
      case TDateType::dt_YYMMDD:
      case TDateType::dt_YYYMMDD: text += dateSign + QStringLiteral("01"); break;
      // The day goes after the month, whatever its number of digits.
      case TDateType::dt_MMDDYYYY:
        // With "/" as the sign, "5/2024" becomes "5/01/2024".
        text.insert(text.indexOf(dateSign) + dateSign.size(), QStringLiteral("01") + dateSign);
        break;
      case TDateType::dt_DDMMYYYY: text.prepend(QStringLiteral("01") + dateSign); break;
      case TDateType::dt_NoneCare: return std::nullopt;
    }
  }
  const QStringList parts = text.split(dateSign);
  if (parts.size() != 3) return std::nullopt;
  int field[3];
  for (int i = 0; i < 3; ++i) {
    int32_t value = 0;
    if (!TryTextToInt(parts[i].trimmed().toStdString(), value)) return std::nullopt;
    field[i] = value;
  }
  int year = 0, month = 0, day = 0;
  switch (dateType) {
    case TDateType::dt_YYYYMMDD: year = field[0], month = field[1], day = field[2]; break;
    case TDateType::dt_MMDDYYYY: month = field[0], day = field[1], year = field[2]; break;
    case TDateType::dt_DDMMYYYY: day = field[0], month = field[1], year = field[2]; break;
    case TDateType::dt_YYMMDD:
    // These two types count years from an offset: 113 becomes 2024.
    case TDateType::dt_YYYMMDD: year = field[0] + 1911, month = field[1], day = field[2]; break;
    case TDateType::dt_NoneCare: return std::nullopt;
  }
  double date = 0;
  if (!TryEncodeDate(year, month, day, date)) return std::nullopt;
  return date;
}

// True only when begin lies strictly after end; equal values stay put, and so does a range with an
// empty side.
bool RangeNeedsExchange(const QString& begin, const QString& end, const TRangeRules& rules) {
  if (begin.isEmpty() || end.isEmpty()) return false;
  switch (rules.valueType) {
    // Compared as integers, 9 stays before 10; a byte comparison would put it after.
    case TValueType::vt_Number: return IntegerOf(begin) > IntegerOf(end);
    case TValueType::vt_String:
    case TValueType::vt_Time: return Usable(begin, rules) && Usable(end, rules) && CompareBytes(begin, end) > 0;
    case TValueType::vt_Date: {
      if (!rules.autoChangeDateSite || !Usable(begin, rules) || !Usable(end, rules)) return false;
      if (rules.dateType == TDateType::dt_NoneCare) return CompareBytes(begin, end) > 0;
      // No date counts as the earliest of all.
      const auto from = ReadDateText(begin, rules.dateType, rules.dateSign);
      const auto to = ReadDateText(end, rules.dateType, rules.dateSign);
      // A readable begin with an unreadable end is exchanged; an unreadable begin never is.
      return from.has_value() && (!to.has_value() || *from > *to);
    }
    case TValueType::vt_Float: {
      const auto order = CompareDecimalTexts(begin, end);
      // If either text is not a number there is no order, and the range stays as entered.
      return order.has_value() && *order > 0;
    }
    case TValueType::vt_OtherMask: return false;
  }
  return false;
}

}  // namespace orv::components
