/*
 * Checks a value type that can be empty or null or hold numbers, booleans, dates, strings and
 * arrays. The first tests turn values into text, numbers, booleans and dates; the later ones
 * index, resize, copy, move and compare them. A conversion without a sensible result must throw
 * EVariantError, and a bad array index EVariantArrayIndexError. Number text must not depend on the
 * process locale, which one test changes while it runs.
 */
#include "orvane/platform/Variant.h"

#include <gtest/gtest.h>

#include "tests/platform/TestFiles.h"

#include <cmath>

#include "orvane/platform/OleDate.h"

namespace orv {
namespace {

TEST(VariantTest, TextOfEachKind) {
  struct Case {
    const char* name;
    Variant value;
    const char* text;
  };
  // Doubles are shown with at most 15 significant digits, so 0.1 + 0.2, stored as
  // 0.30000000000000004, reads 0.3. The exponent form starts at 1E15 and at 1E-6; 123456789012345
  // and 0.00001 are still written out. A single is rounded more coarsely, or 0.1f would show the
  // noise of its widening to double. Currency keeps four decimals, and a date at midnight has no
  // time part.
  const Case kCases[] = {
      {"empty", Variant(), ""},
      {"null", Variant::Null(), ""},
      {"smallint", Variant(int16_t{-12}), "-12"},
      {"integer", Variant(int32_t{2147483647}), "2147483647"},
      {"byte", Variant(uint8_t{255}), "255"},
      {"true", Variant(true), "True"},
      {"false", Variant(false), "False"},
      {"double", Variant(2.5), "2.5"},
      {"double noise", Variant(0.1 + 0.2), "0.3"},
      {"whole double", Variant(100.0), "100"},
      {"negative fraction", Variant(-0.125), "-0.125"},
      {"small", Variant(0.00001), "0.00001"},
      {"tiny", Variant(0.000001), "1E-6"},
      {"big", Variant(1e15), "1E15"},
      {"15 digits", Variant(123456789012345.0), "123456789012345"},
      {"single", Variant::FromSingle(0.1f), "0.1"},
      {"currency", Variant::FromCurrency(12.34567), "12.3457"},
      {"date", Variant::FromDate(EncodeDate(2004, 3, 5)), "2004/03/05"},
      {"date time", Variant::FromDate(EncodeDateTime(2004, 3, 5, 13, 7, 9, 0)), "2004/03/05 13:07:09"},
      {"string", Variant("ab c"), "ab c"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.value.AsString(), c.text);
  }
}

TEST(VariantTest, TextToNumber) {
  struct Case {
    const char* text;
    bool ok;
    double number;
  };
  // Outer blanks are allowed, but the rest must be a complete decimal number. Hexadecimal, nan and
  // inf are refused, although strtod would take them. Too large a number, 1e999, is an error,
  // while one too small, 1e-400, becomes 0.
  const Case kCases[] = {
      {"42", true, 42},    {"  -7 ", true, -7}, {"+3.5", true, 3.5},       {"1e3", true, 1000}, {".5", true, 0.5},
      {"5.", true, 5},     {"", false, 0},      {" ", false, 0},           {"12a", false, 0},   {"0x10", false, 0},
      {"nan", false, 0},   {"inf", false, 0},   {"1,5", false, 0},         {"-", false, 0},     {"1e", false, 0},
      {"1e999", false, 0}, {"1e-400", true, 0}, {"-0.0000e-999", true, 0}, {"++1", false, 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.text);
    Variant v(c.text);
    if (c.ok) {
      EXPECT_DOUBLE_EQ(v.AsDouble(), c.number);
    } else {
      EXPECT_THROW(v.AsDouble(), EVariantError);
    }
  }
}

// Qt and host programs may set a locale whose decimal point is a comma; the
// system's numbers keep the point both ways ("231.55" once read as 231).
TEST(VariantTest, NumbersIgnoreTheProcessLocale) {
  // Must live to the end of the test, because its destructor restores the previous locale.
  test::CommaDecimalLocale locale;
  // With a point as the decimal sign the checks below would prove nothing, so the test stops here.
  ASSERT_TRUE(locale.Active()) << "no comma-decimal locale could be made (localedef, package locales)";
  double d = 0;
  EXPECT_TRUE(TryTextToFloat("231.55", d));
  EXPECT_EQ(d, 231.55);
  EXPECT_FALSE(TryTextToFloat("231,55", d));
  EXPECT_EQ(Variant("231.55").AsDouble(), 231.55);
  EXPECT_EQ(Variant("-0.5e1").AsDouble(), -5.0);
  EXPECT_EQ(Variant(231.55).AsString(), "231.55");
  EXPECT_EQ(Variant(0.000123).AsString(), "0.000123");
  EXPECT_EQ(Variant(1.5e20).AsString(), "1.5E20");
  // The second argument counts significant digits: 0.66666... to four of them is 0.6667.
  EXPECT_EQ(FloatToText(2.0 / 3.0, 4), "0.6667");
  EXPECT_EQ(Variant("2.5").AsInteger(), 2);
}

TEST(VariantTest, IntegerConversionRoundsHalfToEven) {
  struct Case {
    Variant value;
    int32_t expected;
  };
  // A half goes to the even neighbour: 2.5 gives 2, 3.5 gives 4 and -2.5 gives -2. Text is read as
  // a number first and then rounded the same way. True is -1, as in OLE automation, and an empty
  // value is 0.
  const Case kCases[] = {
      {Variant(2.5), 2},        {Variant(3.5), 4},
      {Variant(-2.5), -2},      {Variant(2.6), 3},
      {Variant("2.5"), 2},      {Variant(" 17 "), 17},
      {Variant(true), -1},      {Variant(), 0},
      {Variant(uint8_t{7}), 7}, {Variant::FromCurrency(1.5), 2},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.value.AsString());
    EXPECT_EQ(c.value.AsInteger(), c.expected);
  }
  // 3e10 is beyond the 32-bit maximum of 2147483647 and must throw, not wrap round. Null throws
  // too, unlike an empty value.
  EXPECT_THROW(Variant(3e10).AsInteger(), EVariantError);
  EXPECT_THROW(Variant::Null().AsInteger(), EVariantError);
  EXPECT_THROW(Variant("abc").AsInteger(), EVariantError);
}

TEST(VariantTest, BooleanAndDateConversions) {
  // The words are matched without regard to case or outer blanks; other text must be a number,
  // where nonzero means true.
  EXPECT_TRUE(Variant("TRUE").AsBoolean());
  EXPECT_FALSE(Variant(" false ").AsBoolean());
  EXPECT_TRUE(Variant("2").AsBoolean());
  EXPECT_FALSE(Variant(0.0).AsBoolean());
  EXPECT_THROW(Variant("yes").AsBoolean(), EVariantError);

  // Eight digits are read as year, month and day, not as a day count. Six hours are 6 / 24 = 0.25
  // of a day. A plain number is taken as the date value itself.
  EXPECT_DOUBLE_EQ(Variant("20040305").AsDate(), EncodeDate(2004, 3, 5));
  EXPECT_DOUBLE_EQ(Variant("2004/03/05 06:00:00").AsDate(), EncodeDate(2004, 3, 5) + 0.25);
  EXPECT_DOUBLE_EQ(Variant(38051.5).AsDate(), 38051.5);
  // February 2004 has 29 days, so the 30th is refused, not carried over into March.
  EXPECT_THROW(Variant("20040230").AsDate(), EVariantError);
  EXPECT_THROW(Variant("tomorrow").AsDate(), EVariantError);
}

TEST(VariantTest, ArraysAndObjectsHaveNoText) {
  EXPECT_THROW(Variant::ArrayOf({1, 2}).AsString(), EVariantError);
  EXPECT_THROW(Variant::ArrayOf({1}).AsDouble(), EVariantError);
  EXPECT_THROW(Variant(5).AsObject(), EVariantError);
  EXPECT_THROW(Variant(5).DimCount(), EVariantError);
}

TEST(VariantTest, OneDimensionalArrayWithAnyBounds) {
  // Each pair gives the lowest and highest index, both included, so this array has three elements,
  // all empty at first.
  Variant a = Variant::CreateArray({{3, 5}});
  EXPECT_EQ(a.DimCount(), 1);
  EXPECT_EQ(a.LowBound(), 3);
  EXPECT_EQ(a.HighBound(), 5);
  EXPECT_TRUE(a.At(4).IsEmpty());
  a.At(3) = "x";
  a.At(5) = 9;
  EXPECT_EQ(a.At(3).AsString(), "x");
  EXPECT_EQ(a.At(5).AsInteger(), 9);
  for (int bad : {2, 6, -1}) {
    SCOPED_TRACE(bad);
    EXPECT_THROW(a.At(bad), EVariantArrayIndexError);
  }
  EXPECT_THROW(a.At(3, 0), EVariantArrayIndexError);  // wrong number of indices
  // Dimensions count from 1. Asking for a missing one is a plain variant error, while At reports
  // index errors.
  EXPECT_THROW(a.LowBound(2), EVariantError);

  Variant none = Variant::ArrayOf(std::vector<Variant>{});
  EXPECT_EQ(none.LowBound(), 0);
  // High bound -1 below low bound 0 lets a loop from low to high run zero times.
  EXPECT_EQ(none.HighBound(), -1);
  EXPECT_THROW(none.At(0), EVariantArrayIndexError);
}

TEST(VariantTest, TwoDimensionalArrayKeepsElementsWhenLastDimensionGrows) {
  Variant a = Variant::CreateArray({{0, 1}, {0, 0}});
  a.At(0, 0) = "host";
  a.At(1, 0) = 211;
  // The argument is the new upper bound, not a count: two by one elements become two by three.
  // Existing elements must stay at their index pairs, and new ones are empty.
  a.RedimLast(2);
  a.At(0, 1) = "second";
  a.At(1, 2) = 7;
  EXPECT_EQ(a.HighBound(2), 2);
  EXPECT_EQ(a.At(0, 0).AsString(), "host");
  EXPECT_EQ(a.At(1, 0).AsInteger(), 211);
  EXPECT_EQ(a.At(0, 1).AsString(), "second");
  EXPECT_TRUE(a.At(1, 1).IsEmpty());
  EXPECT_EQ(a.At(1, 2).AsInteger(), 7);
  EXPECT_THROW(a.At(2, 0), EVariantArrayIndexError);
  EXPECT_THROW(a.At(0, 3), EVariantArrayIndexError);
  // Shrinking drops the elements beyond the new bound and keeps the rest.
  a.RedimLast(0);
  EXPECT_EQ(a.At(0, 0).AsString(), "host");
  EXPECT_THROW(a.At(0, 1), EVariantArrayIndexError);
}

TEST(VariantTest, CopiesOfArraysAreIndependent) {
  Variant inner = Variant::ArrayOf({"a", "b"});
  Variant outer = Variant::ArrayOf({inner, 1});
  Variant copy = outer;
  // Changes an array inside an array, so a copy that shared its inner arrays would also change
  // outer.
  copy.At(0).At(0) = "changed";
  EXPECT_EQ(outer.At(0).At(0).AsString(), "a");
  EXPECT_EQ(copy.At(0).At(0).AsString(), "changed");
  EXPECT_FALSE(copy == outer);
  copy.At(0).At(0) = "a";
  EXPECT_TRUE(copy == outer);

  // Assigning an element of an array to the array itself must not read freed memory.
  Variant self = Variant::ArrayOf({Variant::ArrayOf({"deep"})});
  // The right side lives inside the array being replaced, so its value must be taken before the
  // old content is released. The move below has the same constraint.
  self = self.At(0);
  EXPECT_EQ(self.At(0).AsString(), "deep");
  Variant moved = Variant::ArrayOf({Variant::ArrayOf({"deeper"})});
  moved = std::move(moved.At(0));
  EXPECT_EQ(moved.At(0).AsString(), "deeper");
}

TEST(VariantTest, EqualityComparesTypeAndValue) {
  EXPECT_TRUE(Variant(1) == Variant(1));
  // The kinds must match as well: a 32-bit 1 equals neither the double 1.0 nor the 16-bit 1.
  EXPECT_FALSE(Variant(1) == Variant(1.0));
  EXPECT_FALSE(Variant(int16_t{1}) == Variant(1));
  EXPECT_TRUE(Variant::Null() == Variant::Null());
  EXPECT_FALSE(Variant::Null() == Variant());
  EXPECT_FALSE(Variant::ArrayOf({1}) == Variant::ArrayOf({1, 2}));
  // Both arrays hold two empty elements; only their bounds differ, and that makes them unequal.
  EXPECT_FALSE(Variant::CreateArray({{0, 1}}) == Variant::CreateArray({{1, 2}}));
}

TEST(VariantTest, MovedFromIsEmptyAndClearResets) {
  Variant a("text");
  Variant b(std::move(a));
  EXPECT_TRUE(a.IsEmpty());  // NOLINT(bugprone-use-after-move): the platform's move leaves Empty
  EXPECT_EQ(b.AsString(), "text");
  b.Clear();
  EXPECT_TRUE(b.IsEmpty());
  EXPECT_EQ(b.AsString(), "");
}

TEST(VariantTest, FloatToTextSignificantDigits) {
  EXPECT_EQ(FloatToText(2.675), "2.675");
  EXPECT_EQ(FloatToText(1.0 / 3.0), "0.333333333333333");
  EXPECT_EQ(FloatToText(-1.5e20), "-1.5E20");
  // Rounding to 15 digits carries through all the nines, and the result then needs the exponent
  // form.
  EXPECT_EQ(FloatToText(999999999999999.9), "1E15");
  EXPECT_EQ(FloatToText(0.0), "0");
  // Negative zero loses its sign in the text.
  EXPECT_EQ(FloatToText(-0.0), "0");
  EXPECT_EQ(FloatToText(std::nan("")), "NAN");
}

}  // namespace
}  // namespace orv
