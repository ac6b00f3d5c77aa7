// Run-time libraries on POSIX: dlopen and friends.
#include "platform/Library.h"

#include <dlfcn.h>
#include <link.h>
#include <sys/stat.h>

#include <vector>

namespace orv {

namespace {

// The folders the dynamic linker searches for a dependency of the module that
// holds this code (its run path with $ORIGIN expanded, LD_LIBRARY_PATH, the
// default folders). dlopen itself searches from its caller, which is the
// wrong module when a tool such as a sanitizer intercepts the call.
std::vector<std::string> ModuleSearchPath() {
  std::vector<std::string> folders;
  Dl_info info{};
  if (::dladdr(reinterpret_cast<void*>(&ModuleSearchPath), &info) == 0 || info.dli_fname == nullptr) return folders;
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

bool IsRegularFile(const std::string& path) {
  struct stat st{};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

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
  // A bare name: the first folder of this module's search that holds it.
  if (!file.empty() && file.find('/') == std::string::npos) {
    for (const std::string& folder : ModuleSearchPath()) {
      const std::string candidate = folder + "/" + file;
      if (IsRegularFile(candidate)) {
        file = candidate;
        break;
      }
    }
  }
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
