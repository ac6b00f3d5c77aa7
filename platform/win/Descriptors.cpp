// Descriptors on Windows: the C library's, with the handle behind each for
// what it lacks (reads at offsets, locks).
#include "orvane/platform/Descriptors.h"

#include <direct.h>
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <cerrno>
#include <random>

#include "platform/win/Windows.h"

namespace orv {

namespace {

HANDLE HandleOf(int fd) { return reinterpret_cast<HANDLE>(_get_osfhandle(fd)); }

int ErrnoOf(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND: return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION: return EACCES;
    case ERROR_LOCK_VIOLATION: return EWOULDBLOCK;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS: return EEXIST;
    default: return EIO;
  }
}

// ReadFile and WriteFile at an offset move a synchronous handle's position:
// it is put back, as pread and pwrite leave it.
template <typename Io>
long long AtOffset(int fd, uint64_t offset, Io io) {
  const HANDLE h = HandleOf(fd);
  if (h == INVALID_HANDLE_VALUE) {
    errno = EBADF;
    return -1;
  }
  LARGE_INTEGER zero{}, position{};
  SetFilePointerEx(h, zero, &position, FILE_CURRENT);
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(offset);
  at.OffsetHigh = static_cast<DWORD>(offset >> 32);
  DWORD done = 0;
  const bool ok = io(h, &at, &done);
  const DWORD error = GetLastError();
  SetFilePointerEx(h, position, nullptr, FILE_BEGIN);
  if (ok) return done;
  if (error == ERROR_HANDLE_EOF) return 0;
  errno = ErrnoOf(error);
  return -1;
}

// Locks far beyond any data: a Windows byte-range lock keeps other readers out
// of its range, the POSIX lock it stands for does not.
constexpr DWORD kLockOffsetHigh = 0x7FFFFFFF;

// Replaces the trailing "XXXXXX" until make succeeds or fails for another reason than the name.
template <typename Make>
bool WithFreshName(std::string& pattern, Make make) {
  static const char kChars[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  if (pattern.size() < 6 || pattern.compare(pattern.size() - 6, 6, "XXXXXX") != 0) {
    errno = EINVAL;
    return false;
  }
  std::random_device random;
  const std::string stem = pattern.substr(0, pattern.size() - 6);
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = stem;
    for (int i = 0; i < 6; ++i) name += kChars[random() % (sizeof kChars - 1)];
    if (make(name)) {
      pattern = name;
      return true;
    }
    if (errno != EEXIST) return false;
  }
  return false;
}

}  // namespace

int OpenForReading(const std::string& path, bool) { return _open(path.c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT); }

long long ReadAt(int fd, void* buf, size_t size, uint64_t offset) {
  return AtOffset(fd, offset, [&](HANDLE h, OVERLAPPED* at, DWORD* done) {
    return ReadFile(h, buf, static_cast<DWORD>(size), done, at) != 0;
  });
}

long long WriteAt(int fd, const void* buf, size_t size, uint64_t offset) {
  return AtOffset(fd, offset, [&](HANDLE h, OVERLAPPED* at, DWORD* done) {
    return WriteFile(h, buf, static_cast<DWORD>(size), done, at) != 0;
  });
}

int DuplicateDescriptor(int fd) { return _dup(fd); }

bool LockDescriptor(int fd, bool wait) {
  OVERLAPPED at{};
  at.OffsetHigh = kLockOffsetHigh;
  if (LockFileEx(HandleOf(fd), LOCKFILE_EXCLUSIVE_LOCK | (wait ? 0 : LOCKFILE_FAIL_IMMEDIATELY), 0, 1, 0, &at))
    return true;
  errno = ErrnoOf(GetLastError());
  return false;
}

void UnlockDescriptor(int fd) {
  OVERLAPPED at{};
  at.OffsetHigh = kLockOffsetHigh;
  UnlockFileEx(HandleOf(fd), 0, 1, 0, &at);
}

bool SyncDescriptor(int fd) { return _commit(fd) == 0; }

bool StatusOfDescriptor(int fd, DescriptorStatus& status) {
  struct _stat64 st {};
  if (_fstat64(fd, &st) != 0) return false;
  status.regular = (st.st_mode & _S_IFMT) == _S_IFREG;
  status.size = static_cast<uint64_t>(st.st_size);
  return true;
}

int CreateTempFile(std::string& pattern) {
  int fd = -1;
  const bool ok = WithFreshName(pattern, [&](const std::string& name) {
    fd = _open(name.c_str(), _O_RDWR | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT, _S_IREAD | _S_IWRITE);
    return fd >= 0;
  });
  return ok ? fd : -1;
}

bool CreateTempFolder(std::string& pattern) {
  return WithFreshName(pattern, [](const std::string& name) { return _mkdir(name.c_str()) == 0; });
}

// The folder's attributes say nothing about the user's rights in it: a file
// is made there and removed.
bool CanWriteInFolder(const std::string& folder) {
  std::string probe = (folder.empty() ? std::string(".") : folder) + "\\.orvane-probe-XXXXXX";
  const int fd = CreateTempFile(probe);
  if (fd < 0) return false;
  _close(fd);
  _unlink(probe.c_str());
  return true;
}

}  // namespace orv
