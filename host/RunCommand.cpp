// `batchhost run`: one run of a plug-in with parameters from a file, from
// flags, or from the job's named run options.
#include <iostream>
#include <vector>

#include "host/Cli.h"
#include "host/Commands.h"
#include "host/JobOptions.h"
#include "host/ParamsJson.h"
#include "host/RunLock.h"
#include "host/RunDriver.h"
#include "host/VoucherTable.h"

namespace orv::host {

namespace {

const char* const kRunUsage =
    "usage: batchhost run --plugin FILE --params FILE.json [--report FILE.json] [--preview]\n"
    "       batchhost run --plugin FILE --company ID [--queue Q] [--user U] [--database NAME] [--tag T]\n"
    "                     (--options JSON | JOB OPTIONS) [--report FILE.json] [--preview]\n"
    "job options of the voucher-draft job (KPVX42S):\n"
    "  --voucher-type TYPE          voucher type of every voucher (required)\n"
    "  --date-source receipt|run    voucher date: each receipt's own date, or --voucher-date\n"
    "  --voucher-date YYYYMMDD      voucher date with --date-source run\n"
    "  --receipt-types SEL          receipt types (TK001)\n"
    "  --receipt-nos SEL            receipt numbers (TK002)\n"
    "  --receipt-dates SEL          receipt dates (TK003, YYYYMMDD)\n"
    "  --voucher-ta017 TEXT         TA017 of new voucher headers\n"
    "  --no-run-log                 write no HTML run log\n"
    "  SEL: one value, a range LO..HI or a list A,B,C; left out: all\n"
    "--report FILE.json  writes the run report while the run goes on\n"
    "--preview           runs as a real run, then undoes every record's work; the run log is\n"
    "                    written as <queue><tag>.preview.htm\n"
    "SIGINT/SIGTERM stop after the current record; a second signal stops at once.\n";

void PrintOutcome(const DriveResult& r, bool preview, const std::vector<VoucherFigures>& vouchers) {
  const RunTally& t = r.tally;
  if (r.outcome.raised) std::cerr << "batchhost: the run raised: " << r.outcome.error << "\n";
  for (const auto& [check, message] : t.refusals)
    std::cerr << "batchhost: the run was refused by the check " << check << ": " << message << "\n";
  for (const std::string& w : t.warnings) std::cerr << "batchhost: warning: " << w << "\n";
  std::cout << "Result code: " << r.outcome.resultCode << "\n";
  std::cout << "Result text: " << r.outcome.resultText << "\n";
  if (preview) {
    std::cout << "\nPreview: nothing was posted. Vouchers the run would write:\n";
    PrintVoucherTable(std::cout, vouchers);
  }
  if (t.heard) std::cerr << "batchhost: " << CountsLine(t, preview) << "\n";
  if (r.stopSignal != 0) std::cerr << "batchhost: stopped by signal " << r.stopSignal << "\n";
}

}  // namespace

int RunCommand(const std::vector<std::string>& commandLine) {
  std::vector<std::string> args = commandLine;
  RunLockOptions lockOptions;
  std::string plugin, paramsFile, reportFile;
  ParamFlags flags;
  bool anyFlag = false, optionsGiven = false, preview = false;
  JobOptionFlags job;
  try {
    lockOptions = TakeRunLockOptions(args);
    ArgReader reader(args);
    std::string name;
    std::pair<const char*, std::string*> kFlags[] = {
        {"--queue", &flags.queue},       {"--company", &flags.company},   {"--user", &flags.user},
        {"--options", &flags.options},   {"--database", &flags.database}, {"--tag", &flags.tag}};
    std::pair<const char*, std::optional<std::string>*> kJob[] = {
        {"--receipt-types", &job.receiptTypes}, {"--receipt-nos", &job.receiptNos},
        {"--receipt-dates", &job.receiptDates}, {"--date-source", &job.dateSource},
        {"--voucher-type", &job.voucherType},   {"--voucher-date", &job.voucherDate},
        {"--voucher-ta017", &job.voucherTa017}};
    while (reader.Next(name)) {
      if (name == "--help" || name == "-h") {
        std::cout << kRunUsage << kRunLockUsage << kExitCodeHelp;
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
      } else if (name == "--no-run-log") {
        reader.NoValue();
        job.noRunLog = true;
      } else {
        bool known = false;
        for (auto& [flag, target] : kFlags) {
          if (name != flag) continue;
          *target = reader.Value("a value");
          known = anyFlag = true;
          if (name == "--options") optionsGiven = true;
        }
        for (auto& [flag, target] : kJob) {
          if (name != flag) continue;
          *target = reader.Value("a value");
          known = true;
        }
        if (!known) throw EUsageError("unknown option " + name);
      }
    }
    if (plugin.empty()) throw EUsageError("run needs --plugin FILE");
    if (!paramsFile.empty() && (anyFlag || job.Any()))
      throw EUsageError("--params and the parameter flags exclude each other");
    if (paramsFile.empty() && !anyFlag && !job.Any())
      throw EUsageError("run needs --params FILE.json or the parameter flags");
    if (paramsFile.empty() && flags.company.empty()) throw EUsageError("run needs --company ID");
    if (optionsGiven && job.Any()) throw EUsageError("--options and the job's named options exclude each other");
    if (paramsFile.empty() && !optionsGiven && !job.Any())
      throw EUsageError("run needs the job's run options: --options JSON or the named options (--voucher-type ...)");
    if (!paramsFile.empty()) RefuseFolder(paramsFile, "the parameter file");
    if (!reportFile.empty()) RefuseFolder(reportFile, "the report");
    plugin = ResolvePlugin(plugin);
  } catch (const EUsageError& e) {
    return UsageError(e.what(), kRunUsage);
  }

  DriveRequest request;
  request.plugin = plugin;
  request.reportFile = reportFile;
  request.preview = preview;
  std::vector<VoucherFigures> vouchers;
  if (preview) {
    request.details = true;
    request.vouchers = &vouchers;
  }
  try {
    if (!paramsFile.empty()) {
      request.params = ParamsFromJsonFile(paramsFile);
    } else {
      if (job.Any()) flags.options = "[]";
      request.params = ParamsFromFlags(flags);
      if (job.Any()) request.params.At(3) = RunOptionsFromJobFlags(job);
    }
  } catch (const EParamsError& e) {
    std::cerr << "batchhost: " << e.what() << "\n";
    return kExitUsage;
  }
  try {
    RunLock lock;
    const std::string lockFolder = lockOptions.concurrent ? std::string() : RunLockFolder();
    if (!lockFolder.empty()) lock = RunLock::Acquire(lockFolder, plugin, request.params.At(1).AsString(), lockOptions);
    DriveResult result = DriveRun(request);
    PrintOutcome(result, preview, vouchers);
    if (!result.reportOk)
      std::cerr << "batchhost: the report " << reportFile << " could not be written completely\n";
    return result.exitCode;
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

int UsageError(const std::string& problem, const char* usage) {
  std::cerr << "batchhost: " << problem << "\n" << usage;
  return kExitUsage;
}

}  // namespace orv::host
