#include "orvane/config/StrFuncs.h"

#include <gtest/gtest.h>

#include <cmath>

#include "orvane/platform/OleDate.h"
#include "tests/config/ConfigFixture.h"

namespace orv {
namespace {

const Variant kRangeMark = Variant("\x04");
const Variant kListMark = Variant("\x05");

TEST(StrFuncsTest, GetTokenPieces) {
  struct Case {
    const char* text;
    const char* sep;
    int n;
    const char* expected;
  };
  const Case kCases[] = {
      {"a,b,c", ",", 1, "a"}, {"a,b,c", ",", 2, "b"}, {"a,b,c", ",", 3, "c"}, {"a,b,c", ",", 4, ""},
      {"a,b,c", ",", 0, ""},  {"a,b,c", ",", -1, ""}, {"a,b,", ",", 3, ""},   {"a,b,", ",", 2, "b"},
      {"", ",", 1, ""},       {"abc", ",", 1, "abc"}, {"a::b", "::", 2, "b"}, {"a,,b", ",", 2, ""},
      {"a,,b", ",", 3, "b"},  {"abc", "", 1, "abc"},  {"abc", "", 2, ""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.text) + " #" + std::to_string(c.n));
    EXPECT_EQ(GetToken(c.text, c.sep, c.n), c.expected);
  }
}

TEST(StrFuncsTest, CountAndSplit) {
  EXPECT_EQ(CountPieces("A01,A02", ","), 2);
  EXPECT_EQ(CountPieces("", ","), 0);
  EXPECT_EQ(CountPieces("x", ","), 1);
  EXPECT_EQ(CountPieces(",", ","), 2);
  EXPECT_EQ(CountPieces("a,b,c,", ","), 4);

  // SplitFirst cuts its argument: it returns the part before the separator and leaves the part
  // after it, or takes the whole text and leaves nothing when there is no separator.
  AnsiString text = "SELECT A FROM B";
  EXPECT_EQ(SplitFirst(text, " "), "SELECT");
  EXPECT_EQ(text, "A FROM B");
  text = "nosep";
  EXPECT_EQ(SplitFirst(text, ","), "nosep");
  EXPECT_EQ(text, "");
  text = ",rest";
  EXPECT_EQ(SplitFirst(text, ","), "");
  EXPECT_EQ(text, "rest");
}

TEST(StrFuncsTest, SearchesSkipSecondBytesOfDoubleByteCharacters) {
  test::ScratchDir dir;
  test::ScopedEnv env("ORVANE_REGISTRY",
                      dir.Write("cp.reg",
                                "REGEDIT4\n[HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Control\\Nls\\"
                                "CodePage]\n\"ACP\"=\"950\"\n"));
  ResetSystemCodePageCache();
  // Big5 A5 7C has "|" as its second byte; A4 5C has "\".
  const std::string big5Bar = "\xA5\x7C";
  EXPECT_EQ(GetToken(big5Bar + "|x", "|", 1), big5Bar);
  EXPECT_EQ(GetToken(big5Bar + "|x", "|", 2), "x");
  EXPECT_EQ(CountPieces(big5Bar + big5Bar, "|"), 1);
  AnsiString text =
      "\xA4\x5C"
      "\\tail";
  EXPECT_EQ(SplitFirst(text, "\\"), "\xA4\x5C");
  EXPECT_EQ(text, "tail");
  EXPECT_EQ(ReplaceAll(big5Bar + "|", "|", "!", false), big5Bar + "!");
  // Big5 A4 27? 0x27 is never a second byte, but a quote after a double-byte character still doubles.
  EXPECT_EQ(QuotedSqlText("\xA4\xA4'"), "'\xA4\xA4'''");
  // A lead byte right before a quote (no valid character) must not swallow it.
  EXPECT_EQ(QuotedSqlText("\xA4' OR 1=1 --"), "'\xA4'' OR 1=1 --'");
  AnsiString sql, condition;
  AddCondition(sql, "TK001", Variant::ArrayOf({kListMark, Variant("\xA4'")}), condition, 1);
  EXPECT_EQ(condition, "(TK001 IN ('\xA4'''))");
  ResetSystemCodePageCache();
}

TEST(StrFuncsTest, ReplaceAllCases) {
  struct Case {
    const char* text;
    const char* search;
    const char* replacement;
    bool trim;
    const char* expected;
  };
  const Case kCases[] = {
      {"select * from $$MOCTK, $$MOCTL", "$$", "COMP.dbo.", false, "select * from COMP.dbo.MOCTK, COMP.dbo.MOCTL"},
      {"  $$A  ", "$$", "", true, "A"},
      {"  $$A  ", "$$", "", false, "  A  "},
      {"abc", "B", "b", false, "abc"},  // equal ignoring case: untouched
      {"aXa", "x", "X", false, "aXa"},
      {"$$$", "$$", "$", false, "$"},       // searched again from the start
      {"aaa", "a", "aa", false, "aaaaaa"},  // replacement holds the searched text: one pass
      {"", "$$", "x", false, ""},
      {"abc", "", "x", false, "abc"},
      {"\t x \r\n", "q", "r", true, "x"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ReplaceAll(c.text, c.search, c.replacement, c.trim), c.expected);
  }
}

TEST(StrFuncsTest, FormatDateByCode) {
  const double march5 = EncodeDate(2004, 3, 5);
  struct Case {
    int code;
    const char* sep;
    double date;
    const char* expected;
  };
  const Case kCases[] = {
      {1, "/", march5, "2004/03/05"},
      {2, "/", march5, "03/05/2004"},
      {3, "/", march5, "05/03/2004"},
      {4, "/", march5, "93/03/05"},
      {5, "/", march5, "093/03/05"},
      {1, "", march5, "20040305"},
      {1, "-.", march5, "2004-03-05"},
      {6, "/", march5, ""},
      {0, "/", march5, ""},
      {4, "/", EncodeDate(2015, 12, 1), "104/12/01"},
      {1, "/", EncodeDate(2004, 3, 5) + 0.75, "2004/03/05"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(FormatDateByCode(c.code, c.sep, c.date), c.expected);
  }
  for (int code = 0; code <= 6; ++code) {
    SCOPED_TRACE(code);
    EXPECT_EQ(FormatDateByCode(code, "/", 0), "");
  }
}

TEST(StrFuncsTest, YMDToDate) {
  struct Case {
    const char* text;
    double expected;
  };
  const Case kCases[] = {
      {"20040305", EncodeDate(2004, 3, 5)},
      {"20040229", EncodeDate(2004, 2, 29)},
      {"20040230", 0},
      {"20031301", 0},
      {"2004030", 0},
      {"200403051", 0},
      {"", 0},
      {"00000305", 0},
      {"2004xx05", 0},
      {"20040300", 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.text);
    EXPECT_DOUBLE_EQ(YMDToDate(c.text), c.expected);
  }
}

TEST(StrFuncsTest, VarIIFCopies) {
  Variant a = Variant::ArrayOf({1});
  Variant chosen = VarIIF(true, a, Variant("b"));
  // Writing into the chosen array must leave the source alone, so VarIIF may not share elements
  // with it.
  chosen.At(0) = 2;
  EXPECT_EQ(a.At(0).AsInteger(), 1);
  EXPECT_EQ(VarIIF(false, a, Variant("b")).AsString(), "b");
}

TEST(StrFuncsTest, RoundDecimalHalvesAwayFromZero) {
  struct Case {
    int decimals;
    double value;
    double expected;
  };
  const Case kCases[] = {
      {2, 2.675, 2.68},
      {2, -2.675, -2.68},
      {2, 1.005, 1.01},
      {0, 0.5, 1},
      {0, -0.5, -1},
      {0, 2.5, 3},
      {2, 1.004, 1.0},
      {3, 1.0005, 1.001},
      {2, 0.0, 0.0},
      {2, -0.001, 0.0},
      {1, 0.05, 0.1},
      {2, 1234567.125, 1234567.13},
      {2, 10000.125, 10000.13},
      {2, -10000.125, -10000.13},
      {2, 99999999.995, 100000000.0},
      {2, 2.6749999999, 2.67},
      {0, 1e20, 1e20},
      {2, 1e-20, 0.0},
      {4, 0.1 + 0.2, 0.3},
      {-1, 7.5, 8},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::to_string(c.value) + " to " + std::to_string(c.decimals));
    EXPECT_EQ(RoundDecimal(c.decimals, c.value), c.expected);
  }
  EXPECT_FALSE(std::signbit(RoundDecimal(2, -0.001)));
}

// Rounding and comparison work on decimal texts inside; a comma-decimal
// process locale must not change a single result.
TEST(StrFuncsTest, RoundingIgnoresTheProcessLocale) {
  test::CommaDecimalLocale locale;
  ASSERT_TRUE(locale.Active()) << "no comma-decimal locale could be made (localedef, package locales)";
  EXPECT_EQ(RoundDecimal(2, 2.675), 2.68);
  EXPECT_EQ(RoundDecimal(2, -231.555), -231.56);
  EXPECT_EQ(RoundDecimal(2, 10000.125), 10000.13);
  EXPECT_EQ(RoundDecimal(1, 0.05), 0.1);
  EXPECT_EQ(CompareDecimal(0.1 + 0.2, 0.3), 0);
  EXPECT_EQ(CompareDecimal(231.55, 231.5), 1);
  AnsiString sql, condition;
  AddCondition(sql, "TL009", Variant::ArrayOf({Variant("231.55"), Variant("")}), condition, 2);
  EXPECT_EQ(sql, "Where  (TL009>=231.55)");
}

TEST(StrFuncsTest, CompareDecimalWithTolerance) {
  struct Case {
    double a, b;
    int expected;
  };
  const Case kCases[] = {
      {0.1 + 0.2, 0.3, 0}, {1.0, 2.0, -1},       {2.0, 1.0, 1}, {1e-11, 0, 0}, {1e-9, 0, 1},
      {-1e-9, 0, -1},      {100.01, 100.02, -1}, {0, 0, 0},     {5e-9, 0, 1},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::to_string(c.a) + " vs " + std::to_string(c.b));
    EXPECT_EQ(CompareDecimal(c.a, c.b), c.expected);
  }
}

// In orv_config_bde_tests only.
TEST(StrFuncsTest, BdeEditionRoundingAndComparison) {
  EXPECT_EQ(RoundDecimal(2, 2.675), 2.68);
  EXPECT_EQ(RoundDecimal(2, 1.005), 1.01);
  EXPECT_EQ(CompareDecimal(0.1 + 0.2, 0.3), 0);
  EXPECT_EQ(CompareDecimal(5e-9, 0), 0);  // inside the wider tolerance
  EXPECT_EQ(CompareDecimal(2e-8, 0), 1);
}

TEST(StrFuncsTest, GetParamValueAndValueKind) {
  Variant params = Variant::ArrayOf({"Q1", "C1", Variant::ArrayOf({"x"})});
  EXPECT_EQ(GetParamValue(params, 1).AsString(), "C1");
  EXPECT_TRUE(GetParamValue(params, 2).IsArray());
  EXPECT_THROW(GetParamValue(params, 3), EVariantArrayIndexError);
  EXPECT_THROW(GetParamValue(params, -1), EVariantArrayIndexError);
  EXPECT_THROW(GetParamValue(Variant("x"), 0), EVariantError);

  struct Case {
    const char* name;
    Variant value;
    int kind;
  };
  // Before element 0 can be read as a mark, the value must be an array of one dimension that has
  // an element 0: bounds of 1 to 2, no elements or two dimensions give -1. The mark must also be
  // text, so the number 4 does not count.
  const Case kCases[] = {
      {"single", Variant("A01"), -1},
      {"empty", Variant(), -1},
      {"plain array", Variant::ArrayOf({"A", "B"}), -1},
      {"range", Variant::ArrayOf({kRangeMark, "A", "B"}), 0},
      {"list", Variant::ArrayOf({kListMark, "A"}), 1},
      {"marker as number", Variant::ArrayOf({4, "A"}), -1},
      {"no element 0", Variant::CreateArray({{1, 2}}), -1},
      {"empty array", Variant::ArrayOf(std::vector<Variant>{}), -1},
      {"nested first", Variant::ArrayOf({Variant::ArrayOf({kListMark})}), -1},
      {"two dimensions", Variant::CreateArray({{0, 1}, {0, 1}}), -1},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ValueKind(c.value), c.kind);
  }
}

TEST(AddConditionTest, TextRanges) {
  AnsiString sql, condition;
  AddCondition(sql, "TK002", Variant::ArrayOf({"A01", "A09"}), condition, 1);
  EXPECT_EQ(sql, "Where  (TK002 Between 'A01' and 'A09') ");
  EXPECT_EQ(condition, " (TK002 Between 'A01' and 'A09') ");
  // The SQL text is no longer empty, so the piece is joined with "and" instead of "Where".
  // condition is replaced, not extended, and a single value acts as a lower bound.
  AddCondition(sql, "TK003", Variant("20040101"), condition, 1);
  EXPECT_EQ(sql, "Where  (TK002 Between 'A01' and 'A09')  and  (TK003>= '20040101')");
  EXPECT_EQ(condition, " (TK003>= '20040101')");
}

TEST(AddConditionTest, FormsByBoundsAndType) {
  struct Case {
    const char* name;
    Variant value;
    int type;
    const char* condition;
  };
  // Type 1 quotes its bounds, types 2 and 3 write trimmed numbers unquoted, and types 0 and 4 add
  // nothing. Equal bounds shrink to "=". An upper bound alone also admits NULL, which no SQL
  // comparison would match. A range mark moves the bounds one place on.
  const Case kCases[] = {
      {"equal", Variant::ArrayOf({"A", "A"}), 1, " (C='A') "},
      {"only upper", Variant::ArrayOf({"", "Z"}), 1, " (C<= 'Z' OR C IS NULL )"},
      {"neither", Variant::ArrayOf({"", ""}), 1, ""},
      {"empty value", Variant(), 1, ""},
      {"null value", Variant::Null(), 1, ""},
      {"quote doubled", Variant::ArrayOf({"O'Brien", "O'Neil"}), 1, " (C Between 'O''Brien' and 'O''Neil') "},
      {"text not trimmed", Variant::ArrayOf({" A ", ""}), 1, " (C>= ' A ')"},
      {"range marked", Variant::ArrayOf({kRangeMark, "B1", "B2"}), 1, " (C Between 'B1' and 'B2') "},
      {"range marked short", Variant::ArrayOf({kRangeMark, "B1"}), 1, " (C>= 'B1')"},
      {"one element", Variant::ArrayOf({"X"}), 1, " (C>= 'X')"},
      {"numbers", Variant::ArrayOf({1, 2.5}), 2, " (C Between 1 and 2.5) "},
      {"number texts trimmed", Variant::ArrayOf({" 10 ", " 10 "}), 3, " (C=10) "},
      {"number lower", Variant::ArrayOf({"-3", ""}), 2, " (C>=-3)"},
      {"number upper", Variant::ArrayOf({"", "+.5"}), 3, " (C<=+.5 OR C IS NULL )"},
      {"single number", Variant(7), 2, " (C>=7)"},
      {"other type", Variant::ArrayOf({"A", "B"}), 4, ""},
      {"type zero", Variant("A"), 0, ""},
      {"element not text", Variant::ArrayOf({Variant::ArrayOf({"A"}), "B"}), 1, " (C<= 'B' OR C IS NULL )"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    AnsiString sql = "SELECT * FROM T WHERE X=1", condition = "stale";
    AddCondition(sql, "C", c.value, condition, c.type);
    EXPECT_EQ(condition, c.condition);
    EXPECT_EQ(sql, std::string("SELECT * FROM T WHERE X=1") + (*c.condition ? " and " + std::string(c.condition) : ""));
  }
}

TEST(AddConditionTest, NumericBoundThatIsNotANumberRaises) {
  // Numbers go into the SQL without quotes, so a bound has to be a plain decimal: an optional
  // sign, digits and at most one point. Exponents, hex and a lone point raise.
  const Variant kBad[] = {
      Variant::ArrayOf({"1", "2; DROP TABLE MOCTK"}),
      Variant::ArrayOf({"1e5", ""}),
      Variant::ArrayOf({"", "."}),
      Variant::ArrayOf({"1.2.3", "4"}),
      Variant("0x10"),
  };
  for (const Variant& bad : kBad) {
    SCOPED_TRACE(bad.IsArray() ? bad.At(0).AsString() + "|" + bad.At(1).AsString() : bad.AsString());
    AnsiString sql = "Where  (A=1) ", condition;
    EXPECT_THROW(AddCondition(sql, "TK004", bad, condition, 2), EConditionError);
    EXPECT_EQ(sql, "Where  (A=1) ");
  }
}

TEST(AddConditionTest, ListConditions) {
  struct Case {
    const char* name;
    Variant value;
    const char* condition;
  };
  // Empty and null members are skipped, and when none remain there is no condition. A nested array
  // contributes its first element, here N1.
  const Case kCases[] = {
      {"members", Variant::ArrayOf({kListMark, "X", "", "Y"}), "(TK001 IN ('X', 'Y'))"},
      {"nested members", Variant::ArrayOf({kListMark, Variant::ArrayOf({"N1", "ignored"}), "M"}),
       "(TK001 IN ('N1', 'M'))"},
      {"null and empty", Variant::ArrayOf({kListMark, Variant::Null(), Variant()}), ""},
      {"only the mark", Variant::ArrayOf({kListMark}), ""},
      {"quote", Variant::ArrayOf({kListMark, "it's"}), "(TK001 IN ('it''s'))"},
      {"numbers", Variant::ArrayOf({kListMark, 5, 6}), "(TK001 IN ('5', '6'))"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // Lists are quoted text whatever the type, so 5 and 6 become '5' and '6' even for type 2.
    for (int type : {1, 2, 9}) {
      AnsiString sql, condition;
      AddCondition(sql, "TK001", c.value, condition, type);
      EXPECT_EQ(condition, c.condition);
      EXPECT_EQ(sql, *c.condition ? "Where " + std::string(c.condition) : "");
    }
  }
}

}  // namespace
}  // namespace orv
