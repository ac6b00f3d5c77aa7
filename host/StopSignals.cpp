#include "host/StopSignals.h"

#include <cstdlib>
#include <string>

#include "orvane/platform/Console.h"

namespace orv::host {

namespace {

std::atomic<int> gReceived{0};
std::atomic<bool> gRunning{false};
bool gInstalled = false;
// Made before any signal: the handler itself must not allocate.
const std::string kStopNote = "batchhost: stopping after the current record (signal again to stop at once)\n";

// Stays installed once a run has begun: a signal that comes after the run
// returned must not kill the process before its summary and exit code.
void OnStopSignal(int signo) {
  int expected = 0;
  if (!gReceived.compare_exchange_strong(expected, signo)) {
    if (gRunning.load()) std::_Exit(128 + signo);  // the second signal, inside a record
    return;                                        // after the run: the summary comes anyway
  }
  if (!gRunning.load()) return;
  WriteTerminal(StderrDescriptor(), kStopNote);
}

}  // namespace

StopSignals::StopSignals() {
  gReceived = 0;
  gRunning = true;
  if (gInstalled) return;
  InstallStopHandler(OnStopSignal);
  gInstalled = true;
}

StopSignals::~StopSignals() { gRunning = false; }

const std::atomic<int>& StopSignals::Received() { return gReceived; }

int ExitCodeAfterRun(int exitCode) {
  const int signo = gReceived.load();
  return signo != 0 ? 128 + signo : exitCode;
}

}  // namespace orv::host
