// Statement services: the audit rewrite, table qualification, binding by
// position, and the checks of host texts.
#include <gtest/gtest.h>

#include "framework/BaseBatchSDU.h"
#include "orvane/platform/MessageBox.h"
#include "orvane/platform/Text.h"
#include "tests/framework/ModuleProbe.h"

namespace orv::test {
namespace {

// AddAuditColumns works on the statement text alone, so no database is needed here. The $$ markers
// come through untouched, and even the FLAG expression takes the table name with its marker
// ($$T.FLAG), so that a later QualifyQuery resolves it together with the rest.
TEST(AuditRewrite, Forms) {
  struct Case {
    const char* name;
    const char* sql;
    uint8_t dbKind;
    const char* expected;
  };
  // An insert grows by five columns at the end of its column list and by five matching literals,
  // placed before the closing parenthesis of VALUES or, for a SELECT source, right before FROM. An
  // update gets its audit assignments directly after SET, ahead of its own. The comparison is
  // exact, so the odd blanks and the trimmed ends count too.
  const Case kCases[] = {
      {"insert values", "INSERT INTO $$T (A,B) VALUES (:A,:B)", 0,
       "INSERT INTO $$T (A,B,COMPANY,CREATOR,USR_GROUP,CREATE_DATE,FLAG) VALUES "
       "(:A,:B,'CO','U1','G1','20240131235959123',1)"},
      {"insert select", " INSERT INTO $$T (A,B) SELECT X,Y FROM $$S WHERE X=:X ", 0,
       "INSERT INTO $$T (A,B,COMPANY,CREATOR,USR_GROUP,CREATE_DATE,FLAG) SELECT X,Y "
       ",'CO','U1','G1','20240131235959123',1 FROM  $$S WHERE X=:X"},
      {"update on SQL Server", "UPDATE $$T SET A=:A WHERE B=:B", 0,
       "UPDATE $$T SET COMPANY='CO', MODIFIER='U1', MODI_DATE='20240131235959123',  "
       "FLAG=(convert(int,$$T.FLAG))%999+1,A=:A WHERE B=:B"},
      {"update on Oracle", "UPDATE $$T SET A=:A WHERE B=:B", 1,
       "UPDATE $$T SET COMPANY='CO', MODIFIER='U1', MODI_DATE='20240131235959123',  "
       "FLAG=MOD($$T.FLAG+1,1000), A=:A WHERE B=:B"},
      {"update without SET is left alone", "UPDATE $$T", 0, "UPDATE $$T"},
  };
  // The order is company, user, group, date and database kind. The last one is overwritten for
  // each case, since it picks the FLAG arithmetic of an update; both insert cases use kind 0.
  TAuditValues values{"CO", "U1", "G1", "20240131235959123", 0};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    values.dbKind = c.dbKind;
    EXPECT_EQ(AddAuditColumns(c.sql, values), c.expected);
  }
}

TEST(AuditRewrite, QuotesInValuesAreDoubled) {
  // The values become literals in the text and are not bound, so each quote must be doubled to
  // keep the literal closed. The group G'' ends up with four quotes inside its literal and a fifth
  // that closes it.
  TAuditValues values{"C'O", "O'Brien", "G''", "2024'", 0};
  EXPECT_EQ(AddAuditColumns("INSERT INTO T (A) VALUES (:A)", values),
            "INSERT INTO T (A,COMPANY,CREATOR,USR_GROUP,CREATE_DATE,FLAG) VALUES "
            "(:A,'C''O','O''Brien','G''''','2024''',1)");
  // The same user goes to MODIFIER here, not to CREATOR, and the group is not written at all: an
  // update leaves the columns of the creation alone.
  EXPECT_EQ(AddAuditColumns("UPDATE T SET A=1", values),
            "UPDATE T SET COMPANY='C''O', MODIFIER='O''Brien', MODI_DATE='2024''',  "
            "FLAG=(convert(int,T.FLAG))%999+1,A=1");
  // A malformed text whose lead byte stands before a quote: the quote is
  // doubled all the same (0x27 is never a trail byte), so the literal holds.
  TAuditValues malformed{"C\xB3'", "U\xA4' OR 1=1 --", "G", "D", 0};
  EXPECT_EQ(AddAuditColumns("INSERT INTO T (A) VALUES (:A)", malformed),
            "INSERT INTO T (A,COMPANY,CREATOR,USR_GROUP,CREATE_DATE,FLAG) VALUES "
            "(:A,'C\xB3''','U\xA4'' OR 1=1 --','G','D',1)");
}

class AuditedStatements : public ::testing::Test {
 protected:
  void SetUp() override {
    inst_.Exec(
        "CREATE TABLE AUD (A TEXT, B TEXT, COMPANY TEXT, CREATOR TEXT, USR_GROUP TEXT, CREATE_DATE TEXT,"
        " MODIFIER TEXT, MODI_DATE TEXT, FLAG INTEGER);"
        "CREATE TABLE SRC (X TEXT, Y TEXT);"
        "INSERT INTO SRC VALUES ('x1', 'y1');");
  }
  Row Audited() {
    return inst_
        .Query(
            "SELECT A, B, COMPANY, CREATOR, USR_GROUP, CREATE_DATE, MODIFIER, "
            "MODI_DATE, FLAG FROM AUD")
        .at(0);
  }
  Installation inst_;
};

TEST_F(AuditedStatements, RunOnTheEmbeddedEngine) {
  TdmProbe dm(inst_);
  dm.UserID = "O'Brien";
  dm.AuditDate = "20240131235959123";
  ASSERT_TRUE(dm.SetQuerySQL(dm.qryOther, "INSERT INTO $$AUD (A,B) VALUES (:A,:B)"));
  dm.QualifyQuery("qryOther");
  ASSERT_TRUE(dm.ExecQuery(dm.qryOther, Variant::ArrayOf({Variant("a1"), Variant("b1")})));
  EXPECT_EQ(Audited(),
            (Row{"a1", "b1", "CO1", "O'Brien", "GRP", "20240131235959123", std::nullopt, std::nullopt, "1"}));

  dm.AuditUser = "EDITOR";
  dm.AuditDate = "20240201000000000";
  dm.SetQuerySQL(dm.qryOther, "UPDATE $$AUD SET B=:B WHERE A=:A");
  dm.QualifyQuery("qryOther");
  ASSERT_TRUE(dm.ExecQuery(dm.qryOther, Variant::ArrayOf({Variant("b2"), Variant("a1")})));
  EXPECT_EQ(Audited(),
            (Row{"a1", "b2", "CO1", "O'Brien", "GRP", "20240131235959123", "EDITOR", "20240201000000000", "2"}));

  inst_.Exec("DELETE FROM AUD");
  dm.AuditCompany = "OTHER";
  dm.AuditGroup = "G2";
  dm.SetQuerySQL(dm.qryOther, "INSERT INTO $$AUD (A,B) SELECT X,Y FROM $$SRC");
  dm.QualifyQuery("qryOther");
  ASSERT_TRUE(dm.ExecQuery(dm.qryOther, Variant()));
  EXPECT_EQ(Audited(),
            (Row{"x1", "y1", "OTHER", "EDITOR", "G2", "20240201000000000", std::nullopt, std::nullopt, "1"}));
}

TEST_F(AuditedStatements, FlagRunsUpToNineHundredNinetyNineAndBackToOne) {
  TdmProbe dm(inst_);
  inst_.Exec("INSERT INTO AUD (A, FLAG) VALUES ('a', 1)");
  struct Case {
    int before;
    const char* after;
  };
  // The expression is FLAG % 999 + 1: 998 gives 998 + 1 = 999, and 999 gives 0 + 1 = 1, so the
  // count wraps without passing through 0.
  const Case kCases[] = {{1, "2"}, {2, "3"}, {998, "999"}, {999, "1"}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.before);
    inst_.Exec("UPDATE AUD SET FLAG=" + std::to_string(c.before));
    dm.SetQuerySQL(dm.qryOther, "UPDATE $$AUD SET B='b' WHERE A=:A");
    dm.QualifyQuery("qryOther");
    ASSERT_TRUE(dm.ExecQuery(dm.qryOther, Variant::ArrayOf({Variant("a")})));
    EXPECT_EQ(inst_.QueryValue("SELECT FLAG FROM AUD"), c.after);
  }
}

// The Oracle expression is MOD(FLAG + 1, 1000): 998 gives 999, then MOD(1000, 1000) gives 0, then
// 1. The row is not reset between the passes, so each expected value builds on the one before.
TEST_F(AuditedStatements, OracleFlagRunsUpToNineHundredNinetyNineAndOnToZero) {
  TdmProbe dm(inst_, 1);
  dm.DatabaseName = "";  // the embedded engine knows no Oracle schema prefix
  inst_.Exec("INSERT INTO AUD (A, FLAG) VALUES ('a', 998)");
  for (const char* expected : {"999", "0", "1"}) {
    SCOPED_TRACE(expected);
    dm.SetQuerySQL(dm.qryOther, "UPDATE $$AUD SET B='b' WHERE A=:A");
    dm.QualifyQuery("qryOther");
    ASSERT_TRUE(dm.ExecQuery(dm.qryOther, Variant::ArrayOf({Variant("a")})));
    EXPECT_EQ(inst_.QueryValue("SELECT FLAG FROM AUD"), expected);
  }
}

// No AuditDate is set here, so the date in the row has to come from the server's clock. Its 17
// characters are eight for the day, six for the time and three for the milliseconds.
TEST_F(AuditedStatements, ServerTimeIsTheAuditDate) {
  TdmProbe dm(inst_);
  const AnsiString stamp = dm.GetServerTime();
  ASSERT_EQ(stamp.size(), 17u);
  dm.SetQuerySQL(dm.qryOther, "INSERT INTO $$AUD (A) VALUES (:A)");
  dm.QualifyQuery("qryOther");
  dm.ExecQuery(dm.qryOther, Variant::ArrayOf({Variant("a")}));
  const std::string written = Audited()[5].value_or("");
  ASSERT_EQ(written.size(), 17u);
  // Only the day is compared, because the clock may move on between the two readings.
  EXPECT_EQ(written.substr(0, 8), stamp.substr(0, 8));
}

// Without QualifyQuery the $$ markers stay in place. The list of lines ends each line with CR LF
// when it is read as one text, hence the added line break in the expected value.
TEST_F(AuditedStatements, SwitchedOffTextIsStoredUnchanged) {
  TdmProbe dm(inst_);
  dm.AddAuditColumns = false;
  for (const char* sql : {"INSERT INTO $$AUD (A) VALUES (:A)", "UPDATE $$AUD SET A=:A WHERE B=:B"}) {
    SCOPED_TRACE(sql);
    dm.SetQuerySQL(dm.qryOther, sql);
    EXPECT_EQ(dm.qryOther.SQL().Text(), std::string(sql) + "\r\n");
  }
}

// The audit values are literals in the text, so the statement still has just its own two
// parameters. One value is too few and an empty Variant counts as none, which makes two messages.
// The answerer has to exist before the calls, since it is what records the message boxes.
TEST_F(AuditedStatements, TooFewValuesShowTheMessageAndRunNothing) {
  TdmProbe dm(inst_);
  TScriptedAnswerer answerer;
  dm.SetQuerySQL(dm.qryOther, "INSERT INTO $$AUD (A,B) VALUES (:A,:B)");
  dm.QualifyQuery("qryOther");
  EXPECT_FALSE(dm.ExecQuery(dm.qryOther, Variant::ArrayOf({Variant("only one")})));
  EXPECT_FALSE(dm.ExecQuery(dm.qryOther, Variant()));
  ASSERT_EQ(answerer.Count(), 2);
  EXPECT_EQ(answerer.Messages()[0].text, SysText("注意 !! Sql 参数值传不够 ....."));
  EXPECT_EQ(inst_.Count("AUD"), 0);
  // Surplus values are ignored.
  EXPECT_TRUE(dm.ExecQuery(dm.qryOther, Variant::ArrayOf({Variant("a"), Variant("b"), Variant("c")})));
  EXPECT_EQ(inst_.Count("AUD"), 1);
}

// The columns of TYPED have no declared type, so SQLite converts nothing on storing and typeof
// reports the type that was bound.
TEST_F(AuditedStatements, ValuesBindByTheirType) {
  TdmProbe dm(inst_);
  dm.AddAuditColumns = false;
  inst_.Exec("CREATE TABLE TYPED (I, F, D, S)");
  dm.SetQuerySQL(dm.qryOther, "INSERT INTO $$TYPED (I, F, D, S) VALUES (:I, :F, :D, :S)");
  dm.QualifyQuery("qryOther");
  ASSERT_TRUE(dm.ExecQuery(dm.qryOther, Variant::ArrayOf({Variant(int32_t{42}), Variant(2.5),
                                                          Variant::FromDate(45000.0), Variant(int16_t{7})})));
  const Row row = inst_.Query("SELECT typeof(I), typeof(F), I, F, S FROM TYPED").at(0);
  EXPECT_EQ(row[0], "integer");
  EXPECT_EQ(row[1], "real");
  EXPECT_EQ(row[2], "42");
  EXPECT_EQ(row[3], "2.5");
  EXPECT_EQ(row[4], "7");
  // A SELECT is opened and stands on its first row.
  dm.SetQuerySQL(dm.qryOther, "SELECT I FROM $$TYPED WHERE S=:S");
  dm.QualifyQuery("qryOther");
  ASSERT_TRUE(dm.ExecQuery(dm.qryOther, Variant::ArrayOf({Variant(int32_t{7})})));
  EXPECT_TRUE(dm.qryOther.Active());
  EXPECT_EQ(dm.qryOther.FieldByName("I").AsInteger(), 42);
}

// Every kind of value binds by its own type: whole numbers as integers,
// floating and currency values as reals, anything else as its text.
TEST_F(AuditedStatements, EachVariantTypeBindsAsItsKind) {
  TdmProbe dm(inst_);
  dm.AddAuditColumns = false;
  inst_.Exec("CREATE TABLE ONE (V)");
  struct Case {
    const char* name;
    Variant value;
    const char* type;  // SQLite's storage class of the bound value
    const char* text;
  };
  // The column V is untyped for the same reason: with a numeric type, the text 0042 would be
  // stored as the number 42 and the case would prove nothing.
  const Case kCases[] = {
      {"16-bit integer", Variant(int16_t{-7}), "integer", "-7"},
      {"32-bit integer", Variant(int32_t{2000000000}), "integer", "2000000000"},
      {"byte", Variant(uint8_t{255}), "integer", "255"},
      {"double", Variant(0.125), "real", "0.125"},
      {"single", Variant::FromSingle(1.5f), "real", "1.5"},
      {"currency", Variant::FromCurrency(12.3456), "real", "12.3456"},
      {"text of digits stays text", Variant("0042"), "text", "0042"},
      {"boolean as its text", Variant(true), "text", "True"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    inst_.Exec("DELETE FROM ONE");
    dm.SetQuerySQL(dm.qryOther, "INSERT INTO $$ONE (V) VALUES (:V)");
    dm.QualifyQuery("qryOther");
    ASSERT_TRUE(dm.ExecQuery(dm.qryOther, Variant::ArrayOf({c.value})));
    EXPECT_EQ(inst_.Query("SELECT typeof(V), V FROM ONE").at(0), (Row{c.type, c.text}));
  }
  // A date binds as a date-time: read back as a date, it is the same day and time.
  inst_.Exec("DELETE FROM ONE");
  dm.SetQuerySQL(dm.qryOther, "INSERT INTO $$ONE (V) VALUES (:V)");
  dm.QualifyQuery("qryOther");
  const double when = 45000.5;  // 2023-03-15 12:00
  ASSERT_TRUE(dm.ExecQuery(dm.qryOther, Variant::ArrayOf({Variant::FromDate(when)})));
  // The table was emptied before the insert, so the first row read here is the date and not the
  // last case of the loop.
  dm.SetQuerySQL(dm.qryOther, "SELECT V FROM $$ONE");
  dm.QualifyQuery("qryOther");
  ASSERT_TRUE(dm.ExecQuery(dm.qryOther, Variant()));
  EXPECT_DOUBLE_EQ(dm.qryOther.FieldByName("V").AsDateTime(), when);
}

// The name picks the queries regardless of case, "all" takes both of them, and an unknown name
// changes nothing. Kind 0 puts the database and .dbo. before the table, even when the database is
// empty; kind 1 puts the database and a dot, or nothing if it is empty.
TEST(QualifyQuery, QualifiersByDatabaseKind) {
  Installation inst;
  struct Case {
    uint8_t dbKind;
    const char* database;
    const char* name;
    const char* mainText;   // qryMain after the call
    const char* otherText;  // qryOther after the call
  };
  const Case kCases[] = {
      {0, "DEMO", "qryMain", "SELECT * FROM DEMO.dbo.T\r\n", " SELECT * FROM $$U \r\n"},
      {0, "DEMO", "all", "SELECT * FROM DEMO.dbo.T\r\n", "SELECT * FROM DEMO.dbo.U\r\n"},
      {0, "", "QRYMAIN", "SELECT * FROM .dbo.T\r\n", " SELECT * FROM $$U \r\n"},
      {1, "DEMO", "All", "SELECT * FROM DEMO.T\r\n", "SELECT * FROM DEMO.U\r\n"},
      {1, "", "All", "SELECT * FROM T\r\n", "SELECT * FROM U\r\n"},
      {0, "DEMO", "qryNone", " SELECT * FROM $$T \r\n", " SELECT * FROM $$U \r\n"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.name) + " kind " + std::to_string(c.dbKind));
    TdmProbe dm(inst, c.dbKind);
    dm.DatabaseName = c.database;
    // Both texts start and end with a blank on purpose: a qualified text is trimmed, so the blanks
    // also show which query was left alone.
    dm.qryMain.SQL().SetText(" SELECT * FROM $$T ");
    dm.qryOther.SQL().SetText(" SELECT * FROM $$U ");
    dm.QualifyQuery(c.name);
    EXPECT_EQ(dm.qryMain.SQL().Text(), c.mainText);
    EXPECT_EQ(dm.qryOther.SQL().Text(), c.otherText);
  }
}

// The qualifier is passed in here instead of coming from DatabaseName. One made of blanks counts
// as empty and just removes the marker, without a leading .dbo. as in QualifyQuery. Each line is
// trimmed on its own, so the indent of the second line goes as well.
TEST(QualifyQuery, LinesWithAnEmptyQualifierLoseTheMarker) {
  Installation inst;
  TdmProbe dm(inst);
  dm.qryMsg.SQL().SetText(" Select MSG from $$MSGCHT\r\n WHERE TYPE=:IDType ");
  dm.QualifyQueryLines("qryMsg", "  ");
  EXPECT_EQ(dm.qryMsg.SQL().Text(), "Select MSG from MSGCHT\r\nWHERE TYPE=:IDType\r\n");
  dm.qryMsg.SQL().SetText("from $$A");
  dm.QualifyQueryLines("qryMsg", "DB2");
  EXPECT_EQ(dm.qryMsg.SQL().Text(), "from DB2.dbo.A\r\n");
}

TEST(HostTexts, FileNameParts) {
  struct Case {
    std::string in;
    std::string out;
  };
  const std::string gb = SysText("批处理");
  const Case kCases[] = {
      {"Q001", "Q001"},
      {"../x", "__x"},
      {"a/b\\c", "a_b_c"},
      {"..", "_"},
      {"a.b", "a.b"},
      {"x\ty", "x_y"},
      {gb, gb},
      {"\xB3\x5C", "\xB3\x5C"},  // the second byte of a double-byte character is no separator
      // 0x2F and 0x2E are never trail bytes: a lead byte does not shield them.
      {"\xB3/..\xB3/x", "\xB3__\xB3_x"},
      {"\xB3/", "\xB3_"},
      {"\xFE\x7F/", "\xFE\x7F_"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(SafeFileNamePart(c.in), c.out);
  }
}

TEST(HostTexts, DatabaseNames) {
  struct Case {
    std::string name;
    bool plain;
  };
  const Case kCases[] = {
      {"DEMO", true},      {"", true},        {"Co_01#$@", true}, {SysText("公司"), true},
      {"DEMO.dbo", false}, {"DE MO", false},  {"D'X", false},     {"D;DROP", false},
      {"[DEMO]", false},   {"DEMO--", false}, {"\xB0", false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(IsPlainDatabaseName(c.name), c.plain);
  }
}

// The statement kind is read from the lines without joining them all; the
// word is the same as that of the whole text.
TEST(FirstWord, OfLinesIsThatOfTheWholeText) {
  // No expected word is listed, since the function for the whole text is the yardstick. The cases
  // cover what could set the two apart: leading empty lines, a leading control byte, a word that
  // goes on over a line end, blanks only and no lines at all.
  const std::vector<std::vector<AnsiString>> kCases = {
      {" select MA001 from T"},
      {"", "  \t", "Select", "MA001 FROM T"},  // the word runs on across the line break
      {"\x01update$$T SET A=1"},
      {"INSERT"},
      {"   "},
      {},
      {" SELECT", " FROM T "},
  };
  for (const auto& lines : kCases) {
    TStringList list;
    for (const auto& l : lines) list.Add(l);
    SCOPED_TRACE(list.Text());
    EXPECT_EQ(FirstWordUpperOfLines(list), FirstWordUpper(list.Text()));
  }
  // Leading blanks are dropped and the next blank ends the word, but a line break does not. So the
  // word runs from select through CR LF to x and stops before y.
  EXPECT_EQ(FirstWordUpper("  select\r\nx y"), "SELECT\r\nX");
  EXPECT_EQ(FirstWordUpper(" Insert "), "INSERT");
}

}  // namespace
}  // namespace orv::test
