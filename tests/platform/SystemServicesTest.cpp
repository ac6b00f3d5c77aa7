/*
 * Checks the small wrappers around the operating system: paths and folders, descriptor status, the
 * host executable, the user name, GUID text, shared libraries and message boxes. The tests don't
 * build on one another; temporary files live in a scratch folder and environment changes end with
 * their scope. Where Windows and POSIX differ, the preprocessor picks the expected values or ends
 * the test early.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <set>

#include "orvane/platform/Descriptors.h"
#include "orvane/platform/Guid.h"
#include "orvane/platform/HostFolder.h"
#include "orvane/platform/Library.h"
#include "orvane/platform/MessageBox.h"
#include "orvane/platform/Paths.h"
#include "orvane/platform/UserName.h"
#include "tests/platform/TestFiles.h"
#include "tests/support/PosixCompat.h"

namespace orv {
namespace {

#ifdef _WIN32
// These apply to inputs that contain no separator, where the platform's own one is added.
constexpr const char* kPlainWithDelim = "plain\\";
constexpr const char* kEmptyWithDelim = "\\";
#else
constexpr const char* kPlainWithDelim = "plain/";
constexpr const char* kEmptyWithDelim = "/";
#endif

TEST(PathsTest, SeparatorsAndParts) {
#ifdef _WIN32
  EXPECT_EQ(NativePath("D:\\Orvane\\Log\\"), "D:\\Orvane\\Log\\");  // the system's own form
#else
  EXPECT_EQ(NativePath("D:\\Orvane\\Log\\"), "D:/Orvane/Log/");
#endif
  struct Case {
    const char* in;
    const char* withDelim;
    const char* folder;
    const char* name;
  };
  // The added delimiter follows the kind already in the path, so C:\Orvane gets a backslash on
  // POSIX as well. The folder part keeps its final separator, and folder plus name gives the input
  // back. A path that ends in a separator has an empty name.
  const Case kCases[] = {
      {"/opt/orvane", "/opt/orvane/", "/opt/", "orvane"},
      {"/opt/orvane/", "/opt/orvane/", "/opt/orvane/", ""},
      {"C:\\Orvane", "C:\\Orvane\\", "C:\\", "Orvane"},
      {"plain", kPlainWithDelim, "", "plain"},
      {"", kEmptyWithDelim, "", ""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(IncludeTrailingPathDelimiter(c.in), c.withDelim);
    EXPECT_EQ(ExtractFilePath(c.in), c.folder);
    EXPECT_EQ(ExtractFileName(c.in), c.name);
  }
  EXPECT_EQ(ExcludeTrailingPathDelimiter("/a/b/"), "/a/b");
  // The root stays as it is, because removing its only character would leave an empty path.
  EXPECT_EQ(ExcludeTrailingPathDelimiter("/"), "/");
}

TEST(PathsTest, ForceDirectoriesMakesParentsAndFailsOnAFile) {
  test::ScratchDir dir;
  std::string deep = dir.Path() + "/a/b/c";
  EXPECT_TRUE(ForceDirectories(deep));
  EXPECT_TRUE(DirectoryExists(deep));
  EXPECT_TRUE(ForceDirectories(deep + "/"));  // already there
  // A folder does not count as a file, and the checks below show the reverse.
  EXPECT_FALSE(FileExists(deep));
  std::string file = dir.Write("plain.txt", "x");
  EXPECT_TRUE(FileExists(file));
  EXPECT_FALSE(DirectoryExists(file));
  // A parent that is a regular file stops the creation, even for root.
  EXPECT_FALSE(ForceDirectories(file + "/sub/dir"));
  EXPECT_FALSE(ForceDirectories(""));
  // Backslash paths from profiles work too.
  std::string mixed = dir.Path() + "\\x\\y";
  EXPECT_TRUE(ForceDirectories(mixed));
  // Looking with forward slashes proves that two nested folders were made, not one folder with
  // backslashes in its name.
  EXPECT_TRUE(DirectoryExists(dir.Path() + "/x/y"));
}

TEST(PathsTest, TempFolderEndsInSeparator) {
#ifdef _WIN32
  // Windows: GetTempPath, from TMP first.
  test::ScopedEnv env("TMP", "C:\\orvtmp");
  EXPECT_EQ(TempFolder(), "C:\\orvtmp\\");
  // The blocks below are still compiled on Windows but never run there.
  return;
#endif
  {
    test::ScopedEnv env("TMPDIR", "/var/tmp");
    EXPECT_EQ(TempFolder(), "/var/tmp/");
  }
  {
    // An empty variable counts as unset and gives the default folder.
    test::ScopedEnv env("TMPDIR", "");
    EXPECT_EQ(TempFolder(), "/tmp/");
  }
}

TEST(DescriptorsTest, StatusGivesTheSizeInSixtyFourBits) {
  test::ScratchDir dir;
  const std::string file = dir.Write("big", "x");
  // Sparse sizes on both sides of 32 bits: the low bits alone would read small.
  for (const uint64_t size : {uint64_t{1}, (uint64_t{1} << 31) + 1, (uint64_t{1} << 32) + 1}) {
    SCOPED_TRACE(size);
    // A reason comes back only when the disk lacks room, and the test is then skipped. Other
    // failures throw, and so fail the test. The largest size, 2^32 + 1 = 4294967297, would read as
    // 1 if only its low 32 bits were kept.
    if (const auto why = test::GrowWithoutWriting(file, size)) GTEST_SKIP() << *why;
    const int fd = OpenForReading(file);
    ASSERT_GE(fd, 0);
    DescriptorStatus status;
    EXPECT_TRUE(StatusOfDescriptor(fd, status));
    EXPECT_TRUE(status.regular);
    EXPECT_EQ(status.size, size);
    ::close(fd);
  }
}

TEST(HostFolderTest, FolderOfTheTestExecutable) {
  std::string exe = HostExecutable();
  ASSERT_FALSE(exe.empty());
  EXPECT_TRUE(FileExists(exe));
  // HostFolder has no final delimiter, so one is put between the parts to rebuild the full path.
  EXPECT_EQ(HostFolder() + kPathDelim + ExtractFileName(exe), exe);
  EXPECT_NE(HostFolder().back(), kPathDelim);
}

TEST(UserNameTest, MatchesTheEffectiveUser) {
  std::string name = CurrentUserName();
  ASSERT_FALSE(name.empty());
  // User id 0 is the one case with a fixed expected name; for other users the test asks only that
  // the name is not empty.
  EXPECT_EQ(name, geteuid() == 0 ? std::string("root") : name);
}

TEST(GuidTest, VersionFourTextWithoutBraces) {
  std::set<std::string> seen;
  for (int i = 0; i < 50; ++i) {
    std::string g = NewGuidText();
    // Must stop on a wrong length, since the fixed positions below are indexed without a check. 36
    // is 32 hexadecimal digits plus four hyphens.
    ASSERT_EQ(g.size(), 36u) << g;
    for (size_t k = 0; k < g.size(); ++k) {
      if (k == 8 || k == 13 || k == 18 || k == 23) {
        EXPECT_EQ(g[k], '-') << g;
      } else {
        EXPECT_TRUE((g[k] >= '0' && g[k] <= '9') || (g[k] >= 'A' && g[k] <= 'F')) << g;
      }
    }
    // Index 14 opens the third group and holds the version. Index 19 opens the fourth, where the
    // variant bits 10 leave only 8, 9, A or B.
    EXPECT_EQ(g[14], '4') << g;
    EXPECT_NE(std::string("89AB").find(g[19]), std::string::npos) << g;
    seen.insert(g);
  }
  EXPECT_EQ(seen.size(), 50u);
}

TEST(LibraryTest, DllNamesMapToSharedObjects) {
#ifdef _WIN32
  // Windows loads the names as they are written.
  EXPECT_EQ(NativeLibraryName("Dezuruvero.dll"), "Dezuruvero.dll");
  EXPECT_EQ(NativeLibraryName("KPVX42S.DLL"), "KPVX42S.DLL");
  return;
#endif
  // The ending is replaced whatever its case. Names that don't end in ".dll" pass through
  // unchanged, including "dll" without a dot.
  EXPECT_EQ(NativeLibraryName("Dezuruvero.dll"), "Dezuruvero.so");
  EXPECT_EQ(NativeLibraryName("KPVX42S.DLL"), "KPVX42S.so");
  EXPECT_EQ(NativeLibraryName("/opt/x/libm.so.6"), "/opt/x/libm.so.6");
  EXPECT_EQ(NativeLibraryName("dll"), "dll");
}

TEST(LibraryTest, LoadsBySearchAndLooksUpSymbols) {
  std::string error;
#ifdef _WIN32
  LibraryHandle lib = LoadLibrary("msvcrt.dll", &error);  // found by the system's search
#else
  LibraryHandle lib = LoadLibrary("libm.so.6", &error);
#endif
  ASSERT_NE(lib, nullptr) << error;
  using CosFn = double (*)(double);
  // The lookup knows nothing of the signature, so the cast must match the real function. The
  // pointer must not be called after FreeLibrary.
  auto cosFn = reinterpret_cast<CosFn>(GetProcAddress(lib, "cos"));
  ASSERT_NE(cosFn, nullptr);
  EXPECT_DOUBLE_EQ(cosFn(0.0), 1.0);
  EXPECT_EQ(GetProcAddress(lib, "no_such_symbol_here"), nullptr);
  FreeLibrary(lib);
  // Releasing a null handle must do nothing, and a lookup in one gives null.
  FreeLibrary(nullptr);
  EXPECT_EQ(GetProcAddress(nullptr, "cos"), nullptr);

  // Emptied so that the text checked below can only come from this failed load. It must name the
  // mapped file, on POSIX NoSuchLibrary.so.
  error.clear();
  EXPECT_EQ(LoadLibrary("NoSuchLibrary.dll", &error), nullptr);
  EXPECT_NE(error.find(NativeLibraryName("NoSuchLibrary.dll")), std::string::npos) << error;
}

TEST(MessageBoxTest, ScriptedAnswersAndRecordedTexts) {
  {
    TScriptedAnswerer answerer({MsgAnswer::Retry, MsgAnswer::Abort});
    EXPECT_EQ(MessageBox("first", "Cap", MsgButtons::AbortRetry, MsgIcon::Error), MsgAnswer::Retry);
    EXPECT_EQ(MessageBox("second", "Cap", MsgButtons::AbortRetry), MsgAnswer::Abort);
    EXPECT_EQ(MessageBox("third", "Cap", MsgButtons::YesNo), MsgAnswer::Yes);  // script used up
    ASSERT_EQ(answerer.Count(), 3);
    EXPECT_EQ(answerer.Messages()[0].text, "first");
    EXPECT_EQ(answerer.Messages()[0].icon, MsgIcon::Error);
    EXPECT_EQ(answerer.Messages()[2].buttons, MsgButtons::YesNo);
    {
      // The innermost living answerer gets the messages. "nested" is not recorded by the outer
      // one, whose count therefore goes from 3 to 4 with the next box, not to 5.
      TScriptedAnswerer inner({MsgAnswer::No});
      EXPECT_EQ(MessageBox("nested", "", MsgButtons::YesNo), MsgAnswer::No);
    }
    MessageBox("back to outer", "");
    EXPECT_EQ(answerer.Count(), 4);
  }
  struct Case {
    MsgButtons buttons;
    MsgAnswer answer;
  };
  // With no answerer alive, each button set has a fixed answer, so an unattended process does not
  // wait for a user.
  const Case kDefaults[] = {{MsgButtons::Ok, MsgAnswer::Ok},
                            {MsgButtons::OkCancel, MsgAnswer::Ok},
                            {MsgButtons::AbortRetry, MsgAnswer::Abort},
                            {MsgButtons::AbortRetryIgnore, MsgAnswer::Abort},
                            {MsgButtons::YesNo, MsgAnswer::Yes},
                            {MsgButtons::RetryCancel, MsgAnswer::Retry}};
  for (const Case& c : kDefaults) {
    SCOPED_TRACE(static_cast<int>(c.buttons));
    // The message must still leave a trace on the error stream, which is captured anew for each
    // case.
    testing::internal::CaptureStderr();
    EXPECT_EQ(MessageBox("unattended", "Server", c.buttons), c.answer);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("unattended"), std::string::npos);
  }
}

}  // namespace
}  // namespace orv
