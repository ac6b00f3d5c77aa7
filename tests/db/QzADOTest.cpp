/*
 * Runs a query and connection component against a real SQLite database created for the test,
 * reached through an embedded engine, an ODBC connection or an ODBC data source. SQL text with
 * named markers goes into a query, values are set on its parameters, and then Open loads a result
 * to walk by record and field, or ExecSQL runs a statement and reports the rows affected.
 * Transactions belong to the connection, so statements of several queries share one. Expected
 * effects are mostly read back through the installation object rather than the connection under
 * test. Later parts cover code pages, a session whose rollback fails, and behaviour of the
 * embedded engine alone.
 */
#include "orvane/db/QzADO.h"
#include "orvane/platform/Paths.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>

#include "db/Engine.h"
#include "orvane/db/BDE.h"
#include "orvane/platform/OleDate.h"
#include "tests/db/DbTestSupport.h"

namespace orv::db {
namespace {

using testing::Connect;
using testing::EngineKind;

// Gives a test body a fresh database and a connection of the engine kind it is run for. The same
// expectations apply to the three kinds, so a difference between engines shows up as a failure of
// one instance.
class QzADOTest : public ::testing::TestWithParam<EngineKind> {
 protected:
  void SetUp() override {
    ORV_SKIP_ODBC_ON_WINDOWS(GetParam());
    // The tests count on these rows: three accounts in key order, a NULL MA024 in the middle one,
    // and exactly one CMSMF record, so that joining ACTMA with CMSMF does not multiply rows.
    inst_.Exec(
        "INSERT INTO ACTMA(MA001,MA002,MA024,FLAG) VALUES('1001','Cash','A',1),('2001','Bank',NULL,1),"
        "('3001','Stock','C',1);"
        "INSERT INTO CMSMF(MF001,MF004,MF006,FLAG) VALUES('NTD',2,NULL,1);");
    conn_ = Connect(inst_, GetParam(), ini_);
  }

  // A query on the test connection with the given text.
  std::unique_ptr<TQzADOQuery> Query(const std::string& sql) {
    // The query gets a plain pointer to the connection. Tests keep their queries as locals, so
    // these are gone before the fixture destroys conn_.
    auto q = std::make_unique<TQzADOQuery>("qryTest", conn_.get());
    q->SQL().Add(sql);
    return q;
  }

  // The order of these members matters: they are destroyed in reverse, so the connection closes
  // while the ODBC settings and the database files it uses still exist.
  test::Installation inst_;
  std::unique_ptr<testing::OdbcIni> ini_;
  std::unique_ptr<TQzADOConnection> conn_;
};

// Open loads the complete result, which is why the record count is known before any step. Field
// names are matched without regard to letter case, as the lookup of "ma002" shows.
TEST_P(QzADOTest, ResultIsReadWholeAndWalkedLikeADataSet) {
  auto q = Query("SELECT MA001, MA002 FROM DEMO.dbo.ACTMA ORDER BY MA001");
  q->Open();
  EXPECT_TRUE(q->Active());
  EXPECT_EQ(q->RecordCount(), 3);  // before the first Next
  EXPECT_TRUE(q->Bof());
  EXPECT_FALSE(q->Eof());
  std::vector<std::string> seen;
  // Eof stays false on the last record and turns true when Next is called from there, so the loop
  // body runs once for each of the three records.
  while (!q->Eof()) {
    seen.push_back(q->FieldByName("MA001").AsString());
    q->Next();
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"1001", "2001", "3001"}));
  // Past the end the query stays on the last record.
  EXPECT_EQ(q->FieldByName("ma002").AsString(), "Stock");
  q->First();
  EXPECT_TRUE(q->Bof());
  EXPECT_EQ(q->Fields(0).AsString(), "1001");
  EXPECT_EQ(q->FieldCount(), 2);
  // The two lookups differ on an unknown name: FindField returns null for the caller to test,
  // FieldByName raises.
  EXPECT_EQ(q->FindField("NOPE"), nullptr);
  EXPECT_THROW(q->FieldByName("NOPE"), EDatabaseError);
  q->Close();
  // On a closed query the record count raises, while Eof answers true, so a loop of the form above
  // ends at once instead of failing.
  EXPECT_THROW(q->RecordCount(), EDatabaseError);
  EXPECT_TRUE(q->Eof());
}

// The columns are known even when no record came back: FieldByName finds MA001 and hands out a
// null field instead of raising.
TEST_P(QzADOTest, EmptyResultHasNoRecordAndNullFields) {
  auto q = Query("SELECT MA001 FROM ACTMA WHERE MA001='none'");
  q->Open();
  EXPECT_TRUE(q->IsEmpty());
  EXPECT_TRUE(q->Eof());
  EXPECT_TRUE(q->FieldByName("MA001").IsNull());
  EXPECT_EQ(q->FieldByName("MA001").AsString(), "");
}

// A match moves the query to that record, a miss leaves it where it was, and an unknown column
// raises instead of counting as a miss.
TEST_P(QzADOTest, LocateFindsTheFirstMatchOrKeepsThePosition) {
  auto q = Query("SELECT MA001, MA024 FROM ACTMA ORDER BY MA001");
  q->Open();
  EXPECT_TRUE(q->Locate("MA001", Variant("3001")));
  EXPECT_EQ(q->FieldByName("MA024").AsString(), "C");
  EXPECT_FALSE(q->Locate("MA001", Variant("9999")));
  EXPECT_EQ(q->FieldByName("MA001").AsString(), "3001");
  // A null key matches a null field. The query stands on 3001 here and the match, 2001, lies
  // before it, so the search must begin at the first record and not at the current one.
  EXPECT_TRUE(q->Locate("MA024", Variant::Null()));
  EXPECT_EQ(q->FieldByName("MA001").AsString(), "2001");
  EXPECT_TRUE(q->Locate("ma001", Variant("1001")));
  EXPECT_FALSE(q->Eof());
  EXPECT_THROW(q->Locate("NOPE", Variant("1")), EDatabaseError);
}

// Both joined tables have a FLAG column. A.* comes first in the select list, so plain FLAG is the
// 3 from AJSMB, and the 7 from MOCTK is reached through its own alias FLAG_K.
TEST_P(QzADOTest, DuplicatedColumnNameIsFoundAtItsFirstOccurrence) {
  inst_.Exec(
      "INSERT INTO MOCTK(TK001,TK002,FLAG) VALUES('5901','0001',7);"
      "INSERT INTO AJSMB(MB001,MB002,FLAG) VALUES('V1','5901',3);");
  auto q = Query("SELECT A.*, MOCTK.*, MOCTK.FLAG FLAG_K FROM MOCTK MOCTK INNER JOIN AJSMB A ON TK001=A.MB002");
  q->Open();
  EXPECT_EQ(q->FieldByName("FLAG").AsInteger(), 3);
  EXPECT_EQ(q->FieldByName("FLAG_K").AsInteger(), 7);
}

TEST_P(QzADOTest, NullFieldReadsEmptyZeroAndIsNull) {
  // The two tables are joined without a condition. This gives one record because CMSMF holds a
  // single row and the filter leaves one account.
  auto q = Query("SELECT MA024, MF006, MA002 FROM ACTMA, CMSMF WHERE MA001='2001'");
  q->Open();
  for (const char* name : {"MA024", "MF006"}) {
    SCOPED_TRACE(name);
    TField& f = q->FieldByName(name);
    EXPECT_TRUE(f.IsNull());
    EXPECT_EQ(f.AsString(), "");
    EXPECT_EQ(f.AsInteger(), 0);
    EXPECT_EQ(f.AsFloat(), 0.0);
    EXPECT_EQ(f.AsDateTime(), 0.0);
  }
  // Nullness belongs to the field, not the record: MA002 of the same record holds "Bank".
  EXPECT_FALSE(q->FieldByName("MA002").IsNull());
}

// Three markers give two parameters, because :ACC and :acc are the same name. The parameter keeps
// the spelling of its first marker.
TEST_P(QzADOTest, ParametersBindByNameOnceForRepeatedMarkers) {
  auto q = Query("SELECT MA001 FROM ACTMA WHERE (MA001=:ACC OR MA002=:NAME) AND MA001>=:acc ORDER BY MA001");
  ASSERT_EQ(q->GetParamsCount(), 2);
  EXPECT_EQ(q->Params(0).Name(), "ACC");
  EXPECT_EQ(q->Params(1).Name(), "NAME");
  // The value must reach both the first and the last marker. Account 1001 passes the OR through
  // its name "Cash" but fails MA001>='2001', so 2001 is the one record left.
  q->ParamByName("acc").SetAsString("2001");
  q->ParamByName("NAME").SetAsString("Cash");
  q->Open();
  ASSERT_EQ(q->RecordCount(), 1);
  EXPECT_EQ(q->FieldByName("MA001").AsString(), "2001");
  EXPECT_THROW(q->ParamByName("MISSING"), EDatabaseError);
  EXPECT_THROW(q->Params(2), EDatabaseError);
}

TEST_P(QzADOTest, MarkersInLiteralsAndCommentsAreText) {
  // Of the four colons in this text one starts a marker, :A. The others stand in a literal, a
  // block comment and a line comment.
  auto q = Query("SELECT '12:30' AS T, MA001 FROM ACTMA /* :X */ WHERE MA001=:A -- :B");
  ASSERT_EQ(q->GetParamsCount(), 1);
  q->ParamByName("A").SetAsString("1001");
  q->Open();
  EXPECT_EQ(q->FieldByName("T").AsString(), "12:30");
  EXPECT_EQ(q->RecordCount(), 1);
}

TEST_P(QzADOTest, NullParameterBindsNull) {
  auto ins = Query("INSERT INTO CMSME(ME001, ME002, FLAG) VALUES(:ME001, :ME002, :FLAG)");
  struct Case {
    const char* id;
    Variant name;
  };
  // An unassigned variant and an explicit null are both stored as NULL. The text value comes last
  // to show that a null bound earlier does not stick to the parameter when the statement runs
  // again.
  const Case cases[] = {{"D1", Variant()}, {"D2", Variant::Null()}, {"D3", Variant("x")}};
  for (const auto& c : cases) {
    ins->ParamByName("ME001").SetAsString(c.id);
    ins->ParamByName("ME002").SetValue(c.name);
    ins->ParamByName("FLAG").SetAsInteger(1);
    ins->ExecSQL();
    EXPECT_EQ(ins->RowsAffected(), 1);
  }
  // Read through the installation, which reports NULL as nullopt. A field of the query would
  // return "" for both NULL and empty text when read as a string.
  auto rows = inst_.Query("SELECT ME001, ME002 FROM CMSME ORDER BY ME001");
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0][1], std::nullopt);
  EXPECT_EQ(rows[1][1], std::nullopt);
  EXPECT_EQ(rows[2][1], "x");
}

// The typeof function of SQLite tells how the bound value arrived, which its text alone cannot: a
// number sent as text would read the same in V but give "text" in T.
TEST_P(QzADOTest, EachVariantTypeBindsAsItsKindOfValue) {
  struct Case {
    const char* what;
    Variant value;
    const char* text;
    const char* storage;
  };
  // Some pairs are easy to get wrong: true becomes 1, currency travels as a floating-point value,
  // empty text stays text and does not turn into NULL, and a date is sent as text with
  // milliseconds.
  const Case cases[] = {
      {"integer", Variant(int32_t{7}), "7", "integer"},
      {"small integer", Variant(int16_t{-3}), "-3", "integer"},
      {"boolean", Variant(true), "1", "integer"},
      {"double", Variant(1.5), "1.5", "real"},
      {"currency", Variant::FromCurrency(2.25), "2.25", "real"},
      {"text", Variant("a'b"), "a'b", "text"},
      {"empty text", Variant(""), "", "text"},
      {"date", Variant::FromDate(EncodeDateTime(2024, 1, 15, 10, 30, 0, 0)), "2024-01-15 10:30:00.000", "text"},
      {"null", Variant::Null(), "", "null"},
      {"unassigned", Variant(), "", "null"},
  };
  auto q = Query("SELECT :P AS V, typeof(:P) AS T");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The query is closed before a new value is set, so that Open runs the statement again with
    // it.
    q->Close();
    q->ParamByName("P").SetValue(c.value);
    q->Open();
    EXPECT_EQ(q->FieldByName("V").AsString(), c.text);
    EXPECT_EQ(q->FieldByName("T").AsString(), c.storage);
  }
  q->Close();
  // An array has no database form. Setting it is accepted; the error comes when Open has to bind
  // it.
  q->ParamByName("P").SetValue(Variant::ArrayOf({Variant(1)}));
  EXPECT_THROW(q->Open(), EDatabaseError);
}

TEST_P(QzADOTest, LongTextIsReadWhole) {
  // Longer than any read buffer, with double-byte characters across its pieces.
  std::string text;
  // Builds 6000 bytes, one double-byte character followed by four ASCII letters, repeated 1000
  // times. Stored as UTF-8 the character takes three bytes, so the repeat is seven bytes long and
  // a fixed-size read piece can end inside a character.
  for (int i = 0; i < 3000; ++i) text += i % 3 == 0 ? std::string("\xBF\xC6") : std::string("ab");
  auto ins = Query("INSERT INTO MSGCHT(TYPE, ID, MSG, FLAG) VALUES('B', 'LONG', :MSG, 1)");
  ins->ParamByName("MSG").SetAsString(text);
  ins->ExecSQL();
  auto q = Query("SELECT MSG FROM MSGCHT WHERE ID='LONG'");
  q->Open();
  EXPECT_EQ(q->FieldByName("MSG").AsString(), text);
}

// The type of the value follows the column, not the number: 117 in TB007 is a whole number but
// arrives as Double. Its text still has to be "117", without a decimal point or zeros.
TEST_P(QzADOTest, NumbersArriveAsFloatingPointAndIntegerColumnsAsIntegers) {
  inst_.Exec("INSERT INTO AJSTB(TB001,TB002,TB003,TB004,TB007,FLAG) VALUES('A1','0001','0010',-1,117,1)");
  auto q = Query("SELECT TB004, TB007, FLAG FROM AJSTB");
  q->Open();
  EXPECT_EQ(q->FieldByName("TB004").Value().Type(), VarType::Integer);
  EXPECT_EQ(q->FieldByName("TB004").AsInteger(), -1);
  EXPECT_EQ(q->FieldByName("TB007").Value().Type(), VarType::Double);
  EXPECT_EQ(q->FieldByName("TB007").AsFloat(), 117.0);
  EXPECT_EQ(q->FieldByName("TB007").AsString(), "117");
  EXPECT_EQ(q->FieldByName("FLAG").Value().Type(), VarType::Integer);
}

// Two queries take part in the same transaction, so the rollback has to undo an insert of one and
// an update of the other together.
TEST_P(QzADOTest, CommitKeepsAndRollbackUndoesEveryStatementSinceStart) {
  auto ins = Query("INSERT INTO CMSNO(NO001, NO002, FLAG) VALUES(:ID, 'p', 1)");
  auto upd = Query("UPDATE ACTMA SET MA002='changed' WHERE MA001='1001'");

  conn_->StartTransaction();
  EXPECT_TRUE(conn_->InTransaction());
  ins->ParamByName("ID").SetAsString("P1");
  ins->ExecSQL();
  upd->ExecSQL();
  conn_->Rollback();
  EXPECT_EQ(inst_.Count("CMSNO"), 0);
  EXPECT_EQ(inst_.QueryValue("SELECT MA002 FROM ACTMA WHERE MA001='1001'"), "Cash");

  conn_->StartTransaction();
  ins->ParamByName("ID").SetAsString("P2");
  ins->ExecSQL();
  ins->ParamByName("ID").SetAsString("P3");
  ins->ExecSQL();
  upd->ExecSQL();
  conn_->Commit();
  EXPECT_FALSE(conn_->InTransaction());
  // The count is 2 for P2 and P3; P1 went with the rollback before.
  EXPECT_EQ(inst_.Count("CMSNO"), 2);
  EXPECT_EQ(inst_.QueryValue("SELECT MA002 FROM ACTMA WHERE MA001='1001'"), "changed");

  // Outside a transaction every statement commits by itself.
  ins->ParamByName("ID").SetAsString("P4");
  ins->ExecSQL();
  EXPECT_EQ(inst_.Count("CMSNO"), 3);
}

// A commit the database refuses (a deferred constraint) leaves the
// transaction open, so the caller's rollback still undoes every statement of
// it; nothing of it may have been committed on the way.
TEST_P(QzADOTest, RefusedCommitLeavesTheTransactionToTheRollback) {
  // The deferred foreign key is checked at commit and not at the insert. A child row that points
  // to the missing parent 'NONE' is therefore accepted first and makes the commit fail.
  inst_.Exec(
      "CREATE TABLE PARENT(ID VARCHAR(4) PRIMARY KEY);"
      "CREATE TABLE CHILD(ID VARCHAR(4), PID VARCHAR(4) REFERENCES PARENT(ID) DEFERRABLE INITIALLY DEFERRED)");
  // SQLite enforces foreign keys per connection and ignores this setting inside a transaction, so
  // it must run on the tested connection before StartTransaction.
  Query("PRAGMA foreign_keys=ON")->ExecSQL();
  auto upd = Query("UPDATE ACTMA SET MA002='changed' WHERE MA001='1001'");
  auto child = Query("INSERT INTO CHILD(ID, PID) VALUES('C1', 'NONE')");
  conn_->StartTransaction();
  // The update is valid by itself and runs first. If the refused commit had let part of the work
  // through, the changed name would remain after the rollback.
  upd->ExecSQL();
  child->ExecSQL();
  EXPECT_THROW(conn_->Commit(), EDatabaseError);
  EXPECT_TRUE(conn_->InTransaction());
  conn_->Rollback();
  EXPECT_FALSE(conn_->InTransaction());
  EXPECT_EQ(inst_.Count("CHILD"), 0);
  EXPECT_EQ(inst_.QueryValue("SELECT MA002 FROM ACTMA WHERE MA001='1001'"), "Cash");
  // The connection serves the next transaction as before.
  conn_->StartTransaction();
  upd->ExecSQL();
  conn_->Commit();
  EXPECT_EQ(inst_.QueryValue("SELECT MA002 FROM ACTMA WHERE MA001='1001'"), "changed");
}

// Every database file the connection writes runs in WAL mode with full sync,
// also one that was in another journal mode before, and one attached later.
TEST_P(QzADOTest, EveryDatabaseFileIsWrittenDurably) {
  // The connection is closed first because SQLite can take a file out of WAL mode only when no
  // other connection is using it.
  conn_->SetConnected(false);
  inst_.Exec("PRAGMA journal_mode=DELETE");
  inst_.CreateDatabase("OTHER");
  inst_.Exec("PRAGMA journal_mode=DELETE", "OTHER");
  conn_->SetConnected(true);
  auto attach = Query("SELECT COUNT(*) N FROM OTHER..MSGCHT");
  attach->Open();
  for (const char* schema : {"main", "OTHER"}) {
    SCOPED_TRACE(schema);
    // The sync level is a setting of the session, not of the file, so it has to be read through
    // the tested connection.
    auto sync = Query(std::string("PRAGMA ") + schema + ".synchronous");
    sync->Open();
    EXPECT_EQ(sync->Fields(0).AsInteger(), 2);  // FULL
    auto mode = Query(std::string("PRAGMA ") + schema + ".journal_mode");
    mode->Open();
    EXPECT_EQ(mode->Fields(0).AsString(), "wal");
  }
  // The WAL mode is recorded in the file itself, so another session sees it as well.
  EXPECT_EQ(inst_.QueryValue("PRAGMA journal_mode"), "wal");
  EXPECT_EQ(inst_.QueryValue("PRAGMA journal_mode", "OTHER"), "wal");
}

// A database whose name has double-byte characters (GB bytes on our side) is
// attached from its file under the name the statement text carries, durably.
TEST_P(QzADOTest, DoubleByteDatabaseNameIsAttached) {
  const std::string name = "\xB2\xE2\xCA\xD4";  // "测试"
  inst_.CreateDatabase(name);
  inst_.Exec("INSERT INTO MSGCHT(TYPE,ID,MSG,FLAG) VALUES('B','1','other',1)", name);
  auto q = Query("SELECT MSG FROM " + name + "..MSGCHT WHERE ID='1'");
  q->Open();
  EXPECT_EQ(q->FieldByName("MSG").AsString(), "other");
  // Replacing the text closes the open query, so it can be opened again with the new statement.
  q->SQL().SetText("PRAGMA " + name + ".synchronous");
  q->Open();
  EXPECT_EQ(q->Fields(0).AsInteger(), 2);  // FULL
  // Two databases with three files each make six. A name converted wrongly would have left an
  // additional file in the folder. The count needs the connection still open, since SQLite
  // normally removes the -wal and -shm files when the last connection closes.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(inst_.DataDir()), {}), 2 * 3)
      << "a database file was created";  // each file with its -wal and -shm
}

// Ending a transaction that was not started raises, and so does starting a second one. The refused
// second start leaves the first in place, as the final Commit succeeds.
TEST_P(QzADOTest, OneTransactionAtATime) {
  EXPECT_THROW(conn_->Commit(), EDatabaseError);
  EXPECT_THROW(conn_->Rollback(), EDatabaseError);
  conn_->StartTransaction();
  EXPECT_THROW(conn_->StartTransaction(), EDatabaseError);
  conn_->Commit();
}

// Disconnecting must not commit pending work: the row inserted before it is gone afterwards.
TEST_P(QzADOTest, ClosingTheConnectionRollsBackAnOpenTransaction) {
  auto ins = Query("INSERT INTO CMSNO(NO001, FLAG) VALUES('P1', 1)");
  conn_->StartTransaction();
  ins->ExecSQL();
  conn_->SetConnected(false);
  EXPECT_FALSE(conn_->InTransaction());
  EXPECT_EQ(inst_.Count("CMSNO"), 0);
}

TEST_P(QzADOTest, FailingStatementRaisesTheDatabaseMessageWithoutSecrets) {
  struct Case {
    const char* sql;
    const char* fragment;
  };
  const Case cases[] = {
      {"SELECT * FROM DEMO.dbo.NOSUCHTABLE", "no such table"},
      {"SELECT NOSUCHCOLUMN FROM ACTMA", "no such column"},
      {"INSERT INTO ACTMA(MA001, FLAG) VALUES('1001', 1)", "UNIQUE"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sql);
    auto q = Query(c.sql);
    try {
      // Tests whether the text begins with SELECT. Open is for statements that return rows and
      // would reject the INSERT with a different error than the one expected here.
      if (std::string(c.sql).rfind("SELECT", 0) == 0)
        q->Open();
      else
        q->ExecSQL();
      ADD_FAILURE() << "no exception";
    } catch (const EDatabaseError& e) {
      std::string msg = e.what();
      EXPECT_NE(msg.find(c.fragment), std::string::npos) << msg;
      EXPECT_EQ(msg.find(testing::kSecret), std::string::npos) << msg;
      // An empty search string is found at position 0 of every message, so the check makes sense
      // only for a connection string that has content.
      if (!conn_->ConnectionString().empty()) {
        EXPECT_EQ(msg.find(conn_->ConnectionString()), std::string::npos) << msg;
      }
      EXPECT_EQ(msg.find("Password"), std::string::npos) << msg;
    }
  }
}

// The lack of a result must be noticed before the statement is executed. The three seeded rows are
// still there, so the DELETE did not run on the way to the error.
TEST_P(QzADOTest, OpenOfAStatementWithoutRowsRaisesAndRunsNothing) {
  auto q = Query("DELETE FROM ACTMA");
  EXPECT_THROW(q->Open(), EDatabaseError);
  EXPECT_FALSE(q->Active());
  EXPECT_EQ(inst_.Count("ACTMA"), 3);
}

// One prepared statement serves several runs: closing drops the rows but the query can be opened
// again with another value.
TEST_P(QzADOTest, PreparedQueryRunsAgainWithNewValuesAndTextChangesDropIt) {
  auto q = Query("SELECT MA002 FROM ACTMA WHERE MA001=:MA001");
  q->Prepare();
  EXPECT_TRUE(q->Prepared());
  for (const auto& [id, name] : {std::pair{"1001", "Cash"}, std::pair{"3001", "Stock"}}) {
    q->Close();
    q->ParamByName("MA001").SetAsString(id);
    q->Open();
    EXPECT_EQ(q->FieldByName("MA002").AsString(), name);
  }
  // The query was opened twice but is listed once.
  EXPECT_EQ(conn_->DataSetCount(), 1);
  q->SQL().Add(" AND 1=1");  // a new text closes and unprepares, keeping the value
  EXPECT_FALSE(q->Active());
  EXPECT_FALSE(q->Prepared());
  EXPECT_EQ(q->ParamByName("MA001").AsString(), "3001");
  EXPECT_EQ(conn_->DataSetCount(), 0);
}

// The connection lists open queries in the order they were opened. Closing one takes it off the
// list, so the loop empties the list by closing index 0 until nothing is left.
TEST_P(QzADOTest, DataSetsListOpenQueriesAndDisconnectClosesThem) {
  auto a = Query("SELECT * FROM ACTMA");
  auto b = Query("SELECT * FROM CMSMF");
  a->Open();
  b->Open();
  ASSERT_EQ(conn_->DataSetCount(), 2);
  EXPECT_EQ(conn_->DataSets(0), a.get());
  EXPECT_EQ(conn_->DataSets(1), b.get());
  while (conn_->DataSetCount() > 0) conn_->DataSets(0)->Close();
  b->Open();
  b->Prepare();
  // Disconnecting closes the query and also drops its prepared state, since a prepared statement
  // belongs to the session.
  conn_->SetConnected(false);
  EXPECT_FALSE(b->Active());
  EXPECT_FALSE(b->Prepared());
  EXPECT_EQ(conn_->DataSetCount(), 0);
  // Opening a query reconnects with the connection string it has.
  b->Open();
  EXPECT_TRUE(conn_->Connected());
  EXPECT_EQ(b->RecordCount(), 1);
}

TEST_P(QzADOTest, ServerTimeReadsAsDateTime) {
  // In T-SQL this form names a column TODAY. SQLite would read it as a comparison with a column of
  // that name, so the text has to be translated before it gets there.
  auto q = Query("Select TODAY=getdate()");
  double before = NowOle();
  q->Open();
  double today = q->FieldByName("TODAY").AsDateTime();
  // Dates are counted in days, so 2.0 / 86400 allows a difference of two seconds.
  EXPECT_NEAR(today, before, 2.0 / 86400);
}

TEST_P(QzADOTest, VersionQueryAnswers) {
  auto q = Query(" select SQLVERSION=@@version ");
  q->Open();
  // The SQLVERSION= form names the column, and the answer describes the database that really runs,
  // not the server whose syntax is used.
  EXPECT_NE(q->FieldByName("SQLVERSION").AsString().find("SQLite"), std::string::npos);
}

TEST_P(QzADOTest, AuditUpdateWithFourPartColumnRunsAndCountsTheFlag) {
  // Sets the values around the wrap of the counter FLAG%999+1: 1 gives 2, 998 gives 999, and 999
  // gives 0+1=1. The counter thus runs from 1 to 999 and does not reach 0.
  inst_.Exec("UPDATE ACTMA SET FLAG=998 WHERE MA001='2001'; UPDATE ACTMA SET FLAG=999 WHERE MA001='3001'");
  auto q = Query(
      "UPDATE DEMO.dbo.ACTMA SET COMPANY='C1', MODIFIER='U1', MODI_DATE='20240101120000000',  "
      "FLAG=(convert(int,DEMO.dbo.ACTMA.FLAG))%999+1,MA002=:MA002");
  q->ParamByName("MA002").SetAsString("x");
  q->ExecSQL();
  EXPECT_EQ(q->RowsAffected(), 3);
  auto rows = inst_.Query("SELECT MA001, FLAG, MODIFIER FROM ACTMA ORDER BY MA001");
  EXPECT_EQ(rows[0][1], "2");
  EXPECT_EQ(rows[1][1], "999");
  EXPECT_EQ(rows[2][1], "1");
  EXPECT_EQ(rows[2][2], "U1");
}

// Preview: each transaction a savepoint of one enclosing transaction. Later
// work sees earlier committed work, a rolled-back one is undone alone, and
// ending the preview (or closing) leaves the database as it was.
TEST_P(QzADOTest, PreviewUndoesEveryTransactionAtItsEnd) {
  auto ins = Query("INSERT INTO CMSNO(NO001, FLAG) VALUES(:ID, 1)");
  auto count = Query("SELECT COUNT(*) N FROM CMSNO");
  // Counts through the tested connection, which sees the work of its own open preview. Closing
  // first makes the query read again instead of answering from rows it already holds.
  auto seen = [&] {
    count->Close();
    count->Open();
    return count->FieldByName("N").AsInteger();
  };
  // The preview is ended in two ways, by switching it off and by closing the connection; both have
  // to leave the table empty.
  for (bool byClosing : {false, true}) {
    SCOPED_TRACE(byClosing ? "closing" : "SetPreview(false)");
    if (!conn_->Connected()) conn_->SetConnected(true);
    conn_->SetPreview(true);
    const char* ids[] = {"P1", "P2", "P3"};
    for (int i = 0; i < 3; ++i) {
      conn_->StartTransaction();
      ins->ParamByName("ID").SetAsString(ids[i]);
      ins->ExecSQL();
      // The middle transaction is rolled back, so P2 disappears while P1 before it and P3 after it
      // stay visible.
      if (i == 1)
        conn_->Rollback();
      else
        conn_->Commit();
    }
    EXPECT_EQ(seen(), 2);  // P1 and P3, as a real run would see them
    count->Close();
    if (byClosing)
      conn_->SetConnected(false);
    else
      conn_->SetPreview(false);
    EXPECT_EQ(inst_.Count("CMSNO"), 0);
    // After the closing pass the connection is down but may still be set to preview. Switching it
    // off here makes the work after the loop a real run.
    conn_->SetPreview(false);
  }
  // Without preview the same work stays.
  conn_->SetConnected(true);
  conn_->StartTransaction();
  ins->ParamByName("ID").SetAsString("R1");
  ins->ExecSQL();
  conn_->Commit();
  EXPECT_EQ(inst_.Count("CMSNO"), 1);
}

// A record's transaction holds the write lock from its start, before any
// write: another session cannot log a number in between (a deferred BEGIN,
// which the SQLite driver would issue, takes it only at the first write).
// Locks are waited for 30 s at most, also on a data source.
TEST_P(QzADOTest, TransactionTakesTheWriteLockAtItsStart) {
  auto wait = Query("PRAGMA busy_timeout");
  wait->Open();
  EXPECT_EQ(wait->Fields(0).AsInteger(), 30000);
  wait->Close();
  conn_->StartTransaction();
  // A read is the sole statement in the transaction, so a lock seen by the other session must come
  // from StartTransaction itself.
  auto read = Query("SELECT COUNT(*) N FROM DEMO.dbo.AJSLA");
  read->Open();
  sqlite3* other = nullptr;
  // This session has no busy timeout, so a held lock is reported as SQLITE_BUSY at once instead of
  // being waited for.
  ASSERT_EQ(sqlite3_open(inst_.DatabaseFile().string().c_str(), &other), SQLITE_OK);
  EXPECT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_BUSY);
  conn_->Rollback();
  // The rollback released the lock, so the same BEGIN now succeeds; it is rolled back directly to
  // leave nothing open.
  EXPECT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE; ROLLBACK", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(other);
}

// The engine name becomes the suffix of each test name, so a failure shows which engine it belongs
// to and one engine can be selected by a filter.
INSTANTIATE_TEST_SUITE_P(Engines, QzADOTest,
                         ::testing::Values(EngineKind::Embedded, EngineKind::Odbc, EngineKind::OdbcDsn),
                         [](const auto& info) { return std::string(testing::EngineName(info.param)); });

// Text in the system code page crosses the engine boundary unchanged: written
// as GB or Big5 bytes, stored as UTF-8, read back byte for byte.
class CodePageTextTest : public ::testing::TestWithParam<std::tuple<EngineKind, int>> {};

TEST_P(CodePageTextTest, TextComesBackByteForByte) {
  auto [kind, codePage] = GetParam();
  ORV_SKIP_ODBC_ON_WINDOWS(kind);
  test::Installation::Options options;
  options.codePage = codePage;
  test::Installation inst(options);
  std::unique_ptr<testing::OdbcIni> ini;
  auto conn = Connect(inst, kind, ini);
  // "科目编号不存在" in GB, and "科目編號" in Big5 (trail bytes in the ASCII range).
  const std::string text =
      codePage == 936 ? "\xBF\xC6\xC4\xBF\xB1\xE0\xBA\xC5\xB2\xBB\xB4\xE6\xD4\xDA" : "\xAC\xEC\xA5\xD8\xBD\x73\xB8\xB9";
  const std::string utf8 = codePage == 936 ? "科目编号不存在" : "科目編號";
  TQzADOQuery ins("ins", conn.get());
  ins.SQL().Add("INSERT INTO MSGCHT(TYPE, ID, MSG, FLAG) VALUES('B', :ID, :MSG, 1)");
  ins.ParamByName("ID").SetAsString("100002");
  ins.ParamByName("MSG").SetAsString(text);
  ins.ExecSQL();
  // The second row carries the text inside the statement and not as a parameter. Statement text
  // and bound values both need the conversion, and the two rows must end up with equal content.
  TQzADOQuery lit("lit", conn.get());
  lit.SQL().Add("INSERT INTO MSGCHT(TYPE, ID, MSG, FLAG) VALUES('B', '100003', '" + text + "', 1)");
  lit.ExecSQL();
  EXPECT_EQ(inst.QueryValue("SELECT MSG FROM MSGCHT WHERE ID='100002'"), utf8);
  EXPECT_EQ(inst.QueryValue("SELECT MSG FROM MSGCHT WHERE ID='100003'"), utf8);

  TQzADOQuery sel("sel", conn.get());
  // Finding both rows needs the parameter converted in a comparison too; reading MSG then covers
  // the way back from UTF-8.
  sel.SQL().Add("SELECT ID, MSG FROM MSGCHT WHERE MSG=:MSG ORDER BY ID");
  sel.ParamByName("MSG").SetAsString(text);
  sel.Open();
  ASSERT_EQ(sel.RecordCount(), 2);
  EXPECT_EQ(sel.FieldByName("MSG").AsString(), text);
  ResetSystemCodePageCache();
}

// Three engines with two code pages give six runs, named after both, with an ending such as
// "_936".
INSTANTIATE_TEST_SUITE_P(Engines, CodePageTextTest,
                         ::testing::Combine(::testing::Values(EngineKind::Embedded, EngineKind::Odbc,
                                                              EngineKind::OdbcDsn),
                                            ::testing::Values(936, 950)),
                         [](const auto& info) {
                           return std::string(testing::EngineName(std::get<0>(info.param))) + "_" +
                                  std::to_string(std::get<1>(info.param));
                         });

// ---- A session whose rollback fails.

// An engine whose rollback fails, as on a session that lost its server; its
// other operations work on the embedded engine below it.
class FailingRollbackEngine : public Engine {
 public:
  // Takes over the real engine; destroying the wrapper ends the session below it too.
  explicit FailingRollbackEngine(std::unique_ptr<Engine> inner) : inner_(std::move(inner)) {}
  std::shared_ptr<Statement> Prepare(const AnsiString& sql) override { return inner_->Prepare(sql); }
  void Begin() override { inner_->Begin(); }
  void Commit() override { inner_->Commit(); }
  // Raises without passing the call on, so the transaction of the inner engine stays open with its
  // work pending. A later commit on that same session would store it.
  void Rollback() override { throw EDatabaseError("[08S01] Communication link failure"); }
  ServerDialect Dialect() const override { return inner_->Dialect(); }

 private:
  std::unique_ptr<Engine> inner_;
};

class FailingRollbackConnection : public TQzADOConnection {
 public:
  // Number of sessions opened so far, which tells a new session from one that was kept.
  int opened = 0;

 protected:
  // Wraps the engine the base class would use, so connecting works as usual and the rollback alone
  // is replaced.
  std::unique_ptr<Engine> OpenEngine() override {
    ++opened;
    return std::make_unique<FailingRollbackEngine>(TQzADOConnection::OpenEngine());
  }
};

// The work of a transaction whose rollback failed is never committed: the
// session that holds it is dropped, and the next query works on a new one.
TEST(FailedRollback, DropsTheSessionWithTheTransactionsWork) {
  test::Installation inst;
  FailingRollbackConnection conn;
  conn.SetConnectionString(inst.ConnectionString());
  TQzADOQuery ins("ins", &conn);
  ins.SQL().Add("INSERT INTO CMSNO(NO001, FLAG) VALUES(:ID, 1)");
  TQzADOQuery sel("sel", &conn);
  sel.SQL().Add("SELECT COUNT(*) N FROM CMSNO");
  conn.SetConnected(true);
  conn.StartTransaction();
  ins.ParamByName("ID").SetAsString("P1");
  ins.ExecSQL();
  // Opened inside the transaction, so it counts the uncommitted P1 and holds the value 1.
  sel.Open();
  EXPECT_THROW(conn.Rollback(), EDatabaseError);
  EXPECT_FALSE(conn.InTransaction());
  EXPECT_FALSE(conn.Connected());
  EXPECT_EQ(inst.Count("CMSNO"), 0);
  // An open query keeps its rows: they need no session.
  ASSERT_TRUE(sel.Active());
  EXPECT_EQ(sel.FieldByName("N").AsInteger(), 1);
  sel.Close();

  conn.SetConnected(true);
  // The second session shows that the one with the failed rollback was not used again.
  EXPECT_EQ(conn.opened, 2);
  conn.StartTransaction();
  ins.ParamByName("ID").SetAsString("P2");
  ins.ExecSQL();
  conn.Commit();
  sel.Open();
  // The count is 1 for P2. It would be 2 if the work of the first transaction had been stored
  // after all.
  EXPECT_EQ(sel.FieldByName("N").AsInteger(), 1);
}

// ---- Embedded engine only.

class EmbeddedEngineTest : public ::testing::Test {
 protected:
  // Returns a connection that is configured but not opened, so a test can check the failure of
  // connecting itself.
  std::unique_ptr<TQzADOConnection> Connection(const std::string& cs) {
    auto conn = std::make_unique<TQzADOConnection>("dbBatch");
    conn->SetConnectionString(cs);
    return conn;
  }
  // Works on a copy and changes the first occurrence. If the text is missing, replace gets npos as
  // its position and throws std::out_of_range, so a test cannot go on with an unchanged connection
  // string by mistake.
  static std::string Replace(std::string s, const std::string& from, const std::string& to) {
    return s.replace(s.find(from), from.size(), to);
  }
  test::Installation inst_;
};

TEST_F(EmbeddedEngineTest, MissingFolderOrDatabaseFailsClearlyAndCreatesNothing) {
  struct Case {
    std::string cs;
    const char* fragment;
  };
  const std::string cs = inst_.ConnectionString();
  // A database that does not exist, an empty name, a missing folder and a name that contains a
  // path each have their own message, and each must stop the connection from opening.
  const Case cases[] = {
      {Replace(cs, "Initial Catalog=DEMO", "Initial Catalog=NODB"), "NODB"},
      {Replace(cs, "Initial Catalog=DEMO", "Initial Catalog="), "Initial Catalog"},
      {Replace(cs, inst_.DataDir().string() + ";", (inst_.Dir() / "nofolder").string() + ";"), "does not exist"},
      {Replace(cs, "Initial Catalog=DEMO", "Initial Catalog=../data/DEMO"), "Invalid database name"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cs);
    auto conn = Connection(c.cs);
    try {
      conn->SetConnected(true);
      ADD_FAILURE() << "connected";
    } catch (const EDatabaseError& e) {
      EXPECT_NE(std::string(e.what()).find(c.fragment), std::string::npos) << e.what();
    }
    EXPECT_FALSE(conn->Connected());
  }
  // SQLite can create a missing file when it opens one, so a mistyped name could otherwise turn
  // into a new empty database.
  EXPECT_FALSE(std::filesystem::exists(inst_.DatabaseFile("NODB")));
  EXPECT_FALSE(std::filesystem::exists(inst_.Dir() / "nofolder"));
}

TEST_F(EmbeddedEngineTest, OtherDatabasesAreAttachedOnFirstUseInWalMode) {
  inst_.CreateDatabase("OTHER");
  // Takes the file out of WAL mode beforehand, so the "wal" found at the end is the result of
  // attaching it.
  inst_.Exec("PRAGMA journal_mode=DELETE; INSERT INTO MSGCHT(TYPE,ID,MSG,FLAG) VALUES('B','1','other',1)", "OTHER");
  auto conn = Connection(inst_.ConnectionString());
  conn->SetConnected(true);
  TQzADOQuery q("q", conn.get());
  // Uses two spellings of the same database, "other" and "OTHER", in one statement. Both must lead
  // to a single attached database.
  q.SQL().Add("SELECT M.MSG FROM other.dbo.MSGCHT M, OTHER..MSGCHT N WHERE M.ID=N.ID");
  q.Open();
  EXPECT_EQ(q.FieldByName("MSG").AsString(), "other");
  q.Close();
  // The own database by its name is main, never attached a second time.
  q.SQL().SetText("SELECT name FROM pragma_database_list ORDER BY seq");
  q.Open();
  std::vector<std::string> names;
  for (; !q.Eof(); q.Next()) names.push_back(q.Fields(0).AsString());
  EXPECT_EQ(names.size(), 2u);  // main, and the other database once under its first spelling
  EXPECT_EQ(names[0], "main");
  q.Close();
  for (const char* schema : {"main", "OTHER"}) {
    SCOPED_TRACE(schema);
    q.SQL().SetText(std::string("PRAGMA ") + schema + ".synchronous");
    q.Open();
    EXPECT_EQ(q.Fields(0).AsInteger(), 2);  // FULL
    q.Close();
  }
  EXPECT_EQ(inst_.QueryValue("PRAGMA journal_mode", "OTHER"), "wal");
}

// A lock held by another session is waited for as long as the command
// time-out says, but never longer than the cap; then the statement fails with
// "database is locked".
TEST_F(EmbeddedEngineTest, LockWaitIsCappedAndReportedAsLocked) {
  auto conn = Connection(inst_.ConnectionString());  // Command Timeout=3000
  conn->SetConnected(true);
  TQzADOQuery q("q", conn.get());
  q.SQL().Add("PRAGMA busy_timeout");
  q.Open();
  EXPECT_EQ(q.Fields(0).AsInteger(), kMaxLockWaitSeconds * 1000);
  q.Close();

  // One second is below the cap, so it is used as given and keeps the test short.
  auto shortWait = Connection(Replace(inst_.ConnectionString(), "Command Timeout=3000", "Command Timeout=1"));
  shortWait->SetConnected(true);
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(PathToUtf8(inst_.DatabaseFile("DEMO")).c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  try {
    // The wait happens here, before any statement, because starting a transaction already asks for
    // the write lock. The other session keeps its lock until this has failed.
    shortWait->StartTransaction();
    ADD_FAILURE() << "the lock was not seen";
  } catch (const EDatabaseError& e) {
    EXPECT_NE(std::string(e.what()).find("database is locked"), std::string::npos) << e.what();
  }
  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);
}

// The database is looked up when the statement names it, so connecting works and Open fails. The
// error has to carry the name, and no file may be created for it.
TEST_F(EmbeddedEngineTest, MissingAttachedDatabaseIsNamedInTheError) {
  auto conn = Connection(inst_.ConnectionString());
  conn->SetConnected(true);
  TQzADOQuery q("q", conn.get());
  q.SQL().Add("SELECT * FROM NOPE.dbo.MSGCHT");
  try {
    q.Open();
    ADD_FAILURE() << "opened";
  } catch (const EDatabaseError& e) {
    EXPECT_NE(std::string(e.what()).find("\"NOPE\""), std::string::npos) << e.what();
  }
  EXPECT_FALSE(std::filesystem::exists(inst_.DatabaseFile("NOPE")));
}

TEST_F(EmbeddedEngineTest, OneStatementPerQuery) {
  auto conn = Connection(inst_.ConnectionString());
  TQzADOQuery q("q", conn.get());
  q.SQL().Add("DELETE FROM ACTMA; DROP TABLE ACTMA");
  EXPECT_THROW(q.ExecSQL(), EDatabaseError);
  // ACTMA has no rows in this fixture, so the 0 tells that the table can still be read and the
  // DROP was not carried out.
  EXPECT_EQ(inst_.Count("ACTMA"), 0);
  // A closing semicolon followed by blanks and a line end does not count as a second statement.
  q.SQL().SetText("DELETE FROM ACTMA;  \r\n");
  EXPECT_NO_THROW(q.ExecSQL());
}

TEST_F(EmbeddedEngineTest, OracleFunctionsExist) {
  auto conn = Connection(inst_.ConnectionString());
  conn->SetConnected(true);
  TQzADOQuery q("q", conn.get());
  q.SQL().Add(
      "SELECT NVL(NULL, 'x') A, NVL('y', 'x') B, CHR(65) C, MOD(1000, 1000) D, MOD(999+1, 1000) E, "
      "MOD(7, 3) F, MOD(-7, 3) G, MOD(5, 0) H, NVL(NULL, CHR(3)) = CHR(3) I");
  q.Open();
  struct Case {
    const char* field;
    const char* text;
  };
  const Case cases[] = {{"A", "x"}, {"B", "y"},  {"C", "A"}, {"D", "0"}, {"E", "0"},
                        {"F", "1"}, {"G", "-1"}, {"H", "5"}, {"I", "1"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.field);
    EXPECT_EQ(q.FieldByName(c.field).AsString(), c.text);
  }
}

TEST_F(EmbeddedEngineTest, OracleNullKeyFormMatchesNullParameters) {
  // The row has a NULL FLAG, which a plain FLAG=:FLAG could not find, because comparing with NULL
  // is not true in SQL.
  inst_.Exec("INSERT INTO MOCTK(TK001,TK002,TK025,FLAG) VALUES('5901','0001','N',NULL)");
  auto conn = Connection(inst_.ConnectionString());
  conn->SetConnected(true);
  TQzADOQuery q("FlagCheck", conn.get());
  q.SQL().Add(
      " SELECT * FROM MOCTK  WHERE NVL(TK001,CHR(3))=NVL(:TK001,CHR(3)) AND  NVL(TK002,CHR(3))=NVL(:TK002,CHR(3)) "
      "AND  NVL(FLAG,0)=NVL(:FLAG,0) AND TK025='N' ");
  q.ParamByName("TK001").SetAsString("5901");
  q.ParamByName("TK002").SetAsString("0001");
  // With a null parameter the condition becomes NVL(NULL,0)=NVL(NULL,0), that is 0=0, and the row
  // matches.
  q.ParamByName("FLAG").Clear();
  q.Open();
  EXPECT_EQ(q.RecordCount(), 1);
}

// Reaches the same kind of database through an alias and a parameter list instead of a connection
// string: the alias gives the folder after "sqlite:", and DATABASE NAME picks the database in it.
TEST_F(EmbeddedEngineTest, AliasFormReachesTheEmbeddedServer) {
  TDatabase db("dbBatch");
  db.SetAliasName("sqlite:" + inst_.DataDir().string());
  db.Params().Add("USER NAME=sa");
  db.Params().Add("PASSWORD=");
  db.Params().Add("DATABASE NAME=DEMO");
  TQuery q("qryMain", &db);
  q.SQL().Add("SELECT COUNT(*) N FROM DEMO..ACTMA");
  q.Open();
  q.FetchAll();
  // The test did not connect the database itself; opening the query did.
  EXPECT_TRUE(db.Connected());
  EXPECT_EQ(q.FieldByName("N").AsInteger(), 0);
  EXPECT_EQ(q.DatabaseName(), "dbnBatch");
}

}  // namespace
}  // namespace orv::db
