// Finding and loading sub-batch plug-ins from the job-plug-in folders.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <fstream>

#include "framework/SubBatch.h"
#include "orvane/db/QzADO.h"
#include "orvane/plugin/DLLBaseSvrCtrller.h"
#include "tests/framework/FwRunner.h"
#include "tests/framework/ModuleProbe.h"

namespace orv::test {
namespace {

namespace fs = std::filesystem;

bool IsLoaded(const fs::path& file) {
  void* h = dlopen(file.c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (h == nullptr) return false;
  dlclose(h);
  return true;
}

class SubBatch : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* dir : {"first", "second"}) fs::create_directories(inst_.Dir() / dir);
    dm_.WorkDLLPaths = std::make_unique<TStringList>();
    dm_.WorkDLLPaths->Add((inst_.Dir() / "first").string() + "/");
    dm_.WorkDLLPaths->Add((inst_.Dir() / "second").string() + "/");
  }
  fs::path Place(const char* dir, const char* library) {
    const fs::path target = inst_.Dir() / dir / "SUBS.so";
    fs::copy_file(library, target, fs::copy_options::overwrite_existing);
    return target;
  }
  Installation inst_;
  TdmProbe dm_{inst_};
};

TEST_F(SubBatch, FileName) { EXPECT_EQ(SubBatchFileName("KPVX42"), "KPVX42S.so"); }

TEST_F(SubBatch, NoFolderHoldsThePlugin) {
  std::unique_ptr<TBTSvr> plugin;
  EXPECT_FALSE(dm_.LoadSubBatch("SUB", plugin));
  EXPECT_EQ(plugin, nullptr);
  dm_.WorkDLLPaths->Clear();
  EXPECT_FALSE(dm_.LoadSubBatch("SUB", plugin));
}

TEST_F(SubBatch, FoundInALaterFolderAndDrivenLikeAHost) {
  const fs::path file = Place("second", ORV_LCFULL_SO);
  std::unique_ptr<TBTSvr> plugin;
  ASSERT_TRUE(dm_.LoadSubBatch("SUB", plugin));
  ASSERT_NE(plugin->Controller, nullptr);
  EXPECT_EQ(plugin->Controller->GetResultText(), u"Com Does not Execute!");
  EXPECT_TRUE(IsLoaded(file));
  plugin.reset();  // frees the controller, then unloads the library
  EXPECT_FALSE(IsLoaded(file));
}

TEST_F(SubBatch, FirstFolderInListOrderWins) {
  // The first folder's file wins even when it cannot give a controller.
  Place("first", ORV_LCNOCTRL_SO);
  Place("second", ORV_LCFULL_SO);
  std::unique_ptr<TBTSvr> plugin;
  EXPECT_FALSE(dm_.LoadSubBatch("SUB", plugin));
  Place("first", ORV_LCFULL_SO);
  Place("second", ORV_LCNOCTRL_SO);
  EXPECT_TRUE(dm_.LoadSubBatch("SUB", plugin));
}

// The folder search with the update switched off (every update check says
// the file is current): a folder holding the file wins in list order;
// without one the first folder whose name holds "S_PKG" in any case, else the
// first folder, is where the plug-in would be fetched to.
TEST_F(SubBatch, FolderSearchAndFallbackFolder) {
  const std::string root = inst_.Dir().string() + "/";
  struct Case {
    const char* name;
    std::vector<std::string> folders;
    std::vector<std::string> holding;  // folders that hold SUBS.so
    std::string found;                 // empty: the search fails
  };
  const Case kCases[] = {
      {"both hold it: the first", {"a/", "b/"}, {"a/", "b/"}, "a/"},
      {"only the second holds it", {"a/", "b/"}, {"b/"}, "b/"},
      {"none: the S_PKG folder", {"a/", "b/S_PKG/", "c/S_PKG/"}, {}, "b/S_PKG/"},
      {"none: s_pkg in lower case", {"a/", "x_s_pkg_y/"}, {}, "x_s_pkg_y/"},
      {"none and no S_PKG: the first", {"a/", "b/"}, {}, "a/"},
      {"held beats the fallback", {"S_PKG/", "b/"}, {"b/"}, "b/"},
      {"no folders", {}, {}, ""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(inst_.Dir() / "f");
    dm_.WorkDLLPaths->Clear();
    for (const std::string& folder : c.folders) {
      fs::create_directories(inst_.Dir() / "f" / folder);
      dm_.WorkDLLPaths->Add(root + "f/" + folder);
    }
    for (const std::string& folder : c.holding) std::ofstream(root + "f/" + folder + "SUBS.so") << "x";
    AnsiString path = "stale";
    EXPECT_EQ(dm_.FindSubBatch("SUB", path), !c.found.empty());
    EXPECT_EQ(path, c.found.empty() ? "" : root + "f/" + c.found + "SUBS.so");
  }
}

TEST_F(SubBatch, UpdateQueryErrorsReachTheCaller) {
  inst_.SetRegistryValue("HKEY_LOCAL_MACHINE\\Software\\HVRS\\Relvana", "GoAhead", "1");
  inst_.Exec("DROP TABLE FILELIST");
  Place("first", ORV_LCFULL_SO);
  std::unique_ptr<TBTSvr> plugin;
  EXPECT_THROW(dm_.LoadSubBatch("SUB", plugin), db::EDatabaseError);
  EXPECT_EQ(plugin, nullptr);
}

TEST_F(SubBatch, LibraryWithoutTheExportIsUnloadedAgain) {
  const fs::path file = Place("first", ORV_NOEXPORT_SO);
  std::unique_ptr<TBTSvr> plugin;
  EXPECT_FALSE(dm_.LoadSubBatch("SUB", plugin));
  EXPECT_EQ(plugin, nullptr);
  EXPECT_FALSE(IsLoaded(file));
}

// A sub-batch run that raises a database error: the caller releases the
// sub-batch, and with it its library, while the error is on its way (as a job
// holding it in a local does), and still reads the error's text.
TEST_F(SubBatch, ErrorOfASubBatchRunOutlivesItsLibrary) {
  const fs::path file = Place("first", ORV_FWTESTJOB_SO);
  RunSpec spec;
  spec.batch = "SUB";  // its record query names table FWREC, which does not exist
  std::string message;
  try {
    std::unique_ptr<TBTSvr> plugin;
    ASSERT_TRUE(dm_.LoadSubBatch("SUB", plugin));
    plugin->Controller->Execute(TFwRunner::Params(spec));
  } catch (const std::exception& e) {
    EXPECT_FALSE(IsLoaded(file));
    message = e.what();
  }
  EXPECT_NE(message.find("no such table"), std::string::npos) << message;
}

}  // namespace
}  // namespace orv::test
