/*
 * Helpers for splitting and replacing text, formatting dates, decimal arithmetic and building SQL
 * conditions. AddCondition drives the SQL part: ValueKind reads the marker in element 0 of a
 * value, ListCondition or RangeCondition turns the rest into a condition, and the result is joined
 * to the caller's Where text. RoundDecimal and CompareDecimal both work on values cut to 15
 * significant digits by Normalise15, with limits that depend on IsBdeEdition. The functions keep
 * no state between calls.
 */
#include "orvane/config/StrFuncs.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <string>

#include "orvane/platform/Edition.h"
#include "orvane/platform/OleDate.h"
#include "orvane/platform/Text.h"

namespace orv {

namespace {

constexpr size_t npos = std::string_view::npos;

// Length in bytes of the character starting at text[0].
size_t CharLength(std::string_view text) {
  if (text.empty()) return 0;
  // A lead byte that ends the text has no second byte, so it counts as one and the length never
  // exceeds the text.
  if (text.size() >= 2 && IsLeadByte(static_cast<unsigned char>(text[0]), SystemCodePage())) return 2;
  return 1;
}

// Reads "15 significant digits" text back, dropping binary noise beyond them.
// to_chars/from_chars: the process locale's decimal point plays no part.
double Normalise15(double value) {
  if (!std::isfinite(value)) return value;
  char buf[64];
  // For 0.1 + 0.2, held as 0.30000000000000004, this writes "0.3", which reads back as the double
  // nearest 0.3.
  const auto made = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 15);
  double result = value;
  std::from_chars(buf, made.ptr, result);
  return result;
}

// A C-form number text back as a double (0 when it holds none).
double ReadDouble(std::string_view text) {
  double result = 0;
  std::from_chars(text.data(), text.data() + text.size(), result);
  return result;
}

// Decides which numeric bounds RangeCondition may put into the SQL unquoted. An optional sign,
// digits and one point pass, so "-3", "5." and ".5" are numbers, while "", ".", "1e5" and "1,000"
// are not.
bool IsDecimalNumber(std::string_view s) {
  size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  size_t intDigits = 0, fracDigits = 0;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++intDigits;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++fracDigits;
  }
  return i == s.size() && intDigits + fracDigits > 0;
}

// An element as text; one that is missing or cannot be converted gives "".
AnsiString ElementText(const Variant& array, int index) {
  try {
    return array.At(index).AsString();
  } catch (const EVariantError&) {
    return AnsiString();
  }
}

// Builds a condition from a low and a high bound, either of which may be missing. Type 1 bounds
// are quoted as text, types 2 and 3 must be numbers and stay unquoted, and other types give no
// condition. A single value counts as the low bound only, so 5 of type 2 gives "c>=5" in
// parentheses.
AnsiString RangeCondition(std::string_view column, const Variant& value, int kind, int dataType) {
  if (dataType != 1 && dataType != 2 && dataType != 3) return AnsiString();
  AnsiString low, high;
  if (value.IsArray()) {
    // With kind 0 the marker occupies element 0 and the bounds are elements 1 and 2; an array
    // without a marker holds them in 0 and 1.
    int first = kind == 0 ? 1 : 0;
    low = ElementText(value, first);
    high = ElementText(value, first + 1);
  } else if (!value.IsEmptyOrNull()) {
    try {
      low = value.AsString();
    } catch (const EVariantError&) {
      low.clear();
    }
  }
  AnsiString c(column);
  AnsiString ge = ">= ", le = "<= ";
  if (dataType != 1) {
    low = Trim(low);
    high = Trim(high);
    for (const AnsiString* bound : {&low, &high})
      if (!bound->empty() && !IsDecimalNumber(*bound))
        throw EConditionError("The bound \"" + *bound + "\" of the numeric column " + c + " is not a number");
    ge = ">=";
    le = "<=";
  }
  // Settled before quoting changes the bounds. Equality compares text, so 1 and 1.0 still give a
  // Between.
  const bool hasLow = !low.empty(), hasHigh = !high.empty();
  const bool equal = low == high;
  if (dataType == 1) {
    low = QuotedSqlText(low);
    high = QuotedSqlText(high);
  }
  if (hasLow && hasHigh && !equal) return " (" + c + " Between " + low + " and " + high + ") ";
  if (hasLow && hasHigh) return " (" + c + "=" + low + ") ";
  if (hasLow) return " (" + c + ge + low + ")";
  // In SQL a comparison with NULL is not true, so rows without a value need the extra test to be
  // kept under an upper bound alone.
  if (hasHigh) return " (" + c + le + high + " OR " + c + " IS NULL )";
  return AnsiString();
}

// Builds an IN list from element 1 onwards, as element 0 is the marker. A nested array contributes
// its first element, and members are quoted whatever the column's data type.
AnsiString ListCondition(std::string_view column, const Variant& value) {
  AnsiString members;
  for (int i = 1; i <= value.HighBound(); ++i) {
    AnsiString text;
    try {
      const Variant& element = value.At(i);
      if (element.IsArray())
        text = ElementText(element, 0);
      else if (!element.IsEmptyOrNull())
        text = element.AsString();
    } catch (const EVariantError&) {
      text.clear();
    }
    // Empty, null and unreadable elements are left out. If nothing remains, the result is no
    // condition at all, not one that matches no rows.
    if (text.empty()) continue;
    if (!members.empty()) members += ", ";
    members += QuotedSqlText(text);
  }
  if (members.empty()) return AnsiString();
  return "(" + AnsiString(column) + " IN (" + members + "))";
}

}  // namespace

// Pieces count from 1: for "a,b,c" and n = 2 the first pass cuts "a," off and the second returns
// "b". A piece past the end gives "", just as an empty piece does; CountPieces tells them apart.
AnsiString GetToken(std::string_view text, std::string_view separator, int n) {
  if (text.empty() || n < 1) return AnsiString();
  int piece = 1;
  while (true) {
    size_t at = FindAnsi(text, separator);
    if (piece == n) return AnsiString(at == npos ? text : text.substr(0, at));
    if (at == npos) return AnsiString();
    text.remove_prefix(at + separator.size());
    ++piece;
  }
}

// Agrees with GetToken's numbering: "a," has two pieces, the last one empty, but an empty text has
// none.
int CountPieces(std::string_view text, std::string_view separator) {
  if (text.empty()) return 0;
  int count = 1;
  for (size_t at = FindAnsi(text, separator); at != npos; at = FindAnsi(text, separator)) {
    ++count;
    text.remove_prefix(at + separator.size());
  }
  return count;
}

AnsiString SplitFirst(AnsiString& text, std::string_view separator) {
  size_t at = FindAnsi(text, separator);
  if (at == npos) {
    AnsiString whole = std::move(text);
    // A moved-from string has unspecified content, so it is emptied explicitly: the caller must
    // find nothing left.
    text.clear();
    return whole;
  }
  AnsiString first = text.substr(0, at);
  text.erase(0, at + separator.size());
  return first;
}

AnsiString ReplaceAll(std::string_view text, std::string_view search, std::string_view replacement, bool trim) {
  AnsiString out(text);
  if (!SameText(search, replacement) && !search.empty()) {
    // Searching again from the start would never end here: replacing "a" by "aa" always leaves
    // another "a" to find.
    if (FindAnsi(replacement, search) != npos) {
      // One pass: continue after each inserted replacement.
      AnsiString result;
      std::string_view rest(text);
      for (size_t at = FindAnsi(rest, search); at != npos; at = FindAnsi(rest, search)) {
        result.append(rest.substr(0, at));
        result.append(replacement);
        rest.remove_prefix(at + search.size());
      }
      result.append(rest);
      out = std::move(result);
    } else {
      // Each search restarts at the beginning, so matches formed by a replacement are replaced
      // too: "aa" to "a" turns "aaaa" into "a".
      for (size_t at = FindAnsi(out, search); at != npos; at = FindAnsi(out, search))
        out.replace(at, search.size(), replacement);
    }
  }
  return trim ? Trim(out) : out;
}

AnsiString FormatDateByCode(int code, std::string_view separator, double date) {
  // Zero means no date, which is also what YMDToDate returns for text it cannot use.
  if (date == 0) return AnsiString();
  // Just the first character of the separator is used, which may be two bytes long.
  std::string sep(separator.substr(0, CharLength(separator)));
  int y = 0, m = 0, d = 0;
  DecodeDate(date, y, m, d);
  char buf[64];
  switch (code) {
    case 1: std::snprintf(buf, sizeof buf, "%.4d%s%.2d%s%.2d", y, sep.c_str(), m, sep.c_str(), d); break;
    case 2: std::snprintf(buf, sizeof buf, "%.2d%s%.2d%s%.4d", m, sep.c_str(), d, sep.c_str(), y); break;
    case 3: std::snprintf(buf, sizeof buf, "%.2d%s%.2d%s%.4d", d, sep.c_str(), m, sep.c_str(), y); break;
    // Codes 4 and 5 differ only in the least width of the reduced year: 2009 gives "98" here and
    // "098" with code 5.
    case 4: std::snprintf(buf, sizeof buf, "%.2d%s%.2d%s%.2d", y - 1911, sep.c_str(), m, sep.c_str(), d); break;
    case 5: std::snprintf(buf, sizeof buf, "%.3d%s%.2d%s%.2d", y - 1911, sep.c_str(), m, sep.c_str(), d); break;
    default: return AnsiString();
  }
  return buf;
}

double YMDToDate(std::string_view text) {
  if (text.size() != 8) return 0;
  auto part = [](std::string_view s) {
    // A part that is not a number becomes 0, which the test below rejects along with a real zero.
    int32_t v = 0;
    return TryTextToInt(s, v) ? v : 0;
  };
  int y = part(text.substr(0, 4)), m = part(text.substr(4, 2)), d = part(text.substr(6, 2));
  if (y == 0 || m == 0 || d == 0) return 0;
  double date = 0;
  return TryEncodeDate(y, m, d, date) ? date : 0;
}

// Both values are evaluated before the call, unlike the operands of ?:.
Variant VarIIF(bool flag, const Variant& a, const Variant& b) { return flag ? a : b; }

// The nudge of a millionth of a millionth stands for representation noise; the
// rounding itself is done on the 15 significant digits in decimal, because a
// binary fixed-point format rounds an exact half to even, and above about
// 10000 the nudge is smaller than the value's precision (10000.125 must give
// 10000.13, not 10000.12).
double RoundDecimal(int decimals, double value) {
  if (!std::isfinite(value)) return value;
  if (decimals < 0) decimals = 0;
  if (decimals > 15) decimals = 15;
  const double nudge = IsBdeEdition() ? 1e-10 : 1e-12;
  double v = Normalise15(value);
  v = v > 0 ? v + nudge : v - nudge;
  char buf[64];
  // d.dddddddddddddde[+-]x: 15 significant digits, in the C form whatever the locale.
  const auto made = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, 14);
  const std::string text(buf, made.ptr);
  const bool negative = text[0] == '-';
  std::string digits;
  size_t e = text.find('e');
  for (size_t i = 0; i < e; ++i)
    if (text[i] >= '0' && text[i] <= '9') digits += text[i];
  int exponent = 0;
  // from_chars accepts a minus sign but no plus, so a plus is skipped.
  std::from_chars(text.data() + e + (text[e + 1] == '+' ? 2 : 1), text.data() + text.size(), exponent);
  // For 10000.125 and two decimals the exponent is 4 and keep is 7: "1000012" is kept, the next
  // digit 5 raises it to 1000013, and e-2 gives 10000.13.
  const int keep = exponent + decimals + 1;  // digits at or above the last kept decimal place
  double result = 0;
  if (keep >= static_cast<int>(digits.size())) {
    result = ReadDouble(text);
  } else if (keep >= 0) {
    long long kept = 0;
    if (keep > 0) std::from_chars(digits.data(), digits.data() + keep, kept);
    // With keep at 0 the first digit alone decides: 0.06 to one decimal becomes 1e-1. A negative
    // keep lies too far below the last place to round up, so the result stays 0.
    if (digits[static_cast<size_t>(keep)] >= '5') ++kept;
    result = ReadDouble(std::to_string(kept) + "e" + std::to_string(exponent - keep + 1));
    if (negative) result = -result;
  }
  return result == 0 ? 0.0 : result;  // no negative zero
}

// Returns 0 when the values differ by less than the tolerance, otherwise 1 or -1 for a above or
// below b.
int CompareDecimal(double a, double b) {
  double tolerance = 1e-10;
  if (IsBdeEdition()) {
    tolerance = 1e-8;
  } else {
    a = Normalise15(a);
    b = Normalise15(b);
  }
  if (std::fabs(a - b) < tolerance) return 0;
  return a > b ? 1 : -1;
}

Variant GetParamValue(const Variant& params, int index) { return params.At(index); }

// Returns 1 for a list, 0 for a range with a marker and -1 for a value without one; a missing
// element 0 reads as "" and gives -1.
int ValueKind(const Variant& value) {
  if (!value.IsArray()) return -1;
  AnsiString marker = ElementText(value, 0);
  if (marker == "\x05") return 1;
  if (marker == "\x04") return 0;
  return -1;
}

void AddCondition(AnsiString& sql, std::string_view column, const Variant& value, AnsiString& condition, int dataType) {
  // Cleared first, and sql is touched only once the condition is built, so a bound that raises
  // EConditionError leaves sql unchanged and condition empty.
  condition.clear();
  int kind = ValueKind(value);
  AnsiString made = kind == 1 ? ListCondition(column, value) : RangeCondition(column, value, kind, dataType);
  condition = made;
  if (condition.empty()) return;
  if (sql.empty())
    sql = "Where " + condition;
  else
    sql += " and " + condition;
}

}  // namespace orv
