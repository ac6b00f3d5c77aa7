// `batchhost run`: one run of a plug-in with parameters from a file, from
// flags, or from the job's named run options.
#include <stdlib.h>

#include <filesystem>
#include <iostream>
#include <map>
#include <optional>
#include <vector>

#include "host/Cli.h"
#include "host/Commands.h"
#include "host/JobOptions.h"
#include "host/ParamsJson.h"
#include "host/RunDriver.h"
#include "host/RunLock.h"
#include "host/StopSignals.h"
#include "host/VoucherTable.h"
#include "orvane/platform/Environment.h"
#include "orvane/platform/Paths.h"
#include "orvane/platform/Registry.h"

namespace orv::host {

namespace {

// --help prints this text, then the lock options, the job's own options and the exit codes, all on
// standard output. A usage error prints it alone, on standard error, below the problem.
const char* const kRunUsage =
    "usage: batchhost run --plugin FILE --params FILE.json [--report FILE.json] [--preview] [--quiet]\n"
    "                     [--log-dir DIR]\n"
    "       batchhost run --plugin FILE --company ID [--queue Q] [--user U] [--database NAME] [--tag T]\n"
    "                     (--options JSON | JOB OPTIONS) [--report FILE.json] [--preview] [--quiet]\n"
    "                     [--log-dir DIR]\n"
    "JOB OPTIONS: the named run options the plug-in declares in PLUGIN.options.json beside it;\n"
    "             batchhost run --plugin FILE --help lists them\n"
    "--report FILE.json  writes the run report while the run goes on\n"
    "--log-dir DIR       folder of the daily log (also ORVANE_LOG_DIR, or the registry value\n"
    "                    DailyLogPath); default: <folder of batchhost>/Log\n"
    "--quiet             prints only refusals, warnings and the summary line; no progress\n"
    "progress: redrawn on a terminal, else a plain line every 10 seconds on standard error\n"
    "--preview           runs as a real run, then undoes every record's work; the run log is\n"
    "                    written as <queue><tag>.preview.htm\n"
    "SIGINT/SIGTERM stop after the current record; a second signal stops at once.\n";

// The installation a run needs before the plug-in is asked: a missing
// registry file or server profile would otherwise surface as the
// connection's "no connection string given".
void CheckInstallation() {
  namespace fs = std::filesystem;
  // With an error_code the file system checks below do not throw: a path that cannot be examined
  // counts as missing and gets the same message.
  std::error_code ec;
  const std::string registry = RegistryFilePath();
  if (!fs::is_regular_file(registry, ec))
    throw std::runtime_error("the registry file " + registry + " does not exist (set ORVANE_REGISTRY)");
  AnsiString server;
  // The rethrow puts the file's path into the message, so the user learns which registry file was
  // read.
  try {
    server = ReadRegistryString(RegistryRoot::LocalMachine, "Software\\QZR\\Orvane", "ServerPath");
  } catch (const std::exception& e) {
    throw std::runtime_error("the registry file " + registry + " cannot be read: " + e.what());
  }
  if (server.empty())
    throw std::runtime_error("the registry file " + registry +
                             " has no value ServerPath under HKEY_LOCAL_MACHINE\\Software\\QZR\\Orvane");
  const std::string folder = NativePath(server);
  if (!fs::is_directory(folder, ec))
    throw std::runtime_error("the server folder " + folder + " (ServerPath of " + registry + ") does not exist");
  // Per-user profiles fall back to the server folder; one shared profile must be there.
  AnsiString profileType;
  // A ProfileType that cannot be read is treated like an empty one, which is the stricter case:
  // with an empty value or "0" the shared profile must exist, with another value its absence is
  // accepted.
  try {
    profileType = ReadRegistryString(RegistryRoot::LocalMachine, "Software\\QZR\\Orvane", "ProfileType");
  } catch (const std::exception&) {
  }
  const std::string profile = (fs::path(folder) / "OrvaneS.ini").string();
  if ((profileType.empty() || profileType == "0") && !fs::is_regular_file(profile, ec))
    throw std::runtime_error("the server profile " + profile + " does not exist");
}

// Refusals, warnings, the counts and the stop signal go to standard error, the result and the
// voucher table to standard output. quiet therefore silences just the standard output part, and a
// script can still capture the result apart from the trouble.
void PrintOutcome(const DriveResult& r, bool preview, bool quiet, const std::vector<VoucherFigures>& vouchers) {
  const RunTally& t = r.tally;
  // A refused run's later failure (the framework's run mode going on without
  // the job's statements) only follows from the refusal: the refusal is told.
  if (r.outcome.raised && t.refusals.empty()) std::cerr << "batchhost: the run raised: " << r.outcome.error << "\n";
  for (const auto& [check, message] : t.refusals)
    std::cerr << "batchhost: the run was refused by the check " << check << ": " << message << "\n";
  for (const std::string& w : t.warnings) std::cerr << "batchhost: warning: " << w << "\n";
  if (!quiet) {
    std::cout << "Result code: " << r.outcome.resultCode << "\n";
    std::cout << "Result text: " << r.outcome.resultText << "\n";
  }
  if (preview && !quiet) {
    std::cout << "\nPreview: nothing was posted. Vouchers the run would write:\n";
    PrintVoucherTable(std::cout, vouchers);
  }
  if (t.heard) std::cerr << "batchhost: " << CountsLine(t, preview) << "\n";
  if (r.stopSignal != 0) std::cerr << "batchhost: stopped by signal " << r.stopSignal << "\n";
}

}  // namespace

// The value of --plugin wherever it stands: the job's options depend on it.
std::string PluginArgument(const std::vector<std::string>& args) {
  // Runs before the real parsing and so knows both spellings itself: "--plugin job.so" takes the
  // next argument, "--plugin=job.so" drops the nine characters of the prefix. A trailing --plugin
  // without a value gives an empty string, and then no job options are looked up.
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--plugin" && i + 1 < args.size()) return args[i + 1];
    if (args[i].rfind("--plugin=", 0) == 0) return args[i].substr(9);
  }
  return {};
}

// Works in stages, each with its own kind of failure: reading the command line (problem plus usage
// text), building the parameters (message alone), then checking the installation, locking and
// running. Nothing is locked or loaded for a run until the command line and the parameters have
// been accepted.
int RunCommand(const std::vector<std::string>& commandLine) {
  std::vector<std::string> args = commandLine;
  RunLockOptions lockOptions;
  std::string plugin, paramsFile, reportFile, logDir;
  ParamFlags flags;
  bool anyFlag = false, optionsGiven = false, preview = false, quiet = false;
  std::optional<JobOptionSpec> spec;
  std::map<std::string, std::string> job;
  try {
    // The lock options must leave args before the loop below reads it, since the loop knows
    // neither of them and would refuse --wait as an unknown option.
    lockOptions = TakeRunLockOptions(args);
    if (const std::string given = PluginArgument(args); !given.empty()) {
      try {
        // The names of the job's options come from the plug-in's description, so it has to be
        // loaded before the first option is interpreted. An unusable description becomes a usage
        // error and ends in the outer handler.
        spec = JobOptionSpec::ForPlugin(ResolvePlugin(given));
      } catch (const EParamsError& e) {
        throw EUsageError(std::string("the job's option description cannot be used: ") + e.what());
      }
    }
    ArgReader reader(args);
    std::string name;
    // Each flag points at its field in flags, so the loop below stores a value directly; a new
    // plain parameter flag needs just an entry here and a field to hold it.
    std::pair<const char*, std::string*> kFlags[] = {{"--queue", &flags.queue},       {"--company", &flags.company},
                                                     {"--user", &flags.user},         {"--options", &flags.options},
                                                     {"--database", &flags.database}, {"--tag", &flags.tag}};
    while (reader.Next(name)) {
      // Help wins as soon as the loop reaches it: the completeness checks further down are not
      // made, so it works without --company or --params. With no plug-in named, the options of the
      // installed jobs are listed instead.
      if (name == "--help" || name == "-h") {
        std::cout << kRunUsage << kRunLockUsage;
        if (spec) {
          std::cout << spec->Help();
        } else if (PluginArgument(args).empty()) {
          for (const JobOptionSpec& installed : JobOptionSpec::Installed()) std::cout << installed.Help();
        }
        std::cout << kExitCodeHelp;
        return kExitPosted;
      }
      if (name == "--plugin") {
        plugin = reader.Value("a file");
      } else if (name == "--params") {
        paramsFile = reader.Value("a file");
      } else if (name == "--report") {
        reportFile = reader.Value("a file");
      } else if (name == "--preview") {
        reader.NoValue();
        preview = true;
      } else if (name == "--quiet") {
        reader.NoValue();
        quiet = true;
      } else if (name == "--log-dir") {
        logDir = reader.Value("a folder");
      } else {
        bool known = false;
        for (auto& [flag, target] : kFlags) {
          if (name != flag) continue;
          *target = reader.Value("a value");
          known = anyFlag = true;
          // Remembered apart from the text, because an empty value given to --options still counts
          // as given in the checks below.
          if (name == "--options") optionsGiven = true;
        }
        // The lookup drops the leading "--" and counts just when no general flag has matched, so a
        // general flag takes precedence over a job option of the same name.
        if (const JobOption* o = spec ? spec->Find(name.substr(2)) : nullptr; !known && o) {
          if (o->shape == JobOption::Shape::Switch) {
            reader.NoValue();
            // For a switch the presence of the key is the setting; the empty value also keeps job
            // from being empty, which the checks below rely on.
            job[o->name] = "";
          } else {
            job[o->name] = reader.Value("a value");
          }
          known = true;
        }
        if (!known)
          throw EUsageError("unknown option " + name + (spec ? "" : " (the plug-in declares no job options)"));
      }
    }
    if (plugin.empty()) throw EUsageError("run needs --plugin FILE");
    // These checks leave one of two forms: a parameter file with no parameter flags or job options
    // at all, or a company with either --options or named job options, not both. For example
    // "--company 10 --tag x" passes the first ones and is refused by the last, as it has no run
    // options.
    if (!paramsFile.empty() && (anyFlag || !job.empty()))
      throw EUsageError("--params and the parameter flags exclude each other");
    if (paramsFile.empty() && !anyFlag && job.empty())
      throw EUsageError("run needs --params FILE.json or the parameter flags");
    if (paramsFile.empty() && flags.company.empty()) throw EUsageError("run needs --company ID");
    if (optionsGiven && !job.empty()) throw EUsageError("--options and the job's named options exclude each other");
    if (paramsFile.empty() && !optionsGiven && job.empty())
      throw EUsageError(
          "run needs the job's run options: --options JSON or the named options "
          "(batchhost run --plugin FILE --help lists them)");
    if (!paramsFile.empty()) RefuseFolder(paramsFile, "the parameter file");
    if (!reportFile.empty()) RefuseFolder(reportFile, "the report");
    if (!logDir.empty()) {
      std::error_code ec;
      // A folder that does not exist yet is accepted; an existing path that is something else is
      // refused.
      if (std::filesystem::exists(logDir, ec) && !std::filesystem::is_directory(logDir, ec))
        throw EUsageError("--log-dir " + logDir + " is a file, not a folder");
    }
    // From here on plugin holds the resolved file, which is loaded, recorded in the report and
    // used to name the lock.
    plugin = ResolvePlugin(plugin);
  } catch (const EUsageError& e) {
    return UsageError(e.what(), kRunUsage);
  }
  // The plug-in reads both when it writes (the daily log, its progress).
  if (!logDir.empty()) SetEnvironmentValue("ORVANE_LOG_DIR", std::filesystem::absolute(logDir).string());
  // Set just for --quiet; without it a value already in the environment stays in force.
  if (quiet) SetEnvironmentValue("ORVANE_PROGRESS", "off");

  DriveRequest request;
  request.plugin = plugin;
  request.reportFile = reportFile;
  request.preview = preview;
  request.err = &std::cerr;
  std::vector<VoucherFigures> vouchers;
  // The preview table needs the voucher figures even when no report asks for details. The run
  // fills the local vector through the pointer, and PrintOutcome reads it afterwards.
  if (preview) {
    request.details = true;
    request.vouchers = &vouchers;
  }
  try {
    if (!paramsFile.empty()) {
      request.params = ParamsFromJsonFile(paramsFile);
    } else {
      // "[]" is a placeholder that lets ParamsFromFlags build the array without --options. Element
      // 3, the options after queue, company and user, is then replaced by the job's own. spec is
      // set here, because job gets entries just from options found in it.
      if (!job.empty()) flags.options = "[]";
      request.params = ParamsFromFlags(flags);
      if (!job.empty()) request.params.At(3) = spec->RunOptions(job);
    }
  } catch (const EParamsError& e) {
    std::cerr << "batchhost: " << e.what() << "\n";
    return kExitUsage;
  }
  try {
    // Comes before the lock and the plug-in, so a broken installation is reported without creating
    // a lock file or loading the library.
    CheckInstallation();
    // Declared outside the condition so that it lives to the end of the try block: the lock is
    // held through the run and the printing of its outcome, and an exception releases it too.
    RunLock lock;
    // An empty folder name stands for "no lock", whether --concurrent asked for that or no server
    // folder was found.
    const std::string lockFolder = lockOptions.concurrent ? std::string() : RunLockFolder();
    // The company is taken from the finished parameters, element 1, so a run from a parameter file
    // and one from flags compete for the same lock.
    if (!lockFolder.empty()) lock = RunLock::Acquire(lockFolder, plugin, request.params.At(1).AsString(), lockOptions);
    DriveResult result = DriveRun(request);
    PrintOutcome(result, preview, quiet, vouchers);
    if (!result.reportOk) std::cerr << "batchhost: the report " << reportFile << " could not be written completely\n";
    if (!result.runLogOk)
      std::cerr << "batchhost: the run log " << result.tally.runLogFile << " could not be written\n";
    if (result.exitCode == kExitIncomplete)
      std::cerr << "batchhost: exit 5: every record posted, but the run's output is incomplete\n";
    // EPluginError and ERunLockBusy are runtime_errors themselves, so their handlers have to stand
    // before the general one to be reached.
    return ExitCodeAfterRun(result.exitCode);
  } catch (const EPluginError& e) {
    std::cerr << "batchhost: " << e.what() << "\n";
    return kExitUsage;
  } catch (const ERunLockBusy& e) {
    std::cerr << "batchhost: " << e.what() << "\n";
    return kExitUsage;
  } catch (const std::runtime_error& e) {
    std::cerr << "batchhost: " << e.what() << "\n";
    return kExitUsage;
  }
}

// Returns the exit code so that a command can report and leave in one statement.
int UsageError(const std::string& problem, const char* usage) {
  std::cerr << "batchhost: " << problem << "\n" << usage;
  return kExitUsage;
}

}  // namespace orv::host
