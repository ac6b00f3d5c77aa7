#include "host/Demo.h"

#include <sqlite3.h>
#include <sys/resource.h>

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
#include "host/VoucherTable.h"
#include "platform/OleDate.h"
#include "platform/Variant.h"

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
  Db(const fs::path& file, int flags) {
    if (sqlite3_open_v2(file.c_str(), &handle, flags, nullptr) != SQLITE_OK) {
      std::string message = handle ? sqlite3_errmsg(handle) : "out of memory";
      sqlite3_close(handle);
      throw std::runtime_error("cannot open " + file.string() + ": " + message);
    }
    sqlite3_busy_timeout(handle, 5000);
  }
  ~Db() { sqlite3_close(handle); }
  Db(const Db&) = delete;
  Db& operator=(const Db&) = delete;
};

// Run tag of a demo run: local time to the millisecond, so that each run keeps its own log page.
std::string RunTagNow() { return FormatTimestamp(NowOle()); }

// The run parameters of the demo: every confirmed receipt, dated by its
// receipt date (which also skips receipts of the closed period).
Variant DemoParams(const std::string& runTag) {
  Variant runOptions = Variant::ArrayOf({
      Variant(""),                    // 0: unused
      Variant(""),                    // 1: receipt types: all
      Variant(""),                    // 2: receipt numbers: all
      Variant(""),                    // 3: receipt dates: all
      Variant(""),                    // 4: unused
      Variant::ArrayOf({Variant("1")}),  // 5: date from the receipt
      Variant(kDemoVoucherType),      // 6: voucher type
      Variant("20261231"),            // 7: voucher date (also: run log on)
      Variant("DEMO"),                // 8: TA017
  });
  return Variant::ArrayOf({Variant("DEMO"), Variant(kDemoCompany), Variant(kDemoUser), runOptions,
                           Variant(kDemoCompany), Variant(runTag)});
}

}  // namespace

bool WriteDemoInstallation(const DemoOptions& o) {
  const fs::path dir = o.dir;
  fs::create_directories(dir / "data");
  fs::create_directories(dir / "log");
  WriteFile(dir / "registry.reg",
            "REGEDIT4\r\n\r\n"
            "[HKEY_LOCAL_MACHINE\\Software\\QZR\\Orvane]\r\n"
            "\"ServerPath\"=" + RegString(dir.string()) + "\r\n"
            "\"ProfileType\"=\"0\"\r\n\r\n"
            "[HKEY_CLASSES_ROOT\\BrivoS.Class1\\InprocServer32]\r\n"
            "@=" + RegString(o.brivo.string()) + "\r\n");
  WriteFile(dir / "OrvaneS.ini",
            "[DBE Setting]\r\n"
            "MainUserName=sa\r\n"
            "MainDBType=MSSQL\r\n"
            "MainDBName=" + std::string(kDemoCompany) + "\r\n"
            "MainServerName=sqlite:" + (dir / "data").string() + "\r\n"
            "[BATCH Setting]\r\n"
            "BATCHPath=" + (dir / "log").string() + "/\r\n");
  WriteFile(dir / "BrivoS.ini", DemoBrivoIni());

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

int RunDemo(const DemoOptions& o, std::ostream& out, std::ostream& err) {
  bool created = false;
  try {
    created = WriteDemoInstallation(o);
  } catch (const std::exception& e) {
    err << "batchhost demo: cannot write the installation in " << o.dir.string() << ": " << e.what() << "\n";
    return kExitUsage;
  }
  setenv("ORVANE_REGISTRY", (o.dir / "registry.reg").c_str(), 1);

  const std::string runTag = RunTagNow();
  DriveRequest request;
  request.plugin = o.plugin.string();
  request.params = DemoParams(runTag);
  request.reportFile = o.reportFile;
  request.preview = o.preview;
  std::vector<VoucherFigures> written;
  if (!o.quiet) {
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

  if (o.quiet) {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    out << "receipts=" << o.receipts << " vouchers=" << tally.committed << " seconds=" << std::fixed
        << std::setprecision(3) << seconds << " receipts_per_second=" << std::setprecision(1)
        << (seconds > 0 ? (created ? o.receipts : 0) / seconds : 0.0) << " peak_rss_kb=" << usage.ru_maxrss
        << "\n";
    if (outcome.raised) err << "batchhost demo: the run raised: " << outcome.error << "\n";
    return result.exitCode;
  }

  out << (created ? "Demo installation written to " : "Demo installation reused in ") << o.dir.string() << "\n";
  if (outcome.raised) out << "The run raised: " << outcome.error << "\n";
  for (const auto& [check, message] : tally.refusals)
    out << "The run was refused by the check " << check << ": " << message << "\n";
  out << "Result code: " << outcome.resultCode << "\n";
  out << "Result text: " << outcome.resultText << "\n";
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
  return result.exitCode;
}

}  // namespace orv::host
