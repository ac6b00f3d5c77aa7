// File descriptors the same way on every system: what the update chain, the
// run lock and the set-up check need beyond <cstdio> (POSIX: the system
// calls; Windows: the C library's descriptors and the handles behind them).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace orv {

// Opens path for reading without waiting on a FIFO or taking a terminal; with
// noFollow a symbolic link is refused (POSIX). -1 with errno set otherwise.
int OpenForReading(const std::string& path, bool noFollow = false);
// Reads or writes at offset without moving the descriptor's position; the
// count done, or -1 with errno set.
long long ReadAt(int fd, void* buf, size_t size, uint64_t offset);
long long WriteAt(int fd, const void* buf, size_t size, uint64_t offset);
// A second descriptor of the same open file, not inherited by child
// processes; -1 with errno set.
int DuplicateDescriptor(int fd);
// The whole-file lock of this open file, advisory (readers are never kept
// out); without wait false with errno EWOULDBLOCK while another holds it.
bool LockDescriptor(int fd, bool wait);
void UnlockDescriptor(int fd);
// The file's bytes on the disk.
bool SyncDescriptor(int fd);
// Whether the open file is a regular file, and its size in 64 bits on every
// system (MinGW-w64's fstat gives 32); false with errno set.
struct DescriptorStatus {
  bool regular = false;
  uint64_t size = 0;
};
bool StatusOfDescriptor(int fd, DescriptorStatus& status);
// A new file (read and write) or folder named by pattern, whose trailing
// "XXXXXX" is replaced in place by a name no one has; -1 / false with errno set.
int CreateTempFile(std::string& pattern);
bool CreateTempFolder(std::string& pattern);
// Whether the calling user can make files in folder.
bool CanWriteInFolder(const std::string& folder);

}  // namespace orv
