// Run-time libraries on POSIX: dlopen and friends.
#include "platform/Library.h"

#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

#include <cstddef>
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

// The loaded object (executable or library) that holds this code, that is
// the one that asks for a library: a handle that needs no closing for the
// executable, a counted one otherwise (released by the caller).
void* OwnObject(bool& counted) {
  counted = false;
  struct Search {
    const void* address;
    std::string name;
    bool found = false;
  } search{reinterpret_cast<const void*>(&OwnObject), {}};
  ::dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void* data) {
        auto* s = static_cast<Search*>(data);
        const auto at = reinterpret_cast<ElfW(Addr)>(s->address);
        for (ElfW(Half) i = 0; i < info->dlpi_phnum; ++i) {
          const ElfW(Phdr)& ph = info->dlpi_phdr[i];
          const ElfW(Addr) start = info->dlpi_addr + ph.p_vaddr;
          if (ph.p_type == PT_LOAD && at >= start && at < start + ph.p_memsz) {
            s->name = info->dlpi_name != nullptr ? info->dlpi_name : "";
            s->found = true;
            return 1;
          }
        }
        return 0;
      },
      &search);
  if (!search.found) return nullptr;
  if (search.name.empty()) return ::dlopen(nullptr, RTLD_NOW);  // the executable
  counted = true;
  return ::dlopen(search.name.c_str(), RTLD_NOW | RTLD_NOLOAD);
}

// The folders the dynamic linker searches for a library this object needs:
// its run path with $ORIGIN filled in, LD_LIBRARY_PATH, the system folders.
std::vector<std::string> OwnSearchPath() {
  bool counted = false;
  void* self = OwnObject(counted);
  std::vector<std::string> folders;
  if (self == nullptr) return folders;
  Dl_serinfo size{};
  if (::dlinfo(self, RTLD_DI_SERINFOSIZE, &size) == 0 && size.dls_size >= sizeof(Dl_serinfo)) {
    std::vector<std::max_align_t> buffer(size.dls_size / sizeof(std::max_align_t) + 1);
    auto* info = reinterpret_cast<Dl_serinfo*>(buffer.data());
    info->dls_size = size.dls_size;
    info->dls_cnt = size.dls_cnt;
    if (::dlinfo(self, RTLD_DI_SERINFOSIZE, info) == 0 && ::dlinfo(self, RTLD_DI_SERINFO, info) == 0)
      for (unsigned i = 0; i < info->dls_cnt; ++i)
        if (info->dls_serpath[i].dls_name != nullptr && info->dls_serpath[i].dls_name[0] != '\0')
          folders.emplace_back(info->dls_serpath[i].dls_name);
  }
  if (counted) ::dlclose(self);
  return folders;
}

}  // namespace

// A bare name goes through the dynamic linker's search, whose $ORIGIN run path
// finds libraries beside the plug-in. The linker reads the run path of the
// object that calls dlopen; a run-time wrapper of dlopen (a sanitizer's, for
// one) makes itself that caller, so when the name is not found the search is
// repeated by hand along the folders the asking object's own search names.
LibraryHandle LoadLibrary(const std::string& name, std::string* error) {
  std::string file = NativeLibraryName(name);
  dlerror();
  void* handle = file.empty() ? nullptr : ::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* why = dlerror();
    std::string reason = why ? why : "cannot load " + file;
    if (!file.empty() && file.find('/') == std::string::npos) {
      for (const std::string& folder : OwnSearchPath()) {
        const std::string candidate = folder + "/" + file;
        if (::access(candidate.c_str(), F_OK) != 0) continue;
        handle = ::dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (handle) break;
        if ((why = dlerror()) != nullptr) reason = why;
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

}  // namespace orv
