// The host's own rules without a run: named run options onto positions,
// calendar dates, exit codes from counts, balance of a voucher, the report's
// JSON form of run parameters.
#include <gtest/gtest.h>

#include "host/ExitCodes.h"
#include "host/JobOptions.h"
#include "host/ParamsJson.h"
#include "host/RunReport.h"
#include "host/StopSignals.h"

#include <signal.h>

namespace orv::host {
namespace {

TEST(JobOptions, FlagsFillTheirPositions) {
  JobOptionFlags f;
  f.voucherType = "JV";
  f.receiptTypes = "5901..5903";
  f.receiptNos = "R1, R3";
  f.receiptDates = "20261101";
  f.voucherTa017 = "T";
  f.noRunLog = true;
  const Variant o = RunOptionsFromJobFlags(f);
  EXPECT_EQ(JsonText(VariantToJson(o)),
            R"(["",{"range":["5901","5903"]},{"list":["R1","R3"]},{"range":["20261101","20261101"]},"",["1"],"JV","","T","N",""])");
  // The framework's run-log switch is the second-to-last element.
  EXPECT_EQ(o.HighBound(1), 10);

  JobOptionFlags run;
  run.voucherType = "JV";
  run.voucherDate = "20261231";  // implies --date-source run
  EXPECT_EQ(JsonText(VariantToJson(RunOptionsFromJobFlags(run))),
            R"(["","","","","",["0"],"JV","20261231","","",""])");

  // A voucher date beside receipt dates dates the vouchers no receipt dates.
  JobOptionFlags gathered;
  gathered.voucherType = "JV";
  gathered.dateSource = "receipt";
  gathered.voucherDate = "20261231";
  gathered.receiptTypes = "5902";  // exactly 5902, not "from 5902 on"
  EXPECT_EQ(JsonText(VariantToJson(RunOptionsFromJobFlags(gathered))),
            R"(["",{"range":["5902","5902"]},"","","",["1"],"JV","20261231","","",""])");
}

TEST(JobOptions, CalendarDates) {
  const std::pair<const char*, bool> kCases[] = {
      {"20261231", true},  {"20240229", true},  {"20230229", false}, {"19000229", false}, {"20000229", true},
      {"20261301", false}, {"20260100", false}, {"2026123", false},  {"2026-12-1", false}, {"", false},
      {"20260431", false}, {"00010101", true},
  };
  for (const auto& [text, ok] : kCases) EXPECT_EQ(IsCalendarDate(text), ok) << text;
}

TEST(ExitCodes, FromTheCountsAndTheOutcome) {
  struct Case {
    const char* name;
    bool raised;
    bool refused;
    int committed, rolledBack, skipped;
    int fwCommits, fwRollbacks;
    int signal;
    int expected;
  };
  const Case kCases[] = {
      {"all committed", false, false, 5, 0, 0, -1, -1, 0, 0},
      {"nothing to do", false, false, 0, 0, 0, 0, 0, 0, 0},
      {"some rolled back", false, false, 4, 1, 0, -1, -1, 0, 3},
      {"some skipped", false, false, 4, 0, 1, -1, -1, 0, 3},
      {"none posted", false, false, 0, 3, 2, -1, -1, 0, 4},
      {"refused", false, true, 0, 0, 0, 0, 0, 0, 4},
      {"refused, then raised", true, true, 0, 0, 0, -1, -1, 0, 4},
      {"raised", true, false, 2, 0, 0, -1, -1, 0, 1},
      {"single step rolled back", false, false, 0, 0, 0, 0, 1, 0, 4},
      {"single step partly", false, false, 0, 0, 0, 1, 1, 0, 3},
      {"SIGINT", false, false, 2, 0, 0, -1, -1, 2, 130},
      {"SIGTERM over a refusal", false, true, 0, 0, 0, -1, -1, 15, 143},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    RunOutcome outcome;
    outcome.raised = c.raised;
    RunTally t;
    if (c.refused) t.refusals.emplace_back("check", "message");
    t.committed = c.committed;
    t.rolledBack = c.rolledBack;
    t.skipped = c.skipped;
    t.frameworkCommits = c.fwCommits;
    t.frameworkRollbacks = c.fwRollbacks;
    EXPECT_EQ(ExitCodeOf(outcome, t, c.signal), c.expected);
  }
}

TEST(VoucherBalance, DebitCreditAndHeaderTotals) {
  struct Case {
    double debit, credit;
    std::vector<double> header;
    bool balanced;
  };
  const Case kCases[] = {
      {117, 117, {117, 117, 117}, true},
      {117, 117, {-117, -117, -117}, true},  // a return's totals carry the minus sign
      {117, 100, {117, 117, 117}, false},
      {117, 117, {117, 100, 117}, false},
      {0.1 + 0.2, 0.3, {0.3}, true},
      {117, 117.000001, {117}, false},
  };
  for (const Case& c : kCases) {
    VoucherFigures v;
    v.debit = c.debit;
    v.credit = c.credit;
    v.headerTotals = c.header;
    EXPECT_EQ(v.Balanced(), c.balanced) << c.debit << " " << c.credit;
  }
}

TEST(ReportJson, RunParametersInTheirJsonForm) {
  const std::string text = R"(["Q1","DEMO","DS",["",{"range":["a","b"]},{"list":["R1"]},1,null,true,2.5],"DEMO","T"])";
  EXPECT_EQ(JsonText(VariantToJson(ParamsFromJsonText(text))), text);
}


// A signal after the run returned (also a second one) must not kill the
// process before its summary: it only decides the exit code.
TEST(StopSignals, ASignalAfterTheRunOnlyMarksTheExitCode) {
  { StopSignals during; }  // a run came and went
  EXPECT_EQ(ExitCodeAfterRun(3), 3);
  ASSERT_EQ(raise(SIGTERM), 0);
  ASSERT_EQ(raise(SIGTERM), 0);  // the process is still here
  EXPECT_EQ(StopSignals::Received().load(), SIGTERM);
  EXPECT_EQ(ExitCodeAfterRun(0), 143);
  { StopSignals next; }  // the next run starts unsignalled
  EXPECT_EQ(ExitCodeAfterRun(0), 0);
}

}  // namespace
}  // namespace orv::host
