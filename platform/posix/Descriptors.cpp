#include "orvane/platform/Descriptors.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace orv {

int OpenForReading(const std::string& path, bool noFollow) {
  return ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | (noFollow ? O_NOFOLLOW : 0));
}

long long ReadAt(int fd, void* buf, size_t size, uint64_t offset) {
  return ::pread(fd, buf, size, static_cast<off_t>(offset));
}

long long WriteAt(int fd, const void* buf, size_t size, uint64_t offset) {
  return ::pwrite(fd, buf, size, static_cast<off_t>(offset));
}

int DuplicateDescriptor(int fd) { return ::fcntl(fd, F_DUPFD_CLOEXEC, 0); }

bool LockDescriptor(int fd, bool wait) { return ::flock(fd, wait ? LOCK_EX : LOCK_EX | LOCK_NB) == 0; }

void UnlockDescriptor(int fd) { ::flock(fd, LOCK_UN); }

bool SyncDescriptor(int fd) { return ::fsync(fd) == 0; }

bool StatusOfDescriptor(int fd, DescriptorStatus& status) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return false;
  status.regular = S_ISREG(st.st_mode);
  status.size = static_cast<uint64_t>(st.st_size);
  return true;
}

int CreateTempFile(std::string& pattern) { return ::mkostemp(pattern.data(), O_CLOEXEC); }

bool CreateTempFolder(std::string& pattern) { return ::mkdtemp(pattern.data()) != nullptr; }

bool CanWriteInFolder(const std::string& folder) { return ::access(folder.c_str(), W_OK | X_OK) == 0; }

}  // namespace orv
