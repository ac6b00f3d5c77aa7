// String, date and SQL-condition functions shared by the framework and jobs.
// Texts are bytes in the system code page; every search is exact, case
// sensitive, never matches starting on the second byte of a double-byte
// character, and finds nothing in an empty text or for an empty searched text.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

#include "orvane/platform/Text.h"  // QuotedSqlText, the quoting of literals
#include "orvane/platform/Variant.h"

namespace orv {

// A numeric bound of AddCondition that is not a decimal number.
class EConditionError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Piece n (from 1) of a text cut at every separator; empty when there are
// fewer pieces, n < 1 or the text is empty. "a,b," has the pieces a, b, "".
AnsiString GetToken(std::string_view text, std::string_view separator, int n);
// 0 for an empty text, else the number of separators + 1.
int CountPieces(std::string_view text, std::string_view separator);
// Text before the first separator; `text` keeps what follows it. Without a
// separator: the whole text, and `text` becomes empty.
AnsiString SplitFirst(AnsiString& text, std::string_view separator);
// Replaces every occurrence, searching again from the start after each
// replacement. Nothing happens when `search` and `replacement` are equal
// ignoring case. A replacement that contains the searched text is replaced in
// one left-to-right pass instead (searching from the start would never end).
// With `trim`, blanks and control characters are trimmed from the result.
AnsiString ReplaceAll(std::string_view text, std::string_view search, std::string_view replacement, bool trim);

// Date as text by the system's date-format code (1 Y/M/D, 2 M/D/Y, 3 D/M/Y,
// 4 and 5 Republic-of-China years with two or three digits) with the first
// character of `separator` between the parts; empty for date 0 or another code.
AnsiString FormatDateByCode(int code, std::string_view separator, double date);
// "YYYYMMDD" -> date; 0 for any other length, a zero part or a day that does not exist.
double YMDToDate(std::string_view text);

Variant VarIIF(bool flag, const Variant& a, const Variant& b);

// Rounds to `decimals` places, halves away from zero, on the value's
// 15-significant-digit form (2.675 -> 2.68, 1.005 -> 1.01).
double RoundDecimal(int decimals, double value);
// -1, 0 or 1; values closer than the tolerance compare equal (0.1 + 0.2 == 0.3).
int CompareDecimal(double a, double b);

// Element `index` of a one-dimensional array; EVariantArrayIndexError outside
// its bounds, EVariantError when it is not an array.
Variant GetParamValue(const Variant& params, int index);
// Shape of a selection value: -1 plain (single value or plain array), 0 range
// marked (element 0 is the character 4), 1 list marked (element 0 is the character 5).
int ValueKind(const Variant& value);

// Appends the condition of column `column` for the selection value to `sql`
// ("Where " + condition when `sql` is empty, else " and " + condition) and
// returns the condition in `condition` (cleared first). `dataType`: 1 text
// column (bounds quoted), 2 or 3 numeric column (bounds must be decimal
// numbers, else EConditionError and `sql` unchanged), other: no range
// condition. List-marked values give an IN list of quoted members.
void AddCondition(AnsiString& sql, std::string_view column, const Variant& value, AnsiString& condition, int dataType);

}  // namespace orv
