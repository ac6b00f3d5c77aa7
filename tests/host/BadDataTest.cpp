// Bad data of one receipt fails that receipt only: a vendor name that the
// code page cannot hold (an emoji), an amount no column can hold (1e308) and
// a receipt whose voucher would not balance, among the demo company's 20
// receipts. Both editions.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <string>

#include "tests/host/HostTestSupport.h"

namespace orv::test {
namespace {

void Exec(const fs::path& file, const std::string& sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.string().c_str(), &db), SQLITE_OK);
  char* err = nullptr;
  EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err), SQLITE_OK) << (err ? err : "");
  sqlite3_free(err);
  sqlite3_close(db);
}

class BadData : public ::testing::TestWithParam<const char*> {};

TEST_P(BadData, EachBadReceiptRollsBackNamingTheColumnTheOthersPost) {
  const bool bde = std::string(GetParam()) == "bde";
  ORV_SKIP_ODBC_RUN_ON_WINDOWS(bde);
  const fs::path dir = fs::temp_directory_path() / ("orv-baddata-" + std::to_string(::getpid()) + GetParam());
  fs::remove_all(dir);
  Outcome made = RunBatchhost("demo --dir " + Quote(dir.string()) + " --no-run" + (bde ? " --edition bde" : ""));
  ASSERT_EQ(made.exitCode, 0) << made.output;
  // Under standard costing a receipt amount 10 above its lines' amounts leaves line 1 10 above the
  // cost and the price difference: that voucher would not balance. (The BDE edition credits TK030
  // itself and books the difference as a pair: its vouchers balance by construction.)
  Exec(dir / "data" / "DEMO.db",
       "INSERT INTO PURMA (MA001, MA002, MA003, FLAG) VALUES ('V777', 'Tools \xF0\x9F\x94\xA7 Ltd', 'T', 1);"
       "UPDATE MOCTK SET TK004='V777' WHERE TK002='26120000004';"
       "UPDATE MOCTK SET TK030=1e308 WHERE TK002='26120000007';"
       "UPDATE MOCTK SET TK030=TK030+10 WHERE TK002='26120000010';");
  std::vector<std::pair<std::string, std::string>> env = {{"ORVANE_REGISTRY", (dir / "registry.reg").string()}};
  std::string plugin = Plugin().string();
  if (bde) {
    env.push_back({"ODBCINI", (dir / "odbc.ini").string()});
    env.push_back({"ODBCSYSINI", dir.string()});
    plugin = BdePlugin().string();
  }
  const fs::path report = dir / "report.json";
  Outcome run = RunBatchhost("run --plugin " + Quote(plugin) +
                                 " --company DEMO --queue Q1 --user DS --voucher-type JV --voucher-date 20261231"
                                 " --receipt-types 5901..5903 --report " +
                                 Quote(report.string()),
                             env);
  EXPECT_EQ(run.exitCode, 3) << run.output;
  EXPECT_NE(run.output.find(bde ? "selected 20 = committed 18 + rolled back 2 + skipped 0"
                                : "selected 20 = committed 17 + rolled back 3 + skipped 0"),
            std::string::npos)
      << run.output;
  const std::string text = ReadText(report);
  EXPECT_NE(text.find("column MA002"), std::string::npos) << text;
  EXPECT_NE(text.find("AJSTB.TB007, receipt 5903-26120000007"), std::string::npos) << text;
  EXPECT_NE(text.find("1e+308 is out of range"), std::string::npos) << text;
  if (!bde) {
    EXPECT_NE(text.find("\"reason\":\"voucher does not balance (debit "), std::string::npos) << text;
  }
  fs::remove_all(dir);
}

// Without a local currency no voucher would balance in it: refused before any record (exit 4).
TEST_P(BadData, EmptyLocalCurrencyRefusesTheRunBeforeAnyRecord) {
  const bool bde = std::string(GetParam()) == "bde";
  ORV_SKIP_ODBC_RUN_ON_WINDOWS(bde);
  const fs::path dir = fs::temp_directory_path() / ("orv-nosys003-" + std::to_string(::getpid()) + GetParam());
  fs::remove_all(dir);
  Outcome made = RunBatchhost("demo --dir " + Quote(dir.string()) + " --no-run" + (bde ? " --edition bde" : ""));
  ASSERT_EQ(made.exitCode, 0) << made.output;
  std::string ini = ReadText(dir / "BrivoS.ini");
  ini.replace(ini.find("SYS003=NTD"), 10, "SYS003=");
  std::ofstream(dir / "BrivoS.ini") << ini;
  std::vector<std::pair<std::string, std::string>> env = {{"ORVANE_REGISTRY", (dir / "registry.reg").string()}};
  std::string plugin = Plugin().string();
  if (bde) {
    env.push_back({"ODBCINI", (dir / "odbc.ini").string()});
    env.push_back({"ODBCSYSINI", dir.string()});
    plugin = BdePlugin().string();
  }
  Outcome run = RunBatchhost("run --plugin " + Quote(plugin) +
                                 " --company DEMO --queue Q1 --user DS --voucher-type JV --voucher-date 20261231",
                             env);
  EXPECT_EQ(run.exitCode, 4) << run.output;
  EXPECT_NE(run.output.find("refused by the check local currency (SYS003)"), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find("run options (CheckParams)"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("Commits: 0 Records, RollBacks: 0 Records"), std::string::npos) << run.output;
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open((dir / "data" / "DEMO.db").string().c_str(), &db), SQLITE_OK);
  sqlite3_stmt* stmt = nullptr;
  sqlite3_prepare_v2(db, "SELECT (SELECT COUNT(*) FROM AJSTA) + (SELECT COUNT(*) FROM MOCTK WHERE TK025='Y')", -1,
                     &stmt, nullptr);
  ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
  EXPECT_EQ(sqlite3_column_int(stmt, 0), 0);
  sqlite3_finalize(stmt);
  sqlite3_close(db);
  fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(Editions, BadData, ::testing::Values("ado", "bde"));

}  // namespace
}  // namespace orv::test
