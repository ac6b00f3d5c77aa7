// Host folder on Windows: the folder of the process's main module.
#include "orvane/platform/HostFolder.h"

#include <vector>

#include "platform/win/Windows.h"

namespace orv {

namespace {

std::string ModulePath(HMODULE module) {
  std::vector<char> buffer(MAX_PATH);
  for (;;) {
    const DWORD n = GetModuleFileNameA(module, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (n == 0) return {};
    if (n < buffer.size()) return std::string(buffer.data(), n);
    buffer.resize(buffer.size() * 2);
  }
}

std::string FolderOf(const std::string& path) {
  const size_t cut = path.find_last_of("\\/");
  return cut == std::string::npos ? std::string() : path.substr(0, cut);
}

}  // namespace

std::string HostExecutable() { return ModulePath(nullptr); }

std::string HostFolder() { return FolderOf(HostExecutable()); }

std::string ModuleFolder() {
  HMODULE module = nullptr;
  if (!GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                          reinterpret_cast<const char*>(&ModuleFolder), &module))
    return HostFolder();
  return FolderOf(ModulePath(module));
}

}  // namespace orv
