// Run-time libraries on POSIX: dlopen and friends.
#include "platform/Library.h"

#include <dlfcn.h>
#include <unistd.h>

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

namespace {

// The folder, with its separator, of the library this code is linked into
// (the plug-in that asks); empty when the system gives no absolute path.
std::string OwnLibraryFolder() {
  Dl_info info{};
  if (::dladdr(reinterpret_cast<void*>(&OwnLibraryFolder), &info) == 0 || info.dli_fname == nullptr) return {};
  std::string path = info.dli_fname;
  if (path.empty() || path.front() != '/') return {};
  return path.substr(0, path.rfind('/') + 1);
}

}  // namespace

// A bare name goes through the dynamic linker's search, whose $ORIGIN run path
// finds libraries beside the plug-in; when that fails the plug-in's own folder
// is tried by hand, because a run-time wrapper of dlopen (a sanitizer's, for
// one) makes itself the caller whose run path the linker reads.
LibraryHandle LoadLibrary(const std::string& name, std::string* error) {
  std::string file = NativeLibraryName(name);
  dlerror();
  void* handle = file.empty() ? nullptr : ::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* why = dlerror();
    std::string reason = why ? why : "cannot load " + file;
    const std::string folder = file.find('/') == std::string::npos ? OwnLibraryFolder() : std::string();
    if (!file.empty() && !folder.empty() && ::access((folder + file).c_str(), F_OK) == 0) {
      handle = ::dlopen((folder + file).c_str(), RTLD_NOW | RTLD_LOCAL);
      if (!handle && (why = dlerror()) != nullptr) reason = why;
    }
    if (!handle && error) *error = reason;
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
