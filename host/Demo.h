// `batchhost demo`: writes a complete demo installation into a folder (registry
// file, server profile, company database with receipts, Brivo configuration)
// and runs the voucher-draft job on it through the plug-in.
#pragma once

#include <filesystem>
#include <iosfwd>
#include <string>

#include "orvane/platform/Edition.h"
#include "orvane/platform/Variant.h"

namespace orv::host {

struct DemoOptions {
  std::filesystem::path dir;
  int receipts = 20;
  bool quiet = false;      // one line of figures instead of the tables
  bool preview = false;    // undo every record's work at the end
  std::string reportFile;  // the run report; empty: none
  // Bde: the BDE edition's plug-in, its alias an ODBC data source of the
  // demo folder's own odbc.ini/odbcinst.ini (ODBCINI, ODBCSYSINI).
  Edition edition = Edition::Ado;
  bool noRun = false;            // write the installation and stop
  std::filesystem::path plugin;  // KPVX42S.so of that edition
  std::filesystem::path brivo;   // BrivoS.so
};

// Exit code as `batchhost run` gives it (host/ExitCodes.h); 2 also when the
// installation cannot be written or the plug-in loaded.
int RunDemo(const DemoOptions& options, std::ostream& out, std::ostream& err);

// Writes the installation files that are missing (a reused folder keeps its
// registry file and profiles, edited or not); the company database only when
// it does not exist yet, so that a second run works on what the first one left.
// Returns true when the database was created.
bool WriteDemoInstallation(const DemoOptions& options);

// The data source the BDE edition's demo connects through.
inline constexpr const char* kDemoDataSource = "Vantor";
// The run parameters the demo runs the job with (every confirmed receipt).
Variant DemoRunParams(const std::string& runTag);

}  // namespace orv::host
