// Range ordering rules, date texts and the edit-mask translation.
#include "components/SelectRange.h"

#include <gtest/gtest.h>

#include "components/EditMask.h"
#include "orvane/platform/OleDate.h"
#include "orvane/platform/Text.h"

namespace orv::components {
namespace {

// The two-field rows are read as year and month in the order of their type, and the day becomes 1,
// so "12.2001" under dt_DDMMYYYY gives 2001-12-01. dt_YYMMDD and dt_YYYMMDD count their years from
// 1911: 90 + 1911 = 2001 and 101 + 1911 = 2012, a leap year, which is why 101/02/29 is a date and
// 100/02/29 is not.
TEST(ReadDateText, FieldsByDateTypeWithTheEraAndMissingDays) {
  struct Case {
    const char* text;
    TDateType type;
    const char* sign;
    int year, month, day;  // year 0: no date
  };
  const Case kCases[] = {
      {"2001/12/31", TDateType::dt_YYYYMMDD, "/", 2001, 12, 31},
      {"2001/1/5", TDateType::dt_YYYYMMDD, "/", 2001, 1, 5},
      {" 2001 / 1 / 5 ", TDateType::dt_YYYYMMDD, "/", 2001, 1, 5},
      {"2001/12", TDateType::dt_YYYYMMDD, "/", 2001, 12, 1},
      {"12/31/2001", TDateType::dt_MMDDYYYY, "/", 2001, 12, 31},
      {"12/2001", TDateType::dt_MMDDYYYY, "/", 2001, 12, 1},
      {"3/2001", TDateType::dt_MMDDYYYY, "/", 2001, 3, 1},
      {"31.12.2001", TDateType::dt_DDMMYYYY, ".", 2001, 12, 31},
      {"12.2001", TDateType::dt_DDMMYYYY, ".", 2001, 12, 1},
      {"90/05/01", TDateType::dt_YYMMDD, "/", 2001, 5, 1},
      {"90/05", TDateType::dt_YYMMDD, "/", 2001, 5, 1},
      {"100/02/29", TDateType::dt_YYYMMDD, "/", 2011, 0, 0},  // 2011 is no leap year
      {"101/02/29", TDateType::dt_YYYMMDD, "/", 2012, 2, 29},
      {"2001-12-31", TDateType::dt_YYYYMMDD, "-", 2001, 12, 31},
      {"2001/13/01", TDateType::dt_YYYYMMDD, "/", 0, 0, 0},
      {"2001/02/30", TDateType::dt_YYYYMMDD, "/", 0, 0, 0},
      {"2001", TDateType::dt_YYYYMMDD, "/", 0, 0, 0},
      {"2001/1/2/3", TDateType::dt_YYYYMMDD, "/", 0, 0, 0},
      {"2001/x/01", TDateType::dt_YYYYMMDD, "/", 0, 0, 0},
      {"", TDateType::dt_YYYYMMDD, "/", 0, 0, 0},
      {"   ", TDateType::dt_YYYYMMDD, "/", 0, 0, 0},
      {"2001/12/31", TDateType::dt_NoneCare, "/", 0, 0, 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.text);
    const auto date = ReadDateText(QString::fromUtf8(c.text), c.type, c.sign);
    // The month, not the year, decides here whether a date is expected: the 100/02/29 row carries
    // the year 2011 and still expects none.
    if (c.month == 0) {
      EXPECT_FALSE(date.has_value());
    } else {
      // Must stop the test on failure, since the next line reads the optional's value.
      ASSERT_TRUE(date.has_value());
      EXPECT_EQ(*date, EncodeDate(c.year, c.month, c.day));
    }
  }
}

// An exchange is due when the begin orders after the end under the rules of the value type. Ends
// that compare equal stay where they are, even when written differently, such as "1.50" and "1.5"
// as vt_Float.
TEST(RangeNeedsExchange, ByValueTypeAndDateType) {
  struct Case {
    TValueType value;
    TDateType date;
    const char* begin;
    const char* end;
    bool exchange;
  };
  using V = TValueType;
  using D = TDateType;
  // Dates follow the calendar only when a date type is given: with dt_NoneCare "2001/9/1" sorts
  // after "2001/10/1" because "9" is above "1", with dt_YYYYMMDD it does not. The two long
  // vt_Float values would round to the same double, so a comparison through double would miss
  // their difference in the last digit. "1E3" counts as 1000 and therefore lies above 999.
  const Case kCases[] = {
      {V::vt_Number, D::dt_NoneCare, "20", "3", true},
      {V::vt_String, D::dt_NoneCare, "20", "3", false},  // "20" sorts before "3" as text
      {V::vt_Number, D::dt_NoneCare, "3", "20", false},
      {V::vt_Number, D::dt_NoneCare, "abc", "-5", true},  // a non-number counts as 0
      {V::vt_Number, D::dt_NoneCare, "abc", "5", false},
      {V::vt_String, D::dt_NoneCare, "B", "A", true},
      {V::vt_String, D::dt_NoneCare, "a", "B", true},  // bytes: lower case after upper case
      {V::vt_String, D::dt_NoneCare, "A", "A", false},
      {V::vt_String, D::dt_NoneCare, "乙", "甲", true},  // GB bytes: D2D2 after BCD7
      {V::vt_Time, D::dt_NoneCare, "18:00", "08:30", true},
      {V::vt_Date, D::dt_YYYYMMDD, "2001/12/31", "2001/1/5", true},
      {V::vt_Date, D::dt_YYYYMMDD, "2001/1/5", "2001/12/31", false},
      {V::vt_Date, D::dt_NoneCare, "2001/12/31", "2001/1/5", true},  // as text: "2001/12" > "2001/1/"
      {V::vt_Date, D::dt_NoneCare, "2001/9/1", "2001/10/1", true},
      {V::vt_Date, D::dt_YYYYMMDD, "2001/9/1", "2001/10/1", false},
      {V::vt_Date, D::dt_MMDDYYYY, "12/31/2001", "01/05/2002", false},
      {V::vt_Date, D::dt_MMDDYYYY, "01/05/2002", "12/31/2001", true},
      {V::vt_Date, D::dt_DDMMYYYY, "05/01/2002", "31/12/2001", true},
      {V::vt_Date, D::dt_YYMMDD, "91/01/01", "90/12/31", true},
      {V::vt_Date, D::dt_YYYMMDD, "100/01/01", "99/12/31", true},
      {V::vt_Date, D::dt_YYYYMMDD, "2001/12", "2001/11/30", true},
      {V::vt_Date, D::dt_YYYYMMDD, "bad", "2001/11/30", false},  // no date is the earliest
      {V::vt_Date, D::dt_YYYYMMDD, "2001/11/30", "bad", true},
      {V::vt_Float, D::dt_NoneCare, "10.5", "9.75", true},
      {V::vt_Float, D::dt_NoneCare, "-1", "-2.5", true},
      {V::vt_Float, D::dt_NoneCare, "-2.5", "-1", false},
      {V::vt_Float, D::dt_NoneCare, "-0", "0.0", false},
      {V::vt_Float, D::dt_NoneCare, "12345678901234567.2", "12345678901234567.1", true},  // beyond a double
      {V::vt_Float, D::dt_NoneCare, "1.50", "1.5", false},
      {V::vt_Float, D::dt_NoneCare, "1E3", "999", true},
      {V::vt_Float, D::dt_NoneCare, "abc", "1", false},
      {V::vt_OtherMask, D::dt_NoneCare, "9", "1", false},
      {V::vt_String, D::dt_NoneCare, "", "A", false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.begin) + " .. " + c.end);
    // Built anew for each row, so that only the two types vary and the discard and blank settings
    // keep their defaults.
    TRangeRules rules;
    rules.valueType = c.value;
    rules.dateType = c.date;
    EXPECT_EQ(RangeNeedsExchange(QString::fromUtf8(c.begin), QString::fromUtf8(c.end), rules), c.exchange);
  }
}

// Covers the settings that hold an exchange back. The vt_Date rows with 2001/01/01 differ only in
// autoChange: the order is wrong in both, but with the switch off the two ends stay as they are.
TEST(RangeNeedsExchange, BlankTextDiscardAndTheDateSwitch) {
  struct Case {
    TValueType value;
    bool useDiscard;
    bool autoChange;
    const char* begin;
    bool exchange;  // end is always "2000/01/01"
  };
  // In the vt_Number row the end "2000/01/01" is no number and counts as 0, so 2001 lies above it
  // and the ends are exchanged.
  const Case kCases[] = {
      {TValueType::vt_String, true, true, "*", false},   // the begin is the discard text
      {TValueType::vt_String, false, true, "*", false},  // "*" sorts before "2" anyway
      {TValueType::vt_String, true, true, "9", true},
      {TValueType::vt_String, false, true, "    /  /  ", false},  // the blank text
      {TValueType::vt_Date, true, true, "2001/01/01", true},
      {TValueType::vt_Date, true, false, "2001/01/01", false},
      {TValueType::vt_Date, true, true, "    /  /  ", false},
      {TValueType::vt_Number, true, true, "2001", true},  // numbers know no discard text
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.begin);
    TRangeRules rules;
    rules.valueType = c.value;
    rules.dateType = TDateType::dt_YYYYMMDD;
    rules.useDiscard = c.useDiscard;
    // Set in every row, so that useDiscard alone turns the discard text on or off.
    rules.discard = "*";
    rules.autoChangeDateSite = c.autoChange;
    rules.blankText = "    /  /  ";
    EXPECT_EQ(RangeNeedsExchange(c.begin, "2000/01/01", rules), c.exchange);
  }
  // "B" sorts after "A" and would call for an exchange; the end being the discard text prevents
  // it. The "*" rows above cannot show this, because "*" sorts first with or without the discard
  // rule.
  TRangeRules discardEnd;
  discardEnd.useDiscard = true;
  discardEnd.discard = "A";
  EXPECT_FALSE(RangeNeedsExchange("B", "A", discardEnd));
}

// The digit letters trade places: "9" is an optional digit in the system mask and "0" a required
// one, while Qt means it the other way round. The middle field, 0 or 1, has no counterpart in the
// result, and a mask without a blank character gets "_".
TEST(EditMask, SystemMasksInQtSyntax) {
  struct Case {
    const char* mask;
    const char* qt;
  };
  // "<ll<>aA" shows the case marks: "<" stays, and "<>" ends the conversion, which Qt writes as
  // "!". A leading "!" is dropped. An unescaped "_" becomes a space, and an escaped ";" stays in
  // the mask instead of ending the field, so "a\;b;1;*" still has "*" as its blank character.
  const Case kCases[] = {
      {"", ""},
      {"9999/99/99;1;_", "0000/00/00;_"},
      {"0000/00/00;0; ", "9999/99/99; "},
      {"!99:99;1;_", "00:00;_"},
      {">LL-000", ">AA-999;_"},
      {"<ll<>aA", "<aa!nN;_"},
      {"cC#", "xX#;_"},
      {"\\L\\0x", "L\\0\\x;_"},  // escaped letters are literals; Qt's own mask letters escaped
      {"N-H_B", "\\N-\\H \\B;_"},
      {"a\\;b;1;*", "n\\;\\b;*"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.mask);
    EXPECT_EQ(QtInputMask(QString::fromUtf8(c.mask)), QString::fromUtf8(c.qt));
  }
}

}  // namespace
}  // namespace orv::components
