// Micro-benchmarks of the job's hot paths: a statement-cache hit, text
// conversion, field look-up by name, and receipts end to end through the
// plug-in on a demo installation.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "db/Engine.h"
#include "host/Demo.h"
#include "host/PluginHost.h"
#include "orvane/config/OrvaneINI.h"
#include "orvane/db/QzADO.h"
#include "orvane/platform/HostFolder.h"
#include "orvane/platform/Text.h"

namespace {

namespace fs = std::filesystem;
using namespace orv;

// A demo installation of receipts receipts, written once per process and size.
struct DemoFolder {
  explicit DemoFolder(int receipts) {
    dir = fs::temp_directory_path() / ("orv-bench-" + std::to_string(getpid()) + "-" + std::to_string(receipts));
    fs::remove_all(dir);
    options.dir = dir;
    options.receipts = receipts;
    const fs::path lib = fs::path(HostFolder()) / ".." / "lib";
    options.plugin = fs::weakly_canonical(lib / "KPVX42S.so");
    options.brivo = fs::weakly_canonical(lib / "BrivoS.so");
    host::WriteDemoInstallation(options);
    pristine = dir / "pristine.db";
    fs::copy_file(Database(), pristine);
    setenv("ORVANE_REGISTRY", (dir / "registry.reg").c_str(), 1);
  }
  ~DemoFolder() { fs::remove_all(dir); }
  fs::path Database() const { return dir / "data" / "DEMO.db"; }
  void Reset() const {
    for (const char* suffix : {"-wal", "-shm"}) fs::remove(Database().string() + suffix);
    fs::copy_file(pristine, Database(), fs::copy_options::overwrite_existing);
    fs::remove_all(dir / "log");
    fs::create_directories(dir / "log");
  }
  std::string ConnectionString() const {
    return "Provider=SQLOLEDB.1;Password=;Persist Security Info=True;User ID=sa;Initial Catalog=DEMO;"
           "Data Source=sqlite:" +
           (dir / "data").string();
  }
  fs::path dir, pristine;
  host::DemoOptions options;
};

// Both folders are built on the first call, whichever size is asked for, and removed at process
// exit. The batch folder is constructed last, so ORVANE_REGISTRY is left pointing at its registry
// file. A request for up to 20 gets the small folder, a larger one the folder of 200.
const DemoFolder& Demo(int receipts) {
  static DemoFolder small(20);
  static DemoFolder batch(200);
  return receipts <= 20 ? small : batch;
}

void BM_StatementCacheHit(benchmark::State& state) {
  db::TQzADOConnection connection;
  connection.SetConnectionString(Demo(20).ConnectionString());
  connection.Open();
  const AnsiString sql = "SELECT AJSTB.*  FROM DEMO.dbo.AJSTB AJSTB  WHERE TB001=? AND TB002=? AND TB004=?";
  // The first Prepare happens outside the loop, so the timed calls repeat a statement the engine
  // has already seen.
  connection.engine().Prepare(sql);
  for (auto _ : state) benchmark::DoNotOptimize(connection.engine().Prepare(sql));
}
BENCHMARK(BM_StatementCacheHit);

void BM_TextToUtf8(benchmark::State& state, const char* utf8Sample) {
  TextCodec codec(936);
  // The ANSI input is made before timing starts, which leaves the conversion back to UTF-8 as the
  // measured work.
  const std::string ansi = Utf8ToAnsi(utf8Sample, 936);
  std::string out;
  for (auto _ : state) {
    codec.ToUtf8(ansi, out);
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK_CAPTURE(BM_TextToUtf8, ascii, "5901-26120000001 2026/12/01");
BENCHMARK_CAPTURE(BM_TextToUtf8, chinese, "5901-26120000001 2026/12/01 委外加工");

void BM_TextFromUtf8(benchmark::State& state, const char* utf8Sample) {
  TextCodec codec(936);
  const std::string utf8 = utf8Sample;
  // The output string lives across iterations, so its buffer can be reused instead of being
  // allocated for each conversion.
  std::string out;
  for (auto _ : state) {
    codec.FromUtf8(utf8, out);
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK_CAPTURE(BM_TextFromUtf8, ascii, "5901-26120000001 2026/12/01");
BENCHMARK_CAPTURE(BM_TextFromUtf8, chinese, "5901-26120000001 2026/12/01 委外加工");

// The ODBC engine through the SQLite ODBC driver on the demo database (the
// ADO form, the driver named in the registry file of its own).
struct OdbcDemo {
  OdbcDemo() {
    const DemoFolder& demo = Demo(20);
    registry = demo.dir / "registry-odbc.reg";
    std::ofstream(registry) << "REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\Software\\QZR\\Orvane]\r\n"
                               "\"OdbcDriver\"=\"SQLite3\"\r\n";
    connectionString = "Provider=SQLOLEDB.1;Password=;User ID=sa;Initial Catalog=" + demo.Database().string() +
                       ";Data Source=localhost";
  }
  std::unique_ptr<db::TQzADOConnection> Open() const {
    setenv("ORVANE_REGISTRY", registry.c_str(), 1);
    auto connection = std::make_unique<db::TQzADOConnection>();
    connection->SetConnectionString(connectionString);
    connection->Open();
    return connection;
  }
  fs::path registry;
  std::string connectionString;
};

const OdbcDemo& Odbc() {
  static OdbcDemo odbc;
  return odbc;
}

void BM_OdbcStatementCacheHit(benchmark::State& state) {
  auto connection = Odbc().Open();
  const AnsiString sql = "SELECT AJSTB.*  FROM DEMO.dbo.AJSTB AJSTB  WHERE TB001=? AND TB002=? AND TB004=?";
  connection->engine().Prepare(sql);
  for (auto _ : state) benchmark::DoNotOptimize(connection->engine().Prepare(sql));
}
BENCHMARK(BM_OdbcStatementCacheHit);

// One look-up the way the framework runs each statement of a record: close,
// unprepare, new parameter, open. Arg 1: the text is the same every time (one
// SQLPrepare, then SQLExecute); arg 0: a new text every time (a prepare per
// run, as before the cache).
void BM_OdbcLookupPerRecord(benchmark::State& state) {
  auto connection = Odbc().Open();
  db::TQzADOQuery query("q", connection.get());
  const bool sameText = state.range(0) == 1;
  int64_t i = 0;
  const int64_t before = connection->engine().Compiles();
  for (auto _ : state) {
    if (!sameText || i == 0) {
      query.SQL().Clear();
      query.SQL().Add("SELECT MA002 FROM DEMO.dbo.ACTMA WHERE MA001=:MA001" +
                      (sameText ? std::string() : " AND " + std::to_string(i) + "=" + std::to_string(i)));
    }
    query.Close();
    query.UnPrepare();
    query.ParamByName("MA001").SetAsString(i % 2 ? "1001" : "2141");
    query.Open();
    benchmark::DoNotOptimize(query.FieldByName("MA002").AsString());
    ++i;
  }
  state.counters["compiles_per_run"] =
      benchmark::Counter(double(connection->engine().Compiles() - before) / double(std::max<int64_t>(i, 1)));
}
BENCHMARK(BM_OdbcLookupPerRecord)->Arg(1)->Arg(0);

// FieldByName on a wide row (every column of the receipt query's tables).
void BM_FieldByName(benchmark::State& state) {
  db::TQzADOConnection connection;
  connection.SetConnectionString(Demo(20).ConnectionString());
  connection.Open();
  db::TQzADOQuery query("q", &connection);
  query.SQL().Add(
      "SELECT PURMA.*, MOCTK.*, A.* FROM DEMO.dbo.MOCTK MOCTK INNER JOIN DEMO.dbo.AJSMB A ON "
      "TK001=A.MB002 LEFT JOIN DEMO.dbo.PURMA PURMA ON TK004=MA001");
  query.Open();
  for (auto _ : state) {
    benchmark::DoNotOptimize(&query.FieldByName("TK030"));
    benchmark::DoNotOptimize(&query.FieldByName("mb017"));
  }
  state.SetItemsProcessed(2 * state.iterations());
}
BENCHMARK(BM_FieldByName);

// Receipts through the whole job: one run over 200 fresh receipts per
// iteration (set-up of the run included); items are receipts.
void BM_ReceiptsEndToEnd(benchmark::State& state) {
  const DemoFolder& demo = Demo(200);
  // The plug-in host is created once, outside the loop, so its construction is not part of the
  // measured time.
  host::PluginHost plugin(demo.options.plugin.string());
  for (auto _ : state) {
    // Restoring the files is kept off the clock; it must still happen before each run, because the
    // previous run worked on the same receipts.
    state.PauseTiming();
    demo.Reset();
    state.ResumeTiming();
    host::RunOutcome outcome = plugin.Run(host::DemoRunParams("B1"));
    if (outcome.raised) state.SkipWithError(outcome.error.c_str());
  }
  state.SetItemsProcessed(200 * state.iterations());
}
BENCHMARK(BM_ReceiptsEndToEnd)->Unit(benchmark::kMillisecond);

// The server profile's job-plug-in folders: reading the section must take
// time in proportion to its entries (it once took quadratic time).
void BM_WorkDLLPathSection(benchmark::State& state) {
  const fs::path dir = fs::temp_directory_path() / ("orv-bench-ini-" + std::to_string(getpid()));
  fs::create_directories(dir);
  std::ofstream(dir / "registry.reg") << "REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\Software\\QZR\\Orvane]\r\n"
                                         "\"ServerPath\"=\""
                                      << dir.string() << "/\"\r\n";
  {
    std::ofstream ini(dir / "OrvaneS.ini");
    ini << "[WorkDLLPath]\r\n";
    for (int64_t i = 0; i < state.range(0); ++i) ini << "P" << i << "=Jobs" << i << "\r\n";
  }
  const char* saved = std::getenv("ORVANE_REGISTRY");
  const std::string before = saved != nullptr ? saved : "";
  setenv("ORVANE_REGISTRY", (dir / "registry.reg").c_str(), 1);
  for (auto _ : state) {
    TOrvaneIniS ini;
    if (ini.WorkDLLPaths.Count() != state.range(0)) state.SkipWithError("entries lost");
  }
  if (saved != nullptr)
    setenv("ORVANE_REGISTRY", before.c_str(), 1);
  else
    unsetenv("ORVANE_REGISTRY");
  fs::remove_all(dir);
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_WorkDLLPathSection)->RangeMultiplier(10)->Range(500, 50000)->Unit(benchmark::kMillisecond)->Complexity();

}  // namespace

BENCHMARK_MAIN();
