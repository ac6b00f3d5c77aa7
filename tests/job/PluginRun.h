// The job's plug-in files driven the way the batch server drives them: loaded
// once, one controller per run (or one kept for several runs).
#pragma once

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include "orvane/platform/HostFolder.h"
#include "orvane/platform/Library.h"
#include "orvane/platform/PluginLoader.h"
#include "orvane/platform/Text.h"
#include "orvane/platform/Variant.h"
#include "orvane/plugin/DLLBaseSvrCtrller.h"

namespace orv::test {

// The build folder: ORV_BUILD_DIR, else the parent of the test's bin folder.
inline std::filesystem::path BuildDir() {
  const char* dir = std::getenv("ORV_BUILD_DIR");
  return dir && *dir ? std::filesystem::path(dir) : std::filesystem::path(HostFolder()).parent_path();
}

// A library of the build by name ("KPVX42S", in `subdir` such as "bde"):
// lib/NAME.so on POSIX, bin/NAME.dll on Windows (libraries lie beside the programs).
inline std::filesystem::path BuildLibrary(const std::string& name, const std::string& subdir = {}) {
#ifdef _WIN32
  std::filesystem::path folder = BuildDir() / "bin";
  const char* suffix = ".dll";
#else
  std::filesystem::path folder = BuildDir() / "lib";
  const char* suffix = ".so";
#endif
  if (!subdir.empty()) folder /= subdir;
  return folder / (name + suffix);
}

// The export of a plug-in file, which stays loaded; null when it cannot be loaded.
inline TControllerFactory PluginExport(const std::filesystem::path& file) {
  std::string error;
  LibraryHandle lib = LoadLibrary(file.string(), &error);
  if (!lib) return {};
  return ControllerFactoryOf(lib);
}

struct RunResult {
  bool raised = false;
  std::string error;
  std::string code;  // system code page
  std::string text;
};

// One run on `reused`, or on a new controller of `get` that is released afterwards.
inline RunResult RunOnce(const TControllerFactory& get, const Variant& params,
                         TDLLBaseSvrController* reused = nullptr) {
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
