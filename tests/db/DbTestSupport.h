// Connections of the db tests: the same company database reached through the
// embedded engine or through ODBC (SQLite ODBC driver), so that one test body
// checks both engines.
#pragma once

#include <memory>
#include <string>

#include "db/QzADO.h"
#include "platform/Text.h"
#include "support/Installation.h"

namespace orv::db::testing {

enum class EngineKind { Embedded, Odbc };

inline const char* EngineName(EngineKind k) { return k == EngineKind::Embedded ? "Embedded" : "Odbc"; }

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

inline std::unique_ptr<TQzADOConnection> Connect(test::Installation& inst, EngineKind kind) {
  ResetSystemCodePageCache();
  auto conn = std::make_unique<TQzADOConnection>("dbBatch");
  conn->SetConnectionString(ConnectionStringFor(inst, kind));
  conn->SetConnected(true);
  return conn;
}

}  // namespace orv::db::testing
