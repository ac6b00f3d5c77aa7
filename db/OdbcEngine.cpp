// ODBC engine (unixODBC): SQL Server through FreeTDS, Oracle through its
// driver, and any other data source. SQL Server and Oracle get the
// statements verbatim; a data source whose DBMS is SQLite gets the same
// adapter as the embedded engine (that is how this path is tested, with the
// SQLite ODBC driver). Narrow (8-bit) calls: text is in the system code page
// on our side; FreeTDS is told that code page's charset, SQLite sources speak
// UTF-8 and are converted here.
#include "db/Engine.h"

#ifdef _WIN32
#include "platform/win/Windows.h"  // sql.h needs the Windows types
#endif
#include <sql.h>
#include <sqlext.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <chrono>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <thread>

#include "db/SqlServerAdapter.h"
#include "orvane/db/StatementCache.h"
#include "orvane/platform/Library.h"
#include "orvane/platform/OleDate.h"
#include "orvane/platform/Registry.h"
#include "orvane/platform/Text.h"

namespace orv::db {

namespace fs = std::filesystem;

namespace {

bool Ok(SQLRETURN rc) { return rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO; }

// The driver manager unloads a driver with its last connection, and drivers
// keep process-wide state (the SQLite driver its code-page converters) that
// is dropped, not freed, on every unload; so does the driver manager itself
// (what it read of the ODBC files) when the plug-in that needs it is unloaded.
// A host that runs job after job would lose a little memory with every run.
// The driver manager and the libraries that connecting loaded (the driver and
// what it needs) therefore stay loaded for the process's life.
void KeepLoaded(const std::set<std::string>& before) {
  PinLibraryOfAddress(reinterpret_cast<const void*>(&SQLDriverConnect));
  for (const std::string& name : LoadedLibraryFiles())
    if (!before.count(name)) PinLoadedLibrary(name);
}

// The diagnostic records of a handle: "[SQLSTATE] message", joined by "; ".
std::string Diagnostics(SQLSMALLINT type, SQLHANDLE handle) {
  std::string out;
  for (SQLSMALLINT i = 1;; ++i) {
    SQLCHAR state[6] = {0};
    SQLINTEGER native = 0;
    SQLCHAR text[1024] = {0};
    SQLSMALLINT len = 0;
    SQLRETURN rc = SQLGetDiagRec(type, handle, i, state, &native, text, sizeof text, &len);
    if (!Ok(rc)) break;
    std::string record = "[" + std::string(reinterpret_cast<char*>(state)) + "] " + reinterpret_cast<char*>(text);
    if (out.find(record) != std::string::npos) continue;  // drivers repeat records
    if (!out.empty()) out += "; ";
    out += record;
  }
  return out.empty() ? std::string("unknown ODBC error") : out;
}

// The first diagnostic record says the statement waited in vain for a lock:
// a time-out (HYT00, HYT01) or a deadlock victim (40001).

// sqlite: the driver reports SQLite's own busy and locked codes (5, 6) as
// native errors of a general state.
bool IsLockState(SQLSMALLINT type, SQLHANDLE handle, bool sqlite) {
  SQLCHAR state[6] = {0};
  SQLINTEGER native = 0;
  SQLCHAR text[8];
  SQLSMALLINT len = 0;
  SQLRETURN rc = SQLGetDiagRec(type, handle, 1, state, &native, text, sizeof text, &len);
  if (!Ok(rc)) return false;  // a message cut short still reports its state
  const std::string code(reinterpret_cast<char*>(state));
  if (sqlite && ((native & 0xff) == 5 || (native & 0xff) == 6)) return true;
  return code == "HYT00" || code == "HYT01" || code == "40001";
}

// An attribute value of an ODBC connection string, in braces when it holds
// characters that would end or change the attribute.
std::string OdbcValue(const std::string& v) {
  if (v.find_first_of(";{}=") == std::string::npos && (v.empty() || (v.front() != ' ' && v.back() != ' '))) return v;
  std::string out = "{";
  for (char c : v) {
    out += c;
    if (c == '}') out += '}';
  }
  return out + "}";
}

// The character set FreeTDS converts to: the system code page's.
std::string ClientCharset() {
  switch (SystemCodePage()) {
    case 936: return "GBK";
    case 950: return "BIG5";
    default: return "";
  }
}

// True when the statement's first word is one that yields rows.
bool LooksLikeQuery(std::string_view sql) {
  size_t b = 0;
  while (b < sql.size() && (static_cast<unsigned char>(sql[b]) <= ' ' || sql[b] == '(')) ++b;
  size_t e = b;
  while (e < sql.size() && std::isalpha(static_cast<unsigned char>(sql[e]))) ++e;
  std::string word = AsciiUpperCase(sql.substr(b, e - b));
  return word == "SELECT" || word == "WITH";
}

// The SQLite ODBC driver compiles at SQLPrepare, and keeps for every
// SQLExecute, only a statement whose first word is SELECT, PRAGMA, WITH or
// EXPLAIN; an INSERT, UPDATE or DELETE it compiles and discards again at every
// run. Led by a common table expression that nothing reads, the same statement
// is kept: SQLite runs it unchanged. The name cannot clash with a table of
// the statement (a table name holds no space).
constexpr const char* kKeptDmlPrefix = "WITH \"orv kept\"(k) AS (SELECT 1) ";

// A text the driver keeps compiled when it is led by kKeptDmlPrefix: an
// INSERT, UPDATE, DELETE or REPLACE (the driver takes one statement only,
// but for DDL).
bool KeptWithPrefix(const AdaptedSql& adapted) {
  const std::string& v = adapted.verb;
  return v == "INSERT" || v == "UPDATE" || v == "DELETE" || v == "REPLACE";
}

class OdbcEngine;

// The statements a session has run, for a row count read after its write:
// valid only while no other statement has run since (nor the session closed).
struct StatementsRun {
  OdbcEngine* engine;  // null once the session is gone
  uint64_t count = 0;
};

struct BoundValue {
  SQLLEN indicator = 0;
  SQLBIGINT integer = 0;
  double real = 0;
  std::string text;
};

enum class ColumnKind { Text, Integer, Float };

// A statement of one session. Prepared once (SQLPrepare) and run with its
// parameters bound anew each time (SQLExecute); on a driver that cannot
// prepare, each run executes the text directly. Its handle goes with the
// session: SQLDisconnect frees every handle of a connection, so a statement
// that outlives its session only forgets its handle.
class OdbcStatement : public Statement {
 public:
  OdbcStatement(OdbcEngine& engine, SQLHSTMT stmt, std::string text, bool prepared, int markers, bool rows,
                std::shared_ptr<const bool> sessionOpen)
      : engine_(engine),
        stmt_(stmt),
        text_(std::move(text)),
        prepared_(prepared),
        markers_(markers),
        rows_(rows),
        sessionOpen_(std::move(sessionOpen)) {}
  ~OdbcStatement() override;
  bool ReturnsRows() const override { return rows_; }
  int MarkerCount() const override { return markers_; }
  void Run(const std::vector<const Variant*>& values, ResultSet& out) override;

 private:
  friend class OdbcEngine;
  [[noreturn]] void Fail();
  void Bind(const std::vector<const Variant*>& values);
  void Describe(SQLSMALLINT cols, ResultSet& rs);
  void ReadRow(ResultSet& rs);
  bool ReadText(SQLUSMALLINT col);

  OdbcEngine& engine_;
  SQLHSTMT stmt_;
  std::string text_;  // the server's text (for direct execution and a prepare anew)
  bool prepared_;     // false: executed directly on every run
  int markers_;
  bool rows_;
  bool countsChanges_ = false;               // led by kKeptDmlPrefix: the driver reports no row count, changes() does
  uint64_t epoch_ = 0;                       // the engine's prepare epoch this handle was prepared in
  std::shared_ptr<const bool> sessionOpen_;  // false once the session (and with it the handle) is gone
  std::vector<BoundValue> bound_;            // parameter buffers, reused from run to run
  std::vector<ColumnKind> kinds_;
  std::string text;  // scratch for one text value
};

class OdbcEngine : public Engine {
 public:
  explicit OdbcEngine(const OdbcTarget& target) : secret_(target.secret), queryTimeout_(target.queryTimeout) {
    if (!Ok(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env_))) throw EDatabaseError("ODBC is not available");
    SQLSetEnvAttr(env_, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    if (!Ok(SQLAllocHandle(SQL_HANDLE_DBC, env_, &dbc_))) {
      SQLFreeHandle(SQL_HANDLE_ENV, env_);
      throw EDatabaseError("ODBC is not available");
    }
    if (target.loginTimeout > 0)
      SQLSetConnectAttr(dbc_, SQL_ATTR_LOGIN_TIMEOUT,
                        reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(target.loginTimeout)), 0);
    Connect(target.connect);
    // The SQLite driver reads a whole result into memory at once unless it
    // steps through it (its StepAPI setting); said in the connection string,
    // that setting wins over the data source's, so the receipt query flows
    // into the row store row by row and memory stays flat.
    if (DbmsName().find("SQLITE") != std::string::npos && !NamesStepApi(target.connect)) {
      SQLDisconnect(dbc_);
      connected_ = false;
      Connect(target.connect + (target.connect.empty() || target.connect.back() == ';' ? "" : ";") + "StepAPI=1;");
    }
    try {
      Setup(target);
    } catch (...) {
      Release();
      throw;
    }
  }

  static bool NamesStepApi(const std::string& connect) {
    return AsciiUpperCase(connect).find("STEPAPI=") != std::string::npos;
  }

  void Connect(const std::string& connect) {
    SQLCHAR out[1024];
    SQLSMALLINT outLen = 0;
    std::vector<SQLCHAR> in(connect.begin(), connect.end());
    in.push_back(0);
    const std::set<std::string> loaded = LoadedLibraryFiles();
    SQLRETURN rc = SQLDriverConnect(dbc_, nullptr, in.data(), SQL_NTS, out, sizeof out, &outLen, SQL_DRIVER_NOPROMPT);
    KeepLoaded(loaded);
    if (!Ok(rc)) {
      std::string msg = Diagnostics(SQL_HANDLE_DBC, dbc_);
      Release();
      throw EDatabaseError("Cannot connect to the database server: " + ScrubSecret(msg, secret_));
    }
    connected_ = true;
  }

  std::string DbmsName() {
    char name[256] = {0};
    SQLSMALLINT len = 0;
    SQLGetInfo(dbc_, SQL_DBMS_NAME, name, sizeof name, &len);
    return AsciiUpperCase(name);
  }

  ~OdbcEngine() override { Release(); }

  // One SQLPrepare per engine-ready text and session: a text prepared before
  // is handed out again (its databases are attached already). A failed
  // prepare is never kept.
  std::shared_ptr<Statement> Prepare(const AnsiString& sql) override {
    if (auto cached = cache_.Find(sql)) return cached;
    std::string ready = sql;
    std::vector<std::string> databases;
    bool kept = false, tableless = false;
    if (adapter_) {
      AdaptedSql adapted = adapter_->Adapt(sql);
      kept = canPrepare_ && KeptWithPrefix(adapted);
      tableless = adapted.verb == "SELECT" && !adapted.readsTables;
      ready = std::move(adapted.text);
      databases = std::move(adapted.databases);
    }
    if (auto cached = cache_.FindReady(ready)) {
      cache_.Put(sql, ready, cached);
      return cached;
    }
    for (const auto& name : databases) EnsureAttached(name);
    std::string text = (kept ? kKeptDmlPrefix : "") + (utf8_ ? ToServer(ready) : ready);
    SQLHSTMT stmt = AllocStatement();
    // The driver takes such a statement for a query: with a forward-only
    // cursor and no parameters it would wait for the first fetch to run it.
    if (kept) KeepWhole(stmt);
    // A query that reads no table (the server's time) has the few rows its
    // text names: read whole, the driver keeps it compiled, where stepping
    // through it would discard it at its last row. The cursor type is set
    // before SQLPrepare, as the driver manager allows it only then.
    if (tableless) KeepWhole(stmt);
    std::shared_ptr<OdbcStatement> statement;
    if (canPrepare_) {
      PrepareHandle(stmt, text);
      // Some drivers cannot describe a statement before it runs; the first word
      // then tells whether it yields rows.
      SQLSMALLINT cols = 0, params = 0;
      bool rows = Ok(SQLNumResultCols(stmt, &cols)) ? cols > 0 : LooksLikeQuery(sql);
      int markers = Ok(SQLNumParams(stmt, &params)) ? params : -1;
      statement =
          std::make_shared<OdbcStatement>(*this, stmt, std::move(text), true, markers, rows && !kept, sessionOpen_);
      statement->epoch_ = prepareEpoch_;
      statement->countsChanges_ = kept;
    } else {
      statement =
          std::make_shared<OdbcStatement>(*this, stmt, std::move(text), false, -1, LooksLikeQuery(sql), sessionOpen_);
    }
    cache_.Put(sql, ready, statement);
    return statement;
  }

  // SQLPrepare on a handle; a failure frees it and raises.
  void PrepareHandle(SQLHSTMT stmt, const std::string& text) {
    ++compiles_;
    std::vector<SQLCHAR> buf(text.begin(), text.end());
    buf.push_back(0);
    if (!Ok(SQLPrepare(stmt, buf.data(), SQL_NTS))) FailOn(stmt);
  }

  // A driver that drops prepared statements when a transaction ends
  // (SQL_CB_DELETE) gets them prepared again on their next run.
  void Refresh(OdbcStatement& s) {
    if (!s.prepared_ || s.epoch_ == prepareEpoch_) return;
    std::vector<SQLCHAR> buf(s.text_.begin(), s.text_.end());
    buf.push_back(0);
    ++compiles_;
    if (!Ok(SQLPrepare(s.stmt_, buf.data(), SQL_NTS))) s.Fail();
    s.epoch_ = prepareEpoch_;
  }
  void CountDirect() { ++compiles_; }

  // A static cursor: the SQLite driver then runs a statement at SQLExecute
  // and keeps it compiled afterwards (with a forward-only cursor it steps a
  // statement without parameters at the fetch and discards it at its end).
  void KeepWhole(SQLHSTMT stmt) {
    SQLSetStmtAttr(stmt, SQL_ATTR_CURSOR_TYPE, reinterpret_cast<SQLPOINTER>(SQL_CURSOR_STATIC), 0);
  }

  // The rows the session's last INSERT, UPDATE or DELETE changed (SQLite
  // sources), through one statement prepared once per session.
  int Changes() {
    if (!changes_) {
      SQLHSTMT stmt = AllocStatement();
      KeepWhole(stmt);
      PrepareHandle(stmt, "SELECT changes()");
      changes_ = stmt;
    }
    SQLBIGINT count = 0;
    SQLLEN ind = 0;
    bool ok = Ok(SQLExecute(changes_)) && Ok(SQLFetch(changes_)) &&
              Ok(SQLGetData(changes_, 1, SQL_C_SBIGINT, &count, 0, &ind));
    if (!ok) {
      std::string msg = Diagnostics(SQL_HANDLE_STMT, changes_);
      SQLFreeStmt(changes_, SQL_CLOSE);
      throw EDatabaseError(ScrubSecret(FromServerLenient(msg), secret_));
    }
    SQLFreeStmt(changes_, SQL_CLOSE);
    return ind == SQL_NULL_DATA ? 0 : static_cast<int>(count);
  }
  int64_t Compiles() const override { return compiles_; }

  // A SQLite source, as the embedded engine: PRAGMA data_version of main and
  // of every attached database changes exactly when another connection
  // committed to that file, and the mark counts the calls that saw a change;
  // a database with triggers (which write in ways the caller does not know
  // of) has no mark. The triggers are counted again only when a version
  // moved: this session creates none, so only another session's commit can
  // add one. The statements are prepared once per set of attached databases,
  // on a static cursor (so that the driver keeps them compiled).
  std::optional<int64_t> ForeignChangeMark() override {
    if (dialect_ != ServerDialect::SQLite) return std::nullopt;
    ++statementsRun_->count;
    if (markVersions_.empty() || markVersions_.size() != 1 + attachedSchemas_.size()) {
      FreeMarkStatements();
      std::vector<std::string> schemas = {"main"};
      schemas.insert(schemas.end(), attachedSchemas_.begin(), attachedSchemas_.end());
      std::string triggers;
      for (const std::string& schema : schemas) {
        SQLHSTMT version = OwnQuery("PRAGMA \"" + schema + "\".data_version");
        if (!version) return std::nullopt;
        markVersions_.push_back(version);
        triggers += std::string(triggers.empty() ? "SELECT " : " + ") + "(SELECT COUNT(*) FROM \"" + schema +
                    "\".sqlite_master WHERE type='trigger')";
      }
      markTriggers_ = OwnQuery(triggers);
      if (!markTriggers_) return std::nullopt;
      triggersCounted_ = false;
    }
    std::vector<int64_t> versions;
    for (SQLHSTMT version : markVersions_) {
      const std::optional<int64_t> value = OwnInteger(version);
      if (!value) return std::nullopt;
      versions.push_back(*value);
    }
    if (!triggersCounted_ || versions != dataVersions_) {
      const std::optional<int64_t> triggers = OwnInteger(markTriggers_);
      if (!triggers) return std::nullopt;
      triggers_ = *triggers;
      triggersCounted_ = true;
    }
    if (versions != dataVersions_) {
      dataVersions_ = std::move(versions);
      ++changeMark_;
    }
    if (triggers_ != 0) return std::nullopt;
    return changeMark_;
  }

  // A statement of the engine's own on a static cursor; null when the driver refuses it.
  SQLHSTMT OwnQuery(const std::string& sql) {
    SQLHSTMT stmt = AllocStatement();
    KeepWhole(stmt);
    if (TryPrepareHandle(stmt, sql)) return stmt;
    SQLFreeHandle(SQL_HANDLE_STMT, stmt);
    return nullptr;
  }
  // The one integer an own statement yields; empty when it fails or yields null.
  static std::optional<int64_t> OwnInteger(SQLHSTMT stmt) {
    SQLBIGINT v = 0;
    SQLLEN ind = 0;
    const bool ok = Ok(SQLExecute(stmt)) && Ok(SQLFetch(stmt)) && Ok(SQLGetData(stmt, 1, SQL_C_SBIGINT, &v, 0, &ind)) &&
                    ind != SQL_NULL_DATA;
    SQLFreeStmt(stmt, SQL_CLOSE);
    if (!ok) return std::nullopt;
    return static_cast<int64_t>(v);
  }
  void FreeMarkStatements() {
    for (SQLHSTMT stmt : markVersions_) SQLFreeHandle(SQL_HANDLE_STMT, stmt);
    markVersions_.clear();
    if (markTriggers_) SQLFreeHandle(SQL_HANDLE_STMT, markTriggers_);
    markTriggers_ = nullptr;
  }

  // SQLPrepare on a handle; false (the handle kept) when the driver refuses it.
  bool TryPrepareHandle(SQLHSTMT stmt, const std::string& text) {
    ++compiles_;
    std::vector<SQLCHAR> buf(text.begin(), text.end());
    buf.push_back(0);
    return Ok(SQLPrepare(stmt, buf.data(), SQL_NTS));
  }

  // Counts a statement run; returns its number.
  uint64_t Ran() { return ++statementsRun_->count; }
  const std::shared_ptr<StatementsRun>& StatementsRunCounter() const { return statementsRun_; }

  // A SQLite data source: the driver would open a manual-commit transaction
  // with a deferred BEGIN, which takes the write lock only at the first
  // write (after the record has read its voucher number). The session stays
  // in autocommit mode, where the driver leaves transactions alone, and the
  // transaction is ours: BEGIN IMMEDIATE takes the write lock first. Its
  // three statements are prepared once, like every other.
  void Begin() override {
    if (dialect_ == ServerDialect::SQLite) {
      RunOwn("BEGIN IMMEDIATE");
      inTransaction_ = true;
      return;
    }
    Check(SQLSetConnectAttr(dbc_, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), 0));
  }
  void Commit() override {
    if (dialect_ != ServerDialect::SQLite) return End(SQL_COMMIT);
    RunOwn("COMMIT");  // a refused commit keeps the transaction open for the caller's rollback
    inTransaction_ = false;
  }
  void Rollback() override {
    if (dialect_ != ServerDialect::SQLite) return End(SQL_ROLLBACK);
    if (!inTransaction_) return;
    try {
      RunOwn("ROLLBACK");
    } catch (const EDatabaseError& e) {
      // SQLite ends a transaction by itself after some failures (a full disk)
      if (std::string(e.what()).find("no transaction is active") == std::string::npos) throw;
    }
    inTransaction_ = false;
  }
  // SQL Server and Oracle keep a savepoint until the transaction ends; SQLite
  // data sources speak the standard forms.
  void Savepoint(const std::string& name) override {
    Direct(dialect_ == ServerDialect::SqlServer ? "SAVE TRANSACTION " + name : "SAVEPOINT " + name);
  }
  void ReleaseSavepoint(const std::string& name) override {
    if (dialect_ == ServerDialect::SQLite) Direct("RELEASE " + name);
  }
  void RollbackToSavepoint(const std::string& name) override {
    if (dialect_ == ServerDialect::SqlServer) {
      Direct("ROLLBACK TRANSACTION " + name);
    } else if (dialect_ == ServerDialect::Oracle) {
      Direct("ROLLBACK TO SAVEPOINT " + name);
    } else {
      Direct("ROLLBACK TO " + name);
      Direct("RELEASE " + name);
    }
  }
  ServerDialect Dialect() const override { return dialect_; }

  // Helpers of the statements.
  bool Utf8() const { return utf8_; }
  const std::string& Secret() const { return secret_; }
  // Through the session's own converter (one iconv descriptor per direction,
  // opened on first use); plain ASCII passes as it is.
  std::string ToServer(const std::string& ansi) const {
    if (!utf8_ || IsAscii(ansi)) return ansi;
    try {
      return codec_.ToUtf8(ansi);
    } catch (const ETextConversionError& e) {
      throw EDatabaseError(std::string("text: ") + e.what());
    }
  }
  AnsiString FromServer(const std::string& text) const {
    if (!utf8_ || IsAscii(text)) return text;
    try {
      return codec_.FromUtf8(text);
    } catch (const ETextConversionError& e) {
      throw EDatabaseError(std::string("text: ") + e.what());
    }
  }

 private:
  void Release() {
    statementsRun_->engine = nullptr;
    cache_.Clear();
    if (changes_) SQLFreeHandle(SQL_HANDLE_STMT, changes_);
    changes_ = nullptr;
    FreeMarkStatements();
    *sessionOpen_ = false;
    if (dbc_) {
      if (connected_) {
        SQLEndTran(SQL_HANDLE_DBC, dbc_, SQL_ROLLBACK);
        SQLDisconnect(dbc_);
      }
      SQLFreeHandle(SQL_HANDLE_DBC, dbc_);
      dbc_ = nullptr;
    }
    if (env_) {
      SQLFreeHandle(SQL_HANDLE_ENV, env_);
      env_ = nullptr;
    }
    connected_ = false;
  }

  void Check(SQLRETURN rc) {
    if (!Ok(rc)) throw EDatabaseError(ScrubSecret(Diagnostics(SQL_HANDLE_DBC, dbc_), secret_));
  }

  [[noreturn]] void FailOn(SQLHSTMT stmt) {
    std::string msg = Diagnostics(SQL_HANDLE_STMT, stmt);
    bool busy = IsLockState(SQL_HANDLE_STMT, stmt, dialect_ == ServerDialect::SQLite);
    SQLFreeHandle(SQL_HANDLE_STMT, stmt);
    throw EDatabaseError(ScrubSecret(FromServerLenient(msg), secret_), busy);
  }

  AnsiString FromServerLenient(const std::string& text) const {
    try {
      return FromServer(text);
    } catch (const EDatabaseError&) {
      return text;
    }
  }

  SQLHSTMT AllocStatement() {
    SQLHSTMT stmt = nullptr;
    Check(SQLAllocHandle(SQL_HANDLE_STMT, dbc_, &stmt));
    if (queryTimeout_ > 0)
      SQLSetStmtAttr(stmt, SQL_ATTR_QUERY_TIMEOUT, reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(queryTimeout_)),
                     0);
    return stmt;
  }

  // Ends the transaction and returns to autocommit. A failed end leaves
  // autocommit off: switching it on would commit (or, on some drivers, keep)
  // the work of the open transaction. After a refused commit the caller rolls
  // back; after a failed rollback it drops the session.
  void End(SQLSMALLINT how) {
    SQLRETURN rc = SQLEndTran(SQL_HANDLE_DBC, dbc_, how);
    if (how == SQL_COMMIT ? commitDeletes_ : rollbackDeletes_) ++prepareEpoch_;
    std::string msg = Ok(rc) ? "" : Diagnostics(SQL_HANDLE_DBC, dbc_);
    if (msg.empty()) SQLSetConnectAttr(dbc_, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON), 0);
    if (!msg.empty()) throw EDatabaseError(ScrubSecret(FromServerLenient(msg), secret_));
  }

  // Runs one of the engine's own statements without parameters, prepared once.
  void RunOwn(const char* sql) { Prepare(sql)->Run({}, ownResult_); }

  // Runs a statement without parameters and returns its rows as texts.
  std::vector<std::vector<std::string>> Direct(const std::string& sql) {
    ++statementsRun_->count;
    SQLHSTMT stmt = AllocStatement();
    std::vector<SQLCHAR> buf(sql.begin(), sql.end());
    buf.push_back(0);
    ++compiles_;
    SQLRETURN rc = SQLExecDirect(stmt, buf.data(), SQL_NTS);
    if (!Ok(rc) && rc != SQL_NO_DATA) FailOn(stmt);
    std::vector<std::vector<std::string>> rows;
    SQLSMALLINT cols = 0;
    SQLNumResultCols(stmt, &cols);
    // A driver that steps through results (the SQLite driver's StepAPI) may
    // report a failure, a lock among them, only at the fetch.
    while (cols > 0) {
      rc = SQLFetch(stmt);
      if (rc == SQL_NO_DATA) break;
      if (!Ok(rc)) FailOn(stmt);
      std::vector<std::string> row;
      for (SQLUSMALLINT c = 1; c <= cols; ++c) {
        char text[4096];
        SQLLEN ind = 0;
        if (Ok(SQLGetData(stmt, c, SQL_C_CHAR, text, sizeof text, &ind)) && ind != SQL_NULL_DATA)
          row.emplace_back(text);
        else
          row.emplace_back();
      }
      rows.push_back(std::move(row));
    }
    SQLFreeHandle(SQL_HANDLE_STMT, stmt);
    return rows;
  }

  // After connecting: which server this is, and what it needs.
  void Setup(const OdbcTarget& target) {
    SQLUSMALLINT prepare = SQL_FALSE;
    canPrepare_ = !Ok(SQLGetFunctions(dbc_, SQL_API_SQLPREPARE, &prepare)) || prepare == SQL_TRUE;
    SQLUSMALLINT behaviour = 0;
    if (Ok(SQLGetInfo(dbc_, SQL_CURSOR_COMMIT_BEHAVIOR, &behaviour, sizeof behaviour, nullptr)))
      commitDeletes_ = behaviour == SQL_CB_DELETE;
    if (Ok(SQLGetInfo(dbc_, SQL_CURSOR_ROLLBACK_BEHAVIOR, &behaviour, sizeof behaviour, nullptr)))
      rollbackDeletes_ = behaviour == SQL_CB_DELETE;
    const std::string dbms = DbmsName();
    if (dbms.find("SQLITE") != std::string::npos) {
      dialect_ = ServerDialect::SQLite;
      utf8_ = true;
      std::vector<std::string> own = {target.catalogName};
      for (const auto& row : Direct("PRAGMA database_list")) {
        if (row.size() >= 3 && row[1] == "main" && !row[2].empty()) {
          fs::path file(row[2]);
          folder_ = file.parent_path();
          own.push_back(file.stem().string());
        }
      }
      adapter_.emplace(own);
      // Another session's lock is waited for as on the embedded engine, at
      // most kMaxLockWaitSeconds (the driver's own wait is its DSN's).
      const int wait = std::min(queryTimeout_ > 0 ? queryTimeout_ : kMaxLockWaitSeconds, kMaxLockWaitSeconds);
      Direct("PRAGMA busy_timeout=" + std::to_string(wait * 1000));
      Durable("main");
      return;
    }
    dialect_ = dbms.find("ORACLE") != std::string::npos       ? ServerDialect::Oracle
               : dbms.find("SQL SERVER") != std::string::npos ? ServerDialect::SqlServer
                                                              : ServerDialect::Unknown;
    // Read-uncommitted where the server has it; a server without it keeps its default.
    SQLSetConnectAttr(dbc_, SQL_ATTR_TXN_ISOLATION, reinterpret_cast<SQLPOINTER>(SQL_TXN_READ_UNCOMMITTED), 0);
    if (!target.catalog.empty()) {
      std::vector<SQLCHAR> cat(target.catalog.begin(), target.catalog.end());
      cat.push_back(0);
      Check(SQLSetConnectAttr(dbc_, SQL_ATTR_CURRENT_CATALOG, cat.data(), SQL_NTS));
    }
  }

  // As on the embedded engine, a file not yet in WAL mode waits for a moment
  // without other sessions, as long as a statement would wait for a lock.
  void Durable(const std::string& schema) {
    const int wait = std::min(queryTimeout_ > 0 ? queryTimeout_ : kMaxLockWaitSeconds, kMaxLockWaitSeconds);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(wait);
    for (;;) {
      std::vector<std::vector<std::string>> mode;
      try {
        mode = Direct("PRAGMA \"" + schema + "\".journal_mode=WAL");
      } catch (const EDatabaseError& e) {
        if (!e.Busy() || std::chrono::steady_clock::now() >= deadline) throw;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        continue;
      }
      if (!mode.empty() && !mode[0].empty() && AsciiUpperCase(mode[0][0]) == "WAL") break;
      // A switch that another session's lock prevents is no error to SQLite:
      // the pragma answers with the old mode, so that is waited out too.
      if (std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        continue;
      }
      throw EDatabaseError("Cannot switch database \"" + schema + "\" to WAL mode");
    }
    Direct("PRAGMA \"" + schema + "\".synchronous=FULL");
  }

  // Attaches another database of the same folder on first use (SQLite sources).
  void EnsureAttached(const std::string& name) {
    std::string key = AsciiUpperCase(name);
    if (std::find(attached_.begin(), attached_.end(), key) != attached_.end()) return;
    for (unsigned char c : name) {
      bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '$' ||
                c == '#' || c == '-' || c >= 0x80;
      if (!ok) throw EDatabaseError("Invalid database name: " + name);
    }
    fs::path file = folder_ / (name + ".db");
    std::error_code ec;
    if (folder_.empty() || !fs::is_regular_file(file, ec))
      throw EDatabaseError("Database \"" + name + "\" does not exist on this server");
    // The file name goes to the file system as it is: as bytes of the system
    // code page, like the embedded engine opens it.
    const std::string schema = ToServer(name);
    Direct("ATTACH DATABASE " + QuotedSqlText(file.string()) + " AS \"" + schema + "\"");
    // A file that cannot be made durable is detached again: the next
    // statement that names it tries anew.
    try {
      Durable(schema);
    } catch (...) {
      try {
        Direct("DETACH DATABASE \"" + schema + "\"");
      } catch (const EDatabaseError&) {
      }
      throw;
    }
    attached_.push_back(key);
    attachedSchemas_.push_back(schema);
  }

  std::string secret_;
  int queryTimeout_;
  SQLHENV env_ = nullptr;
  SQLHDBC dbc_ = nullptr;
  bool connected_ = false;
  ServerDialect dialect_ = ServerDialect::Unknown;
  bool utf8_ = false;
  bool inTransaction_ = false;  // our own BEGIN IMMEDIATE on a SQLite source
  std::optional<SqlServerAdapter> adapter_;
  fs::path folder_;
  std::vector<std::string> attached_;
  std::vector<std::string> attachedSchemas_;  // their schema names, as SQLite knows them
  StatementCache<OdbcStatement> cache_;
  ResultSet ownResult_;  // what RunOwn's statements run into
  std::shared_ptr<bool> sessionOpen_ = std::make_shared<bool>(true);
  mutable TextCodec codec_{SystemCodePage()};
  bool canPrepare_ = true;
  bool commitDeletes_ = false;    // the driver drops prepared statements at a commit
  bool rollbackDeletes_ = false;  // ... at a rollback
  uint64_t prepareEpoch_ = 0;     // counts the transaction ends that dropped them
  int64_t compiles_ = 0;          // SQLPrepare and direct executions
  SQLHSTMT changes_ = nullptr;    // SELECT changes() (SQLite sources)
  // The change mark's statements (SQLite sources): data_version per database, the trigger count.
  std::vector<SQLHSTMT> markVersions_;
  SQLHSTMT markTriggers_ = nullptr;
  std::vector<int64_t> dataVersions_;
  bool triggersCounted_ = false;
  int64_t triggers_ = 0;
  int64_t changeMark_ = 0;
  std::shared_ptr<StatementsRun> statementsRun_ = std::make_shared<StatementsRun>(StatementsRun{this});
};

OdbcStatement::~OdbcStatement() {
  if (*sessionOpen_) SQLFreeHandle(SQL_HANDLE_STMT, stmt_);
}

void OdbcStatement::Fail() {
  std::string msg = Diagnostics(SQL_HANDLE_STMT, stmt_);
  bool busy = IsLockState(SQL_HANDLE_STMT, stmt_, engine_.Utf8());
  SQLFreeStmt(stmt_, SQL_CLOSE);
  try {
    msg = engine_.FromServer(msg);
  } catch (const EDatabaseError&) {
  }
  throw EDatabaseError(ScrubSecret(msg, engine_.Secret()), busy);
}

// Binds the values into buffers of the statement (they live until the next
// run, so the rows can be read).
void OdbcStatement::Bind(const std::vector<const Variant*>& values) {
  if (bound_.size() < values.size()) bound_.resize(values.size());
  for (size_t i = 0; i < values.size(); ++i) {
    const Variant& v = *values[i];
    BoundValue& b = bound_[i];
    b.indicator = 0;
    SQLUSMALLINT pos = static_cast<SQLUSMALLINT>(i + 1);
    SQLRETURN rc;
    switch (v.Type()) {
      case VarType::Empty:
      case VarType::Null:
        b.indicator = SQL_NULL_DATA;
        rc = SQLBindParameter(stmt_, pos, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 1, 0, nullptr, 0, &b.indicator);
        break;
      case VarType::SmallInt:
      case VarType::Integer:
      case VarType::Byte:
      case VarType::Boolean:
        b.integer = v.Type() == VarType::Boolean ? (v.AsBoolean() ? 1 : 0) : v.AsInteger();
        rc = SQLBindParameter(stmt_, pos, SQL_PARAM_INPUT, SQL_C_SBIGINT, SQL_INTEGER, 0, 0, &b.integer, 0,
                              &b.indicator);
        break;
      case VarType::Single:
      case VarType::Double:
      case VarType::Currency:
        b.real = v.AsDouble();
        rc = SQLBindParameter(stmt_, pos, SQL_PARAM_INPUT, SQL_C_DOUBLE, SQL_DOUBLE, 0, 0, &b.real, 0, &b.indicator);
        break;
      case VarType::Date:
      case VarType::String: {
        if (v.Type() == VarType::Date) {
          DateTimeParts p = DecodeDateTime(v.AsDate());
          char buf[32];
          std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d.%03d", p.year, p.month, p.day, p.hour, p.minute,
                        p.second, p.msec);
          b.text = buf;
        } else if (!engine_.Utf8() || IsAscii(v.StringValue())) {
          b.text = v.StringValue();
        } else {
          try {
            b.text = engine_.ToServer(v.StringValue());
          } catch (const EDatabaseError& e) {
            throw EParameterError(i, e.what());
          }
        }
        b.indicator = static_cast<SQLLEN>(b.text.size());
        SQLULEN size = std::max<SQLULEN>(b.text.size(), 1);
        rc = SQLBindParameter(stmt_, pos, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, size, 0, b.text.data(),
                              static_cast<SQLLEN>(b.text.size()), &b.indicator);
        break;
      }
      default: throw EDatabaseError("parameter " + std::to_string(pos) + ": arrays and objects cannot be bound");
    }
    if (!Ok(rc)) Fail();
  }
}

// Binds the values, executes, and reads every row straight into the rows of
// the result (which spill to a file past their bound).
void OdbcStatement::Run(const std::vector<const Variant*>& values, ResultSet& rs) {
  SQLFreeStmt(stmt_, SQL_CLOSE);
  SQLFreeStmt(stmt_, SQL_RESET_PARAMS);
  if (markers_ >= 0 && static_cast<int>(values.size()) != markers_)
    throw EDatabaseError("statement expects " + std::to_string(markers_) + " parameter values, got " +
                         std::to_string(values.size()));
  const uint64_t run = engine_.Ran();
  rs.rowsAffectedLater = nullptr;
  engine_.Refresh(*this);
  Bind(values);
  SQLRETURN rc;
  if (prepared_) {
    rc = SQLExecute(stmt_);
  } else {
    engine_.CountDirect();
    std::vector<SQLCHAR> buf(text_.begin(), text_.end());
    buf.push_back(0);
    rc = SQLExecDirect(stmt_, buf.data(), SQL_NTS);
  }
  if (!Ok(rc) && rc != SQL_NO_DATA) Fail();

  rs.rows.Clear();
  rs.badCells.clear();
  rs.rowsAffected = 0;
  SQLSMALLINT cols = 0;
  SQLNumResultCols(stmt_, &cols);
  if (cols == 0) {
    rs.columns.clear();
    SQLLEN count = 0;
    if (!countsChanges_ && Ok(SQLRowCount(stmt_, &count)) && count > 0) rs.rowsAffected = static_cast<int>(count);
    SQLFreeStmt(stmt_, SQL_CLOSE);
    if (countsChanges_) {
      // Nearly no caller asks (the job never does): the count's statement
      // runs only when one does, before the session's next statement.
      rs.rowsAffectedLater = [counter = engine_.StatementsRunCounter(), run] {
        if (!counter->engine || counter->count != run)
          throw EDatabaseError(
              "the row count of a write is read right after it, before the connection's next statement");
        return counter->engine->Changes();
      };
    }
    return;
  }
  Describe(cols, rs);
  for (;;) {
    rc = SQLFetch(stmt_);
    if (rc == SQL_NO_DATA) break;
    if (!Ok(rc)) Fail();
    ReadRow(rs);
  }
  SQLFreeStmt(stmt_, SQL_CLOSE);
}

void OdbcStatement::Describe(SQLSMALLINT cols, ResultSet& rs) {
  std::vector<AnsiString> columns;
  columns.reserve(static_cast<size_t>(cols));
  kinds_.clear();
  for (SQLUSMALLINT c = 1; c <= static_cast<SQLUSMALLINT>(cols); ++c) {
    SQLCHAR name[256] = {0};
    SQLSMALLINT nameLen = 0, type = 0, digits = 0, nullable = 0;
    SQLULEN size = 0;
    if (!Ok(SQLDescribeCol(stmt_, c, name, sizeof name, &nameLen, &type, &size, &digits, &nullable))) Fail();
    columns.push_back(engine_.FromServer(reinterpret_cast<char*>(name)));
    switch (type) {
      case SQL_INTEGER:
      case SQL_SMALLINT:
      case SQL_TINYINT:
      case SQL_BIGINT:
      case SQL_BIT: kinds_.push_back(ColumnKind::Integer); break;
      case SQL_NUMERIC:
      case SQL_DECIMAL:
      case SQL_FLOAT:
      case SQL_REAL:
      case SQL_DOUBLE: kinds_.push_back(ColumnKind::Float); break;
      default: kinds_.push_back(ColumnKind::Text);
    }
  }
  if (rs.columns != columns) rs.columns = std::move(columns);
}

// A SQLite source types its columns loosely (an expression column takes the
// type of the first value it saw), so its values are read as text and turned
// into numbers only when the text is one. True when text was a number.
bool AddNumber(const std::string& text, ColumnKind kind, RowStore& rows) {
  const char* b = text.data();
  const char* e = b + text.size();
  if (kind == ColumnKind::Integer) {
    long long v = 0;
    auto [p, ec] = std::from_chars(b, e, v);
    if (ec == std::errc() && p == e) {
      if (v >= INT32_MIN && v <= INT32_MAX)
        rows.AddInteger(static_cast<int32_t>(v));
      else
        rows.AddFloat(static_cast<double>(v));
      return true;
    }
  }
  double d = 0;
  auto [p, ec] = std::from_chars(b, e, d);
  if (ec == std::errc() && p == e && !text.empty()) {
    rows.AddFloat(d);
    return true;
  }
  return false;
}

// One fetched row into the rows. A SQLite source's values are read as text
// and turned into numbers only when the text is one (AddNumber). A text the
// code page cannot hold fails the record that reads it, not the result: it
// is held as null and named in badCells.
void OdbcStatement::ReadRow(ResultSet& rs) {
  RowStore& rows = rs.rows;
  rows.BeginRow();
  for (size_t c = 0; c < kinds_.size(); ++c) {
    const SQLUSMALLINT col = static_cast<SQLUSMALLINT>(c + 1);
    const ColumnKind kind = kinds_[c];
    SQLLEN ind = 0;
    if (kind == ColumnKind::Text || engine_.Utf8()) {
      if (!ReadText(col)) {
        rows.AddNull();
      } else if (kind != ColumnKind::Text && AddNumber(text, kind, rows)) {
      } else if (!engine_.Utf8() || IsAscii(text)) {
        rows.AddText(text);
      } else {
        try {
          rows.AddText(engine_.FromServer(text));
        } catch (const EDatabaseError& e) {
          rs.badCells.push_back({rows.Count(), c, "column " + rs.columns[c] + ": " + e.what()});
          rows.AddNull();
        }
      }
    } else if (kind == ColumnKind::Integer) {
      SQLBIGINT v = 0;
      if (!Ok(SQLGetData(stmt_, col, SQL_C_SBIGINT, &v, 0, &ind))) Fail();
      if (ind == SQL_NULL_DATA)
        rows.AddNull();
      else if (v >= INT32_MIN && v <= INT32_MAX)
        rows.AddInteger(static_cast<int32_t>(v));
      else
        rows.AddFloat(static_cast<double>(v));
    } else {
      double v = 0;
      if (!Ok(SQLGetData(stmt_, col, SQL_C_DOUBLE, &v, 0, &ind))) Fail();
      if (ind == SQL_NULL_DATA)
        rows.AddNull();
      else
        rows.AddFloat(v);
    }
  }
  rows.EndRow();
}

// A text column into `text` (the server's bytes), read in pieces while the
// driver reports truncation; false when the value is null.
bool OdbcStatement::ReadText(SQLUSMALLINT col) {
  text.clear();
  char buf[4096];
  SQLLEN ind = 0;
  for (;;) {
    SQLRETURN rc = SQLGetData(stmt_, col, SQL_C_CHAR, buf, sizeof buf, &ind);
    if (rc == SQL_NO_DATA) break;
    if (!Ok(rc)) Fail();
    if (ind == SQL_NULL_DATA) return false;
    bool truncated = rc == SQL_SUCCESS_WITH_INFO && (ind == SQL_NO_TOTAL || ind >= static_cast<SQLLEN>(sizeof buf));
    text.append(buf, truncated ? sizeof buf - 1 : static_cast<size_t>(ind));
    if (!truncated) break;
  }
  return true;
}

}  // namespace

std::unique_ptr<Engine> OpenOdbcEngine(const OdbcTarget& target) { return std::make_unique<OdbcEngine>(target); }

// DRIVER={<driver>};SERVER=<Data Source>;DATABASE=<Initial Catalog>;UID=..;PWD=..
// with the driver named by the registry (default FreeTDS).
OdbcTarget OdbcTargetFromAdo(const ConnectionString& cs) {
  std::string driver = ReadRegistryString(RegistryRoot::LocalMachine, "Software\\QZR\\Orvane", "OdbcDriver");
  driver = Trim(driver);
  if (driver.empty()) driver = "FreeTDS";
  bool freeTds = AsciiUpperCase(driver).find("FREETDS") != std::string::npos;
  std::string server = cs.Get("Data Source");
  std::string database = cs.Get("Initial Catalog");
  if (AsciiUpperCase(driver).find("SQLITE") != std::string::npos) {
    std::error_code ec;
    if (!fs::is_regular_file(database, ec))
      throw EDatabaseError("Database \"" + database + "\" does not exist on this server");
  }
  OdbcTarget t;
  t.connect = "DRIVER={" + driver + "};";
  size_t comma = server.find(',');
  if (freeTds && comma != std::string::npos)
    t.connect += "SERVER=" + OdbcValue(Trim(server.substr(0, comma))) +
                 ";PORT=" + OdbcValue(Trim(server.substr(comma + 1))) + ";";
  else
    t.connect += "SERVER=" + OdbcValue(server) + ";";
  t.connect += "DATABASE=" + OdbcValue(database) + ";UID=" + OdbcValue(cs.Get("User ID")) +
               ";PWD=" + OdbcValue(cs.Get("Password")) + ";";
  if (freeTds && !ClientCharset().empty()) t.connect += "ClientCharset=" + ClientCharset() + ";";
  if (AsciiUpperCase(driver).find("SQLITE") != std::string::npos) t.connect += "StepAPI=1;";
  t.secret = cs.Get("Password");
  t.loginTimeout = cs.GetSeconds("Connect Timeout", 15);
  t.queryTimeout = CommandTimeoutOf(cs, 0);
  t.catalogName = database;
  return t;
}

// The alias form: an ODBC data source name; the database is selected after
// connecting, so a data source that names its own database file keeps it.
OdbcTarget OdbcTargetFromAlias(const std::string& alias, const std::string& user, const std::string& password,
                               const std::string& database) {
  OdbcTarget t;
  t.connect = "DSN=" + OdbcValue(alias) + ";UID=" + OdbcValue(user) + ";PWD=" + OdbcValue(password) + ";";
  t.secret = password;
  t.catalog = database;
  t.catalogName = database;
  return t;
}

// A driver that echoes its connection string shows the password in the form
// written there (in braces, a "}" doubled): that form goes first.
std::string ScrubSecret(std::string message, const std::string& secret) {
  if (secret.empty()) return message;
  for (const std::string& form : {OdbcValue(secret), secret})
    for (size_t pos; (pos = message.find(form)) != std::string::npos;) message.replace(pos, form.size(), "***");
  return message;
}

}  // namespace orv::db
