/*
 * Feeds SQL Server statement texts to SqlServerAdapter::Adapt and compares the rewritten text with
 * the SQLite form expected of it. The texts sit in tables, and a loop sends them through one
 * adapter that knows DEMO as its own database. Four parts of the answer are checked: the text, the
 * other databases it names, the first word in capitals and whether a table is read. Many rows
 * expect their text back unchanged, so a rewrite that reaches too far fails here just as a missing
 * one does.
 */
#include "db/SqlServerAdapter.h"

#include <gtest/gtest.h>

namespace orv::db {
namespace {

// The comparison is byte for byte, so blanks count. Dropping a hint list leaves the blanks on both
// sides of it, which is why two stand before WHERE in that row, while TOP n takes the blanks after
// it along.
struct Case {
  const char* what;
  const char* sql;
  const char* expected;
  // Databases other than the adapter's own, without repeats: the row reading OTHER.dbo.FILELIST
  // and OTHER..MSGCHT expects one entry. Rows that name DEMO expect an empty list.
  std::vector<std::string> databases;
};

// Statement texts as the framework and the job send them (qualified for the
// company database DEMO, markers already positional).
const Case kCases[] = {
    {"alias of getdate()",
     "Select TODAY=getdate()",
     "Select strftime('%Y-%m-%d %H:%M:%f','now','localtime') AS TODAY",
     {}},
    {"alias of @@version",
     " select SQLVERSION=@@version ",
     " select ('SQLite ' || sqlite_version()) AS SQLVERSION ",
     {}},
    {"audit UPDATE with a four-part column",
     "UPDATE DEMO.dbo.AJSTA SET COMPANY='C1', MODIFIER='U1', MODI_DATE='20240101120000000',  "
     "FLAG=(convert(int,DEMO.dbo.AJSTA.FLAG))%999+1,TA007=?, TA008=?, TA009=?  WHERE TA001=? AND TA002=?",
     "UPDATE main.AJSTA SET COMPANY='C1', MODIFIER='U1', MODI_DATE='20240101120000000',  "
     "FLAG=(CAST(AJSTA.FLAG AS INTEGER))%999+1,TA007=?, TA008=?, TA009=?  WHERE TA001=? AND TA002=?",
     {}},
    {"TOP n becomes LIMIT n",
     "SELECT top  1   MQ008,MQ004   FROM  DEMO.dbo.ADMMQ  WHERE  MQ001=? AND  (MQ002=?  OR  MQ002='****') "
     "order  by    MQ002 DESC",
     "SELECT MQ008,MQ004   FROM  main.ADMMQ  WHERE  MQ001=? AND  (MQ002=?  OR  MQ002='****') "
     "order  by    MQ002 DESC LIMIT 1",
     {}},
    {"TOP in a sub-select",
     "SELECT * FROM (SELECT TOP 2 A FROM T ORDER BY A) X",
     "SELECT * FROM (SELECT A FROM T ORDER BY A LIMIT 2) X",
     {}},
    {"D..T names",
     " SELECT MQ001,MQ002,MQ003 \r\n FROM DEMO..ADMMQ AS ADMMQ \r\n WHERE MQ001=? ",
     " SELECT MQ001,MQ002,MQ003 \r\n FROM main.ADMMQ AS ADMMQ \r\n WHERE MQ001=? ",
     {}},
    {"locking hints are dropped",
     " SELECT MAX(LA002) LA002  FROM DEMO.dbo.AJSLA WITH (UPDLOCK, HOLDLOCK) WHERE LA001=? ",
     " SELECT MAX(LA002) LA002  FROM main.AJSLA  WHERE LA001=? ",
     {}},
    {"a WITH that is no hint list passes",
     "WITH X AS (SELECT 1 A) SELECT A FROM X",
     "WITH X AS (SELECT 1 A) SELECT A FROM X",
     {}},
    {"FOR UPDATE is dropped", " SELECT * FROM T WHERE A=? FOR UPDATE ", " SELECT * FROM T WHERE A=?  ", {}},
    {"own name in any letter case", "SELECT * FROM demo.DBO.MOCTK", "SELECT * FROM main.MOCTK", {}},
    {"empty database name", "SELECT * FROM .dbo.MOCTK", "SELECT * FROM main.MOCTK", {}},
    {"another database is named once",
     "SELECT * FROM OTHER.dbo.FILELIST F, OTHER..MSGCHT M",
     "SELECT * FROM \"OTHER\".FILELIST F, \"OTHER\".MSGCHT M",
     {"OTHER"}},
    {"SUBSTRING",
     "LA003=SUBSTRING(TK003,1,6) AND X=substring (TK003, 1, 4)",
     "LA003=substr(TK003,1,6) AND X=substr (TK003, 1, 4)",
     {}},
    {"several aliases, nested select",
     "SELECT X=convert(int, '12'), Y=(SELECT MAX(A) FROM T), Z = A+1 FROM T",
     "SELECT CAST('12' AS INTEGER) AS X, (SELECT MAX(A) FROM T) AS Y, A+1 AS Z FROM T",
     {}},
    {"convert to other types passes",
     "SELECT convert(varchar(10), A) FROM T",
     "SELECT convert(varchar(10), A) FROM T",
     {}},
    {"literals untouched",
     "SELECT 'getdate() DEMO.dbo.X TOP 5 a=b' AS T, A FROM T",
     "SELECT 'getdate() DEMO.dbo.X TOP 5 a=b' AS T, A FROM T",
     {}},
    {"comments untouched",
     "SELECT A -- getdate() DEMO.dbo.X\r\nFROM T /* TOP 3 */",
     "SELECT A -- getdate() DEMO.dbo.X\r\nFROM T /* TOP 3 */",
     {}},
    {"comparisons are no aliases", "SELECT A FROM T WHERE A=1 AND B>=2", "SELECT A FROM T WHERE A=1 AND B>=2", {}},
    {"assignments are no aliases",
     " UPDATE DEMO.dbo.MOCTK SET TK025='Y'  WHERE TK001=? AND TK002=? ",
     " UPDATE main.MOCTK SET TK025='Y'  WHERE TK001=? AND TK002=? ",
     {}},
    {"two-part names and aliases pass",
     " SELECT A.MB004,PURMA.*, C.MB002 CMB002 FROM T A",
     " SELECT A.MB004,PURMA.*, C.MB002 CMB002 FROM T A",
     {}},
    {"Oracle forms pass",
     " SELECT ACTMA.* FROM ACTMA ACTMA  WHERE NVL(MA001,CHR(3))=NVL(?,CHR(3)) ",
     " SELECT ACTMA.* FROM ACTMA ACTMA  WHERE NVL(MA001,CHR(3))=NVL(?,CHR(3)) ",
     {}},
    {"added words go before trailing comments",
     "SELECT TOP 3 X=A -- note\r\nFROM T -- last",
     "SELECT A AS X -- note\r\nFROM T LIMIT 3 -- last",
     {}},
    {"LIMIT before a final semicolon", "SELECT TOP 1 A FROM T;", "SELECT A FROM T LIMIT 1;", {}},
    {"unbalanced text passes", "SELECT (A FROM T", "SELECT (A FROM T", {}},
};

// A row can need several rewrites at once. In "SELECT TOP 3 X=A -- note", TOP goes, X=A turns into
// A AS X ahead of the comment, and LIMIT 3 lands after T but before "-- last"; behind that comment
// it would have no effect.
TEST(SqlServerAdapter, RewritesEachConstructAndNothingElse) {
  // The whole loop shares this adapter, so a row also fails if a pending LIMIT or a database name
  // leaks over from the statement before it.
  SqlServerAdapter adapter({"DEMO"});
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    AdaptedSql a = adapter.Adapt(c.sql);
    EXPECT_EQ(a.text, c.expected);
    EXPECT_EQ(a.databases, c.databases);
  }
}

// What the ODBC engine decides by: the first word, and whether FROM occurs
// anywhere but in literals, quoted names and comments.
TEST(SqlServerAdapter, TellsTheFirstWordAndWhetherATableIsRead) {
  struct Shape {
    const char* sql;
    const char* verb;
    bool readsTables;
  };
  // FROM inside a sub-select counts as reading a table, and so does the one in DELETE. A text that
  // opens with a parenthesis has no first word, so its verb is empty.
  const Shape shapes[] = {
      {"Select TODAY=getdate()", "SELECT", false},
      {"  -- note\r\n /* x */ insert into DEMO.dbo.T(A) VALUES(?)", "INSERT", false},
      {"SELECT (SELECT count(*) from T) N", "SELECT", true},
      {"SELECT 'FROM' AS A, \"FROM\" -- FROM\n", "SELECT", false},
      {"delete FROM T", "DELETE", true},
      {"(SELECT 1)", "", false},
      {"", "", false},
  };
  SqlServerAdapter adapter({"DEMO"});
  for (const Shape& c : shapes) {
    SCOPED_TRACE(c.sql);
    AdaptedSql a = adapter.Adapt(c.sql);
    EXPECT_EQ(a.verb, c.verb);
    EXPECT_EQ(a.readsTables, c.readsTables);
  }
}

TEST(SqlServerAdapter, DoubleByteTextInLiteralsAndNamesPassesByteForByte) {
  SqlServerAdapter adapter({"DEMO"});
  // GB bytes whose second byte is a letter or '\'-like ASCII value.
  const std::string sql = "SELECT '\xB2\x41\xD5\x5C' AS X, Y=N FROM DEMO.dbo.T WHERE A='\xA4\x40'";
  // The byte 5C is a backslash right before the closing quote. The literal must still end at that
  // quote: a scanner taking the backslash for an escape would run on and miss Y=N and DEMO.dbo.T,
  // both of which are rewritten here.
  EXPECT_EQ(adapter.Adapt(sql).text, "SELECT '\xB2\x41\xD5\x5C' AS X, N AS Y FROM main.T WHERE A='\xA4\x40'");
}

}  // namespace
}  // namespace orv::db
