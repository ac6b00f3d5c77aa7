// One run of a plug-in as batchhost drives it: the event sink, the run
// report, the stop signals and the exit code around PluginHost::Run.
#pragma once

#include <string>
#include <vector>

#include "host/ExitCodes.h"
#include "host/RunReport.h"
#include "host/RunSink.h"

namespace orv::host {

struct DriveRequest {
  std::string plugin;                               // the plug-in file
  Variant params;                                   // the six run parameters
  std::string reportFile;                           // the run report; empty: none
  bool preview = false;                             // every record's work undone at the end
  bool details = false;                             // ask for the vouchers also without a report
  std::vector<VoucherFigures>* vouchers = nullptr;  // collects them when given
  std::ostream* err = nullptr;                      // the daily log's trouble, and then the reasons (RunSink)
};

struct DriveResult {
  RunOutcome outcome;
  RunTally tally;
  int stopSignal = 0;
  int exitCode = 0;
  bool reportOk = true;  // every write of the report succeeded
  bool runLogOk = true;  // the run log page asked for was written
};

// Raises EPluginError when the plug-in cannot be loaded, std::runtime_error
// when the report cannot be written; both before the run starts.
DriveResult DriveRun(const DriveRequest& request);

// The report's "parameters" member: the six run parameters by name.
Json ParametersJson(const Variant& params);

}  // namespace orv::host
