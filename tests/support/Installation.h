// Test fixture: a complete, throw-away installation folder with a registry
// file, a server profile and an embedded company database made from
// schema/company.sql. Used by the db, framework, job and host tests.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace orv::test {

// Registry key of the framework and of the system code page.
inline constexpr const char* kOrvaneKey = "HKEY_LOCAL_MACHINE\\Software\\QZR\\Orvane";
inline constexpr const char* kCodePageKey = "HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Control\\Nls\\CodePage";

// One result row; a NULL cell is std::nullopt, any other value its text.
using Row = std::vector<std::optional<std::string>>;
using Rows = std::vector<Row>;

class Installation {
 public:
  struct Options {
    std::string company = "DEMO";   // company database name: MainDBName and <data>/<company>.db
    int codePage = 936;             // registry ACP, also [CodePage] UICodePage/DBCodePage
    std::string profileType = "0";  // registry ProfileType
    std::string dbType = "MSSQL";   // [DBE Setting] MainDBType
    bool clientPath = false;        // also write ClientPath (= Dir()) and an empty OrvaneC.ini
    bool createDatabase = true;     // create <data>/<company>.db from the schema
  };

  Installation();
  explicit Installation(Options options);
  ~Installation();  // removes the folder and restores ORVANE_REGISTRY
  Installation(const Installation&) = delete;
  Installation& operator=(const Installation&) = delete;

  // Folders and files. Dir() and LogDir() end without a separator.
  const std::filesystem::path& Dir() const { return dir_; }
  std::filesystem::path DataDir() const { return dir_ / "data"; }
  std::filesystem::path LogDir() const { return dir_ / "log"; }
  std::filesystem::path RegistryFile() const { return dir_ / "registry.reg"; }
  std::filesystem::path ServerProfile() const { return dir_ / "OrvaneS.ini"; }
  std::filesystem::path ClientProfile() const { return dir_ / "OrvaneC.ini"; }
  const std::string& Company() const { return options_.company; }
  const Options& options() const { return options_; }
  // <data>/<name>.db; the company database when name is empty.
  std::filesystem::path DatabaseFile(const std::string& name = "") const;

  // The ADO connection string the server profile stands for (embedded engine,
  // login sa, empty password, time-outs 300 and 3000).
  std::string ConnectionString() const;

  // Registry file: values are rewritten at once. Keys are full paths
  // ("HKEY_LOCAL_MACHINE\\Software\\..."), names without quotes.
  void SetRegistryValue(const std::string& key, const std::string& name, const std::string& value);
  void RemoveRegistryValue(const std::string& key, const std::string& name);

  // Profile files: [section] key=value, rewritten at once.
  void SetServerProfileValue(const std::string& section, const std::string& key, const std::string& value);
  void RemoveServerProfileValue(const std::string& section, const std::string& key);
  void SetClientProfileValue(const std::string& section, const std::string& key, const std::string& value);

  // Databases, through the sqlite3 C API directly (UTF-8, the storage form).
  // db names a database of the data folder; empty means the company database.
  void CreateDatabase(const std::string& name) const;  // from schema/company.sql; raises when it exists
  void Exec(const std::string& sql, const std::string& db = "") const;  // one or more statements
  Rows Query(const std::string& sql, const std::string& db = "") const;
  // First column of the first row; nullopt when there is no row or it is NULL.
  std::optional<std::string> QueryValue(const std::string& sql, const std::string& db = "") const;
  long long Count(const std::string& table, const std::string& db = "") const;

  // Path of schema/company.sql (ORV_SOURCE_DIR, else the source folder of the build).
  static std::filesystem::path SchemaFile();

 private:
  using Entries = std::vector<std::pair<std::string, std::string>>;
  using Sections = std::vector<std::pair<std::string, Entries>>;
  static void SetEntry(Sections& sections, const std::string& section, const std::string& key,
                       const std::string& value);
  static void RemoveEntry(Sections& sections, const std::string& section, const std::string& key);
  void WriteRegistry() const;
  void WriteProfile(const std::filesystem::path& file, const Sections& sections) const;

  Options options_;
  std::filesystem::path dir_;
  Sections registry_;
  Sections serverProfile_;
  Sections clientProfile_;
  std::optional<std::string> savedRegistryEnv_;
};

}  // namespace orv::test
