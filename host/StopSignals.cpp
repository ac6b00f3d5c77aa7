#include "host/StopSignals.h"

#include <signal.h>
#include <unistd.h>

namespace orv::host {

namespace {

std::atomic<int> gReceived{0};
std::atomic<bool> gRunning{false};
bool gInstalled = false;

extern "C" void OnStopSignal(int signo) {
  int expected = 0;
  if (!gReceived.compare_exchange_strong(expected, signo)) {
    if (gRunning.load()) _exit(128 + signo);  // the second signal, inside a record
    return;                                   // after the run: the summary comes anyway
  }
  if (!gRunning.load()) return;
  static const char kNote[] = "batchhost: stopping after the current record (signal again to stop at once)\n";
  ssize_t ignored = write(STDERR_FILENO, kNote, sizeof kNote - 1);
  (void)ignored;
}

}  // namespace

StopSignals::StopSignals() {
  gReceived = 0;
  gRunning = true;
  if (gInstalled) return;
  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
  gInstalled = true;
}

StopSignals::~StopSignals() { gRunning = false; }

const std::atomic<int>& StopSignals::Received() { return gReceived; }

int ExitCodeAfterRun(int exitCode) {
  const int signo = gReceived.load();
  return signo != 0 ? 128 + signo : exitCode;
}

}  // namespace orv::host
