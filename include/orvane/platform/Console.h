// Reading a secret (a password) that the operator types.
#pragma once

#include <string>

namespace orv {

// One line of standard input without its line end; empty at end of input.
// When standard input is a terminal, echo is switched off for the read (and
// back on afterwards) and `prompt` goes to standard error, so the secret is
// never shown on the screen.
std::string ReadSecretLine(const std::string& prompt);

// Standard error's descriptor, whether a descriptor is a terminal (a
// console on Windows), its width in columns (0 when unknown), and a write of
// UTF-8 text to it (a Windows console shows it as Unicode).
int StderrDescriptor();
bool IsTerminal(int fd);
int TerminalWidth(int fd);
void WriteTerminal(int fd, const std::string& utf8);

// The operator's requests to stop a program: SIGINT and SIGTERM on POSIX
// (the handler runs as a signal handler: async-signal-safe calls only), the
// console's Ctrl+C (as 2, SIGINT), Ctrl+Break, close and shut-down events (as
// 15, SIGTERM) on Windows through SetConsoleCtrlHandler (the handler runs on
// a thread of the system). Install replaces the previous handler, Remove
// puts the system's back.
using StopHandler = void (*)(int signal);
void InstallStopHandler(StopHandler handler);
void RemoveStopHandler();

// The process's peak resident memory in KiB (0 when the system cannot say).
long long PeakResidentKb();

}  // namespace orv
