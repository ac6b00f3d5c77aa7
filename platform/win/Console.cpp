// Secret input on Windows: the console's echo mode is cleared while reading.
// The progress line: a console is written in UTF-16, so it shows every character.
#include "orvane/platform/Console.h"

#include "platform/win/Windows.h"
// after <windows.h>
#include <psapi.h>

#include <io.h>

#include <atomic>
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

namespace {

HANDLE ConsoleOf(int fd) {
  HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
  DWORD mode = 0;
  return handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode) ? handle : nullptr;
}

}  // namespace

int StderrDescriptor() { return _fileno(stderr); }

bool IsTerminal(int fd) { return ConsoleOf(fd) != nullptr; }

int TerminalWidth(int fd) {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  HANDLE console = ConsoleOf(fd);
  if (console == nullptr || !GetConsoleScreenBufferInfo(console, &info)) return 0;
  return info.srWindow.Right - info.srWindow.Left + 1;
}

void WriteTerminal(int fd, const std::string& utf8) {
  HANDLE console = ConsoleOf(fd);
  if (console == nullptr) {
    (void)!_write(fd, utf8.data(), static_cast<unsigned>(utf8.size()));
    return;
  }
  const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring wide(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), n);
  DWORD written = 0;
  WriteConsoleW(console, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
}

namespace {

std::atomic<StopHandler> gStopHandler{nullptr};

BOOL WINAPI OnConsoleEvent(DWORD event) {
  StopHandler handler = gStopHandler.load();
  if (handler == nullptr) return FALSE;
  handler(event == CTRL_C_EVENT ? 2 : 15);
  // Close and shut-down end the process when the handler returns: the run
  // gets the few seconds the system grants to finish its record.
  if (event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT) Sleep(5000);
  return TRUE;
}

}  // namespace

void InstallStopHandler(StopHandler handler) {
  if (gStopHandler.exchange(handler) == nullptr) SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
}

void RemoveStopHandler() {
  if (gStopHandler.exchange(nullptr) != nullptr) SetConsoleCtrlHandler(OnConsoleEvent, FALSE);
}

long long PeakResidentKb() {
  PROCESS_MEMORY_COUNTERS counters{};
  if (!GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters)) return 0;
  return static_cast<long long>(counters.PeakWorkingSetSize / 1024);
}

}  // namespace orv
