// Putting a range of the selection panel in order: whether the begin text
// comes after the end text for a kind of value, and how a date text is read.
#pragma once

#include <QString>
#include <optional>

namespace orv::components {

enum class TValueType { vt_String, vt_Number, vt_Date, vt_Time, vt_Float, vt_OtherMask };
enum class TDateType { dt_NoneCare, dt_YYYYMMDD, dt_MMDDYYYY, dt_DDMMYYYY, dt_YYMMDD, dt_YYYMMDD };

struct TRangeRules {
  TValueType valueType = TValueType::vt_String;
  TDateType dateType = TDateType::dt_NoneCare;
  QString dateSign = QStringLiteral("/");
  bool autoChangeDateSite = true;
  QString blankText;  // what an empty edit holds under the input mask
  QString discard;
  bool useDiscard = false;
};

// The date a text stands for under the date type and separator, as an OLE
// date; nullopt for a blank text, a text of another form or a day that does
// not exist. Years of the two "YY" forms count from 1911 (the Republic of China era).
std::optional<double> ReadDateText(const QString& text, TDateType dateType, const QString& dateSign);

// True when the range begin..end (both non-empty) must be exchanged.
bool RangeNeedsExchange(const QString& begin, const QString& end, const TRangeRules& rules);

// -1, 0, 1 as the decimal number a is less than, equal to or greater than b;
// nullopt when either is not a decimal number. Exact for any number of digits.
std::optional<int> CompareDecimalTexts(const QString& a, const QString& b);

}  // namespace orv::components
