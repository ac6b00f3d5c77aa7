// Embedded engine on SQLite. One folder is one server: database D is the file
// <folder>/D.db. The connection's own database is schema "main"; other
// databases are attached when a statement first names them. Every file runs in
// WAL mode with synchronous=FULL, so a reported commit survives a crash.
//
// Isolation: each connection is its own SQLite session without shared cache,
// so readers see the last committed state (snapshot isolation in WAL mode).
// PRAGMA read_uncommitted only acts between connections sharing a cache; it is
// not used, and reading committed data is the stricter form of what the
// framework asks for.
#include "db/Engine.h"

#include <sqlite3.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <thread>

#include "db/SqlServerAdapter.h"
#include "orvane/db/StatementCache.h"
#include "orvane/platform/OleDate.h"
#include "orvane/platform/Paths.h"
#include "orvane/platform/Text.h"

namespace orv::db {

namespace fs = std::filesystem;

namespace {

// Another connection holds the lock (extended codes keep the primary code in the low byte).
bool IsBusyCode(int rc) { return (rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED; }

// Message text of SQLite (UTF-8) in the system code page.
AnsiString ToAnsiMessage(std::string_view utf8) {
  try {
    return Utf8ToAnsi(utf8);
  } catch (const ETextConversionError&) {
    return std::string(utf8);
  }
}

std::string ToUtf8(std::string_view ansi, const char* what) {
  try {
    return AnsiToUtf8(ansi);
  } catch (const ETextConversionError& e) {
    throw EDatabaseError(std::string(what) + ": " + e.what());
  }
}

// The file of database name in folder: exact name first, then any letter case.
std::optional<fs::path> FindDatabaseFile(const fs::path& folder, const std::string& name) {
  fs::path exact = folder / (name + ".db");
  std::error_code ec;
  if (fs::is_regular_file(exact, ec)) return exact;
  std::string wanted = AsciiUpperCase(name + ".db");
  for (const auto& entry : fs::directory_iterator(folder, ec))
    if (entry.is_regular_file(ec) && AsciiUpperCase(entry.path().filename().string()) == wanted) return entry.path();
  return std::nullopt;
}

// Database names become file names: letters, digits, '_', '$', '#', '-' and
// double-byte characters only, so no name reaches outside the folder.
bool IsSafeDatabaseName(const std::string& name) {
  if (name.empty() || name.size() > 128) return false;
  for (unsigned char c : name) {
    bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '$' ||
              c == '#' || c == '-' || c >= 0x80;
    if (!ok) return false;
  }
  return true;
}

// file: URI of a path, opened read-write without creating it.
std::string ReadWriteUri(const fs::path& file) {
  std::string out = "file:";
  for (unsigned char c : file.string()) {
    if (c == '%' || c == '?' || c == '#' || c < 0x21 || c >= 0x7F) {
      static const char* kHex = "0123456789ABCDEF";
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "?mode=rw";
}

// ---- Oracle functions of the embedded engine: NVL, CHR, MOD.

void NvlFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
  sqlite3_result_value(ctx, sqlite3_value_type(argv[0]) != SQLITE_NULL ? argv[0] : argv[1]);
}

void ChrFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
  if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
  sqlite3_int64 code = sqlite3_value_int64(argv[0]);
  if (code < 0 || code > 255) return sqlite3_result_null(ctx);
  // A code of the system code page's single-byte range stored as UTF-8.
  std::string ansi(1, static_cast<char>(code));
  std::string utf8;
  try {
    utf8 = code < 0x80 ? ansi : AnsiToUtf8(ansi);
  } catch (const ETextConversionError&) {
    return sqlite3_result_null(ctx);
  }
  sqlite3_result_text(ctx, utf8.data(), static_cast<int>(utf8.size()), SQLITE_TRANSIENT);
}

void ModFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
  int ta = sqlite3_value_numeric_type(argv[0]);
  int tb = sqlite3_value_numeric_type(argv[1]);
  if (ta == SQLITE_NULL || tb == SQLITE_NULL) return sqlite3_result_null(ctx);
  if (ta == SQLITE_INTEGER && tb == SQLITE_INTEGER) {
    sqlite3_int64 a = sqlite3_value_int64(argv[0]), b = sqlite3_value_int64(argv[1]);
    if (b == 0) return sqlite3_result_int64(ctx, a);  // Oracle: MOD(a, 0) = a
    if (b == -1) return sqlite3_result_int64(ctx, 0);
    return sqlite3_result_int64(ctx, a % b);
  }
  double a = sqlite3_value_double(argv[0]), b = sqlite3_value_double(argv[1]);
  sqlite3_result_double(ctx, b == 0 ? a : std::fmod(a, b));
}

// How a column's values come back: declared integer columns as integers,
// other declared numeric columns as floating point, the rest by storage class.
enum class ColumnKind { ByValue, Integer, Float };

ColumnKind KindOfDeclType(const char* decl) {
  if (!decl) return ColumnKind::ByValue;
  std::string t = AsciiUpperCase(decl);
  if (t.find("INT") != std::string::npos) return ColumnKind::Integer;
  for (const char* k : {"NUMERIC", "DECIMAL", "REAL", "FLOA", "DOUB", "MONEY"})
    if (t.find(k) != std::string::npos) return ColumnKind::Float;
  return ColumnKind::ByValue;
}

class SqliteStatement : public Statement {
 public:
  SqliteStatement(sqlite3* db, sqlite3_stmt* stmt, TextCodec& codec) : db_(db), stmt_(stmt), codec_(codec) {
    int n = sqlite3_column_count(stmt_);
    for (int i = 0; i < n; ++i) {
      columns_.push_back(ToAnsiMessage(sqlite3_column_name(stmt_, i)));
      kinds_.push_back(KindOfDeclType(sqlite3_column_decltype(stmt_, i)));
    }
  }
  ~SqliteStatement() override { sqlite3_finalize(stmt_); }

  bool ReturnsRows() const override { return !columns_.empty(); }
  int MarkerCount() const override { return sqlite3_bind_parameter_count(stmt_); }

  void Run(const std::vector<const Variant*>& values, ResultSet& out) override {
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
    if (static_cast<int>(values.size()) != MarkerCount())
      throw EDatabaseError("statement expects " + std::to_string(MarkerCount()) + " parameter values, got " +
                           std::to_string(values.size()));
    for (size_t i = 0; i < values.size(); ++i) Bind(static_cast<int>(i) + 1, *values[i]);
    if (out.columns != columns_) out.columns = columns_;
    out.rows.Clear();
    out.badCells.clear();
    out.rowsAffected = 0;
    int rc;
    try {
      while ((rc = sqlite3_step(stmt_)) == SQLITE_ROW) ReadRow(out);
    } catch (...) {
      sqlite3_reset(stmt_);
      throw;
    }
    if (rc != SQLITE_DONE) {
      AnsiString message = ToAnsiMessage(sqlite3_errmsg(db_));
      sqlite3_reset(stmt_);
      throw EDatabaseError(message, IsBusyCode(rc));
    }
    out.rowsAffected = columns_.empty() ? sqlite3_changes(db_) : 0;
    sqlite3_reset(stmt_);
  }

 private:
  void Bind(int pos, const Variant& v) {
    int rc = SQLITE_OK;
    switch (v.Type()) {
      case VarType::Empty:
      case VarType::Null: rc = sqlite3_bind_null(stmt_, pos); break;
      case VarType::SmallInt:
      case VarType::Integer:
      case VarType::Byte:
      case VarType::Boolean:
        rc = sqlite3_bind_int64(stmt_, pos, v.Type() == VarType::Boolean ? (v.AsBoolean() ? 1 : 0) : v.AsInteger());
        break;
      case VarType::Single:
      case VarType::Double:
      case VarType::Currency: rc = sqlite3_bind_double(stmt_, pos, v.AsDouble()); break;
      case VarType::Date: {
        DateTimeParts p = DecodeDateTime(v.AsDate());
        char buf[32];
        std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d.%03d", p.year, p.month, p.day, p.hour, p.minute,
                      p.second, p.msec);
        rc = sqlite3_bind_text(stmt_, pos, buf, -1, SQLITE_TRANSIENT);
        break;
      }
      case VarType::String: {
        const AnsiString& text = v.StringValue();
        if (IsAscii(text)) {
          // Plain ASCII is the same in UTF-8; SQLite copies it.
          rc = sqlite3_bind_text(stmt_, pos, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
          break;
        }
        try {
          codec_.ToUtf8(text, scratch_);
        } catch (const ETextConversionError& e) {
          throw EParameterError(static_cast<size_t>(pos - 1), e.what());
        }
        rc = sqlite3_bind_text(stmt_, pos, scratch_.data(), static_cast<int>(scratch_.size()), SQLITE_TRANSIENT);
        break;
      }
      default: throw EDatabaseError("parameter " + std::to_string(pos) + ": arrays and objects cannot be bound");
    }
    if (rc != SQLITE_OK) throw EDatabaseError(ToAnsiMessage(sqlite3_errmsg(db_)));
  }

  // The current row of the statement into rows, straight from SQLite's values.
  void ReadRow(ResultSet& out) {
    RowStore& rows = out.rows;
    rows.BeginRow();
    for (size_t i = 0; i < columns_.size(); ++i) {
      int c = static_cast<int>(i);
      switch (sqlite3_column_type(stmt_, c)) {
        case SQLITE_NULL: rows.AddNull(); break;
        case SQLITE_INTEGER: {
          sqlite3_int64 v = sqlite3_column_int64(stmt_, c);
          if (kinds_[i] == ColumnKind::Float || v < INT32_MIN || v > INT32_MAX)
            rows.AddFloat(static_cast<double>(v));
          else
            rows.AddInteger(static_cast<int32_t>(v));
          break;
        }
        case SQLITE_FLOAT: rows.AddFloat(sqlite3_column_double(stmt_, c)); break;
        case SQLITE_BLOB: {
          const char* p = static_cast<const char*>(sqlite3_column_blob(stmt_, c));
          rows.AddText(std::string_view(p ? p : "", static_cast<size_t>(sqlite3_column_bytes(stmt_, c))));
          break;
        }
        default: {
          const char* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, c));
          std::string_view utf8(p ? p : "", static_cast<size_t>(sqlite3_column_bytes(stmt_, c)));
          try {
            codec_.FromUtf8(utf8, scratch_);
          } catch (const ETextConversionError& e) {
            out.badCells.push_back({rows.Count(), i, ColumnName(c) + ": " + e.what()});
            rows.AddNull();
            break;
          }
          rows.AddText(scratch_);
        }
      }
    }
    rows.EndRow();
  }

  // "column MA002 of table PURMA" where SQLite knows the column's table.
  AnsiString ColumnName(int c) const {
    AnsiString name = "column " + columns_[static_cast<size_t>(c)];
    if (const char* table = sqlite3_column_table_name(stmt_, c)) name += " of table " + ToAnsiMessage(table);
    return name;
  }

  sqlite3* db_;
  sqlite3_stmt* stmt_;
  TextCodec& codec_;
  std::vector<AnsiString> columns_;
  std::vector<ColumnKind> kinds_;
  std::string scratch_;
};

class SqliteEngine : public Engine {
 public:
  SqliteEngine(const std::string& folder, const std::string& catalog, int commandTimeout)
      : folder_(folder), adapter_({catalog}), codec_(SystemCodePage()) {
    std::error_code ec;
    if (folder.empty() || !fs::is_directory(folder_, ec))
      throw EDatabaseError("The database server folder does not exist: " + folder);
    if (catalog.empty()) throw EDatabaseError("No database (Initial Catalog) given for the embedded server");
    if (!IsSafeDatabaseName(catalog)) throw EDatabaseError("Invalid database name: " + catalog);
    auto file = FindDatabaseFile(folder_, catalog);
    if (!file) throw EDatabaseError("Database \"" + catalog + "\" does not exist on the server " + folder);
    int rc = sqlite3_open_v2(PathToUtf8(*file).c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_URI, nullptr);
    if (rc != SQLITE_OK) {
      std::string msg = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
      sqlite3_close(db_);
      db_ = nullptr;
      throw EDatabaseError("Cannot open database \"" + catalog + "\": " + ToAnsiMessage(msg));
    }
    try {
      lockWaitMs_ = std::min(std::max(commandTimeout, 1), kMaxLockWaitSeconds) * 1000;
      sqlite3_busy_timeout(db_, lockWaitMs_);
      sqlite3_extended_result_codes(db_, 1);
      Durable("main", catalog);
      RegisterFunctions();
    } catch (...) {
      sqlite3_close(db_);
      db_ = nullptr;
      throw;
    }
  }

  ~SqliteEngine() override {
    cache_.Clear();
    begin_.reset();
    commit_.reset();
    rollback_.reset();
    markStatements_.clear();
    sqlite3_close_v2(db_);
  }

  // A text compiled before is handed out again (its databases are attached
  // already); SQLite recompiles a cached statement by itself when the schema
  // changed.
  std::shared_ptr<Statement> Prepare(const AnsiString& sql) override {
    if (auto cached = cache_.Find(sql)) return cached;
    AdaptedSql adapted = adapter_.Adapt(sql);
    if (auto cached = cache_.FindReady(adapted.text)) {
      cache_.Put(sql, adapted.text, cached);
      return cached;
    }
    for (const auto& name : adapted.databases) EnsureAttached(name);
    std::string utf8 = ToUtf8(adapted.text, "statement text");
    sqlite3_stmt* stmt = nullptr;
    const char* tail = nullptr;
    ++compiles_;
    if (sqlite3_prepare_v2(db_, utf8.c_str(), static_cast<int>(utf8.size()), &stmt, &tail) != SQLITE_OK)
      throw EDatabaseError(ToAnsiMessage(sqlite3_errmsg(db_)));
    if (!stmt) throw EDatabaseError("no SQL statement given");
    for (; tail && *tail; ++tail) {
      if (static_cast<unsigned char>(*tail) <= ' ' || *tail == ';') continue;
      sqlite3_finalize(stmt);
      throw EDatabaseError("only one statement can be run at a time");
    }
    auto statement = std::make_shared<SqliteStatement>(db_, stmt, codec_);
    cache_.Put(sql, adapted.text, statement);
    return statement;
  }

  // Every record begins and ends a transaction: the three statements are
  // compiled once per connection.
  void Begin() override { Step(begin_, "BEGIN IMMEDIATE"); }
  void Commit() override { Step(commit_, "COMMIT"); }
  void Rollback() override {
    if (!sqlite3_get_autocommit(db_)) Step(rollback_, "ROLLBACK");
  }
  void Savepoint(const std::string& name) override { Exec("SAVEPOINT " + name); }
  void ReleaseSavepoint(const std::string& name) override { Exec("RELEASE " + name); }
  // ROLLBACK TO keeps the point open; releasing it afterwards ends it.
  void RollbackToSavepoint(const std::string& name) override {
    Exec("ROLLBACK TO " + name);
    Exec("RELEASE " + name);
  }
  ServerDialect Dialect() const override { return ServerDialect::SQLite; }
  int64_t Compiles() const override { return compiles_; }

  // PRAGMA data_version of main and of every attached database: one of them
  // changes exactly when another connection committed to that file. The mark
  // counts the calls that saw a change. A database with triggers can change
  // through this connection's own statements in ways the caller does not
  // know of: no mark then.
  // The two statements per database are compiled once (a schema attached
  // later gets its own on the next call).
  std::optional<int64_t> ForeignChangeMark() override {
    while (markStatements_.size() < 1 + attachedSchemas_.size()) {
      const std::string schema = markStatements_.empty() ? "main" : attachedSchemas_[markStatements_.size() - 1];
      MarkStatements m;
      m.version = Compile("PRAGMA \"" + schema + "\".data_version");
      m.triggers = Compile("SELECT COUNT(*) FROM \"" + schema + "\".sqlite_master WHERE type='trigger'");
      markStatements_.push_back(std::move(m));
    }
    versions_.clear();
    for (MarkStatements& m : markStatements_) {
      auto value = SingleInteger(m.version.get());
      auto triggers = SingleInteger(m.triggers.get());
      if (!value || !triggers || *triggers != 0) return std::nullopt;
      versions_.push_back(*value);
    }
    if (versions_ != dataVersions_) {
      dataVersions_ = versions_;
      ++changeMark_;
    }
    return changeMark_;
  }

 private:
  void Exec(const std::string& sql) {
    char* err = nullptr;
    int rc = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &err);
    if (rc != SQLITE_OK) {
      std::string msg = err ? err : sqlite3_errmsg(db_);
      sqlite3_free(err);
      throw EDatabaseError(ToAnsiMessage(msg), IsBusyCode(rc));
    }
  }

  struct Finalizer {
    void operator()(sqlite3_stmt* stmt) const { sqlite3_finalize(stmt); }
  };
  using Compiled = std::unique_ptr<sqlite3_stmt, Finalizer>;
  struct MarkStatements {
    Compiled version, triggers;
  };

  // A statement of the engine's own, or null when it does not compile.
  Compiled Compile(const std::string& sql) {
    sqlite3_stmt* stmt = nullptr;
    ++compiles_;
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) {
      sqlite3_finalize(stmt);
      return nullptr;
    }
    return Compiled(stmt);
  }

  std::optional<int64_t> SingleInteger(sqlite3_stmt* stmt) {
    if (!stmt) return std::nullopt;
    std::optional<int64_t> value;
    if (sqlite3_step(stmt) == SQLITE_ROW) value = sqlite3_column_int64(stmt, 0);
    sqlite3_reset(stmt);
    return value;
  }

  // Runs one of the transaction statements, compiled on first use.
  void Step(Compiled& stmt, const char* sql) {
    if (!stmt) {
      sqlite3_stmt* raw = nullptr;
      ++compiles_;
      if (sqlite3_prepare_v2(db_, sql, -1, &raw, nullptr) != SQLITE_OK) {
        std::string msg = sqlite3_errmsg(db_);
        sqlite3_finalize(raw);
        throw EDatabaseError(ToAnsiMessage(msg));
      }
      stmt.reset(raw);
    }
    int rc = sqlite3_step(stmt.get());
    if (rc != SQLITE_DONE) {
      std::string msg = sqlite3_errmsg(db_);
      sqlite3_reset(stmt.get());
      throw EDatabaseError(ToAnsiMessage(msg), IsBusyCode(rc));
    }
    sqlite3_reset(stmt.get());
  }

  // WAL journal and full sync for one schema; an attached file keeps its own
  // settings otherwise.
  // A file not yet in WAL mode needs a moment without other sessions to be
  // switched; SQLite does not wait for that by itself, so the switch is
  // retried for as long as a statement would wait for a lock.
  void Durable(const std::string& schema, const std::string& name) {
    const std::string sql = "PRAGMA \"" + schema + "\".journal_mode=WAL";
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(lockWaitMs_);
    for (;;) {
      sqlite3_stmt* stmt = nullptr;
      std::string mode;
      int rc = sqlite3_prepare_v2(db_, sql.c_str(), -1, &stmt, nullptr);
      if (rc == SQLITE_OK && (rc = sqlite3_step(stmt)) == SQLITE_ROW)
        mode = AsciiUpperCase(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
      std::string err = sqlite3_errmsg(db_);
      sqlite3_finalize(stmt);
      if (mode == "WAL") break;
      const bool busy = IsBusyCode(rc) || IsBusyCode(sqlite3_extended_errcode(db_));
      if (busy && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        continue;
      }
      throw EDatabaseError("Cannot switch database \"" + name + "\" to WAL mode: " + ToAnsiMessage(err), busy);
    }
    Exec("PRAGMA \"" + schema + "\".synchronous=FULL");
  }

  void RegisterFunctions() {
    int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    if (sqlite3_create_function_v2(db_, "NVL", 2, flags, nullptr, NvlFunction, nullptr, nullptr, nullptr) !=
            SQLITE_OK ||
        sqlite3_create_function_v2(db_, "CHR", 1, flags, nullptr, ChrFunction, nullptr, nullptr, nullptr) !=
            SQLITE_OK ||
        sqlite3_create_function_v2(db_, "MOD", 2, flags, nullptr, ModFunction, nullptr, nullptr, nullptr) != SQLITE_OK)
      throw EDatabaseError(ToAnsiMessage(sqlite3_errmsg(db_)));
  }

  // Attaches database name on first use, never the connection's own one.
  // Schemas are told apart as SQLite does, by their UTF-8 names ignoring
  // ASCII letter case (a trail byte of a GB or Big5 character is no letter).
  void EnsureAttached(const std::string& name) {
    // The schema name as the UTF-8 statement texts spell it.
    const std::string schema = ToUtf8(name, "database name");
    const std::string key = AsciiUpperCase(schema);
    for (const auto& a : attached_)
      if (a == key) return;
    if (!IsSafeDatabaseName(name)) throw EDatabaseError("Invalid database name: " + name);
    auto file = FindDatabaseFile(folder_, name);
    if (!file) throw EDatabaseError("Database \"" + name + "\" does not exist on this server");
    if (!sqlite3_get_autocommit(db_))
      throw EDatabaseError("Database \"" + name + "\" cannot be opened inside a transaction");
    sqlite3_stmt* stmt = nullptr;
    std::string sql = "ATTACH DATABASE ? AS \"" + schema + "\"";
    std::string uri = ReadWriteUri(*file);
    int rc = sqlite3_prepare_v2(db_, sql.c_str(), -1, &stmt, nullptr);
    if (rc == SQLITE_OK) {
      sqlite3_bind_text(stmt, 1, uri.c_str(), -1, SQLITE_TRANSIENT);
      rc = sqlite3_step(stmt);
    }
    std::string err = sqlite3_errmsg(db_);
    sqlite3_finalize(stmt);
    if (rc != SQLITE_DONE && rc != SQLITE_OK)
      throw EDatabaseError("Cannot open database \"" + name + "\": " + ToAnsiMessage(err));
    // A file that cannot be made durable is not written through this
    // connection: it is detached again and the next statement tries anew.
    try {
      Durable(schema, name);
    } catch (...) {
      sqlite3_exec(db_, ("DETACH DATABASE \"" + schema + "\"").c_str(), nullptr, nullptr, nullptr);
      throw;
    }
    attached_.push_back(key);
    attachedSchemas_.push_back(schema);
  }

  fs::path folder_;
  SqlServerAdapter adapter_;
  sqlite3* db_ = nullptr;
  std::vector<std::string> attached_;
  TextCodec codec_;
  StatementCache<SqliteStatement> cache_;
  std::vector<std::string> attachedSchemas_;  // as the statements spell them
  std::vector<int64_t> dataVersions_;
  std::vector<int64_t> versions_;  // this call's, storage reused
  int64_t changeMark_ = 0;
  Compiled begin_, commit_, rollback_;
  std::vector<MarkStatements> markStatements_;  // main, then each attached database
  int64_t compiles_ = 0;
  int lockWaitMs_ = 1000;
};

}  // namespace

std::unique_ptr<Engine> OpenSqliteEngine(const std::string& folder, const std::string& catalog, int commandTimeout) {
  return std::make_unique<SqliteEngine>(folder, catalog, commandTimeout);
}

}  // namespace orv::db
