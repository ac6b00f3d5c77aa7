// The Oracle forms of the job's key lookups: a null key matches a null
// parameter, where the SQL Server forms match nothing. Run on the embedded
// engine, which has NVL and CHR.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "job/Kpvx42Sql.h"
#include "orvane/db/QzADO.h"
#include "tests/support/Installation.h"

namespace orv::kpvx42 {
namespace {

// The statement with the table marker removed (an Oracle run without a schema name).
AnsiString Unqualified(AnsiString sql) {
  // The search restarts from the front after each erase and ends because the text gets two
  // characters shorter per pass: "$$MOCTK" becomes "MOCTK".
  for (size_t at; (at = sql.find("$$")) != AnsiString::npos;) sql.erase(at, 2);
  return sql;
}

class OracleForms : public ::testing::Test {
 protected:
  void SetUp() override {
    // The two AJSTB lines share side and receipt and differ in TB005, so the account decides which
    // one is found. No AJSTA row is inserted, hence the voucher header case expects 0 in both
    // dialects.
    inst.Exec(
        "INSERT INTO AJSTB (TB001, TB002, TB003, TB004, TB005, TB013, TB014) VALUES "
        "('JV', '0001', '0010', 1, NULL, '5901', 'R1'), ('JV', '0001', '0020', 1, '1401', '5901', 'R1');"
        "INSERT INTO MOCTK (TK001, TK002, TK025, FLAG) VALUES ('5901', 'R1', 'N', NULL), ('5901', 'R2', 'N', 3);"
        "INSERT INTO AJSLA (LA001, LA002) VALUES ('JV', '0007'), (NULL, '0042');"
        "INSERT INTO ACTMA (MA001) VALUES ('1401');");
    connection.SetConnectionString(inst.ConnectionString());
    connection.Open();
  }

  // Rows the statement returns for the values.
  int Rows(const AnsiString& sql, const std::vector<Variant>& values) {
    db::TQzADOQuery query("q", &connection);
    query.SQL().Add(Unqualified(sql));
    // Values are bound by position, so each list must follow the order of the parameters in its
    // statement.
    for (size_t i = 0; i < values.size(); ++i) query.Params(static_cast<int>(i)).SetValue(values[i]);
    query.Open();
    return query.RecordCount();
  }

  // Must stay declared before the connection: members are destroyed in reverse order, so the
  // connection goes before the installation it was opened on.
  test::Installation inst;
  db::TQzADOConnection connection;
};

TEST_F(OracleForms, NullKeysMatchOnlyInTheOracleForm) {
  const Variant null = Variant::Null();
  // Each edition's forms (the two name the columns their rules read).
  using Form = AnsiString (*)(SqlDialect, Edition);
  const Form candidates = SqlSelectAJSTB;
  const Form account = SqlAccountLookup;
  // A lambda without captures converts to the plain function pointer Form. These two drop the
  // edition, so both passes of the edition loop run the same statement for them.
  const Form flagCheck = [](SqlDialect d, Edition) { return SqlFlagCheck(d); };
  const Form header = [](SqlDialect d, Edition) { return SqlSelectAJSTA(d); };
  struct Case {
    const char* name;
    Form sql;
    std::vector<Variant> values;
    int oracleRows;
    int sqlServerRows;
  };
  const Case kCases[] = {
      {"line with a null account",
       candidates,
       {Variant("JV"), Variant("0001"), Variant(int32_t{1}), null, Variant("5901"), Variant("R1")},
       1,
       0},
      {"line with an account",
       candidates,
       {Variant("JV"), Variant("0001"), Variant(int32_t{1}), Variant("1401"), Variant("5901"), Variant("R1")},
       1,
       1},
      {"other side",
       candidates,
       {Variant("JV"), Variant("0001"), Variant(int32_t{-1}), Variant("1401"), Variant("5901"), Variant("R1")},
       0,
       0},
      {"receipt with a null FLAG", flagCheck, {Variant("5901"), Variant("R1"), null}, 1, 0},
      {"receipt with FLAG 3", flagCheck, {Variant("5901"), Variant("R2"), Variant(int32_t{3})}, 1, 1},
      {"changed receipt", flagCheck, {Variant("5901"), Variant("R2"), Variant(int32_t{2})}, 0, 0},
      {"account", account, {Variant("1401")}, 1, 1},
      {"voucher header", header, {Variant("JV"), Variant("0001")}, 0, 0},
  };
  for (Edition edition : {Edition::Ado, Edition::Bde}) {
    for (const Case& c : kCases) {
      SCOPED_TRACE(std::string(c.name) + (edition == Edition::Bde ? ", BDE edition" : ", current edition"));
      // Both dialects run against the same rows with the same values, so a difference in count
      // comes from the statement text. In SQL a plain comparison with NULL is not true, which
      // gives the 0 for SQL Server.
      EXPECT_EQ(Rows(c.sql(SqlDialect::Oracle, edition), c.values), c.oracleRows);
      EXPECT_EQ(Rows(c.sql(SqlDialect::SqlServer, edition), c.values), c.sqlServerRows);
    }
  }
}

TEST_F(OracleForms, HighestNumberOfANullVoucherType) {
  db::TQzADOQuery query("q", &connection);
  query.SQL().Add(Unqualified(SqlHighestLoggedNumber(SqlDialect::Oracle)));
  // A null is bound, not an empty string. The expected 0042 is the number seeded with a null
  // LA001, while 0007 belongs to JV.
  query.Params(0).SetValue(Variant::Null());
  query.Open();
  EXPECT_EQ(query.FieldByName("LA002").AsString(), "0042");
}

}  // namespace
}  // namespace orv::kpvx42
