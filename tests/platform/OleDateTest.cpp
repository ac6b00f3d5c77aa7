/*
 * Checks the conversions between calendar parts, OLE day numbers and text, in both directions. A
 * day number is a double: its whole part counts days from 1899-12-30 and its fraction is the time
 * of day. Most checks run from tables, including dates that must be refused and values around
 * midnight. The tests share no state and need no order.
 */
#include "orvane/platform/OleDate.h"

#include <gtest/gtest.h>

#include <cmath>

namespace orv {
namespace {

TEST(OleDateTest, KnownDayNumbers) {
  struct Case {
    int y, m, d;
    double ole;
  };
  // 1900-01-01 is day 2, and 31 days of January plus 28 of February make 1900-03-01 day 61, since
  // 1900 was no leap year. The last two rows are the ends of the accepted range, years 1 and 9999.
  const Case kCases[] = {
      {1899, 12, 30, 0},   {1899, 12, 31, 1},    {1900, 1, 1, 2},         {1900, 3, 1, 61},   {1899, 12, 29, -1},
      {2004, 3, 5, 38051}, {2000, 2, 29, 36585}, {9999, 12, 31, 2958465}, {1, 1, 1, -693593},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.ole);
    EXPECT_DOUBLE_EQ(EncodeDate(c.y, c.m, c.d), c.ole);
    int y = 0, m = 0, d = 0;
    DecodeDate(c.ole, y, m, d);
    EXPECT_EQ(y, c.y);
    EXPECT_EQ(m, c.m);
    EXPECT_EQ(d, c.d);
  }
}

TEST(OleDateTest, DatesThatDoNotExist) {
  struct Case {
    int y, m, d;
  };
  const Case kCases[] = {{2004, 2, 30}, {2003, 2, 29}, {1900, 2, 29}, {2004, 13, 1}, {2004, 0, 1},
                         {2004, 1, 0},  {0, 1, 1},     {10000, 1, 1}, {2004, 4, 31}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::to_string(c.y) + "-" + std::to_string(c.m) + "-" + std::to_string(c.d));
    // A marker value: a refused date must leave the caller's variable untouched.
    double out = 123;
    EXPECT_FALSE(TryEncodeDate(c.y, c.m, c.d, out));
    EXPECT_DOUBLE_EQ(out, 123);
    EXPECT_THROW(EncodeDate(c.y, c.m, c.d), EDateError);
  }
  EXPECT_THROW(EncodeTime(24, 0, 0, 0), EDateError);
  // The last valid day is 2958465, so 3e6 lies beyond it. NaN needs its own check because every
  // ordering comparison with it is false.
  EXPECT_THROW(DecodeDateTime(3e6), EDateError);
  EXPECT_THROW(DecodeDateTime(std::nan("")), EDateError);
}

TEST(OleDateTest, TimeFractionAndNegativeDates) {
  double noon = EncodeDateTime(2004, 3, 5, 12, 0, 0, 0);
  EXPECT_DOUBLE_EQ(noon, 38051.5);
  // Before the epoch the fraction still counts forward from that day's midnight.
  double early = EncodeDateTime(1899, 12, 29, 6, 0, 0, 0);
  // Day -1 at 06:00 is written -1 - 0.25. Read as plain arithmetic, -1.25 would mean 18:00 on 28
  // December.
  EXPECT_DOUBLE_EQ(early, -1.25);
  DateTimeParts p = DecodeDateTime(-1.25);
  EXPECT_EQ(p.day, 29);
  EXPECT_EQ(p.hour, 6);
  // A time just short of midnight rounds into the next day, not to 24:00.
  p = DecodeDateTime(38051.9999999999);
  // The gap to midnight is 1e-10 of a day, about 9 microseconds, which is less than half a
  // millisecond.
  EXPECT_EQ(p.day, 6);
  EXPECT_EQ(p.hour, 0);
  // The same before the epoch: 1899-12-29 and 1899-12-30 just before midnight.
  p = DecodeDateTime(-1.9999999999);
  EXPECT_EQ(p.day, 30);
  EXPECT_EQ(p.hour, 0);
  // The whole part is zero here, so the day is 30 December and rounding up leads to the 31st,
  // although the number is negative.
  p = DecodeDateTime(-0.9999999999);
  EXPECT_EQ(p.day, 31);
  EXPECT_EQ(p.month, 12);
  EXPECT_EQ(p.hour, 0);
  // The last millisecond of a day must survive the round trip and not be rounded into the next
  // day.
  p = DecodeDateTime(EncodeDateTime(2004, 3, 5, 23, 59, 59, 999));
  EXPECT_EQ(p.hour, 23);
  EXPECT_EQ(p.minute, 59);
  EXPECT_EQ(p.second, 59);
  EXPECT_EQ(p.msec, 999);
}

TEST(OleDateTest, TextForms) {
  // Parts of one digit, and 45 milliseconds, make missing zero padding visible.
  double t = EncodeDateTime(2004, 3, 5, 7, 8, 9, 45);
  EXPECT_EQ(FormatTimestamp(t), "20040305070809045");
  EXPECT_EQ(FormatYMD(t), "20040305");
  EXPECT_EQ(FormatShortDate(t), "2004/03/05");
  EXPECT_EQ(FormatLongTime(t), "07:08:09");
  EXPECT_EQ(FormatDateTime(t), "2004/03/05 07:08:09");
  // At exactly midnight the time is left out of the text.
  EXPECT_EQ(FormatDateTime(EncodeDate(2004, 3, 5)), "2004/03/05");
  EXPECT_EQ(FormatDateTimeMs(t), "2004/03/05 07:08:09:045");
}

TEST(OleDateTest, ParseDateText) {
  struct Case {
    const char* text;
    bool ok;
    double ole;
  };
  const double d = 38051;
  // Both separators of a date must be the same, the form without separators needs eight digits,
  // and a time needs at least hours and minutes. For refused texts the last column is not
  // compared.
  const Case kCases[] = {
      {"2004/03/05", true, d},
      {" 2004-3-5 ", true, d},
      {"20040305", true, d},
      {"2004/03/05 12:00", true, d + 0.5},
      {"2004/03/05 18:00:00", true, d + 0.75},
      {"2004/03/05 00:00:00.500", true, d + 500.0 / 86400000.0},
      {"2004/02/30", false, 0},
      {"2004/03/05 24:00:00", false, 0},
      {"2004/03-05", false, 0},
      {"2004030", false, 0},
      {"", false, 0},
      {"2004/03/05 12", false, 0},
      {"2004/03/05 ", true, d},
      {"2004/03/05x", false, 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.text);
    double out = -99;
    EXPECT_EQ(TryParseDateText(c.text, out), c.ok);
    if (c.ok) {
      EXPECT_DOUBLE_EQ(out, c.ole);
    }
  }
}

TEST(OleDateTest, NowIsTodayPlusTime) {
  // Today is read first; in the other order a midnight in between could make now smaller than
  // today.
  double today = TodayOle();
  double now = NowOle();
  EXPECT_GE(now, today);
  EXPECT_LT(now - today, 2.0);  // a midnight between the two calls is allowed
  EXPECT_GT(today, EncodeDate(2020, 1, 1));
}

}  // namespace
}  // namespace orv
