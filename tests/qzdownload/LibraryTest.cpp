// The eight entries of QZDownLoad.so, called the way the plug-in calls them:
// through the loaded library, with C texts and 256-byte message buffers.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <thread>

#include "orvane/platform/CallingConvention.h"
#include "orvane/platform/Library.h"
#include "services/qzdownload/FileStamp.h"
#include "tests/platform/TestFiles.h"
#include "tests/support/ZipArchive.h"

namespace orv::test {
namespace {

namespace fs = std::filesystem;

// Loads the built library afresh for each test and calls its exports through typed function
// pointers, then checks the returned flag, the output numbers, the message and the files on disk.
// SetUp loads the library and TearDown unloads it, so a pointer obtained from Entry is good only
// within its own test. The scratch folder plays both sides: "share" holds what is offered, and
// "tmp" or "plugins" receive it. The one message buffer is reused by successive calls, so a check
// on it has to come before the next call.
class Library : public ::testing::Test {
 protected:
  void SetUp() override {
    handle_ = LoadLibrary(ORV_QZDOWNLOAD_SO, &loadError_);
    // A fatal failure here skips the test body but not TearDown, which is why TearDown tests the
    // handle before unloading.
    ASSERT_NE(handle_, nullptr) << loadError_;
  }
  void TearDown() override {
    if (handle_) FreeLibrary(handle_);
  }
  // The cast checks nothing, so F must match the export's parameters and calling convention
  // exactly; the aliases below carry ORV_STDCALL for that reason.
  template <class F>
  F Entry(const char* name) {
    void* sym = GetProcAddress(handle_, name);
    EXPECT_NE(sym, nullptr) << name;
    return reinterpret_cast<F>(sym);
  }
  // A file whose modification time is the given UTC stamp.
  std::string FileAt(const std::string& name, const char* stamp) {
    std::string path = dir_.Write(name, "x");
    struct utimbuf times {};
    // The parsed stamp serves as seconds since the epoch. utime stores whole seconds, so stamps
    // one second apart fall clearly on either side of the file's time.
    times.actime = times.modtime = static_cast<time_t>(*qzd::ParseStamp(stamp));
    ::utime(path.c_str(), &times);
    return path;
  }
  LibraryHandle handle_ = nullptr;
  std::string loadError_;
  ScratchDir dir_;
  // The entries are given no size for this buffer, so its 256 bytes are part of the contract;
  // LongMessagesAreCutToTheBuffer checks that limit.
  char message_[256] = {};
};

using Compare = int32_t(ORV_STDCALL*)(const char*, const char*);
using CompareEx = int32_t(ORV_STDCALL*)(const char*, const char*, char*, int32_t*);
using Need = int32_t(ORV_STDCALL*)(const char*, const char*, const char*);
using DownLoad = int32_t(ORV_STDCALL*)(int32_t, const char*, const char*, const char*, const char*, const char*,
                                       int32_t*, char*, int32_t*, uint8_t);
using UnZip = int32_t(ORV_STDCALL*)(const char*, const char*, char*, int32_t*);
using UnZipList = int32_t(ORV_STDCALL*)(const char*, const char*, const char*, char*, int32_t*);
using UnZipXml = int32_t(ORV_STDCALL*)(const char*, const char*, char*, int32_t, char*, int32_t*);
using FileList = int32_t(ORV_STDCALL*)(const char*, char*, int32_t, char*, int32_t*);

TEST_F(Library, StampsAgainstTheLocalFile) {
  const std::string local = FileAt("A.so", "20260301120000");
  struct Case {
    const char* stamp;
    bool replace;
    // 0 keeps the local file, 1 means the stamp is newer, and 3 means the stamp cannot be read. An
    // unreadable stamp asks for replacement, just as a newer one does.
    int verdict;
  };
  const Case kCases[] = {
      {"20260301120001", true, 1},     // one second newer
      {" 20260301120000 ", false, 0},  // same second, blanks around
      {"20260301115959", false, 0},    // older
      {"2026030112000", true, 3},      // thirteen digits
      {"2026-03-01 12:00", true, 3},   // another format
      {"20260230120000", true, 3},     // no 30 February
      {"20260301240000", true, 3},    {"", true, 3},
  };
  auto compare = Entry<Compare>("CompareFileToDown");
  auto compareEx = Entry<CompareEx>("CompareFileToDownEx");
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.stamp);
    EXPECT_EQ(compare(c.stamp, local.c_str()) != 0, c.replace);
    // No case expects -1, so a verdict the library fails to write is noticed.
    int32_t verdict = -1;
    EXPECT_EQ(compareEx(c.stamp, local.c_str(), message_, &verdict) != 0, c.replace);
    EXPECT_EQ(verdict, c.verdict);
    EXPECT_GT(std::strlen(message_), 0u);
  }
  // A stamp from the year 2000 would lose against the local file above, so a yes here can only
  // come from the file's absence.
  const std::string missing = dir_.File("none.so");
  EXPECT_NE(compare("20000101000000", missing.c_str()), 0);  // a file only on the share is fetched
  auto need = Entry<Need>("NeedDownLoad");
  const std::string zip = dir_.Write("share/a.so.zip", "zip");
  // A yes needs both a newer stamp and an archive that exists on the share. The two calls after
  // this one take away one condition each, and either loss alone turns the answer to no.
  EXPECT_NE(need("20260301120001", local.c_str(), zip.c_str()), 0);
  EXPECT_EQ(need("20260301120001", local.c_str(), dir_.File("share/b.so.zip").c_str()), 0);
  EXPECT_EQ(need("20260301115959", local.c_str(), zip.c_str()), 0);
}

TEST_F(Library, DownloadCopiesArchiveAndSignature) {
  auto download = Entry<DownLoad>("QZDownLoadFileEx");
  const std::string source = dir_.Write("share/a.so.zip", "archive bytes");
  // Only the archive's path is passed to the download; the signature is found, and stored, under
  // that path plus ".sig".
  dir_.Write("share/a.so.zip.sig", std::string(64, 's'));
  fs::create_directories(dir_.File("tmp"));
  const std::string dest = dir_.File("tmp/A.so.zip");
  int32_t size = 0, code = -1;
  ASSERT_NE(download(0, "", "HVRS", "60", source.c_str(), dest.c_str(), &size, message_, &code, 0), 0) << message_;
  EXPECT_EQ(ReadAll(dest), "archive bytes");
  EXPECT_EQ(ReadAll(dest + ".sig"), std::string(64, 's'));
  // "archive bytes" is 13 characters long; the 64 bytes of the signature are not counted.
  EXPECT_EQ(size, 13);
  EXPECT_EQ(code, 0);
  EXPECT_STREQ(message_, "");

  // The share's archive without a signature: the old one is not kept beside the new archive.
  fs::remove(dir_.File("share/a.so.zip.sig"));
  ASSERT_NE(download(0, "", "HVRS", "60", source.c_str(), dest.c_str(), &size, message_, &code, 0), 0);
  EXPECT_FALSE(fs::exists(dest + ".sig"));

  // A relative source is taken under the server folder.
  ASSERT_NE(download(0, dir_.File("share").c_str(), "HVRS", "60", "a.so.zip", dest.c_str(), &size, message_, &code, 0),
            0)
      << message_;
}

TEST_F(Library, RefusedDownloadsSayWhy) {
  auto download = Entry<DownLoad>("QZDownLoadFileEx");
  // The folder has an archive's name and does exist, so only the check of its type can refuse it.
  fs::create_directories(dir_.File("share/folder.zip"));
  fs::create_directories(dir_.File("tmp"));
  dir_.Write("share/a.so.zip", "x");
  const std::string dest = dir_.File("tmp/A.so.zip");
  struct Case {
    const char* name;
    int32_t mode;
    const char* timeout;
    std::string source;
    std::string dest;
    const char* reason;
  };
  const Case kCases[] = {
      {"missing share file", 0, "60", dir_.File("share/none.zip"), dest, "not found"},
      {"missing share folder", 0, "60", dir_.File("gone/a.so.zip"), dest, "not found"},
      {"folder", 0, "60", dir_.File("share/folder.zip"), dest, "not a regular file"},
      {"destination folder missing", 0, "60", dir_.File("share/a.so.zip"), dir_.File("none/A.zip"), "Cannot write"},
      {"unknown mode", 1, "60", dir_.File("share/a.so.zip"), dest, "mode 1"},
      {"time-out not a number", 0, "sixty", dir_.File("share/a.so.zip"), dest, "Time-out [sixty]"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    int32_t size = 0, code = 0;
    EXPECT_EQ(download(c.mode, "", "HVRS", c.timeout, c.source.c_str(), c.dest.c_str(), &size, message_, &code, 0), 0);
    EXPECT_NE(std::string(message_).find(c.reason), std::string::npos) << message_;
    EXPECT_EQ(code, 1);
  }
  // Checked once after the loop, this catches a partial file left at the shared destination by any
  // of the refusals.
  EXPECT_FALSE(fs::exists(dest));
}

// A FIFO on the share (as the archive or as its signature) is no file to copy:
// refused at once instead of waiting for a writer for ever. Should the open
// wait, a writer is made after five seconds, so the test ends either way.
TEST_F(Library, ShareFifoIsRefusedWithoutWaiting) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows has no FIFOs in the file system (a pipe has a name of its own, \\\\.\\pipe\\)";
#endif
  auto download = Entry<DownLoad>("QZDownLoadFileEx");
  fs::create_directories(dir_.File("tmp"));
  const std::string dest = dir_.File("tmp/A.so.zip");
  const struct {
    const char* name;
    const char* fifo;  // under share/
  } kCases[] = {{"archive", "a.so.zip"}, {"signature", "a.so.zip.sig"}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    // Each case starts from an empty share, because mkfifo fails on a name that already exists and
    // the first case's FIFO would otherwise stand in for the second case's archive.
    fs::remove_all(dir_.File("share"));
    fs::create_directories(dir_.File("share"));
    if (std::string(c.fifo) != "a.so.zip") dir_.Write("share/a.so.zip", "archive bytes");
    const std::string fifo = dir_.File(std::string("share/") + c.fifo);
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::atomic<bool> done{false};
    // A plain bool is enough: only the helper thread writes it, and it is read after the join.
    bool waited = false;
    std::thread unblock([&] {
      for (int i = 0; i < 100 && !done; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
      if (done) return;
      waited = true;
      // With a reader blocked in open, this succeeds and releases it, and the close then gives it
      // end of file. With no reader, O_NONBLOCK makes the open fail at once instead of hanging the
      // helper.
      const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
      if (fd >= 0) ::close(fd);
    });
    int32_t size = 0, code = 0;
    const std::string source = dir_.File("share/a.so.zip");
    const int32_t ok = download(0, "", "HVRS", "60", source.c_str(), dest.c_str(), &size, message_, &code, 0);
    // Must be set before the join; otherwise the helper would sleep out its 100 rounds of 50 ms
    // and report a wait that never happened.
    done = true;
    unblock.join();
    EXPECT_FALSE(waited);
    // In the signature case the archive itself could be copied, yet the whole download is refused.
    EXPECT_EQ(ok, 0);
    EXPECT_NE(std::string(message_).find("not a regular file"), std::string::npos) << message_;
  }
}

TEST_F(Library, LongMessagesAreCutToTheBuffer) {
  auto unzip = Entry<UnZip>("UnZipFilesOrDir");
  const std::string zip = dir_.File("A.so.zip");
  WriteZip(zip, {{std::string(250, 'n'), "x"}});  // refused, naming the entry
  // Larger than the 256 bytes the library may use and filled with a marker, so a write just past
  // the limit changes buffer[256] and is seen without overrunning the test's own memory.
  char buffer[300];
  std::memset(buffer, 'G', sizeof buffer);
  int32_t count = -1;
  EXPECT_EQ(unzip(zip.c_str(), dir_.Path().c_str(), buffer, &count), 0);
  EXPECT_EQ(std::strlen(buffer), 255u);  // 255 characters and the NUL: never past the 256 bytes
  EXPECT_EQ(buffer[256], 'G');
  EXPECT_EQ(count, 0);
}

TEST_F(Library, UnpackingEntries) {
  fs::create_directories(dir_.File("plugins"));
  const std::string folder = dir_.File("plugins") + "/";
  const std::string zip = dir_.File("A.so.zip");
  WriteZip(zip, {{"a.so", "new"}});
  int32_t count = 0;
  // No file name is passed: the one expected file, A.so, follows from the archive's name A.so.zip.
  // The entry a.so matches it regardless of case and is written under the expected spelling.
  ASSERT_NE(Entry<UnZip>("UnZipFilesOrDir")(zip.c_str(), folder.c_str(), message_, &count), 0) << message_;
  EXPECT_EQ(ReadAll(folder + "A.so"), "new");
  EXPECT_EQ(count, 1);

  WriteZip(zip, {{"A.so", "list a"}, {"B.so", "list b"}});
  // The two names with their line ends take 12 characters plus the NUL, 13 bytes in all: they fit
  // in 64 but not in the 8 offered further down.
  char list[64];
  ASSERT_NE(Entry<FileList>("GetFileList")(zip.c_str(), list, sizeof list, message_, &count), 0) << message_;
  EXPECT_STREQ(list, "A.so\r\nB.so\r\n");
  EXPECT_EQ(count, 2);
  EXPECT_EQ(Entry<FileList>("GetFileList")(zip.c_str(), list, 8, message_, &count), 0);          // does not fit
  EXPECT_EQ(Entry<UnZip>("UnZipFilesOrDir")(zip.c_str(), folder.c_str(), message_, &count), 0);  // B.so unexpected
  // The archive does hold an A.so, so the old content shows that one unexpected entry stops the
  // expected one from being written too.
  EXPECT_EQ(ReadAll(folder + "A.so"), "new");
  auto unzipList = Entry<UnZipList>("UnZipFilesList");
  // Names are separated by semicolons, and the blanks around them do not count.
  ASSERT_NE(unzipList(zip.c_str(), folder.c_str(), " A.so ; B.so ", message_, &count), 0) << message_;
  EXPECT_EQ(ReadAll(folder + "B.so"), "list b");
  EXPECT_EQ(count, 2);
  // An empty list is refused; it does not mean every file in the archive.
  EXPECT_EQ(unzipList(zip.c_str(), folder.c_str(), "", message_, &count), 0);

  WriteZip(zip, {{"A.so", "xml"}});
  char xml[256];
  ASSERT_NE(Entry<UnZipXml>("UnZipFilesXML")(zip.c_str(), folder.c_str(), xml, sizeof xml, message_, &count), 0);
  // The folder is reported exactly as it was passed, trailing separator included.
  EXPECT_EQ(std::string(xml), "<files><file name=\"A.so\" folder=\"" + folder + "\"/></files>");
  EXPECT_EQ(ReadAll(folder + "A.so"), "xml");
  // The content differs from what is installed, so unpacking before checking the answer's size,
  // here 10 bytes, would show in A.so.
  WriteZip(zip, {{"A.so", "not written"}});
  EXPECT_EQ(Entry<UnZipXml>("UnZipFilesXML")(zip.c_str(), folder.c_str(), xml, 10, message_, &count), 0);
  EXPECT_EQ(ReadAll(folder + "A.so"), "xml");  // nothing unpacked when the answer cannot be given
}

}  // namespace
}  // namespace orv::test
