// batchhost: the batch server stand-in. Loads a batch-job plug-in, runs it
// once with the given run parameters and prints the result; or builds and
// runs the demo installation.
#include <filesystem>
#include <iostream>
#include <string>
#include <utility>
#include <vector>

#include "host/Demo.h"
#include "host/ParamsJson.h"
#include "host/PluginHost.h"
#include "platform/HostFolder.h"
#include "platform/Paths.h"

namespace {

namespace fs = std::filesystem;
using namespace orv::host;

constexpr int kExitRan = 0;
constexpr int kExitRaised = 1;
constexpr int kExitUsage = 2;

const char* const kUsage =
    "usage: batchhost run --plugin FILE --params FILE.json\n"
    "       batchhost run --plugin FILE --company ID [--queue Q] [--user U] [--options JSON]\n"
    "                     [--database NAME] [--tag T]\n"
    "       batchhost demo [--dir DIR] [--receipts N] [--quiet] [--edition ado|bde] [--no-run]\n"
    "       batchhost --version\n";

int Usage(const std::string& problem) {
  std::cerr << "batchhost: " << problem << "\n" << kUsage;
  return kExitUsage;
}

// The value after an option, or empty when the option is last.
bool TakeValue(const std::vector<std::string>& args, size_t& i, std::string& value) {
  if (i + 1 >= args.size()) return false;
  value = args[++i];
  return true;
}

// The run parameters come from a JSON file or from one flag per parameter.
int RunCommand(const std::vector<std::string>& args) {
  std::string plugin, params;
  ParamFlags flags;
  bool anyFlag = false;
  const std::pair<const char*, std::string*> kFlags[] = {
      {"--queue", &flags.queue},       {"--company", &flags.company}, {"--user", &flags.user},
      {"--options", &flags.options},   {"--database", &flags.database}, {"--tag", &flags.tag}};
  for (size_t i = 1; i < args.size(); ++i) {
    if (args[i] == "--plugin") {
      if (!TakeValue(args, i, plugin)) return Usage("--plugin needs a file");
      continue;
    }
    if (args[i] == "--params") {
      if (!TakeValue(args, i, params)) return Usage("--params needs a file");
      continue;
    }
    bool known = false;
    for (const auto& [name, target] : kFlags) {
      if (args[i] != name) continue;
      if (!TakeValue(args, i, *target)) return Usage(std::string(name) + " needs a value");
      known = anyFlag = true;
      break;
    }
    if (!known) return Usage("unknown option " + args[i]);
  }
  if (plugin.empty()) return Usage("run needs --plugin FILE");
  if (!params.empty() && anyFlag) return Usage("--params and the parameter flags exclude each other");
  if (params.empty() && !anyFlag) return Usage("run needs --params FILE.json or the parameter flags");
  if (params.empty() && flags.company.empty()) return Usage("run needs --company ID");

  orv::Variant values;
  try {
    values = params.empty() ? ParamsFromFlags(flags) : ParamsFromJsonFile(params);
  } catch (const EParamsError& e) {
    std::cerr << "batchhost: " << e.what() << "\n";
    return kExitUsage;
  }
  try {
    PluginHost host(plugin);
    RunOutcome outcome = host.Run(values);
    if (outcome.raised) std::cerr << "batchhost: the run raised: " << outcome.error << "\n";
    std::cout << "Result code: " << outcome.resultCode << "\n";
    std::cout << "Result text: " << outcome.resultText << "\n";
    return outcome.raised ? kExitRaised : kExitRan;
  } catch (const EPluginError& e) {
    std::cerr << "batchhost: " << e.what() << "\n";
    return kExitUsage;
  }
}

int DemoCommand(const std::vector<std::string>& args) {
  DemoOptions options;
  std::string value;
  for (size_t i = 1; i < args.size(); ++i) {
    if (args[i] == "--dir") {
      if (!TakeValue(args, i, value)) return Usage("--dir needs a folder");
      options.dir = value;
    } else if (args[i] == "--receipts") {
      if (!TakeValue(args, i, value)) return Usage("--receipts needs a number");
      size_t used = 0;
      try {
        options.receipts = std::stoi(value, &used);
      } catch (const std::exception&) {
        used = 0;
      }
      if (used != value.size() || options.receipts < 0) return Usage("--receipts needs a number >= 0, not " + value);
    } else if (args[i] == "--quiet") {
      options.quiet = true;
    } else if (args[i] == "--edition") {
      if (!TakeValue(args, i, value) || (value != "ado" && value != "bde"))
        return Usage("--edition needs ado or bde");
      options.edition = value == "bde" ? orv::Edition::Bde : orv::Edition::Ado;
    } else if (args[i] == "--no-run") {
      options.noRun = true;
    } else {
      return Usage("unknown option " + args[i]);
    }
  }
  if (options.dir.empty()) {
    std::string pattern = orv::TempFolder() + "batchhost-demo-XXXXXX";
    if (!mkdtemp(pattern.data())) return Usage("cannot make a temporary folder; give --dir");
    options.dir = pattern;
  }
  options.dir = fs::absolute(options.dir);
  const fs::path libDir = fs::path(orv::HostFolder()) / ".." / "lib";
  options.plugin = fs::weakly_canonical(libDir / (options.edition == orv::Edition::Bde ? "bde" : ".") / "KPVX42S.so");
  options.brivo = fs::weakly_canonical(libDir / "BrivoS.so");
  return RunDemo(options, std::cout, std::cerr);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty()) return Usage("no command given");
  if (args[0] == "run") return RunCommand(args);
  if (args[0] == "demo") return DemoCommand(args);
  if (args[0] == "--version") {
    std::cout << "batchhost " << ORV_VERSION << "\n";
    return kExitRan;
  }
  if (args[0] == "--help" || args[0] == "-h") {
    std::cout << kUsage;
    return kExitRan;
  }
  return Usage("unknown command " + args[0]);
}
