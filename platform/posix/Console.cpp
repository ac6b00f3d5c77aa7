// Secret input on POSIX: the terminal's echo flag is cleared while reading.
#include "platform/Console.h"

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

}  // namespace orv
