// batchhost as an operator runs it: exit codes from the run's outcome, the
// reasons in the daily log and the report, counts that add up, a locked
// database, named run options, preview, a clean stop, the set-up check and the
// run-log page that master data cannot take over.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include <nlohmann/json.hpp>

#include "tests/host/HostTestSupport.h"
#include "tests/support/Installation.h"

// POSIX leaves this declaration to the program. Spawn passes it on, so a child started there gets
// the same environment variables as one started through the shell.
extern char** environ;

namespace orv::test {
namespace {

using nlohmann::json;

// A parse error is recorded as a non-fatal failure together with the first 2000 characters of the
// file, and an empty object is returned. The message then shows what was in the file at that
// moment, for instance a report that broke off halfway.
json ReadJson(const fs::path& file) {
  const std::string text = ReadText(file);
  try {
    return json::parse(text);
  } catch (const std::exception& e) {
    ADD_FAILURE() << file << " is not JSON: " << e.what() << "\n" << text.substr(0, 2000);
    return json::object();
  }
}

// selected = committed + rolled back + skipped (+ left by a stop), and the
// records listed are exactly the ones counted.
void ExpectCountsAddUp(const json& report) {
  const json& c = report["counts"];
  EXPECT_EQ(c["selected"].get<int>(), c["committed"].get<int>() + c["rolled_back"].get<int>() +
                                          c["skipped"].get<int>() + c["left_by_stop"].get<int>())
      << c.dump();
  // Receipts left by a stop are counted as selected but have no entry in the list. Three committed
  // and one rolled back out of four give 4 = 3 + 1 + 0 + 0 and four entries. After a stop the list
  // is shorter than the selected count.
  EXPECT_EQ(report["records"].size(),
            static_cast<size_t>(c["committed"].get<int>() + c["rolled_back"].get<int>() + c["skipped"].get<int>()));
}

// The fixture's company with four receipts of type 5901 (R1 to R4), the
// Brivo backend registered and a user.
class Operator : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(fs::exists(BatchhostPath())) << BatchhostPath().string();
    ASSERT_TRUE(fs::exists(Plugin())) << Plugin().string();
    // InprocServer32 is the key under which COM looks up the library that serves a class. Here it
    // points to the library in the build folder, so a run loads the Brivo backend that was just
    // built.
    inst.SetRegistryValue("HKEY_CLASSES_ROOT\\BrivoS.Class1\\InprocServer32", "",
                          (BuildDir() / "lib" / "BrivoS.so").string());
    std::ofstream(inst.Dir() / "BrivoS.ini") << "[SysInfo]\r\nSYS003=NTD\r\n";
    // TK025='N' marks a receipt as not yet posted, and the tests read 'Y' as posted. The four
    // receipts differ in number, date and amount, so that a trigger, a closed period or a
    // selection can hit some of them and spare the rest. The AJSMB row gives type 5901 its voucher
    // category.
    inst.Exec(
        "INSERT INTO ADMMF (MF001, MF004) VALUES ('U1', 'G1');"
        "INSERT INTO AJSMB (MB001, MB002, MB006, MB012, MB013, MB018, MB020, MB022) "
        "VALUES ('M1', '5901', '1401', '2141', '', '', '4', '');"
        "INSERT INTO MOCTK (TK001, TK002, TK003, TK021, TK025, TK030, TK031, FLAG) VALUES "
        "('5901', 'R1', '20261201', 'Y', 'N', 10, 0, 1), ('5901', 'R2', '20261202', 'Y', 'N', 20, 0, 1),"
        "('5901', 'R3', '20261203', 'Y', 'N', 30, 0, 1), ('5901', 'R4', '20261204', 'Y', 'N', 40, 0, 1);");
  }

  // One run through named options; the report goes to report().
  Outcome Run(const std::string& extra, const std::string& tag = "T1") {
    // Every call writes the same report file, so a test has to read the report before it starts
    // the next run. The extra flags go last on the command line and reach the shell as they are,
    // which means that values with special characters must already be quoted by the caller.
    return RunBatchhost("run --plugin " + Quote(Plugin().string()) + " --queue Q1 --company " + Quote(inst.Company()) +
                        " --user U1 --tag " + tag + " --voucher-type JV --report " + Quote(ReportFile().string()) +
                        " " + extra);
  }
  fs::path ReportFile() const { return inst.Dir() / "report.json"; }

  // GoogleTest builds a new fixture object for each test, so every test starts with its own
  // installation. Cases looped inside one test share it and have to reset the tables themselves.
  Installation inst;
};

TEST_F(Operator, ExitCodesFollowTheRunsOutcome) {
  struct Case {
    const char* name;
    const char* setup;  // SQL on the company before the run
    const char* extra;  // more flags
    int exitCode;
    int committed, rolledBack, skipped;
    const char* message;  // in the output, the report's reasons and the daily log
  };
  // Exit 3 stands for a run that posted part of its records and 4 for one that posted none of
  // them, while an empty selection is still a success. RAISE(ABORT) makes the insert fail with the
  // given text, which must survive as the reason. With MH004 at 20261202 just one of R1 (20261201)
  // and R2 (20261202) is skipped.
  const Case kCases[] = {
      {"all posted", "", "", 0, 4, 0, 0, nullptr},
      {"one receipt's lines refused",
       "CREATE TRIGGER refuse BEFORE INSERT ON AJSTB WHEN NEW.TB014='R2' "
       "BEGIN SELECT RAISE(ABORT, 'lines of R2 are closed'); END;",
       "", 3, 3, 1, 0, "lines of R2 are closed"},
      {"every line refused",
       "CREATE TRIGGER refuse BEFORE INSERT ON AJSTB BEGIN SELECT RAISE(ABORT, 'voucher lines are closed'); END;", "",
       4, 0, 4, 0, "voucher lines are closed"},
      {"a receipt in the closed period", "INSERT INTO ACTMH (MH001, MH002, MH004) VALUES ('', '', '20261202');",
       "--date-source receipt", 3, 3, 0, 1, "inside the closed period"},
      {"nothing selected", "", "--receipt-types 5999", 0, 0, 0, 0, nullptr},
  };
  int n = 0;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // The cases share one database, so what the previous one left is undone first. The trigger
    // would refuse lines again, the ACTMH row would keep a period closed, and receipts still
    // marked 'Y' would not be selected.
    inst.Exec(
        "DROP TRIGGER IF EXISTS refuse; DELETE FROM ACTMH; DELETE FROM AJSLA; DELETE FROM AJSTA;"
        "DELETE FROM AJSTB; UPDATE MOCTK SET TK025='N';");
    if (*c.setup) inst.Exec(c.setup);
    // The tag joins the case number and the process id. A daily log may hold entries of several
    // runs, so finding this tag in it ties the entry to this very run.
    const std::string tag = "EXIT" + std::to_string(++n) + std::to_string(getpid());
    Outcome o = Run(c.extra, tag);
    EXPECT_EQ(o.exitCode, c.exitCode) << o.output;
    const json report = ReadJson(ReportFile());
    ExpectCountsAddUp(report);
    EXPECT_EQ(report["counts"]["committed"], c.committed) << report["counts"].dump();
    EXPECT_EQ(report["counts"]["rolled_back"], c.rolledBack);
    EXPECT_EQ(report["counts"]["skipped"], c.skipped);
    EXPECT_EQ(report["exit_code"], c.exitCode);
    // The report is compared with the receipts marked in the database, so a count that is
    // consistent within the report but wrong about the data still fails.
    EXPECT_EQ(inst.QueryValue("SELECT COUNT(*) FROM MOCTK WHERE TK025='Y'"), std::to_string(c.committed));
    // The summary is matched up to the committed figure. For the case with R2 refused that is
    // "selected 4 = committed 3", where 4 comes from 3 + 1 + 0.
    EXPECT_NE(o.output.find("batchhost: selected " + std::to_string(c.committed + c.rolledBack + c.skipped) +
                            " = committed " + std::to_string(c.committed)),
              std::string::npos)
        << o.output;
    if (!c.message) continue;
    // One record with the text is enough. The key is looked up with contains first because a
    // record that was posted need not carry a reason.
    bool inReport = false;
    for (const json& r : report["records"])
      if (r.contains("reason") && r["reason"].get<std::string>().find(c.message) != std::string::npos) inReport = true;
    EXPECT_TRUE(inReport) << report["records"].dump();
    const std::string daily = ReadText(report["daily_log"].get<std::string>());
    EXPECT_NE(daily.find(tag), std::string::npos) << report["daily_log"];
    EXPECT_NE(daily.find(c.message), std::string::npos);
  }
}

TEST_F(Operator, RefusedRunExitsFourNamingTheCheck) {
  // The parameters are counted from 0: queue, company, user, run options, database name, tag. The
  // bad name "DEMO;DROP" is therefore parameter 4, the number the refusal must show. A parameter
  // file is used because the named flags of the other tests do not set this value.
  fs::path params = WriteParams(inst.Dir(), R"(["Q1", ")" + inst.Company() +
                                                R"(", "U1", ["", "", "", "", "", ["0"], "JV", "20261231", ""],)"
                                                R"( "DEMO;DROP", "T1"])");
  Outcome o = RunBatchhost("run --plugin " + Quote(Plugin().string()) + " --params " + Quote(params.string()) +
                           " --report " + Quote(ReportFile().string()));
  EXPECT_EQ(o.exitCode, 4) << o.output;
  EXPECT_NE(o.output.find("refused by the check database name (run parameter 4): Invalid DataBaseName"),
            std::string::npos)
      << o.output;
  const json report = ReadJson(ReportFile());
  // A fatal check, because the next line indexes the first refusal and that element must exist.
  ASSERT_EQ(report["refusals"].size(), 1u);
  EXPECT_EQ(report["refusals"][0]["check"], "database name (run parameter 4)");
  EXPECT_EQ(inst.Count("AJSLA"), 0);
}

// Where the reasons of records not posted go: the daily log in the folder
// the operator names (control bytes escaped, one line per record); when the
// daily log cannot be written, said once at the start, then the report or
// standard error carries them and the report says so.
TEST_F(Operator, ReasonsReachTheDailyLogOrAreToldWhereTheyWent) {
  // The C++ compiler turns \n into a real line break, so the database error consists of two lines.
  // If it were logged unchanged, its second line would look like a separate log entry. The trigger
  // stays for all three runs of this test, so each of them ends with R2 rolled back and exit 3.
  inst.Exec(
      "CREATE TRIGGER refuse BEFORE INSERT ON AJSTB WHEN NEW.TB014='R2' "
      "BEGIN SELECT RAISE(ABORT, 'first line\nforged line'); END;");
  const fs::path logDir = inst.Dir() / "daily";
  Outcome o = Run("--voucher-date 20261231 --log-dir " + Quote(logDir.string()), "LOGDIR");
  EXPECT_EQ(o.exitCode, 3) << o.output;
  json report = ReadJson(ReportFile());
  const std::string dailyLog = report["daily_log"].get<std::string>();
  EXPECT_EQ(fs::path(dailyLog).parent_path(), logDir);
  EXPECT_EQ(report["reasons_in"], json({"daily log", "report"}));
  const std::string text = ReadText(dailyLog);
  // The doubled backslash in the search text stands for the two characters backslash and n, the
  // escaped form expected in the log. The next check makes sure that no log line begins with the
  // second half of the message.
  EXPECT_NE(text.find("first line\\nforged line"), std::string::npos) << text;
  EXPECT_EQ(text.find("\nforged line"), std::string::npos) << text;

  // A daily log folder that cannot be made (a file stands in its way).
  std::ofstream(inst.Dir() / "blocker") << "x";
  inst.Exec("DELETE FROM AJSLA; DELETE FROM AJSTA; DELETE FROM AJSTB; UPDATE MOCTK SET TK025='N';");
  // A folder below a regular file cannot be created by any user, root included. Taking away write
  // permission would not stop a test that runs as root.
  const std::string blocked = " --log-dir " + Quote((inst.Dir() / "blocker" / "log").string());
  o = Run("--voucher-date 20261231" + blocked, "NOLOG1");
  EXPECT_EQ(o.exitCode, 3) << o.output;
  const std::string warning = "batchhost: warning: the daily log ";
  ASSERT_NE(o.output.find(warning), std::string::npos) << o.output;
  // The second search starts one character after the first hit, so finding nothing there means the
  // warning was printed a single time. Without the ASSERT above, a missing warning would upset
  // this calculation.
  EXPECT_EQ(o.output.find(warning, o.output.find(warning) + 1), std::string::npos) << "said once: " << o.output;
  EXPECT_NE(o.output.find("go to the report"), std::string::npos) << o.output;
  report = ReadJson(ReportFile());
  EXPECT_TRUE(report["daily_log"].is_null());
  EXPECT_EQ(report["reasons_in"], json({"report"}));
  EXPECT_NE(report["daily_log_problem"].get<std::string>().find("blocker"), std::string::npos);

  // Without a report the reasons come on standard error.
  inst.Exec("DELETE FROM AJSLA; DELETE FROM AJSTA; DELETE FROM AJSTB; UPDATE MOCTK SET TK025='N';");
  // The command is spelled out because the Run helper always adds --report, and this case needs a
  // run that has none. The reason then has to appear in the captured output, with the receipt
  // named by type and number.
  o = RunBatchhost("run --plugin " + Quote(Plugin().string()) + " --queue Q1 --company " + Quote(inst.Company()) +
                   " --user U1 --tag NOLOG2 --voucher-type JV --voucher-date 20261231" + blocked);
  EXPECT_EQ(o.exitCode, 3) << o.output;
  EXPECT_NE(o.output.find("go to standard error"), std::string::npos) << o.output;
  EXPECT_NE(o.output.find("batchhost: 5901-R2 rolled back: "), std::string::npos) << o.output;
}

TEST_F(Operator, OutputThatCannotBeWrittenAndSetUpErrorsHaveTheirExitCodes) {
  // A report on a full disk: every record posted, the summary printed, exit 5.
  Outcome o =
      RunBatchhost("run --plugin " + Quote(Plugin().string()) + " --queue Q1 --company " + Quote(inst.Company()) +
                   " --user U1 --tag FULL --voucher-type JV --voucher-date 20261231 "
                   "--report /dev/full");
  // On Linux, opening /dev/full works and every write to it fails as if the disk were full. The
  // failure thus shows up while the report is being written, and the postings must stand: exit 5
  // says that the output is incomplete, not that records were lost.
  EXPECT_EQ(o.exitCode, 5) << o.output;
  EXPECT_NE(o.output.find("batchhost: selected 4 = committed 4"), std::string::npos) << o.output;
  EXPECT_NE(o.output.find("the report /dev/full could not be written completely"), std::string::npos) << o.output;
  EXPECT_EQ(inst.QueryValue("SELECT COUNT(*) FROM MOCTK WHERE TK025='Y'"), "4");

  // A run log folder that cannot be made: exit 5 as well.
  inst.Exec("UPDATE MOCTK SET TK025='N'");
  std::ofstream(inst.Dir() / "blocker") << "x";
  inst.SetServerProfileValue("BATCH Setting", "BATCHPath", (inst.Dir() / "blocker" / "log").string());
  o = Run("--voucher-date 20261231", "NOPAGE");
  EXPECT_EQ(o.exitCode, 5) << o.output;
  EXPECT_NE(o.output.find("the run log "), std::string::npos) << o.output;
  EXPECT_EQ(ReadJson(ReportFile())["run_log_written"], false);

  // Set-up errors found before the run: exit 2, naming the file or key.
  const std::string args = "run --plugin " + Quote(Plugin().string()) + " --company " + Quote(inst.Company()) +
                           " --user U1 --voucher-type JV --voucher-date 20261231";
  // The variable is set for this one call, so the fixture's own registry file stays in force for
  // the calls that follow without it.
  o = RunBatchhost(args, {{"ORVANE_REGISTRY", (inst.Dir() / "none.reg").string()}});
  EXPECT_EQ(o.exitCode, 2) << o.output;
  EXPECT_NE(o.output.find("the registry file " + (inst.Dir() / "none.reg").string() + " does not exist"),
            std::string::npos)
      << o.output;
  // This file exists and has a valid first line but holds no keys. It leads to the complaint about
  // the missing value, where the case before led to the one about the missing file.
  std::ofstream(inst.Dir() / "empty.reg") << "REGEDIT4\r\n";
  o = RunBatchhost(args, {{"ORVANE_REGISTRY", (inst.Dir() / "empty.reg").string()}});
  EXPECT_EQ(o.exitCode, 2) << o.output;
  EXPECT_NE(o.output.find("has no value ServerPath"), std::string::npos) << o.output;
  // The profile is moved aside rather than deleted, so the last line can put the same file back.
  fs::rename(inst.ServerProfile(), inst.Dir() / "OrvaneS.away");
  o = RunBatchhost(args);
  EXPECT_EQ(o.exitCode, 2) << o.output;
  EXPECT_NE(o.output.find("the server profile " + inst.ServerProfile().string() + " does not exist"), std::string::npos)
      << o.output;
  fs::rename(inst.Dir() / "OrvaneS.away", inst.ServerProfile());
}

TEST_F(Operator, QuietRunPrintsTheSummaryOnly) {
  // An earlier JV entry in the log table keeps the warning about a voucher type never logged from
  // appearing. The next check compares the entire output, so one extra line would fail it.
  inst.Exec("INSERT INTO AJSLA (LA001, LA002, LA003, LA004, LA005) VALUES ('JV', '0100', 'X', 'X', '20260101')");
  Outcome o = Run("--voucher-date 20261231 --quiet", "QUIET");
  EXPECT_EQ(o.exitCode, 0) << o.output;
  EXPECT_EQ(o.output, "batchhost: selected 4 = committed 4 + rolled back 0 + skipped 0\n");
}

// Another session holds the database's write lock when the run starts and
// lets it go once the first record was turned away: that record is skipped
// with the lock as its reason, the others are posted.
TEST_F(Operator, LockedDatabaseSkipsRecordsAndCountsThem) {
  // A short command timeout makes the run give up soon on a record it cannot write. With a long
  // one it could simply wait until the lock is gone, and nothing would be skipped.
  inst.SetServerProfileValue("DBE Setting", "MainCommandTimeOut", "1");
  sqlite3* holder = nullptr;
  ASSERT_EQ(sqlite3_open(inst.DatabaseFile().c_str(), &holder), SQLITE_OK);
  // BEGIN IMMEDIATE takes the write lock at once, without a first write. In WAL mode readers carry
  // on beside a writer, so the run can still select its receipts. The journal mode has to be set
  // first because SQLite does not switch to WAL inside a transaction.
  ASSERT_EQ(sqlite3_exec(holder, "PRAGMA journal_mode=WAL; BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  std::atomic<bool> done{false};
  // Run blocks this thread until batchhost ends, so the lock must be released from another one.
  // Letting go too early would allow every record to post, and holding on would turn all of them
  // away. The deadline of 60 seconds keeps the join from hanging for ever.
  std::thread release([&] {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!done && std::chrono::steady_clock::now() < until) {
      // The run updates its report while it works, so the first skipped record can be seen there
      // from outside. That is the signal to commit and free the database for the remaining
      // records.
      if (ReadText(ReportFile()).find("\"skipped\"") != std::string::npos) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    sqlite3_exec(holder, "COMMIT", nullptr, nullptr, nullptr);
  });
  Outcome o = Run("");
  // This ends the waiting loop even when no record was skipped, so the join returns soon and the
  // checks below report the problem. The connection is closed after the join because the thread
  // still uses it for its COMMIT.
  done = true;
  release.join();
  sqlite3_close(holder);
  EXPECT_EQ(o.exitCode, 3) << o.output;
  const json report = ReadJson(ReportFile());
  ExpectCountsAddUp(report);
  // The exact split depends on how quickly the lock is released, for example 1 skipped and 3
  // committed. The checks therefore ask for at least one of each and leave the total to
  // ExpectCountsAddUp.
  EXPECT_GE(report["counts"]["skipped"].get<int>(), 1);
  EXPECT_GE(report["counts"]["committed"].get<int>(), 1);
  EXPECT_EQ(report["counts"]["rolled_back"], 0);
  for (const json& r : report["records"])
    if (r["outcome"] == "skipped") {
      EXPECT_NE(r["reason"].get<std::string>().find("locked"), std::string::npos) << r;
    }
  EXPECT_EQ(inst.QueryValue("SELECT COUNT(*) FROM MOCTK WHERE TK025='Y'"),
            std::to_string(report["counts"]["committed"].get<int>()));
}

TEST_F(Operator, NamedRunOptionsSelectAndDateTheVouchers) {
  inst.Exec("INSERT INTO AJSLA (LA001, LA002, LA003, LA004, LA005) VALUES ('JV', '0100', 'X', 'X', '20260101')");
  // The list and the range work together: all four receipt dates lie within December, so the
  // numbers alone leave out R2 and R4. One flag is written with an equals sign and the others with
  // a blank, which covers both forms.
  Outcome o = Run("--receipt-nos R1,R3 --receipt-dates=20261201..20261231 --date-source run --voucher-date 20261231");
  EXPECT_EQ(o.exitCode, 0) << o.output;
  const Rows posted = {{"R1"}, {"R3"}};
  EXPECT_EQ(inst.Query("SELECT TK002 FROM MOCTK WHERE TK025='Y' ORDER BY TK002"), posted);
  const Rows dates = {{"20261231"}, {"20261231"}};
  // Both vouchers carry the date of the run. Had the receipts dated them, the values would be
  // 20261201 and 20261203.
  EXPECT_EQ(inst.Query("SELECT TA006 FROM AJSTA ORDER BY TA002"), dates);
  EXPECT_EQ(o.output.find("warning"), std::string::npos) << o.output;  // JV has been logged

  // A voucher type the company never logged: posted, and warned about.
  inst.Exec("UPDATE MOCTK SET TK025='N'");
  // The Run helper always passes JV, so the other voucher type needs a command of its own. JX has
  // no entry in AJSLA, while JV was given one at the start of this test.
  o = RunBatchhost("run --plugin " + Quote(Plugin().string()) + " --company " + Quote(inst.Company()) +
                   " --queue Q1 --user U1 --voucher-type JX --receipt-nos R2 --report " + Quote(ReportFile().string()));
  EXPECT_EQ(o.exitCode, 0) << o.output;
  EXPECT_NE(o.output.find("batchhost: warning: the voucher type \"JX\" has never been logged"), std::string::npos)
      << o.output;
  const json report = ReadJson(ReportFile());
  ASSERT_EQ(report["warnings"].size(), 1u);
  // Position 6 of the run options is the voucher type, the same place the job's description gives
  // to --voucher-type.
  EXPECT_EQ(report["parameters"]["options"][6], "JX");
}

TEST_F(Operator, NamedRunOptionsAreCheckedBeforeTheRun) {
  const std::string base = "run --plugin " + Quote(Plugin().string()) + " --company " + Quote(inst.Company()) + " ";
  struct Case {
    const char* flags;
    const char* message;
  };
  // Each entry breaks one rule, and its fragment is taken from the complaint about that rule. In
  // the range 20260230..20260301 just the lower bound is no calendar date, so both ends must be
  // checked. The single quotes are for the shell, which would otherwise drop the blank or expand
  // the brackets.
  const Case kCases[] = {
      {"--queue Q1", "run needs the job's run options"},
      {"--voucher-type ' '", "--voucher-type: the voucher type is empty"},
      {"--receipt-types 5901", "need --voucher-type TYPE"},
      {"--voucher-type JV --receipt-dates 20261301", "\"20261301\" is not a date written YYYYMMDD"},
      {"--voucher-type JV --receipt-dates 20260230..20260301", "\"20260230\" is not a date"},
      {"--voucher-type JV --receipt-dates 2026-12-01", "is not a date written YYYYMMDD"},
      {"--voucher-type JV --receipt-nos R9..R1", "the range R9..R1 has its bounds out of order"},
      {"--voucher-type JV --receipt-nos R1,,R3", "has an empty member"},
      {"--voucher-type JV --date-source run", "--date-source run needs --voucher-date YYYYMMDD"},
      {"--voucher-type JV --date-source today", "is neither receipt nor run"},
      {"--voucher-type JV --options '[]'", "--options and the job's named options exclude each other"},
      {"--voucher-type JV --no-run-log=yes", "--no-run-log takes no value"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.flags);
    Outcome o = RunBatchhost(base + c.flags);
    EXPECT_EQ(o.exitCode, 2) << o.output;
    EXPECT_NE(o.output.find(c.message), std::string::npos) << o.output;
  }
  // Exit 2 also promises that nothing was started, so after all the cases the log table must still
  // be empty.
  EXPECT_EQ(inst.Count("AJSLA"), 0);
}

TEST_F(Operator, HostConventions) {
  const fs::path folder = inst.Dir() / "folder.json";
  fs::create_directories(folder);
  struct Case {
    std::string args;
    int exitCode;
    std::string text;
  };
  // The help and version calls must end with 0, and a path of the wrong kind with 2. Folders are
  // given where files belong and a file where a folder belongs, because an existence check alone
  // would let these through.
  const Case kCases[] = {
      {"--version", 0, "batchhost "},
      {"--help", 0, "exit codes: 0"},
      {"run --help", 0, "--receipt-types SEL"},
      {"demo --help", 0, "usage: batchhost demo"},
      {"check --help", 0, "usage: batchhost check"},
      {"run --plugin=" + Quote(inst.Dir().string()) + " --params x.json", 2, "is a folder, not a file"},
      {"run --plugin " + Quote(Plugin().string()) + " --params " + Quote(folder.string()), 2,
       "the parameter file " + folder.string() + " is a folder"},
      {"run --plugin " + Quote(Plugin().string()) + " --company C --voucher-type JV --report " + Quote(folder.string()),
       2, "the report " + folder.string() + " is a folder"},
      {"demo --dir " + Quote(inst.RegistryFile().string()), 2, "is a file, not a folder"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.args);
    Outcome o = RunBatchhost(c.args);
    EXPECT_EQ(o.exitCode, c.exitCode) << o.output;
    EXPECT_NE(o.output.find(c.text), std::string::npos) << o.output;
  }
  // A bare plug-in name is found in the current folder (with the library it links at load time).
  fs::copy_file(Plugin(), inst.Dir() / "KPVX42S.so");
  // The extra library is copied when the build has one. The loop keeps the list easy to extend if
  // the plug-in links another library at load time.
  for (const char* beside : {"DiRadA5.so"})
    if (fs::exists(BuildDir() / "lib" / beside)) fs::copy_file(BuildDir() / "lib" / beside, inst.Dir() / beside);
  // RunBatchhost always puts the program's path first, so a harmless --version call uses up that
  // place. The shell then changes the folder and starts the real command, whose exit code and
  // error output are the ones returned. Variables passed as env would reach the first call alone.
  Outcome o = RunBatchhost("--version >/dev/null; cd " + Quote(inst.Dir().string()) + " && " +
                           Quote(BatchhostPath().string()) + " run --plugin KPVX42S.so --company " +
                           Quote(inst.Company()) + " --queue Q1 --user U1 --voucher-type JV");
  EXPECT_EQ(o.exitCode, 0) << o.output;
  EXPECT_EQ(inst.QueryValue("SELECT COUNT(*) FROM MOCTK WHERE TK025='Y'"), "4");
}

// ---- On the demo installation ---------------------------------------------------------

struct DemoDir {
  DemoDir() {
    // mkdtemp writes the generated name over the six X characters, so the pattern has to be a
    // writable array and not a pointer to a literal.
    char pattern[] = "/tmp/orv-op-XXXXXX";
    if (mkdtemp(pattern)) path = pattern;
  }
  // The destructor also runs when a fatal check leaves the test early, so the folder is removed in
  // that case too.
  ~DemoDir() { fs::remove_all(path); }
  fs::path path;
  fs::path Db() const { return path / "data" / "DEMO.db"; }
};

// Replaces the first `from` in a file; "" for the environment of the call.
std::string EditFile(const fs::path& file, const std::string& from, const std::string& to) {
  // The empty return value lets a break function return this call directly, and its caller then
  // fills in the usual registry variable. A text that is not found counts as a failure, which
  // shows when a profile no longer has the line a case wants to change.
  std::string text = ReadText(file);
  const size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from << " not in " << file;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  std::ofstream(file, std::ios::binary) << text;
  return std::string();
}

// Every row of every table, in a fixed order: equal dumps, equal databases.
std::string Dump(const fs::path& dbFile) {
  sqlite3* db = nullptr;
  std::string out;
  if (sqlite3_open_v2(dbFile.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) return "cannot open";
  std::vector<std::string> tables;
  sqlite3_stmt* st = nullptr;
  // Sorting the tables by name and the rows by their first columns makes the text independent of
  // the order in which SQLite stores them. Two dumps can then be compared as plain strings.
  sqlite3_prepare_v2(db, "SELECT name FROM sqlite_master WHERE type='table' ORDER BY name", -1, &st, nullptr);
  while (sqlite3_step(st) == SQLITE_ROW) tables.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
  sqlite3_finalize(st);
  for (const std::string& t : tables) {
    out += "[" + t + "]\n";
    sqlite3_prepare_v2(db, ("SELECT * FROM \"" + t + "\" ORDER BY 1, 2, 3").c_str(), -1, &st, nullptr);
    // SQLite sets the statement to null when it cannot prepare it, and the loop is then skipped
    // with just the table's name in the dump. NULL is written as a word, which keeps it apart from
    // an empty text.
    while (st && sqlite3_step(st) == SQLITE_ROW) {
      for (int i = 0; i < sqlite3_column_count(st); ++i) {
        const unsigned char* v = sqlite3_column_text(st, i);
        out += v ? reinterpret_cast<const char*>(v) : "NULL";
        out += '|';
      }
      out += '\n';
    }
    sqlite3_finalize(st);
  }
  sqlite3_close(db);
  return out;
}

long long Scalar(const fs::path& dbFile, const std::string& sql) {
  sqlite3* db = nullptr;
  // The value -1 remains when the file cannot be opened, the SQL is wrong or no row comes back. A
  // row count cannot be negative, so such a failure does not pass for an expected count of 0.
  long long n = -1;
  if (sqlite3_open_v2(dbFile.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) return n;
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
    n = sqlite3_column_int64(st, 0);
  sqlite3_finalize(st);
  sqlite3_close(db);
  return n;
}

void Exec(const fs::path& dbFile, const std::string& sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(dbFile.c_str(), &db), SQLITE_OK);
  char* err = nullptr;
  // The error text belongs to the caller and has to be released with sqlite3_free, which accepts
  // null when there was no error. One call may hold several statements separated by semicolons.
  EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err), SQLITE_OK) << (err ? err : "");
  sqlite3_free(err);
  sqlite3_close(db);
}

// Collects the vouchers in the order of the records, so two reports compare equal when they list
// the same vouchers in the same sequence. Records without vouchers add nothing.
json VouchersOf(const json& report) {
  json out = json::array();
  for (const json& r : report["records"])
    if (r.contains("vouchers"))
      for (const json& v : r["vouchers"]) out.push_back(v);
  return out;
}

TEST(OperatorDemo, PreviewLeavesTheDatabaseAsItWasAndShowsTheRealRunsVouchers) {
  DemoDir dir;
  // A first run with no receipt writes the installation.
  Outcome o = RunBatchhost("demo --dir " + Quote(dir.path.string()) + " --receipts 12 --preview --report " +
                           Quote((dir.path / "preview.json").string()));
  ASSERT_EQ(o.exitCode, 0) << o.output;
  // The dump is taken after the first preview because that call creates the installation and its
  // receipts. The second preview works on an existing folder and must leave each row as it is
  // here.
  const std::string before = Dump(dir.Db());
  o = RunBatchhost("demo --dir " + Quote(dir.path.string()) + " --preview --report " +
                   Quote((dir.path / "preview.json").string()));
  ASSERT_EQ(o.exitCode, 0) << o.output;
  EXPECT_NE(o.output.find("Preview: nothing was posted"), std::string::npos) << o.output;
  EXPECT_EQ(Dump(dir.Db()), before);
  EXPECT_EQ(Scalar(dir.Db(), "SELECT COUNT(*) FROM AJSTA"), 0);
  const json preview = ReadJson(dir.path / "preview.json");
  EXPECT_EQ(preview["mode"], "preview");
  EXPECT_TRUE(fs::exists(preview["run_log"].get<std::string>()));
  // The preview's page has its own ending, so it can be told apart from the page of a run that
  // really posted.
  EXPECT_NE(preview["run_log"].get<std::string>().find(".preview.htm"), std::string::npos);

  o = RunBatchhost("demo --dir " + Quote(dir.path.string()) + " --report " + Quote((dir.path / "real.json").string()));
  ASSERT_EQ(o.exitCode, 0) << o.output;
  const json real = ReadJson(dir.path / "real.json");
  EXPECT_EQ(VouchersOf(real).size(), 12u);
  // This compares whole voucher objects, including number, line count and amounts. The preview
  // must therefore work out the same numbers the real run assigns afterwards, which holds because
  // nothing was posted between the two.
  EXPECT_EQ(VouchersOf(preview), VouchersOf(real));
  EXPECT_EQ(preview["counts"], real["counts"]);
}

TEST(OperatorDemo, ReportMatchesTheDatabase) {
  DemoDir dir;
  const fs::path reportFile = dir.path / "report.json";
  Outcome o = RunBatchhost("demo --dir " + Quote(dir.path.string()) + " --receipts 200 --quiet --report " +
                           Quote(reportFile.string()));
  ASSERT_EQ(o.exitCode, 0) << o.output;
  const json report = ReadJson(reportFile);
  ExpectCountsAddUp(report);
  EXPECT_EQ(report["counts"]["committed"], 200);
  const json vouchers = VouchersOf(report);
  ASSERT_EQ(vouchers.size(), 200u);
  EXPECT_EQ(report["totals"]["vouchers"], 200);
  double debit = 0;
  int unbalanced = 0;
  for (const json& v : vouchers) {
    const std::string where =
        " WHERE TB001='" + v["type"].get<std::string>() + "' AND TB002='" + v["number"].get<std::string>() + "'";
    EXPECT_EQ(Scalar(dir.Db(), "SELECT COUNT(*) FROM AJSTB" + where), v["lines"].get<long long>()) << v;
    // TB004=1 selects the debit lines. Both sides are turned into whole hundredths before
    // comparing, so an amount of 12.34 is compared as 1234 and tiny binary differences do not
    // matter.
    EXPECT_EQ(Scalar(dir.Db(), "SELECT CAST(ROUND(TOTAL(TB007) * 100) AS INTEGER) FROM AJSTB" + where + " AND TB004=1"),
              std::llround(v["debit"].get<double>() * 100))
        << v;
    // The header as stored, and the balance recomputed from the database.
    const std::string head = " FROM AJSTA WHERE TA001='" + v["type"].get<std::string>() + "' AND TA002='" +
                             v["number"].get<std::string>() + "'";
    EXPECT_EQ(Scalar(dir.Db(), "SELECT CAST(ROUND(TA007 * 100) AS INTEGER)" + head),
              std::llround(v["header_totals"][0].get<double>() * 100))
        << v;
    // The balance is worked out again in SQL, apart from the report's own flag. ABS around TA007
    // allows for the negative header totals of a return, and the sum of TB007*TB004 is near 0 when
    // both sides are equal. SQLite yields 1 or 0 for the condition, so a failed query with its -1
    // counts as not balanced.
    const bool balanced =
        Scalar(dir.Db(),
               "SELECT ABS(ABS(TA007) - (SELECT TOTAL(TB007) FROM AJSTB WHERE TB001=TA001 AND TB002=TA002 "
               "AND TB004=1)) < 0.0000005 AND ABS((SELECT TOTAL(TB007*TB004) FROM AJSTB WHERE TB001=TA001 "
               "AND TB002=TA002)) < 0.0000005" +
                   head) == 1;
    EXPECT_EQ(v["balanced"].get<bool>(), balanced) << v;
    unbalanced += !balanced;
    debit += v["debit"].get<double>();
  }
  EXPECT_EQ(report["totals"]["unbalanced"], unbalanced);
  // The total is a sum of 200 floating-point amounts, so it is compared with a small margin rather
  // than exactly. The count of unbalanced vouchers above is a whole number and must match.
  EXPECT_NEAR(report["totals"]["debit"].get<double>(), debit, 1e-6);
  EXPECT_EQ(Scalar(dir.Db(), "SELECT COUNT(*) FROM AJSTA"), 200);
}

// A signal has to reach batchhost itself, and popen neither returns a process id nor starts the
// program without a shell in between. The caller must collect the child with waitpid.
pid_t Spawn(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  // The pointers lead into the strings of the caller's vector, which stays alive until posix_spawn
  // has returned. The cast is needed because the function takes char pointers, although it does
  // not change the text. The list must end with a null pointer.
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  // posix_spawn returns its error as a number instead of setting errno. The pid is put back to -1
  // on failure, so the callers' check for a positive value stops them before they could signal a
  // wrong process.
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

TEST(OperatorDemo, SignalStopsCleanlyAndARerunPostsTheRest) {
  for (const auto& [signo, code] : {std::pair{SIGTERM, 143}, std::pair{SIGINT, 130}}) {
    SCOPED_TRACE(signo);
    DemoDir dir;
    // With a stop requested after about five records, 1000 receipts leave plenty of work undone.
    // With a handful the run might finish before the signal arrives.
    const int receipts = 1000;
    const fs::path reportFile = dir.path / "report.json";
    pid_t pid = Spawn({BatchhostPath().string(), "demo", "--dir", dir.path.string(), "--receipts",
                       std::to_string(receipts), "--quiet", "--report", reportFile.string()});
    ASSERT_GT(pid, 0);
    // Once a few records are in the report, ask the run to stop.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    size_t records = 0;
    while (std::chrono::steady_clock::now() < until) {
      // The report is still growing at this point, so it is searched as plain text instead of
      // being parsed. Each listed record has one "outcome" key, which makes the number of hits the
      // number of records finished so far.
      const std::string text = ReadText(reportFile);
      records = 0;
      for (size_t at = text.find("\"outcome\""); at != std::string::npos; at = text.find("\"outcome\"", at + 1))
        ++records;
      if (records >= 5) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_GE(records, 5u);
    kill(pid, signo);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    // The process must leave through a normal exit with 143 or 130. Had the signal's default
    // action ended it, WIFEXITED would be false and no final report could be expected.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), code);

    const json report = ReadJson(reportFile);
    EXPECT_EQ(report["stopped_by_signal"], signo);
    EXPECT_EQ(report["exit_code"], code);
    ExpectCountsAddUp(report);
    const int committed = report["counts"]["committed"].get<int>();
    // At least one receipt has to be left over, otherwise the run would have finished its work and
    // the stop would not have been put to use.
    EXPECT_GT(report["counts"]["left_by_stop"].get<int>(), 0);
    EXPECT_TRUE(fs::exists(report["run_log"].get<std::string>()));
    // Files whose names start with .runlog- must be gone from the log folder after a clean stop,
    // with the finished page in place instead.
    for (const auto& entry : fs::directory_iterator(dir.path / "log"))
      EXPECT_EQ(entry.path().filename().string().rfind(".runlog-", 0), std::string::npos) << entry.path();
    // Every receipt fully posted or untouched.
    EXPECT_EQ(Scalar(dir.Db(), "SELECT COUNT(*) FROM MOCTK WHERE TK025='Y'"), committed);
    // Each posted receipt has one row in the log table and one voucher header, so three separate
    // counts must agree with the report. The query after them looks for voucher lines that name a
    // receipt still marked 'N', the trace a half posted receipt would leave.
    EXPECT_EQ(Scalar(dir.Db(), "SELECT COUNT(*) FROM AJSLA"), committed);
    EXPECT_EQ(Scalar(dir.Db(), "SELECT COUNT(*) FROM AJSTA"), committed);
    EXPECT_EQ(Scalar(dir.Db(),
                     "SELECT COUNT(*) FROM MOCTK WHERE TK025='N' AND EXISTS (SELECT 1 FROM AJSTB "
                     "WHERE TB013=TK001 AND TB014=TK002)"),
              0);

    // Without --receipts the call goes on with the existing folder and takes the receipts still
    // marked 'N'. At the end the log table has as many rows as there are receipts, which shows
    // that none was posted twice.
    Outcome rerun = RunBatchhost("demo --dir " + Quote(dir.path.string()) + " --quiet");
    EXPECT_EQ(rerun.exitCode, 0) << rerun.output;
    EXPECT_EQ(Scalar(dir.Db(), "SELECT COUNT(*) FROM MOCTK WHERE TK025='N'"), 0);
    EXPECT_EQ(Scalar(dir.Db(), "SELECT COUNT(*) FROM AJSLA"), Scalar(dir.Db(), "SELECT COUNT(*) FROM MOCTK"));
  }
}

// A second signal ends the process at once, inside a receipt's transaction:
// the database discards it, so no receipt is half posted, and a rerun posts
// every receipt left.
TEST(OperatorDemo, SecondSignalStopsAtOnceLeavingTheDatabaseConsistent) {
  DemoDir dir;
  const fs::path reportFile = dir.path / "report.json";
  pid_t pid = Spawn({BatchhostPath().string(), "demo", "--dir", dir.path.string(), "--receipts", "1000", "--quiet",
                     "--report", reportFile.string()});
  ASSERT_GT(pid, 0);
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (std::chrono::steady_clock::now() < until && ReadText(reportFile).find("\"outcome\"") == std::string::npos)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  // Two pending signals of the same kind may be merged into one before they are delivered. The
  // checks below therefore hold for an immediate end as well as for a clean stop: exit 143, fewer
  // than 1000 posted, and tables that agree.
  kill(pid, SIGTERM);
  kill(pid, SIGTERM);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 143);
  // The report is not used for the comparison, since an immediate end may leave it unfinished. The
  // receipts marked in the database are the measure for the other tables.
  const long long posted = Scalar(dir.Db(), "SELECT COUNT(*) FROM MOCTK WHERE TK025='Y'");
  EXPECT_LT(posted, 1000);
  EXPECT_EQ(Scalar(dir.Db(), "SELECT COUNT(*) FROM AJSLA"), posted);
  EXPECT_EQ(Scalar(dir.Db(), "SELECT COUNT(*) FROM AJSTA"), posted);
  EXPECT_EQ(Scalar(dir.Db(),
                   "SELECT COUNT(*) FROM MOCTK WHERE TK025='N' AND EXISTS (SELECT 1 FROM AJSTB "
                   "WHERE TB013=TK001 AND TB014=TK002)"),
            0);
  Outcome rerun = RunBatchhost("demo --dir " + Quote(dir.path.string()) + " --quiet");
  EXPECT_EQ(rerun.exitCode, 0) << rerun.output;
  EXPECT_EQ(Scalar(dir.Db(), "SELECT COUNT(*) FROM MOCTK WHERE TK025='N'"), 0);
}

TEST(OperatorDemo, RunLogPageShowsMasterDataAsText) {
  DemoDir dir;
  Outcome o = RunBatchhost("demo --dir " + Quote(dir.path.string()) + " --receipts 4");
  ASSERT_EQ(o.exitCode, 0) << o.output;
  // The first run created the installation and posted its receipts. Taking the postings back lets
  // the second run write a page with the altered supplier name, whose tag would format the text
  // and whose comment opener would hide the rest of the page.
  Exec(dir.Db(),
       "DELETE FROM AJSLA; DELETE FROM AJSTA; DELETE FROM AJSTB; UPDATE MOCTK SET TK025='N';"
       "UPDATE PURMA SET MA002='<b>PAID</b><!--';");
  const fs::path reportFile = dir.path / "report.json";
  o = RunBatchhost("demo --dir " + Quote(dir.path.string()) + " --report " + Quote(reportFile.string()));
  ASSERT_EQ(o.exitCode, 0) << o.output;
  const std::string page = ReadText(ReadJson(reportFile)["run_log"].get<std::string>());
  // A result of 0 from rfind with start 0 means that the page begins with this text. The character
  // set has to be declared at the top, before the browser reaches text outside ASCII.
  EXPECT_EQ(page.rfind("<HTML>\r\n<HEAD><META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=GBK\">"
                       "</HEAD>\r\n<BODY>\r\n",
                       0),
            0u)
      << page.substr(0, 300);
  // The raw tag must be absent and the escaped name present. The third check is needed because a
  // page that left the name out altogether would satisfy the first two.
  EXPECT_EQ(page.find("<b>PAID"), std::string::npos);
  EXPECT_EQ(page.find("<!--"), std::string::npos);
  EXPECT_NE(page.find("&lt;b&gt;PAID&lt;/b&gt;&lt;!--"), std::string::npos);
  EXPECT_NE(page.find("Commits: 4 Records, RollBacks: 0 Records"), std::string::npos);
}

TEST(OperatorDemo, ReusedFolderKeepsEditedProfiles) {
  DemoDir dir;
  ASSERT_EQ(RunBatchhost("demo --dir " + Quote(dir.path.string()) + " --receipts 1 --quiet").exitCode, 0);
  const fs::path profile = dir.path / "OrvaneS.ini";
  // Opened for appending, so the original lines stay and the section is added at the end. The file
  // is read back at once and compared character by character after the second call, which must not
  // write its defaults again.
  std::ofstream(profile, std::ios::app) << "[BATCH Setting]\r\nWEBPAGE=http://intranet.example/\r\n";
  const std::string edited = ReadText(profile);
  ASSERT_EQ(RunBatchhost("demo --dir " + Quote(dir.path.string()) + " --quiet").exitCode, 0);
  EXPECT_EQ(ReadText(profile), edited);
}

// ---- The set-up check ------------------------------------------------------------------

TEST(OperatorCheck, DemoInstallationPassesAndEachBreakageIsNamed) {
  struct Case {
    const char* name;
    const char* expected;  // nullptr: no problem
    // Breaks the installation in dir; returns the environment prefix of the call.
    std::function<std::string(const fs::path&)> breakIt;
  };
  auto sql = [](const char* statement) {
    // The inner function keeps a copy of the pointer, which stays valid because the statements are
    // string literals. The empty return value tells the loop below to use the normal registry
    // file.
    return [statement](const fs::path& d) {
      Exec(d / "data" / "DEMO.db", statement);
      return std::string();
    };
  };
  const Case kCases[] = {
      {"correct", nullptr, [](const fs::path&) { return std::string(); }},
      {"registry file missing", "problem: registry file: ",
       [](const fs::path& d) { return "ORVANE_REGISTRY=" + Quote((d / "none.reg").string()) + " "; }},
      {"OrvaneS.ini missing", "problem: OrvaneS.ini: ",
       [](const fs::path& d) {
         fs::remove(d / "OrvaneS.ini");
         return std::string();
       }},
      {"server folder missing", "problem: server folder: ",
       [](const fs::path& d) {
         std::string reg = ReadText(d / "registry.reg");
         const std::string from = "\"ServerPath\"=\"";
         // The text is inserted right after the opening quote, in front of the old path. The value
         // then keeps its form but leads to a folder that does not exist.
         reg.replace(reg.find(from) + from.size(), 0, "/nonexistent");
         std::ofstream(d / "registry.reg", std::ios::binary) << reg;
         return std::string();
       }},
      {"database not found", "problem: connection: ",
       [](const fs::path& d) {
         fs::rename(d / "data" / "DEMO.db", d / "data" / "OTHER.db");
         return std::string();
       }},
      {"a table missing", "problem: AJSTB: ", sql("DROP TABLE AJSTB")},
      {"no voucher category", "problem: AJSMB: no voucher category", sql("UPDATE AJSMB SET MB020='3'")},
      {"local currency row missing", "problem: CMSMF: the local currency NTD", sql("DELETE FROM CMSMF")},
      {"local currency empty", "problem: SYS003: ",
       [](const fs::path& d) {
         std::string ini = ReadText(d / "BrivoS.ini");
         // The 10 characters are the length of "SYS003=NTD", so the key stays in the file with
         // nothing behind it. This tests an empty setting, not a missing one.
         ini.replace(ini.find("SYS003=NTD"), 10, "SYS003=");
         std::ofstream(d / "BrivoS.ini", std::ios::binary) << ini;
         return std::string();
       }},
      {"run log folder not set", "problem: OrvaneS.ini [BATCH Setting] BATCHPath: no folder for the run logs",
       [](const fs::path& d) { return EditFile(d / "OrvaneS.ini", "BATCHPath=", "Unused="); }},
      {"run log folder not writable", "problem: OrvaneS.ini [BATCH Setting] BATCHPath: the run log folder ",
       [](const fs::path& d) {
         std::ofstream(d / "blocker") << "x";
         // The replacement ends with a new key X, which takes over the rest of the old line.
         // BATCHPath gets a path below a regular file, and the former folder name becomes the
         // value of X.
         return EditFile(d / "OrvaneS.ini", "BATCHPath=", "BATCHPath=" + (d / "blocker").string() + "/log\r\nX=");
       }},
      {"database type mistyped", "problem: OrvaneS.ini [DBE Setting] MainDBType: \"MSQL\" is none of",
       [](const fs::path& d) { return EditFile(d / "OrvaneS.ini", "MainDBType=MSSQL", "MainDBType=MSQL"); }},
      {"comment after a profile value", "problem: OrvaneS.ini [DBE Setting] MainDBName: the value \"DEMO",
       [](const fs::path& d) { return EditFile(d / "OrvaneS.ini", "MainDBName=DEMO", "MainDBName=DEMO   ; company"); }},
      {"comment after a Brivo value", "problem: BrivoS.ini SYS014: the value \"1",
       [](const fs::path& d) {
         // In these profiles the text after the semicolon is part of the value. The check must
         // therefore show the whole value and not silently read it as 1.
         return EditFile(d / "BrivoS.ini", "SYS014=1", "SYS014=1          ; standard costing");
       }},
      {"cost mode unknown", "problem: BrivoS.ini SYS014: the cost mode \"Y\" is neither",
       [](const fs::path& d) { return EditFile(d / "BrivoS.ini", "SYS014=1", "SYS014=Y"); }},
      {"accounting period table empty", "problem: ACTMH: no accounting period row", sql("DELETE FROM ACTMH")},
      {"account the chart lacks",
       "problem: AJSMB.MB006: the voucher category of receipt type 5901 names the account 1409",
       sql("UPDATE AJSMB SET MB006='1409' WHERE MB002='5901'")},
      {"daily log not writable", "problem: daily log: the daily log folder ",
       [](const fs::path& d) {
         std::ofstream(d / "blocker") << "x";
         // A prefix that is not empty replaces the default one, so the registry variable has to be
         // repeated here beside the log folder.
         return "ORVANE_REGISTRY=" + Quote((d / "registry.reg").string()) +
                " ORVANE_LOG_DIR=" + Quote((d / "blocker" / "log").string()) + " ";
       }},
      {"Brivo class not registered", "problem: BrivoS.Class1: ",
       [](const fs::path& d) {
         std::string reg = ReadText(d / "registry.reg");
         reg.erase(reg.find("[HKEY_CLASSES_ROOT"));
         std::ofstream(d / "registry.reg", std::ios::binary) << reg;
         return std::string();
       }},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // Every case gets a fresh installation, because the break functions do not undo their changes
    // and a second problem would blur the result.
    DemoDir dir;
    ASSERT_EQ(RunBatchhost("demo --dir " + Quote(dir.path.string()) + " --receipts 1 --quiet").exitCode, 0);
    std::string env = c.breakIt(dir.path);
    if (env.empty()) env = "ORVANE_REGISTRY=" + Quote((dir.path / "registry.reg").string()) + " ";
    // The prefix is ready-made shell text, while RunBatchhost expects pairs of name and value. The
    // command is therefore put together here and passed to env, which sets the variables for this
    // one call.
    const std::string command =
        "env " + env + Quote(BatchhostPath().string()) + " check --plugin " + Quote(Plugin().string());
    Outcome o;
    {
      FILE* pipe = popen((command + " 2>&1").c_str(), "r");
      ASSERT_NE(pipe, nullptr);
      char buf[4096];
      size_t n;
      while ((n = fread(buf, 1, sizeof buf, pipe)) > 0) o.output.append(buf, n);
      const int status = pclose(pipe);
      o.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    if (!c.expected) {
      EXPECT_EQ(o.exitCode, 0) << o.output;
      EXPECT_NE(o.output.find("no problem found"), std::string::npos) << o.output;
    } else {
      EXPECT_EQ(o.exitCode, 2) << o.output;
      // The expected text may be one of several lines. Some breakages cause further problems, and
      // those are allowed as long as the right one is named.
      EXPECT_NE(o.output.find(c.expected), std::string::npos) << o.output;
    }
  }
}

// Findings that do not keep a run from working are warnings: exit 0.
TEST(OperatorCheck, ReceiptsWithoutChangeCountAndAnOdbcSourceWithoutStepApiAreWarnedAbout) {
  DemoDir dir;
  ASSERT_EQ(RunBatchhost("demo --dir " + Quote(dir.path.string()) + " --receipts 3 --no-run --edition bde").exitCode,
            0);
  // Of the three receipts made by the demo, the one with this number keeps its change count. The
  // warning must therefore speak of 3 - 1 = 2 receipts, and --no-run above has kept them all
  // unposted.
  Exec(dir.Db(), "UPDATE MOCTK SET FLAG=NULL WHERE TK002<>'26120000001'");
  EditFile(dir.path / "odbc.ini", "StepAPI=1", "StepAPI=0");
  const std::vector<std::pair<std::string, std::string>> env = {
      {"ORVANE_REGISTRY", (dir.path / "registry.reg").string()},
      {"ODBCINI", (dir.path / "odbc.ini").string()},
      {"ODBCSYSINI", dir.path.string()}};
  Outcome o = RunBatchhost("check --plugin " + Quote((BuildDir() / "lib" / "bde" / "KPVX42S.so").string()), env);
  EXPECT_EQ(o.exitCode, 0) << o.output;
  EXPECT_NE(o.output.find("warning: MOCTK: 2 unposted receipts have no change count"), std::string::npos) << o.output;
  EXPECT_NE(o.output.find("[Vantor]: the SQLite data source has no StepAPI=1"), std::string::npos) << o.output;
  // The same environment is used with the other plug-in, so the faulty data source is still in
  // reach. The warning must depend on the edition being checked and not on the file alone.
  o = RunBatchhost("check --plugin " + Quote(Plugin().string()), env);
  EXPECT_EQ(o.exitCode, 0) << o.output;
  EXPECT_EQ(o.output.find("StepAPI"), std::string::npos) << "the current edition reaches no data source: " << o.output;
}

TEST(OperatorDemo, ReportOnAFullDiskIsToldAndExitsFive) {
  DemoDir dir;
  Outcome o = RunBatchhost("demo --dir " + Quote(dir.path.string()) + " --receipts 3 --report /dev/full");
  // All three receipts are posted and a run like that would end with 0, but the report that could
  // not be written turns the code into 5. The summary must still be printed, as it is then the
  // operator's record of the counts.
  EXPECT_EQ(o.exitCode, 5) << o.output;
  EXPECT_NE(o.output.find("the report /dev/full could not be written completely"), std::string::npos) << o.output;
  EXPECT_NE(o.output.find("selected 3 = committed 3"), std::string::npos) << o.output;
}

}  // namespace
}  // namespace orv::test
