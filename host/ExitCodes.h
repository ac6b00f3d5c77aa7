// batchhost's exit codes: what a scheduler needs to know about a run, taken
// from the run's counts and the framework's outcome (never from its texts).
#pragma once

#include <string>

#include "host/PluginHost.h"
#include "host/RunSink.h"

namespace orv::host {

enum ExitCode : int {
  kExitPosted = 0,      // every selected record committed, or nothing to do
  kExitRaised = 1,      // the run raised
  kExitUsage = 2,       // usage or set-up error
  kExitPartial = 3,     // some records rolled back or skipped
  kExitNotPosted = 4,   // the run was refused, or no record could be posted
  kExitIncomplete = 5,  // every record posted, but the report or the run log is incomplete
  kExitSigInt = 130,    // stopped by SIGINT (128 + 2)
  kExitSigTerm = 143,   // stopped by SIGTERM (128 + 15)
};

// stopSignal: the signal that asked the run to stop, 0 for none.
int ExitCodeOf(const RunOutcome& outcome, const RunTally& tally, int stopSignal);

// "selected 10 = committed 8 + rolled back 1 + skipped 1" (and what a stop
// left); a preview says "would commit".
std::string CountsLine(const RunTally& tally, bool preview);

// The table of exit codes, as --help prints it.
extern const char* const kExitCodeHelp;

}  // namespace orv::host
