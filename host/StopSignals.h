// SIGINT and SIGTERM during a run: the first asks the run to stop after the
// current record's transaction (the page, the report and the summary are
// still written); a second one ends the process at once. An open transaction
// is then discarded by the database (SQLite's journal, the server's session),
// so every record stays either fully posted or untouched.
//
// After the run has returned nothing is left to discard: a signal then (the
// first or a second one) only marks the exit code, so the summary is still
// printed and batchhost ends with 130 or 143 (ExitCodeAfterRun).
#pragma once

#include <atomic>

namespace orv::host {

class StopSignals {
 public:
  StopSignals();   // installs the handlers (once per process) and marks a run in progress
  ~StopSignals();  // the run is over; the handlers stay, see above
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

  // The first signal received (SIGINT or SIGTERM), 0 while none came.
  static const std::atomic<int>& Received();
};

// The process's exit code once the summary is out: 128 + the signal when one
// came, also one that came after the run returned.
int ExitCodeAfterRun(int exitCode);

}  // namespace orv::host
