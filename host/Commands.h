// batchhost's sub-commands, one unit each; args are the words after the
// sub-command's name. Each returns the process's exit code (host/ExitCodes.h).
#pragma once

#include <string>
#include <vector>

namespace orv::host {

int RunCommand(const std::vector<std::string>& args);
int DemoCommand(const std::vector<std::string>& args);
int CheckCommand(const std::vector<std::string>& args);

// Prints "batchhost: <problem>" and the usage text to standard error; 2.
int UsageError(const std::string& problem, const char* usage);

}  // namespace orv::host
