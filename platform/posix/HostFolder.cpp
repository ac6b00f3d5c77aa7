// Host folder on POSIX: the folder of /proc/self/exe.
#include "orvane/platform/HostFolder.h"

#include <dlfcn.h>
#include <unistd.h>

#include <vector>

namespace orv {

std::string HostExecutable() {
  std::vector<char> buf(4096);
  while (true) {
    // readlink adds no terminator and does not report truncation, so a result that fills all 4096
    // bytes may be cut and is read again with 8192.
    ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size());
    if (n < 0) return std::string();
    if (static_cast<size_t>(n) < buf.size()) return std::string(buf.data(), static_cast<size_t>(n));
    buf.resize(buf.size() * 2);
  }
}

std::string HostFolder() {
  std::string exe = HostExecutable();
  size_t cut = exe.rfind('/');
  if (cut == std::string::npos) return std::string();
  // A program directly under the root yields "/".
  return cut == 0 ? std::string("/") : exe.substr(0, cut);
}

std::string ModuleFolder() {
  Dl_info info{};
  if (::dladdr(reinterpret_cast<void*>(&ModuleFolder), &info) == 0 || info.dli_fname == nullptr) return {};
  const std::string path = info.dli_fname;
  const size_t cut = path.rfind('/');
  if (cut == std::string::npos) return HostFolder();
  return cut == 0 ? std::string("/") : path.substr(0, cut);
}

}  // namespace orv
