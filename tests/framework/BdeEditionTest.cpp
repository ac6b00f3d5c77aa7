// The same run template in the BDE edition: alias connection, catalogue
// messages in the record loop, fixed texts, the page's fixed footer.
#include <gtest/gtest.h>

#include "tests/framework/FwRunner.h"

namespace orv::test {
namespace {

class BdeEdition : public ::testing::Test {
 protected:
  BdeEdition() { inst_.SetServerProfileValue("DBE Setting", "MainAlias", "sqlite:" + inst_.DataDir().string()); }
  Installation inst_;
  TFwRunner runner_{inst_, ORV_FWTESTJOB_BDE_SO};
};

TEST_F(BdeEdition, CleanRunAndItsPage) {
  runner_.SetRecords({{"a", "ok"}, {"b", "ok"}});
  RunResult r = runner_.Run({});
  EXPECT_EQ(r.text, "Commits: 2 Records, RollBacks: 0 Records; ");
  EXPECT_EQ(runner_.Committed(), "a,b");
  const std::string page = ReadFileBytes(inst_.LogDir() / "Q1T1.htm");
  const std::string tail = CrLfLines({"Commit !!", "Commit !!", std::string(69, '='), r.text, "</PRE>", "<CENTER>",
                                      "<A HREF=\"http://www.quorlin.com/\"><IMG SRC=\"logos64.gif\" ALT=\"Quorlin\" "
                                      "border=0></A>",
                                      "</CENTER>", "</BODY>", "</HTML>"});
  ASSERT_GE(page.size(), tail.size());
  EXPECT_EQ(page.substr(page.size() - tail.size()), tail);
}

TEST_F(BdeEdition, FailedChecksNameTheDatabase) {
  RunSpec spec;
  spec.database = "";
  spec.user = "";
  EXPECT_EQ(runner_.Run(spec).text.substr(0, 34), "No UserID !!; No DataBaseName !!; ");
}

TEST_F(BdeEdition, RecordLoopMessagesComeFromTheCatalogue) {
  inst_.Exec("INSERT INTO MSGCHT (TYPE, ID, MSG) VALUES ('B', '100017', 'nothing to post')");
  RunSpec spec;
  spec.mode = "empty";
  EXPECT_EQ(runner_.Run(spec).text, "nothing to post; Commits: 0 Records, RollBacks: 0 Records; ");
  const std::string page = ReadFileBytes(inst_.LogDir() / "Q1T1.htm");
  // The log line is the message itself, not the whole result text.
  EXPECT_NE(page.find(std::string(69, '=') + "\r\nnothing to post\r\n" + std::string(69, '=')), std::string::npos);

  spec.mode = "nosql";  // no catalogue row: the built-in default
  EXPECT_EQ(runner_.Run(spec).text, SysText("未指定SQL命令") + "; Commits: 0 Records, RollBacks: 0 Records; ");
}

}  // namespace
}  // namespace orv::test
