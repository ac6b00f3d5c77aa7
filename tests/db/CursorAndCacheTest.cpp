// The compiled-statement cache, the compact spilling cursor and the change
// mark of the embedded engine.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "db/Engine.h"
#include "db/RowStore.h"
#include "orvane/db/QzADO.h"
#include "tests/db/DbTestSupport.h"
#include "tests/support/PosixCompat.h"

namespace orv::db {
namespace {

namespace fs = std::filesystem;

// A connection to the embedded engine per test. Members are destroyed in reverse order, so the
// connection goes before the settings and the installation whose database it uses.
class EmbeddedTest : public ::testing::Test {
 protected:
  void SetUp() override { conn_ = testing::Connect(inst_, testing::EngineKind::Embedded, ini_); }
  std::unique_ptr<TQzADOQuery> Query(const std::string& sql) {
    auto q = std::make_unique<TQzADOQuery>("qryTest", conn_.get());
    q->SQL().Add(sql);
    return q;
  }
  test::Installation inst_;
  std::unique_ptr<testing::OdbcIni> ini_;
  std::unique_ptr<TQzADOConnection> conn_;
};

TEST_F(EmbeddedTest, OneCompiledStatementPerEngineReadyText) {
  Engine& engine = conn_->engine();
  auto a = engine.Prepare("SELECT MA001 FROM DEMO.dbo.ACTMA WHERE MA001=?");
  // Equal results mean that the cache handed out the same compiled statement; the text after
  // adaptation decides, not the text as written.
  EXPECT_EQ(engine.Prepare("SELECT MA001 FROM DEMO.dbo.ACTMA WHERE MA001=?"), a);
  // Another spelling that the adapter makes the same statement of.
  EXPECT_EQ(engine.Prepare("SELECT MA001 FROM DEMO..ACTMA WHERE MA001=?"), a);
  EXPECT_NE(engine.Prepare("SELECT MA002 FROM DEMO.dbo.ACTMA WHERE MA001=?"), a);
  // A text that does not compile raises every time it is asked for.
  EXPECT_THROW(engine.Prepare("SELECT NOPE FROM DEMO.dbo.ACTMA"), EDatabaseError);
  EXPECT_THROW(engine.Prepare("SELECT NOPE FROM DEMO.dbo.ACTMA"), EDatabaseError);
}

TEST_F(EmbeddedTest, SharedStatementKeepsEachQuerysFlagsAndResults) {
  inst_.Exec("INSERT INTO ACTMA(MA001,MA002,FLAG) VALUES('1001','Cash',1),('2001','Bank',1)");
  auto q1 = Query("SELECT MA002 FROM DEMO.dbo.ACTMA WHERE MA001=:MA001");
  auto q2 = Query("SELECT MA002 FROM DEMO.dbo.ACTMA WHERE MA001=:MA001");
  q1->Prepare();
  EXPECT_TRUE(q1->Prepared());
  EXPECT_FALSE(q2->Prepared());
  q1->ParamByName("MA001").SetAsString("1001");
  q2->ParamByName("MA001").SetAsString("2001");
  q1->Open();
  q2->Open();
  EXPECT_EQ(q1->FieldByName("MA002").AsString(), "Cash");
  EXPECT_EQ(q2->FieldByName("MA002").AsString(), "Bank");
  // UnPrepare closes q1 as well, while q2, on the same statement text, keeps its open row.
  q1->UnPrepare();
  EXPECT_FALSE(q1->Prepared());
  EXPECT_FALSE(q1->Active());
  EXPECT_EQ(q2->FieldByName("MA002").AsString(), "Bank");
  // The schema changes under a kept statement: SQLite compiles it again.
  inst_.Exec("ALTER TABLE ACTMA ADD COLUMN EXTRA VARCHAR(4)");
  // The parameter value set before UnPrepare still holds, so the row of 1001 comes back.
  q1->Open();
  EXPECT_EQ(q1->FieldByName("MA002").AsString(), "Cash");
}

TEST(RowStoreTest, ValuesComeBackAsStoredInMemoryAndSpilled) {
  const fs::path tmp = fs::temp_directory_path() / ("orv-rowstore-" + std::to_string(::getpid()));
  fs::create_directories(tmp);
  const char* saved = std::getenv("TMPDIR");
  // Copied at once, because setenv may invalidate the pointer from getenv.
  std::string savedValue = saved ? saved : "";
  // Set before the store exists, so that a spill goes to the folder checked below.
  setenv("TMPDIR", tmp.c_str(), 1);
  // The long texts alone come to about 303 bytes a row, some 303,000 in 1000 rows: below 1 << 20
  // the store stays in memory, while a bound of 100 is passed by the first row.
  for (size_t bound : {size_t{1} << 20, size_t{100}}) {
    SCOPED_TRACE(bound);
    RowStore store(bound);
    const std::string longText(300, 'x');
    for (int i = 0; i < 1000; ++i)
      store.AddRow({Variant(i), Variant(i / 4.0), Variant("r" + std::to_string(i)), Variant::Null(), Variant(),
                    Variant(longText + std::to_string(i))});
    EXPECT_EQ(store.Count(), 1000u);
    EXPECT_EQ(store.Spilled(), bound == 100);
    // The spill file has no name in the temporary folder.
    EXPECT_TRUE(fs::is_empty(tmp));
    std::vector<Variant> row;
    // Reading jumps forward and back, so a row has to be found by its index and not by the
    // previous read.
    for (size_t i : {size_t{0}, size_t{1}, size_t{999}, size_t{500}, size_t{63}, size_t{64}, size_t{65}, size_t{2}}) {
      store.Read(i, row);
      ASSERT_EQ(row.size(), 6u);
      EXPECT_EQ(row[0], Variant(static_cast<int32_t>(i)));
      EXPECT_EQ(row[1], Variant(static_cast<double>(i) / 4.0));
      EXPECT_EQ(row[2].AsString(), "r" + std::to_string(i));
      EXPECT_TRUE(row[3].IsNull());
      EXPECT_TRUE(row[4].IsEmpty());
      EXPECT_EQ(row[5].AsString(), longText + std::to_string(i));
    }
    // With 1000 rows the last index is 999, so 1000 is the first one refused.
    EXPECT_THROW(store.Read(1000, row), EDatabaseError);
    store.Clear();
    EXPECT_EQ(store.Count(), 0u);
    EXPECT_FALSE(store.Spilled());
  }
  if (saved)
    setenv("TMPDIR", savedValue.c_str(), 1);
  else
    unsetenv("TMPDIR");
  fs::remove_all(tmp);
}

// A result far past the memory bound: counted right after opening, values as
// of the open, walked, located, and read anew on reopening.
TEST_F(EmbeddedTest, LargeResultIsASnapshotOfItsOpening) {
  // Six padded digits make the text order of MA001 the numeric order, so the n-th row has FLAG n.
  // The 200-character texts bring the result to over 6 MB.
  inst_.Exec(
      "WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x+1 FROM n WHERE x<30000) "
      "INSERT INTO ACTMA(MA001,MA002,FLAG) SELECT printf('%06d',x), printf('%0200d',x), x FROM n");
  auto q = Query("SELECT MA001, MA002, FLAG FROM DEMO.dbo.ACTMA ORDER BY MA001");
  q->Open();
  EXPECT_EQ(q->RecordCount(), 30000);
  inst_.Exec("UPDATE ACTMA SET MA002='changed'; DELETE FROM ACTMA WHERE FLAG>20000");
  int seen = 0;
  for (; !q->Eof(); q->Next()) {
    ++seen;
    // Samples fall on rows 7919, 15838 and 23757. The last is among the rows deleted above, so its
    // values can come from the opened result alone.
    if (seen % 7919 == 0) {
      EXPECT_EQ(q->FieldByName("FLAG").AsInteger(), seen);
      EXPECT_EQ(q->FieldByName("MA002").AsString().size(), 200u);
    }
  }
  EXPECT_EQ(seen, 30000);
  EXPECT_TRUE(q->Locate("MA001", Variant("025000")));
  EXPECT_EQ(q->FieldByName("FLAG").AsInteger(), 25000);
  // A failed Locate leaves the cursor on the row it was on.
  EXPECT_FALSE(q->Locate("MA001", Variant("999999")));
  EXPECT_EQ(q->FieldByName("FLAG").AsInteger(), 25000);
  q->Close();
  q->Open();
  EXPECT_EQ(q->RecordCount(), 20000);
  EXPECT_EQ(q->FieldByName("MA002").AsString(), "changed");
}

// On the embedded engine and on a SQLite source through ODBC alike.
TEST(ChangeMark, MovesOnlyWithOtherSessionsCommits) {
  for (testing::EngineKind kind : {testing::EngineKind::Embedded, testing::EngineKind::Odbc}) {
    SCOPED_TRACE(testing::EngineName(kind));
    ORV_SKIP_ODBC_ON_WINDOWS(kind);  // after the embedded engine's round
    test::Installation inst;
    std::unique_ptr<testing::OdbcIni> ini;
    auto conn = testing::Connect(inst, kind, ini);
    auto first = conn->ForeignChangeMark();
    ASSERT_TRUE(first.has_value());
    TQzADOQuery own("qryTest", conn.get());
    own.SQL().Add("INSERT INTO DEMO.dbo.AJSLA(LA001,LA002) VALUES('JV','0001')");
    conn->StartTransaction();
    own.ExecSQL();
    conn->Commit();
    EXPECT_EQ(conn->ForeignChangeMark(), first);
    inst.Exec("INSERT INTO AJSLA(LA001,LA002) VALUES('JV','0002')");  // another session
    auto second = conn->ForeignChangeMark();
    ASSERT_TRUE(second.has_value());
    EXPECT_NE(second, first);
    EXPECT_EQ(conn->ForeignChangeMark(), second);
    // A trigger can write through this session's own statements: no mark.
    inst.Exec("CREATE TRIGGER t AFTER INSERT ON AJSTA BEGIN SELECT 1; END");
    EXPECT_EQ(conn->ForeignChangeMark(), std::nullopt);
    conn->Close();
    EXPECT_EQ(conn->ForeignChangeMark(), std::nullopt);
  }
}

// The statement cache tells texts apart byte by byte: the literal 'a' is not 'A'.
TEST_F(EmbeddedTest, CachedStatementsKeepTheLetterCaseOfTheirText) {
  inst_.Exec("INSERT INTO AJSLA(LA001,LA002) VALUES('a','0001')");
  for (const char* value : {"a", "A", "a"}) {
    auto q = Query(std::string("SELECT COUNT(*) N FROM DEMO.dbo.AJSLA WHERE LA001='") + value + "'");
    q->Open();
    EXPECT_EQ(q->FieldByName("N").AsInteger(), value[0] == 'a' ? 1 : 0) << value;
  }
}

// A company database reached as an attached file (the connection's own
// database is another one) marks another session's commit to it too.
TEST(ChangeMark, WatchesAttachedDatabases) {
  test::Installation inst;
  inst.CreateDatabase("OTHER");
  std::string cs = inst.ConnectionString();
  const std::string own = "Initial Catalog=" + inst.Company() + ";";
  cs.replace(cs.find(own), own.size(), "Initial Catalog=OTHER;");
  TQzADOConnection conn;
  conn.SetConnectionString(cs);
  conn.Open();
  TQzADOQuery q("qryTest", &conn);
  q.SQL().Add("SELECT COUNT(*) N FROM " + inst.Company() + ".dbo.AJSLA");  // attaches the company file
  q.Open();
  const auto first = conn.ForeignChangeMark();
  ASSERT_TRUE(first.has_value());
  EXPECT_EQ(conn.ForeignChangeMark(), first);
  inst.Exec("INSERT INTO AJSLA(LA001,LA002) VALUES('JV','0002')");  // another session, the attached file
  EXPECT_NE(conn.ForeignChangeMark(), first);
}

// A company database not yet in WAL mode, locked by another session when the
// connection opens: the switch to WAL waits for the lock as a statement would.
TEST(NotYetWal, OpeningWaitsForAnotherSessionsLock) {
  test::Installation inst;
  inst.Exec("PRAGMA journal_mode=DELETE");
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(inst.DatabaseFile().string().c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE; INSERT INTO AJSLA(LA001) VALUES('X')", nullptr, nullptr, nullptr),
            SQLITE_OK);
  std::thread release([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  });
  TQzADOConnection conn;
  conn.SetConnectionString(inst.ConnectionString());
  EXPECT_NO_THROW(conn.Open());
  release.join();
  sqlite3_close(other);
  TQzADOQuery q("qryTest", &conn);
  q.SQL().Add("PRAGMA journal_mode");
  q.Open();
  EXPECT_EQ(q.Fields(0).AsString(), "wal");
}

}  // namespace
}  // namespace orv::db
