// Run options, the user's group and the session check, in process.
#include <gtest/gtest.h>

#include "framework/BaseBatchSDU.h"
#include "tests/framework/FwRunner.h"
#include "tests/framework/ModuleProbe.h"

namespace orv::test {
namespace {

TEST(RunOptions, SecondToLastElementSwitchesTheLog) {
  struct Case {
    const char* name;
    Variant options;
    bool logOn;
  };
  const Case kCases[] = {
      {"not an array", Variant("N"), false},
      {"one element", Variant::ArrayOf({Variant("Y")}), false},
      {"two elements, N first", Variant::ArrayOf({Variant(" N "), Variant("")}), false},
      {"lower-case n", Variant::ArrayOf({Variant("n"), Variant("")}), true},
      {"last element N does not count", Variant::ArrayOf({Variant(""), Variant("N")}), true},
      {"nested array there", Variant::ArrayOf({Variant::ArrayOf({Variant("N")}), Variant("")}), false},
  };
  Installation inst;
  TdmProbe dm(inst);
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    dm.RunOptions = c.options;
    dm.BackendRequest = 3;
    dm.SummaryOn = false;
    dm.ReadRunOptions();
    EXPECT_EQ(dm.HtmlLogOn, c.logOn);
    EXPECT_EQ(dm.BackendRequest, 0);
    EXPECT_TRUE(dm.SummaryOn);
  }
}

TEST(UserGroup, ReadFromTheUserTable) {
  Installation inst;
  inst.Exec("INSERT INTO ADMMF (MF001, MF004) VALUES ('USER1', 'G9'), ('O''B', 'Q')");
  TdmProbe dm(inst);
  struct Case {
    const char* user;
    const char* group;
  };
  const Case kCases[] = {{"USER1", "G9"}, {"O'B", "Q"}, {"NOBODY", ""}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.user);
    dm.UserID = c.user;
    EXPECT_EQ(dm.GetUserGroup(), c.group);
    EXPECT_FALSE(dm.qryMain.Active());
    EXPECT_EQ(dm.qryMain.SQL().Count(), 0);
  }
}

// A look-up that fails raises to the caller and still leaves qryMain closed
// and empty; in a run the exception ends it before any summary or page.
TEST(UserGroup, FailingLookUp) {
  Installation inst;
  inst.Exec("DROP TABLE ADMMF");
  TdmProbe dm(inst);
  EXPECT_THROW(dm.GetUserGroup(), std::exception);
  EXPECT_FALSE(dm.qryMain.Active());
  EXPECT_EQ(dm.qryMain.SQL().Count(), 0);

  TFwRunner runner(inst);
  EXPECT_THROW(runner.Run({}), std::exception);
  EXPECT_EQ(runner.Result().code, "");
  EXPECT_EQ(runner.Result().text, "");
  EXPECT_EQ(runner.Events(), "");  // the setup chain never started
  EXPECT_TRUE(std::filesystem::is_empty(inst.LogDir()));
}

TEST(SessionCheck, ServerVersionOnlyOnSqlServer) {
  Installation inst;
  TdmProbe sqlServer(inst, 0);
  sqlServer.BatchID = "B";
  sqlServer.QueueID = "Q";
  EXPECT_TRUE(sqlServer.CheckSession());
  EXPECT_EQ(sqlServer.SQLVersion, "8.0");   // the embedded engine names no 6.50 or 7.00 release
  EXPECT_TRUE(sqlServer.qryMain.Active());  // left open for the job's own statement to replace

  TdmProbe oracle(inst, 1);
  oracle.BatchID = "B";
  oracle.QueueID = "Q";
  EXPECT_TRUE(oracle.CheckSession());
  EXPECT_EQ(oracle.SQLVersion, "");
  EXPECT_EQ(oracle.qryMain.SQL().Count(), 0);
}

// A server that cannot answer the version query: the result message and the
// log line differ by one blank, and the check fails.
TEST(SessionCheck, VersionQueryThatFails) {
  Installation inst;
  TdmProbe dm(inst, 0);
  dm.BatchID = "B";
  dm.QueueID = "Q";
  dm.HtmlLogOn = true;
  dm.LogDir = inst.LogDir().string() + "/";
  dm.OpenLog();                    // only to see the log line; a run opens the log after the check
  dm.dbBatch.SetConnected(false);  // opening a query would connect again: to a server that is not there
  dm.dbBatch.SetConnectionString("Provider=SQLOLEDB.1;Initial Catalog=DEMO;Data Source=sqlite:" +
                                 (inst.Dir() / "no" / "such" / "folder").string());
  EXPECT_FALSE(dm.CheckSession());
  EXPECT_EQ(dm.ResultText, "Can not find @@version !!; ");
  EXPECT_EQ(dm.SQLVersion, "");
  ASSERT_TRUE(dm.SaveLog());
  const std::string page = ReadFileBytes(std::filesystem::path(dm.LogFileName()));
  EXPECT_NE(page.find("\r\nCan not find @@version  !!\r\n"), std::string::npos);
}

TEST(SessionCheck, ReleaseFromTheVersionText) {
  struct Case {
    const char* text;
    const char* release;
  };
  const Case kCases[] = {
      {"Microsoft SQL Server  6.50 - 6.50.201 (Intel X86)", "6.5"},
      {"Microsoft SQL Server  7.00 - 7.00.623 (Intel X86)", "7.0"},
      {"Microsoft SQL Server  2000 - 8.00.194 (Intel X86)", "8.0"},
      {"Microsoft SQL Server 2005 - 9.00.1399.06", "8.0"},
      {"Server 7.00 compatible with 6.50", "6.5"},  // " 6.50" is tested first
      {"version6.50", "8.0"},
      {"", "8.0"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(SqlVersionOf(c.text), c.release);
  }
}

TEST(SessionCheck, EveryCheckRunsInOrder) {
  Installation inst;
  TdmProbe dm(inst, 1);
  dm.UserID = "";
  dm.DatabaseName = "";
  dm.CompanyID = "";
  EXPECT_FALSE(dm.CheckSession());
  EXPECT_EQ(dm.ResultText, "No UserID !!; No Connection !!; No CompanyID !!; No BatchID !!; No QueueID !!; ");
  EXPECT_EQ(dm.ResultCode, "E;-1; E;-1; E;-1; E;-1; E;-1; ");
}

// Host texts as they reach the fields: the queue trimmed, company and user
// kept as given (and written so into the audit columns and the page).
TEST(RunParameters, TrimmingAndTheAuditValuesOfARun) {
  Installation inst;
  inst.Exec("INSERT INTO ADMMF (MF001, MF004) VALUES (' USER1 ', 'G9')");
  TFwRunner runner(inst);
  runner.SetRecords({{"a", "ok"}});
  RunSpec spec;
  spec.queue = "  Q7  ";
  spec.company = " CO1 ";
  spec.user = " USER1 ";
  EXPECT_EQ(runner.Run(spec).text, "Commits: 1 Records, RollBacks: 0 Records; ");
  EXPECT_EQ(inst.Query("SELECT COMPANY, CREATOR, USR_GROUP, FLAG FROM FWOUT").at(0),
            (Row{" CO1 ", " USER1 ", "G9", "1"}));
  const std::string page = ReadFileBytes(inst.LogDir() / "Q7T1.htm");
  EXPECT_NE(page.find("LogFile of FwTest User : USER1  DateTime: "), std::string::npos);
}

// A profile that cannot be read changes nothing and says nothing: the
// previous connection serves, and the log folder stays empty.
TEST(ServerProfile, UnreadableProfileKeepsThePreviousConnection) {
  Installation inst;
  TFwRunner runner(inst);
  runner.SetRecords({{"a", "ok"}});
  EXPECT_EQ(runner.Run({}).text, "Commits: 1 Records, RollBacks: 0 Records; ");
  inst.RemoveRegistryValue(kOrvaneKey, "ServerPath");
  runner.SetRecords({{"b", "ok"}});
  RunSpec spec;
  spec.tag = "T2";
  EXPECT_EQ(runner.Run(spec).text, "Commits: 1 Records, RollBacks: 0 Records; Write To LogFile Error!!; ");
  EXPECT_EQ(runner.Committed(), "a,b");
  EXPECT_FALSE(std::filesystem::exists(inst.LogDir() / "Q1T2.htm"));
}

// Without a server profile the connection string holds defaults only, with no
// server, and goes to the default ODBC driver. The run ends with the driver's
// refusal, again on the same controller (a new attempt), and the error is
// still readable once the plug-in is unloaded, as the stack unwinds past the
// runner.
TEST(ServerProfile, MissingProfileEndsTheRunWithTheConnectionError) {
  Installation inst;
  std::filesystem::remove(inst.ServerProfile());
  std::string first, second;
  try {
    TFwRunner runner(inst);
    try {
      runner.Run({});
    } catch (const std::exception& e) {
      first = e.what();
    }
    runner.Run({});
  } catch (const std::exception& e) {
    second = e.what();
  }
  for (const std::string& message : {first, second})
    EXPECT_EQ(message.rfind("Cannot connect to the database server: [", 0), 0u) << message;
}

}  // namespace
}  // namespace orv::test
