// batchhost as a command: exit codes and messages of `run`, and the demo run
// twice on one folder.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "orvane/platform/HostFolder.h"
#include "tests/host/HostTestSupport.h"
#include "tests/support/Installation.h"

namespace {

namespace fs = std::filesystem;

using namespace orv::test;

// The first column of the first row of a query on a database file, as a number; -1 when there is none.
long long CountIn(const fs::path& dbFile, const char* sql) {
  // The result starts at -1 and changes only when a row arrives, so a failed open, a rejected
  // statement and an empty result all give -1. No COUNT(*) can be negative, so -1 never passes for
  // an expected count.
  sqlite3* db = nullptr;
  long long n = -1;
  // Read-only mode does not create a missing file. A database that the run failed to write
  // therefore shows up as a failed open, not as a new empty database.
  if (sqlite3_open_v2(dbFile.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* stmt = nullptr;
    // EXPECT is used because the ASSERT macros cannot return from a function that has a result.
    // After a failed prepare the statement is null: the step then returns an error code,
    // finalizing does nothing, and the caller gets -1.
    EXPECT_EQ(sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    if (sqlite3_step(stmt) == SQLITE_ROW) n = sqlite3_column_int64(stmt, 0);
    // The statement must be finalized before the connection closes, because sqlite3_close refuses
    // a connection that still has open statements.
    sqlite3_finalize(stmt);
  } else {
    ADD_FAILURE() << "cannot open " << dbFile.string();
  }
  // This also runs after a failed open, since SQLite usually hands out a handle even then and it
  // has to be released.
  sqlite3_close(db);
  return n;
}

// Gives each `run` test its own installation, prepared far enough that the job can start. The
// tests add only the tables' rows or the damage that their case needs, then start batchhost as a
// separate process and judge it by exit code, output and database content.
class Batchhost : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure in SetUp makes gtest skip the test body, so a missing executable is reported
    // once with its path and not as a series of wrong exit codes.
    ASSERT_TRUE(fs::exists(BatchhostPath())) << BatchhostPath().string();
    // The job asks for the Brivo backend; without it the run's checks fail.
    inst.SetRegistryValue("HKEY_CLASSES_ROOT\\BrivoS.Class1\\InprocServer32", "",
                          (BuildDir() / "lib" / "BrivoS.so").string());
    // The temporary stream is closed at the end of the statement, so the file is complete on disk
    // before any test starts batchhost. The other one-line ofstream writes in these tests rely on
    // the same thing.
    std::ofstream(inst.Dir() / "BrivoS.ini") << "[SysInfo]\r\nSYS003=NTD\r\n";
    // U1 is the user that the parameter-flag test passes with --user and later finds as the
    // voucher's CREATOR.
    inst.Exec("INSERT INTO ADMMF (MF001, MF004) VALUES ('U1', 'G1')");
  }
  orv::test::Installation inst;
};

// Each case is one command line that must end with exit code 2 and name its own reason. The code
// alone would not do: a case could fail for a different reason and still exit with 2.
TEST_F(Batchhost, UsageAndInputErrorsExitTwoWithTheirReason) {
  // A well-formed file, so that the cases using it can fail only for the plug-in: none given, not
  // loadable, or without the entry point.
  fs::path params = WriteParams(inst.Dir(), RunParams(inst.Company(), "[]"));
  fs::path broken = inst.Dir() / "broken.json";
  // The array breaks off after the comma, which makes it a syntax error.
  std::ofstream(broken) << "[\"Q1\", ";
  fs::path huge = inst.Dir() / "huge.json";
  // 1e400 is correct JSON syntax but lies beyond the largest double, about 1.8e308. It must be
  // refused as out of range and not as malformed, and the message names its place: index 1, the
  // second element.
  std::ofstream(huge) << "[\"Q1\", 1e400]";
  fs::path deep = inst.Dir() / "deep.json";
  // The brackets are balanced, so the text is valid JSON and only the depth limit can refuse it.
  // At 20000 levels it is far past the limit of 64.
  std::ofstream(deep) << std::string(20000, '[') << std::string(20000, ']');
  fs::path noExport = BuildDir() / "lib" / "host_test_noexport.so";
  // The message is a fragment that has to occur somewhere in the output, not the whole output.
  struct Case {
    std::string args;
    const char* message;
  };
  // Where the plug-in is just x, the expected message is about the arguments, so they have to be
  // checked before x is loaded. Positions in nested values are given as a path: in ["", [2e309]]
  // the bad number is element 0 of element 1, hence --options[1][0].
  const Case kCases[] = {
      {"", "no command given"},
      {"launch", "unknown command launch"},
      {"run --params " + Quote(params.string()), "run needs --plugin FILE"},
      {"run --plugin " + Quote(Plugin().string()), "run needs --params FILE.json"},
      {"run --plugin", "--plugin needs a file"},
      {"run --plugin x --params y --verbose", "unknown option --verbose"},
      {"run --plugin " + Quote(Plugin().string()) + " --params /nonexistent.json",
       "cannot read the parameter file /nonexistent.json"},
      {"run --plugin " + Quote(Plugin().string()) + " --params " + Quote(broken.string()), "malformed JSON"},
      {"run --plugin /nonexistent/KPVX42S.so --params " + Quote(params.string()),
       "cannot load the plug-in /nonexistent/KPVX42S.so"},
      {"run --plugin " + Quote(noExport.string()) + " --params " + Quote(params.string()),
       "does not export GetSvrController"},
      {"demo --receipts many", "--receipts needs a number >= 0, not many"},
      {"demo --edition odbc", "--edition needs ado or bde"},
      {"run --plugin x --params y --company C", "--params and the parameter flags exclude each other"},
      {"run --plugin x --queue Q1", "run needs --company ID"},
      {"run --plugin x --company", "--company needs a value"},
      {"run --plugin " + Quote(Plugin().string()) + " --company C --options '[1,'", "--options: malformed JSON"},
      {"run --plugin " + Quote(Plugin().string()) + " --params " + Quote(huge.string()),
       "params[1]: number out of range"},
      {"run --plugin " + Quote(Plugin().string()) + " --company C --options '[\"\", [2e309]]'",
       "--options[1][0]: number out of range"},
      {"run --plugin " + Quote(Plugin().string()) + " --params " + Quote(deep.string()),
       "nested deeper than 64 levels"},
  };
  for (const Case& c : kCases) {
    // Adds the command line to every failure reported in this pass of the loop; otherwise the
    // cases could not be told apart.
    SCOPED_TRACE(c.args);
    Outcome o = RunBatchhost(c.args);
    // EXPECT lets the remaining cases run after one has failed.
    EXPECT_EQ(o.exitCode, 2) << o.output;
    EXPECT_NE(o.output.find(c.message), std::string::npos) << o.output;
  }
}

// Finding nothing to post is a normal outcome: the exit code says that the run returned, not that
// it posted something. This is why exit code 0 goes together with a result code of E;-1 here.
TEST_F(Batchhost, RunThatReturnsExitsZeroAndPrintsTheResult) {
  // Checked first because a missing plug-in would otherwise surface only as an exit code 2 from
  // batchhost.
  ASSERT_TRUE(fs::exists(Plugin())) << Plugin().string();
  // Nine run options on an empty company: nothing to post.
  fs::path params =
      WriteParams(inst.Dir(), RunParams(inst.Company(), R"(["", "", "", "", "", ["0"], "JV", "20261231", "X"])"));
  Outcome o = RunBatchhost("run --plugin " + Quote(Plugin().string()) + " --params " + Quote(params.string()));
  EXPECT_EQ(o.exitCode, 0) << o.output;
  EXPECT_NE(o.output.find("Result code: E;-1; "), std::string::npos) << o.output;
  EXPECT_NE(o.output.find("Result text: "), std::string::npos) << o.output;
  EXPECT_NE(o.output.find("无符合的信息!!"), std::string::npos) << o.output;
}

TEST_F(Batchhost, RangeAndListParametersSelectTheReceipts) {
  ASSERT_TRUE(fs::exists(Plugin())) << Plugin().string();
  // All four receipts start with TK025 'N'. The job sets it to 'Y' on the receipts it posts, which
  // is how the test tells them apart afterwards.
  inst.Exec(
      "INSERT INTO AJSMB (MB001, MB002, MB006, MB012, MB013, MB018, MB020, MB022) "
      "VALUES ('M1', '5901', '1401', '2141', '', '', '4', '');"
      "INSERT INTO MOCTK (TK001, TK002, TK003, TK021, TK025, TK030, TK031, FLAG) VALUES "
      "('5901', 'R1', '20261201', 'Y', 'N', 10, 0, 1), ('5901', 'R2', '20261202', 'Y', 'N', 20, 0, 1),"
      "('5901', 'R3', '20261203', 'Y', 'N', 30, 0, 1), ('5901', 'R4', '20261204', 'Y', 'N', 40, 0, 1);");
  // Receipt numbers R1 or R3 or R4, dated 20261202 to 20261203: R3 only.
  fs::path params =
      WriteParams(inst.Dir(), RunParams(inst.Company(),
                                        R"(["", "5901", {"list": ["R1", ["R3"], "R4"]},)"
                                        R"( {"range": ["20261202", "20261203"]}, "", ["0"], "JV", "20261231", ""])"));
  // The nested ["R3"] in the list counts like a plain entry. The dates then drop R1 (20261201) and
  // R4 (20261204), while R2 has a fitting date but is not in the list.
  Outcome o = RunBatchhost("run --plugin " + Quote(Plugin().string()) + " --params " + Quote(params.string()));
  EXPECT_EQ(o.exitCode, 0) << o.output;
  EXPECT_NE(o.output.find("Commits: 1 Records, RollBacks: 0 Records"), std::string::npos) << o.output;
  const orv::test::Rows posted = {{"R3"}};
  // The commit count shows only that one receipt was posted; this query shows that it was the
  // right one.
  EXPECT_EQ(inst.Query("SELECT TK002 FROM MOCTK WHERE TK025='Y'"), posted);
}

TEST_F(Batchhost, ParameterFlagsRunLikeAParameterFile) {
  ASSERT_TRUE(fs::exists(Plugin())) << Plugin().string();
  inst.Exec(
      "INSERT INTO AJSMB (MB001, MB002, MB006, MB012, MB013, MB018, MB020, MB022) "
      "VALUES ('M1', '5901', '1401', '2141', '', '', '4', '');"
      "INSERT INTO MOCTK (TK001, TK002, TK003, TK021, TK025, TK030, TK031, FLAG) VALUES "
      "('5901', 'R1', '20261201', 'Y', 'N', 10, 0, 1), ('5901', 'R2', '20261202', 'Y', 'N', 20, 0, 1);");
  // The same nine run options that a parameter file would carry, as one argument. The text is full
  // of double quotes and spaces, so it has to go through Quote to reach batchhost in one piece.
  const std::string options = R"(["", "", {"list": ["R2"]}, "", "", ["0"], "JV", "20261231", ""])";
  Outcome o = RunBatchhost("run --plugin " + Quote(Plugin().string()) + " --queue Q1 --company " +
                           Quote(inst.Company()) + " --user U1 --tag T1 --options " + Quote(options));
  EXPECT_EQ(o.exitCode, 0) << o.output;
  EXPECT_NE(o.output.find("Commits: 1 Records, RollBacks: 0 Records"), std::string::npos) << o.output;
  const orv::test::Rows posted = {{"R2"}};
  EXPECT_EQ(inst.Query("SELECT TK002 FROM MOCTK WHERE TK025='Y'"), posted);
  // Shows that the value of --user travels through the run into the voucher header.
  EXPECT_EQ(inst.QueryValue("SELECT CREATOR FROM AJSTA"), "U1");
}

// The BDE edition's plug-in file: its alias is a data source of the
// installation's own odbc.ini (SQLite ODBC driver), which batchhost inherits.
TEST_F(Batchhost, BdeEditionRunsThroughAnOdbcDataSource) {
  // Both editions' plug-ins have the same file name, so only the bde folder tells them apart.
  const fs::path plugin = BuildDir() / "lib" / "bde" / "KPVX42S.so";
  ASSERT_TRUE(fs::exists(plugin)) << plugin.string();
  // The name is derived from the installation's folder and has to be the same in two places: as
  // the section of odbc.ini and as the MainAlias in the server profile. If they differ, the alias
  // leads to no data source.
  const std::string dsn = "Orv" + inst.Dir().filename().string();
  std::ofstream(inst.Dir() / "odbc.ini") << "[" << dsn << "]\nDriver=SQLite3\nDatabase=" << inst.DatabaseFile().string()
                                         << "\n";
  inst.SetServerProfileValue("DBE Setting", "MainAlias", dsn);
  inst.Exec(
      "INSERT INTO AJSMB (MB001, MB002, MB004, MB006, MB012, MB013, MB018, MB020, MB022) "
      "VALUES ('M1', '5901', '2', '1401', '2141', '', '100000', '4', '');"
      "INSERT INTO MOCTK (TK001, TK002, TK003, TK021, TK025, TK030, TK031, FLAG) VALUES "
      "('5901', 'R1', '20261201', 'Y', 'N', 10, 0, 1), ('5901', 'R2', '20261202', 'Y', 'N', 20, 0, 1);");
  fs::path params = WriteParams(
      inst.Dir(),
      RunParams(inst.Company(), R"(["", "", {"range": ["R1", "R2"]}, "", "", ["0"], "JV", "20261231", ""])"));
  // ODBCINI points the child process at the file written above, so the machine's own ODBC
  // configuration needs no entry for this test.
  Outcome o = RunBatchhost("run --plugin " + Quote(plugin.string()) + " --params " + Quote(params.string()),
                           {{"ODBCINI", (inst.Dir() / "odbc.ini").string()}});
  EXPECT_EQ(o.exitCode, 0) << o.output;
  EXPECT_NE(o.output.find("Commits: 2 Records, RollBacks: 0 Records"), std::string::npos) << o.output;
  // Two receipts are committed but only one voucher is written, and its TA010 names the span from
  // the first receipt to the last.
  EXPECT_EQ(inst.Count("AJSTA"), 1);
  EXPECT_EQ(inst.QueryValue("SELECT TA010 FROM AJSTA"), "5901-R1至5901-R2");
}

TEST_F(Batchhost, IncompleteRunOptionsRefuseTheRunNamingTheCheck) {
  ASSERT_TRUE(fs::exists(Plugin())) << Plugin().string();
  // Eight run options: the job's parameters are incomplete, its preparation is
  // skipped, and its first hook fails on the framework's version query. Only
  // the refusal is told: the failure that follows from it would mislead.
  fs::path params = WriteParams(inst.Dir(), RunParams(inst.Company(), R"(["", "", "", "", "", ["0"], "JV", "N"])"));
  // A receipt that waits to be posted, so that the unchanged TK025 at the end proves the refusal
  // and not merely a lack of data.
  inst.Exec(
      "INSERT INTO MOCTK (TK001, TK002, TK003, TK021, TK025, TK030, TK031, FLAG) "
      "VALUES ('5901', 'R1', '20261201', 'Y', 'N', 100, 0, 1)");
  Outcome o = RunBatchhost("run --plugin " + Quote(Plugin().string()) + " --params " + Quote(params.string()));
  // Exit code 4 marks a run refused by a check, distinct from 1 for a run that raised and 2 for a
  // usage or input error.
  EXPECT_EQ(o.exitCode, 4) << o.output;
  EXPECT_NE(o.output.find("batchhost: the run was refused by the check run options (CheckParams)"), std::string::npos)
      << o.output;
  // These two checks keep the follow-up failure out of the output: neither the line for a raised
  // run nor the column name MF004 may appear beside the refusal.
  EXPECT_EQ(o.output.find("the run raised"), std::string::npos) << o.output;
  EXPECT_EQ(o.output.find("MF004"), std::string::npos) << o.output;
  EXPECT_EQ(inst.QueryValue("SELECT TK025 FROM MOCTK"), "N");
  EXPECT_EQ(inst.Count("AJSLA"), 0);
}

TEST_F(Batchhost, RunThatRaisesExitsOneWithTheMessage) {
  ASSERT_TRUE(fs::exists(Plugin())) << Plugin().string();
  // The job's preparation reads AJSMA: without it the run raises before its record loop.
  inst.Exec("DROP TABLE AJSMA");
  fs::path params =
      WriteParams(inst.Dir(), RunParams(inst.Company(), R"(["", "", "", "", "", ["0"], "JV", "20261231", ""])"));
  Outcome o = RunBatchhost("run --plugin " + Quote(Plugin().string()) + " --params " + Quote(params.string()));
  EXPECT_EQ(o.exitCode, 1) << o.output;
  EXPECT_NE(o.output.find("batchhost: the run raised: "), std::string::npos) << o.output;
  // The name of the dropped table must reach the output, so that the user sees the cause and not
  // only that the run failed.
  EXPECT_NE(o.output.find("AJSMA"), std::string::npos) << o.output;
}

// The job's named options are what its description beside the plug-in says:
// --help lists them, and a description that names an option differently
// changes what batchhost accepts.
TEST_F(Batchhost, NamedOptionsComeFromTheJobsDescription) {
  // With --help neither a company nor parameters are needed; the plug-in alone determines which
  // job options are listed.
  Outcome o = RunBatchhost("run --plugin " + Quote(Plugin().string()) + " --help");
  EXPECT_EQ(o.exitCode, 0) << o.output;
  EXPECT_NE(o.output.find("job options of the voucher-draft job (KPVX42S, current edition)"), std::string::npos)
      << o.output;
  for (const char* option : {"--voucher-type TYPE", "--date-source receipt|run", "--receipt-dates SEL", "--no-run-log"})
    EXPECT_NE(o.output.find(option), std::string::npos) << option;
  // The BDE plug-in has its own description, so the same switch must show text that applies only
  // to that edition.
  o = RunBatchhost("run --plugin " + Quote((BuildDir() / "lib" / "bde" / "KPVX42S.so").string()) + " --help");
  EXPECT_NE(o.output.find("BDE edition: the date of every voucher"), std::string::npos) << o.output;

  // The same plug-in with a description of its own.
  const fs::path dir = inst.Dir() / "plugin";
  fs::create_directories(dir);
  // The description is looked up beside the plug-in, so the plug-in is copied to a folder where
  // the test can change the description without touching the build's own.
  fs::copy_file(Plugin(), dir / "KPVX42S.so");
  if (fs::exists(BuildDir() / "lib" / "DiRadA5.so"))
    fs::copy_file(BuildDir() / "lib" / "DiRadA5.so", dir / "DiRadA5.so");
  std::string description = ReadText(BuildDir() / "lib" / "KPVX42S.options.json");
  // 14 is the length of "voucher-type" with its two quotes. Searching with the quotes matches only
  // the complete name. Should the description no longer contain it, find returns npos and replace
  // throws, so the test cannot go on with an unchanged file.
  description.replace(description.find("\"voucher-type\""), 14, "\"journal-type\"");
  std::ofstream(dir / "KPVX42S.options.json") << description;
  inst.Exec(
      "INSERT INTO AJSMB (MB001, MB002, MB006, MB012, MB013, MB018, MB020, MB022) "
      "VALUES ('M1', '5901', '1401', '2141', '', '', '4', '');"
      "INSERT INTO MOCTK (TK001, TK002, TK003, TK021, TK025, TK030, TK031, FLAG) "
      "VALUES ('5901', 'R1', '20261201', 'Y', 'N', 10, 0, 1)");
  // Both runs share this beginning, which ends in a space so that the differing option can be
  // appended directly.
  const std::string run = "run --plugin " + Quote((dir / "KPVX42S.so").string()) + " --company " +
                          Quote(inst.Company()) + " --queue Q1 --user U1 --voucher-date 20261231 ";
  // The original name is now unknown and the run must stop before posting. The only receipt is
  // then still open for the next run.
  o = RunBatchhost(run + "--voucher-type JV");
  EXPECT_EQ(o.exitCode, 2) << o.output;
  EXPECT_NE(o.output.find("unknown option --voucher-type"), std::string::npos) << o.output;
  o = RunBatchhost(run + "--journal-type JV");
  EXPECT_EQ(o.exitCode, 0) << o.output;
  // The renamed option still feeds the same job parameter: its value arrives as the voucher's
  // type.
  EXPECT_EQ(inst.QueryValue("SELECT TA001 FROM AJSTA"), "JV");
}

// Needs no fixture, because the demo command builds its own installation in the given folder.
TEST(BatchhostDemo, SecondRunOnTheSameFolderPostsNothing) {
  ASSERT_TRUE(fs::exists(BatchhostPath())) << BatchhostPath().string();
  ASSERT_TRUE(fs::exists(Plugin())) << Plugin().string();
  // mkdtemp replaces the six X characters in place, so this must be a writable array and not a
  // pointer to a literal.
  char pattern[] = "/tmp/orv-demo-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const fs::path dir = pattern;

  Outcome first = RunBatchhost("demo --dir " + Quote(dir.string()) + " --receipts 8");
  EXPECT_EQ(first.exitCode, 0) << first.output;
  EXPECT_NE(first.output.find("Commits: 8 Records, RollBacks: 0 Records"), std::string::npos) << first.output;
  EXPECT_NE(first.output.find("Vouchers written by this run:"), std::string::npos) << first.output;
  EXPECT_NE(first.output.find("Run log: " + (dir / "log").string()), std::string::npos) << first.output;

  // Every voucher of the demo balances, and every receipt is posted once.
  {
    // Opens and closes the database for each query, so the test holds no connection when batchhost
    // starts again.
    const auto count = [&](const char* sql) { return CountIn(dir / "data" / "DEMO.db", sql); };
    // In this edition each of the 8 receipts gets a voucher of its own, so headers, log entries
    // and posted receipts all come to 8.
    EXPECT_EQ(count("SELECT COUNT(*) FROM AJSTA"), 8);
    EXPECT_EQ(count("SELECT COUNT(*) FROM AJSLA"), 8);
    EXPECT_EQ(count("SELECT COUNT(*) FROM MOCTK WHERE TK025='Y'"), 8);
    // Counts the vouchers that do not balance. TB004 gives an amount its side, so 100 with 1 and
    // 100 with -1 add up to 0. TOTAL adds floating-point numbers, hence the small tolerance in
    // place of a comparison with zero.
    EXPECT_EQ(count("SELECT COUNT(*) FROM AJSTA WHERE ABS((SELECT TOTAL(TB007*TB004) FROM AJSTB WHERE "
                    "TB001=TA001 AND TB002=TA002)) > 0.000001"),
              0);
  }

  // The identical command again: the demo must keep the existing company, and since every receipt
  // is already posted, the job finds nothing to do.
  Outcome second = RunBatchhost("demo --dir " + Quote(dir.string()) + " --receipts 8");
  EXPECT_EQ(second.exitCode, 0) << second.output;
  EXPECT_NE(second.output.find("Demo installation reused in"), std::string::npos) << second.output;
  EXPECT_NE(second.output.find("无符合的信息!!"), std::string::npos) << second.output;
  EXPECT_NE(second.output.find("No voucher was written by this run."), std::string::npos) << second.output;
  fs::remove_all(dir);
}

// A reused demo folder whose company database cannot serve the run is
// refused with its reason before anything runs.
TEST(BatchhostDemo, DamagedOrLockedCompanyDatabaseIsAUsageError) {
  ASSERT_TRUE(fs::exists(BatchhostPath())) << BatchhostPath().string();
  char pattern[] = "/tmp/orv-demo-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const fs::path dir = pattern;
  const fs::path dbFile = dir / "data" / "DEMO.db";
  // Creating the data folder by hand makes the demo find a database file at its usual place and
  // treat the folder as one to reuse.
  fs::create_directories(dbFile.parent_path());
  struct Case {
    const char* name;
    std::string content;
    const char* reason;
  };
  // The two contents fail at different stages. SQLite accepts an empty file as a database without
  // tables, so only the first query fails; 4096 letters lack the SQLite header and are rejected as
  // no database at all.
  const Case kCases[] = {
      {"empty file", "", "no such table"},
      {"not a database", std::string(4096, 'x'), "file is not a database"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // Truncating removes the content of the previous case, so every case starts from exactly its
    // own bytes.
    std::ofstream(dbFile, std::ios::binary | std::ios::trunc) << c.content;
    Outcome o = RunBatchhost("demo --dir " + Quote(dir.string()));
    EXPECT_EQ(o.exitCode, 2) << o.output;
    EXPECT_NE(o.output.find("cannot use the company database " + dbFile.string()), std::string::npos) << o.output;
    EXPECT_NE(o.output.find(c.reason), std::string::npos) << o.output;
  }

  // A database that another process holds locked.
  fs::remove(dbFile);
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(dbFile.c_str(), &db), SQLITE_OK);
  // The table is created before BEGIN, so it is committed and the file is a real database. The
  // transaction is deliberately left open: its exclusive lock has to last while batchhost tries to
  // read.
  ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE AJSTA (TA001 TEXT); BEGIN EXCLUSIVE; INSERT INTO AJSTA VALUES ('x');",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  Outcome o = RunBatchhost("demo --dir " + Quote(dir.string()));
  EXPECT_EQ(o.exitCode, 2) << o.output;
  EXPECT_NE(o.output.find("database is locked"), std::string::npos) << o.output;
  // Closing rolls the open transaction back and releases the lock, so it may happen only after
  // batchhost has ended.
  sqlite3_close(db);
  fs::remove_all(dir);
}

// The BDE edition's demo: the same company, reached through a data source of
// the demo folder's own ODBC files; receipts of type 5902 share one voucher.
TEST(BatchhostDemo, BdeEditionThroughItsOwnDataSource) {
  ASSERT_TRUE(fs::exists(BuildDir() / "lib" / "bde" / "KPVX42S.so"));
  char pattern[] = "/tmp/orv-demo-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const fs::path dir = pattern;

  Outcome first = RunBatchhost("demo --dir " + Quote(dir.string()) + " --receipts 8 --edition bde");
  EXPECT_EQ(first.exitCode, 0) << first.output;
  EXPECT_NE(first.output.find("Commits: 8 Records, RollBacks: 0 Records"), std::string::npos) << first.output;
  EXPECT_NE(first.output.find("through the ODBC data source Vantor"), std::string::npos) << first.output;
  // The demo writes both ODBC files into its own folder, so the data source does not depend on the
  // machine's configuration.
  for (const char* file : {"odbc.ini", "odbcinst.ini"}) EXPECT_TRUE(fs::exists(dir / file)) << file;

  {
    const auto count = [&](const char* sql) { return CountIn(dir / "data" / "DEMO.db", sql); };
    // One header fewer than receipts: two of the eight are of type 5902 and share a voucher, which
    // leaves 6 + 1 = 7. The log still has one entry per receipt, and those of type 5902 all carry
    // the same number.
    EXPECT_EQ(count("SELECT COUNT(*) FROM AJSTA"), 7);
    EXPECT_EQ(count("SELECT COUNT(*) FROM AJSLA"), 8);
    EXPECT_EQ(count("SELECT COUNT(DISTINCT LA002) FROM AJSLA WHERE LA003='5902'"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM MOCTK WHERE TK025='Y'"), 8);
    // No voucher line of this edition may have a value in TB034 or TB032.
    EXPECT_EQ(count("SELECT COUNT(*) FROM AJSTB WHERE TB034 IS NOT NULL OR TB032 IS NOT NULL"), 0);
    // The balance rule holds for the shared voucher too, where the lines of several receipts add
    // up together.
    EXPECT_EQ(count("SELECT COUNT(*) FROM AJSTA WHERE ABS((SELECT TOTAL(TB007*TB004) FROM AJSTB WHERE "
                    "TB001=TA001 AND TB002=TA002)) > 0.000001"),
              0);
  }

  // Receipts gathered in a shared voucher must count as posted as well, or this second run would
  // pick them up again.
  Outcome second = RunBatchhost("demo --dir " + Quote(dir.string()) + " --receipts 8 --edition bde");
  EXPECT_EQ(second.exitCode, 0) << second.output;
  EXPECT_NE(second.output.find("无符合的信息!!"), std::string::npos) << second.output;
  EXPECT_NE(second.output.find("No voucher was written by this run."), std::string::npos) << second.output;
  fs::remove_all(dir);
}

// With --no-run the demo stops after writing the installation, so all receipts must still be open
// and no log may exist.
TEST(BatchhostDemo, NoRunWritesTheInstallationOnly) {
  ASSERT_TRUE(fs::exists(BatchhostPath())) << BatchhostPath().string();
  char pattern[] = "/tmp/orv-demo-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const fs::path dir = pattern;
  Outcome o = RunBatchhost("demo --dir " + Quote(dir.string()) + " --receipts 5 --no-run");
  EXPECT_EQ(o.exitCode, 0) << o.output;
  EXPECT_NE(o.output.find("the job was not run"), std::string::npos) << o.output;
  // A missing log folder and an empty one are both accepted. The existence test must come first,
  // because is_empty throws on a path that does not exist.
  EXPECT_FALSE(fs::exists(dir / "log") && !fs::is_empty(dir / "log"));
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open_v2((dir / "data" / "DEMO.db").c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  sqlite3_stmt* stmt = nullptr;
  // Two columns are needed from one row, which CountIn cannot give. The comparison TK025='N'
  // yields 1 or 0, so its sum counts the unposted receipts; 5 and 5 mean that all of them are
  // untouched.
  ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT COUNT(*), SUM(TK025='N') FROM MOCTK", -1, &stmt, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
  EXPECT_EQ(sqlite3_column_int(stmt, 0), 5);
  EXPECT_EQ(sqlite3_column_int(stmt, 1), 5);
  sqlite3_finalize(stmt);
  sqlite3_close(db);
  fs::remove_all(dir);
}

}  // namespace
