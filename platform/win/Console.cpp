// Secret input on Windows: the console's echo mode is cleared while reading.
#include "platform/Console.h"

#include <windows.h>

#include <cstdio>
#include <iostream>

namespace orv {

std::string ReadSecretLine(const std::string& prompt) {
  HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
  DWORD mode = 0;
  bool console = in != INVALID_HANDLE_VALUE && GetConsoleMode(in, &mode);
  if (console) {
    SetConsoleMode(in, mode & ~static_cast<DWORD>(ENABLE_ECHO_INPUT));
    std::fputs(prompt.c_str(), stderr);
    std::fflush(stderr);
  }
  std::string line;
  std::getline(std::cin, line);
  if (console) {
    SetConsoleMode(in, mode);
    std::fputs("\n", stderr);
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

}  // namespace orv
