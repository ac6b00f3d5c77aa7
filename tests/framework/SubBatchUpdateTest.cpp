// End to end: a job plug-in loads a sub-batch plug-in through LoadSubBatch,
// which first brings the plug-in file up to date from a real share folder
// through the real QZDownLoad.so (found by name beside the job's library).
// The sub-batch reports its version in its result text.
#include <gtest/gtest.h>
#include <utime.h>

#include <filesystem>
#include <fstream>

#include "diagnostics/ArchiveSignature.h"
#include "orvane/platform/Library.h"
#include "orvane/platform/Text.h"
#include "tests/platform/TestFiles.h"
#include "tests/plugin/PluginHost.h"
#include "tests/support/DailyLogTail.h"
#include "tests/support/Installation.h"
#include "tests/support/ZipArchive.h"

namespace orv::test {
namespace {

namespace fs = std::filesystem;

constexpr const char* kSwitchKey = "HKEY_LOCAL_MACHINE\\Software\\HVRS\\Relvana";
constexpr const char* kStamp = "20260101000000";  // the share's version; local copies are older
// The sub-batch's file as the framework names it on this system, and its FILELIST row's name.
const std::string kSubFile = NativeLibraryName("SUBS.DLL");
const std::string kSubRow = LowerCase(kSubFile);

class SubBatchUpdate : public ::testing::Test {
 protected:
  SubBatchUpdate() : tmp_(kTempVariable, (inst_.Dir() / "tmp").string()) {
    for (const char* dir : {"tmp", "first", "S_PKG", "share"}) fs::create_directories(inst_.Dir() / dir);
    keys_ = MakeSigningKeyPair();
    inst_.SetRegistryValue(kSwitchKey, "GoAhead", "1");
    inst_.SetRegistryValue(kSwitchKey, "PublicKey", keys_.publicKeyHex);
    inst_.SetServerProfileValue("WorkDLLPath", "Path1", Folder("first"));
    inst_.SetServerProfileValue("WorkDLLPath", "Path2", Folder("S_PKG"));
    inst_.Exec("INSERT INTO FILELIST(FILENAME, PATH, MODIFY, FLAG) VALUES('" + kSubRow + "', '" + Folder("share") +
               "', '" + kStamp + "', 1)");
  }

  std::string Folder(const char* name) const { return (inst_.Dir() / name).string() + "/"; }
  std::string LocalFile(const char* folder = "first") const { return Folder(folder) + kSubFile; }

  // The old version as the local copy, last changed before the share's stamp.
  void PlaceOld(const char* folder = "first") {
    fs::copy_file(ORV_SUBV1_SO, LocalFile(folder), fs::copy_options::overwrite_existing);
    struct utimbuf times {};
    times.actime = times.modtime = 1700000000;
    ::utime(LocalFile(folder).c_str(), &times);
  }
  // The share's archive "subs.so.zip": the new version unless entries are given.
  void Publish(std::vector<ZipEntry> entries = {}, bool signedByUs = true) {
    if (entries.empty()) entries = {{kSubFile, ReadAll(ORV_SUBV2_SO)}};
    const std::string zip = Folder("share") + kSubRow + ".zip";
    WriteZip(zip, entries);
    const std::string secret = signedByUs ? keys_.secretKeyHex : MakeSigningKeyPair().secretKeyHex;
    std::ofstream(zip + ".sig", std::ios::binary | std::ios::trunc) << SignArchiveFile(zip, kSubRow, kStamp, secret);
  }
  void Truncate(const std::string& file, size_t by) {
    std::string bytes = ReadAll(file);
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes.substr(0, bytes.size() - by);
  }

  // One run of the job plug-in; its result text.
  std::string Run(const std::string& plugin = ORV_SUBCALLER_SO) {
    TPluginLibrary library(plugin);
    std::unique_ptr<TDLLBaseSvrController> controller(library.NewController());
    Variant options = Variant::ArrayOf(
        {Variant(""), Variant("SUB"), Variant(""), Variant(""), Variant(""), Variant("N"), Variant("")});
    try {
      controller->Execute(Variant::ArrayOf(
          {Variant("Q1"), Variant("CO1"), Variant("USER1"), options, Variant(inst_.Company()), Variant("T1")}));
    } catch (const std::exception& e) {
      // Its text is read here: the exception object's code goes with the library.
      ADD_FAILURE() << "the run raised: " << e.what();
      return {};
    }
    return WideToAnsi(controller->GetResultText());
  }

  Installation inst_;
  ScopedEnv tmp_;
  TSigningKeyPair keys_;
};

TEST_F(SubBatchUpdate, NewerSignedVersionIsFetchedAndLoaded) {
  PlaceOld();
  Publish();
  const std::string text = Run();
  EXPECT_NE(text.find("Sub: Sub-batch version 2"), std::string::npos) << text;
  EXPECT_TRUE(ReadAll(LocalFile()) == ReadAll(ORV_SUBV2_SO));
  EXPECT_NE(Run().find("Sub: Sub-batch version 2"), std::string::npos);  // current now
}

TEST_F(SubBatchUpdate, FailedUpdatesLeaveTheOldFileUntouched) {
  struct Case {
    const char* name;
    std::function<void()> prepare;
    std::string logged;  // start of the daily-log line
  };
  const std::string local = LocalFile();
  const Case kCases[] = {
      {"bad signature", [&] { Publish({}, false); }, "DownLoad new file[" + local + "] failed. Archive ["},
      {"zip-slip entry",
       [&] {
         Publish({{"../" + kSubFile, "evil"}});
       },
       "Unzip new file[" + local + "] failed. Entry ["},
      {"truncated zip",
       [&] {
         Publish();
         const std::string zip = Folder("share") + kSubRow + ".zip";
         Truncate(zip, 100);
         std::ofstream(zip + ".sig", std::ios::binary | std::ios::trunc)
             << SignArchiveFile(zip, kSubRow, kStamp, keys_.secretKeyHex);
       },
       "Unzip new file[" + local + "] failed. ["},
      {"missing share", [&] { fs::remove_all(Folder("share")); },
       "DownLoad new file[" + local + "] failed. Share file ["},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    PlaceOld();
    fs::create_directories(Folder("share"));
    c.prepare();
    DailyLogTail log;
    // The update check fails, so no folder offers the plug-in.
    EXPECT_NE(Run().find("Sub-batch not loaded"), std::string::npos);
    EXPECT_TRUE(ReadAll(local) == ReadAll(ORV_SUBV1_SO));
    EXPECT_TRUE(log.Mentions("] " + c.logged)) << log.Text();
    EXPECT_FALSE(fs::exists(inst_.Dir() / kSubFile));
    EXPECT_FALSE(fs::exists(Folder("S_PKG") + kSubFile));
  }
  // The old file is whole: with the update off it loads.
  inst_.SetRegistryValue(kSwitchKey, "GoAhead", "0");
  EXPECT_NE(Run().find("Sub: Sub-batch version 1"), std::string::npos);
}

TEST_F(SubBatchUpdate, NothingToUpdateLoadsTheLocalCopy) {
  PlaceOld();
  Publish();
  struct Case {
    const char* name;
    std::function<void()> prepare;
  };
  const Case kCases[] = {
      {"switch off", [&] { inst_.SetRegistryValue(kSwitchKey, "GoAhead", "0"); }},
      {"no FILELIST row", [&] { inst_.Exec("DELETE FROM FILELIST"); }},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    c.prepare();
    EXPECT_NE(Run().find("Sub: Sub-batch version 1"), std::string::npos);
    EXPECT_TRUE(ReadAll(LocalFile()) == ReadAll(ORV_SUBV1_SO));
  }
}

TEST_F(SubBatchUpdate, PluginOnlyOnTheShareIsFetchedIntoTheFallbackFolder) {
  Publish();
  EXPECT_NE(Run().find("Sub: Sub-batch version 2"), std::string::npos);
  EXPECT_TRUE(ReadAll(LocalFile("S_PKG")) == ReadAll(ORV_SUBV2_SO));  // the folder whose name holds S_PKG
  EXPECT_FALSE(fs::exists(LocalFile("first")));
}

TEST_F(SubBatchUpdate, MissingDownloadLibrary) {
#ifdef _WIN32
  GTEST_SKIP() << "the Windows loader searches the program's folder first, and the test program's holds "
                  "QZDownLoad.dll";
#endif
  // The job's library in a folder of its own, without QZDownLoad.so beside it.
  fs::create_directories(inst_.Dir() / "host");
  const std::string alone = (inst_.Dir() / "host" / NativeLibraryName("SUBCALLER.DLL")).string();
  fs::copy_file(ORV_SUBCALLER_SO, alone);
  PlaceOld();
  Publish();
  DailyLogTail log;
  EXPECT_NE(Run(alone).find("Sub-batch not loaded"), std::string::npos);
  EXPECT_TRUE(log.HasLine("function QzDownLoad.CompareFileToDown not found!"));
  EXPECT_TRUE(ReadAll(LocalFile()) == ReadAll(ORV_SUBV1_SO));
}

TEST_F(SubBatchUpdate, BdeEditionLoadsWithoutUpdating) {
  inst_.SetServerProfileValue("DBE Setting", "MainAlias", "sqlite:" + inst_.DataDir().string());
  PlaceOld();
  Publish();
  EXPECT_NE(Run(ORV_SUBCALLER_BDE_SO).find("Sub: Sub-batch version 1"), std::string::npos);
  EXPECT_TRUE(ReadAll(LocalFile()) == ReadAll(ORV_SUBV1_SO));
  fs::remove(LocalFile());  // only on the share: the BDE edition does not fetch it
  EXPECT_NE(Run(ORV_SUBCALLER_BDE_SO).find("Sub-batch not loaded"), std::string::npos);
  EXPECT_FALSE(fs::exists(LocalFile("S_PKG")));
}

}  // namespace
}  // namespace orv::test
