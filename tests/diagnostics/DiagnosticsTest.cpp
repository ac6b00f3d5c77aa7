/*
 * Checks where diagnostic files go, what they are called and what their lines look like. The alert
 * log and the error report find their folder through GetLogRoot, which the tests steer with a
 * registry file and the temporary-folder variable. The daily log goes under the real HostFolder,
 * so those tests use names containing the process id and remove their files. Several tests put a
 * regular file where a folder is needed, to show that a failed write returns false and does not
 * throw.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "diagnostics/AlertLog.h"
#include "orvane/diagnostics/ErrorReport.h"
#include "orvane/diagnostics/QZDownLoadNewFileU.h"
#include "orvane/platform/HostFolder.h"
#include "orvane/platform/OleDate.h"
#include "orvane/platform/Paths.h"
#include "orvane/platform/Text.h"
#include "tests/platform/TestFiles.h"

namespace orv {
namespace {

using test::ReadAll;

// Lines of a diagnostic file without their CR LF.
std::vector<std::string> Lines(const std::string& text) {
  // A last line without CR LF is kept, and empty text gives no lines. A lone LF does not split, so
  // a wrong line ending shows up as a wrong line count.
  std::vector<std::string> out;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find("\r\n", start);
    if (end == std::string::npos) end = text.size();
    out.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  return out;
}

// Points ORVANE_REGISTRY at a file written for this object, so it must stay alive as long as the
// code under test reads the registry. The values are raw registry file text, with quotes and
// backslashes already escaped.
class RegistryScope {
 public:
  // A registry whose installation key has the given values (none: no key at all).
  RegistryScope(const test::ScratchDir& dir, const std::string& values, bool withKey = true)
      : env_("ORVANE_REGISTRY",
             dir.Write("reg" + std::to_string(++count_) + ".reg",
                       std::string("REGEDIT4\n") +
                           (withKey ? "[HKEY_LOCAL_MACHINE\\Software\\QZR\\Orvane]\n" + values : ""))) {}

 private:
  // Shared by all objects in the process, so each one writes a file of its own and does not
  // overwrite one that another object still points to.
  static inline int count_ = 0;
  test::ScopedEnv env_;
};

// The fixed fallback folder of the log root.
#ifdef _WIN32
constexpr const char* kFallbackRoot = "C:\\Temp";
#else
constexpr const char* kFallbackRoot = "/tmp";
#endif

TEST(LogRootTest, FirstNonEmptyOfClientServerAndTemp) {
  test::ScratchDir dir;
  test::ScopedEnv tmp(test::kTempVariable, dir.Path() + "/tmp");
  struct Case {
    const char* name;
    std::string values;
    bool withKey;
    std::string root;
  };
  // The paths pass two levels of escaping: four backslashes in the source are two in the registry
  // file and one in the value. The client path comes back as written, with no delimiter added,
  // while the temporary folder ends in one.
  const Case kCases[] = {
      {"client first", "\"ClientPath\"=\"/c/root\"\n\"ServerPath\"=\"/s/root\"\n", true, "/c/root"},
      {"server next", "\"ClientPath\"=\"\"\n\"ServerPath\"=\"D:\\\\Orvane\\\\\"\n", true,
       test::WithNativeDelimiters("D:/Orvane/")},
      {"temporary folder", "\"Other\"=\"x\"\n", true, test::WithNativeDelimiters(dir.Path() + "/tmp/")},
      {"no key", "", false, test::WithNativeDelimiters(dir.Path() + "/tmp/")},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    RegistryScope reg(dir, c.values, c.withKey);
    EXPECT_EQ(GetLogRoot(), c.root);
  }
  // Without a key neither path can answer, so the checks below reach the temporary folder.
  RegistryScope reg(dir, "", false);
  {
    // A folder longer than the platform's buffer is no answer; never a cut folder.
    test::ScopedEnv longTmp(test::kTempVariable, dir.Path() + "/" + std::string(300, 't'));
    // Here the fallback has no closing delimiter, unlike the "/tmp/" expected for an empty
    // variable.
    EXPECT_EQ(GetLogRoot(), kFallbackRoot);
  }
#ifndef _WIN32  // Windows has no empty answer: GetTempPath goes on to TEMP, the profile, the Windows folder
  test::ScopedEnv noTmp("TMPDIR", "");
  EXPECT_EQ(GetLogRoot(), "/tmp/");  // the fixed fallback folder stands in for an empty answer
#endif
}

TEST(AlertLineTest, AppendsTimestampedLinesAndCreatesFolders) {
  test::ScratchDir dir;
  std::string root = dir.Path() + "/deep/install";
  RegistryScope reg(dir, "\"ClientPath\"=\"" + root + "\"\n");
  // Makes sure the folder is not there yet; otherwise the writes below would not prove that it
  // gets created.
  ASSERT_FALSE(DirectoryExists(root));
  EXPECT_TRUE(WriteAlertLine("first"));
  // The text must land as it is. Used as a format string, %s and %d would read arguments that do
  // not exist.
  EXPECT_TRUE(WriteAlertLine("second 100% %s %d"));
  std::string file = root + "/Log/Alert_NOVRAGenerator_" + FormatYMD(NowOle()) + ".log";
  std::string text = ReadAll(file);
  ASSERT_EQ(text.substr(text.size() - 2), "\r\n");
  std::vector<std::string> lines = Lines(text);
  ASSERT_EQ(lines.size(), 2u);
  // "[YYYY/MM/DD HH:NN:SS] text" (the time is left out only at exactly midnight).
  for (const std::string& line : lines) {
    // The shortest valid line is "[YYYY/MM/DD] " with 13 characters. Stopping here keeps the index
    // checks below within the text.
    ASSERT_GE(line.size(), 13u);
    EXPECT_EQ(line[0], '[');
    EXPECT_EQ(line[5], '/');
    EXPECT_EQ(line[8], '/');
    // A bracket and ten date characters put "]" at 11; a blank and eight time characters move it
    // to 20.
    size_t close = line.find("] ");
    EXPECT_TRUE(close == 11 || close == 20) << line;
  }
  EXPECT_EQ(lines[0].substr(lines[0].find("] ") + 2), "first");
  EXPECT_EQ(lines[1].substr(lines[1].find("] ") + 2), "second 100% %s %d");
}

TEST(AlertLineTest, ReturnsFalseWhenTheFolderCannotBeMade) {
  test::ScratchDir dir;
  // A folder cannot be made below a regular file whatever rights the user has, so this fails even
  // for an administrator, which a write-protected folder might not.
  std::string blocker = dir.Write("blocker", "a regular file");
  RegistryScope reg(dir, "\"ClientPath\"=\"" + blocker + "/install\"\n");
  EXPECT_FALSE(WriteAlertLine("cannot land"));
  // The error report goes on line by line and raises nothing.
  std::runtime_error error("boom");
  EXPECT_NO_THROW(WriteErrorReport(&error, "ctx", "programmer"));
}

TEST(DailyLogTest, FileNamesByGranularityAndLogName) {
  const double d = EncodeDateTime(2004, 3, 5, 10, 0, 0, 0);
  struct Case {
    const char* logName;
    const char* granularity;
    const char* file;
  };
  // Anything but M and Y gives the daily name, including empty text and "MM". A log name with an
  // extension keeps it in the middle and gets no ".log" at the end.
  const Case kCases[] = {
      {"QZDownLoadNewFileU", "D", "Alert_QZDownLoadNewFileU_20040305.log"},
      {"QZDownLoadNewFileU", "M", "Alert_QZDownLoadNewFileU_200403.log"},
      {"QZDownLoadNewFileU", "Y", "Alert_QZDownLoadNewFileU_2004.log"},
      {"QZDownLoadNewFileU", "d", "Alert_QZDownLoadNewFileU_20040305.log"},
      {"QZDownLoadNewFileU", "", "Alert_QZDownLoadNewFileU_20040305.log"},
      {"QZDownLoadNewFileU", "MM", "Alert_QZDownLoadNewFileU_20040305.log"},
      {"Update.txt", "D", "Alert_Update.txt_20040305"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.logName) + "/" + c.granularity);
    EXPECT_EQ(DailyLogFileName(c.logName, c.granularity, d), c.file);
  }
  // Two days of one month share the monthly file; the next month starts a new one.
  EXPECT_EQ(DailyLogFileName("L", "M", EncodeDate(2004, 3, 1)), DailyLogFileName("L", "M", EncodeDate(2004, 3, 31)));
  EXPECT_NE(DailyLogFileName("L", "M", EncodeDate(2004, 3, 31)), DailyLogFileName("L", "M", EncodeDate(2004, 4, 1)));
}

TEST(DailyLogTest, WritesUnderTheHostFolder) {
  // A log name of its own per process keeps parallel test runs apart.
  std::string name = "OrvDailyLogTest" + std::to_string(::getpid());
  std::string folder = HostFolder() + "/Log";
  std::string file = folder + "/" + DailyLogFileName(name, "D", NowOle());
  // Process ids come round again and the log is appended to, so a file left by an earlier run
  // would spoil the line count.
  std::remove(file.c_str());
  EXPECT_TRUE(WriteDailyLog(name, "one", "D"));
  EXPECT_TRUE(WriteDailyLog(name, "two", "D"));
  std::vector<std::string> lines = Lines(ReadAll(file));
  // Removed before the checks, so a failing one leaves nothing in the host folder.
  std::remove(file.c_str());
  ASSERT_EQ(lines.size(), 2u);
  // "[YYYY/MM/DD hh:nn:ss:zzz] text"
  const std::string& line = lines[0];
  // The prefix has 26 characters: a bracket, 10 for the date, a blank, 12 for the time with
  // milliseconds, a bracket and a blank. "one" adds 3, and "]" sits at index 24.
  ASSERT_EQ(line.size(), 26u + 3u);
  EXPECT_EQ(line[0], '[');
  EXPECT_EQ(line.substr(24), "] one");
  EXPECT_EQ(line[11], ' ');
  EXPECT_EQ(line[14], ':');
  EXPECT_EQ(line[17], ':');
  EXPECT_EQ(line[20], ':');
  EXPECT_EQ(lines[1].substr(24), "] two");
}

TEST(DailyLogTest, ReturnsFalseWhenTheFileCannotBeOpened) {
  // The part of the name before "/" becomes a folder that is a regular file.
  std::string stem = "OrvDailyBlock" + std::to_string(::getpid());
  // The log name "stem/x" makes the path Alert_stem/x_..., so this file stands exactly where the
  // folder would have to be.
  std::string blocker = HostFolder() + "/Log/Alert_" + stem;
  ASSERT_TRUE(ForceDirectories(HostFolder() + "/Log"));
  { std::ofstream(blocker) << "file"; }
  // Starts as true so that the false expected below can come from the call alone.
  bool result = true;
  EXPECT_NO_THROW(result = WriteDailyLog(stem + "/x", "text", "D"));
  std::remove(blocker.c_str());
  EXPECT_FALSE(result);
}

TEST(ErrorReportTest, LinesForEachKindOfError) {
  struct Case {
    const char* name;
    // Throws instead of handing over an object, so the report gets a std::exception reference and
    // has to find the real type itself, as in a caller's catch block.
    std::function<void()> raise;
    std::vector<std::string> body;  // lines between the header and the programmer line
  };
  // Numbers count from 01 within a report, and the last line gives how many there were, 0 for an
  // engine error without sub-errors. For other classes the name and the message form one entry
  // with CR LF inside, so the vector has fewer elements than the file has lines.
  const Case kCases[] = {
      {"engine error with three sub-errors",
       [] {
         throw EDBEngineError("engine", {{1, "first"}, {22, "second"}, {-3, "third"}});
       },
       {SysText("讯息信息:"), "EDBEngineError Error 01: Code: 1, Message: first",
        "EDBEngineError Error 02: Code: 22, Message: second", "EDBEngineError Error 03: Code: -3, Message: third",
        "ErrorMessage Count: 3"}},
      {"engine error without sub-errors",
       [] { throw EDBEngineError("engine", {}); },
       {SysText("讯息信息:"), "ErrorMessage Count: 0"}},
      {"system error",
       [] { throw EWin32Error(5, "Access is denied"); },
       {SysText("讯息信息:"), "EWin32Error Error 01: Code: 5, Message: Access is denied", "ErrorMessage Count: 1"}},
      {"file error",
       [] { throw EInOutError(103, "File not open"); },
       {SysText("讯息信息:"), "EInOutError Error 01: Code: 103, Message: File not open", "ErrorMessage Count: 1"}},
      {"other error with percent signs",
       [] { throw std::invalid_argument("50% of %s"); },
       {SysText("讯息信息:"), "Exception is invalid_argument\r\nMessage 01: 50% of %s", "ErrorMessage Count: 1"}},
      {"own error class",
       [] { throw EConvertError("bad text"); },
       {SysText("讯息信息:"), "Exception is EConvertError\r\nMessage 01: bad text", "ErrorMessage Count: 1"}},
  };
  const std::string dashes(34, '-');
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    try {
      c.raise();
      FAIL() << "no error raised";
    } catch (const std::exception& e) {
      std::vector<std::string> lines = ErrorReportLines(&e, "Load", "check it");
      std::vector<std::string> expected = {dashes + " on Load " + dashes};
      expected.insert(expected.end(), c.body.begin(), c.body.end());
      expected.push_back("Programer Message: check it");
      EXPECT_EQ(lines, expected);
    }
  }
}

TEST(ErrorReportTest, HeaderAndProgrammerLineRules) {
  const std::string dashes(34, '-');
  // With no error there is no body, and a blank context joins the two runs of 34 dashes directly.
  EXPECT_EQ(ErrorReportLines(nullptr, "", ""), std::vector<std::string>{dashes + dashes});
  EXPECT_EQ(ErrorReportLines(nullptr, " \t ", "   "), std::vector<std::string>{dashes + dashes});
  // Blanks decide just whether a part is left out. A text that is kept is not trimmed, hence the
  // double blanks around ctx.
  EXPECT_EQ(ErrorReportLines(nullptr, " ctx ", " msg "),
            (std::vector<std::string>{dashes + " on  ctx  " + dashes, "Programer Message:  msg "}));
}

TEST(ErrorReportTest, WrittenToTheAlertFileLineByLine) {
  test::ScratchDir dir;
  RegistryScope reg(dir, "\"ServerPath\"=\"" + dir.Path() + "\"\n");
  EInOutError error(2, "missing");
  WriteErrorReport(&error, "Reader", "");
  // With ServerPath alone in the registry, the report has to land in the server folder.
  std::vector<std::string> lines = Lines(ReadAll(AlertFileName(dir.Path(), NowOle())));
  // Header, message heading, error and count. The programmer text is empty and adds no fifth line.
  ASSERT_EQ(lines.size(), 4u);
  // Looking for "] " before the text shows that every line checked has its own time stamp, not
  // just the first of the report.
  EXPECT_NE(lines[0].find("] " + std::string(34, '-') + " on Reader "), std::string::npos);
  EXPECT_NE(lines[2].find("] EInOutError Error 01: Code: 2, Message: missing"), std::string::npos);
  EXPECT_NE(lines[3].find("] ErrorMessage Count: 1"), std::string::npos);
}

}  // namespace
}  // namespace orv
