// The set-up check's look at the server profile and at the folders a run
// writes into: faults that a run would otherwise meet only at its end (no
// page, reasons lost) or never notice (a value that carries its comment).

#include <cstdlib>
#include <filesystem>
#include <string>

#include "orvane/diagnostics/QZDownLoadNewFileU.h"
#include "orvane/framework/BaseBatchSD.h"
#include "orvane/platform/Descriptors.h"
#include "orvane/platform/Paths.h"
#include "orvane/platform/ProfileFile.h"
#include "orvane/platform/Text.h"

namespace orv {

namespace {

namespace fs = std::filesystem;

// Empty when files can be created in `folder` (made when missing), else why not.
std::string FolderProblem(const std::string& folder) {
  std::error_code ec;
  fs::path p(folder);
  if (fs::exists(p, ec) && !fs::is_directory(p, ec)) return "it is a file, not a folder";
  // The nearest part that exists decides whether the rest can be made.
  while (!p.empty() && !fs::exists(p, ec)) {
    if (p == p.parent_path()) break;
    p = p.parent_path();
  }
  if (p.empty()) p = ".";
  if (!fs::is_directory(p, ec)) return p.string() + " is a file, so the folder cannot be made";
  if (!CanWriteInFolder(p.string())) return "the user running the check cannot write in " + p.string();
  return {};
}

#ifdef ORV_EDITION_BDE
// The odbc.ini that names a data source, as the driver manager looks: the
// user's, then the system's.
std::string OdbcIniWith(const std::string& dataSource) {
  std::vector<std::string> files;
  if (const char* f = std::getenv("ODBCINI"); f && *f) files.push_back(f);
  if (const char* home = std::getenv("HOME"); home && *home) files.push_back(std::string(home) + "/.odbc.ini");
  if (const char* sys = std::getenv("ODBCSYSINI"); sys && *sys) files.push_back(std::string(sys) + "/odbc.ini");
  files.push_back("/etc/odbc.ini");
  for (const std::string& file : files)
    if (!GetProfileString(file, dataSource, "Driver", "").empty()) return file;
  return {};
}
#endif

}  // namespace

bool TdmBatch::CheckProfileValue(const AnsiString& subject, const AnsiString& value) {
  const size_t semicolon = value.find(';');
  if (semicolon == AnsiString::npos || semicolon == 0 || (value[semicolon - 1] != ' ' && value[semicolon - 1] != '\t'))
    return true;
  ReportProblem(subject, "the value \"" + value +
                             "\" carries a comment after blanks, which is read as part "
                             "of the value; put comments on lines of their own (starting with ;)");
  return false;
}

void TdmBatch::CheckProfileAndFolders(const AnsiString& ini) {
  const std::string file = ini;
  auto value = [&](const char* section, const char* key) { return Trim(GetProfileString(file, section, key, "")); };
  auto subject = [](const char* section, const char* key) {
    return AnsiString("OrvaneS.ini [") + section + "] " + key;
  };
  for (const char* key : {"MainDBType", "MainServerName", "MainDBName", "MainUserName", "MainAlias"})
    CheckProfileValue(subject("DBE Setting", key), value("DBE Setting", key));
  for (const char* key : {"BATCHPath", "WEBPAGE"})
    CheckProfileValue(subject("BATCH Setting", key), value("BATCH Setting", key));

  // Any other text is taken for SQL Server without a word.
  const AnsiString dbType = UpperCase(value("DBE Setting", "MainDBType"));
  if (!dbType.empty() && dbType != "MSSQL" && dbType != "ORACLE" && dbType != "DB2")
    ReportProblem(subject("DBE Setting", "MainDBType"),
                  "\"" + value("DBE Setting", "MainDBType") + "\" is none of MSSQL, ORACLE: a run takes it for MSSQL");

  const AnsiString batchPath = value("BATCH Setting", "BATCHPath");
  if (batchPath.empty()) {
    ReportProblem(subject("BATCH Setting", "BATCHPath"),
                  "no folder for the run logs: every run ends with \"Write To LogFile Error!!\"");
  } else if (const std::string why = FolderProblem(NativePath(batchPath)); !why.empty()) {
    ReportProblem(subject("BATCH Setting", "BATCHPath"),
                  "the run log folder " + NativePath(batchPath) + " cannot be written: " + why);
  }

  const std::string dailyFolder = DailyLogFolder();
  if (dailyFolder.empty()) {
    ReportProblem("daily log", "no folder for the daily log (set ORVANE_LOG_DIR or --log-dir)");
  } else if (const std::string why = FolderProblem(dailyFolder); !why.empty()) {
    ReportProblem("daily log", "the daily log folder " + dailyFolder + " cannot be written: " + why +
                                   "; the reasons of records not posted would be lost (set --log-dir, ORVANE_LOG_DIR "
                                   "or the registry value DailyLogPath)");
  }

#ifdef ORV_EDITION_BDE
  // The SQLite ODBC driver keeps every row of a statement it has not stepped
  // through unless StepAPI is on: memory grows with the receipts.
  const AnsiString alias =
      value("DBE Setting", "MainAlias").empty() ? AnsiString("Vantor") : value("DBE Setting", "MainAlias");
  const std::string odbcIni = OdbcIniWith(alias);
  if (!odbcIni.empty()) {
    const AnsiString driver = LowerCase(GetProfileString(odbcIni, alias, "Driver", ""));
    const AnsiString stepApi = Trim(GetProfileString(odbcIni, alias, "StepAPI", ""));
    if (driver.find("sqlite") != AnsiString::npos && stepApi != "1")
      ReportWarning(odbcIni + " [" + alias +
                    "]: the SQLite data source has no StepAPI=1; the driver then keeps "
                    "whole results in memory, which grows with the receipts");
  }
#endif
}

}  // namespace orv
