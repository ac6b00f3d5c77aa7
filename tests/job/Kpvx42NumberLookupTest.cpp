// The statements of the voucher-number look-up are answered from the AJSLA
// index on the embedded engine: a seek, never a scan of the table.
#include <gtest/gtest.h>

#include <string>

#include "job/Kpvx42Sql.h"
#include "orvane/db/QzADO.h"
#include "tests/support/Installation.h"

namespace orv::kpvx42 {
namespace {

AnsiString Qualified(AnsiString sql) {
  for (size_t at; (at = sql.find("$$")) != AnsiString::npos;) sql.replace(at, 2, "DEMO.dbo.");
  return sql;
}

TEST(NumberLookupPlan, EachLookupIsAnIndexSeek) {
  test::Installation inst;
  db::TQzADOConnection connection;
  connection.SetConnectionString(inst.ConnectionString());
  connection.Open();
  for (const AnsiString& sql :
       {SqlHighestLoggedNumber(SqlDialect::SqlServer), SqlNumberLogged(SqlDialect::SqlServer)}) {
    SCOPED_TRACE(sql);
    db::TQzADOQuery plan("plan", &connection);
    plan.SQL().Add("EXPLAIN QUERY PLAN " + Qualified(sql));
    for (int i = 0; i < plan.GetParamsCount(); ++i) plan.Params(i).SetAsString("JV");
    plan.Open();
    std::string details;
    for (; !plan.Eof(); plan.Next()) details += plan.FieldByName("detail").AsString() + "\n";
    EXPECT_NE(details.find("SEARCH"), std::string::npos) << details;
    EXPECT_NE(details.find("USING COVERING INDEX AJSLA_LA001_LA002"), std::string::npos) << details;
    EXPECT_EQ(details.find("SCAN"), std::string::npos) << details;
  }
}

}  // namespace
}  // namespace orv::kpvx42
