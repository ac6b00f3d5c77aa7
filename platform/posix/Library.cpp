// Run-time libraries on POSIX: dlopen and friends.
#include "orvane/platform/Library.h"

#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

#include <vector>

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

// The folders the dynamic linker searches for a dependency of the library
// this code is linked into: its run path with $ORIGIN expanded,
// LD_LIBRARY_PATH, the default folders.
std::vector<std::string> OwnSearchPath() {
  std::vector<std::string> folders;
  Dl_info info{};
  if (::dladdr(reinterpret_cast<void*>(&OwnSearchPath), &info) == 0 || info.dli_fname == nullptr) return folders;
  void* self = ::dlopen(info.dli_fname, RTLD_LAZY | RTLD_NOLOAD);
  if (self == nullptr) self = ::dlopen(nullptr, RTLD_LAZY);  // the program itself
  if (self == nullptr) return folders;
  Dl_serinfo size{};
  if (::dlinfo(self, RTLD_DI_SERINFOSIZE, &size) == 0 && size.dls_size >= sizeof(Dl_serinfo)) {
    std::vector<char> buffer(size.dls_size);
    auto* paths = reinterpret_cast<Dl_serinfo*>(buffer.data());
    *paths = size;
    if (::dlinfo(self, RTLD_DI_SERINFO, paths) == 0)
      for (unsigned i = 0; i < paths->dls_cnt; ++i) folders.emplace_back(paths->dls_serpath[i].dls_name);
  }
  ::dlclose(self);
  return folders;
}

}  // namespace

// A bare name goes through the dynamic linker's search, whose $ORIGIN run path
// finds libraries beside the plug-in; when that fails the plug-in's own folder
// and then its own search folders are tried by hand, because a run-time
// wrapper of dlopen (a sanitizer's, for one) makes itself the caller whose run
// path the linker reads.
LibraryHandle LoadLibrary(const std::string& name, std::string* error) {
  std::string file = NativeLibraryName(name);
  dlerror();
  void* handle = file.empty() ? nullptr : ::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* why = dlerror();
    std::string reason = why ? why : "cannot load " + file;
    // By hand: the own folder, then the folders of the own search.
    if (!file.empty() && file.find('/') == std::string::npos) {
      std::vector<std::string> folders;
      if (const std::string own = OwnLibraryFolder(); !own.empty()) folders.push_back(own);
      for (const std::string& folder : OwnSearchPath()) folders.push_back(folder + "/");
      for (const std::string& folder : folders) {
        if (::access((folder + file).c_str(), F_OK) != 0) continue;
        handle = ::dlopen((folder + file).c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle && (why = dlerror()) != nullptr) reason = why;
        break;
      }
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

std::set<std::string> LoadedLibraryFiles() {
  std::set<std::string> names;
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void* out) {
        if (info->dlpi_name && *info->dlpi_name) static_cast<std::set<std::string>*>(out)->insert(info->dlpi_name);
        return 0;
      },
      &names);
  return names;
}

void PinLoadedLibrary(const std::string& file) { (void)dlopen(file.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE); }

void PinLibraryOfAddress(const void* address) {
  Dl_info info{};
  if (dladdr(address, &info) && info.dli_fname) PinLoadedLibrary(info.dli_fname);
}

}  // namespace orv
