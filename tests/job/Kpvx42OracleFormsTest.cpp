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
  for (size_t at; (at = sql.find("$$")) != AnsiString::npos;) sql.erase(at, 2);
  return sql;
}

class OracleForms : public ::testing::Test {
 protected:
  void SetUp() override {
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
    for (size_t i = 0; i < values.size(); ++i) query.Params(static_cast<int>(i)).SetValue(values[i]);
    query.Open();
    return query.RecordCount();
  }

  test::Installation inst;
  db::TQzADOConnection connection;
};

TEST_F(OracleForms, NullKeysMatchOnlyInTheOracleForm) {
  const Variant null = Variant::Null();
  struct Case {
    const char* name;
    AnsiString (*sql)(SqlDialect);
    std::vector<Variant> values;
    int oracleRows;
    int sqlServerRows;
  };
  const Case kCases[] = {
      {"line with a null account",
       SqlSelectAJSTB,
       {Variant("JV"), Variant("0001"), Variant(int32_t{1}), null, Variant("5901"), Variant("R1")},
       1,
       0},
      {"line with an account",
       SqlSelectAJSTB,
       {Variant("JV"), Variant("0001"), Variant(int32_t{1}), Variant("1401"), Variant("5901"), Variant("R1")},
       1,
       1},
      {"other side",
       SqlSelectAJSTB,
       {Variant("JV"), Variant("0001"), Variant(int32_t{-1}), Variant("1401"), Variant("5901"), Variant("R1")},
       0,
       0},
      {"receipt with a null FLAG", SqlFlagCheck, {Variant("5901"), Variant("R1"), null}, 1, 0},
      {"receipt with FLAG 3", SqlFlagCheck, {Variant("5901"), Variant("R2"), Variant(int32_t{3})}, 1, 1},
      {"changed receipt", SqlFlagCheck, {Variant("5901"), Variant("R2"), Variant(int32_t{2})}, 0, 0},
      {"account", SqlAccountLookup, {Variant("1401")}, 1, 1},
      {"voucher header", SqlSelectAJSTA, {Variant("JV"), Variant("0001")}, 0, 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Rows(c.sql(SqlDialect::Oracle), c.values), c.oracleRows);
    EXPECT_EQ(Rows(c.sql(SqlDialect::SqlServer), c.values), c.sqlServerRows);
  }
}

TEST_F(OracleForms, HighestNumberOfANullVoucherType) {
  db::TQzADOQuery query("q", &connection);
  query.SQL().Add(Unqualified(SqlHighestLoggedNumber(SqlDialect::Oracle)));
  query.Params(0).SetValue(Variant::Null());
  query.Open();
  EXPECT_EQ(query.FieldByName("LA002").AsString(), "0042");
}

}  // namespace
}  // namespace orv::kpvx42
