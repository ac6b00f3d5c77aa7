/*
 * Carries out one plug-in run and condenses it into a DriveResult. DriveRun loads the plug-in,
 * opens the report if one is wanted, and hands the plug-in a RunSink that gathers the tally. The
 * exit code is derived from outcome, tally and stop signal, and is lowered to incomplete when a
 * posted run lost its run log or report. The report is written in the order head, records, tail,
 * with the head out before the run starts.
 */
#include "host/RunDriver.h"

#include <cmath>
#include <filesystem>
#include <memory>

#include "host/PluginHost.h"
#include "host/StopSignals.h"

#ifndef ORV_VERSION
// Without a version from the build, the report's batchhost_version is an empty string.
#define ORV_VERSION ""
#endif

namespace orv::host {

Json ParametersJson(const Variant& params) {
  static const char* const kNames[] = {"queue", "company", "user", "options", "database", "tag"};
  Json out = Json::object();
  // All six names appear whatever the input: an array with bounds 0 to 3 fills queue to options
  // and leaves database and tag null, and a value that is no array gives six nulls.
  for (int i = 0; i < 6; ++i) {
    Json value = nullptr;
    if (params.IsArray() && params.LowBound(1) + i <= params.HighBound(1))
      value = VariantToJson(params.At(params.LowBound(1) + i));
    out[kNames[i]] = value;
  }
  return out;
}

namespace {

// Sums of six-decimal amounts, without the binary fractions that summing leaves.
double Rounded(double amount) { return std::round(amount * 1e6) / 1e6; }

Json Pairs(const std::vector<std::pair<std::string, std::string>>& pairs, const char* first, const char* second) {
  Json out = Json::array();
  for (const auto& [a, b] : pairs) out.push_back(Json{{first, a}, {second, b}});
  return out;
}

// A page the run announced that is missing, or that the framework could not
// write, is output lost.
bool RunLogWritten(const RunTally& t) {
  // No announced page means nothing could be lost, so this counts as written.
  if (t.runLogFile.empty()) return true;
  for (const std::string& w : t.warnings)
    if (w.rfind("the run log page could not be written", 0) == 0) return false;
  std::error_code ec;
  return std::filesystem::exists(t.runLogFile, ec);
}

}  // namespace

DriveResult DriveRun(const DriveRequest& request) {
  // Loading comes before the report is opened, so a plug-in that cannot be loaded neither creates
  // a report file nor empties an existing one.
  PluginHost host(request.plugin);
  std::unique_ptr<ReportWriter> report;
  if (!request.reportFile.empty()) report = std::make_unique<ReportWriter>(request.reportFile);

  SinkOptions options;
  options.mode = request.preview ? "preview" : "run";
  // A report implies details, even if the caller did not ask for them.
  options.details = request.details || report != nullptr;
  options.stopSignal = &StopSignals::Received();
  // A plain pointer: report is declared before sink and so outlives this function's hold on it.
  options.report = report.get();
  options.vouchers = request.vouchers;
  options.err = request.err;
  auto sink = std::make_shared<RunSink>(options);

  if (report)
    report->Head(Json{{"report", "batchhost run report"},
                      {"batchhost_version", ORV_VERSION},
                      {"plugin", request.plugin},
                      {"mode", options.mode},
                      {"parameters", ParametersJson(request.params)},
                      {"start", IsoNow()}});

  DriveResult result;
  {
    StopSignals signals;
    result.outcome = host.Run(request.params, Variant(std::shared_ptr<AutomationObject>(sink)));
    // Read while signals still exists, before the block ends its life.
    result.stopSignal = StopSignals::Received().load();
  }
  result.tally = sink->Tally();
  result.exitCode = ExitCodeOf(result.outcome, result.tally, result.stopSignal);
  result.runLogOk = RunLogWritten(result.tally);
  // Just a posted run is lowered to incomplete; a code that already tells of a failure is kept.
  if (result.exitCode == kExitPosted && (!result.runLogOk || (report && !report->Ok())))
    result.exitCode = kExitIncomplete;

  if (report) {
    const RunTally& t = result.tally;
    Json tail = Json::object();
    tail["warnings"] = t.warnings;
    tail["refusals"] = Pairs(t.refusals, "check", "message");
    tail["raised"] = result.outcome.raised ? Json(result.outcome.error) : Json(nullptr);
    tail["stopped_by_signal"] = result.stopSignal;
    tail["run_log"] = t.runLogFile;
    tail["run_log_written"] = result.runLogOk;
    tail["daily_log"] = t.dailyLogWritable ? Json(t.dailyLogFile) : Json(nullptr);
    // The problem gets its own member, since daily_log is null in this case and could not name the
    // file.
    if (!t.dailyLogWritable) tail["daily_log_problem"] = t.dailyLogFile + ": " + t.dailyLogProblem;
    Json reasons = Json::array();
    if (t.dailyLogWritable) reasons.push_back("daily log");
    reasons.push_back("report");
    tail["reasons_in"] = reasons;
    tail["result"] = Json{{"code", result.outcome.resultCode}, {"text", result.outcome.resultText}};
    tail["counts"] = Json{{"selected", t.selected},
                          {"committed", t.committed},
                          {"rolled_back", t.rolledBack},
                          {"skipped", t.skipped},
                          {"left_by_stop", t.left}};
    tail["totals"] = Json{{"vouchers", t.totals.vouchers},
                          {"lines", t.totals.lines},
                          {"debit", Rounded(t.totals.debit)},
                          {"credit", Rounded(t.totals.credit)},
                          {"unbalanced", t.totals.unbalanced}};
    tail["end"] = IsoNow();
    tail["exit_code"] = result.exitCode;
    report->Tail(tail);
    // Tail closes the file, so failures of the last writes show up only now and the check is
    // repeated. The exit_code inside the report was written before that and can differ from the
    // one returned.
    result.reportOk = report->Ok();
    if (!result.reportOk && result.exitCode == kExitPosted) result.exitCode = kExitIncomplete;
  }
  return result;
}

}  // namespace orv::host
