// The record loop: one transaction per record, the job's flags, failures that
// cost one record, and what each path leaves in the result and the run log.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "orvane/platform/Paths.h"
#include "tests/framework/FwRunner.h"

namespace orv::test {
namespace {

// The run's own lines of the page: those between the header's rule and the
// closing rule.
std::vector<std::string> RunLines(const std::string& page) {
  // Splits the page at each CRLF, then keeps what lies between the two rule lines. A last line
  // without CRLF still counts, and an empty page gives no lines.
  std::vector<std::string> lines;
  size_t pos = 0;
  while (pos < page.size()) {
    size_t end = page.find("\r\n", pos);
    if (end == std::string::npos) end = page.size();
    lines.push_back(page.substr(pos, end - pos));
    // Steps over both bytes of the CRLF. After an unterminated last line this goes past the end,
    // which also stops the loop.
    pos = end + 2;
  }
  // Must match the page's rule exactly, 69 characters, or no line is ever taken as the run's own.
  const std::string rule(69, '=');
  std::vector<std::string> body;
  bool inside = false;
  for (const auto& line : lines) {
    if (line == rule) {
      // The second rule ends the body, so the result text and the page's closing tags stay out of
      // the comparison.
      if (inside) break;
      inside = true;
      continue;
    }
    if (inside) body.push_back(line);
  }
  return body;
}

// Puts the lines into one string to compare: "Commit !!" and "RollBack !!" become "Commit
// !!|RollBack !!", and no lines become "". Empty lines at the start add no separator.
std::string Joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const auto& l : lines) out += (out.empty() ? "" : "|") + l;
  return out;
}

// Each case checks the same run from four sides: result text, order of hooks, keys left in the
// table and lines on the page. They can differ: a record turned back by ErrorFlag runs all its
// hooks, yet changes neither counter and leaves no log line.
TEST(RecordLoop, PathsThroughTheHooks) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> records;
    const char* mode;
    // Comma-separated columns. One empty value among them is enough to skip the record before
    // BeforeOneBatch: with "K,ACT", record a has a key but no ACT and leaves no event.
    const char* keyFields;
    const char* flags;
    const char* events;  // after the setup chain
    const char* text;
    // Keys whose work stayed, one for each commit: a record handed over twice shows as "a,a,b" and
    // makes three commits out of two records.
    const char* committed;
    const char* logLines;
  };
  // SysText is a call, so the cases cannot hold this text as a literal. The "empty" case leaves
  // its text and log fields blank and has them filled in by the loop below.
  const std::string noInfo = SysText("无符合的信息!!") + "; ";
  const Case kCases[] = {
      {"empty main query: BeforeBatch yes, AfterBatch no", {}, "empty", "", "", "BeforeBatch;", "", "", ""},
      {"BeforeOneBatch false",
       {{"a", "skip"}, {"b", "ok"}},
       "loop",
       "",
       "",
       "BeforeBatch;Before:a;Before:b;Do:b;After:b;AfterBatch;",
       "Commits: 1 Records, RollBacks: 0 Records; ",
       "b",
       "Commit !!"},
      {"ErrorFlag rolls back uncounted",
       {{"a", "errflag"}, {"b", "ok"}},
       "loop",
       "",
       "",
       "BeforeBatch;Before:a;Do:a;After:a;Before:b;Do:b;After:b;AfterBatch;",
       "Commits: 1 Records, RollBacks: 0 Records; ",
       "b",
       "Commit !!"},
      {"raising DoOneBatch is counted and the loop goes on",
       {{"a", "raise"}, {"b", "ok"}},
       "loop",
       "",
       "",
       "BeforeBatch;Before:a;Do:a;After:a;Before:b;Do:b;After:b;AfterBatch;",
       "Commits: 1 Records, RollBacks: 1 Records; ",
       "b",
       "RollBack !!|Commit !!"},
      {"AfterOneBatch raising after the commit",
       {{"a", "raise-after"}, {"b", "ok"}},
       "loop",
       "",
       "",
       "BeforeBatch;Before:a;Do:a;After:a;Before:b;Do:b;After:b;AfterBatch;",
       "Commits: 2 Records, RollBacks: 0 Records; ",
       "a,b",
       "Commit !!|BeforeOneBatch or AfterOneBatch Error!!|Commit !!"},
      {"BeforeOneBatch raising",
       {{"a", "raise-before"}, {"b", "ok"}},
       "loop",
       "",
       "",
       "BeforeBatch;Before:a;Before:b;Do:b;After:b;AfterBatch;",
       "Commits: 1 Records, RollBacks: 0 Records; ",
       "b",
       "BeforeOneBatch or AfterOneBatch Error!!|Commit !!"},
      {"AdvanceRecord false hands the record over again",
       {{"a", "again"}, {"b", "ok"}},
       "loop",
       "",
       "",
       "BeforeBatch;Before:a;Do:a;After:a;Before:a;Do:a;After:a;Before:b;Do:b;After:b;AfterBatch;",
       "Commits: 3 Records, RollBacks: 0 Records; ",
       "a,a,b",
       "Commit !!|Commit !!|Commit !!"},
      {"records with an empty key are skipped",
       {{"  ", "ok"}, {"b", "ok"}, {"<null>", "ok"}},
       "loop",
       "K",
       "",
       "BeforeBatch;Before:b;Do:b;After:b;AfterBatch;",
       "Commits: 1 Records, RollBacks: 0 Records; ",
       "b",
       "Commit !!"},
      {"two key fields",
       {{"a", ""}, {"b", "ok"}},
       "loop",
       "K,ACT",
       "",
       "BeforeBatch;Before:b;Do:b;After:b;AfterBatch;",
       "Commits: 1 Records, RollBacks: 0 Records; ",
       "b",
       "Commit !!"},
      {"CountCommits left false",
       {{"a", "ok"}, {"b", "ok"}},
       "loop",
       "",
       "nocount",
       "BeforeBatch;Before:a;Do:a;After:a;Before:b;Do:b;After:b;AfterBatch;",
       "Commits: 0 Records, RollBacks: 0 Records; ",
       "a,b",
       ""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // A new installation for each case, so keys and pages of one case cannot show up in the next.
    Installation inst;
    TFwRunner runner(inst);
    runner.SetRecords(c.records);
    RunSpec spec;
    spec.mode = c.mode;
    spec.keyFields = c.keyFields;
    spec.flags = c.flags;
    RunResult r = runner.Run(spec);
    std::string text = c.text;
    std::string logLines = c.logLines;
    // Compared as a std::string, since == on two const char* would compare addresses.
    if (std::string(c.mode) == "empty") {
      text = noInfo + "Commits: 0 Records, RollBacks: 0 Records; ";
      logLines = noInfo;  // the whole result text at that moment
    }
    EXPECT_EQ(r.text, text);
    EXPECT_EQ(runner.Events(), "ReadRunOptions;CheckParams;PrepareBatch;" + std::string(c.events));
    EXPECT_EQ(runner.Committed(), c.committed);
    // The page is named after the run's queue and tag, Q1 and T1.
    EXPECT_EQ(Joined(RunLines(ReadFileBytes(inst.LogDir() / "Q1T1.htm"))), logLines);
  }
}

// A rollback that fails drops the session, so the record's work can never be
// committed; the session is opened anew and the loop goes on with the next
// record, which is counted as usual. Each record's reason is kept.
TEST(RecordLoop, FailedRollbackReconnectsAndTheLoopGoesOn) {
  Installation inst;
  TFwRunner runner(inst);
  // c follows the failed rollback to prove that the new session can commit, and d that an ordinary
  // rollback works on it too.
  runner.SetRecords({{"a", "ok"}, {"b", "rollback-fails"}, {"c", "ok"}, {"d", "raise"}});
  RunSpec spec;
  spec.flags = "reasons";
  RunResult r = runner.Run(spec);
  // b counts as rolled back although its rollback failed: a and c make two commits, b and d two
  // rollbacks.
  EXPECT_EQ(r.text, "Commits: 2 Records, RollBacks: 2 Records; ");
  EXPECT_EQ(runner.Committed(), "a,c");
  EXPECT_EQ(Joined(RunLines(ReadFileBytes(inst.LogDir() / "Q1T1.htm"))),
            "Commit !!|reason: |RollBack !!|reason: record failed; the rollback failed: not authorized; "
            "the session was opened anew|Commit !!|reason: |RollBack !!|reason: record failed");
}

// A lock that another session holds costs each record its transaction after
// the capped wait, with "database is locked" as the reason; the run goes on.
TEST(RecordLoop, LockHeldElsewhereIsTheRecordsReason) {
  Installation inst;
  // Both records wait for the lock, so a low limit keeps the test short.
  inst.SetServerProfileValue("DBE Setting", "MainCommandTimeOut", "1");
  TFwRunner runner(inst);
  runner.SetRecords({{"a", "ok"}, {"b", "ok"}});
  runner.Run({});  // the company database is in WAL mode from now on
  // The first run committed a and b. Without this they would still be there when the test expects
  // no committed keys.
  inst.Exec("DELETE FROM FWOUT");
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(PathToUtf8(inst.DatabaseFile()).c_str(), &other), SQLITE_OK);
  // IMMEDIATE takes the write lock at once, without a write. In WAL mode others can still read, so
  // the main query delivers its records and only their transactions fail.
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  RunSpec spec;
  spec.flags = "reasons";
  RunResult r = runner.Run(spec);
  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  // Neither counter moves, as no record got as far as a commit or a counted rollback.
  EXPECT_EQ(r.text, "Commits: 0 Records, RollBacks: 0 Records; ");
  const std::string lines = Joined(RunLines(ReadFileBytes(inst.LogDir() / "Q1T1.htm")));
  // A lock is logged with the line used for failing hooks, not with "RollBack !!", and here the
  // reason comes before that line.
  EXPECT_EQ(lines,
            "reason: database is locked|BeforeOneBatch or AfterOneBatch Error!!|"
            "reason: database is locked|BeforeOneBatch or AfterOneBatch Error!!");
  EXPECT_EQ(runner.Committed(), "");
}

// Unlike a main query that finds no records, one without a statement ends the run before
// BeforeBatch, so only the setup chain appears in the events.
TEST(RecordLoop, MainQueryWithoutStatement) {
  Installation inst;
  TFwRunner runner(inst);
  RunSpec spec;
  spec.mode = "nosql";
  RunResult r = runner.Run(spec);
  const std::string message = SysText("未指定SQL命令") + "; ";
  EXPECT_EQ(r.text, message + "Commits: 0 Records, RollBacks: 0 Records; ");
  EXPECT_EQ(runner.Events(), "ReadRunOptions;CheckParams;PrepareBatch;");
  // The log line is the result text as it stood before the summary was added, separator included.
  EXPECT_EQ(Joined(RunLines(ReadFileBytes(inst.LogDir() / "Q1T1.htm"))), message);
}

TEST(RecordLoop, MissingKeyColumnEndsTheRun) {
  Installation inst;
  TFwRunner runner(inst);
  runner.SetRecords({{"a", "ok"}});
  RunSpec spec;
  // K exists and NOSUCH does not, so one unknown column is enough to end the run.
  spec.keyFields = "K,NOSUCH";
  EXPECT_THROW(runner.Run(spec), std::exception);
  // Run threw and returned nothing, so the result is read from the runner. The summary is there
  // even so, with both counts at zero.
  EXPECT_EQ(runner.Result().text, "Commits: 0 Records, RollBacks: 0 Records; ");
  // The record itself is valid; the missing column stops the run before its work is committed.
  EXPECT_EQ(runner.Committed(), "");
}

}  // namespace
}  // namespace orv::test
