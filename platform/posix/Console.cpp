// Secret input on POSIX: the terminal's echo flag is cleared while reading.
#include "orvane/platform/Console.h"

#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>

namespace orv {

namespace {

// Echo off for its lifetime; the terminal's settings come back however the read ends.
class EchoOff {
 public:
  EchoOff() {
    if (::tcgetattr(STDIN_FILENO, &saved_) != 0) return;
    termios quiet = saved_;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    active_ = ::tcsetattr(STDIN_FILENO, TCSANOW, &quiet) == 0;
  }
  ~EchoOff() {
    if (active_) ::tcsetattr(STDIN_FILENO, TCSANOW, &saved_);
  }
  EchoOff(const EchoOff&) = delete;
  EchoOff& operator=(const EchoOff&) = delete;

 private:
  termios saved_{};
  bool active_ = false;
};

}  // namespace

std::string ReadSecretLine(const std::string& prompt) {
  std::string line;
  if (::isatty(STDIN_FILENO) == 1) {
    EchoOff quiet;  // before the prompt, so nothing typed after it is echoed
    std::fputs(prompt.c_str(), stderr);
    std::fflush(stderr);
    std::getline(std::cin, line);
    std::fputs("\n", stderr);  // the line end typed was not echoed either
  } else {
    std::getline(std::cin, line);
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

int StderrDescriptor() { return STDERR_FILENO; }

bool IsTerminal(int fd) { return ::isatty(fd) == 1; }

int TerminalWidth(int fd) {
  winsize size{};
  if (::ioctl(fd, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
  return 0;
}

void WriteTerminal(int fd, const std::string& utf8) { (void)!::write(fd, utf8.data(), utf8.size()); }

namespace {
struct sigaction gOldInt, gOldTerm;
bool gInstalled = false;
}  // namespace

void InstallStopHandler(StopHandler handler) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  struct sigaction oldInt {
  }, oldTerm{};
  sigaction(SIGINT, &action, &oldInt);
  sigaction(SIGTERM, &action, &oldTerm);
  if (!gInstalled) {
    gOldInt = oldInt;
    gOldTerm = oldTerm;
    gInstalled = true;
  }
}

void RemoveStopHandler() {
  if (!gInstalled) return;
  sigaction(SIGINT, &gOldInt, nullptr);
  sigaction(SIGTERM, &gOldTerm, nullptr);
  gInstalled = false;
}

long long PeakResidentKb() {
  rusage usage{};
  return getrusage(RUSAGE_SELF, &usage) == 0 ? usage.ru_maxrss : 0;
}

}  // namespace orv
