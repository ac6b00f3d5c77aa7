// SIGINT and SIGTERM during a run: the first asks the run to stop after the
// current record's transaction (the page, the report and the summary are
// still written); a second one ends the process at once. An open transaction
// is then discarded by the database (SQLite's journal, the server's session),
// so every record stays either fully posted or untouched.
#pragma once

#include <atomic>

namespace orv::host {

class StopSignals {
 public:
  StopSignals();   // installs the handlers
  ~StopSignals();  // restores the previous ones
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

  // The first signal received (SIGINT or SIGTERM), 0 while none came.
  static const std::atomic<int>& Received();
};

}  // namespace orv::host
