/*
 * Builds a disposable installation folder, points ORVANE_REGISTRY at its registry file, and on
 * destruction restores the variable and deletes the folder. The registry and the two profiles live
 * in memory as ordered section lists; a setter edits its list and then rewrites the whole file
 * from it, so text put into the file by other means is lost at the next set or remove. The
 * database methods share just the files: each call opens its own connection and closes it before
 * returning. As the variable belongs to the whole process, overlapping fixtures must be destroyed
 * in reverse order of creation.
 */
#include "tests/support/Installation.h"
#include "orvane/platform/Paths.h"

#include <sqlite3.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "orvane/platform/Text.h"
#include "tests/support/PosixCompat.h"

namespace orv::test {

namespace fs = std::filesystem;

namespace {

// A quoted .reg string: backslash and quotation mark escaped.
std::string RegQuote(const std::string& s) {
  std::string out = "\"";
  for (char c : s) {
    // The escape goes before the character: a\b becomes "a\\b" in the file.
    if (c == '\\' || c == '"') out += '\\';
    out += c;
  }
  return out + "\"";
}

// Opens an existing database file read-write; raises with SQLite's message.
sqlite3* OpenDb(const fs::path& file) {
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(PathToUtf8(file).c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
  if (rc != SQLITE_OK) {
    // A failed open usually still yields a handle, which holds the message and must be closed. The
    // text is copied first because it belongs to the connection. The handle is null when SQLite
    // could not allocate it, and then only the result code can be explained.
    std::string msg = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    sqlite3_close(db);
    throw std::runtime_error("cannot open " + file.string() + ": " + msg);
  }
  // Wait up to 5000 ms for another connection's lock before failing with a busy error.
  sqlite3_busy_timeout(db, 5000);
  return db;
}

// Closes the connection on scope exit, also when an exception passes; closing a null handle does
// nothing. Statements must be finalized before that, or sqlite3_close refuses.
struct DbCloser {
  sqlite3* db;
  ~DbCloser() { sqlite3_close(db); }
};

// Runs the statements in order and stops at the first failure; earlier ones keep their effect
// unless the SQL opened a transaction itself. Result rows are dropped.
void ExecOn(sqlite3* db, const std::string& sql) {
  char* err = nullptr;
  if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
    std::string msg = err ? err : sqlite3_errmsg(db);
    sqlite3_free(err);
    throw std::runtime_error("SQL failed: " + msg + "\n  in: " + sql);
  }
}

}  // namespace

Installation::Installation() : Installation(Options{}) {}

Installation::Installation(Options options) : options_(std::move(options)) {
#ifdef _WIN32
  // The system's temporary folder (TMP/TEMP), in its own form.
  std::string pattern = (fs::temp_directory_path() / "orv-inst-XXXXXX").string();
#else
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/orv-inst-XXXXXX";
#endif
  // mkdtemp replaces the XXXXXX in place, so it needs a writable copy with its own terminating
  // zero.
  std::vector<char> buf(pattern.begin(), pattern.end());
  buf.push_back('\0');
  if (!mkdtemp(buf.data())) throw std::runtime_error("cannot create a temporary folder");
  dir_ = fs::path(buf.data());
  fs::create_directories(DataDir());
  fs::create_directories(LogDir());

  // Copied, because the setenv below may invalidate the pointer. An empty optional records that
  // the variable was not set, and the destructor then unsets it.
  if (const char* prev = std::getenv("ORVANE_REGISTRY")) savedRegistryEnv_ = prev;
  setenv("ORVANE_REGISTRY", RegistryFile().c_str(), 1);

  const std::string folder = dir_.string() + kPathDelim;
  SetEntry(registry_, kOrvaneKey, "ServerPath", folder);
  SetEntry(registry_, kOrvaneKey, "ProfileType", options_.profileType);
  if (options_.clientPath) SetEntry(registry_, kOrvaneKey, "ClientPath", folder);
  SetEntry(registry_, kCodePageKey, "ACP", std::to_string(options_.codePage));
  WriteRegistry();

  const std::string cp = std::to_string(options_.codePage);
  SetEntry(serverProfile_, "CodePage", "UICodePage", cp);
  SetEntry(serverProfile_, "CodePage", "DBCodePage", cp);
  SetEntry(serverProfile_, "DBE Setting", "MainUserName", "sa");
  SetEntry(serverProfile_, "DBE Setting", "MainDBType", options_.dbType);
  SetEntry(serverProfile_, "DBE Setting", "MainDBName", options_.company);
  // The server name carries the folder only; the database comes from MainDBName, so DEMO leads to
  // data/DEMO.db.
  SetEntry(serverProfile_, "DBE Setting", "MainServerName", "sqlite:" + DataDir().string());
  SetEntry(serverProfile_, "BATCH Setting", "BATCHPath", LogDir().string() + kPathDelim);
  WriteProfile(ServerProfile(), serverProfile_);
  if (options_.clientPath) {
    SetEntry(clientProfile_, "CodePage", "UICodePage", cp);
    SetEntry(clientProfile_, "CodePage", "DBCodePage", cp);
    WriteProfile(ClientProfile(), clientProfile_);
  }

  // Needs the data folder made above.
  if (options_.createDatabase) CreateDatabase(options_.company);
}

Installation::~Installation() {
  if (savedRegistryEnv_)
    setenv("ORVANE_REGISTRY", savedRegistryEnv_->c_str(), 1);
  else
    unsetenv("ORVANE_REGISTRY");
  // The error_code overload does not throw on a failed removal; an exception leaving a destructor
  // would end the test program.
  std::error_code ec;
  fs::remove_all(dir_, ec);
}

fs::path Installation::DatabaseFile(const std::string& name) const {
  return DataDir() / ((name.empty() ? options_.company : name) + ".db");
}

// Built from the options, not from serverProfile_, so later SetServerProfileValue calls do not
// show here. Catalog and data source must stay in step with MainDBName and MainServerName in the
// constructor.
std::string Installation::ConnectionString() const {
  return "Provider=SQLOLEDB.1;Password=;Persist Security Info=True;User ID=sa;Initial Catalog=" + options_.company +
         ";Data Source=sqlite:" + DataDir().string() +
         ";Auto Translate=False;Connect Timeout=300;Extended Properties=\"Command Timeout=3000\"";
}

fs::path Installation::SchemaFile() {
  const char* src = std::getenv("ORV_SOURCE_DIR");
  fs::path base = src && *src ? fs::path(src) : fs::path(ORV_TEST_SUPPORT_SOURCE_DIR);
  return base / "schema" / "company.sql";
}

void Installation::SetEntry(Sections& sections, const std::string& section, const std::string& key,
                            const std::string& value) {
  // A match is changed in place, keeping its position and first spelling, so a key never gets a
  // second line that a reader might pick instead. An unknown key joins its section, an unknown
  // section goes to the end.
  for (auto& [name, entries] : sections) {
    if (!SameText(name, section)) continue;
    for (auto& [k, v] : entries) {
      if (SameText(k, key)) {
        v = value;
        return;
      }
    }
    entries.emplace_back(key, value);
    return;
  }
  sections.emplace_back(section, Entries{{key, value}});
}

// An absent section or key is no error. A section that loses its last entry stays and is still
// written as a bare header.
void Installation::RemoveEntry(Sections& sections, const std::string& section, const std::string& key) {
  for (auto& [name, entries] : sections) {
    if (!SameText(name, section)) continue;
    std::erase_if(entries, [&](const auto& e) { return SameText(e.first, key); });
  }
}

void Installation::WriteRegistry() const {
  // Binary mode keeps the explicit \r\n from becoming \r\r\n on Windows.
  std::ofstream out(RegistryFile(), std::ios::binary | std::ios::trunc);
  out << "Windows Registry Editor Version 5.00\r\n";
  for (const auto& [key, entries] : registry_) {
    out << "\r\n[" << key << "]\r\n";
    for (const auto& [name, value] : entries) out << RegQuote(name) << "=" << RegQuote(value) << "\r\n";
  }
  // A stream that failed to open ignores output, so this check covers the open as well.
  if (!out) throw std::runtime_error("cannot write " + RegistryFile().string());
}

// Unlike the registry file, values go out unescaped: a path keeps single backslashes, and a line
// break in a value would start a new profile line.
void Installation::WriteProfile(const fs::path& file, const Sections& sections) const {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  for (const auto& [section, entries] : sections) {
    out << "[" << section << "]\r\n";
    for (const auto& [key, value] : entries) out << key << "=" << value << "\r\n";
    out << "\r\n";
  }
  if (!out) throw std::runtime_error("cannot write " + file.string());
}

void Installation::SetRegistryValue(const std::string& key, const std::string& name, const std::string& value) {
  SetEntry(registry_, key, name, value);
  WriteRegistry();
}

void Installation::RemoveRegistryValue(const std::string& key, const std::string& name) {
  RemoveEntry(registry_, key, name);
  WriteRegistry();
}

void Installation::SetServerProfileValue(const std::string& section, const std::string& key, const std::string& value) {
  SetEntry(serverProfile_, section, key, value);
  WriteProfile(ServerProfile(), serverProfile_);
}

void Installation::RemoveServerProfileValue(const std::string& section, const std::string& key) {
  RemoveEntry(serverProfile_, section, key);
  WriteProfile(ServerProfile(), serverProfile_);
}

// Without the clientPath option, the first call creates the file, holding just what was set this
// way.
void Installation::SetClientProfileValue(const std::string& section, const std::string& key, const std::string& value) {
  SetEntry(clientProfile_, section, key, value);
  WriteProfile(ClientProfile(), clientProfile_);
}

// Creates <data>/<name>.db from the schema, in WAL mode like the engine keeps it.
void Installation::CreateDatabase(const std::string& name) const {
  fs::path file = DatabaseFile(name);
  // SQLITE_OPEN_CREATE would also open an existing file and run the schema over it.
  if (fs::exists(file)) throw std::runtime_error("database exists already: " + file.string());
  // Read before the database is opened, so an unreadable schema leaves no empty database behind.
  std::ifstream in(SchemaFile(), std::ios::binary);
  if (!in) throw std::runtime_error("cannot read the schema " + SchemaFile().string());
  std::stringstream ddl;
  ddl << in.rdbuf();
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(PathToUtf8(file).c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  // Takes the handle before rc is checked, as a failed open may return one too.
  DbCloser closer{db};
  if (rc != SQLITE_OK) throw std::runtime_error("cannot create " + file.string());
  // WAL cannot be switched on inside a transaction, so it precedes the schema. The mode is stored
  // in the file and holds for later connections.
  ExecOn(db, "PRAGMA journal_mode=WAL;");
  ExecOn(db, ddl.str());
}

// OpenDb does not create files, so a mistyped database name raises.
void Installation::Exec(const std::string& sql, const std::string& db) const {
  DbCloser closer{OpenDb(DatabaseFile(db))};
  ExecOn(closer.db, sql);
}

// Runs only the first statement of sql; Exec is the one for several.
Rows Installation::Query(const std::string& sql, const std::string& db) const {
  DbCloser closer{OpenDb(DatabaseFile(db))};
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(closer.db, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK)
    throw std::runtime_error("SQL failed: " + std::string(sqlite3_errmsg(closer.db)) + "\n  in: " + sql);
  Rows rows;
  int rc;
  while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    Row row;
    for (int i = 0, n = sqlite3_column_count(stmt); i < n; ++i) {
      // Asked before sqlite3_column_text, whose conversion may change the reported type.
      if (sqlite3_column_type(stmt, i) == SQLITE_NULL) {
        row.emplace_back(std::nullopt);
      } else {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, i));
        // The byte count is taken after the conversion to text, so it fits the UTF-8 form and
        // keeps embedded zeros. An integer 7 arrives as "7".
        row.emplace_back(std::string(text, static_cast<size_t>(sqlite3_column_bytes(stmt, i))));
      }
    }
    rows.push_back(std::move(row));
  }
  // The message is copied before finalizing, and the statement is finalized before closer closes
  // the connection.
  std::string err = rc == SQLITE_DONE ? "" : sqlite3_errmsg(closer.db);
  sqlite3_finalize(stmt);
  if (!err.empty()) throw std::runtime_error("SQL failed: " + err + "\n  in: " + sql);
  return rows;
}

std::optional<std::string> Installation::QueryValue(const std::string& sql, const std::string& db) const {
  Rows rows = Query(sql, db);
  if (rows.empty() || rows[0].empty()) return std::nullopt;
  return rows[0][0];
}

// The table text is inserted as it stands, so a WHERE clause may follow the name. A missing table
// raises instead of counting 0.
long long Installation::Count(const std::string& table, const std::string& db) const {
  auto v = QueryValue("SELECT COUNT(*) FROM " + table, db);
  return v ? std::stoll(*v) : 0;
}

}  // namespace orv::test
