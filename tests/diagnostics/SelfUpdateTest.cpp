// The self-update: the switch, the signature check, the bridge to the
// download library (against a recording library, to see every argument and
// answer) and the update itself against the real QZDownLoad.so and a real
// share folder.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "db/QzADO.h"
#include "platform/Library.h"
#include "diagnostics/ArchiveSignature.h"
#include "diagnostics/QZDownLoadNewFileU.h"
#include "platform/HostFolder.h"
#include "platform/MessageBox.h"
#include "platform/OleDate.h"
#include "platform/Paths.h"
#include "platform/TestFiles.h"
#include "platform/Text.h"
#include "support/DailyLogTail.h"
#include "support/Installation.h"
#include "support/ZipArchive.h"

namespace orv::test {
namespace {

namespace fs = std::filesystem;

constexpr const char* kSwitchKey = "HKEY_LOCAL_MACHINE\\Software\\HVRS\\Relvana";
constexpr const char* kStampOfShare = "20260101000000";  // newer than every local file made here

// An installation with the update switched on, a trusted key, a local
// plug-in folder, a share folder and a temporary folder of its own.
class SelfUpdate : public ::testing::Test {
 protected:
  SelfUpdate() : tmp_("TMPDIR", (inst_.Dir() / "tmp").string()) {
    for (const char* dir : {"tmp", "plugins", "share"}) fs::create_directories(inst_.Dir() / dir);
    keys_ = MakeSigningKeyPair();
    inst_.SetRegistryValue(kSwitchKey, "GoAhead", "1");
    inst_.SetRegistryValue(kSwitchKey, "PublicKey", keys_.publicKeyHex);
  }

  std::string Dir(const char* sub) const { return (inst_.Dir() / sub).string(); }
  std::string Plugins() const { return Dir("plugins") + "/"; }
  std::string Share() const { return Dir("share"); }
  std::string TempZip(const std::string& name) const { return Dir("tmp") + "/" + name + ".zip"; }

  // The local copy, last changed long before the share's stamp.
  std::string Local(const std::string& name, const std::string& content = "old") {
    std::string path = Plugins() + name;
    { std::ofstream(path, std::ios::binary) << content; }
    struct utimbuf times {};
    times.actime = times.modtime = 1700000000;  // 2023-11-14
    ::utime(path.c_str(), &times);
    return path;
  }
  // The share's archive of a file: lower-case name + ".zip", signed unless told.
  enum class Sign { Valid, OtherKey, None, ChangedAfter };
  void Publish(const std::string& name, const std::string& content, Sign sign = Sign::Valid,
               std::vector<ZipEntry> entries = {}) {
    std::string zip = Share() + "/" + LowerCase(name) + ".zip";
    if (entries.empty()) entries = {{name, content}};
    WriteZip(zip, entries);
    fs::remove(zip + ".sig");
    const std::string bytes = ReadAll(zip);
    if (sign == Sign::None) return;
    std::string secret = sign == Sign::OtherKey ? MakeSigningKeyPair().secretKeyHex : keys_.secretKeyHex;
    { std::ofstream(zip + ".sig", std::ios::binary) << SignBytes(bytes, secret); }
    if (sign == Sign::ChangedAfter) std::ofstream(zip, std::ios::binary | std::ios::app) << "tail";
  }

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
  const Case kCases[] = {{"1", true}, {" 1 ", true}, {"\t1", true}, {"0", false}, {"yes", false},
                         {"", false}, {"11", false}, {"1.0", false}};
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
  const Case kCases[] = {
      {"valid", keys_.publicKeyHex, good, ""},
      {"key with blanks", " " + keys_.publicKeyHex + " ", good, ""},
      {"no key configured", "", good, "No public key"},
      {"key not hex", std::string(64, 'g'), good, "not 64 hexadecimal digits"},
      {"key too short", keys_.publicKeyHex.substr(2), good, "not 64 hexadecimal digits"},
      {"another publisher's key", other, good, "does not match its signature"},
      {"all-zero key", std::string(64, '0'), good, "does not match its signature"},
      {"no signature", keys_.publicKeyHex, "<none>", "not found"},
      {"short signature", keys_.publicKeyHex, good.substr(0, 63), "is not a 64-byte signature"},
      {"long signature", keys_.publicKeyHex, good + "x", "is not a 64-byte signature"},
      {"empty signature", keys_.publicKeyHex, "", "is not a 64-byte signature"},
      {"wrong signature", keys_.publicKeyHex, std::string(64, '\x01'), "does not match its signature"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    fs::remove(sig);
    if (c.signature != "<none>") std::ofstream(sig, std::ios::binary) << c.signature;
    std::string why = ArchiveSignatureProblem(zip, sig, c.key);
    if (c.reason.empty()) EXPECT_EQ(why, "");
    else EXPECT_NE(why.find(c.reason), std::string::npos) << why;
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
  std::string Calls() { return Fn<const char* (*)()>("RecordCalls")(); }
  // The calls of one update of `local` from the share, in order.
  std::string Expected(const std::string& local, int downloads, int unzips) {
    const std::string name = ExtractFileName(local);
    std::string calls = "Compare(" + std::string(kStampOfShare) + "|" + local + ");";
    for (int i = 0; i < downloads; ++i)
      calls += "Download(0||HVRS|60|" + Share() + "/" + LowerCase(name) + ".zip|" + TempZip(name) + "|0|int|0);";
    for (int i = 0; i < unzips; ++i) calls += "Unzip(" + TempZip(name) + "|" + Plugins() + "|int);";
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
  EXPECT_TRUE(fs::exists(TempZip("KPVX42S.so")));  // the zip stays in the temporary folder
}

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
  const Case kCases[] = {
      {"up to the NUL", std::string("share offline\0garbage", 21), "share offline"},
      {"all 256 bytes without a NUL", std::string(256, 'm'), std::string(256, 'm')},
      {"nothing written", "", ""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Fn<void (*)()>("RecordReset")();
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
  EXPECT_FALSE(bridge.DownLoadFile("a", "b", message));
  EXPECT_EQ(message, "function QzDownLoad.QZDownLoadFile not found!");
  EXPECT_NE(bridge.FGetFileList, nullptr);  // the entries no operation calls are resolved too
  EXPECT_NE(bridge.FUnZipFilesXML, nullptr);
  EXPECT_EQ(bridge.ServerText, "");
}

TEST_F(Recorded, NetworkPathsAreRefusedBeforeAnyDownload) {
  const std::string kPaths[] = {"\\\\server\\share\\S_PKG\\A.so", "//server/share/S_PKG/A.so",
                                Plugins() + "/A.so"};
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
  // A "\" that is the second byte of a double-byte character (0xB3 0x5C)
  // followed by a separator is no pair of separators.
  Fn<void (*)()>("RecordReset")();
  Script("Download", "0");
  const std::string dbcs = Plugins() + "\xB3\x5C\\A.so";
  AnsiString message;
  EXPECT_FALSE(Update(dbcs, false, message));
  EXPECT_EQ(message.rfind("DownLoad new file[", 0), 0u) << message;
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
  Script("Unzip", "01");
  Message("Unzip", "locked");
  TScriptedAnswerer unzipAnswers({MsgAnswer::Retry});
  EXPECT_TRUE(Update(local, true, message));
  EXPECT_EQ(Calls(), Expected(local, 1, 2));
  ASSERT_EQ(unzipAnswers.Count(), 1);
  EXPECT_EQ(unzipAnswers.Messages()[0].text, "Unzip new file[" + local + "] failed. locked");
}

TEST_F(Recorded, AbortAndNonInteractiveFailAtOnce) {
  const std::string local = Local("A.so");
  Publish("A.so", "new");
  for (bool interactive : {true, false}) {
    SCOPED_TRACE(interactive);
    Fn<void (*)()>("RecordReset")();
    Script("Unzip", "00");
    Message("Unzip", "disk full");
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
  EXPECT_TRUE(Update(Local("A.so"), true, message));
  EXPECT_EQ(Calls(), "");
  EXPECT_EQ(message, "kept");
}

// ---- The update through the real download library -------------------------------------

class RealLibrary : public SelfUpdate {
 protected:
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
      {"link entry", {{"A.so", "/etc/passwd", ZipEntry::Kind::Link}}, Sign::Valid,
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
  { std::ofstream(zip + ".sig", std::ios::binary | std::ios::trunc) << SignBytes(ReadAll(zip), keys_.secretKeyHex); }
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
  MessageAnswerer previous = SetMessageAnswerer([&](const AnsiString& text, const AnsiString&, MsgButtons, MsgIcon) {
    ++asked;
    EXPECT_NE(text.find("not found"), std::string::npos) << text;
    Publish("A.so", "fetched on retry");
    return MsgAnswer::Retry;
  });
  AnsiString message;
  EXPECT_TRUE(Update(local, true, message)) << message;
  SetMessageAnswerer(previous);
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(ReadAll(local), "fetched on retry");

  // Abort gives the failure and leaves the file.
  fs::remove_all(Share());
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
  void SetUp() override {
    db_.SetConnectionString(inst_.ConnectionString());
    db_.SetConnected(true);
  }
  bool Check(const std::string& local, AnsiString& message) {
    return CheckAndUpdateFile(local, message, db_, Bridge(ORV_QZDOWNLOAD_SO));
  }
  db::TQzADOConnection db_;
};

TEST_F(FileList, RowOfTheLowerCaseNameNamesShareAndStamp) {
  const std::string local = Local("KPVX42S.so");
  Publish("KPVX42S.so", "from the share");
  // PATH in the Windows form with blanks around it, MODIFY with blanks.
  std::string windowsShare = Share();
  std::replace(windowsShare.begin(), windowsShare.end(), '/', '\\');
  inst_.Exec("INSERT INTO FILELIST(FILENAME, PATH, MODIFY, FLAG) VALUES('kpvx42s.so', '  " + windowsShare +
             "  ', ' " + kStampOfShare + " ', 1)");
  AnsiString message = "stale";
  EXPECT_TRUE(Check(local, message)) << message;
  EXPECT_EQ(message, "");
  EXPECT_EQ(ReadAll(local), "from the share");
  EXPECT_TRUE(fs::exists(TempZip("KPVX42S.so")));
}

TEST_F(FileList, NoRowNoUpdate) {
  const std::string local = Local("A.so");
  Publish("A.so", "new");
  inst_.Exec("INSERT INTO FILELIST(FILENAME, PATH, MODIFY, FLAG) VALUES('b.so', '" + Share() + "', '" +
             kStampOfShare + "', 1)");
  AnsiString message = "kept";
  EXPECT_TRUE(Check(local, message));
  EXPECT_EQ(message, "kept");
  EXPECT_EQ(ReadAll(local), "old");
}

TEST_F(FileList, QueryErrorsReachTheCaller) {
  inst_.Exec("DROP TABLE FILELIST");
  AnsiString message;
  EXPECT_THROW(Check(Local("A.so"), message), db::EDatabaseError);
  inst_.SetRegistryValue(kSwitchKey, "GoAhead", "0");  // switched off: no query at all
  EXPECT_TRUE(Check(Local("A.so"), message));
}

// ---- orvane-sign-plugin ---------------------------------------------------------------
// (The publisher's tool is built on POSIX only.)
#ifndef _WIN32

struct ToolRun {
  int exit = -1;
  std::string out;
};

ToolRun RunTool(const std::string& args) {
  ToolRun run;
  std::string command = HostFolder() + "/orvane-sign-plugin " + args + " 2>/dev/null";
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
  EXPECT_EQ(st.st_mode & 0777, 0600u);  // only its owner reads the secret key
  EXPECT_EQ(RunTool("keygen " + secret).exit, 1);  // never replaced
  EXPECT_EQ(Trim(RunTool("public-key " + secret).out), publicKey);

  const std::string zip = dir.Write("a.so.zip", ZipBytes({{"A.so", "plug-in"}}));
  ASSERT_EQ(RunTool("sign " + secret + " " + zip).exit, 0);
  EXPECT_EQ(ReadAll(zip + ".sig").size(), 64u);
  EXPECT_EQ(ArchiveSignatureProblem(zip, zip + ".sig", publicKey), "");
  EXPECT_EQ(RunTool("verify " + publicKey + " " + zip).exit, 0);
  std::ofstream(zip, std::ios::binary | std::ios::app) << "x";
  EXPECT_EQ(RunTool("verify " + publicKey + " " + zip).exit, 1);
  EXPECT_EQ(RunTool("verify " + MakeSigningKeyPair().publicKeyHex + " " + zip).exit, 1);

  dir.Write("bad.key", "not a key\n");
  EXPECT_EQ(RunTool("sign " + dir.File("bad.key") + " " + zip).exit, 1);
  EXPECT_EQ(RunTool("sign " + dir.File("missing.key") + " " + zip).exit, 1);
  EXPECT_EQ(RunTool("frobnicate x").exit, 2);
  EXPECT_EQ(RunTool("").exit, 2);
}

#endif

}  // namespace
}  // namespace orv::test
