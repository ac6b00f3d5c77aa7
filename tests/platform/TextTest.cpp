#include "orvane/platform/Text.h"

#include <gtest/gtest.h>

#include "tests/platform/TestFiles.h"

namespace orv {
namespace {

// "中文" in GB (936), Big5 (950) and UTF-8; "中國" in traditional characters.
const std::string kGbZhongWen = "\xD6\xD0\xCE\xC4";
const std::string kBig5ZhongWen = "\xA4\xA4\xA4\xE5";
const std::string kUtf8ZhongWen = "\xE4\xB8\xAD\xE6\x96\x87";

// Points the registry at a file whose ACP is the given text (or no key when empty).
class CodePageScope {
 public:
  CodePageScope(const test::ScratchDir& dir, const std::string& acp)
      : env_("ORVANE_REGISTRY",
             dir.Write("cp" + acp + ".reg",
                       acp.empty() ? std::string("REGEDIT4\n")
                                   : "REGEDIT4\n[HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Control\\Nls\\"
                                     "CodePage]\n\"ACP\"=\"" +
                                         acp + "\"\n")) {
    ResetSystemCodePageCache();
  }
  ~CodePageScope() { ResetSystemCodePageCache(); }

 private:
  test::ScopedEnv env_;
};

TEST(TextTest, SystemCodePageFromRegistry) {
  test::ScratchDir dir;
  struct Case {
    const char* acp;
    int expected;
  };
  const Case kCases[] = {{"950", 950}, {"936", 936}, {"1252", 1252}, {"", 936}, {"garbage", 936}, {"-5", 936}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.acp);
    CodePageScope scope(dir, c.acp);
    EXPECT_EQ(SystemCodePage(), c.expected);
  }
}

TEST(TextTest, CodePageConversions) {
  EXPECT_EQ(AnsiToUtf8(kGbZhongWen, 936), kUtf8ZhongWen);
  EXPECT_EQ(AnsiToUtf8(kBig5ZhongWen, 950), kUtf8ZhongWen);
  EXPECT_EQ(Utf8ToAnsi(kUtf8ZhongWen, 936), kGbZhongWen);
  EXPECT_EQ(Utf8ToAnsi(kUtf8ZhongWen, 950), kBig5ZhongWen);
  EXPECT_EQ(AnsiToWide(kGbZhongWen, 936), u"中文");
  EXPECT_EQ(WideToAnsi(u"中文", 950), kBig5ZhongWen);
  EXPECT_EQ(WideToUtf8(u"a中"), "a\xE4\xB8\xAD");
  EXPECT_EQ(Utf8ToWide("a\xE4\xB8\xAD"), u"a中");
  EXPECT_EQ(AnsiToUtf8("", 936), "");
  EXPECT_EQ(CharsetOfCodePage(936), "CP936");
  // A lone lead byte, an invalid UTF-8 byte, a character GB lacks.
  EXPECT_THROW(AnsiToUtf8("\xD6", 936), ETextConversionError);
  EXPECT_THROW(Utf8ToAnsi("\xFF", 936), ETextConversionError);
  EXPECT_THROW(Utf8ToAnsi("\xF0\x9F\x98\x80", 950), ETextConversionError);
  EXPECT_THROW(AnsiToUtf8("x", 12345), ETextConversionError);
}

TEST(TextTest, SimplifiedAndTraditional) {
  EXPECT_EQ(SimplifiedToTraditional("中国"), "中國");
  EXPECT_EQ(TraditionalToSimplified("中國"), "中国");
  EXPECT_EQ(SimplifiedToTraditional(""), "");
}

TEST(TextTest, SysTextRendersInTheSystemCodePage) {
  test::ScratchDir dir;
  {
    CodePageScope scope(dir, "936");
    EXPECT_EQ(SysText("中国"), "\xD6\xD0\xB9\xFA");
    // A character the code page lacks becomes one "?".
    EXPECT_EQ(SysText("a\xF0\x9F\x98\x80"
                      "b"),
              "a?b");
  }
  {
    CodePageScope scope(dir, "950");
    // Through traditional characters first: 中國 in Big5.
    EXPECT_EQ(SysText("中国"), "\xA4\xA4\xB0\xEA");
    const AnsiString& first = SysText("abc");
    EXPECT_EQ(&first, &SysText("abc"));  // rendered once, then cached
  }
}

TEST(TextTest, TrimAndCase) {
  EXPECT_EQ(Trim(" \t\r\n x y \x01"), "x y");
  EXPECT_EQ(TrimLeft("  a "), "a ");
  EXPECT_EQ(TrimRight("  a "), "  a");
  EXPECT_EQ(Trim(""), "");
  EXPECT_TRUE(SameText("Oracle", "ORACLE"));
  EXPECT_FALSE(SameText("Oracle", "ORACL"));
  test::ScratchDir dir;
  CodePageScope scope(dir, "950");
  // Big5 "功" is A5 5C ... choose a character whose second byte is a lower-case letter: A4 61.
  EXPECT_EQ(UpperCase("ab\xA4\x61z"), "AB\xA4\x61Z");
  EXPECT_EQ(LowerCase("AB\xA4\x41Z"), "ab\xA4\x41z");
}

// The one case-insensitive compare of names (profile sections and keys,
// parameters, fields, connection attributes): ASCII letters only.
TEST(TextTest, SameTextFoldsAsciiLettersOnly) {
  struct Case {
    const char* a;
    const char* b;
    bool same;
  };
  const Case kCases[] = {
      {"", "", true},          {"Main DBType", "main dbtype", true},
      {"az", "AZ", true},      {"@", "`", false},  // 0x40 / 0x60: not letters
      {"[", "{", false},       {"^", "~", false},
      {"\xE1", "\xC1", false},  // bytes above ASCII never fold
      {"a", "", false},        {"ab", "a", false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.a) + " ~ " + c.b);
    EXPECT_EQ(SameText(c.a, c.b), c.same);
    EXPECT_EQ(SameText(c.b, c.a), c.same);
  }
}

TEST(TextTest, FindAnsiNeverMatchesOnASecondByte) {
  struct Case {
    const char* name;
    std::string hay;
    std::string needle;
    int codePage;
    size_t expected;
  };
  const size_t npos = std::string::npos;
  const Case kCases[] = {
      {"plain", "a,b", ",", 936, 1},
      {"empty hay", "", ",", 936, npos},
      {"empty needle", "abc", "", 936, npos},
      // Big5 A4 5C has "\" as its second byte.
      {"trail backslash",
       "\xA4\x5C"
       "x",
       "\\", 950, npos},
      {"after dbcs", "\xA4\x5C\\", "\\", 950, 2},
      // GB D6 D0 CE C4: the pair D0 CE straddles two characters.
      {"straddling", kGbZhongWen, "\xD0\xCE", 936, npos},
      {"whole char", kGbZhongWen, "\xCE\xC4", 936, 2},
      {"single byte code page", "\xA4\x5C", "\\", 1252, 1},
      {"needle longer", "ab", "abc", 936, npos},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FindAnsi(c.hay, c.needle, c.codePage), c.expected);
  }
}

}  // namespace
}  // namespace orv
