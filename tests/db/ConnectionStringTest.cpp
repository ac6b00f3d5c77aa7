/*
 * Checks how a connection string is split into keys and values, and how time-outs are read from it
 * with a fallback.
 */
#include "db/ConnectionString.h"

#include <gtest/gtest.h>

namespace orv::db {
namespace {

TEST(ConnectionString, ReadsTheProfileFormWithItsQuotedExtendedProperties) {
  ConnectionString cs(
      "Provider=SQLOLEDB.1;Password=p;w;Persist Security Info=True;User ID=sa;Initial Catalog=DEMO;"
      "Data Source=sqlite:/tmp/x;Auto Translate=False;Connect Timeout=300;"
      "Extended Properties=\"Command Timeout=3000\"");
  EXPECT_EQ(cs.Get("provider"), "SQLOLEDB.1");
  EXPECT_EQ(cs.Get("user id"), "sa");
  EXPECT_EQ(cs.Get("Initial Catalog"), "DEMO");
  EXPECT_EQ(cs.Get("Data Source"), "sqlite:/tmp/x");
  EXPECT_EQ(cs.GetSeconds("Connect Timeout", 0), 300);
  EXPECT_EQ(cs.Get("Extended Properties"), "Command Timeout=3000");
  // Extended Properties holds a connection string of its own, and the command time-out is found
  // inside it; another test gives the key at the top level.
  EXPECT_EQ(CommandTimeoutOf(cs, 0), 3000);
  // The template inserts values verbatim: a ';' in the password ends it there.
  EXPECT_EQ(cs.Get("Password"), "p");
}

struct Case {
  const char* text;
  const char* key;
  const char* value;
};

// Unquoted values lose their outer blanks. Inside quotes a doubled quote stands for one, so
// 'x;y''z' reads x;y'z, and a missing closing quote takes the rest of the text.
const Case kCases[] = {
    {"A=1;B= two ;C=3", "B", "two"},
    {"A='x;y''z';B=2", "A", "x;y'z"},
    {"A=\"say \"\"hi\"\"\";B=2", "A", "say \"hi\""},
    {"A=\"unterminated;B=2", "A", "unterminated;B=2"},
    {";;A=1;;", "A", "1"},
    {"A=1", "missing", ""},
    {"A=", "A", ""},
};

TEST(ConnectionString, KeysIgnoreCaseAndQuotesProtectSeparators) {
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ConnectionString(c.text).Get(c.key), c.value);
  }
}

TEST(ConnectionString, TimeoutsFallBackWhenMissingOrNotNumbers) {
  // abc is not a number, so the caller's 15 comes back; 007 below is one, and reads as decimal 7.
  EXPECT_EQ(ConnectionString("Connect Timeout=abc").GetSeconds("Connect Timeout", 15), 15);
  EXPECT_EQ(ConnectionString("").GetSeconds("Connect Timeout", 15), 15);
  EXPECT_EQ(ConnectionString("Connect Timeout=007").GetSeconds("Connect Timeout", 15), 7);
  EXPECT_EQ(CommandTimeoutOf(ConnectionString("Command Timeout=9"), 0), 9);
  EXPECT_EQ(CommandTimeoutOf(ConnectionString("X=1"), 42), 42);
}

}  // namespace
}  // namespace orv::db
