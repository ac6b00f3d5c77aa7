// The host's event sink: the automation object batchhost hands each run as
// run parameter 6 (orvane/platform/HostEvents.h). It answers the run's questions
// (mode, details, stop) and tallies what the run tells: refusals, warnings,
// every record's outcome, the vouchers written; each record goes on to the
// run report as it arrives.
#pragma once

#include <atomic>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "host/RunReport.h"
#include "orvane/platform/Automation.h"

namespace orv::host {

// What a run told its host (texts UTF-8).
struct RunTally {
  bool heard = false;                                         // the plug-in spoke to the sink at all
  std::vector<std::pair<std::string, std::string>> refusals;  // check, message
  std::vector<std::string> warnings;
  std::vector<std::pair<std::string, std::string>> problems;  // subject, message (set-up check)
  int selected = 0;
  int committed = 0, rolledBack = 0, skipped = 0;
  bool stopped = false;
  int left = 0;                                        // records the stop left untouched
  int frameworkCommits = -1, frameworkRollbacks = -1;  // the framework's own counts (RunEnded)
  std::string runLogFile, dailyLogFile;
  // The daily log could not be written at the run's start (its reason in
  // dailyLogProblem); the reasons then went to the report or standard error.
  bool dailyLogWritable = true;
  std::string dailyLogProblem;
  bool reasonsOnStderr = false;
  RunTotals totals;
  int Records() const { return committed + rolledBack + skipped; }
};

struct SinkOptions {
  std::string mode = "run";                         // "run", "preview", "check"
  bool details = false;                             // ask the job for its vouchers
  const std::atomic<int>* stopSignal = nullptr;     // non-zero: stop after the current record
  ReportWriter* report = nullptr;                   // records go here as they arrive
  std::vector<VoucherFigures>* vouchers = nullptr;  // and the vouchers here
  // Where the sink says that the daily log cannot be written, and where the
  // reasons go then when no report takes them; nullptr: nowhere.
  std::ostream* err = nullptr;
};

// Whether a line can be appended to `file` (its folder made when missing);
// the reason when not. Leaves no file behind that was not there.
bool CanAppendTo(const std::string& file, std::string& why);

class RunSink : public DispatchObject {
 public:
  explicit RunSink(SinkOptions options);
  const RunTally& Tally() const { return tally_; }

 private:
  void RecordDone(std::vector<Variant*>& args);
  void DailyLogAtStart();

  SinkOptions options_;
  RunTally tally_;
};

}  // namespace orv::host
