// A file replaced as a whole: written beside its final name under a temporary
// name, flushed to the disk, then renamed over it. A process that has the old
// file open or mapped keeps its copy, and a crash in between leaves either the
// old or the new file, never a torn one.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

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
  // Commit in two steps, for a set of files: Seal flushes, sets the mode and
  // closes; Install renames over the target. Given `backup`, it first keeps
  // the old file under a backup name (set there, empty when there was none;
  // raises when it cannot be kept), which UndoInstall puts back.
  void Seal();
  void Install(std::string* backup);
  void UndoInstall(const std::string& backup);

  const std::string& Target() const { return target_; }
  const std::string& TempName() const { return temp_; }

 private:
  std::string target_;
  std::string temp_;
  int fd_ = -1;
  bool committed_ = false;
};

// Replaces every target or none: all files are sealed first, then installed
// one by one; when one cannot be installed, those installed before get their
// old files back and the failure is raised. Backups are removed at the end.
void CommitAll(std::vector<std::unique_ptr<TAtomicFile>>& files);

// The system's reason for the last failed call ("No such file or directory").
std::string SystemError(int error);

}  // namespace orv::qzd
