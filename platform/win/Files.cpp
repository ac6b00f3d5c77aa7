// Files on Windows: only a disk file counts; pipes and devices are refused
// before a single byte is read.
#include "platform/Files.h"

#include <windows.h>

#include <algorithm>

namespace orv {

bool ReadRegularFile(const std::string& path, size_t maxBytes, std::string& content) {
  content.clear();
  if (path.empty()) return false;
  HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  if (GetFileType(file) != FILE_TYPE_DISK) {
    CloseHandle(file);
    return false;
  }
  bool ok = true;
  char buf[65536];
  while (content.size() < maxBytes) {
    DWORD want = static_cast<DWORD>(std::min(sizeof buf, maxBytes - content.size()));
    DWORD got = 0;
    if (!ReadFile(file, buf, want, &got, nullptr)) {
      ok = false;
      break;
    }
    if (got == 0) break;
    content.append(buf, got);
  }
  CloseHandle(file);
  if (!ok) content.clear();
  return ok;
}

}  // namespace orv
