// Connections of the db tests: the same company database reached through the
// embedded engine or through ODBC (SQLite ODBC driver), so that one test body
// checks both engines.
#pragma once

#include <cstdlib>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

#include "orvane/db/BDE.h"
#include "orvane/db/QzADO.h"
#include "orvane/platform/Text.h"
#include "tests/support/Installation.h"
#include "tests/support/PosixCompat.h"

namespace orv::db::testing {

// Embedded engine; ODBC without a data source name (ADO form); ODBC through a
// data source name of an odbc.ini (alias form, TDatabase).
enum class EngineKind { Embedded, Odbc, OdbcDsn };

// ODBC under Wine: Wine's odbc32 hands every call to the Linux driver manager,
// whose driver then gets Windows paths; the ODBC engine is tested on POSIX.
inline constexpr const char* kOdbcSkippedOnWindows =
    "ODBC is not tested on Windows: Wine's odbc32 passes the calls to the Linux driver manager, "
    "whose driver gets Windows paths";
#ifdef _WIN32
#define ORV_SKIP_ODBC_ON_WINDOWS(kind) \
  if ((kind) != ::orv::db::testing::EngineKind::Embedded) GTEST_SKIP() << ::orv::db::testing::kOdbcSkippedOnWindows
#define ORV_SKIP_ON_WINDOWS_ODBC() GTEST_SKIP() << ::orv::db::testing::kOdbcSkippedOnWindows
#else
#define ORV_SKIP_ODBC_ON_WINDOWS(kind) (void)0
#define ORV_SKIP_ON_WINDOWS_ODBC() (void)0
#endif

inline const char* EngineName(EngineKind k) {
  return k == EngineKind::Embedded ? "Embedded" : k == EngineKind::Odbc ? "Odbc" : "OdbcDsn";
}

// Points unixODBC's user data sources at a file of the test's own while it lives.
class OdbcIni {
 public:
  OdbcIni(const std::filesystem::path& file, const std::string& content) {
    if (const char* prev = std::getenv("ODBCINI")) saved_ = prev;
    std::ofstream(file) << content;
    setenv("ODBCINI", file.c_str(), 1);
  }
  ~OdbcIni() {
    if (saved_)
      setenv("ODBCINI", saved_->c_str(), 1);
    else
      unsetenv("ODBCINI");
  }
  OdbcIni(const OdbcIni&) = delete;
  OdbcIni& operator=(const OdbcIni&) = delete;

 private:
  std::optional<std::string> saved_;
};

inline constexpr const char* kSecret = "Pa55-w0rd!x";

// The ADO connection string of the installation's company database for an
// engine; its password is kSecret.
inline std::string ConnectionStringFor(test::Installation& inst, EngineKind kind) {
  if (kind == EngineKind::Embedded) {
    std::string cs = inst.ConnectionString();
    return cs.replace(cs.find("Password=;"), 10, std::string("Password=") + kSecret + ";");
  }
  inst.SetRegistryValue(test::kOrvaneKey, "OdbcDriver", "SQLite3");
  return std::string("Provider=SQLOLEDB.1;Password=") + kSecret +
         ";Persist Security Info=True;User ID=sa;Initial Catalog=" + inst.DatabaseFile().string() +
         ";Data Source=localhost;Auto Translate=False;Connect Timeout=5;Extended Properties=\"Command Timeout=30\"";
}

// An open connection to the installation's company database; ini receives the
// odbc.ini of the data-source form.
inline std::unique_ptr<TQzADOConnection> Connect(test::Installation& inst, EngineKind kind,
                                                 std::unique_ptr<OdbcIni>& ini) {
  ResetSystemCodePageCache();
  if (kind == EngineKind::OdbcDsn) {
    // A data source of its own per installation: the driver manager keeps
    // what it read of earlier odbc.ini files for the life of the process.
    const std::string dsn = "Orv" + inst.Dir().filename().string();
    ini = std::make_unique<OdbcIni>(inst.Dir() / "odbc.ini",
                                    "[" + dsn + "]\nDriver=SQLite3\nDatabase=" + inst.DatabaseFile().string() + "\n");
    auto db = std::make_unique<TDatabase>("dbBatch");
    db->SetAliasName(dsn);
    db->Params().Add("USER NAME=sa");
    db->Params().Add(std::string("PASSWORD=") + kSecret);
    db->Params().Add("DATABASE NAME=" + inst.Company());
    db->SetConnected(true);
    return db;
  }
  auto conn = std::make_unique<TQzADOConnection>("dbBatch");
  conn->SetConnectionString(ConnectionStringFor(inst, kind));
  conn->SetConnected(true);
  return conn;
}

}  // namespace orv::db::testing
