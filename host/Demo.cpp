#include "host/Demo.h"

#include "orvane/platform/Console.h"
#include "orvane/platform/Environment.h"
#include "orvane/platform/Paths.h"

#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iomanip>
#include <map>
#include <ostream>
#include <set>
#include <sstream>
#include <stdexcept>
#include <utility>
#include <vector>

#include "host/DemoData.h"
#include "host/ExitCodes.h"
#include "host/PluginHost.h"
#include "host/RunDriver.h"
#include "host/StopSignals.h"
#include "host/VoucherTable.h"
#include "orvane/platform/OleDate.h"
#include "orvane/platform/Variant.h"

namespace orv::host {

namespace fs = std::filesystem;

namespace {

// A value of a .reg file line: backslashes and quotes escaped.
std::string RegString(const std::string& value) {
  std::string out = "\"";
  for (char c : value) {
    if (c == '\\' || c == '"') out += '\\';
    out += c;
  }
  return out + "\"";
}

// A file of the installation, written only when it is not there yet.
void WriteFile(const fs::path& file, const std::string& text) {
  if (fs::exists(file)) return;
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << text;
  out.close();
  if (!out) throw std::runtime_error("cannot write " + file.string());
}

struct Db {
  sqlite3* handle = nullptr;
  Db(const fs::path& file, int flags, int busyMs = 5000) {
    if (sqlite3_open_v2(PathToUtf8(file).c_str(), &handle, flags, nullptr) != SQLITE_OK) {
      std::string message = handle ? sqlite3_errmsg(handle) : "out of memory";
      sqlite3_close(handle);
      throw std::runtime_error("cannot open " + file.string() + ": " + message);
    }
    sqlite3_busy_timeout(handle, busyMs);
  }
  ~Db() { sqlite3_close(handle); }
  Db(const Db&) = delete;
  Db& operator=(const Db&) = delete;
};

// The number of voucher headers; the job only adds them.
long long CountVouchers(const fs::path& dbFile) {
  Db db(dbFile, SQLITE_OPEN_READONLY);
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(db.handle, "SELECT COUNT(*) FROM AJSTA", -1, &stmt, nullptr) != SQLITE_OK)
    throw std::runtime_error(std::string("cannot count the vouchers: ") + sqlite3_errmsg(db.handle));
  long long n = sqlite3_step(stmt) == SQLITE_ROW ? sqlite3_column_int64(stmt, 0) : 0;
  sqlite3_finalize(stmt);
  return n;
}

// Every voucher header with its line count and the sums of both sides (the
// BDE edition's vouchers may span receipts, so its table comes from here).
std::vector<VoucherFigures> ReadVouchers(const fs::path& dbFile) {
  Db db(dbFile, SQLITE_OPEN_READONLY);
  const char* sql =
      "SELECT TA001, TA002, (SELECT COUNT(*) FROM AJSTB WHERE TB001=TA001 AND TB002=TA002),"
      " (SELECT TOTAL(TB007) FROM AJSTB WHERE TB001=TA001 AND TB002=TA002 AND TB004=1),"
      " (SELECT TOTAL(TB007) FROM AJSTB WHERE TB001=TA001 AND TB002=TA002 AND TB004=-1), TA007"
      " FROM AJSTA ORDER BY TA001, TA002";
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(db.handle, sql, -1, &stmt, nullptr) != SQLITE_OK)
    throw std::runtime_error(std::string("cannot read the vouchers: ") + sqlite3_errmsg(db.handle));
  std::vector<VoucherFigures> rows;
  while (sqlite3_step(stmt) == SQLITE_ROW) {
    VoucherFigures r;
    auto text = [&](int i) {
      const unsigned char* t = sqlite3_column_text(stmt, i);
      return t ? std::string(reinterpret_cast<const char*>(t)) : std::string();
    };
    r.type = text(0);
    r.number = text(1);
    r.lines = static_cast<int>(sqlite3_column_int64(stmt, 2));
    r.debit = sqlite3_column_double(stmt, 3);
    r.credit = sqlite3_column_double(stmt, 4);
    r.headerTotals = {sqlite3_column_double(stmt, 5)};
    rows.push_back(r);
  }
  sqlite3_finalize(stmt);
  return rows;
}

// A reused company database must be one the run can read and write: an empty
// file, a file that is no database or one another process holds locked is
// refused before the run (the lock wait is short; the demo is interactive).
void CheckCompanyDatabase(const fs::path& dbFile) {
  Db db(dbFile, SQLITE_OPEN_READWRITE, 2000);
  char* err = nullptr;
  const int rc =
      sqlite3_exec(db.handle, "BEGIN IMMEDIATE; SELECT COUNT(*) FROM AJSTA; ROLLBACK;", nullptr, nullptr, &err);
  if (rc != SQLITE_OK) {
    std::string message = err ? err : sqlite3_errmsg(db.handle);
    sqlite3_free(err);
    throw std::runtime_error(message);
  }
}

// Run tag of a demo run: local time to the millisecond, so that each run keeps its own log page.
std::string RunTagNow() { return FormatTimestamp(NowOle()); }

// The SQLite ODBC driver: its full path where the system keeps it, else its
// name for the driver manager to find.
std::string SqliteOdbcDriver() {
  // A 32-bit program needs the 32-bit driver: its folder comes first there.
  const char* multiarch = sizeof(void*) == 4 ? "/usr/lib/i386-linux-gnu/odbc" : "/usr/lib/x86_64-linux-gnu/odbc";
  for (const char* dir : {multiarch, "/usr/lib/x86_64-linux-gnu/odbc", "/usr/lib/aarch64-linux-gnu/odbc",
                          "/usr/lib/odbc", "/usr/lib64", "/usr/local/lib/odbc", "/usr/local/lib"}) {
    const fs::path file = fs::path(dir) / "libsqlite3odbc.so";
    std::error_code ec;
    if (fs::exists(file, ec)) return file.string();
  }
  return "libsqlite3odbc.so";
}

// The BDE edition reaches its company through an alias: a data source of the
// demo folder's own ODBC files, so that no system file changes.
void WriteOdbcFiles(const fs::path& dir) {
  WriteFile(dir / "odbcinst.ini", "[SQLite3]\nDescription=SQLite3 ODBC Driver\nDriver=" + SqliteOdbcDriver() + "\n");
  WriteFile(dir / "odbc.ini", "[" + std::string(kDemoDataSource) + "]\nDriver=SQLite3\nDatabase=" +
                                  (dir / "data" / (std::string(kDemoCompany) + ".db")).string() +
                                  "\nTimeout=30000\n"
                                  // Step through results instead of keeping them whole: the
                                  // driver's memory then stays flat however many receipts come.
                                  "StepAPI=1\n");
}

}  // namespace

bool WriteDemoInstallation(const DemoOptions& o) {
  const fs::path dir = o.dir;
  fs::create_directories(dir / "data");
  fs::create_directories(dir / "log");
  WriteFile(dir / "registry.reg",
            "REGEDIT4\r\n\r\n"
            "[HKEY_LOCAL_MACHINE\\Software\\QZR\\Orvane]\r\n"
            "\"ServerPath\"=" +
                RegString(dir.string()) +
                "\r\n"
                "\"ProfileType\"=\"0\"\r\n\r\n"
                "[HKEY_CLASSES_ROOT\\BrivoS.Class1\\InprocServer32]\r\n"
                "@=" +
                RegString(o.brivo.string()) + "\r\n");
  WriteFile(dir / "OrvaneS.ini",
            "[DBE Setting]\r\n"
            "MainUserName=sa\r\n"
            "MainDBType=MSSQL\r\n"
            "MainDBName=" +
                std::string(kDemoCompany) +
                "\r\n"
                "MainServerName=sqlite:" +
                (dir / "data").string() + "\r\n" +
                (o.edition == Edition::Bde ? "MainAlias=" + std::string(kDemoDataSource) + "\r\n" : std::string()) +
                "[BATCH Setting]\r\n"
                "BATCHPath=" +
                (dir / "log" / "").string() + "\r\n");
  WriteFile(dir / "BrivoS.ini", DemoBrivoIni());
  if (o.edition == Edition::Bde) WriteOdbcFiles(dir);

  const fs::path dbFile = dir / "data" / (std::string(kDemoCompany) + ".db");
  if (fs::exists(dbFile)) return false;
  const fs::path partial = dbFile.string() + ".new";
  fs::remove(partial);
  {
    Db db(partial, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    SeedDemoCompany(db.handle, o.receipts);
  }
  fs::rename(partial, dbFile);  // a half-written company never looks like a finished one
  return true;
}

// The run parameters of the demo: every confirmed receipt, dated by its
// receipt date (which also skips receipts of the closed period).
Variant DemoRunParams(const std::string& runTag) {
  Variant runOptions = Variant::ArrayOf({
      Variant(""),                       // 0: unused
      Variant(""),                       // 1: receipt types: all
      Variant(""),                       // 2: receipt numbers: all
      Variant(""),                       // 3: receipt dates: all
      Variant(""),                       // 4: unused
      Variant::ArrayOf({Variant("1")}),  // 5: date from the receipt
      Variant(kDemoVoucherType),         // 6: voucher type
      Variant("20261231"),               // 7: voucher date (also: run log on)
      Variant("DEMO"),                   // 8: TA017
  });
  return Variant::ArrayOf(
      {Variant("DEMO"), Variant(kDemoCompany), Variant(kDemoUser), runOptions, Variant(kDemoCompany), Variant(runTag)});
}

namespace {

void ReportIncomplete(const DriveResult& result, const std::string& reportFile, std::ostream& err) {
  if (!result.reportOk) err << "batchhost demo: the report " << reportFile << " could not be written completely\n";
  if (!result.runLogOk) err << "batchhost demo: the run log " << result.tally.runLogFile << " could not be written\n";
}

}  // namespace

int RunDemo(const DemoOptions& o, std::ostream& out, std::ostream& err) {
  bool created = false;
  try {
    created = WriteDemoInstallation(o);
  } catch (const std::exception& e) {
    err << "batchhost demo: cannot write the installation in " << o.dir.string() << ": " << e.what() << "\n";
    return kExitUsage;
  }
  const fs::path dbFile = o.dir / "data" / (std::string(kDemoCompany) + ".db");
  if (o.noRun) {
    out << "Demo installation in " << o.dir.string() << (created ? " written" : " kept as it was")
        << "; the job was not run.\n";
    return 0;
  }
  SetEnvironmentValue("ORVANE_REGISTRY", (o.dir / "registry.reg").string());
  if (o.edition == Edition::Bde) {
    SetEnvironmentValue("ODBCINI", (o.dir / "odbc.ini").string());
    SetEnvironmentValue("ODBCSYSINI", o.dir.string());
  }

  const bool fromDatabase = o.edition == Edition::Bde;
  // The figures line counts the vouchers instead of reading them, so the
  // process measures the job and not the table.
  long long countBefore = 0;
  std::set<std::pair<std::string, std::string>> before;
  try {
    if (!created) CheckCompanyDatabase(dbFile);
    countBefore = CountVouchers(dbFile);
    if (fromDatabase && !o.quiet)
      for (const VoucherFigures& r : ReadVouchers(dbFile)) before.insert({r.type, r.number});
  } catch (const std::exception& e) {
    err << "batchhost demo: cannot use the company database " << dbFile.string() << ": " << e.what() << "\n";
    return kExitUsage;
  }

  const std::string runTag = RunTagNow();
  DriveRequest request;
  request.plugin = o.plugin.string();
  request.params = DemoRunParams(runTag);
  request.reportFile = o.reportFile;
  request.preview = o.preview;
  request.err = &err;
  std::vector<VoucherFigures> written;
  if (!o.quiet && !fromDatabase) {
    request.details = true;
    request.vouchers = &written;
  }
  const auto start = std::chrono::steady_clock::now();
  DriveResult result;
  try {
    result = DriveRun(request);
  } catch (const std::exception& e) {
    err << "batchhost demo: " << e.what() << "\n";
    return kExitUsage;
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const RunOutcome& outcome = result.outcome;
  const RunTally& tally = result.tally;
  if (fromDatabase && !o.quiet) {
    try {
      for (VoucherFigures& r : ReadVouchers(dbFile))
        if (!before.count({r.type, r.number})) written.push_back(std::move(r));
    } catch (const std::exception& e) {
      err << "batchhost demo: cannot read the vouchers written: " << e.what() << "\n";
    }
  }

  if (o.quiet) {
    long long vouchers = 0;
    try {
      vouchers = CountVouchers(dbFile) - countBefore;
    } catch (const std::exception& e) {
      err << "batchhost demo: cannot read the vouchers written: " << e.what() << "\n";
    }
    // The run's own counts: on a reused company they are what this run found.
    out << "receipts=" << tally.selected << " committed=" << tally.committed << " vouchers=" << vouchers
        << " seconds=" << std::fixed << std::setprecision(3) << seconds
        << " receipts_per_second=" << std::setprecision(1) << (seconds > 0 ? tally.selected / seconds : 0.0)
        << " peak_rss_kb=" << PeakResidentKb() << "\n";
    if (outcome.raised && tally.refusals.empty()) err << "batchhost demo: the run raised: " << outcome.error << "\n";
    for (const auto& [check, message] : tally.refusals)
      err << "batchhost demo: the run was refused by the check " << check << ": " << message << "\n";
    ReportIncomplete(result, o.reportFile, err);
    return ExitCodeAfterRun(result.exitCode);
  }

  out << (created ? "Demo installation written to " : "Demo installation reused in ") << o.dir.string() << "\n";
  if (o.edition == Edition::Bde)
    out << "BDE edition: " << o.plugin.string() << " through the ODBC data source " << kDemoDataSource << "\n";
  if (outcome.raised && tally.refusals.empty()) out << "The run raised: " << outcome.error << "\n";
  for (const auto& [check, message] : tally.refusals)
    out << "The run was refused by the check " << check << ": " << message << "\n";
  out << "Result code: " << outcome.resultCode << "\n";
  out << "  (one \"E;-1\" per message of the result text, as the batch server expects; not an error)\n";
  out << "Result text: " << outcome.resultText << "\n";
  if (tally.selected == 0 && tally.refusals.empty() && !outcome.raised)
    out << "  (无符合的信息!! is the job's \"no receipt to post\": every receipt of the company is posted already;\n"
           "   a new demo folder, or --dir of one, starts again)\n";
  if (written.empty()) {
    out << (o.preview ? "No voucher would be written by this run.\n" : "No voucher was written by this run.\n");
  } else {
    out << (o.preview ? "\nPreview: nothing was posted. Vouchers this run would write:\n"
                      : "\nVouchers written by this run:\n");
    PrintVoucherTable(out, written);
  }
  err << "batchhost demo: " << CountsLine(tally, o.preview) << "\n";
  const fs::path logFile = tally.runLogFile;
  if (!logFile.empty() && fs::exists(logFile))
    out << "\nRun log: " << logFile.string() << "\n";
  else
    out << "\nNo run log was written (expected " << (o.dir / "log" / ("DEMO" + runTag + ".htm")).string() << ")\n";
  ReportIncomplete(result, o.reportFile, err);
  return ExitCodeAfterRun(result.exitCode);
}

}  // namespace orv::host
