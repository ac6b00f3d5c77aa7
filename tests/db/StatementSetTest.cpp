// The statements the framework and the job send, as they reach the component
// (qualified for the company database DEMO, audit columns added), run on the
// company schema through both engines.
#include <gtest/gtest.h>

#include "orvane/db/QzADO.h"
#include "tests/db/DbTestSupport.h"

namespace orv::db {
namespace {

using testing::EngineKind;

// Begins with a comma because it follows the last value of an INSERT. Its five values fill
// COMPANY, CREATOR, USR_GROUP, CREATE_DATE and FLAG in that order, so a statement using it must
// end its column list with these five and close the parenthesis itself.
const char kAuditInsert[] = ",'C1','U1','G1','20240101120000000',1";
// Ends with a comma because the FLAG assignment follows it directly.
const char kAuditSet[] = "SET COMPANY='C1', MODIFIER='U1', MODI_DATE='20240101120000000',  ";

// The name is the key under which the fixture keeps the query, so it has to be unique: a second
// statement of the same name would replace the first.
struct Stmt {
  const char* name;
  std::string sql;
};

// Parameter order matters, since Run binds by position and not by name. S20 takes the new TB003
// first and the old one second, under two names because both belong to the same column.
std::vector<Stmt> StatementSet() {
  // Copied into std::string so that the literals below can be joined with +, which two plain
  // character pointers do not allow.
  const std::string a = kAuditInsert;
  const std::string set = kAuditSet;
  return {
      {"qryMsg", " Select TYPE as IDTYPE, ID as IDCODE, MSG as MSG from MSGCHT\r\n WHERE TYPE=:IDType and ID=:IDCode"},
      {"qryGetDay", "Select TODAY=getdate()"},
      {"version", " select SQLVERSION=@@version "},
      {"CMSMA", "SELECT  MA060  FROM  DEMO.dbo.CMSMA"},
      {"ADMMQ top",
       "SELECT top  1   MQ008,MQ004   FROM  DEMO.dbo.ADMMQ  WHERE  MQ001=:MQ001 AND  (MQ002=:MQ002  OR  "
       "MQ002='****') order  by    MQ002 DESC"},
      {"EFSMC top",
       "SELECT top  1   MC008,MC009   FROM  DEMO.dbo.EFSMC  WHERE  MC001=:MQ001 AND  (MC002=:MQ002  OR  "
       "MC002='****') order  by    MC002 DESC"},
      {"ADMMQ setting",
       " SELECT MQ001,MQ002,MQ003 \r\n FROM DEMO..ADMMQ AS ADMMQ \r\n WHERE MQ001=:MQ001 AND "
       "(MQ002=:MQ002 OR MQ002='****') \r\n"},
      {"EFSMC setting",
       " SELECT MC001,MC002,MC006 \r\n FROM DEMO..EFSMC AS EFSMC \r\n WHERE MC001=:MQ001 AND "
       "(MC002=:MQ002 OR MC002='****') \r\n"},
      {"ADMMF", "SELECT MF004 FROM DEMO.dbo.ADMMF WHERE MF001=:MF001"},
      {"QZRMC", "SELECT MC003, MC004 FROM DEMO.dbo.QZRMC WHERE MC005=:MC005"},
      {"FILELIST", " select * from FILELIST where FILENAME=:FILENAME "},
      {"S1", "SELECT MA004 FROM DEMO.dbo.AJSMA JSMA"},
      {"S2", "SELECT MA013 FROM DEMO.dbo.CSTMA CSTMA"},
      {"S3", "SELECT ACTMA.* FROM DEMO.dbo.ACTMA ACTMA  WHERE MA001=:MA001"},
      {"S4", "SELECT MAX(LA002) LA002  FROM DEMO.dbo.AJSLA WHERE LA001=:LA001"},
      {"S5", "SELECT ACTMH.* FROM DEMO.dbo.ACTMH ACTMH  WHERE MH001=:MH001 AND MH002=:MH002"},
      {"S6",
       "SELECT A.MB004,PURMA.*, MOCTK.*, A.*, C.MB002 CMB002,  (TK017+TK019)*TK007 FMONEY, MF004 ,MF006  ,"
       "CMSME.ME002 AS ME002  ,MOCTK.FLAG FLAG_K  ,CMSNO.NO002 AS CMSNO002  FROM DEMO.dbo.MOCTK MOCTK  INNER JOIN "
       "DEMO.dbo.AJSMB A ON TK001=A.MB002  LEFT  JOIN DEMO.dbo.PURMA PURMA ON TK004=MA001  LEFT  JOIN "
       "DEMO.dbo.CMSMB C ON TK005=C.MB001  LEFT  JOIN DEMO.dbo.CMSME CMSME ON TK037=ME001  LEFT  JOIN "
       "DEMO.dbo.CMSMF ON MF001='NTD' LEFT JOIN DEMO.dbo.CMSNO AS CMSNO ON NO001=TK044  WHERE TK025='N' AND "
       "TK021='Y' AND A.MB020='4'  ORDER BY TK001, TK002"},
      {"S7",
       "SELECT  TL007,TL031,LA007 ,TL042  FROM DEMO.dbo.MOCTK MOCTK  INNER JOIN  DEMO.dbo.MOCTL AS MOCTL ON "
       "TK001=TL001 AND TK002=TL002  LEFT  JOIN  DEMO.dbo.CSTLA AS CSTLA ON LA002=TL004 AND "
       "LA003=SUBSTRING(TK003,1,6) AND LA001='V1'  WHERE TK001=:TK001 AND TK002=:TK002  ORDER BY TK001, TK002"},
      {"S8", "SELECT AJSTA.*  FROM DEMO.dbo.AJSTA AJSTA  WHERE TA001=:TA001 AND TA002=:TA002"},
      {"S9",
       "SELECT AJSTB.*  FROM DEMO.dbo.AJSTB AJSTB  WHERE TB001=:TB001 AND TB002=:TB002 AND TB004=:TB004 AND  "
       "TB005=:TB005 AND TB013=:TB013 AND TB014=:TB014"},
      {"S10",
       "INSERT INTO DEMO.dbo.AJSLA(LA001, LA002, LA003, LA004, LA005, LA006, LA007,COMPANY,CREATOR,USR_GROUP,"
       "CREATE_DATE,FLAG)  VALUES(:LA001, :LA002, :LA003, :LA004, :LA005, '****', '********************'" +
           a + ")"},
      {"S11",
       "INSERT INTO DEMO.dbo.AJSTA(TA001, TA002, TA003, TA004, TA005, TA006, TA007, TA008, TA009, TA010, "
       "TA011, TA012, TA013, TA014, TA015, TA016,TA017,COMPANY,CREATOR,USR_GROUP,CREATE_DATE,FLAG) "
       "VALUES(:TA001, :TA002, :TA003, :TA004, :TA005, :TA006, :TA007, :TA008, :TA009, :TA010, :TA011, "
       ":TA012, :TA013, :TA014, :TA015, :TA016,:TA017" +
           a + ")"},
      {"S12",
       "INSERT INTO DEMO.dbo.AJSTB(TB001, TB002, TB003, TB004, TB005, TB006, TB007, TB008, TB009, TB010, "
       "TB011, TB012, TB013, TB014, TB015, TB016, TB017, TB018, TB019, TB020,TB021,TB032,TB034,COMPANY,"
       "CREATOR,USR_GROUP,CREATE_DATE,FLAG) VALUES(:TB001, :TB002, :TB003, :TB004, :TB005, :TB006, :TB007, "
       ":TB008, :TB009, :TB010, :TB011, :TB012, :TB013, :TB014, :TB015, :TB016, :TB017, :TB018, :TB019, "
       ":TB020, :TB021,:TB032,:TB034" +
           a + ")"},
      {"S13", "UPDATE DEMO.dbo.AJSTA " + set +
                  "FLAG=(convert(int,DEMO.dbo.AJSTA.FLAG))%999+1,TA007=:TA007, TA008=:TA008, TA009=:TA009  WHERE "
                  "TA001=:TA001 AND TA002=:TA002"},
      {"S14", "UPDATE DEMO.dbo.AJSTB " + set +
                  "FLAG=(convert(int,DEMO.dbo.AJSTB.FLAG))%999+1,TB007=:TB007 ,TB017=:TB017 WHERE TB001=:TB001 AND "
                  "TB002=:TB002 AND TB003=:TB003"},
      {"S15", "UPDATE DEMO.dbo.MOCTK " + set +
                  "FLAG=(convert(int,DEMO.dbo.MOCTK.FLAG))%999+1,TK025='Y'  WHERE TK001=:TK001 AND TK002=:TK002"},
      {"S16",
       "SELECT * FROM DEMO.dbo.MOCTK  WHERE TK001=:TK001 AND TK002=:TK002 AND COALESCE(FLAG,0)=:FLAG AND TK025='N'"},
      {"S17", "SELECT MA004 FROM DEMO.dbo.ACPMA"},
      {"S18", "select MA001,MA024 from DEMO.dbo.ACTMA"},
      {"S19",
       "SELECT * FROM DEMO.dbo.AJSTB WHERE TB001=:TB001 AND TB002=:TB002 AND TB003>'A' ORDER BY TB013, TB014, "
       "TB004 DESC, TB003"},
      {"S20", "UPDATE DEMO.dbo.AJSTB " + set +
                  "FLAG=(convert(int,DEMO.dbo.AJSTB.FLAG))%999+1,TB003=:TB003A WHERE TB001=:TB001 AND TB002=:TB002 "
                  "AND TB003=:TB003B"},
  };
}

// The test framework builds a new fixture for each test and engine, so rows written by one test
// are not there for the next, and SetUp has to seed the data again.
class StatementSetTest : public ::testing::TestWithParam<EngineKind> {
 protected:
  void SetUp() override {
    ORV_SKIP_ODBC_ON_WINDOWS(GetParam());
    // One receipt with two lines. The gaps are deliberate: CSTLA has a price for IT1 and none for
    // IT2, and no CMSNO row is added for P1, so the LEFT JOINs of S6 and S7 meet both a match and
    // a miss. AJSMB carries 5901 in MB002 because S6 joins on that column. The receipt starts with
    // FLAG 4, unlike the 1 of the other rows, so a mixed-up FLAG shows.
    inst_.Exec(
        "INSERT INTO MOCTK(TK001,TK002,TK003,TK004,TK005,TK006,TK007,TK017,TK019,TK021,TK025,TK030,TK031,TK037,"
        "TK044,FLAG) VALUES('5901','0001','20240115','V001','F1','NTD',1,100,17,'Y','N',100,17,'D1','P1',4);"
        "INSERT INTO MOCTL(TL001,TL002,TL003,TL004,TL007,TL031,FLAG) VALUES('5901','0001','0001','IT1',2,50,1),"
        "('5901','0001','0002','IT2',3,50,1);"
        "INSERT INTO CSTLA(LA001,LA002,LA003,LA007,FLAG) VALUES('V1','IT1','202401',30,1);"
        "INSERT INTO AJSMB(MB001,MB002,MB003,MB020,FLAG) VALUES('C1','5901','note','4',1);"
        "INSERT INTO PURMA(MA001,MA002,FLAG) VALUES('V001','Vendor',1);"
        "INSERT INTO CMSMF(MF001,MF004,MF006,FLAG) VALUES('NTD',2,0,1);"
        "INSERT INTO ADMMQ(MQ001,MQ002,MQ004,MQ008,FLAG) VALUES('DOC','****','all','x',1),('DOC','A1','one','y',1);");
    conn_ = testing::Connect(inst_, GetParam(), ini_);
    // One query object per statement is kept for the whole test, so running a statement again also
    // tests closing, rebinding and reopening it.
    for (const auto& s : StatementSet()) {
      auto q = std::make_unique<TQzADOQuery>(s.name, conn_.get());
      q->SQL().SetText(s.sql);
      queries_[s.name] = std::move(q);
    }
  }

  // An unknown name throws std::out_of_range, so a typing error in a test fails at once instead of
  // adding an empty entry.
  TQzADOQuery& Q(const std::string& name) { return *queries_.at(name); }

  // Binds values by position and opens a SELECT or executes anything else.
  TQzADOQuery& Run(const std::string& name, const std::vector<Variant>& values) {
    TQzADOQuery& q = Q(name);
    // The query may still be open from an earlier run. The reference returned is to this same
    // object, so a caller still holding the result of a name loses those rows when it runs that
    // name again.
    q.Close();
    // An ASSERT cannot be used in a function that returns a value. The test goes on after a wrong
    // count, so the loop below stops at the shorter of the two.
    EXPECT_EQ(q.GetParamsCount(), static_cast<int>(values.size())) << name;
    for (int i = 0; i < q.GetParamsCount() && i < static_cast<int>(values.size()); ++i)
      q.Params(i).SetValue(values[static_cast<size_t>(i)]);
    // Skips leading blanks and compares six characters in the three spellings the set uses. A
    // statement starting with a line break, or spelled in another way, would go to ExecSQL.
    std::string first = q.SQL().Text().substr(q.SQL().Text().find_first_not_of(" "), 6);
    if (first == "SELECT" || first == "Select" || first == "select")
      q.Open();
    else
      q.ExecSQL();
    return q;
  }

  // Members are destroyed from the last to the first: the queries go before the connection they
  // point to, and the connection before the ini object and the installation.
  test::Installation inst_;
  std::unique_ptr<testing::OdbcIni> ini_;
  std::unique_ptr<TQzADOConnection> conn_;
  std::map<std::string, std::unique_ptr<TQzADOQuery>> queries_;
};

// Prepares without binding values, so it checks tables, columns and syntax apart from the data. A
// failure does not stop the loop, and one run lists all statements that do not compile.
TEST_P(StatementSetTest, EveryStatementCompilesOnTheCompanySchema) {
  for (const auto& s : StatementSet()) {
    SCOPED_TRACE(s.name);
    EXPECT_NO_THROW(Q(s.name).Prepare());
  }
}

TEST_P(StatementSetTest, FrameworkLookupsAnswer) {
  EXPECT_EQ(Run("ADMMQ top", {"DOC", "A1"}).FieldByName("MQ004").AsString(), "one");
  EXPECT_EQ(Run("ADMMQ top", {"DOC", "B2"}).FieldByName("MQ004").AsString(), "all");
  EXPECT_EQ(Run("ADMMQ top", {"DOC", "A1"}).RecordCount(), 1);
  // The same two rows without TOP, which shows that the count of 1 above comes from the limit and
  // not from the data.
  EXPECT_EQ(Run("ADMMQ setting", {"DOC", "A1"}).RecordCount(), 2);
  EXPECT_TRUE(Run("qryMsg", {"B", "100002"}).IsEmpty());
  // Counted in days from 30 December 1899, 40000 falls in July 2009. The check is that the text
  // SQLite returns for the time is read as a date, not which day it is.
  EXPECT_GT(Run("qryGetDay", {}).FieldByName("TODAY").AsDateTime(), 40000.0);
}

// One receipt row through the job's statements, as the voucher run uses them.
TEST_P(StatementSetTest, OneReceiptRowThroughTheJobStatements) {
  TQzADOQuery& receipts = Run("S6", {});
  ASSERT_EQ(receipts.RecordCount(), 1);
  // Several joined tables bring a FLAG column of their own; the alias FLAG_K is what reaches the
  // receipt's value.
  EXPECT_EQ(receipts.FieldByName("FLAG_K").AsInteger(), 4);
  // (TK017+TK019)*TK007 is (100+17)*1.
  EXPECT_EQ(receipts.FieldByName("FMONEY").AsFloat(), 117.0);
  EXPECT_EQ(receipts.FieldByName("MA002").AsString(), "Vendor");
  EXPECT_EQ(receipts.FieldByName("MB003").AsString(), "note");
  EXPECT_EQ(receipts.FieldByName("MF004").AsInteger(), 2);
  EXPECT_TRUE(receipts.FieldByName("CMSNO002").IsNull());

  TQzADOQuery& lines = Run("S7", {"5901", "0001"});
  ASSERT_EQ(lines.RecordCount(), 2);
  // SUBSTRING('20240115',1,6) gives 202401, the LA003 of the CSTLA row, so the IT1 line finds its
  // price of 30. The IT2 line stays in the result with a null.
  EXPECT_EQ(lines.FieldByName("LA007").AsFloat(), 30.0);
  lines.Next();
  EXPECT_TRUE(lines.FieldByName("LA007").IsNull());

  // MAX over no rows still returns one row holding null, so the test looks at the field; IsEmpty
  // would be false.
  EXPECT_TRUE(Run("S4", {"A1"}).FieldByName("LA002").IsNull());
  // Everything up to Commit runs in one transaction and is read back through the same connection.
  // The checks through inst_ wait until after the commit.
  conn_->StartTransaction();
  Run("S10", {"A1", "0001", "5901", "0001", "20240115"});
  // The values fill TB001 to TB021, then TB032 and TB034. TB003 gets a key made of letters for
  // now, because S19 later picks the rows to number by TB003>'A'.
  Run("S12", {"A1",   "0001", "AABA", 1, "1001", "", 117.0, "", "", "sum", "", "",
              "5901", "0001", "NTD",  1, 117.0,  "", "",    "", "", "",    ""});
  Run("S12", {"A1",   "0001", "AACA", -1, "2001", "", 100.0, "", "", "sum", "", "",
              "5901", "0001", "NTD",  1,  100.0,  "", "",    "", "", "",    ""});
  // Differs from the second inserted row in TB004 and TB005 (1 and 1001 against -1 and 2001), so
  // exactly one row is found. Its TB003 then tells S14 which row to update.
  TQzADOQuery& merge = Run("S9", {"A1", "0001", 1, "1001", "5901", "0001"});
  ASSERT_EQ(merge.RecordCount(), 1);
  Run("S14", {122.0, 122.0, "A1", "0001", merge.FieldByName("TB003").AsString()});
  EXPECT_TRUE(Run("S8", {"A1", "0001"}).IsEmpty());
  // FLAG serves as a change counter: the row is found while it still has the FLAG read earlier and
  // TK025 is N. S15 changes both, so the same lookup then comes back empty.
  EXPECT_EQ(Run("S16", {"5901", "0001", 4}).RecordCount(), 1);
  Run("S15", {"5901", "0001"});
  EXPECT_TRUE(Run("S16", {"5901", "0001", 4}).IsEmpty());
  Run("S11", {"A1", "0001", "10:00", "note", "", "20240115", 122.0, 122.0, 122.0, "5901-0001", "", "", "", "N", "C1",
              "4", "x"});
  Run("S13", {244.0, 244.0, 244.0, "A1", "0001"});
  TQzADOQuery& temp = Run("S19", {"A1", "0001"});
  std::vector<std::string> order;
  int seq = 0;
  // S20 changes TB003, the column S19 filters by, while this loop is still stepping through the
  // S19 rows. It works because the open result keeps its rows; were it read afresh, renumbered
  // rows would drop out, as "0010" sorts below "A".
  for (temp.First(); !temp.Eof(); temp.Next()) {
    order.push_back(temp.FieldByName("TB003").AsString());
    seq += 10;
    char no[16];
    // The precision pads with zeros: 10 becomes "0010" and 20 becomes "0020".
    std::snprintf(no, sizeof no, "%.4d", seq);
    Run("S20", {no, "A1", "0001", temp.FieldByName("TB003").AsString()});
  }
  conn_->Commit();

  // TB004 DESC places the row with 1 before the one with -1, which decides who gets 0010.
  EXPECT_EQ(order, (std::vector<std::string>{"AABA", "AACA"}));
  // FLAG shows how often a row was updated, as (FLAG)%999+1 adds one each time. The first row goes
  // from 1 to 2 in S14 and to 3 in S20; the second is touched by S20 alone and ends at 2.
  EXPECT_EQ(inst_.Query("SELECT TB003, TB004, TB007, FLAG FROM AJSTB ORDER BY TB003"),
            (test::Rows{{"0010", "1", "122", "3"}, {"0020", "-1", "100", "2"}}));
  EXPECT_EQ(inst_.Query("SELECT TA007, TA008, TA009, FLAG, CREATOR FROM AJSTA"),
            (test::Rows{{"244", "244", "244", "2", "U1"}}));
  EXPECT_EQ(inst_.Query("SELECT TK025, FLAG, MODIFIER FROM MOCTK"), (test::Rows{{"Y", "5", "U1"}}));
  EXPECT_EQ(inst_.QueryValue("SELECT LA006 || LA007 FROM AJSLA"), "************************");
  EXPECT_EQ(Run("S4", {"A1"}).FieldByName("LA002").AsString(), "0001");
}

// Runs the tests once per engine and puts the engine's name into the test name in place of an
// index.
INSTANTIATE_TEST_SUITE_P(Engines, StatementSetTest,
                         ::testing::Values(EngineKind::Embedded, EngineKind::Odbc, EngineKind::OdbcDsn),
                         [](const auto& info) { return std::string(testing::EngineName(info.param)); });

}  // namespace
}  // namespace orv::db
