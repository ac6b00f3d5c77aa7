// The BDE edition's connection and query: the same component over the same
// engines, reached through an alias (an ODBC data source name) and three
// parameter lines instead of a connection string.
#pragma once

#include "orvane/db/QzADO.h"
#include "orvane/platform/StringList.h"

namespace orv::db {

class TDatabase : public TQzADOConnection {
 public:
  explicit TDatabase(AnsiString name = "dbBatch") : TQzADOConnection(std::move(name)) {}

  // The alias: an ODBC data source name (odbc.ini). "sqlite:<folder>" names an
  // embedded server instead, with DATABASE NAME as its database.
  const AnsiString& AliasName() const { return aliasName_; }
  void SetAliasName(const AnsiString& alias);
  // The component's own database name ("dbnBatch"), by which queries find it.
  const AnsiString& DatabaseName() const { return databaseName_; }
  void SetDatabaseName(const AnsiString& name) { databaseName_ = name; }
  // "USER NAME=", "PASSWORD=", "DATABASE NAME=" lines.
  TStringList& Params() { return params_; }
  const TStringList& Params() const { return params_; }

 protected:
  std::unique_ptr<Engine> OpenEngine() override;

 private:
  AnsiString aliasName_;
  AnsiString databaseName_ = "dbnBatch";
  TStringList params_;
};

class TQuery : public TQzADOQuery {
 public:
  explicit TQuery(AnsiString name = "", TDatabase* database = nullptr) : TQzADOQuery(std::move(name), database) {}
  // The database the query runs on, by its component database name.
  AnsiString DatabaseName() const;
  // The session the query belongs to. A process has the one session here, so
  // the name only records which one the query asked for.
  const AnsiString& SessionName() const { return sessionName_; }
  void SetSessionName(const AnsiString& name) { sessionName_ = name; }

 private:
  AnsiString sessionName_;
};

}  // namespace orv::db
