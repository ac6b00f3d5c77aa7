// The run template as the host sees it: result code and text byte for byte,
// the setup chain's order, failing checks, refused runs and exceptions.
#include <gtest/gtest.h>

#include <fstream>
#include <stdexcept>

#include "tests/framework/FwRunner.h"

namespace orv::test {

std::string ReadFileBytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

namespace {

const char kSetup[] = "ReadRunOptions;CheckParams;PrepareBatch;";

TEST(RunTemplate, CleanRun) {
  Installation inst;
  TFwRunner runner(inst);
  runner.SetRecords({{"a", "ok"}, {"b", "ok"}});
  RunResult r = runner.Run({});
  EXPECT_EQ(r.code, "E;-1; ");
  EXPECT_EQ(r.text, "Commits: 2 Records, RollBacks: 0 Records; ");
  EXPECT_EQ(runner.Events(),
            std::string(kSetup) + "BeforeBatch;Before:a;Do:a;After:a;Before:b;Do:b;After:b;AfterBatch;");
  EXPECT_EQ(runner.Committed(), "a,b");
}

TEST(RunTemplate, FailedChecksOnSqlServerWalkTheVersionRow) {
  Installation inst;
  TFwRunner runner(inst);
  RunSpec spec;
  spec.user = "";
  spec.queue = "   ";
  RunResult r = runner.Run(spec);
  EXPECT_EQ(r.text, "No UserID !!; No QueueID !!; Commits: 1 Records, RollBacks: 0 Records; ");
  EXPECT_EQ(r.code, "E;-1; E;-1; E;-1; ");
  // CheckParams and PrepareBatch are skipped; the loop walks the server-version row.
  EXPECT_EQ(runner.Events(), "ReadRunOptions;BeforeBatch;Before:-;Do:-;After:-;AfterBatch;");
  EXPECT_TRUE(std::filesystem::is_empty(inst.LogDir()));  // the log was never opened
}

TEST(RunTemplate, OracleRunWhoseSessionCheckFails) {
  Installation::Options options;
  options.dbType = "ORACLE";
  Installation inst(options);
  TFwRunner runner(inst);
  RunSpec spec;
  spec.user = "";
  spec.queue = "";
  spec.database = "";
  RunResult r = runner.Run(spec);
  EXPECT_EQ(r.text, "No UserID !!; No Connection !!; No QueueID !!; " + SysText("未指定SQL命令") +
                        "; Commits: 0 Records, RollBacks: 0 Records; ");
  EXPECT_EQ(r.code, "E;-1; E;-1; E;-1; E;-1; E;-1; ");
  EXPECT_EQ(runner.Events(), "ReadRunOptions;");
  EXPECT_TRUE(std::filesystem::is_empty(inst.LogDir()));
}

TEST(RunTemplate, SecondRunOnTheSameModuleStartsAfresh) {
  Installation inst;
  TFwRunner runner(inst);
  runner.SetRecords({{"a", "raise"}});
  EXPECT_EQ(runner.Run({}).text, "Commits: 0 Records, RollBacks: 1 Records; ");
  runner.SetRecords({{"b", "ok"}, {"c", "ok"}});
  RunResult r = runner.Run({});
  EXPECT_EQ(r.text, "Commits: 2 Records, RollBacks: 0 Records; ");
  EXPECT_EQ(r.code, "E;-1; ");
  EXPECT_EQ(runner.Committed(), "b,c");
}

TEST(RunTemplate, SingleStepMode) {
  Installation inst;
  TFwRunner runner(inst);
  struct Case {
    const char* flags;
    const char* events;
    const char* text;
    const char* committed;
  };
  const Case kCases[] = {
      {"", "BeforeBatch;SingleBatch;DoSingleBatch;single-ok;AfterBatch;", "Commits: 1 Records, RollBacks: 0 Records; ",
       "single"},
      {"raise-single", "BeforeBatch;SingleBatch;DoSingleBatch;single-failed;AfterBatch;",
       "Commits: 0 Records, RollBacks: 1 Records; ", ""},
      {"errflag-single", "BeforeBatch;SingleBatch;DoSingleBatch;single-ok;AfterBatch;",
       "Commits: 0 Records, RollBacks: 0 Records; ", ""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.flags);
    inst.Exec("DELETE FROM FWOUT");
    RunSpec spec;
    spec.mode = "single";
    spec.flags = c.flags;
    EXPECT_EQ(runner.Run(spec).text, c.text);
    EXPECT_EQ(runner.Events(), std::string(kSetup) + c.events);
    EXPECT_EQ(runner.Committed(), c.committed);
  }
}

TEST(RunTemplate, ProgressWindow) {
  Installation inst;
  TFwRunner runner(inst);
  runner.SetRecords({{"a", "ok"}, {"b", "skip"}, {"c", "ok"}});
  RunSpec spec;
  spec.flags = "window";
  runner.Run(spec);
  // Shown with the record count as maximum, one step before each record.
  EXPECT_EQ(runner.Events(), std::string(kSetup) +
                                 "BeforeBatch;Before:a;Window:1:1/3;Do:a;After:a;Before:b;Window:1:2/3;"
                                 "Before:c;Window:1:3/3;Do:c;After:c;AfterBatch;");
  spec.mode = "single";  // created, never shown
  runner.Run(spec);
  EXPECT_EQ(runner.Events(),
            std::string(kSetup) + "BeforeBatch;SingleBatch;Window:0:0/100;DoSingleBatch;single-ok;AfterBatch;");
}

TEST(RunTemplate, RefusedRunsRunNoStatement) {
  struct Case {
    const char* dbType;
    const char* database;
    const char* text;
  };
  const Case kCases[] = {
      {"DB2", "DEMO", "DB2 Database Is Not Supported, Batch Not Run !!; "},
      {"MSSQL", "DEMO..FWOUT; DELETE FROM FWOUT --", "Invalid DataBaseName, Batch Not Run !!; "},
      {"MSSQL", "DEMO.dbo", "Invalid DataBaseName, Batch Not Run !!; "},
      {"MSSQL", "DE'MO", "Invalid DataBaseName, Batch Not Run !!; "},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.database);
    Installation::Options options;
    options.dbType = c.dbType;
    Installation inst(options);
    TFwRunner runner(inst);
    inst.Exec("INSERT INTO FWOUT (K) VALUES ('kept')");
    RunSpec spec;
    spec.database = c.database;
    RunResult r = runner.Run(spec);
    EXPECT_EQ(r.text, c.text);
    EXPECT_EQ(r.code, "E;-1; ");
    EXPECT_EQ(runner.Events(), "");
    EXPECT_EQ(runner.Committed(), "kept");
  }
}

// A control byte in a run option or in the user would cut or split the
// statement texts it is written into: the run is refused before any
// statement, naming where it was found.
TEST(RunTemplate, ControlBytesInRunTextsRefuseTheRun) {
  struct Case {
    const char* name;
    std::string user;
    std::string keyFields;
    std::string flags;
    const char* text;
  };
  const Case kCases[] = {
      {"NUL in an option", "USER1", std::string("K\0' OR 1=1", 11), "",
       "Control Character In RunOptions[3], Batch Not Run !!; "},
      {"line feed in an option", "USER1", "", "a\nb", "Control Character In RunOptions[4], Batch Not Run !!; "},
      {"control byte in the user", std::string("U\0X", 3), "", "", "Control Character In UserID, Batch Not Run !!; "},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Installation inst;
    TFwRunner runner(inst);
    inst.Exec("INSERT INTO FWOUT (K) VALUES ('kept')");
    RunSpec spec;
    spec.user = c.user;
    spec.keyFields = c.keyFields;
    spec.flags = c.flags;
    RunResult r = runner.Run(spec);
    EXPECT_EQ(r.text, c.text);
    EXPECT_EQ(runner.Events(), "");
    EXPECT_EQ(runner.Committed(), "kept");
  }

  // Nested options are searched too; the marker of a marked array is no fault.
  Installation inst;
  TFwRunner runner(inst);
  runner.SetRecords({{"a", "ok"}});
  runner.Run({});
  auto params = [](const Variant& extra) {
    return Variant::ArrayOf({Variant("Q1"), Variant("CO1"), Variant("USER1"),
                             Variant::ArrayOf({Variant(""), Variant("FwTest"), Variant("loop"), Variant(""),
                                               Variant(""), Variant("Y"), extra}),
                             Variant("DEMO"), Variant("T1")});
  };
  runner.Events();
  runner.Controller().Execute(
      params(Variant::ArrayOf({Variant("\x05"), Variant("A"), Variant::ArrayOf({Variant("B")})})));
  EXPECT_EQ(runner.Result().text, "Commits: 1 Records, RollBacks: 0 Records; ");
  runner.Controller().Execute(params(Variant::ArrayOf({Variant("\x05"), Variant("A"),
                                                       Variant::ArrayOf({Variant("\x05"
                                                                                 "B")})})));
  EXPECT_EQ(runner.Result().text, "Control Character In RunOptions[6][2][0], Batch Not Run !!; ");
}

// A company database named with blanks around it is the same database.
TEST(RunTemplate, DatabaseNameIsTrimmed) {
  Installation inst;
  TFwRunner runner(inst);
  runner.SetRecords({{"a", "ok"}});
  RunSpec spec;
  spec.database = " DEMO ";
  EXPECT_EQ(runner.Run(spec).text, "Commits: 1 Records, RollBacks: 0 Records; ");
  EXPECT_EQ(runner.Committed(), "a");
}

TEST(RunTemplate, ExceptionBeforeTheRunModeLeavesNoSummaryAndNoPage) {
  Installation inst;
  TFwRunner runner(inst);
  RunSpec spec;
  spec.flags = "raise-prepare";
  EXPECT_THROW(runner.Run(spec), std::exception);
  EXPECT_EQ(runner.Result().text, "");
  EXPECT_TRUE(std::filesystem::is_empty(inst.LogDir()));
}

TEST(RunTemplate, LinesOfARunThatRaisedDoNotReachTheNextPage) {
  Installation inst;
  TFwRunner runner(inst);
  RunSpec failing;
  failing.flags = "raise-prepare";  // after OpenLog, before the clean-up
  EXPECT_THROW(runner.Run(failing), std::exception);
  RunSpec unchecked;
  unchecked.user = "";  // the checks fail: no log is opened in this run
  EXPECT_EQ(runner.Run(unchecked).text, "No UserID !!; Commits: 1 Records, RollBacks: 0 Records; ");
  EXPECT_TRUE(std::filesystem::is_empty(inst.LogDir()));
}

TEST(RunTemplate, ExceptionInTheRunModeStillCleansUp) {
  Installation inst;
  TFwRunner runner(inst);
  runner.SetRecords({{"a", "ok"}});
  RunSpec spec;
  spec.flags = "raise-before-batch";
  EXPECT_THROW(runner.Run(spec), std::exception);
  EXPECT_EQ(runner.Result().text, "Commits: 0 Records, RollBacks: 0 Records; ");
  EXPECT_TRUE(std::filesystem::exists(inst.LogDir() / "Q1T1.htm"));
  // The connection was closed on the way out: the next run works.
  EXPECT_EQ(runner.Run({}).text, "Commits: 1 Records, RollBacks: 0 Records; ");
}

TEST(RunTemplate, FailingParamsCheckSkipsPreparation) {
  Installation inst;
  TFwRunner runner(inst);
  RunSpec spec;
  spec.flags = "badparams";
  RunResult r = runner.Run(spec);
  // The version row of the session check is walked; no log was opened.
  EXPECT_EQ(r.text, "Commits: 1 Records, RollBacks: 0 Records; ");
  EXPECT_EQ(runner.Events(), "ReadRunOptions;CheckParams;BeforeBatch;Before:-;Do:-;After:-;AfterBatch;");
  EXPECT_TRUE(std::filesystem::is_empty(inst.LogDir()));
}

#ifdef ORV_BRIVOS_SO
// The backend steps of the template with our Brivo service: system values
// before the job prepares, the user-defined field query before the run mode
// and the update after it.
TEST(RunTemplate, BrivoServiceAndUserDefinedFields) {
  Installation inst;
  inst.SetRegistryValue("HKEY_CLASSES_ROOT\\BrivoS.Class1\\InprocServer32", "", ORV_BRIVOS_SO);
  std::ofstream(inst.Dir() / "BrivoS.ini") << "[SysInfo]\r\nSys002=/\r\n[SysInfo.CO1]\r\nSys002=-\r\n"
                                              "[UDFTimes]\r\nFWTEST=2\r\n";
  TFwRunner runner(inst);
  runner.SetRecords({{"a", "ok"}});
  RunSpec spec;
  spec.flags = "brivo";
  RunResult r = runner.Run(spec);
  // Our Brivo service keeps no user-defined fields: it answers that it updated
  // none, and the run says so in its note instead of reporting it done.
  EXPECT_EQ(r.text, "Commits: 1 Records, RollBacks: 0 Records\r\n(Error in Deal With User Define Data); ");
  EXPECT_NE(ReadFileBytes(inst.LogDir() / "Q1T1.htm").find("\r\nSys002=- UDFTimes=2\r\nCommit !!\r\n"),
            std::string::npos);
}

TEST(RunTemplate, UnregisteredBrivoServiceIsReportedAndTheRunGoesOn) {
  Installation inst;
  TFwRunner runner(inst);
  RunSpec spec;
  spec.flags = "brivo";
  const std::string message = SysText("无法启动后端柜台(Brivo)");
  // The message fails the session check: the version row is walked, no log opened.
  EXPECT_EQ(runner.Run(spec).text, message + "; Commits: 1 Records, RollBacks: 0 Records; ");
}
#endif

}  // namespace
}  // namespace orv::test
