// The translation library Dezuruvero.so through its bridge.
#include "orvane/ui/TranslatorU.h"

#include <gtest/gtest.h>

#include <string>

#include "orvane/platform/Text.h"

namespace orv::test {
namespace {

std::string Gb(const char* utf8) { return Utf8ToAnsi(utf8, 936); }
std::string Big5(const char* utf8) { return Utf8ToAnsi(utf8, 950); }

// The progress window's own captions and labels survive GB -> Big5 -> GB,
// and the Big5 form is the traditional text.
TEST(Translator, RoundTripOfTheProgressWindowTexts) {
  struct Case {
    const char* simplified;
    const char* traditional;
  };
  const Case kCases[] = {
      {"批处理进度显示", "批處理進度顯示"},
      {"批处理处理进度", "批處理處理進度"},
      {"报表作业进度显示", "報表作業進度顯示"},
      {"报表作业处理进度", "報表作業處理進度"},
      {"审核作业进度显示", "審覈作業進度顯示"},
      {"审核作业处理进度", "審覈作業處理進度"},
      {"作业进度显示", "作業進度顯示"},
      {"作业处理进度", "作業處理進度"},
      {"QZForm", "QZForm"},
  };
  TTranslator translator;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.simplified);
    const std::string big5 = translator.ToBig5(Gb(c.simplified));
    EXPECT_EQ(big5, Big5(c.traditional));
    EXPECT_EQ(translator.ToGB(big5), Gb(c.simplified));
  }
}

TEST(Translator, TextsOfAnyLength) {
  TTranslator translator;
  EXPECT_EQ(translator.ToBig5(""), "");
  EXPECT_EQ(translator.ToGB(""), "");
  std::string longGb, longBig5;
  for (int i = 0; i < 2000; ++i) {
    longGb += Gb("进度");
    longBig5 += Big5("進度");
  }
  EXPECT_EQ(translator.ToBig5(longGb), longBig5);
  EXPECT_EQ(translator.ToGB(longBig5), longGb);
}

// A character without a form in the target code page becomes "?"; bytes
// that the source code page cannot read likewise; the rest is kept.
TEST(Translator, CharactersWithoutATargetForm) {
  TTranslator translator;
  EXPECT_EQ(translator.ToBig5(Gb("第ⅰ页")), Big5("第?頁"));
  EXPECT_EQ(translator.ToBig5(Gb("镕")), Big5("鎔"));
  EXPECT_EQ(translator.ToGB(Big5("‧5")), "?5");
  EXPECT_EQ(translator.ToBig5(std::string("A\xFF", 2)), "A?");
}

TEST(Translator, EachBridgeHoldsItsOwnLoad) {
  TTranslator first;
  {
    TTranslator second;
    EXPECT_TRUE(second.Loaded());
  }
  EXPECT_TRUE(first.Loaded());
  EXPECT_EQ(first.ToBig5(Gb("进度")), Big5("進度"));
  first.Unload();
  EXPECT_FALSE(first.Loaded());
  EXPECT_EQ(first.ToBig5("abc"), "abc");  // unbound: unchanged
  first.Load();
  EXPECT_TRUE(first.Loaded());
}

}  // namespace
}  // namespace orv::test
