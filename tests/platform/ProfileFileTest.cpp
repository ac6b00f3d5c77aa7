/*
 * Checks how profile (INI) files are read: key look-up, integer values, listing of sections, and
 * behaviour on missing, unusual and damaged files. Each test writes its content into its own
 * scratch folder, builds a TProfileFile on that path and compares what comes back, passing a
 * default that differs from any real value where absence matters. No state is shared between
 * tests.
 */
#include "orvane/platform/ProfileFile.h"

#include <gtest/gtest.h>

#include "orvane/platform/Paths.h"
#include "tests/platform/TestFiles.h"

namespace orv {
namespace {

TEST(ProfileFileTest, WindowsLookupRules) {
  test::ScratchDir dir;
  // Blanks around names and values are dropped, and one enclosing pair of quotes is removed, so
  // ""x"" keeps its inner pair and a lone quote stays. The second header names the same section
  // once blanks and case are ignored: its repeated key loses to the first, but its new key is
  // found.
  std::string file = dir.Write("OrvaneS.ini",
                               "[DBE Setting]\r\n"
                               "MainUserName = admin \r\n"
                               "MainAlias=\"Quoted Alias\"\r\n"
                               "OneQuote=\"open\r\n"
                               "Inner=a\"b\"c\r\n"
                               "TwoPairs=\"\"x\"\"\r\n"
                               "Equals=a=b=c\r\n"
                               "Empty=\r\n"
                               "  Indented  =  yes\r\n"
                               "; Commented=1\r\n"
                               "Timeout=0300\r\n"
                               "NotNumber=12a\r\n"
                               "Signed=-5\r\n"
                               "Huge=99999999999\r\n"
                               "Hex=$1F\r\n"
                               "[ dbe setting ]\r\n"
                               "MainUserName=second section loses\r\n"
                               "Later=from second\r\n");
  TProfileFile ini(file);
  EXPECT_TRUE(ini.FileFound());
  struct Case {
    const char* section;
    const char* key;
    const char* expected;
  };
  // The default "<default>" separates a key that is absent from one that is present but empty,
  // which gives "".
  const Case kCases[] = {
      {"DBE Setting", "MainUserName", "admin"},     {"dbe SETTING", "mainusername", "admin"},
      {"DBE Setting", "MainAlias", "Quoted Alias"}, {"DBE Setting", "OneQuote", "\"open"},
      {"DBE Setting", "Inner", "a\"b\"c"},          {"DBE Setting", "TwoPairs", "\"x\""},
      {"DBE Setting", "Equals", "a=b=c"},           {"DBE Setting", "Empty", ""},
      {"DBE Setting", "Indented", "yes"},           {"DBE Setting", "; Commented", "<default>"},
      {"DBE Setting", "Commented", "<default>"},    {"DBE Setting", "Later", "from second"},
      {"DBE Setting", "Missing", "<default>"},      {"Missing Section", "MainUserName", "<default>"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.section) + "/" + c.key);
    EXPECT_EQ(ini.ReadString(c.section, c.key, "<default>"), c.expected);
  }
  struct IntCase {
    const char* key;
    int expected;
  };
  // A leading zero does not mean octal: 0300 is 300. Text that is not wholly a decimal number, is
  // empty or does not fit an int gives the default 7; 12a is not read as 12.
  const IntCase kInts[] = {{"Timeout", 300}, {"NotNumber", 7}, {"Signed", -5}, {"Huge", 7},
                           {"Hex", 7},       {"Empty", 7},     {"Missing", 7}};
  for (const IntCase& c : kInts) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(ini.ReadInteger("DBE Setting", c.key, 7), c.expected);
  }
}

TEST(ProfileFileTest, SectionValuesInFileOrder) {
  test::ScratchDir dir;
  std::string file = dir.Write("a.ini",
                               "[WorkDLLPath]\n"
                               "Path2 = \\Jobs\\B\n"
                               "Path1=\"C:\\Jobs\\A\"\n"
                               "bare line\n"
                               "[Other]\n"
                               "x=1\n");
  TProfileFile ini(file);
  TStringList lines;
  // The old entry must be gone afterwards: the call replaces the list's content and does not
  // append to it.
  lines.Add("stale");
  ini.ReadSectionValues("workdllpath", lines);
  ASSERT_EQ(lines.Count(), 3);
  EXPECT_EQ(lines[0], "Path2=\\Jobs\\B");
  EXPECT_EQ(lines[1], "Path1=C:\\Jobs\\A");
  // A line without an equals sign is listed as a key with an empty value.
  EXPECT_EQ(lines[2], "bare line=");
  // An unknown section also clears the list, so results of the previous call cannot remain.
  ini.ReadSectionValues("Nowhere", lines);
  EXPECT_TRUE(lines.Empty());
  TStringList sections;
  ini.ReadSections(sections);
  ASSERT_EQ(sections.Count(), 2);
  EXPECT_EQ(sections[1], "Other");
}

TEST(ProfileFileTest, MissingFileGivesDefaults) {
  test::ScratchDir dir;
  // The path is named but no file is written there. Construction must succeed, and each read then
  // returns its caller's default.
  TProfileFile ini(dir.File("absent.ini"));
  EXPECT_FALSE(ini.FileFound());
  EXPECT_EQ(ini.ReadString("S", "K", "def"), "def");
  EXPECT_EQ(ini.ReadInteger("S", "K", 211), 211);
  TStringList lines;
  ini.ReadSectionValues("S", lines);
  EXPECT_TRUE(lines.Empty());
  EXPECT_EQ(GetProfileString(dir.File("absent.ini"), "S", "K", "d2"), "d2");
}

// A FIFO, a device or a folder where the profile should be reads as a missing
// file, and opening it never waits for a writer.
TEST(ProfileFileTest, NonRegularFileReadsAsMissingWithoutBlocking) {
  test::ScratchDir dir;
  const std::string fifo = dir.File("OrvaneS.ini");
  // The trap offers content through the pipe, so a reader that opened it would find K and fail the
  // default check below.
  test::FifoTrap trap(fifo, "[S]\r\nK=from the pipe\r\n");
  for (const std::string& path : {fifo, std::string("/dev/zero"), dir.Path()}) {
    SCOPED_TRACE(path);
    // A reader that waited on the FIFO is released by the trap and seen by
    // ReaderBlocked below; one that read /dev/zero would never return.
    TProfileFile ini(path);
    EXPECT_FALSE(ini.FileFound());
    EXPECT_EQ(ini.ReadString("S", "K", "def"), "def");
  }
  EXPECT_FALSE(FileExists(fifo));
  // Asked after all paths have been tried, so it also covers the FileExists call on the pipe.
  EXPECT_FALSE(trap.ReaderBlocked());
}

// Every key of a section with its value; a repeated key gives its first value.
TEST(ProfileFileTest, LargeSectionValuesKeepFileOrder) {
  test::ScratchDir dir;
  std::string content = "[WorkDLLPath]\r\n";
  // Looking up each key by a search from the start of the section would cost about 50,000 * 50,000
  // / 2, or 1.25 billion comparisons.
  const int kKeys = 50000;
  for (int i = 0; i < kKeys; ++i) content += "P" + std::to_string(i) + "=folder" + std::to_string(i) + "\r\n";
  // Differs from P7 in case alone, so it counts as a repeat. It keeps its own line and spelling in
  // the list, which is why one more than kKeys is expected.
  content += "p7=repeated\r\n";
  TProfileFile ini(dir.Write("big.ini", content));
  TStringList lines;
  ini.ReadSectionValues("workdllpath", lines);
  ASSERT_EQ(lines.Count(), kKeys + 1);
  EXPECT_EQ(lines[0], "P0=folder0");
  EXPECT_EQ(lines[kKeys - 1], "P49999=folder49999");
  EXPECT_EQ(lines[kKeys], "p7=folder7");  // a repeated key gives its first value, as a look-up does
}

TEST(ProfileFileTest, MalformedFileIsReadAsFarAsItMakesSense) {
  test::ScratchDir dir;
  // Three megabytes on one line, used both as a bare line and as a value, show that line length is
  // not limited at that size.
  std::string huge(3 * 1024 * 1024, 'h');
  // The byte order mark must not become part of the first key. The NUL is added as a separate
  // string because a C literal would end at it.
  std::string content = std::string("\xEF\xBB\xBF") + "top=level\n" + "[Good]\n" + "A=1\n" + huge + "\n" +
                        "Big=" + huge + "\n" + "Stray=\x01\xfe" + std::string(1, '\0') + "z\n" + "[Broken\n" +
                        "A=must not override\n" + "Lost=gone\n" + "[Good]\n" + "B=2\n" + "[]\n" + "nameless=3\n" +
                        "C=no newline";
  std::string file = dir.Write("bad.ini", content);
  TProfileFile ini(file);
  EXPECT_EQ(ini.ReadString("Good", "A", ""), "1");
  EXPECT_EQ(ini.ReadString("Good", "B", ""), "2");
  EXPECT_EQ(ini.ReadString("Good", "Big", "").size(), huge.size());
  EXPECT_EQ(ini.ReadString("Good", "Stray", ""), std::string("\x01\xfe", 2) + std::string(1, '\0') + "z");
  // The header without a closing bracket ends the section before it, yet opens none under its own
  // name. Its keys are found neither in Good nor in Broken.
  EXPECT_EQ(ini.ReadString("Good", "Lost", "def"), "def");
  EXPECT_EQ(ini.ReadString("Broken", "Lost", "def"), "def");
  // Keys ahead of the first header belong to the section with the empty name. "[]" names that same
  // section, so C, which also lacks a final newline, is found there too.
  EXPECT_EQ(ini.ReadString("", "top", ""), "level");
  EXPECT_EQ(ini.ReadString("", "C", ""), "no newline");
}

}  // namespace
}  // namespace orv
