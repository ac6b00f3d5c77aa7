/*
 * Boils a finished run down to one process exit code and one line of counts. The exit code comes
 * from the first test that matches, so a stop signal outranks a refusal, a refusal outranks an
 * exception, and the counts decide only when none of these applies. The help text repeats the
 * enum's numbers by hand and must change with them.
 */
#include "host/ExitCodes.h"

namespace orv::host {

const char* const kExitCodeHelp =
    "exit codes: 0 every selected record committed, or nothing to do\n"
    "            1 the run raised\n"
    "            2 usage or set-up error\n"
    "            3 some records rolled back or skipped\n"
    "            4 the run was refused, or no record could be posted\n"
    "            5 everything posted, but the report or the run log could not be written completely\n"
    "            130/143 stopped by SIGINT/SIGTERM\n";

int ExitCodeOf(const RunOutcome& outcome, const RunTally& tally, int stopSignal) {
  if (stopSignal != 0) return 128 + stopSignal;
  if (!tally.refusals.empty()) return kExitNotPosted;
  if (outcome.raised) return kExitRaised;
  const int failed = tally.rolledBack + tally.skipped;
  if (tally.Records() == 0) {
    // No record of a loop; a single-step job reports through the framework's counts.
    if (tally.frameworkRollbacks > 0) return tally.frameworkCommits > 0 ? kExitPartial : kExitNotPosted;
    return kExitPosted;
  }
  // With 8 committed, 1 rolled back and 1 skipped, failed is 2 and the run is partial; with 0
  // committed it is not posted.
  if (tally.committed == 0) return kExitNotPosted;
  return failed > 0 ? kExitPartial : kExitPosted;
}

std::string CountsLine(const RunTally& tally, bool preview) {
  std::string line = "selected " + std::to_string(tally.selected) + " = " + (preview ? "would commit " : "committed ") +
                     std::to_string(tally.committed) + " + rolled back " + std::to_string(tally.rolledBack) +
                     " + skipped " + std::to_string(tally.skipped);
  if (tally.stopped || tally.left > 0) line += " + left by the stop " + std::to_string(tally.left);
  return line;
}

}  // namespace orv::host
