#include "db/ParamParser.h"

#include <gtest/gtest.h>

namespace orv::db {
namespace {

struct Case {
  const char* sql;
  std::vector<std::string> names;
  const char* text;
  std::vector<int> markers;
};

const Case kCases[] = {
    {" Select TYPE as IDTYPE, ID as IDCODE, MSG as MSG from MSGCHT\r\n WHERE TYPE=:IDType and ID=:IDCode\r\n",
     {"IDType", "IDCode"},
     " Select TYPE as IDTYPE, ID as IDCODE, MSG as MSG from MSGCHT\r\n WHERE TYPE=? and ID=?\r\n",
     {0, 1}},
    // A repeated name (any letter case) is one parameter, bound at every marker.
    {"SELECT * FROM T WHERE A=:X OR B=:y OR C=:x", {"X", "y"}, "SELECT * FROM T WHERE A=? OR B=? OR C=?", {0, 1, 0}},
    // Literals, quoted names and comments are text.
    {"SELECT '12:30', ':NOT' FROM T WHERE A=:A", {"A"}, "SELECT '12:30', ':NOT' FROM T WHERE A=?", {0}},
    {"SELECT 'it''s :X' FROM T WHERE A=:B", {"B"}, "SELECT 'it''s :X' FROM T WHERE A=?", {0}},
    {"SELECT \"a:b\", [c:d] FROM T", {}, "SELECT \"a:b\", [c:d] FROM T", {}},
    {"SELECT A -- where :X\r\nFROM T WHERE B=:B", {"B"}, "SELECT A -- where :X\r\nFROM T WHERE B=?", {0}},
    {"SELECT /* :X\r\n :Y */ A FROM T WHERE B=:B", {"B"}, "SELECT /* :X\r\n :Y */ A FROM T WHERE B=?", {0}},
    // "::" is no marker; a lone colon neither.
    {"SELECT a::b, c : d FROM T", {}, "SELECT a::b, c : d FROM T", {}},
    // Names of letters, digits and underscores; the name ends at anything else.
    {"VALUES(:TB001,:TB_2, :3)", {"TB001", "TB_2", "3"}, "VALUES(?,?, ?)", {0, 1, 2}},
    // An unterminated literal swallows the rest of the text.
    {"SELECT 'abc :X", {}, "SELECT 'abc :X", {}},
};

TEST(ParamParser, MarkersBecomePositionalInOrderOfFirstAppearance) {
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.sql);
    ParsedStatement p = ParseParameters(c.sql);
    EXPECT_EQ(p.names, c.names);
    EXPECT_EQ(p.text, c.text);
    EXPECT_EQ(p.markers, c.markers);
  }
}

}  // namespace
}  // namespace orv::db
