// The host's own rules without a run: named run options onto positions,
// calendar dates, exit codes from counts, balance of a voucher, the report's
// JSON form of run parameters.
#include <gtest/gtest.h>

#include "host/ExitCodes.h"
#include "host/JobOptions.h"
#include "host/ParamsJson.h"
#include "host/RunReport.h"
#include "host/StopSignals.h"
#include "tests/host/HostTestSupport.h"

#include <signal.h>

#include <optional>
#include <stdexcept>

namespace orv::host {
namespace {

// The voucher-draft job's own description, as its build writes it beside the plug-in.
JobOptionSpec VoucherJobOptions() {
  const std::string plugin = orv::test::Plugin().string();
  // A fatal ASSERT needs a function returning void, so a missing description is thrown instead.
  // GoogleTest reports the exception as a failure of the calling test, and the message names the
  // file that FileFor derives from the plug-in's path.
  std::optional<JobOptionSpec> spec = JobOptionSpec::ForPlugin(plugin);
  if (!spec) throw std::runtime_error("no " + JobOptionSpec::FileFor(plugin));
  return *spec;
}

TEST(JobOptions, FlagsFillTheirPositions) {
  const JobOptionSpec spec = VoucherJobOptions();
  const Variant o = spec.RunOptions({{"voucher-type", "JV"},
                                     {"receipt-types", "5901..5903"},
                                     {"receipt-nos", "R1, R3"},
                                     {"receipt-dates", "20261101"},
                                     {"voucher-ta017", "T"},
                                     {"no-run-log", ""}});
  // The array is read by position from 0: types at 1, numbers at 2, dates at 3, the date source at
  // 5, the voucher type at 6, voucher-ta017 at 8 and the run-log switch at 9. A flag that was not
  // given leaves "" in its place. The single date becomes a range with equal bounds, and the blank
  // after the comma in "R1, R3" is dropped.
  EXPECT_EQ(
      JsonText(VariantToJson(o)),
      R"(["",{"range":["5901","5903"]},{"list":["R1","R3"]},{"range":["20261101","20261101"]},"",["1"],"JV","","T","N",""])");
  // The framework's run-log switch is the second-to-last element.
  EXPECT_EQ(o.HighBound(1), 10);

  // --voucher-date implies --date-source run.
  EXPECT_EQ(JsonText(VariantToJson(spec.RunOptions({{"voucher-type", "JV"}, {"voucher-date", "20261231"}}))),
            R"(["","","","","",["0"],"JV","20261231","","",""])");

  // A voucher date beside receipt dates dates the vouchers no receipt dates;
  // one value selects exactly it, not "from 5902 on".
  EXPECT_EQ(JsonText(VariantToJson(spec.RunOptions({{"voucher-type", "JV"},
                                                    {"date-source", "receipt"},
                                                    {"voucher-date", "20261231"},
                                                    {"receipt-types", "5902"}}))),
            R"(["",{"range":["5902","5902"]},"","","",["1"],"JV","20261231","","",""])");
}

// What a description may say, and what it may not.
TEST(JobOptions, DescriptionsAreReadAndChecked) {
  // Four run options mean positions 0 to 3, of which this description names 1 and 2. The other two
  // must come out as "". The "lower-bound" setting keeps a single vendor as a plain value, where
  // the voucher job turns one value into a range with two equal bounds.
  const JobOptionSpec own = JobOptionSpec::FromJsonText(
      R"({"format": "orvane job options 1", "job": "X", "run_options": 4, "options": [
          {"name": "vendors", "position": 1, "shape": "selection", "one_value": "lower-bound", "help": "vendors"},
          {"name": "mode", "position": 2, "shape": "choice", "default": "a",
           "choices": [{"value": "a", "maps_to": "A"}, {"value": "b", "maps_to": ["B", 2]}, {"value": "c", "maps_to": null}]}]})",
      "x.json");
  EXPECT_EQ(JsonText(VariantToJson(own.RunOptions({{"vendors", "V1"}}))), R"(["","V1","A",""])");
  // A choice may map to a whole array, which lands as one nested element with its string and
  // number types kept. The vendors flag is absent here, so position 1 stays empty, while in the
  // call before the absent mode took its default a and produced "A".
  EXPECT_EQ(JsonText(VariantToJson(own.RunOptions({{"mode", "b"}}))), R"(["","",["B",2],""])");
  try {
    own.RunOptions({{"mode", "d"}});
    ADD_FAILURE() << "no error";
  } catch (const EParamsError& e) {
    EXPECT_STREQ(e.what(), "--mode: \"d\" is none of a, b, c");
  }
  EXPECT_NE(own.Help().find("  --vendors                    vendors\n"), std::string::npos) << own.Help();

  // Each pair holds a description and a fragment its error must contain. With 3 run options the
  // valid positions are 0 to 2, so position 3 is the first one outside. The last entry is broken
  // JSON, where just the source name given to FromJsonText is expected.
  const std::pair<const char*, const char*> kBad[] = {
      {R"({"format": "other"})", "not a job option description"},
      {R"({"format": "orvane job options 1", "run_options": 3, "options": [{"name": "a", "position": 3, "shape": "value"}]})",
       "position 3 is outside the 3 run options"},
      {R"({"format": "orvane job options 1", "run_options": 3, "options": [{"name": "a", "position": 1, "shape": "range"}]})",
       "the shape \"range\" is none of"},
      {R"({"format": "orvane job options 1", "run_options": 3, "options": [{"name": "a", "position": 1, "shape": "value"},
          {"name": "b", "position": 1, "shape": "value"}]})",
       "taken by a"},
      {R"({"format": "orvane job options 1", "run_options": 3, "options": [{"name": "a", "position": 1, "shape": "date",
          "required_when": {"z": "1"}}]})",
       "names an unknown option z"},
      {"{", "x.json: "},
  };
  for (const auto& [json, message] : kBad) {
    SCOPED_TRACE(json);
    try {
      JobOptionSpec::FromJsonText(json, "x.json");
      ADD_FAILURE() << "accepted";
    } catch (const EParamsError& e) {
      EXPECT_NE(std::string(e.what()).find(message), std::string::npos) << e.what();
    }
  }
}

TEST(JobOptions, CalendarDates) {
  // The leap-year rule decides four cases: 2024 divides by 4, 2023 does not, 1900 divides by 100
  // but not by 400, and 2000 divides by 400. The others cover month 13, day 0, 31 April, a missing
  // digit, dashes and the empty text.
  const std::pair<const char*, bool> kCases[] = {
      {"20261231", true},   {"20240229", true},  {"20230229", false}, {"19000229", false},
      {"20000229", true},   {"20261301", false}, {"20260100", false}, {"2026123", false},
      {"2026-12-1", false}, {"", false},         {"20260431", false}, {"00010101", true},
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
  // In the rows with -1 as framework counts the record counts decide, while the two single-step
  // rows have no record counts and get 4 for 0 commits with 1 rollback and 3 for 1 and 1. A
  // refusal outranks a raised error (4, not 1), and a signal outranks both as 128 plus its number:
  // 128 + 2 = 130, 128 + 15 = 143.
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
  // In binary floating point 0.1 + 0.2 is not exactly 0.3, so Balanced needs a tolerance, yet a
  // difference of 0.000001 must still count as unbalanced. One header total that deviates, the 100
  // among the three, is enough to fail the voucher. The number of header totals may vary.
  const Case kCases[] = {
      {117, 117, {117, 117, 117}, true},
      {117, 117, {-117, -117, -117}, true},  // a return's totals carry the minus
                                             // sign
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
  // The text has no blanks because it is both the input and the expected output. The round trip
  // must keep the range and list objects, the empty string, null, true, and the difference between
  // 1 and 2.5.
  const std::string text = R"(["Q1","DEMO","DS",["",{"range":["a","b"]},{"list":["R1"]},1,null,true,2.5],"DEMO","T"])";
  EXPECT_EQ(JsonText(VariantToJson(ParamsFromJsonText(text))), text);
}

// A signal after the run returned (also a second one) must not kill the
// process before its summary: it only decides the exit code.
TEST(StopSignals, ASignalAfterTheRunOnlyMarksTheExitCode) {
#ifdef _WIN32
  GTEST_SKIP() << "raise() reaches only the C library's signal table on Windows; a stop arrives there as a console "
                  "event (SetConsoleCtrlHandler)";
#endif
  { StopSignals during; }  // a run came and went
  EXPECT_EQ(ExitCodeAfterRun(3), 3);
  // raise returns after the handler has run, so no waiting is needed before the checks below. The
  // handling must outlast the StopSignals object above, since the default action of SIGTERM would
  // end the test process right here.
  ASSERT_EQ(raise(SIGTERM), 0);
  ASSERT_EQ(raise(SIGTERM), 0);  // the process is still here
  EXPECT_EQ(StopSignals::Received().load(), SIGTERM);
  // The mark replaces even a successful result: 0 becomes 128 + 15 = 143. Constructing the next
  // StopSignals clears it, which is why the same call gives 0 at the end.
  EXPECT_EQ(ExitCodeAfterRun(0), 143);
  { StopSignals next; }  // the next run starts unsignalled
  EXPECT_EQ(ExitCodeAfterRun(0), 0);
}

}  // namespace
}  // namespace orv::host
