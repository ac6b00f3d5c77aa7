// Run-time libraries on POSIX: dlopen and friends.
#include "platform/Library.h"

#include <dlfcn.h>

namespace orv {

std::string NativeLibraryName(std::string_view name) {
  std::string out(name);
  if (out.size() >= 4) {
    std::string ext = out.substr(out.size() - 4);
    for (char& c : ext)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    if (ext == ".dll") out.replace(out.size() - 4, 4, ".so");
  }
  return out;
}

LibraryHandle LoadLibrary(const std::string& name, std::string* error) {
  std::string file = NativeLibraryName(name);
  dlerror();
  void* handle = file.empty() ? nullptr : ::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle && error) {
    const char* why = dlerror();
    *error = why ? why : "cannot load " + file;
  }
  return handle;
}

void* GetProcAddress(LibraryHandle library, const char* symbol) {
  if (!library || !symbol) return nullptr;
  return ::dlsym(library, symbol);
}

void FreeLibrary(LibraryHandle library) {
  if (library) ::dlclose(library);
}

}  // namespace orv
