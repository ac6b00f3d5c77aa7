/*
 * Turns a TDatabase's alias and its DATABASE NAME, USER NAME and PASSWORD parameters into an open
 * engine, and lets a query report its database's name.
 */
#include "orvane/db/BDE.h"

#include "db/Engine.h"

namespace orv::db {

void TDatabase::SetAliasName(const AnsiString& alias) {
  if (Connected()) throw EDatabaseError(Name() + ": cannot change the alias while connected");
  aliasName_ = alias;
}

// The alias picks the engine: "sqlite:<folder>" the embedded one, anything
// else an ODBC data source.
std::unique_ptr<Engine> TDatabase::OpenEngine() {
  if (aliasName_.empty()) throw EDatabaseError(Name() + ": no alias given");
  std::string database = params_.Values("DATABASE NAME");
  // The prefix matches in all lower or all upper case only; "Sqlite:x" goes to ODBC.
  if (aliasName_.size() >= 7 && (aliasName_.compare(0, 7, "sqlite:") == 0 || aliasName_.compare(0, 7, "SQLITE:") == 0))
    return OpenSqliteEngine(aliasName_.substr(7), database, 30);
  return OpenOdbcEngine(
      OdbcTargetFromAlias(aliasName_, params_.Values("USER NAME"), params_.Values("PASSWORD"), database));
}

AnsiString TQuery::DatabaseName() const {
  // The cast gives null for a connection of another class, hence the empty name.
  auto* db = dynamic_cast<TDatabase*>(Connection());
  return db ? db->DatabaseName() : AnsiString();
}

}  // namespace orv::db
