// Host folder on Windows: the folder of the process's main module.
#include "platform/HostFolder.h"

#include <windows.h>

namespace orv {

std::string HostExecutable() {
  char buf[MAX_PATH];
  DWORD n = GetModuleFileNameA(nullptr, buf, sizeof buf);
  return n == 0 || n >= sizeof buf ? std::string() : std::string(buf, n);
}

std::string HostFolder() {
  std::string exe = HostExecutable();
  size_t cut = exe.find_last_of("\\/");
  return cut == std::string::npos ? std::string() : exe.substr(0, cut);
}

}  // namespace orv
