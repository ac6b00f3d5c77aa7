// A file replaced as a whole: written beside its final name under a temporary
// name, flushed to the disk, then renamed over it. A process that has the old
// file open or mapped keeps its copy, and a crash in between leaves either the
// old or the new file, never a torn one.
#pragma once

#include <cstddef>
#include <string>

namespace orv::qzd {

class TAtomicFile {
 public:
  // Creates the temporary file in the target's folder; raises std::runtime_error
  // when that folder cannot take it.
  explicit TAtomicFile(std::string target);
  // Without Commit the temporary file is removed again.
  ~TAtomicFile();
  TAtomicFile(const TAtomicFile&) = delete;
  TAtomicFile& operator=(const TAtomicFile&) = delete;

  void Write(const void* data, size_t size);
  // Flushes, gives the file the mode of the file it replaces (0644 for a new
  // one, less the process's umask), renames it over the target and flushes the folder.
  void Commit();

  const std::string& Target() const { return target_; }
  const std::string& TempName() const { return temp_; }

 private:
  std::string target_;
  std::string temp_;
  int fd_ = -1;
  bool committed_ = false;
};

// The system's reason for the last failed call ("No such file or directory").
std::string SystemError(int error);

}  // namespace orv::qzd
