// The self-update: the switch, the signature check, the bridge to the
// download library (against a recording library, to see every argument and
// answer) and the update itself against the real QZDownLoad.so and a real
// share folder.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>

#include <fcntl.h>
#ifndef _WIN32
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/wait.h>
#endif
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <future>
#include <regex>
#include <set>

#include "diagnostics/ArchiveSignature.h"
#include "orvane/db/QzADO.h"
#include "orvane/diagnostics/QZDownLoadNewFileU.h"
#include "orvane/diagnostics/UpdateFolder.h"
#include "orvane/platform/HostFolder.h"
#include "orvane/platform/Library.h"
#include "orvane/platform/MessageBox.h"
#include "orvane/platform/OleDate.h"
#include "orvane/platform/Paths.h"
#include "orvane/platform/Text.h"
#include "tests/platform/TestFiles.h"
#include "tests/support/DailyLogTail.h"
#include "tests/support/Installation.h"
#include "tests/support/ZipArchive.h"

namespace orv::test {
namespace {

namespace fs = std::filesystem;

constexpr const char* kSwitchKey = "HKEY_LOCAL_MACHINE\\Software\\HVRS\\Relvana";
constexpr const char* kStampOfShare = "20260101000000";  // newer than every local file made here

// The signature file of an archive: the statement of its hash, the file it
// stands for and the release stamp, signed with the secret key.
std::string SignatureFor(const std::string& zip, const std::string& name, const std::string& stamp,
                         const std::string& secret) {
  return SignArchiveFile(zip, name, stamp, secret);
}

// Every entry of a folder, recursively, relative to it.
std::vector<std::string> TreeOf(const std::string& dir) {
  std::vector<std::string> out;
  for (const auto& e : fs::recursive_directory_iterator(dir)) out.push_back(fs::relative(e.path(), dir).string());
  std::sort(out.begin(), out.end());
  return out;
}

// An installation with the update switched on, a trusted key, a local
// plug-in folder, a share folder and a temporary folder of its own.
class SelfUpdate : public ::testing::Test {
 protected:
  SelfUpdate() : tmp_(kTempVariable, (inst_.Dir() / "tmp").string()) {
    for (const char* dir : {"tmp", "plugins", "share"}) fs::create_directories(inst_.Dir() / dir);
    keys_ = MakeSigningKeyPair();
    inst_.SetRegistryValue(kSwitchKey, "GoAhead", "1");
    inst_.SetRegistryValue(kSwitchKey, "PublicKey", keys_.publicKeyHex);
  }

  std::string Dir(const char* sub) const { return (inst_.Dir() / sub).string(); }
  std::string Plugins() const { return Dir("plugins") + "/"; }
  std::string Share() const { return Dir("share"); }
  // The fetched archive in an update's private folder (as Recorded::Calls writes it).
  std::string WorkZip(const std::string& name) const {
    return Dir("tmp") + kPathDelim + "orvane-update-*" + kPathDelim + name + ".zip";
  }

  // The local copy, last changed long before the share's stamp.
  std::string Local(const std::string& name, const std::string& content = "old") {
    std::string path = Plugins() + name;
    { std::ofstream(path, std::ios::binary) << content; }
    struct utimbuf times {};
    times.actime = times.modtime = 1700000000;  // 2023-11-14
    ::utime(path.c_str(), &times);
    return path;
  }
  // The share's archive of a file: lower-case name + ".zip", signed for that
  // name and the stamp unless told otherwise.
  enum class Sign { Valid, OtherKey, None, ChangedAfter, OldFormat };
  void Publish(const std::string& name, const std::string& content, Sign sign = Sign::Valid,
               std::vector<ZipEntry> entries = {}, const std::string& stamp = kStampOfShare,
               const std::string& signedName = "") {
    std::string zip = Share() + "/" + LowerCase(name) + ".zip";
    if (entries.empty()) entries = {{name, content}};
    WriteZip(zip, entries);
    if (sign == Sign::None) fs::remove(zip + ".sig");
    if (sign == Sign::None) return;
    std::string secret = sign == Sign::OtherKey ? MakeSigningKeyPair().secretKeyHex : keys_.secretKeyHex;
    if (sign == Sign::OldFormat) {
      std::ofstream(zip + ".sig", std::ios::binary) << SignBytes(ReadAll(zip), secret);
      return;
    }
    {
      // As the signing tool does: written beside and renamed over.
      const std::string text = SignatureFor(zip, signedName.empty() ? LowerCase(name) : signedName, stamp, secret);
      std::ofstream(zip + ".sig.new", std::ios::binary) << text;
      fs::rename(zip + ".sig.new", zip + ".sig");
    }
    if (sign == Sign::ChangedAfter) std::ofstream(zip, std::ios::binary | std::ios::app) << "tail";
  }
  // Nothing of an update is left in the temporary folder.
  void ExpectTempFolderEmpty() { EXPECT_EQ(TreeOf(Dir("tmp")), std::vector<std::string>{}); }

  // The lambda holds its own copy of the path, so the factory may be called after the argument is
  // gone. Each call makes a new bridge.
  static TQZDownLoadFactory Bridge(const std::string& library) {
    return [library] { return std::make_unique<TQZDownLoad>(library); };
  }

  Installation inst_;
  ScopedEnv tmp_;
  TSigningKeyPair keys_;
};

TEST_F(SelfUpdate, SwitchIsExactlyOneTrimmed) {
  struct Case {
    const char* value;
    bool on;
  };
  const Case kCases[] = {{"1", true},    {" 1 ", true}, {"\t1", true}, {"0", false},
                         {"yes", false}, {"", false},   {"11", false}, {"1.0", false}};
  DailyLogTail log;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.value);
    inst_.SetRegistryValue(kSwitchKey, "GoAhead", c.value);
    EXPECT_EQ(IsUpgradeEnabled(), c.on);
  }
  inst_.RemoveRegistryValue(kSwitchKey, "GoAhead");
  EXPECT_FALSE(IsUpgradeEnabled());
  EXPECT_FALSE(log.HasLine("Read Upgrader Registry Error: No UPGRADER_REGISTRY_PATH"));  // the key is there
}

// Uses no fixture, since SelfUpdate would create the key. An update that is switched off counts as
// success: the call returns true and leaves the message alone, although the folder it names does
// not exist.
TEST(SelfUpdateSwitch, MissingKeyIsLogged) {
  Installation inst;  // no update key at all
  DailyLogTail log;
  EXPECT_FALSE(IsUpgradeEnabled());
  EXPECT_TRUE(log.HasLine("Read Upgrader Registry Error: No UPGRADER_REGISTRY_PATH"));
  AnsiString message = "untouched";
  EXPECT_TRUE(UpdateFileFromShare(kStampOfShare, "/nowhere", "/nowhere/A.so", false, message));
  EXPECT_EQ(message, "untouched");
}

TEST_F(SelfUpdate, SignatureCheck) {
  Publish("A.so", "new");
  const std::string zip = Share() + "/a.so.zip";
  const std::string sig = zip + ".sig";
  const std::string good = ReadAll(sig);
  const std::string other = MakeSigningKeyPair().publicKeyHex;
  struct Case {
    const char* name;
    std::string key;
    std::string signature;  // "<none>": no file
    std::string reason;     // empty: valid
  };
  std::string otherStamp = good;
  otherStamp.replace(otherStamp.find(kStampOfShare), 14, "20990101000000");  // statement changed after signing
  std::string otherSize = good;
  otherSize.replace(otherSize.find("size: "), 7, "size: 9");
  const Case kCases[] = {
      {"valid", keys_.publicKeyHex, good, ""},
      {"key with blanks", " " + keys_.publicKeyHex + " ", good, ""},
      {"no key configured", "", good, "No public key"},
      {"key not hex", std::string(64, 'g'), good, "not 64 hexadecimal digits"},
      {"key too short", keys_.publicKeyHex.substr(2), good, "not 64 hexadecimal digits"},
      {"another publisher's key", other, good, "does not match its signature"},
      {"all-zero key", std::string(64, '0'), good, "does not match its signature"},
      {"no signature", keys_.publicKeyHex, "<none>", "not found"},
      {"cut short", keys_.publicKeyHex, good.substr(0, good.size() - 2), "is not a signed archive statement"},
      {"trailing text", keys_.publicKeyHex, good + "x", "is not a signed archive statement"},
      {"empty signature", keys_.publicKeyHex, "", "is not a signed archive statement"},
      {"stamp changed", keys_.publicKeyHex, otherStamp, "does not match its signature"},
      {"size changed", keys_.publicKeyHex, otherSize, "does not match its signature"},
      {"old format: over the bare archive", keys_.publicKeyHex, SignBytes(ReadAll(zip), keys_.secretKeyHex),
       "old format"},
      {"old format: wrong bytes", keys_.publicKeyHex, std::string(64, '\x01'), "old format"},
      {"too large", keys_.publicKeyHex, good + std::string(5000, '#'), "too large"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    fs::remove(sig);
    if (c.signature != "<none>") std::ofstream(sig, std::ios::binary) << c.signature;
    std::string why = ArchiveSignatureProblem(zip, sig, c.key);
    if (c.reason.empty())
      EXPECT_EQ(why, "");
    else
      EXPECT_NE(why.find(c.reason), std::string::npos) << why;
  }
  std::ofstream(sig, std::ios::binary) << good;
  std::ofstream(zip, std::ios::binary | std::ios::app) << "x";  // changed after signing
  EXPECT_NE(ArchiveSignatureProblem(zip, sig, keys_.publicKeyHex).find("does not match"), std::string::npos);
  EXPECT_NE(ArchiveSignatureProblem(Share() + "/none.zip", sig, keys_.publicKeyHex).find("cannot be read"),
            std::string::npos);
}

// ---- The bridge, against the recording library -----------------------------------

class Recorded : public SelfUpdate {
 protected:
  void SetUp() override {
    handle_ = LoadLibrary(ORV_QZRECORD_SO, &loadError_);  // keeps its record across bridges
    ASSERT_NE(handle_, nullptr) << loadError_;
    Fn<void (*)()>("RecordReset")();
  }
  void TearDown() override { FreeLibrary(handle_); }
  template <class F>
  F Fn(const char* name) {
    return reinterpret_cast<F>(GetProcAddress(handle_, name));
  }
  void Script(const char* entry, const char* answers) {
    Fn<void (*)(const char*, const char*)>("RecordScript")(entry, answers);
  }
  void Message(const char* entry, const std::string& bytes) {
    Fn<void (*)(const char*, const char*, int32_t)>("RecordMessage")(entry, bytes.data(),
                                                                     static_cast<int32_t>(bytes.size()));
  }
  // The calls, each update's private folder written as "orvane-update-*".
  std::string Calls() {
    static const std::regex kPrivate("orvane-update-[A-Za-z0-9]{6}");
    return std::regex_replace(std::string(Fn<const char* (*)()>("RecordCalls")()), kPrivate, "orvane-update-*");
  }
  // The calls of one update of `local` from the share, in order.
  std::string Expected(const std::string& local, int downloads, int unzips) {
    const std::string name = ExtractFileName(local);
    std::string calls = "Compare(" + std::string(kStampOfShare) + "|" + local + ");";
    for (int i = 0; i < downloads; ++i)
      calls += "Download(0||HVRS|60|" + Share() + kPathDelim + LowerCase(name) + ".zip|" + WorkZip(name) + "|0|int|0);";
    for (int i = 0; i < unzips; ++i) calls += "Unzip(" + WorkZip(name) + "|" + Plugins() + "|int);";
    return calls;
  }
  bool Update(const std::string& local, bool interactive, AnsiString& message) {
    return UpdateFileFromShare(kStampOfShare, Share(), local, interactive, message, Bridge(ORV_QZRECORD_SO));
  }
  LibraryHandle handle_ = nullptr;
  std::string loadError_;
};

TEST_F(Recorded, ArgumentsInTheLibrarysOrder) {
  const std::string local = Local("KPVX42S.so");
  Publish("KPVX42S.so", "new");
  AnsiString message = "stale";
  EXPECT_TRUE(Update(local, false, message)) << message;
  // The share's name in lower case, the temporary zip in the local name's case.
  EXPECT_EQ(Calls(), Expected(local, 1, 1));
  EXPECT_EQ(message, "");
  ExpectTempFolderEmpty();                                                  // the private folder went with its archive
  EXPECT_EQ(ReadAll(local + ".stamp"), std::string(kStampOfShare) + "\n");  // the release kept beside the file
}

// The recording library answers 0x100 for 'h'. As a whole number that is true, but its low byte is
// 0, and the bridge must read it as false. False from the comparison means the local file is
// current, which is a success that leaves the message as it was.
TEST_F(Recorded, ComparisonReadFromTheLowByte) {
  const std::string local = Local("A.so");
  for (const char* answer : {"0", "h"}) {
    SCOPED_TRACE(answer);
    Fn<void (*)()>("RecordReset")();
    Script("Compare", answer);
    AnsiString message = "kept";
    EXPECT_TRUE(Update(local, false, message));
    EXPECT_EQ(Calls(), "Compare(" + std::string(kStampOfShare) + "|" + local + ");");  // current: nothing more
    EXPECT_EQ(message, "kept");
  }
}

TEST_F(Recorded, MessageBufferReadToTheFirstNulOrItsEnd) {
  const std::string local = Local("A.so");
  struct Case {
    const char* name;
    std::string bytes;
    std::string text;
  };
  // The length 21 is given because the text has a NUL inside: 13 characters, the NUL, then 7 more
  // that must not appear. The second case fills all 256 bytes, so reading has to stop at the
  // buffer's end. The last leaves the buffer as the bridge passed it, which must read as empty.
  const Case kCases[] = {
      {"up to the NUL", std::string("share offline\0garbage", 21), "share offline"},
      {"all 256 bytes without a NUL", std::string(256, 'm'), std::string(256, 'm')},
      {"nothing written", "", ""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Fn<void (*)()>("RecordReset")();
    // A refused download is the shortest way to bring the buffer's text into the message.
    Script("Download", "0");
    if (!c.bytes.empty()) Message("Download", c.bytes);
    DailyLogTail log;
    AnsiString message;
    EXPECT_FALSE(Update(local, false, message));
    const std::string failure = "DownLoad new file[" + local + "] failed. " + c.text;
    EXPECT_EQ(message, failure);
    EXPECT_TRUE(log.HasLine(failure));
  }
}

TEST_F(Recorded, MissingLibraryOrEntries) {
  const std::string local = Local("A.so");
  Publish("A.so", "new");
  struct Case {
    const char* library;
    std::string message;
  };
  // Each library lacks one entry, so the update gets as far as the step that needs it. A missing
  // comparison is reported bare, while the other two get the text of the failed step in front. The
  // unpack case gets that far because the archive published above passes the signature check.
  const Case kCases[] = {
      {"/nonexistent/QZDownLoad.so", "function QzDownLoad.CompareFileToDown not found!"},
      {ORV_QZRECORDNO_COMPARE_SO, "function QzDownLoad.CompareFileToDown not found!"},
      {ORV_QZRECORDNO_DOWNLOAD_SO,
       "DownLoad new file[" + local + "] failed. function QzDownLoad.QZDownLoadFile not found!"},
      {ORV_QZRECORDNO_UNZIP_SO, "Unzip new file[" + local + "] failed. function QzDownLoad.UnZipFilesOrDir not found!"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.library);
    DailyLogTail log;
    AnsiString message;
    EXPECT_FALSE(UpdateFileFromShare(kStampOfShare, Share(), local, false, message, Bridge(c.library)));
    EXPECT_EQ(message, c.message);
    EXPECT_TRUE(log.HasLine(c.message));
  }
  // The bridge alone: a missing download entry is a false answer, not a failure.
  TQZDownLoad bridge(ORV_QZRECORDNO_DOWNLOAD_SO);
  AnsiString message;
  // Called directly, the bridge gives the bare reason; the "DownLoad new file" part seen above is
  // added by the update around it.
  EXPECT_FALSE(bridge.DownLoadFile("a", "b", message));
  EXPECT_EQ(message, "function QzDownLoad.QZDownLoadFile not found!");
  EXPECT_NE(bridge.FGetFileList, nullptr);  // the entries no operation calls are resolved too
  EXPECT_NE(bridge.FUnZipFilesXML, nullptr);
  EXPECT_EQ(bridge.ServerText, "");
}

TEST_F(Recorded, NetworkPathsAreRefusedBeforeAnyDownload) {
  const std::string kPaths[] = {"\\\\server\\share\\S_PKG\\A.so", "//server/share/S_PKG/A.so",
                                "/\\server\\share\\A.so"};
  for (const std::string& path : kPaths) {
    SCOPED_TRACE(path);
    Fn<void (*)()>("RecordReset")();
    DailyLogTail log;
    AnsiString message;
    EXPECT_FALSE(Update(path, true, message));
    EXPECT_EQ(message, "Net File can't update![" + path + "]");
    EXPECT_TRUE(log.HasLine(message));
    EXPECT_EQ(Calls(), "Compare(" + std::string(kStampOfShare) + "|" + path + ");");
  }
  // Only the start counts: a doubled separator inside a local path, or a "\"
  // that is the second byte of a double-byte character (0xB3 0x5C) before a
  // separator, is a local path and goes on to the download.
  for (const std::string& path : {Plugins() + "/A.so", Plugins() + "sub//A.so", Plugins() + "\xB3\x5C\\A.so"}) {
    SCOPED_TRACE(path);
    Fn<void (*)()>("RecordReset")();
    Script("Download", "0");
    AnsiString message;
    EXPECT_FALSE(Update(path, false, message));
    EXPECT_EQ(message.rfind("DownLoad new file[", 0), 0u) << message;
  }
}

TEST_F(Recorded, RetryRepeatsTheFailedStep) {
  const std::string local = Local("A.so");
  Publish("A.so", "new");
  Script("Download", "001");
  Message("Download", "busy");
  TScriptedAnswerer answers({MsgAnswer::Retry, MsgAnswer::Retry});
  AnsiString message;
  EXPECT_TRUE(Update(local, true, message)) << message;
  EXPECT_EQ(Calls(), Expected(local, 3, 1));  // downloaded three times, unpacked once
  ASSERT_EQ(answers.Count(), 2);
  EXPECT_EQ(answers.Messages()[0].text, "DownLoad new file[" + local + "] failed. busy");
  EXPECT_EQ(answers.Messages()[0].buttons, MsgButtons::AbortRetry);
  EXPECT_EQ(answers.Messages()[0].icon, MsgIcon::Error);

  Fn<void (*)()>("RecordReset")();
  fs::remove(local + ".stamp");  // else the release installed above is not unpacked again
  Script("Unzip", "01");
  Message("Unzip", "locked");
  TScriptedAnswerer unzipAnswers({MsgAnswer::Retry});
  EXPECT_TRUE(Update(local, true, message));
  EXPECT_EQ(Calls(), Expected(local, 1, 2));
  ASSERT_EQ(unzipAnswers.Count(), 1);
  EXPECT_EQ(unzipAnswers.Messages()[0].text, "Unzip new file[" + local + "] failed. locked");
}

// While the operator is asked, other updates of the folder may run; what they
// installed meanwhile is judged before the retried step.
TEST_F(Recorded, OtherUpdatesRunWhileTheOperatorIsAsked) {
  const std::string local = Local("A.so");
  Publish("A.so", "new");
  Script("Unzip", "01");
  bool lockFree = false;
#ifdef _WIN32
  // The folder's lock is a mutex there: another thread's lock must be granted.
  std::future<void> other;
#endif
  MessageAnswerer previous = SetMessageAnswerer([&](const AnsiString&, const AnsiString&, MsgButtons, MsgIcon) {
#ifdef _WIN32
    other = std::async(std::launch::async, [&] { TFolderLock lock(Plugins()); });
    lockFree = other.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    std::ofstream(local + ".stamp", std::ios::binary) << "20270101000000\n";  // a newer release installed meanwhile
#else
    const int fd = ::open(Plugins().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    lockFree = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    std::ofstream(local + ".stamp", std::ios::binary) << "20270101000000\n";  // a newer release installed meanwhile
    ::close(fd);
#endif
    return MsgAnswer::Retry;
  });
  AnsiString message;
  EXPECT_FALSE(Update(local, true, message));
  SetMessageAnswerer(previous);
  EXPECT_TRUE(lockFree);
  EXPECT_NE(message.find("signed stamp 20260101000000, installed stamp 20270101000000"), std::string::npos) << message;
  EXPECT_EQ(Calls(), Expected(local, 1, 1));  // the retry unpacked nothing
  EXPECT_EQ(ReadAll(local + ".stamp"), "20270101000000\n");
}

TEST_F(Recorded, AbortAndNonInteractiveFailAtOnce) {
  const std::string local = Local("A.so");
  Publish("A.so", "new");
  for (bool interactive : {true, false}) {
    SCOPED_TRACE(interactive);
    Fn<void (*)()>("RecordReset")();
    // Two failures are scripted although one is expected to be used: if the update tried again by
    // itself, the extra Unzip call would show in the record.
    Script("Unzip", "00");
    Message("Unzip", "disk full");
    // Installed in both rounds, so the round that is not interactive can prove that no question
    // was asked. Result, message and log line are the same either way.
    TScriptedAnswerer answers({MsgAnswer::Abort});
    DailyLogTail log;
    AnsiString message;
    EXPECT_FALSE(Update(local, interactive, message));
    EXPECT_EQ(message, "Unzip new file[" + local + "] failed. disk full");
    EXPECT_TRUE(log.HasLine(message));
    EXPECT_EQ(answers.Count(), interactive ? 1 : 0);
    EXPECT_EQ(Calls(), Expected(local, 1, 1));
  }
}

TEST_F(Recorded, UnverifiedArchivesAreNeverUnpacked) {
  const std::string local = Local("A.so");
  struct Case {
    const char* name;
    Sign sign;
    std::string reason;
  };
  const Case kCases[] = {
      {"another publisher", Sign::OtherKey, "does not match its signature"},
      {"unsigned", Sign::None, "not found"},
      {"changed after signing", Sign::ChangedAfter, "does not match its signature"},
      {"old format", Sign::OldFormat, "old format"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Publish("A.so", "new", c.sign);
    Fn<void (*)()>("RecordReset")();
    TScriptedAnswerer answers({MsgAnswer::Retry, MsgAnswer::Abort});
    DailyLogTail log;
    AnsiString message;
    EXPECT_FALSE(Update(local, true, message));
    EXPECT_EQ(message.rfind("DownLoad new file[" + local + "] failed. ", 0), 0u) << message;
    EXPECT_NE(message.find(c.reason), std::string::npos) << message;
    EXPECT_TRUE(log.HasLine(message));
    EXPECT_EQ(Calls(), Expected(local, 2, 0));  // Retry downloads again; nothing is unpacked
  }
  inst_.SetRegistryValue(kSwitchKey, "PublicKey", "");
  Publish("A.so", "new");
  Fn<void (*)()>("RecordReset")();
  AnsiString message;
  EXPECT_FALSE(Update(local, false, message));  // no trusted key: nothing is accepted
  EXPECT_NE(message.find("No public key"), std::string::npos) << message;
  EXPECT_EQ(Calls(), Expected(local, 1, 0));
}

TEST_F(Recorded, SwitchedOffCallsNothing) {
  inst_.SetRegistryValue(kSwitchKey, "GoAhead", "0");
  AnsiString message = "kept";
  // Returns true without so much as a comparison, and does not clear the message, as an update
  // that does its work would.
  EXPECT_TRUE(Update(Local("A.so"), true, message));
  EXPECT_EQ(Calls(), "");
  EXPECT_EQ(message, "kept");
}

// ---- The update through the real download library -------------------------------------

class RealLibrary : public SelfUpdate {
 protected:
  // Same call as in Recorded but with the real library, so these tests judge by the content of the
  // local file instead of recorded calls.
  bool Update(const std::string& local, bool interactive, AnsiString& message) {
    return UpdateFileFromShare(kStampOfShare, Share(), local, interactive, message, Bridge(ORV_QZDOWNLOAD_SO));
  }
};

TEST_F(RealLibrary, NewerVersionReplacesTheLocalFile) {
  const std::string local = Local("KPVX42S.so");
  Publish("KPVX42S.so", "new version");
  AnsiString message;
  EXPECT_TRUE(Update(local, false, message)) << message;
  EXPECT_EQ(ReadAll(local), "new version");
  // Current now: a second update fetches nothing.
  fs::remove_all(Share());
  // With the share gone a download would fail, so success here means that the comparison found the
  // new local file current and stopped there.
  EXPECT_TRUE(Update(local, false, message)) << message;
  EXPECT_EQ(ReadAll(local), "new version");
}

TEST_F(RealLibrary, RefusedArchivesLeaveTheLocalFile) {
  const std::string local = Local("A.so");
  struct Case {
    const char* name;
    std::vector<ZipEntry> entries;
    Sign sign;
    std::string failure;
  };
  const Case kCases[] = {
      {"bad signature", {}, Sign::OtherKey, "DownLoad new file[" + local + "] failed. "},
      {"zip-slip entry", {{"../A.so", "evil"}}, Sign::Valid, "Unzip new file[" + local + "] failed. "},
      {"link entry",
       {{"A.so", "/etc/passwd", ZipEntry::Kind::Link}},
       Sign::Valid,
       "Unzip new file[" + local + "] failed. "},
      {"another file", {{"A.so", "new"}, {"B.so", "more"}}, Sign::Valid, "Unzip new file[" + local + "] failed. "},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Publish("A.so", "new", c.sign, c.entries);
    DailyLogTail log;
    AnsiString message;
    EXPECT_FALSE(Update(local, false, message));
    EXPECT_EQ(message.rfind(c.failure, 0), 0u) << message;
    EXPECT_TRUE(log.HasLine(message));
    EXPECT_EQ(ReadAll(local), "old");
    EXPECT_FALSE(fs::exists(Dir("evil")));
  }
  // A truncated archive, signed as it is: it verifies, but does not unpack.
  Publish("A.so", std::string(5000, 'z'));
  const std::string zip = Share() + "/a.so.zip";
  std::string bytes = ReadAll(zip);
  { std::ofstream(zip, std::ios::binary | std::ios::trunc) << bytes.substr(0, bytes.size() - 30); }
  {
    std::ofstream(zip + ".sig", std::ios::binary | std::ios::trunc)
        << SignatureFor(zip, "a.so", kStampOfShare, keys_.secretKeyHex);
  }
  AnsiString message;
  EXPECT_FALSE(Update(local, false, message));
  EXPECT_EQ(message.rfind("Unzip new file[" + local + "] failed. ", 0), 0u) << message;
  EXPECT_EQ(ReadAll(local), "old");
  // A missing share.
  fs::remove_all(Share());
  EXPECT_FALSE(Update(local, false, message));
  EXPECT_NE(message.find("not found"), std::string::npos) << message;
  EXPECT_EQ(ReadAll(local), "old");
}

TEST_F(RealLibrary, RetryAfterTheShareCameBack) {
  const std::string local = Local("A.so");
  // The first download finds nothing; the operator puts the archive on the
  // share and answers Retry.
  int asked = 0;
  // Stands in for the operator: the archive is published inside the answer, so it is there before
  // Retry starts the next download. The function it replaces is kept to be put back.
  MessageAnswerer previous = SetMessageAnswerer([&](const AnsiString& text, const AnsiString&, MsgButtons, MsgIcon) {
    ++asked;
    EXPECT_NE(text.find("not found"), std::string::npos) << text;
    Publish("A.so", "fetched on retry");
    return MsgAnswer::Retry;
  });
  AnsiString message;
  EXPECT_TRUE(Update(local, true, message)) << message;
  // The lambda refers to asked and to this fixture, so it must not stay installed after the test
  // has returned.
  SetMessageAnswerer(previous);
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(ReadAll(local), "fetched on retry");

  // Abort gives the failure and leaves the file.
  fs::remove_all(Share());
  // Sets content and time back to the old state. With the fetched file in place the comparison
  // would find it current, and the update would succeed without asking.
  Local("A.so");
  TScriptedAnswerer abort({MsgAnswer::Abort});
  EXPECT_FALSE(Update(local, true, message));
  EXPECT_EQ(abort.Count(), 1);
  EXPECT_EQ(message.rfind("DownLoad new file[" + local + "] failed. Share file [", 0), 0u) << message;
  EXPECT_EQ(ReadAll(local), "old");
}

// ---- CheckAndUpdateFile: FILELIST on the caller's connection --------------------------

class FileList : public RealLibrary {
 protected:
  // Opens a connection of the test's own, since CheckAndUpdateFile reads FILELIST through the
  // connection it is given. Share and stamp come from the table here and are not passed in.
  void SetUp() override {
    db_.SetConnectionString(inst_.ConnectionString());
    db_.SetConnected(true);
  }
  bool Check(const std::string& local, AnsiString& message) {
    return CheckAndUpdateFile(local, message, db_, Bridge(ORV_QZDOWNLOAD_SO));
  }
  // A member of the derived class is destroyed before those of its base, so the connection closes
  // before the installation it points to goes away.
  db::TQzADOConnection db_;
};

TEST_F(FileList, RowOfTheLowerCaseNameNamesShareAndStamp) {
  const std::string local = Local("KPVX42S.so");
  Publish("KPVX42S.so", "from the share");
  // PATH in the Windows form with blanks around it, MODIFY with blanks.
  std::string windowsShare = Share();
  std::replace(windowsShare.begin(), windowsShare.end(), '/', '\\');
  inst_.Exec("INSERT INTO FILELIST(FILENAME, PATH, MODIFY, FLAG) VALUES('kpvx42s.so', '  " + windowsShare + "  ', ' " +
             kStampOfShare + " ', 1)");
  AnsiString message = "stale";
  EXPECT_TRUE(Check(local, message)) << message;
  EXPECT_EQ(message, "");
  EXPECT_EQ(ReadAll(local), "from the share");
  ExpectTempFolderEmpty();
}

TEST_F(FileList, NoRowNoUpdate) {
  const std::string local = Local("A.so");
  Publish("A.so", "new");
  inst_.Exec("INSERT INTO FILELIST(FILENAME, PATH, MODIFY, FLAG) VALUES('b.so', '" + Share() + "', '" + kStampOfShare +
             "', 1)");
  AnsiString message = "kept";
  EXPECT_TRUE(Check(local, message));
  EXPECT_EQ(message, "kept");
  EXPECT_EQ(ReadAll(local), "old");
}

TEST_F(FileList, QueryErrorsReachTheCaller) {
  // With the table gone the query must fail. That error reaches the caller as an exception,
  // whereas a failed download or unpacking is returned as false with a message. Switched off, the
  // same call succeeds, which shows that the switch is read before the query.
  inst_.Exec("DROP TABLE FILELIST");
  AnsiString message;
  EXPECT_THROW(Check(Local("A.so"), message), db::EDatabaseError);
  inst_.SetRegistryValue(kSwitchKey, "GoAhead", "0");  // switched off: no query at all
  EXPECT_TRUE(Check(Local("A.so"), message));
}

// ---- Roll-back: the signed release stamp against the installed one ---------------------

TEST_F(RealLibrary, OlderReleasesAreRefusedNewerInstalledEqualKept) {
  const std::string local = Local("A.so");
  // Each round the local file counts as older than MODIFY again (as when
  // MODIFY is bumped, or lies in the future), so every round fetches.
  auto Update = [&](const std::string& path, bool interactive, AnsiString& message) {
    struct utimbuf times {};
    times.actime = times.modtime = 1700000000;
    ::utime(path.c_str(), &times);
    return RealLibrary::Update(path, interactive, message);
  };
  AnsiString message;
  Publish("A.so", "release 2", Sign::Valid, {}, "20260301000000");
  ASSERT_TRUE(Update(local, false, message)) << message;
  EXPECT_EQ(ReadAll(local), "release 2");
  EXPECT_EQ(ReadAll(local + ".stamp"), "20260301000000\n");

  // An older signed archive put back on the share: refused, with both stamps.
  Publish("A.so", "release 1", Sign::Valid, {}, "20260201000000");
  {
    DailyLogTail log;
    EXPECT_FALSE(Update(local, false, message));
    EXPECT_EQ(message.rfind("DownLoad new file[" + local + "] failed. ", 0), 0u) << message;
    EXPECT_NE(message.find("signed stamp 20260201000000, installed stamp 20260301000000"), std::string::npos)
        << message;
    EXPECT_TRUE(log.HasLine(message));
    EXPECT_EQ(ReadAll(local), "release 2");
    ExpectTempFolderEmpty();
  }
  // The same release again (even with other bytes under its stamp) is not unpacked again.
  Publish("A.so", "release 2, rebuilt", Sign::Valid, {}, "20260301000000");
  EXPECT_TRUE(Update(local, false, message)) << message;
  EXPECT_EQ(message, "");
  EXPECT_EQ(ReadAll(local), "release 2");
  // ... unless the file itself is gone.
  fs::remove(local);
  EXPECT_TRUE(Update(local, false, message)) << message;
  EXPECT_EQ(ReadAll(local), "release 2, rebuilt");
  // A newer release is installed.
  Publish("A.so", "release 3", Sign::Valid, {}, "20260401000000");
  EXPECT_TRUE(Update(local, false, message)) << message;
  EXPECT_EQ(ReadAll(local), "release 3");
  EXPECT_EQ(ReadAll(local + ".stamp"), "20260401000000\n");
  ExpectTempFolderEmpty();
}

TEST_F(RealLibrary, ArchivesSignedForAnotherFileOrBeforeTheAnnouncedReleaseAreRefused) {
  struct Case {
    const char* name;
    std::string signedName;
    std::string signedStamp;
    std::string reason;  // empty: installed
  };
  const Case kCases[] = {
      {"signed for another file", "b.so", kStampOfShare, "is signed for [b.so], not for [A.so]"},
      {"signed name in another case", "A.SO", kStampOfShare, ""},
      // No release installed yet: FILELIST's MODIFY is the oldest accepted.
      {"older than MODIFY", "a.so", "20251231235959",
       "older than FILELIST announces: signed stamp 20251231235959, announced stamp " + std::string(kStampOfShare)},
      {"newer than MODIFY", "a.so", "20260102000000", ""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const std::string local = Local("A.so");
    fs::remove(local + ".stamp");
    Publish("A.so", "new", Sign::Valid, {}, c.signedStamp, c.signedName);
    DailyLogTail log;
    AnsiString message;
    EXPECT_EQ(Update(local, false, message), c.reason.empty()) << message;
    if (c.reason.empty()) {
      EXPECT_EQ(ReadAll(local), "new");
    } else {
      EXPECT_NE(message.find(c.reason), std::string::npos) << message;
      EXPECT_TRUE(log.HasLine(message));
      EXPECT_EQ(ReadAll(local), "old");
    }
  }
}

// ---- Memory: archives are hashed as a stream and capped ------------------------------------
// (Measured in forked child processes: POSIX only.)
#ifndef _WIN32

// Runs work in a child process and gives the growth of its peak resident
// memory, in KiB, while work ran; -1 when the child failed.
long PeakGrowthKiB(const std::function<bool()>& work) {
  int pipeFd[2];
  if (::pipe(pipeFd) != 0) return -1;
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(pipeFd[0]);
    struct rusage before {
    }, after{};
    ::getrusage(RUSAGE_SELF, &before);
    const bool ok = work();
    ::getrusage(RUSAGE_SELF, &after);
    const long growth = ok ? after.ru_maxrss - before.ru_maxrss : -1;
    (void)!::write(pipeFd[1], &growth, sizeof growth);
    ::_exit(0);
  }
  ::close(pipeFd[1]);
  long growth = -1;
  if (::read(pipeFd[0], &growth, sizeof growth) != sizeof growth) growth = -1;
  ::close(pipeFd[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  return growth;
}

std::string SparseFile(const std::string& path, off_t size) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  EXPECT_GE(fd, 0);
  EXPECT_EQ(::ftruncate(fd, size), 0);
  ::close(fd);
  return path;
}

TEST_F(RealLibrary, LargeArchivesTakeBoundedMemory) {
  constexpr long kBoundKiB = 48 * 1024;
  const std::string local = Local("A.so");
  // 2 GiB on the share: refused before it is copied or read.
  const std::string zip = SparseFile(Share() + "/a.so.zip", off_t{2} << 30);
  std::ofstream(zip + ".sig") << "ORVANE-SIGNED-ARCHIVE 1\n";
  AnsiString message;
  const long update =
      PeakGrowthKiB([&] { return !Update(local, false, message) && message.find("too large") != std::string::npos; });
  EXPECT_GE(update, 0) << "not refused as too large";
  EXPECT_LT(update, kBoundKiB);
  // The same archive fetched already: the check refuses it by its size.
  const std::string local2GiB = SparseFile(Dir("tmp") + "/big.so.zip", off_t{2} << 30);
  const long check = PeakGrowthKiB([&] {
    const std::string why = ArchiveSignatureProblem(local2GiB, zip + ".sig", keys_.publicKeyHex);
    return why.find("larger than any plug-in archive") != std::string::npos;
  });
  EXPECT_GE(check, 0) << "not refused as too large";
  EXPECT_LT(check, kBoundKiB);
  fs::remove(local2GiB);
  // 384 MiB under the cap, validly signed: read as a stream, not whole.
  const std::string mid = SparseFile(Dir("share") + "/mid.so.zip", off_t{384} << 20);
  std::ofstream(mid + ".sig") << SignatureFor(mid, "mid.so", kStampOfShare, keys_.secretKeyHex);
  const long verify =
      PeakGrowthKiB([&] { return ArchiveSignatureProblem(mid, mid + ".sig", keys_.publicKeyHex).empty(); });
  EXPECT_GE(verify, 0) << "did not verify";
  EXPECT_LT(verify, kBoundKiB);
  EXPECT_EQ(ReadAll(local), "old");
  ExpectTempFolderEmpty();
}

// Another process rewrites the fetched archive in place with an unsigned one
// after it was checked and before it is unpacked: the unpacker still reads
// the checked bytes.
#endif  // !_WIN32

TUnZipFilesOrDirProc gRealUnZip = nullptr;
std::string gUnsignedZip;
int32_t ORV_STDCALL RewriteThenUnZip(const char* zip, const char* folder, char* message, int32_t* count) {
#ifdef _WIN32
  std::ofstream(zip, std::ios::binary | std::ios::trunc) << ReadAll(gUnsignedZip);  // refused while it is held
#else
  const std::string command = "cat '" + gUnsignedZip + "' > '" + zip + "' 2>/dev/null";
  (void)!std::system(command.c_str());  // a shell of its own: not this process's descriptors
#endif
  return gRealUnZip(zip, folder, message, count);
}

TEST_F(RealLibrary, ArchiveRewrittenAfterItsCheckIsNotWhatIsUnpacked) {
  const std::string local = Local("A.so");
  Publish("A.so", "signed content");
  gUnsignedZip = Dir("unsigned.zip");
  WriteZip(gUnsignedZip, {{"A.so", "unsigned content"}});
  AnsiString message;
  const bool ok = UpdateFileFromShare(kStampOfShare, Share(), local, false, message, [] {
    auto bridge = std::make_unique<TQZDownLoad>(ORV_QZDOWNLOAD_SO);
    gRealUnZip = bridge->FUnZipFilesOrDir;
    bridge->FUnZipFilesOrDir = RewriteThenUnZip;
    return bridge;
  });
  EXPECT_TRUE(ok) << message;
  EXPECT_EQ(ReadAll(local), "signed content");
  ExpectTempFolderEmpty();
}

// ---- Two updates at once, and a third process rewriting what is fetched --------------------
// (Forked processes: POSIX only.)
#ifndef _WIN32

// The bytes of signed release k; everything else the rewriter writes is garbage.
std::string ReleaseBytes(int k) {
  const size_t filler = 20000 + k % 7 * 1000;
  return "signed release " + std::to_string(k) + "\n" + std::string(filler, static_cast<char>('a' + k % 26));
}
std::string ReleaseStamp(int k) {
  char text[32];
  std::snprintf(text, sizeof text, "2026%02d%02d%02d0000", 1 + k / 600 % 12, 1 + k / 24 % 25, k % 24);
  return text;
}

TEST_F(RealLibrary, ConcurrentUpdatesInstallOnlySignedReleases) {
  // Release 0 was installed by an earlier update: its stamp is the baseline,
  // and MODIFY in the future makes every round fetch.
  const std::string local = Local("A.so", ReleaseBytes(0));
  std::ofstream(local + ".stamp") << ReleaseStamp(0) << "\n";
  Publish("A.so", ReleaseBytes(1), Sign::Valid, {}, ReleaseStamp(1));
  const std::string zip = Share() + "/a.so.zip";
  const std::string stop = Dir("stop");
  const auto deadline = [] { return std::chrono::steady_clock::now() + std::chrono::seconds(3); };

  // The rewriter: publishes newer signed releases, and between them writes an
  // unsigned archive over the share's archive and over every file it can open
  // in the temporary folder (private folders included: it runs as the same
  // user; a link there leads to its own descriptors and is not followed).
  const std::string unsigned_ = ZipBytes({{"A.so", "unsigned content"}});
  const pid_t rewriter = ::fork();
  if (rewriter == 0) {
    auto overwrite = [&](const std::string& path) {
      const int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_NOFOLLOW | O_CLOEXEC);
      if (fd < 0) return;
      (void)!::write(fd, unsigned_.data(), unsigned_.size());
      ::close(fd);
    };
    auto overwriteFetched = [&] {
      std::error_code ec;
      for (auto it = fs::recursive_directory_iterator(Dir("tmp"), ec); it != fs::recursive_directory_iterator();
           it.increment(ec)) {
        if (ec) break;
        if (it->path().extension() == ".zip") overwrite(it->path().string());
      }
    };
    int k = 1;
    while (!fs::exists(stop)) {
      // A while at peace, then a while of rewriting the share's archive and
      // the fetched ones in a loop.
      ::usleep(40000);
      for (auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(40);
           std::chrono::steady_clock::now() < end;) {
        overwrite(zip);
        overwriteFetched();
        ::usleep(100);
      }
      ++k;
      Publish("A.so", ReleaseBytes(k), Sign::Valid, {}, ReleaseStamp(k));
    }
    ::_exit(0);
  }
  // Two updaters.
  std::vector<pid_t> updaters;
  for (int u = 0; u < 2; ++u) {
    const pid_t pid = ::fork();
    if (pid == 0) {
      int installed = 0;
      std::set<int> seen;
      std::string lastStamp;
      for (auto end = deadline(); std::chrono::steady_clock::now() < end;) {
        AnsiString message;
        if (UpdateFileFromShare("20991231000000", Share(), local, false, message, Bridge(ORV_QZDOWNLOAD_SO)))
          ++installed;
        const std::string now = ReadAll(local);
        const size_t eol = now.find('\n');
        const int k = now.rfind("signed release ", 0) == 0 ? std::atoi(now.c_str() + 15) : -1;
        if (eol == std::string::npos || k < 0 || now != ReleaseBytes(k)) {
          std::fprintf(stderr, "installed file is no signed release: %.40s\n", now.c_str());
          ::_exit(1);
        }
        seen.insert(k);
        const std::string stamp = Trim(ReadAll(local + ".stamp"));
        if (stamp < lastStamp) {
          std::fprintf(stderr, "release went back from %s to %s\n", lastStamp.c_str(), stamp.c_str());
          ::_exit(2);
        }
        lastStamp = stamp;
      }
      if (installed == 0 || seen.size() < 2) {  // it did install releases
        std::fprintf(stderr, "%d updates succeeded, %zu releases seen\n", installed, seen.size());
        ::_exit(3);
      }
      ::_exit(0);
    }
    updaters.push_back(pid);
  }
  for (pid_t pid : updaters) {
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "updater status " << status;
  }
  { std::ofstream(stop) << "stop"; }
  int status = 0;
  ASSERT_EQ(::waitpid(rewriter, &status, 0), rewriter);
  const std::string now = ReadAll(local);
  EXPECT_EQ(now.rfind("signed release ", 0), 0u);
  EXPECT_EQ(now, ReleaseBytes(std::atoi(now.c_str() + 15)));
  std::vector<std::string> leftovers;
  for (const std::string& entry : TreeOf(Dir("plugins")))
    if (entry != "A.so" && entry != "A.so.stamp") leftovers.push_back(entry);
  EXPECT_EQ(leftovers, std::vector<std::string>{});
  ExpectTempFolderEmpty();
}

#endif  // !_WIN32

// ---- orvane-sign-plugin ---------------------------------------------------------------
// (The publisher's tool is built on POSIX only.)
#ifndef _WIN32

struct ToolRun {
  // Stays -1 when the tool could not be started or did not end by itself, which differs from the
  // codes 0, 1 and 2 that the test expects.
  int exit = -1;
  std::string out;
};

ToolRun RunTool(const std::string& args, const std::string& prefix = "") {
  ToolRun run;
  std::string command = prefix + HostFolder() + "/orvane-sign-plugin " + args + " 2>/dev/null";
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return run;
  char buf[512];
  while (size_t n = std::fread(buf, 1, sizeof buf, pipe)) run.out.append(buf, n);
  int status = ::pclose(pipe);
  run.exit = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

TEST(SignTool, KeyPairSignAndVerify) {
  ScratchDir dir;
  const std::string secret = dir.File("publisher.key");
  ToolRun keygen = RunTool("keygen " + secret);
  ASSERT_EQ(keygen.exit, 0);
  const std::string publicKey = Trim(keygen.out);
  EXPECT_EQ(publicKey.size(), 64u);
  struct stat st {};
  ASSERT_EQ(::stat(secret.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);             // only its owner reads the secret key
  EXPECT_EQ(RunTool("keygen " + secret).exit, 1);  // never replaced
  EXPECT_EQ(Trim(RunTool("public-key " + secret).out), publicKey);

  const std::string zip = dir.Write("a.so.zip", ZipBytes({{"A.so", "plug-in"}}));
  struct utimbuf times {};
  times.actime = times.modtime = 1767268800;  // 2026-01-01 12:00:00 UTC
  ::utime(zip.c_str(), &times);
  // Without --stamp the archive's modification time is signed and printed,
  // the stamp to publish as MODIFY.
  ToolRun sign = RunTool("sign " + secret + " " + zip);
  ASSERT_EQ(sign.exit, 0);
  EXPECT_EQ(sign.out, "20260101120000\n");
  const std::string statement = ReadAll(zip + ".sig");
  EXPECT_EQ(statement.rfind("ORVANE-SIGNED-ARCHIVE 1\nname: a.so\nstamp: 20260101120000\nsize: ", 0), 0u) << statement;
  EXPECT_EQ(ArchiveSignatureProblem(zip, zip + ".sig", publicKey), "");
  EXPECT_EQ(RunTool("verify " + publicKey + " " + zip).out, "valid: a.so stamp 20260101120000\n");
  for (const std::string& args : {"sign --stamp 20270203040506 " + secret + " " + zip,
                                  "sign " + secret + " " + zip + " --stamp 20270203040506"}) {
    SCOPED_TRACE(args);
    ToolRun stamped = RunTool(args);
    EXPECT_EQ(stamped.exit, 0);
    EXPECT_EQ(stamped.out, "20270203040506\n");
    EXPECT_EQ(RunTool("verify " + publicKey + " " + zip).out, "valid: a.so stamp 20270203040506\n");
  }
  for (const char* bad : {"2027020304050", "20270230040506", "soon"}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(RunTool("sign --stamp " + std::string(bad) + " " + secret + " " + zip).exit, 1);
  }
  EXPECT_EQ(RunTool("sign " + secret + " " + dir.Write("a.so", "x")).exit, 1);  // not named name.zip
  EXPECT_EQ(RunTool("verify " + publicKey + " " + zip).exit, 0);
  dir.Write("bad.key", "not a key\n");
  EXPECT_EQ(RunTool("sign " + dir.File("bad.key") + " " + zip).exit, 1);
  EXPECT_EQ(RunTool("sign " + dir.File("missing.key") + " " + zip).exit, 1);
  EXPECT_EQ(RunTool("frobnicate x").exit, 2);
  EXPECT_EQ(RunTool("").exit, 2);
}

// The secret key is used only from a regular file that neither group nor
// others may read or write; a FIFO is refused at once instead of waited on.
TEST(SignTool, SecretKeyFileMustBePrivate) {
  ScratchDir dir;
  const std::string secret = dir.File("publisher.key");
  ASSERT_EQ(RunTool("keygen " + secret).exit, 0);
  const std::string zip = dir.Write("a.so.zip", ZipBytes({{"A.so", "plug-in"}}));
  struct Case {
    mode_t mode;
    int exit;
  };
  const Case kCases[] = {{0600, 0}, {0400, 0}, {0700, 0}, {0640, 1}, {0620, 1}, {0604, 1}, {0602, 1}, {0666, 1}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.mode);
    ASSERT_EQ(::chmod(secret.c_str(), c.mode), 0);
    EXPECT_EQ(RunTool("sign " + secret + " " + zip).exit, c.exit);
    EXPECT_EQ(RunTool("public-key " + secret).exit, c.exit);
  }
  ASSERT_EQ(::chmod(secret.c_str(), 0600), 0);
  const std::string fifo = dir.File("key.fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // "timeout" ends a tool that waits for a writer (exit 124); it must not.
  EXPECT_EQ(RunTool("sign " + fifo + " " + zip, "timeout 20 ").exit, 1);
  EXPECT_EQ(RunTool("public-key " + fifo, "timeout 20 ").exit, 1);
  EXPECT_EQ(RunTool("sign " + dir.Path() + " " + zip, "timeout 20 ").exit, 1);  // a folder
  EXPECT_EQ(RunTool("sign " + secret + " " + fifo, "timeout 20 ").exit, 1);     // the archive a FIFO
  // A link to the private key file is judged by that file.
  const std::string link = dir.File("link.key");
  ASSERT_EQ(::symlink(secret.c_str(), link.c_str()), 0);
  EXPECT_EQ(RunTool("sign " + link + " " + zip).exit, 0);
}
#endif

}  // namespace
}  // namespace orv::test
