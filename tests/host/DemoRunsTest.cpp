// Named runs on a demo installation of either edition, as an operator starts
// them after `batchhost demo --no-run`: one value selects exactly that value,
// every voucher gets a date, receipts without a change count post once.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <string>

#include "orvane/platform/Descriptors.h"
#include "tests/host/HostTestSupport.h"

namespace orv::test {
namespace {

struct Edition {
  const char* name;  // "ado" or "bde"
  fs::path Plugin() const { return std::string(name) == "bde" ? BdePlugin() : orv::test::Plugin(); }
};

class DemoRuns : public ::testing::TestWithParam<Edition> {
 protected:
  void SetUp() override {
    ORV_SKIP_ODBC_RUN_ON_WINDOWS(std::string(GetParam().name) == "bde");
    ASSERT_TRUE(fs::exists(BatchhostPath())) << BatchhostPath().string();
    ASSERT_TRUE(fs::exists(GetParam().Plugin())) << GetParam().Plugin().string();
    std::string pattern = (fs::temp_directory_path() / "orv-demoruns-XXXXXX").string();
    ASSERT_TRUE(CreateTempFolder(pattern));
    dir_ = pattern;
    Outcome o =
        RunBatchhost("demo --dir " + Quote(dir_.string()) + " --receipts 8 --no-run --edition " + GetParam().name);
    ASSERT_EQ(o.exitCode, 0) << o.output;
  }
  void TearDown() override { fs::remove_all(dir_); }

  // One named run on the demo company; `extra` holds the job's options.
  Outcome Run(const std::string& extra) {
    return RunBatchhost("run --plugin " + Quote(GetParam().Plugin().string()) +
                            " --company DEMO --queue Q1 --user DS --tag T" + std::to_string(++runs_) + " " + extra,
                        {{"ORVANE_REGISTRY", (dir_ / "registry.reg").string()},
                         {"ODBCINI", (dir_ / "odbc.ini").string()},
                         {"ODBCSYSINI", dir_.string()}});
  }

  std::string Query(const std::string& sql) const {
    sqlite3* db = nullptr;
    std::string out;
    if (sqlite3_open((dir_ / "data" / "DEMO.db").string().c_str(), &db) == SQLITE_OK) {
      sqlite3_stmt* stmt = nullptr;
      EXPECT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
      while (sqlite3_step(stmt) == SQLITE_ROW) {
        if (!out.empty()) out += ",";
        const unsigned char* text = sqlite3_column_text(stmt, 0);
        out += text ? reinterpret_cast<const char*>(text) : "NULL";
      }
      sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
    return out;
  }
  void Exec(const std::string& sql) const {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((dir_ / "data" / "DEMO.db").string().c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
    sqlite3_free(error);
    sqlite3_close(db);
  }

  fs::path dir_;
  int runs_ = 0;
};

// The demo's receipts: types 5901, 5902, 5903, 5901, ...; numbers 26120000001 on.
TEST_P(DemoRuns, OneValueSelectsExactlyThatValue) {
  Outcome o = Run("--voucher-type JV --voucher-date 20261231 --receipt-types 5902");
  EXPECT_EQ(o.exitCode, 0) << o.output;
  EXPECT_EQ(Query("SELECT DISTINCT TK001 FROM MOCTK WHERE TK025='Y'"), "5902");
  EXPECT_EQ(Query("SELECT COUNT(*) FROM MOCTK WHERE TK025='Y'"), "2");

  o = Run("--voucher-type JV --voucher-date 20261231 --receipt-nos 26120000001");
  EXPECT_EQ(o.exitCode, 0) << o.output;
  EXPECT_EQ(Query("SELECT TK002 FROM MOCTK WHERE TK025='Y' AND TK001<>'5902'"), "26120000001");

  // The JSON form keeps the lower bound: "5903" is 5903 and up.
  o = Run("--options " + Quote(R"(["", "5903", "", "", "", ["0"], "JV", "20261231", ""])"));
  EXPECT_EQ(o.exitCode, 0) << o.output;
  EXPECT_EQ(Query("SELECT COUNT(*) FROM MOCTK WHERE TK025='N' AND TK001>='5903'"), "0");
  EXPECT_EQ(Query("SELECT COUNT(*) FROM MOCTK WHERE TK025='N'"), "3");  // 5901 other than the first
}

TEST_P(DemoRuns, EveryVoucherIsDated) {
  const bool bde = std::string(GetParam().name) == "bde";
  // Receipt dates without a voucher date: the older edition's gathering
  // vouchers (type 5902) would have no date, so that run is refused first.
  Outcome o = Run("--voucher-type JV --date-source receipt");
  if (bde) {
    EXPECT_EQ(o.exitCode, 4) << o.output;
    EXPECT_NE(o.output.find("refused by the check voucher date (--voucher-date"), std::string::npos) << o.output;
    EXPECT_EQ(o.output.find("the run raised"), std::string::npos) << o.output;
    EXPECT_EQ(Query("SELECT COUNT(*) FROM AJSTA"), "0");
    // Without the gathering type the same run needs no voucher date.
    o = Run("--voucher-type JV --date-source receipt --receipt-types 5901");
    EXPECT_EQ(o.exitCode, 0) << o.output;
  } else {
    EXPECT_EQ(o.exitCode, 0) << o.output;
  }
  o = Run("--voucher-type JV --date-source receipt --voucher-date 20261231");
  EXPECT_EQ(o.exitCode, 0) << o.output;
  EXPECT_EQ(Query("SELECT COUNT(*) FROM MOCTK WHERE TK025='N'"), "0");
  EXPECT_EQ(Query("SELECT COUNT(*) FROM AJSTA WHERE TA006 IS NULL OR TRIM(TA006)=''"), "0");
  if (bde)
    EXPECT_EQ(Query("SELECT DISTINCT TA006 FROM AJSTA WHERE TA002 IN (SELECT LA002 FROM AJSLA WHERE "
                    "LA003='5902')"),
              "20261231");
  else
    EXPECT_EQ(Query("SELECT COUNT(*) FROM AJSTA WHERE TA006='20261231'"), "0");  // each dated by its receipt

  // Vouchers dated by the run without a date: refused, naming the option.
  Exec("UPDATE MOCTK SET TK025='N'");
  o = Run("--options " + Quote(R"(["", "", "", "", "", ["0"], "JV", "", ""])"));
  EXPECT_EQ(o.exitCode, 4) << o.output;
  EXPECT_NE(o.output.find("voucher date (--voucher-date, run option 7)"), std::string::npos) << o.output;
  EXPECT_EQ(Query("SELECT COUNT(*) FROM MOCTK WHERE TK025='Y'"), "0");
}

TEST_P(DemoRuns, ReceiptsWithoutChangeCountPostOnce) {
  Exec("UPDATE MOCTK SET FLAG=NULL");
  Outcome o = Run("--voucher-type JV --voucher-date 20261231");
  EXPECT_EQ(o.exitCode, 0) << o.output;
  EXPECT_EQ(Query("SELECT COUNT(*) FROM MOCTK WHERE TK025='Y'"), "8");
  EXPECT_EQ(Query("SELECT COUNT(*) FROM AJSLA"), "8");
  o = Run("--voucher-type JV --voucher-date 20261231");
  EXPECT_EQ(o.exitCode, 0) << o.output;
  EXPECT_EQ(Query("SELECT COUNT(*) FROM AJSLA"), "8");
}

INSTANTIATE_TEST_SUITE_P(Editions, DemoRuns, ::testing::Values(Edition{"ado"}, Edition{"bde"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace orv::test
