// The ODBC engine's own paths: a data source name (odbc.ini), the alias form,
// and a SQL Server that cannot be reached.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <sqlite3.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "db/Engine.h"
#include "orvane/db/BDE.h"
#include "orvane/db/QzADO.h"
#include "tests/db/DbTestSupport.h"

namespace orv::db {
namespace {

using testing::OdbcIni;

TEST(OdbcEngine, DataSourceNameThroughTheAliasForm) {
  test::Installation inst;
  inst.Exec("INSERT INTO ACTMA(MA001, MA002, FLAG) VALUES('1001', 'Cash', 1)");
  OdbcIni ini(inst.Dir() / "odbc.ini", "[OrvTest]\nDriver=SQLite3\nDatabase=" + inst.DatabaseFile().string() + "\n");
  ResetSystemCodePageCache();
  TDatabase db("dbBatch");
  db.SetAliasName("OrvTest");
  db.Params().Add("USER NAME=sa");
  db.Params().Add(std::string("PASSWORD=") + testing::kSecret);
  db.Params().Add("DATABASE NAME=DEMO");
  TQuery q("qryMain", &db);
  q.SQL().Add("SELECT MA002 FROM DEMO..ACTMA WHERE MA001=:MA001");
  q.ParamByName("MA001").SetAsString("1001");
  q.Open();
  q.FetchAll();
  EXPECT_EQ(db.Dialect(), ServerDialect::SQLite);
  EXPECT_EQ(q.FieldByName("MA002").AsString(), "Cash");

  db.StartTransaction();
  TQuery upd("upd", &db);
  upd.SQL().Add("UPDATE DEMO..ACTMA SET MA002='x'");
  upd.ExecSQL();
  db.Rollback();
  EXPECT_EQ(inst.QueryValue("SELECT MA002 FROM ACTMA"), "Cash");
}

TEST(OdbcEngine, PasswordIsScrubbedInEveryFormTheDriverMayEcho) {
  struct Case {
    const char* secret;
    const char* message;
    const char* scrubbed;
  };
  const Case kCases[] = {
      {"pw", "login failed for pw", "login failed for ***"},
      {"pw", "pw pw", "*** ***"},
      {"a;b", "PWD={a;b};UID=sa", "PWD=***;UID=sa"},
      {"a}b", "PWD={a}}b}; and a}b", "PWD=***; and ***"},
      {" x ", "PWD={ x }", "PWD=***"},
      {"", "nothing to hide", "nothing to hide"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.message);
    EXPECT_EQ(ScrubSecret(c.message, c.secret), c.scrubbed);
  }
}

TEST(OdbcEngine, UnknownDataSourceFailsWithTheDriverManagersMessage) {
  test::Installation inst;
  OdbcIni ini(inst.Dir() / "odbc.ini", "");
  TDatabase db("dbBatch");
  db.SetAliasName("NoSuchSource");
  db.Params().Add(std::string("PASSWORD=") + testing::kSecret);
  try {
    db.SetConnected(true);
    ADD_FAILURE() << "connected";
  } catch (const EDatabaseError& e) {
    std::string msg = e.what();
    EXPECT_NE(msg.find("IM002"), std::string::npos) << msg;
    EXPECT_EQ(msg.find(testing::kSecret), std::string::npos) << msg;
  }
  EXPECT_FALSE(db.Connected());
}

// A company file not yet in WAL mode while another session writes it: through
// the driver the switch answers with the old mode instead of a busy error, and
// the connection waits for the lock as the embedded engine does.
TEST(OdbcEngine, NotYetWalFileWaitsForAnotherSessionsLock) {
  test::Installation inst;
  inst.Exec("PRAGMA journal_mode=DELETE");
  OdbcIni ini(inst.Dir() / "odbc.ini",
              "[OrvNotYetWal]\nDriver=SQLite3\nDatabase=" + inst.DatabaseFile().string() + "\n");
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(inst.DatabaseFile().c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE; INSERT INTO AJSLA(LA001) VALUES('X')", nullptr, nullptr, nullptr),
            SQLITE_OK);
  std::thread release([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  });
  ResetSystemCodePageCache();
  TDatabase db("dbBatch");
  db.SetAliasName("OrvNotYetWal");  // a name of its own: the driver manager caches data sources
  db.Params().Add("DATABASE NAME=DEMO");
  EXPECT_NO_THROW(db.SetConnected(true));
  release.join();
  sqlite3_close(other);
  EXPECT_EQ(inst.QueryValue("PRAGMA journal_mode"), "wal");
}

TEST(OdbcEngine, MissingSqliteDatabaseFileIsNotCreated) {
  test::Installation inst;
  inst.SetRegistryValue(test::kOrvaneKey, "OdbcDriver", "SQLite3");
  std::string missing = (inst.DataDir() / "NOPE.db").string();
  TQzADOConnection conn("dbBatch");
  conn.SetConnectionString("Provider=SQLOLEDB.1;Password=;User ID=sa;Initial Catalog=" + missing +
                           ";Data Source=localhost;Connect Timeout=5");
  EXPECT_THROW(conn.SetConnected(true), EDatabaseError);
  EXPECT_FALSE(std::filesystem::exists(missing));
}

// The statement cache of an ODBC session, on both connection forms: one
// SQLPrepare per engine-ready text, shared by queries and run with their own
// parameters each time, kept through transactions, the least recently used
// dropped past the bound, a failed prepare never kept, and every handle gone
// with its session.
TEST(OdbcStatementCache, OnePreparePerTextAndSession) {
  for (testing::EngineKind kind : {testing::EngineKind::Odbc, testing::EngineKind::OdbcDsn}) {
    SCOPED_TRACE(testing::EngineName(kind));
    test::Installation inst;
    inst.Exec("INSERT INTO ACTMA(MA001, MA002, FLAG) VALUES('1001', 'Cash', 1), ('2001', 'Bank', 1)");
    std::unique_ptr<OdbcIni> ini;
    auto conn = testing::Connect(inst, kind, ini);
    Engine& engine = conn->engine();
    const int64_t start = engine.Compiles();
    auto a = engine.Prepare("SELECT MA002 FROM DEMO.dbo.ACTMA WHERE MA001=?");
    EXPECT_EQ(engine.Compiles(), start + 1);
    EXPECT_EQ(engine.Prepare("SELECT MA002 FROM DEMO.dbo.ACTMA WHERE MA001=?"), a);
    EXPECT_EQ(engine.Prepare("SELECT MA002 FROM DEMO..ACTMA WHERE MA001=?"), a);  // the same ready text
    EXPECT_EQ(engine.Compiles(), start + 1);
    EXPECT_THROW(engine.Prepare("SELECT NOPE FROM DEMO.dbo.ACTMA"), EDatabaseError);
    EXPECT_THROW(engine.Prepare("SELECT NOPE FROM DEMO.dbo.ACTMA"), EDatabaseError);
    EXPECT_EQ(engine.Compiles(), start + 3);

    // Two queries on the one statement, each with its parameter, run again
    // and again, through a rolled-back and a committed transaction.
    TQzADOQuery q1("q1", conn.get()), q2("q2", conn.get()), upd("upd", conn.get());
    q1.SQL().Add("SELECT MA002 FROM DEMO.dbo.ACTMA WHERE MA001=:MA001");
    q2.SQL().Add("SELECT MA002 FROM DEMO.dbo.ACTMA WHERE MA001=:MA001");
    upd.SQL().Add("UPDATE DEMO.dbo.ACTMA SET MA002=:MA002 WHERE MA001=:MA001");
    for (const char* name : {"Till", "Vault"}) {
      conn->StartTransaction();
      upd.ParamByName("MA002").SetAsString(name);
      upd.ParamByName("MA001").SetAsString("1001");
      upd.ExecSQL();
      EXPECT_EQ(upd.RowsAffected(), 1);
      if (std::string(name) == "Till")
        conn->Rollback();
      else
        conn->Commit();
      q1.ParamByName("MA001").SetAsString("1001");
      q2.ParamByName("MA001").SetAsString("2001");
      q1.Close();
      q2.Close();
      q1.Open();
      q2.Open();
      EXPECT_EQ(q1.FieldByName("MA002").AsString(), std::string(name) == "Till" ? "Cash" : "Vault");
      EXPECT_EQ(q2.FieldByName("MA002").AsString(), "Bank");
    }
    // Once each: the queries' text (its line ends), the update, and the
    // SQLite source's BEGIN IMMEDIATE, ROLLBACK, COMMIT and SELECT changes()
    // (the update's row count).
    EXPECT_EQ(engine.Compiles(), start + 9);

    // Past the bound the least recently used text is prepared again.
    for (int i = 0; i < 128; ++i) engine.Prepare("SELECT " + std::to_string(i) + " FROM DEMO.dbo.ACTMA");
    const int64_t filled = engine.Compiles();
    engine.Prepare("SELECT MA002 FROM DEMO.dbo.ACTMA WHERE MA001=?");
    EXPECT_EQ(engine.Compiles(), filled + 1);

    // A new session prepares anew; the query still runs.
    conn->SetConnected(false);
    conn->SetConnected(true);
    const int64_t opened = conn->engine().Compiles();  // the session's own set-up
    q1.Open();
    EXPECT_EQ(q1.FieldByName("MA002").AsString(), "Vault");
    EXPECT_EQ(conn->engine().Compiles(), opened + 1);
  }
}

// A SQLite source's writes are led by a table expression that nothing reads,
// so that its driver keeps them compiled: each still runs at its own execute
// (with or without parameters, run after run), reports the rows it changed,
// and fails with the message it failed with before (SQLite's, or the
// driver's refusal of a second statement).
TEST(OdbcEngine, SqliteSourceRunsEveryKeptWriteWithItsRowCount) {
  for (testing::EngineKind kind : {testing::EngineKind::Odbc, testing::EngineKind::OdbcDsn}) {
    SCOPED_TRACE(testing::EngineName(kind));
    test::Installation inst;
    inst.Exec("INSERT INTO ACTMA(MA001, MA002, FLAG) VALUES('1001', 'Cash', 1), ('2001', 'Bank', 1)");
    std::unique_ptr<OdbcIni> ini;
    auto conn = testing::Connect(inst, kind, ini);
    struct Case {
      const char* sql;
      const char* ma001;  // the :MA001 parameter, or null for none
      int affected;
    };
    const Case cases[] = {
        {"INSERT INTO DEMO.dbo.ACTMA(MA001, MA002, FLAG) VALUES(:MA001, 'Till', 1)", "3001", 1},
        {"UPDATE DEMO.dbo.ACTMA SET FLAG=FLAG+1", nullptr, 3},
        {"UPDATE DEMO.dbo.ACTMA SET FLAG=FLAG+1", nullptr, 3},
        {"  -- a note\n update DEMO.dbo.ACTMA SET MA002='Vault' WHERE MA001=:MA001", "2001", 1},
        {"DELETE FROM DEMO.dbo.ACTMA WHERE MA001=:MA001", "9999", 0},
        {"REPLACE INTO DEMO.dbo.ACTMA(MA001, MA002, FLAG) VALUES(:MA001, 'Safe', 7)", "3001", 1},
        {"UPDATE DEMO.dbo.ACTMA SET MA009='a' WHERE MA001=:MA001", "1001", 1},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.sql);
      TQzADOQuery q("q", conn.get());
      q.SQL().Add(c.sql);
      if (c.ma001) q.ParamByName("MA001").SetAsString(c.ma001);
      q.ExecSQL();
      EXPECT_EQ(q.RowsAffected(), c.affected);
    }
    EXPECT_EQ(inst.QueryValue("SELECT group_concat(MA001 || ':' || MA002 || ':' || FLAG || ':' || "
                              "COALESCE(MA009, '-'), ' ') FROM ACTMA"),
              "1001:Cash:3:a 2001:Vault:3:- 3001:Safe:7:-");

    const std::pair<const char*, const char*> failing[] = {
        {"INSERT INTO DEMO.dbo.ACTMA(MA001, FLAG) VALUES(:MA001, 1)",
         "[HY000] [SQLite]UNIQUE constraint failed: ACTMA.MA001 (19)"},
        {"UPDATE DEMO.dbo.ACTMA SET MA009='a' WHERE MA001=:MA001; DELETE FROM DEMO.dbo.ACTMA",
         "[HY000] [SQLite]only one SQL statement allowed"},
    };
    for (const auto& [sql, message] : failing) {
      SCOPED_TRACE(sql);
      TQzADOQuery q("q", conn.get());
      q.SQL().Add(sql);
      q.ParamByName("MA001").SetAsString("1001");
      try {
        q.ExecSQL();
        ADD_FAILURE() << "no error";
      } catch (const EDatabaseError& e) {
        EXPECT_EQ(std::string(e.what()), message);
      }
    }
    EXPECT_EQ(inst.QueryValue("SELECT count(*) FROM ACTMA"), "3");
  }
}

// The row count of a SQLite source's write costs one more statement, so it is
// read when asked: right after the write, the same when asked again; asked
// after any later statement of the session it raises instead of giving that
// statement's count.
TEST(OdbcEngine, SqliteSourceRowCountIsReadWhenAskedBeforeTheNextStatement) {
  test::Installation inst;
  inst.Exec("INSERT INTO ACTMA(MA001, MA002, FLAG) VALUES('1001', 'Cash', 1), ('2001', 'Bank', 1)");
  std::unique_ptr<OdbcIni> ini;
  auto conn = testing::Connect(inst, testing::EngineKind::Odbc, ini);
  TQzADOQuery all("all", conn.get()), one("one", conn.get()), read("read", conn.get());
  all.SQL().Add("UPDATE DEMO.dbo.ACTMA SET FLAG=FLAG+1");
  one.SQL().Add("UPDATE DEMO.dbo.ACTMA SET FLAG=FLAG+1 WHERE MA001='1001'");
  read.SQL().Add("SELECT MA001 FROM DEMO.dbo.ACTMA");

  all.ExecSQL();
  EXPECT_EQ(all.RowsAffected(), 2);
  EXPECT_EQ(all.RowsAffected(), 2);
  one.ExecSQL();
  EXPECT_EQ(all.RowsAffected(), 2);  // read before: kept
  EXPECT_EQ(one.RowsAffected(), 1);

  all.ExecSQL();
  one.ExecSQL();
  EXPECT_THROW(all.RowsAffected(), EDatabaseError);
  EXPECT_EQ(one.RowsAffected(), 1);
  one.ExecSQL();
  read.Open();
  EXPECT_THROW(one.RowsAffected(), EDatabaseError);
  EXPECT_THROW(one.RowsAffected(), EDatabaseError);  // and again, not a silent 0
  EXPECT_EQ(inst.QueryValue("SELECT group_concat(MA001 || ':' || FLAG, ' ') FROM ACTMA"), "1001:6 2001:3");
}

// FreeTDS (the default driver) against a closed loopback port: a clear error
// within the connect time-out, and no password in it.
TEST(OdbcEngine, UnreachableSqlServerFailsClearly) {
  test::Installation inst;
  TQzADOConnection conn("dbBatch");
  const std::string cs = std::string("Provider=SQLOLEDB.1;Password=") + testing::kSecret +
                         ";Persist Security Info=True;User ID=sa;Initial Catalog=DEMO;Data Source=127.0.0.1,1;"
                         "Auto Translate=False;Connect Timeout=2;Extended Properties=\"Command Timeout=5\"";
  conn.SetConnectionString(cs);
  try {
    conn.SetConnected(true);
    ADD_FAILURE() << "connected";
  } catch (const EDatabaseError& e) {
    std::string msg = e.what();
    EXPECT_NE(msg.find("Cannot connect to the database server"), std::string::npos) << msg;
    EXPECT_EQ(msg.find(testing::kSecret), std::string::npos) << msg;
    EXPECT_EQ(msg.find(cs), std::string::npos) << msg;
  }
  EXPECT_FALSE(conn.Connected());
}

}  // namespace
}  // namespace orv::db

// The ODBC drivers keep data of their own until the process ends, and the
// driver manager unloads them before the leak check can name them. Keeping
// them loaded lets the check attribute (and skip) what is theirs.
const bool kDriversPinned = [] {
  for (const char* dir : {"/usr/lib/x86_64-linux-gnu/odbc/", "/usr/lib/aarch64-linux-gnu/odbc/", "/usr/lib/odbc/"})
    for (const char* lib : {"libsqlite3odbc.so", "libtdsodbc.so"})
      dlopen((std::string(dir) + lib).c_str(), RTLD_NOW | RTLD_NODELETE);
  return true;
}();
