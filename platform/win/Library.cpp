// Run-time libraries on Windows.
#include "platform/Library.h"

#include <windows.h>

namespace orv {

std::string NativeLibraryName(std::string_view name) { return std::string(name); }

// The caller's error text is written only on failure and may be null; a successful load leaves it
// as it was.
LibraryHandle LoadLibrary(const std::string& name, std::string* error) {
  HMODULE module = ::LoadLibraryA(name.c_str());
  if (!module && error) *error = "cannot load " + name + " (error " + std::to_string(GetLastError()) + ")";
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

}  // namespace orv
