// Result text and code, the message catalogue, and the framework's language
// texts.
#include <gtest/gtest.h>

#include <fstream>

#include "orvane/platform/Text.h"
#include "tests/framework/FwRunner.h"
#include "tests/framework/ModuleProbe.h"

namespace orv::test {
namespace {

namespace fs = std::filesystem;

// The code string grows by one "E;-1; " for each message, while the text takes a message only if
// it does not already contain it: "Commit !!" then "Commit" gives two codes but the single text
// "Commit !!; ".
TEST(ResultMessages, AddResultMessage) {
  struct Case {
    const char* name;
    std::vector<std::string> messages;
    const char* code;
    const char* text;
  };
  const Case kCases[] = {
      {"one message", {"No UserID !!"}, "E;-1; ", "No UserID !!; "},
      {"trimmed", {"  Write To LogFile Error!! \r\n"}, "E;-1; ", "Write To LogFile Error!!; "},
      {"repeated message once in the text", {"A !!", "A !!"}, "E;-1; E;-1; ", "A !!; "},
      {"substring of an earlier message", {"Commit !!", "Commit"}, "E;-1; E;-1; ", "Commit !!; "},
      {"blank clears both", {"A", "B", "  \t "}, "", ""},
      {"empty clears both", {"A", ""}, "", ""},
  };
  Installation inst;
  TdmProbe dm(inst);
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // One probe serves all the cases, so the blank message, which clears both code and text, has
    // to come first; otherwise the previous case's results would carry over.
    dm.AddResultMessage("");
    for (const auto& m : c.messages) dm.AddResultMessage(m);
    EXPECT_EQ(dm.ResultCode, c.code);
    EXPECT_EQ(dm.ResultText, c.text);
  }
}

class Catalogue : public ::testing::Test {
 protected:
  void SetUp() override {
    // The only row these tests add: type B with 100016 is found, and 999999 takes the fallback
    // path.
    inst_.Exec("INSERT INTO MSGCHT (TYPE, ID, MSG) VALUES ('B', '100016', 'from the catalogue')");
  }
  Installation inst_;
};

TEST_F(Catalogue, GetMessageText) {
  TdmProbe dm(inst_);
  dm.qryMsg.SQL().SetText(
      " Select TYPE as IDTYPE, ID as IDCODE, MSG as MSG from MSGCHT\r\n"
      " WHERE TYPE=:IDType and ID=:IDCode");
  struct Case {
    const char* code;
    const char* fallback;
    const char* expected;
  };
  // A row that is found wins over the fallback. Without one the trimmed fallback is returned, and
  // if that is blank, a text naming type and code, parted by a lone carriage return.
  const Case kCases[] = {
      {"100016", "default", "from the catalogue"},
      {"999999", "  default  ", "default"},
      {"999999", "   ", "MessageType: B\rMessageCode: 999999"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(dm.GetMessageText("B", c.code, c.fallback), c.expected);
  }
  // A code without a row is not an error, so nothing is added to the result.
  EXPECT_EQ(dm.ResultText, "");
}

TEST_F(Catalogue, UnreadableCatalogueGivesEmptyTextAndAResultMessage) {
  TdmProbe dm(inst_);
  // The table does not exist, so the query itself fails. The caller then gets an empty string, not
  // the fallback.
  dm.qryMsg.SQL().SetText("SELECT MSG FROM NOSUCHTABLE WHERE TYPE=:IDType and ID=:IDCode");
  EXPECT_EQ(dm.GetMessageText("B", "100016", "default"), "");
  // Must stop the test here, since front() and the size() - 3 below need a non-empty text.
  ASSERT_FALSE(dm.ResultText.empty());
  EXPECT_EQ(dm.ResultText.front(), '(');
  EXPECT_EQ(dm.ResultText.substr(dm.ResultText.size() - 3), "); ");
  EXPECT_EQ(dm.ResultCode, "E;-1; ");
}

// The record loop's texts through a package "TdmBatch" in the server's language folder.
TEST(LanguageTexts, FrameworkPackage) {
  struct Case {
    const char* name;
    std::string encoding;  // of the declaration; empty: no package
    std::string body;      // UTF-8; converted to the declared encoding
    std::string expected;  // UTF-8
  };
  const std::string good = "<TdmBatch><Msgs><sNoValidInfo Msg=\"没有可处理的单据\"/></Msgs></TdmBatch>";
  const Case kCases[] = {
      {"GB2312 package", "GB2312", good, "没有可处理的单据"},
      {"UTF-8 package", "UTF-8", good, "没有可处理的单据"},
      {"missing package", "", "", "无符合的信息!!"},
      {"malformed package", "UTF-8", "<TdmBatch><sNoValidInfo Msg=\"x\"></TdmBatch>", "无符合的信息!!"},
      {"key absent", "UTF-8", "<TdmBatch><sNoAssignSQL Msg=\"x\"/></TdmBatch>", "无符合的信息!!"},
  };
  // Each case has its own installation, so a package written for one cannot be found by the next.
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Installation inst;
    if (!c.encoding.empty()) {
      const fs::path folder = inst.Dir() / "MultiLanguage" / "CHS";
      fs::create_directories(folder);
      std::string content = "<?xml version=\"1.0\" encoding=\"" + c.encoding + "\"?>\r\n" + c.body;
      // The literals are UTF-8, so the bytes are converted to match the encoding the declaration
      // names.
      if (c.encoding == "GB2312") content = Utf8ToAnsi(content, 936);
      // The temporary stream closes at the end of this statement, so the file is complete before
      // the run reads it.
      std::ofstream(folder / "TdmBatch.Lng", std::ios::binary) << content;
    }
    TFwRunner runner(inst);
    RunSpec spec;
    spec.mode = "empty";
    EXPECT_EQ(runner.Run(spec).text, Utf8ToAnsi(c.expected) + "; Commits: 0 Records, RollBacks: 0 Records; ");
  }
}

// On a Big5 system the built-in texts are rendered in traditional
// characters and packages come from the CHT folder.
TEST(LanguageTexts, Big5System) {
  Installation::Options options;
  options.codePage = 950;
  Installation inst(options);
  // Drops a code page cached by earlier tests, so that 950 takes effect.
  ResetSystemCodePageCache();
  TFwRunner runner(inst);
  RunSpec spec;
  spec.mode = "empty";
  EXPECT_EQ(runner.Run(spec).text, Utf8ToAnsi("無符合的信息!!", 950) + "; Commits: 0 Records, RollBacks: 0 Records; ");
  const fs::path folder = inst.Dir() / "MultiLanguage" / "CHT";
  fs::create_directories(folder);
  std::ofstream(folder / "TdmBatch.Lng", std::ios::binary)
      << Utf8ToAnsi("<?xml version=\"1.0\" encoding=\"Big5\"?><R><sNoValidInfo Msg=\"沒有單據\"/></R>", 950);
  // The same controller runs again and picks up the package written since its first run.
  EXPECT_EQ(runner.Run(spec).text, Utf8ToAnsi("沒有單據", 950) + "; Commits: 0 Records, RollBacks: 0 Records; ");
  // Keeps 950 from staying cached for later tests; EXPECT failures above do not skip this call.
  ResetSystemCodePageCache();
}

}  // namespace
}  // namespace orv::test
