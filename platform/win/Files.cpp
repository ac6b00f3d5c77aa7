// Files on Windows: only a disk file counts; pipes and devices are refused
// before a single byte is read.
#include "orvane/platform/Files.h"

#include <fcntl.h>
#include <io.h>
#include "platform/win/Windows.h"

#include <algorithm>
#include <cerrno>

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

// A temporary file deleted when its last handle closes: it cannot outlive
// the process.
int CreateUnnamedDescriptor(const std::string& folder) {
  char name[MAX_PATH];
  if (GetTempFileNameA(folder.empty() ? "." : folder.c_str(), "rl", 0, name) == 0) return -1;
  const int fd = _open(name, _O_RDWR | _O_BINARY | _O_TEMPORARY);
  if (fd < 0) DeleteFileA(name);
  return fd;
}

std::FILE* CreateUnnamedFile(const std::string& folder) {
  const int fd = CreateUnnamedDescriptor(folder);
  if (fd < 0) return nullptr;
  std::FILE* file = _fdopen(fd, "w+b");
  if (file == nullptr) _close(fd);
  return file;
}

// The content is copied into a new file beside the target, which then
// replaces the target in one step.
bool NameUnnamedFile(std::FILE* file, const std::string& path) {
  if (std::fflush(file) != 0) return false;
  const size_t cut = path.find_last_of("\\/");
  const std::string folder = cut == std::string::npos ? "." : path.substr(0, cut);
  char name[MAX_PATH];
  if (GetTempFileNameA(folder.c_str(), "rl", 0, name) == 0) return false;
  std::FILE* out = std::fopen(name, "wb");
  bool ok = out != nullptr;
  char buf[65536];
  size_t n;
  std::rewind(file);
  while (ok && (n = std::fread(buf, 1, sizeof buf, file)) > 0) ok = std::fwrite(buf, 1, n, out) == n;
  if (std::ferror(file)) ok = false;
  if (out != nullptr) ok = std::fclose(out) == 0 && ok;
  std::fseek(file, 0, SEEK_END);
  ok = ok && MoveFileExA(name, path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
  if (!ok) DeleteFileA(name);
  return ok;
}

// A library in use (the loader shares delete) cannot be overwritten but can
// be renamed: it is moved aside first, and removed when nothing holds it any
// more (else at the next restart).
bool ReplaceFile(const std::string& from, const std::string& to) {
  const DWORD flags = MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH;
  if (MoveFileExA(from.c_str(), to.c_str(), flags)) return true;
  DWORD error = GetLastError();
  if (error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION) {
    const std::string aside =
        to + ".old-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(GetTickCount());
    if (MoveFileExA(to.c_str(), aside.c_str(), MOVEFILE_WRITE_THROUGH)) {
      if (MoveFileExA(from.c_str(), to.c_str(), flags)) {
        if (!DeleteFileA(aside.c_str())) MoveFileExA(aside.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
        return true;
      }
      error = GetLastError();
      MoveFileExA(aside.c_str(), to.c_str(), MOVEFILE_WRITE_THROUGH);  // the old file back
    }
  }
  errno = error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION ? EACCES : EIO;
  return false;
}

}  // namespace orv
