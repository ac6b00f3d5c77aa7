// Two runs of the voucher-draft job on one company at the same moment (two
// batchhost processes, --concurrent), with a third connection that takes
// voucher numbers between their records as an ERP user would: no voucher
// mixes receipts, no number serves two owners, every voucher's figures are
// those a run alone writes, and after a rerun every receipt is posted once.
//
// Each record's transaction is a few statements long and both processes ask
// for the write lock once per record, so with a few hundred receipts per run
// the two processes (and the third writer, every few milliseconds) hand the
// lock to each other hundreds of times: every record meets a number that the
// other side may just have taken. The fault this guards against showed in
// every such run before numbers were taken under the lock; one pair of runs
// per case is enough and keeps the suite fast.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tests/host/HostTestSupport.h"

namespace orv::test {
namespace {

using Table = std::vector<std::vector<std::string>>;

// A connection of the test's own to the company database.
class Db {
 public:
  explicit Db(const fs::path& file) {
    if (sqlite3_open(file.string().c_str(), &db_) != SQLITE_OK) throw std::runtime_error(sqlite3_errmsg(db_));
    sqlite3_busy_timeout(db_, 30000);
  }
  ~Db() { sqlite3_close(db_); }
  void Exec(const std::string& sql) {
    char* err = nullptr;
    if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
      std::string message = err ? err : "?";
      sqlite3_free(err);
      throw std::runtime_error(message + " in " + sql);
    }
  }
  Table Query(const std::string& sql) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK)
      throw std::runtime_error(std::string(sqlite3_errmsg(db_)) + " in " + sql);
    Table rows;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
      std::vector<std::string> row;
      for (int c = 0; c < sqlite3_column_count(stmt); ++c) {
        const unsigned char* t = sqlite3_column_text(stmt, c);
        row.emplace_back(t ? reinterpret_cast<const char*>(t) : "");
      }
      rows.push_back(std::move(row));
    }
    sqlite3_finalize(stmt);
    return rows;
  }

 private:
  sqlite3* db_ = nullptr;
};

std::string Rows(const Table& t) {
  std::string out;
  for (const auto& row : t) {
    for (const auto& v : row) out += v + " ";
    out += "\n";
  }
  return out;
}

enum class Engine { Embedded, OdbcSource, BdeEdition };

struct RaceCase {
  const char* name;
  Engine engine;
  int loggedBefore;  // JV numbers logged before the runs: 0, or enough to cross 9999
  bool overlapping;  // the second run's receipts are part of the first's
};
void PrintTo(const RaceCase& c, std::ostream* os) { *os << c.name; }

// "%.4d": four digits at least.
std::string NumberText(long n) {
  char buf[24];
  std::snprintf(buf, sizeof buf, "%.4ld", n);
  return buf;
}

class ConcurrentRuns : public ::testing::TestWithParam<RaceCase> {
 protected:
  void SetUp() override {
    ORV_SKIP_ODBC_RUN_ON_WINDOWS(GetParam().engine != Engine::Embedded);
    dir_ = fs::temp_directory_path() / ("orv-race-" + std::to_string(::getpid()) + "-" + GetParam().name);
    fs::remove_all(dir_);
    const RaceCase& c = GetParam();
    // The BDE demo also writes the ODBC files that the SQLite data source needs.
    const std::string edition = c.engine == Engine::Embedded ? "" : " --edition bde";
    Outcome made = RunBatchhost("demo --dir " + Quote(dir_.string()) + " --receipts " + std::to_string(kReceipts) +
                                " --no-run" + edition);
    ASSERT_EQ(made.exitCode, 0) << made.output;
    // The runs race each other on purpose; under a sanitizer build on a loaded
    // machine LeakSanitizer's tracer has crashed at the exit of such a run
    // after it had finished its work, which says nothing about posting. Leaks
    // of the same paths are looked for by the other batchhost tests.
    env_ = {{"ORVANE_REGISTRY", (dir_ / "registry.reg").string()}, {"ASAN_OPTIONS", "detect_leaks=0"}};
    plugin_ = Plugin().string();
    if (c.engine != Engine::Embedded) {
      env_.push_back({"ODBCINI", (dir_ / "odbc.ini").string()});
      env_.push_back({"ODBCSYSINI", dir_.string()});
    }
    if (c.engine == Engine::BdeEdition) plugin_ = BdePlugin().string();
    if (c.engine == Engine::OdbcSource) {
      // The current edition through ODBC: a SQLite data source named by driver and file.
      std::string ini = ReadText(dir_ / "OrvaneS.ini");
      ReplaceLine(ini, "MainDBName=", "MainDBName=" + DbFile().string());
      ReplaceLine(ini, "MainServerName=", "MainServerName=localhost");
      std::ofstream(dir_ / "OrvaneS.ini") << ini;
      std::string reg = ReadText(dir_ / "registry.reg");
      const size_t key = reg.find("[HKEY_LOCAL_MACHINE\\Software\\QZR\\Orvane]");
      ASSERT_NE(key, std::string::npos) << reg;
      reg.insert(reg.find('\n', key) + 1, "\"OdbcDriver\"=\"SQLite3\"\r\n");
      std::ofstream(dir_ / "registry.reg") << reg;
    }
    if (c.loggedBefore > 0) {
      Db db(DbFile());
      std::string sql = "BEGIN;";
      for (int n = 1; n <= c.loggedBefore; ++n)
        sql += "INSERT INTO AJSLA (LA001, LA002, LA003, LA004) VALUES ('JV', '" + NumberText(n) + "', 'OLD', 'O" +
               std::to_string(n) + "');";
      db.Exec(sql + "COMMIT;");
    }
    fs::copy_file(DbFile(), dir_ / "reference.db");
  }
  void TearDown() override {
    if (!HasFailure()) fs::remove_all(dir_);
  }

  static void ReplaceLine(std::string& text, const std::string& head, const std::string& line) {
    const size_t at = text.find("\n" + head);
    ASSERT_NE(at, std::string::npos) << head;
    const size_t end = text.find('\n', at + 1);
    text.replace(at + 1, end - at - 1, line);
  }

  fs::path DbFile() const { return dir_ / "data" / "DEMO.db"; }

  // The reasons of the records a run did not commit, from its report.
  std::string Reasons(const std::string& report) {
    std::string text = ReadText(dir_ / (report + ".json")), out;
    for (size_t at = 0; (at = text.find("\"reason\"", at)) != std::string::npos && out.size() < 2000; ++at)
      out += text.substr(at, text.find('\n', at) - at) + "\n";
    return out;
  }

  Outcome Run(const std::string& types, bool concurrent = true, const std::string& report = "") {
    return RunBatchhost("run --plugin " + Quote(plugin_) +
                            (report.empty() ? "" : " --report " + Quote((dir_ / (report + ".json")).string())) +
                            " --company DEMO --queue Q1 --user DS --voucher-type JV --voucher-date 20261231"
                            " --no-run-log --receipt-types " +
                            types + (concurrent ? " --concurrent" : ""),
                        env_);
  }

  // Per receipt, its lines (side, account, amount) as a run writes them.
  static std::map<std::string, std::multiset<std::string>> LinesByReceipt(Db& db) {
    std::map<std::string, std::multiset<std::string>> out;
    for (const auto& r : db.Query("SELECT TB013||'-'||TB014, TB004||' '||TB005||' '||printf('%.2f', TB007) "
                                  "FROM AJSTB WHERE TB013 <> ''"))
      out[r[0]].insert(r[1]);
    return out;
  }

  static constexpr int kReceipts = 300;
  fs::path dir_;
  std::string plugin_;
  std::vector<std::pair<std::string, std::string>> env_;
};

TEST_P(ConcurrentRuns, NoVoucherIsCorruptedAndEveryReceiptIsPostedOnce) {
  const RaceCase& c = GetParam();
  const bool bde = c.engine == Engine::BdeEdition;

  // What a run alone writes, on a copy of the same company.
  std::map<std::string, std::multiset<std::string>> reference;
  std::map<std::string, std::string> referenceTotal;  // receipt (or the gathering type) -> header total
  {
    fs::rename(DbFile(), dir_ / "race.db");
    fs::copy_file(dir_ / "reference.db", DbFile());
    Outcome alone = Run("5901..5903", false);
    ASSERT_EQ(alone.exitCode, 0) << alone.output;
    {
      Db db(DbFile());
      reference = LinesByReceipt(db);
      for (const auto& r : db.Query("SELECT MIN(TB013), MIN(TB014), COUNT(DISTINCT TB014), printf('%.2f', TA007) "
                                    "FROM AJSTA JOIN AJSTB ON TB001=TA001 AND TB002=TA002 GROUP BY TA001, TA002"))
        referenceTotal[r[2] == "1" ? r[0] + "-" + r[1] : r[0]] = r[3];
    }  // closed first: Windows removes no open file
    fs::remove(DbFile());
    fs::remove(dir_ / "data" / "DEMO.db-wal");
    fs::remove(dir_ / "data" / "DEMO.db-shm");
    fs::rename(dir_ / "race.db", DbFile());
  }
  ASSERT_EQ(reference.size(), static_cast<size_t>(kReceipts));

  // The third connection: an ERP user logging numbers (and empty vouchers) between the runs' records.
  std::atomic<bool> running{true};
  int taken = 0;
  std::thread erp([&] {
    Db db(DbFile());
    while (running) {
      db.Exec("BEGIN IMMEDIATE");
      long highest = 0;
      for (const auto& r : db.Query("SELECT LA002 FROM AJSLA WHERE LA001='JV'"))
        highest = std::max(highest, std::strtol(r[0].c_str(), nullptr, 10));
      const std::string number = NumberText(highest + 1);
      db.Exec("INSERT INTO AJSLA (LA001, LA002, LA003, LA004) VALUES ('JV', '" + number + "', 'ERP', 'E" +
              std::to_string(++taken) + "')");
      db.Exec("INSERT INTO AJSTA (TA001, TA002, TA007, TA008, TA009, TA010) VALUES ('JV', '" + number +
              "', 0, 0, 0, 'ERP')");
      db.Exec("COMMIT");
      std::this_thread::sleep_for(std::chrono::milliseconds(3));
    }
  });
  Outcome first, second;
  std::thread a([&] { first = Run(c.overlapping ? "5901..5903" : "5901..5901", true, "first"); });
  std::thread b([&] { second = Run("5902..5903", true, "second"); });
  a.join();
  b.join();
  running = false;
  erp.join();
  // Overlapping selections: the other run's receipts are skipped by the change check (exit 3).
  // Disjoint ones: a record may still meet the other's lock past the capped wait, never a change.
  for (const Outcome* o : {&first, &second})
    EXPECT_TRUE(c.overlapping ? o->exitCode == 0 || o->exitCode == 3 || o->exitCode == 4 : o->exitCode == 0)
        << o->output << Reasons(o == &first ? "first" : "second");
  EXPECT_GT(taken, 0);

  auto checkInvariants = [&](const char* when) {
    SCOPED_TRACE(when);
    Db db(DbFile());
    // A voucher holds the lines of one receipt; the BDE edition's type 5902 gathers one type.
    const std::string apart = bde ? "COUNT(DISTINCT TB013) > 1 OR (MIN(TB013) <> '5902' AND COUNT(DISTINCT TB014) > 1)"
                                  : "COUNT(DISTINCT TB013||'-'||TB014) > 1";
    EXPECT_EQ(Rows(db.Query("SELECT TB002 FROM AJSTB GROUP BY TB001, TB002 HAVING " + apart)), "");
    // A number serves one owner: one receipt (or gathering), the old log, or the ERP user.
    const std::string owners = bde ? "COUNT(DISTINCT LA003) > 1 OR (MIN(LA003) <> '5902' AND COUNT(DISTINCT LA004) > 1)"
                                   : "COUNT(DISTINCT LA003||'-'||LA004) > 1";
    EXPECT_EQ(Rows(db.Query("SELECT LA002 FROM AJSLA GROUP BY LA001, LA002 HAVING " + owners)), "");
    // Every logged receipt has its lines in the voucher of its number; the ERP user's vouchers stay empty.
    EXPECT_EQ(Rows(db.Query("SELECT LA002, LA003, LA004 FROM AJSLA L WHERE LA003 NOT IN ('ERP', 'OLD') AND NOT "
                            "EXISTS (SELECT 1 FROM AJSTB WHERE TB001=LA001 AND TB002=LA002 AND TB013=LA003 AND "
                            "TB014=LA004)")),
              "");
    EXPECT_EQ(Rows(db.Query("SELECT TA002 FROM AJSTA WHERE TA010='ERP' AND (TA007 <> 0 OR EXISTS (SELECT 1 FROM "
                            "AJSTB WHERE TB001=TA001 AND TB002=TA002))")),
              "");
    // Debit = credit, the three totals alike.
    EXPECT_EQ(Rows(db.Query("SELECT TA002 FROM AJSTA JOIN AJSTB ON TB001=TA001 AND TB002=TA002 GROUP BY TA001, "
                            "TA002 HAVING ROUND(SUM(TB004*TB007), 2) <> 0 OR MIN(TA007) <> MIN(TA008) OR "
                            "MIN(TA007) <> MIN(TA009)")),
              "");
    // Each receipt's lines are those a run alone writes, and a voucher's total is the
    // reference's (a gathering voucher's share: all of them together add up to it).
    std::map<std::string, std::multiset<std::string>> lines = LinesByReceipt(db);
    for (const auto& [receipt, set] : lines) EXPECT_EQ(set, reference[receipt]) << receipt;
    std::map<std::string, double> gathered;
    for (const auto& r : db.Query("SELECT MIN(TB013), MIN(TB014), COUNT(DISTINCT TB014), TA007 FROM AJSTA JOIN "
                                  "AJSTB ON TB001=TA001 AND TB002=TA002 GROUP BY TA001, TA002")) {
      if (bde && r[0] == "5902") {
        gathered[r[0]] += std::stod(r[3]);
      } else {
        char total[32];
        std::snprintf(total, sizeof total, "%.2f", std::stod(r[3]));
        EXPECT_EQ(total, referenceTotal[r[0] + "-" + r[1]]) << r[0] << "-" << r[1];
      }
    }
    return lines.size();
  };
  checkInvariants("after the two runs");

  // The next run posts what the two left (rolled back or skipped); then every receipt is posted once.
  Outcome rerun = Run("5901..5903", false);
  EXPECT_EQ(rerun.exitCode, 0) << rerun.output;
  EXPECT_EQ(checkInvariants("after the rerun"), static_cast<size_t>(kReceipts));
  Db db(DbFile());
  EXPECT_EQ(Rows(db.Query("SELECT TK001, TK002 FROM MOCTK WHERE TK025 <> 'Y'")), "");
  EXPECT_EQ(Rows(db.Query("SELECT LA003, LA004 FROM AJSLA WHERE LA003 NOT IN ('ERP', 'OLD') GROUP BY LA003, LA004 "
                          "HAVING COUNT(*) <> 1")),
            "");
  EXPECT_EQ(Rows(db.Query("SELECT TB013, TB014 FROM AJSTB GROUP BY TB013, TB014 HAVING COUNT(DISTINCT TB002) <> 1")),
            "");
  if (bde) {
    double sum = 0;
    for (const auto& r : db.Query("SELECT TA007 FROM AJSTA JOIN (SELECT DISTINCT TB001, TB002 FROM AJSTB WHERE "
                                  "TB013='5902') V ON TB001=TA001 AND TB002=TA002"))
      sum += std::stod(r[0]);
    char total[32];
    std::snprintf(total, sizeof total, "%.2f", sum);
    EXPECT_EQ(total, referenceTotal["5902"]);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, ConcurrentRuns,
                         ::testing::Values(RaceCase{"EmbeddedDisjoint", Engine::Embedded, 0, false},
                                           RaceCase{"EmbeddedOverlapping", Engine::Embedded, 0, true},
                                           RaceCase{"EmbeddedPast9999Disjoint", Engine::Embedded, 9900, false},
                                           RaceCase{"EmbeddedPast9999Overlapping", Engine::Embedded, 9900, true},
                                           RaceCase{"OdbcSourceDisjoint", Engine::OdbcSource, 0, false},
                                           RaceCase{"OdbcSourceOverlapping", Engine::OdbcSource, 0, true},
                                           RaceCase{"OdbcSourcePast9999Disjoint", Engine::OdbcSource, 9900, false},
                                           RaceCase{"OdbcSourcePast9999Overlapping", Engine::OdbcSource, 9900, true},
                                           RaceCase{"BdeDisjoint", Engine::BdeEdition, 0, false},
                                           RaceCase{"BdeOverlapping", Engine::BdeEdition, 0, true},
                                           RaceCase{"BdePast9999Disjoint", Engine::BdeEdition, 9900, false},
                                           RaceCase{"BdePast9999Overlapping", Engine::BdeEdition, 9900, true}),
                         [](const ::testing::TestParamInfo<RaceCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace orv::test
