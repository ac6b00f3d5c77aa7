/*
 * Keeps the first SIGINT or SIGTERM in one process-wide atomic that a run can poll. The saved
 * handlers are global as well, so two StopSignals objects must not be alive at once: the second
 * would save OnStopSignal as the previous handler.
 */
#include "host/StopSignals.h"

#include <signal.h>
#include <unistd.h>

namespace orv::host {

namespace {

std::atomic<int> gReceived{0};
struct sigaction gOldInt, gOldTerm;

extern "C" void OnStopSignal(int signo) {
  int expected = 0;
  // The exchange succeeds for the first signal alone. A second one exits with 128 plus its number,
  // 130 for SIGINT; _exit and write may both be called in a signal handler.
  if (!gReceived.compare_exchange_strong(expected, signo)) _exit(128 + signo);  // the second signal
  static const char kNote[] = "batchhost: stopping after the current record (signal again to stop at once)\n";
  ssize_t ignored = write(STDERR_FILENO, kNote, sizeof kNote - 1);
  (void)ignored;
}

}  // namespace

StopSignals::StopSignals() {
  gReceived = 0;
  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  // Lets interrupted system calls resume where the platform supports it, instead of failing with
  // EINTR in the middle of a record.
  action.sa_flags = SA_RESTART;
  sigaction(SIGINT, &action, &gOldInt);
  sigaction(SIGTERM, &action, &gOldTerm);
}

StopSignals::~StopSignals() {
  sigaction(SIGINT, &gOldInt, nullptr);
  sigaction(SIGTERM, &gOldTerm, nullptr);
}

const std::atomic<int>& StopSignals::Received() { return gReceived; }

}  // namespace orv::host
