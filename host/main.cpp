// batchhost: the batch server stand-in. Loads a batch-job plug-in, runs it
// once with the given run parameters and prints the result; builds and runs
// the demo installation; checks an installation before its first run.
#include <iostream>
#include <string>
#include <vector>

#include "host/Commands.h"
#include "host/ExitCodes.h"

#ifndef ORV_VERSION
#define ORV_VERSION ""
#endif

namespace {

using namespace orv::host;

const char* const kUsage =
    "usage: batchhost run --plugin FILE (--params FILE.json | --company ID ...) [--report FILE.json] [--preview]\n"
    "       batchhost demo [--dir DIR] [--receipts N] [--quiet] [--report FILE.json] [--preview]\n"
    "                      [--edition ado|bde] [--no-run]\n"
    "       batchhost check --plugin FILE [--company ID] [--database NAME] [--user U]\n"
    "       batchhost --version | --help | COMMAND --help\n";

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty()) return UsageError("no command given", kUsage);
  const std::string command = args[0];
  const std::vector<std::string> rest(args.begin() + 1, args.end());
  if (command == "run") return RunCommand(rest);
  if (command == "demo") return DemoCommand(rest);
  if (command == "check") return CheckCommand(rest);
  if (command == "--help" || command == "-h" || command == "help") {
    std::cout << kUsage << kExitCodeHelp;
    return kExitPosted;
  }
  if (command == "--version") {
    const std::string version = ORV_VERSION;
    std::cout << "batchhost " << (version.empty() ? "(version not set)" : version) << "\n";
    return kExitPosted;
  }
  return UsageError("unknown command " + command, kUsage);
}
