// The engines behind TQzADOConnection: one open database session each. Not
// part of the public interface; callers use QzADO.h.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "db/ConnectionString.h"
#include "db/RowStore.h"
#include "orvane/db/QzADO.h"
#include "orvane/platform/Variant.h"

namespace orv::db {

// The whole result of one run of a statement (client-side cursor). A caller
// keeps one and hands it to every run, so its storage is reused.
struct ResultSet {
  std::vector<AnsiString> columns;
  RowStore rows;
  int rowsAffected = 0;
  // Where the count costs one more statement (ODBC, SQLite sources), it is
  // read only when asked: this reads it, and raises once another statement
  // has run on the connection (the count would be that statement's).
  std::function<int()> rowsAffectedLater;
  // Values that could not be read (text the code page cannot hold): stored as
  // null, and reading the field raises this message, so that one bad value
  // fails the record that uses it rather than the whole result. In row order.
  struct BadCell {
    size_t row;
    size_t column;
    AnsiString message;
  };
  std::vector<BadCell> badCells;
};

// A value the engine cannot bind (text the server's code page cannot hold);
// marker is the '?' it was meant for, from 0. The query names the parameter.
class EParameterError : public EDatabaseError {
 public:
  EParameterError(size_t marker, const std::string& message) : EDatabaseError(message), marker_(marker) {}
  size_t Marker() const { return marker_; }

 private:
  size_t marker_;
};

// One compiled statement. Its text has positional '?' markers; Run binds one
// value per marker, in text order (Empty and Null bind as NULL). A statement
// may be shared by several queries of its connection: each run is complete
// (every row read) before Run returns.
class Statement {
 public:
  virtual ~Statement() = default;
  // True when the statement yields rows (a result set), known after compiling.
  virtual bool ReturnsRows() const = 0;
  virtual int MarkerCount() const = 0;
  // Replaces out's columns and rows with this run's (rows only when the
  // statement yields rows; rowsAffected otherwise).
  virtual void Run(const std::vector<const Variant*>& values, ResultSet& out) = 0;
};

class Engine {
 public:
  virtual ~Engine() = default;
  // Compiles a statement in the server's own dialect (the caller has already
  // replaced the named markers). Raises EDatabaseError with the server's message.
  // An engine may hand out one compiled statement for every request of the
  // same text (see db/README.md).
  virtual std::shared_ptr<Statement> Prepare(const AnsiString& sql) = 0;
  virtual void Begin() = 0;
  virtual void Commit() = 0;
  virtual void Rollback() = 0;
  // A named point inside the open transaction: work after it can be undone
  // alone (RollbackToSavepoint) or kept (ReleaseSavepoint, which keeps the
  // point's work in the enclosing transaction).
  // An engine without them raises.
  virtual void Savepoint(const std::string& name) { NoSavepoints(name); }
  virtual void ReleaseSavepoint(const std::string& name) { NoSavepoints(name); }
  virtual void RollbackToSavepoint(const std::string& name) { NoSavepoints(name); }
  virtual ServerDialect Dialect() const = 0;
  // A number that changes whenever another session commits to the database,
  // where the engine can tell cheaply; empty where it cannot.
  virtual std::optional<int64_t> ForeignChangeMark() { return std::nullopt; }
  // How many statement texts this session has compiled (prepares and direct
  // executions), for tests and benchmarks of the statement cache.
  virtual int64_t Compiles() const { return 0; }

 private:
  [[noreturn]] static void NoSavepoints(const std::string& name) {
    throw EDatabaseError("this database engine has no savepoints (" + name + ")");
  }
};

// Engine factories (one file each). The connection string and the password
// never appear in the messages they raise.

// Embedded engine: folder is one server, catalog the connection's own database
// The longest the embedded engine waits for another session's lock before a
// statement fails with "database is locked", whatever the command time-out
// (whose default of 3000 s would hold each statement for 50 minutes).
inline constexpr int kMaxLockWaitSeconds = 30;

// (<folder>/<catalog>.db, schema main). commandTimeout in seconds bounds the
// wait for a locked database.
std::unique_ptr<Engine> OpenSqliteEngine(const std::string& folder, const std::string& catalog, int commandTimeout);

// What an ODBC session is opened with.
struct OdbcTarget {
  std::string connect;      // full ODBC connection string
  std::string secret;       // the password, kept out of every message
  int loginTimeout = 0;     // seconds, 0 = driver default
  int queryTimeout = 0;     // seconds, 0 = none
  std::string catalog;      // database to switch to after connecting (alias form), or empty
  std::string catalogName;  // the name statements use for the connection's own database
};
std::unique_ptr<Engine> OpenOdbcEngine(const OdbcTarget& target);

// ODBC targets of the two connection forms.
OdbcTarget OdbcTargetFromAdo(const ConnectionString& cs);
OdbcTarget OdbcTargetFromAlias(const std::string& alias, const std::string& user, const std::string& password,
                               const std::string& database);

// Removes every occurrence of secret (when not empty) from a message.
std::string ScrubSecret(std::string message, const std::string& secret);

}  // namespace orv::db
