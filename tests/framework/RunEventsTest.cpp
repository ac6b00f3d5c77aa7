// What the run template tells a host's event sink (run parameter 6): one
// outcome per record with its reason, refusals naming their check, a stop
// between records, the preview's undone work, and nothing of it without a sink.
#include <gtest/gtest.h>

#include <memory>

#include "orvane/framework/RunEvents.h"
#include "orvane/platform/Automation.h"
#include "orvane/platform/HostEvents.h"
#include "tests/framework/FwRunner.h"

namespace orv::test {
namespace {

namespace fs = std::filesystem;

// Records every call as "Method(arg|arg)" and answers the questions.
class TestSink : public AutomationObject {
 public:
  std::string mode = "run";
  int stopAfter = -1;  // StopRequested turns true after that many records
  std::vector<std::string> calls;
  int records = 0;

  Variant Invoke(const std::string& name, std::vector<Variant*>& args) override {
    if (name == host_events::kMode) return Variant(AnsiString(mode));
    if (name == host_events::kWantsDetails) return Variant(true);
    if (name == host_events::kStopRequested) return Variant(stopAfter >= 0 && records >= stopAfter);
    if (name == host_events::kRecordDone) {
      ++records;
      // key value, outcome, reason
      calls.push_back("Record(" + Text(args[1]->At(0)) + "|" + Text(*args[2]) + "|" + Text(*args[3]) + ")");
      return Variant();
    }
    std::string call = name + "(";
    for (size_t i = 0; i < args.size(); ++i) call += (i ? "|" : "") + Text(*args[i]);
    calls.push_back(call + ")");
    return Variant();
  }

  std::string Find(const std::string& prefix) const {
    for (const std::string& c : calls)
      if (c.rfind(prefix, 0) == 0) return c;
    return {};
  }
  std::vector<std::string> Records() const {
    std::vector<std::string> out;
    for (const std::string& c : calls)
      if (c.rfind("Record(", 0) == 0) out.push_back(c);
    return out;
  }

 private:
  static std::string Text(const Variant& v) {
    try {
      return v.IsArray() ? "[array]" : v.AsString();
    } catch (...) {
      return "?";
    }
  }
};

// The runner's parameters with the sink as element 6.
RunResult RunWithSink(TFwRunner& runner, const RunSpec& spec, const std::shared_ptr<TestSink>& sink) {
  Variant six = TFwRunner::Params(spec);
  std::vector<Variant> elements;
  for (int i = 0; i <= 5; ++i) elements.push_back(six.At(i));
  elements.emplace_back(std::shared_ptr<AutomationObject>(sink));
  runner.Run(spec);  // a first run without a sink: nothing is asked
  runner.Controller().Execute(Variant::ArrayOf(elements));
  return runner.Result();
}

TEST(RunEvents, EveryRecordEndsWithOneOutcomeAndItsReason) {
  Installation inst;
  TFwRunner runner(inst);
  runner.SetRecords({{"a", "ok"},
                     {"b", "raise"},
                     {"c", "errflag"},
                     {"d", "skip"},
                     {"<null>", "ok"},
                     {"e", "raise-before"},
                     {"f", "raise-after"},
                     {"g", "again"},
                     {"h", "errflag-raise"},
                     {"i", "ok"},
                     {"j", "locked"}});
  auto sink = std::make_shared<TestSink>();
  RunSpec spec;
  spec.keyFields = "K";
  RunResult r = RunWithSink(runner, spec, sink);
  const std::vector<std::string> expected = {
      "Record(a|committed|)",
      "Record(b|rolled back|record failed)",
      "Record(c|skipped|the job turned the record back (ErrorFlag))",
      "Record(d|skipped|turned away by BeforeOneBatch)",
      "Record(|skipped|a key column (K) is empty)",
      "Record(e|rolled back|before one failed)",
      "Record(f|committed|)",
      "Record(g|committed|)",  // handed to the hooks twice, one outcome
      "Record(h|rolled back|record failed after setting ErrorFlag)",
      "Record(i|committed|)",                  // the flag of h does not roll i back
      "Record(j|skipped|database is locked)",  // a lock is no fault of the record: the next run posts it
  };
  EXPECT_EQ(sink->Records(), expected);
  EXPECT_EQ(sink->Find("RecordsSelected"), "RecordsSelected(11)");
  EXPECT_EQ(sink->Find("Warning"), "Warning(f: committed, then after one failed)");
  // g was handed back once by the run before (the job remembers it): committed once here.
  EXPECT_EQ(sink->Find("RunEnded"), "RunEnded(4|3)");
  EXPECT_NE(sink->Find("RunStarted(FwTest|"), "");
  // The page and the result are those of a run without a sink.
  EXPECT_EQ(r.text, "Commits: 4 Records, RollBacks: 3 Records; ");
  // The daily log holds each reason with the run's key.
  const std::string daily = ReadFileBytes(TRunEvents::DailyLogFile());
  EXPECT_NE(daily.find("FwTest Q1/T1 b rolled back: record failed"), std::string::npos);
}

TEST(RunEvents, RefusalsNameTheirCheck) {
  struct Case {
    const char* name;
    RunSpec spec;
    const char* refusal;
  };
  RunSpec noUser;
  noUser.user = "";
  RunSpec badParams;
  badParams.flags = "badparams";
  RunSpec badName;
  badName.database = "DEMO;X";
  RunSpec noSql;
  noSql.mode = "nosql";
  const Case kCases[] = {
      {"session", noUser, "RunRefused(session (CheckSession)|No UserID !!;)"},
      {"job parameters", badParams,
       "RunRefused(run options (CheckParams)|the job's run options are missing or cannot be read)"},
      {"database name", badName, "RunRefused(database name (run parameter 4)|Invalid DataBaseName, Batch Not Run !!)"},
      {"no statement", noSql, "RunRefused(main query|the job gave the record loop no statement)"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Installation inst;
    TFwRunner runner(inst);
    runner.SetRecords({{"a", "ok"}});
    auto sink = std::make_shared<TestSink>();
    RunWithSink(runner, c.spec, sink);
    EXPECT_EQ(sink->Find("RunRefused"), c.refusal);
  }
}

TEST(RunEvents, StopEndsTheLoopBetweenRecords) {
  Installation inst;
  TFwRunner runner(inst);
  runner.SetRecords({{"a", "ok"}, {"b", "ok"}, {"c", "ok"}, {"d", "ok"}});
  auto sink = std::make_shared<TestSink>();
  sink->stopAfter = 2;
  RunResult r = RunWithSink(runner, {}, sink);
  EXPECT_EQ(sink->Records().size(), 2u);
  EXPECT_EQ(sink->Find("RunStopped"), "RunStopped(2)");
  EXPECT_EQ(r.text, "Commits: 2 Records, RollBacks: 0 Records; ");
  EXPECT_TRUE(fs::exists(inst.LogDir() / "Q1T1.htm"));
  EXPECT_NE(runner.Events().find("AfterBatch"), std::string::npos);
}

TEST(RunEvents, PreviewUndoesTheRecordsAndNamesItsPage) {
  Installation inst;
  TFwRunner runner(inst);
  runner.SetRecords({{"a", "ok"}, {"b", "raise"}, {"c", "ok"}});
  auto sink = std::make_shared<TestSink>();
  sink->mode = "preview";
  inst.Exec("DELETE FROM FWOUT");
  // RunWithSink runs once without a sink first; undo that run's work.
  Variant six = TFwRunner::Params({});
  std::vector<Variant> elements;
  for (int i = 0; i <= 5; ++i) elements.push_back(six.At(i));
  elements.emplace_back(std::shared_ptr<AutomationObject>(sink));
  runner.Run({});
  inst.Exec("DELETE FROM FWOUT");
  runner.Controller().Execute(Variant::ArrayOf(elements));
  // Without key columns a record is named by its ordinal.
  const std::vector<std::string> expected = {"Record(1|committed|)", "Record(2|rolled back|record failed)",
                                             "Record(3|committed|)"};
  EXPECT_EQ(sink->Records(), expected);
  EXPECT_EQ(inst.Count("FWOUT"), 0);
  EXPECT_TRUE(fs::exists(inst.LogDir() / "Q1T1.preview.htm"));
  EXPECT_EQ(runner.Result().text, "Commits: 2 Records, RollBacks: 1 Records; ");
}

TEST(RunEvents, SetUpCheckReportsWhatIsMissingAndRunsNothing) {
  Installation inst;
  TFwRunner runner(inst);
  runner.SetRecords({{"a", "ok"}});
  inst.Exec("DROP TABLE MSGCHT");
  auto sink = std::make_shared<TestSink>();
  sink->mode = "check";
  Variant six = TFwRunner::Params({});
  std::vector<Variant> elements;
  for (int i = 0; i <= 5; ++i) elements.push_back(six.At(i));
  elements.emplace_back(std::shared_ptr<AutomationObject>(sink));
  runner.Run({});  // creates the controller
  runner.Events();
  inst.Exec("DELETE FROM FWOUT");
  runner.Controller().Execute(Variant::ArrayOf(elements));
  EXPECT_NE(sink->Find("Problem(MSGCHT|"), "") << ::testing::PrintToString(sink->calls);
  EXPECT_EQ(runner.Events().find("Before:"), std::string::npos);
  EXPECT_EQ(inst.Count("FWOUT"), 0);
}

}  // namespace
}  // namespace orv::test
