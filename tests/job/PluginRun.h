// The job's plug-in files driven the way the batch server drives them: loaded
// once, one controller per run (or one kept for several runs).
#pragma once

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include "platform/HostFolder.h"
#include "platform/Library.h"
#include "platform/Text.h"
#include "platform/Variant.h"
#include "plugin/DLLBaseSvrCtrller.h"

namespace orv::test {

// The build folder: ORV_BUILD_DIR, else the parent of the test's bin folder.
inline std::filesystem::path BuildDir() {
  const char* dir = std::getenv("ORV_BUILD_DIR");
  return dir && *dir ? std::filesystem::path(dir) : std::filesystem::path(HostFolder()).parent_path();
}

// The export of a plug-in file, which stays loaded; null when it cannot be loaded.
inline TGetSvrController PluginExport(const std::filesystem::path& file) {
  std::string error;
  LibraryHandle lib = LoadLibrary(file.string(), &error);
  if (!lib) return nullptr;
  return reinterpret_cast<TGetSvrController>(GetProcAddress(lib, kGetSvrControllerName));
}

struct RunResult {
  bool raised = false;
  std::string error;
  std::string code;  // system code page
  std::string text;
};

// One run on `reused`, or on a new controller of `get` that is released afterwards.
inline RunResult RunOnce(TGetSvrController get, const Variant& params, TDLLBaseSvrController* reused = nullptr) {
  RunResult r;
  std::unique_ptr<TDLLBaseSvrController> owned(reused ? nullptr : get());
  TDLLBaseSvrController* controller = reused ? reused : owned.get();
  try {
    controller->Execute(params);
  } catch (const std::exception& e) {
    r.raised = true;
    r.error = e.what();
  }
  r.code = WideToAnsi(controller->GetResultCode());
  r.text = WideToAnsi(controller->GetResultText());
  if (!reused) controller->ReleaseBatch();
  return r;
}

}  // namespace orv::test
