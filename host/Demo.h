// `batchhost demo`: writes a complete demo installation into a folder (registry
// file, server profile, company database with receipts, Brivo configuration)
// and runs the voucher-draft job on it through the plug-in.
#pragma once

#include <filesystem>
#include <iosfwd>
#include <string>

#include "platform/Variant.h"

namespace orv::host {

struct DemoOptions {
  std::filesystem::path dir;
  int receipts = 20;
  bool quiet = false;             // one line of figures instead of the tables
  bool noRun = false;             // write the installation and stop
  std::filesystem::path plugin;   // KPVX42S.so
  std::filesystem::path brivo;    // BrivoS.so
};

// Exit code as `batchhost run` gives it: 0 when the run returned, 1 when it
// raised; 2 when the installation cannot be written or the plug-in loaded.
int RunDemo(const DemoOptions& options, std::ostream& out, std::ostream& err);

// Writes the installation files; the company database only when it does not
// exist yet, so that a second run works on what the first one left.
// Returns true when the database was created.
bool WriteDemoInstallation(const DemoOptions& options);

// The run parameters the demo runs the job with (every confirmed receipt).
Variant DemoRunParams(const std::string& runTag);

}  // namespace orv::host
