// Run-time libraries on Windows. A bare name is found by the system's DLL
// search (the program's folder first); the names are system-code-page texts.
#include "orvane/platform/Library.h"

#include <vector>

#include "platform/win/Windows.h"
// after <windows.h>
#include <psapi.h>

namespace orv {

std::string NativeLibraryName(std::string_view name) { return std::string(name); }

LibraryHandle LoadLibrary(const std::string& name, std::string* error) {
  // No "cannot find the DLL" box of the system: the caller reports.
  const UINT previous = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  HMODULE module = ::LoadLibraryA(name.c_str());
  const DWORD code = GetLastError();
  SetErrorMode(previous);
  if (!module && error) *error = "cannot load " + name + " (error " + std::to_string(code) + ")";
  return reinterpret_cast<LibraryHandle>(module);
}

void* GetProcAddress(LibraryHandle library, const char* symbol) {
  if (!library || !symbol) return nullptr;
  // The leading :: names the Windows function rather than this wrapper of the same name.
  return reinterpret_cast<void*>(::GetProcAddress(static_cast<HMODULE>(library), symbol));
}

// A null handle is ignored, so the result of a failed load may be passed here.
void FreeLibrary(LibraryHandle library) {
  if (library) ::FreeLibrary(static_cast<HMODULE>(library));
}

namespace {

std::string ModuleFile(HMODULE module) {
  std::vector<char> buffer(MAX_PATH);
  for (;;) {
    const DWORD n = GetModuleFileNameA(module, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (n == 0) return {};
    if (n < buffer.size()) return std::string(buffer.data(), n);
    buffer.resize(buffer.size() * 2);
  }
}

}  // namespace

std::set<std::string> LoadedLibraryFiles() {
  std::set<std::string> files;
  std::vector<HMODULE> modules(256);
  DWORD needed = 0;
  for (;;) {
    if (!EnumProcessModules(GetCurrentProcess(), modules.data(), static_cast<DWORD>(modules.size() * sizeof(HMODULE)),
                            &needed))
      return files;
    if (needed <= modules.size() * sizeof(HMODULE)) break;
    modules.resize(needed / sizeof(HMODULE) + 16);
  }
  modules.resize(needed / sizeof(HMODULE));
  for (HMODULE module : modules) {
    std::string file = ModuleFile(module);
    if (!file.empty()) files.insert(std::move(file));
  }
  return files;
}

void PinLoadedLibrary(const std::string& file) {
  HMODULE module = nullptr;
  (void)GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_PIN, file.c_str(), &module);
}

void PinLibraryOfAddress(const void* address) {
  HMODULE module = nullptr;
  (void)GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_PIN | GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS,
                           static_cast<const char*>(address), &module);
}

}  // namespace orv
