// The HTML run log: the page byte for byte, when it appears, where it goes,
// and the streaming store behind it.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <csignal>

#include <fstream>

#include "framework/RunLog.h"
#include "orvane/platform/OleDate.h"
#include "tests/framework/FwRunner.h"

namespace orv::test {
namespace {

namespace fs = std::filesystem;

const std::string kRule(69, '=');

std::string Page(const std::string& dateTime, const std::vector<std::string>& runLines, const std::string& result,
                 const std::string& homePage) {
  std::vector<std::string> lines = {
      "<HTML>",
      "<HEAD><META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=GBK\"></HEAD>",
      "<BODY>",
      "<BODY BGCOLOR=\"#FFFFFF\" TEXT=\"#0000FF\" BACKGROUND=\"rightbg.gif\">",
      "<FONT SIZE=3>",
      "<PRE>",
      "LogFile of FwTest User :USER1 DateTime: " + dateTime,
      kRule};
  lines.insert(lines.end(), runLines.begin(), runLines.end());
  std::vector<std::string> tail = {
      kRule,
      result,
      "</PRE>",
      "<CENTER>",
      "<A HREF=\"" + homePage + "\"><IMG SRC=\"logos64.gif\" ALT=\"Velmora\" border=0></A>",
      "</CENTER>",
      "</BODY>",
      "</HTML>"};
  lines.insert(lines.end(), tail.begin(), tail.end());
  return CrLfLines(lines);
}

// The date and time of line 6, checked to be a real local time near now.
std::string DateTimeOf(const std::string& page) {
  const std::string marker = " DateTime: ";
  size_t at = page.find(marker);
  if (at == std::string::npos) return {};
  size_t end = page.find("\r\n", at);
  std::string text = page.substr(at + marker.size(), end - at - marker.size());
  double when = 0;
  EXPECT_TRUE(TryParseDateText(text, when)) << text;
  EXPECT_LT(std::abs(when - NowOle()), 1.0 / 24);
  return text;
}

TEST(RunLogPage, ByteForByte) {
  struct Case {
    const char* webPage;  // nullptr: key absent
    const char* expected;
  };
  const Case kCases[] = {
      {nullptr, "http://www.velmora.com/"},
      {"   ", "http://www.velmora.com/"},
      {" http://intranet.example/batch ", "http://intranet.example/batch"},
      // Escaped inside the attribute: the value cannot end the link.
      {"http://x.example/?a=1&b=\"><script>", "http://x.example/?a=1&amp;b=&quot;&gt;&lt;script&gt;"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.webPage ? c.webPage : "<absent>");
    Installation inst;
    if (c.webPage) inst.SetServerProfileValue("BATCH Setting", "WEBPAGE", c.webPage);
    TFwRunner runner(inst);
    runner.SetRecords({{"a", "ok"}, {"b", "raise"}});
    RunResult r = runner.Run({});
    const std::string page = ReadFileBytes(inst.LogDir() / "Q1T1.htm");
    EXPECT_EQ(page, Page(DateTimeOf(page), {"Commit !!", "RollBack !!"}, r.text, c.expected));
    EXPECT_EQ(r.text, "Commits: 1 Records, RollBacks: 1 Records; ");
  }
}

TEST(RunLogPage, SwitchedOffByTheSecondToLastOption) {
  struct Case {
    const char* option;
    bool page;
  };
  const Case kCases[] = {{"N", false}, {"  N ", false}, {"n", true}, {"Y", true}, {"", true}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.option);
    Installation inst;
    TFwRunner runner(inst);
    runner.SetRecords({{"a", "ok"}});
    RunSpec spec;
    spec.log = c.option;
    RunResult r = runner.Run(spec);
    EXPECT_EQ(fs::exists(inst.LogDir() / "Q1T1.htm"), c.page);
    EXPECT_EQ(r.text, "Commits: 1 Records, RollBacks: 0 Records; ");
  }
}

TEST(RunLogPage, UnwritableFolderIsReported) {
  Installation inst;
  const fs::path blocker = inst.Dir() / "blocker";
  std::ofstream(blocker) << "a file where a folder should be";
  inst.SetServerProfileValue("BATCH Setting", "BATCHPath", (blocker / "log").string() + "/");
  TFwRunner runner(inst);
  runner.SetRecords({{"a", "ok"}});
  RunResult r = runner.Run({});
  EXPECT_EQ(r.text, "Commits: 1 Records, RollBacks: 0 Records; Write To LogFile Error!!; ");
  EXPECT_EQ(r.code, "E;-1; E;-1; ");
}

TEST(RunLogPage, MissingFolderIsCreated) {
  Installation inst;
  const fs::path folder = inst.Dir() / "new" / "logs";
  inst.SetServerProfileValue("BATCH Setting", "BATCHPath", folder.string());  // no separator at the end
  TFwRunner runner(inst);
  runner.SetRecords({{"a", "ok"}});
  EXPECT_EQ(runner.Run({}).text, "Commits: 1 Records, RollBacks: 0 Records; ");
  EXPECT_TRUE(fs::is_regular_file(folder / "Q1T1.htm"));
}

// The page goes to the log folder as it is when the run ends, also when the
// job chose another one after the log was opened.
TEST(RunLogPage, FolderChosenByTheJobAfterTheLogWasOpened) {
  Installation inst;
  TFwRunner runner(inst);
  runner.SetRecords({{"a", "ok"}});
  RunSpec spec;
  spec.flags = "own-logdir";
  EXPECT_EQ(runner.Run(spec).text, "Commits: 1 Records, RollBacks: 0 Records; ");
  EXPECT_TRUE(fs::is_regular_file(inst.LogDir() / "own" / "Q1T1.htm"));
  EXPECT_FALSE(fs::exists(inst.LogDir() / "Q1T1.htm"));
}

TEST(RunLogPage, HostTextsStayInsideTheLogFolder) {
  struct Case {
    const char* queue;
    const char* tag;
  };
  const Case kCases[] = {{"../q", "../../t"}, {"..", ".."}, {"a/b", "c\\d"}, {"/etc/x", ""}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.queue) + " " + c.tag);
    Installation inst;
    TFwRunner runner(inst);
    runner.SetRecords({{"a", "ok"}});
    RunSpec spec;
    spec.queue = c.queue;
    spec.tag = c.tag;
    EXPECT_EQ(runner.Run(spec).text, "Commits: 1 Records, RollBacks: 0 Records; ");
    std::vector<fs::path> pages;
    for (const auto& entry : fs::directory_iterator(inst.LogDir())) pages.push_back(entry.path());
    ASSERT_EQ(pages.size(), 1u);
    const std::string name = pages[0].filename().string();
    EXPECT_EQ(name.find(".."), std::string::npos) << name;
    EXPECT_EQ(name.substr(name.size() - 4), ".htm");
    for (const auto& entry : fs::directory_iterator(inst.Dir()))
      EXPECT_NE(entry.path().extension(), ".htm") << entry.path();
  }
}

TEST(RunLogPage, SecondRunReplacesThePage) {
  Installation inst;
  TFwRunner runner(inst);
  runner.SetRecords({{"a", "raise"}});
  runner.Run({});
  runner.SetRecords({{"a", "ok"}});
  RunResult r = runner.Run({});
  const std::string page = ReadFileBytes(inst.LogDir() / "Q1T1.htm");
  EXPECT_EQ(page, Page(DateTimeOf(page), {"Commit !!"}, r.text, "http://www.velmora.com/"));
}

// The store behind LogLines: lines beyond the memory limit go to a spill file
// that never outlives the log, and the saved page is the same either way.
TEST(RunLogStore, SpillsAndSavesTheSameContent) {
  Installation inst;
  const fs::path folder = inst.LogDir();
  std::vector<std::string> expected;
  {
    TRunLog log(folder, 256);
    for (int i = 0; i < 500; ++i) {
      expected.push_back("line " + std::to_string(i));
      log.Add(expected.back());
    }
    EXPECT_EQ(log.Count(), 500);
    // The spill file has no name: nothing of it shows in the folder.
    EXPECT_TRUE(fs::is_empty(folder));
    ASSERT_TRUE(log.Save(folder / "page.htm"));
  }
  EXPECT_EQ(ReadFileBytes(folder / "page.htm"), CrLfLines(expected));
  int files = 0;
  for (const auto& entry : fs::directory_iterator(folder)) files += entry.is_regular_file();
  EXPECT_EQ(files, 1);
}

// A run that is killed while its log spills leaves no file behind (killed
// runs once left a ".runlog-" file each in the log folder for good).
TEST(RunLogStore, KilledRunLeavesNoSpillFile) {
  Installation inst;
  const fs::path folder = inst.LogDir();
  const fs::path temp = inst.Dir() / "tmp";
  fs::create_directories(temp);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    setenv("TMPDIR", temp.c_str(), 1);
    TRunLog inFolder(folder, 64);
    TRunLog inTemp(folder / "missing", 64);
    for (int i = 0; i < 1000; ++i) {
      inFolder.Add("a line that goes to the spill file");
      inTemp.Add("a line that goes to the spill file");
    }
    raise(SIGKILL);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_TRUE(fs::is_empty(folder));
  EXPECT_TRUE(fs::is_empty(temp));
}

// Spill files that killed runs of an earlier build left behind go with the
// next run that opens a page there; a young one may be a page being renamed.
TEST(RunLogStore, NextRunRemovesStaleSpillFiles) {
  Installation inst;
  fs::create_directories(inst.LogDir());
  const fs::path stale = inst.LogDir() / ".runlog-Ab12Cd";
  const fs::path young = inst.LogDir() / ".runlog-Xy34Zw";
  const fs::path other = inst.LogDir() / ".runlog-notours.txt";
  for (const fs::path& f : {stale, young, other}) std::ofstream(f) << "left";
  fs::last_write_time(stale, fs::file_time_type::clock::now() - std::chrono::hours(1));
  fs::last_write_time(other, fs::file_time_type::clock::now() - std::chrono::hours(1));
  TFwRunner runner(inst);
  runner.SetRecords({{"a", "ok"}});
  runner.Run({});
  EXPECT_FALSE(fs::exists(stale));
  EXPECT_TRUE(fs::exists(young));
  EXPECT_TRUE(fs::exists(other));
  EXPECT_TRUE(fs::exists(inst.LogDir() / "Q1T1.htm"));
}

TEST(RunLogStore, UnsavedLogLeavesNothing) {
  Installation inst;
  const fs::path folder = inst.LogDir() / "not-yet";
  {
    TRunLog log(folder, 64);
    for (int i = 0; i < 100; ++i) log.Add("x");
  }
  EXPECT_FALSE(fs::exists(folder));  // the folder appears only when a page is saved
  EXPECT_TRUE(fs::is_empty(inst.LogDir()));
}

TEST(RunLogStore, SpillOutsideTheFolderIsCopiedIn) {
  Installation inst;
  const fs::path folder = inst.LogDir() / "later";
  TRunLog log(folder, 16);
  std::vector<std::string> expected;
  for (int i = 0; i < 50; ++i) {
    expected.push_back(std::to_string(i));
    log.Add(expected.back());
  }
  ASSERT_TRUE(log.Save(folder / "p.htm"));
  EXPECT_EQ(ReadFileBytes(folder / "p.htm"), CrLfLines(expected));
}

TEST(RunLogStore, SavedIntoAnotherFolderThanTheSpill) {
  Installation inst;
  const fs::path first = inst.LogDir();
  const fs::path second = inst.LogDir() / "moved";
  TRunLog log(first, 16);
  std::vector<std::string> expected;
  for (int i = 0; i < 50; ++i) {
    expected.push_back(std::to_string(i));
    log.Add(expected.back());
  }
  ASSERT_TRUE(log.Save(second, second / "p.htm"));
  EXPECT_EQ(ReadFileBytes(second / "p.htm"), CrLfLines(expected));
  int leftovers = 0;  // the spill file beside the first folder is gone
  for (const auto& entry : fs::directory_iterator(first)) leftovers += entry.is_regular_file();
  EXPECT_EQ(leftovers, 0);
}

}  // namespace
}  // namespace orv::test
