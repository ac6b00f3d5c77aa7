// One run of a plug-in per company at a time: `batchhost run` holds an
// advisory lock (flock) on a file in the server folder, named by plug-in and
// company, for as long as the run goes on. The kernel releases it when the
// process ends, also when it is killed, so a crashed run never blocks the next.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace orv::host {

// --wait[=SECONDS] and --concurrent, taken out of a command line before its
// other options are read.
struct RunLockOptions {
  bool concurrent = false;            // no lock: runs on disjoint selections side by side
  bool wait = false;                  // wait for the holder instead of giving up
  std::optional<double> waitSeconds;  // with wait: at most this long; empty: as long as it takes
};

// Removes the lock options from args; raises EUsageError for a bad value.
RunLockOptions TakeRunLockOptions(std::vector<std::string>& args);

extern const char* const kRunLockUsage;

// The lock of one run; released when destroyed.
class RunLock {
 public:
  RunLock() = default;
  RunLock(RunLock&& other) noexcept;
  RunLock& operator=(RunLock&& other) noexcept;
  RunLock(const RunLock&) = delete;
  RunLock& operator=(const RunLock&) = delete;
  ~RunLock();

  bool Held() const { return fd_ >= 0; }
  const std::string& File() const { return file_; }

  // Takes the lock of plug-in file `plugin` on company `company` in folder
  // `dir`. Raises ERunLockBusy naming the holder's pid and start time when
  // another run holds it (after waiting as the options say), std::runtime_error
  // when the lock file cannot be made.
  static RunLock Acquire(const std::string& dir, const std::string& plugin, const std::string& company,
                         const RunLockOptions& options);
  // The lock file's name: "<plug-in>.<company>.runlock", each part reduced
  // to letters, digits, "-" and "_" (others become "_").
  static std::string FileName(const std::string& plugin, const std::string& company);

 private:
  int fd_ = -1;
  std::string file_;
};

class ERunLockBusy : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The server folder of the installation (ServerPath of the registry key), or
// empty when it names no folder: the run then goes without a lock (and fails
// on its own for want of an installation).
std::string RunLockFolder();

}  // namespace orv::host
