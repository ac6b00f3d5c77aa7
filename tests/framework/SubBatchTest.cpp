// Finding and loading sub-batch plug-ins from the job-plug-in folders.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include "ModuleProbe.h"
#include "framework/SubBatch.h"
#include "plugin/DLLBaseSvrCtrller.h"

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

TEST_F(SubBatch, LibraryWithoutTheExportIsUnloadedAgain) {
  const fs::path file = Place("first", ORV_NOEXPORT_SO);
  std::unique_ptr<TBTSvr> plugin;
  EXPECT_FALSE(dm_.LoadSubBatch("SUB", plugin));
  EXPECT_EQ(plugin, nullptr);
  EXPECT_FALSE(IsLoaded(file));
}

}  // namespace
}  // namespace orv::test
