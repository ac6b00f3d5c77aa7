#include "host/StopSignals.h"

#include <cstdlib>

#include "platform/Console.h"

namespace orv::host {

namespace {

std::atomic<int> gReceived{0};

void OnStopSignal(int signo) {
  int expected = 0;
  if (!gReceived.compare_exchange_strong(expected, signo)) std::_Exit(128 + signo);  // the second signal
  WriteTerminal(StderrDescriptor(), "batchhost: stopping after the current record (signal again to stop at once)\n");
}

}  // namespace

StopSignals::StopSignals() {
  gReceived = 0;
  InstallStopHandler(OnStopSignal);
}

StopSignals::~StopSignals() { RemoveStopHandler(); }

const std::atomic<int>& StopSignals::Received() { return gReceived; }

}  // namespace orv::host
