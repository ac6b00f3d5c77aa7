// Run parameters from JSON, as batchhost reads them.
#include "host/ParamsJson.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "orvane/platform/Text.h"

namespace orv::host {
namespace {

// Checks how JSON text and command-line flags become the Variant array of run parameters. Accepted
// input is compared by value and by type, since a number may arrive as an integer or as floating
// point. Refused input must raise EParamsError, and its message is searched for a fragment only,
// so the wording around the fragment may vary. ParamsFromFlags runs its options text through the
// same rules, but names the flag in its errors instead of params.
TEST(ParamsJson, ValuesMapToTheVariantArray) {
  Variant v = ParamsFromJsonText(R"(["Q1", 7, 2.5, null, true, [1, ["x"]], 3000000000])");
  ASSERT_TRUE(v.IsArray());
  ASSERT_EQ(v.LowBound(), 0);
  ASSERT_EQ(v.HighBound(), 6);
  EXPECT_EQ(v.At(0), Variant("Q1"));
  EXPECT_EQ(v.At(1), Variant(int32_t{7}));
  EXPECT_EQ(v.At(2), Variant(2.5));
  EXPECT_TRUE(v.At(3).IsNull());
  EXPECT_EQ(v.At(4), Variant(true));
  EXPECT_EQ(v.At(5), Variant::ArrayOf({Variant(int32_t{1}), Variant::ArrayOf({Variant("x")})}));
  EXPECT_EQ(v.At(6), Variant(3000000000.0));  // beyond 32 bits: floating point
}

// An object with one key becomes an array whose element 0 is a one-character marker, \x04 for a
// range and \x05 for a list, with the values after it in order. A null bound, an empty string and
// a nested array each keep their place instead of being dropped.
TEST(ParamsJson, RangeAndListBecomeMarkedArrays) {
  Variant v = ParamsFromJsonText(R"([{"range": ["A01", "A09"]}, {"list": ["X", "", ["Y"]]}, {"range": [null, 5]}])");
  EXPECT_EQ(v.At(0), Variant::ArrayOf({Variant("\x04"), Variant("A01"), Variant("A09")}));
  EXPECT_EQ(v.At(1), Variant::ArrayOf({Variant("\x05"), Variant("X"), Variant(""), Variant::ArrayOf({Variant("Y")})}));
  EXPECT_EQ(v.At(2), Variant::ArrayOf({Variant("\x04"), Variant::Null(), Variant(int32_t{5})}));
}

TEST(ParamsJson, TextsArriveInTheSystemCodePage) {
  Variant v = ParamsFromJsonText(R"(["科目", "O'Neil"])");
  // Comparing with Utf8ToAnsi alone would pass under whatever code page is set; the literal bytes
  // below also pin that page to GB.
  EXPECT_EQ(v.At(0).AsString(), Utf8ToAnsi("科目"));
  EXPECT_EQ(v.At(0).AsString(), "\xBF\xC6\xC4\xBF");  // GB bytes
  EXPECT_EQ(v.At(1).AsString(), "O'Neil");
}

TEST(ParamsJson, BadInputIsRefusedWithItsReason) {
  struct Case {
    const char* json;
    const char* reason;
  };
  // Paths in the messages lead to the offending value: in ["a", [1, {"list": [2e309]}]] the steps
  // are element 1, its element 1, then item 0 of the list, giving params[1][1].list[0]. 1e400 and
  // 2e309 are valid JSON but exceed the largest double, about 1.8e308.
  const Case kCases[] = {
      {"[1, 2", "malformed JSON"},
      {R"({"range": [1, 2]})", "must be a JSON array"},
      {R"(["a", {"range": [1]}])", "\"range\" needs an array of two bounds"},
      {R"([{"list": "x"}])", "\"list\" needs an array"},
      {R"([{"other": 1}])", "an object must be"},
      {R"([{"range": [1, 2], "list": []}])", "an object must be"},
      {R"(["\ud83d\ude00"])", "system code page"},  // no GB form for this character
      {"[1e400]", "params[0]: number out of range"},
      {R"(["a", [1, {"list": [2e309]}]])", "params[1][1].list[0]: number out of range"},
      {R"([{"range": {"list": []}}])", "params[0]: \"range\" needs an array of two bounds"},
      {R"([{}])", "params[0]: an object must be"},
      {"[1] [2]", "malformed JSON"},
      {"7", "must be a JSON array"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.json);
    try {
      ParamsFromJsonText(c.json);
      // Records a failure without leaving the loop, so the remaining cases still run.
      ADD_FAILURE() << "accepted";
    } catch (const EParamsError& e) {
      EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << e.what();
    }
  }
}

TEST(ParamsJson, FlagsFillTheSixParametersInOrder) {
  ParamFlags flags;
  flags.queue = "Q1";
  flags.company = "DEMO";
  flags.user = "DS";
  // Nine options, with the list at index 1 and the plain array at index 5, the two places read
  // back below through At(3).
  flags.options = R"(["", {"list": ["5901"]}, "", "", "", ["1"], "JV", "20261231", ""])";
  flags.tag = "T1";
  Variant v = ParamsFromFlags(flags);
  ASSERT_EQ(v.HighBound(), 5);
  EXPECT_EQ(v.At(0), Variant("Q1"));
  EXPECT_EQ(v.At(1), Variant("DEMO"));
  EXPECT_EQ(v.At(2), Variant("DS"));
  EXPECT_EQ(v.At(3).At(1), Variant::ArrayOf({Variant("\x05"), Variant("5901")}));
  EXPECT_EQ(v.At(3).At(5), Variant::ArrayOf({Variant("1")}));
  EXPECT_EQ(v.At(4), Variant("DEMO"));  // no database named: the company's
  EXPECT_EQ(v.At(5), Variant("T1"));
  // A database given explicitly wins over the company name that filled element 4 above.
  flags.database = "OTHER";
  EXPECT_EQ(ParamsFromFlags(flags).At(4), Variant("OTHER"));

  struct Case {
    const char* options;
    const char* reason;
  };
  // The other flags stay filled from above and only options changes, so each refusal comes from
  // that text.
  const Case kCases[] = {
      {"[1,", "--options: malformed JSON"},
      {"\"JV\"", "--options must be a JSON array"},
      {R"([{"range": []}])", "\"range\" needs an array of two bounds"},
      {"[2e309]", "--options[0]: number out of range"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.options);
    flags.options = c.options;
    try {
      ParamsFromFlags(flags);
      ADD_FAILURE() << "accepted";
    } catch (const EParamsError& e) {
      EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << e.what();
    }
  }
}

// Nesting is mapped in linear time up to the documented depth and refused
// beyond it, however deep the text goes (deeper texts once overflowed the stack).
TEST(ParamsJson, NestingUpToTheLimitMapsAndDeeperIsRefused) {
  // Depth counts the brackets around the text: nested(2) gives [["x"]].
  auto nested = [](size_t depth) { return std::string(depth, '[') + "\"x\"" + std::string(depth, ']'); };
  Variant v = ParamsFromJsonText(nested(kMaxParamsDepth));
  // Peels all but one level, since the loop starts at 1; the last array is opened by the check
  // that follows.
  for (size_t i = 1; i < kMaxParamsDepth; ++i) v = v.At(0);
  EXPECT_EQ(v.At(0), Variant("x"));
  // The first depth is the smallest one refused. The explicit size_t keeps the list to a single
  // element type, which the braced loop needs to compile.
  for (size_t depth : {kMaxParamsDepth + 1, size_t{20000}, size_t{200000}}) {
    SCOPED_TRACE(depth);
    try {
      ParamsFromJsonText(nested(depth));
      ADD_FAILURE() << "accepted";
    } catch (const EParamsError& e) {
      EXPECT_NE(std::string(e.what()).find("nested deeper than 64 levels"), std::string::npos) << e.what();
    }
  }
}

TEST(ParamsJson, FileThatCannotBeReadNamesTheFile) {
  try {
    ParamsFromJsonFile("/nonexistent/params.json");
    ADD_FAILURE() << "accepted";
  } catch (const EParamsError& e) {
    EXPECT_NE(std::string(e.what()).find("cannot read the parameter file /nonexistent/params.json"), std::string::npos);
  }
}

}  // namespace
}  // namespace orv::host
