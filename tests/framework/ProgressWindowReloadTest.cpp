// A plug-in whose runs showed and converted the progress window is released,
// unloaded and loaded again at another address, and runs again. Qt stays
// loaded between the two (it cannot be unloaded), so nothing it keeps may
// point into the first load.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/mman.h>

#include <vector>

#include "tests/framework/FwRunner.h"
#include "tests/support/Installation.h"

namespace orv::test {
namespace {

// The address range the plug-in occupies while loaded.
struct Range {
  void* base = nullptr;
  size_t size = 0;
};

Range PluginRange(const char* path) {
  Range range;
  void* handle = dlopen(path, RTLD_LAZY | RTLD_NOLOAD);
  if (handle == nullptr) return range;
  Dl_info info{};
  if (dladdr(dlsym(handle, "FwTestEvents"), &info) != 0) range.base = info.dli_fbase;
  dlclose(handle);
  range.size = 4096;  // its first page: enough to keep a new load from this place
  return range;
}

TEST(ProgressWindow, PluginLoadedAgainElsewhereAfterItsRelease) {
  Installation::Options options;
  options.clientPath = true;
  Installation inst(options);
  inst.SetClientProfileValue("CodePage", "UICodePage", "950");  // converted window: properties walked by name
  std::vector<Range> blocked;
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    Range range;
    if (round > 0) inst.Exec("DROP TABLE FWREC; DROP TABLE FWOUT;");
    {
      TFwRunner runner(inst);
      runner.SetRecords({{"a", "ok"}, {"b", "ok"}});
      RunSpec spec;
      spec.flags = "window";
      runner.Run(spec);
      EXPECT_NE(runner.Events().find("Window:1:2/2"), std::string::npos);
      range = PluginRange(ORV_FWTESTJOB_SO);
    }
    ASSERT_EQ(PluginRange(ORV_FWTESTJOB_SO).base, nullptr) << "the plug-in stayed loaded";
    // Keep the next load away from where this one was.
    void* block = mmap(range.base, range.size, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED_NOREPLACE, -1, 0);
    if (block != MAP_FAILED) blocked.push_back({block, range.size});
  }
  for (const Range& r : blocked) munmap(r.base, r.size);
}

}  // namespace
}  // namespace orv::test
