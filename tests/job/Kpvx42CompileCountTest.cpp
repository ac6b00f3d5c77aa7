// How many statement texts the job compiles per receipt, counted where they
// are compiled (CompileCounter.c stands in for SQLPrepare, SQLExecDirect and
// SQLite's prepares): the older edition through the SQLite ODBC driver, the
// current edition on the embedded engine. Two demo runs of different sizes
// give the cost of one more receipt, without the run's fixed set-up.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "host/Demo.h"
#include "tests/job/PluginRun.h"
#include "tests/support/Installation.h"

extern "C" long OrvOdbcCompiles(void);
extern "C" long OrvSqliteCompiles(void);

namespace orv {
namespace {

namespace fs = std::filesystem;

struct Counts {
  double odbc = 0;    // per receipt
  double sqlite = 0;  // per receipt
};

// Compiles of one demo run of n receipts on a fresh folder. Every run uses the
// same folder: the driver manager keeps what it read of the ODBC files, and the
// data source names the folder's database.
std::pair<long, long> RunCounted(Edition edition, int n) {
  host::DemoOptions o;
  o.dir = fs::temp_directory_path() / ("orv-compiles-" + std::to_string(getpid()));
  fs::remove_all(o.dir);
  o.receipts = n;
  o.quiet = true;
  o.edition = edition;
  const fs::path lib = test::BuildDir() / "lib";
  o.plugin = edition == Edition::Bde ? lib / "bde" / "KPVX42S.so" : lib / "KPVX42S.so";
  o.brivo = lib / "BrivoS.so";
  host::WriteDemoInstallation(o);
  std::ostringstream out, err;
  const long odbc = OrvOdbcCompiles(), sqlite = OrvSqliteCompiles();
  const int code = host::RunDemo(o, out, err);
  const std::pair<long, long> counted{OrvOdbcCompiles() - odbc, OrvSqliteCompiles() - sqlite};
  fs::remove_all(o.dir);
  EXPECT_EQ(code, 0) << out.str() << err.str();
  EXPECT_NE(out.str().find("receipts=" + std::to_string(n)), std::string::npos) << out.str();
  return counted;
}

Counts PerReceipt(Edition edition) {
  constexpr int kSmall = 60, kLarge = 240;
  const auto small = RunCounted(edition, kSmall);
  const auto large = RunCounted(edition, kLarge);
  Counts c;
  c.odbc = double(large.first - small.first) / (kLarge - kSmall);
  c.sqlite = double(large.second - small.second) / (kLarge - kSmall);
  return c;
}

TEST(CompilesPerReceipt, OlderEditionThroughTheSqliteOdbcDriver) {
  const Counts c = PerReceipt(Edition::Bde);
  RecordProperty("odbc_compiles_per_receipt", std::to_string(c.odbc));
  RecordProperty("sqlite_compiles_per_receipt", std::to_string(c.sqlite));
  std::printf("older edition, ODBC: %.2f statement compiles per receipt (%.2f SQLite prepares in the driver)\n", c.odbc,
              c.sqlite);
  EXPECT_LE(c.odbc, 4.0);
  // The driver compiles what the engine prepares, and at each run only
  // BEGIN IMMEDIATE and COMMIT (it keeps queries compiled, and the writes take
  // that form). The prepares themselves vary with the run's speed: a text with
  // an audit time written as a literal is new each millisecond.
  EXPECT_LE(c.sqlite - c.odbc, 2.1);
}

TEST(CompilesPerReceipt, CurrentEditionOnTheEmbeddedEngine) {
  const Counts c = PerReceipt(Edition::Ado);
  std::printf("current edition, embedded: %.2f SQLite prepares per receipt\n", c.sqlite);
  EXPECT_EQ(c.odbc, 0.0);
  EXPECT_LE(c.sqlite, 4.0);
}

}  // namespace
}  // namespace orv
