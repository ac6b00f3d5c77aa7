// An anonymous temporary file: a file without a name in the temporary folder
// (CreateUnnamedDescriptor), so it disappears with its last descriptor, also
// when the process is killed. For data that is too large to keep in memory.
#pragma once

#include <cstddef>
#include <cstdint>

namespace orv {

class AnonymousTempFile {
 public:
  AnonymousTempFile();  // raises std::runtime_error when no file can be made
  ~AnonymousTempFile();
  AnonymousTempFile(const AnonymousTempFile&) = delete;
  AnonymousTempFile& operator=(const AnonymousTempFile&) = delete;

  // Both raise std::runtime_error on any failure (a short read included).
  void WriteAt(uint64_t offset, const void* data, size_t size);
  void ReadAt(uint64_t offset, void* data, size_t size) const;

 private:
  int fd_ = -1;
};

}  // namespace orv
