// TRunLog: the lines of one run's HTML page while the run goes on. Lines are
// kept in memory only up to a small limit and then streamed to a temporary
// file, so that a run over many records does not grow in memory. The page
// itself appears only when Save succeeds; a log that is destroyed unsaved
// leaves no file behind.
#pragma once

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "orvane/platform/Variant.h"

namespace orv {

class TRunLog {
 public:
  // folder: where the page will be written (the spill file goes there when
  // the folder exists, else to the temporary folder).
  explicit TRunLog(std::filesystem::path folder, size_t memoryLimit = 64 * 1024);
  ~TRunLog();
  TRunLog(const TRunLog&) = delete;
  TRunLog& operator=(const TRunLog&) = delete;

  // Adds one line (written with CR LF at the end). Never raises for a full
  // disk: a line that cannot be spilled stays in memory.
  void Add(const AnsiString& line);
  int Count() const { return count_; }

  // Writes every line to `file`, replacing an existing file only when the new
  // content is complete. Creates `folder` (the page's log folder at the time
  // of saving, which a job may have changed since the log was opened) with its
  // parents first; true without writing when it is still missing afterwards.
  // False when the folder is empty, cannot be made or the file cannot be
  // written.
  bool Save(const std::filesystem::path& folder, const std::filesystem::path& file);
  // Save into the folder given at construction.
  bool Save(const std::filesystem::path& file) { return Save(folder_, file); }

 private:
  void Spill();
  bool FlushBuffer();
  void DropSpill();

  std::filesystem::path folder_;
  size_t memoryLimit_;
  std::string buffer_;  // lines not yet in the spill file
  int count_ = 0;
  FILE* spill_ = nullptr;              // unnamed
  std::filesystem::path spillFolder_;  // where it lies; empty: the temporary folder
  bool spillFailed_ = false;
};

// Removes the spill files ".runlog-XXXXXX" that runs killed by an earlier
// build left in a log folder (today's spill files have no name). A name that
// is younger than `minAge` may be a page being renamed into place by a run
// beside this one, and stays. Returns how many were removed; never raises.
int SweepStaleSpillFiles(const std::filesystem::path& folder, std::chrono::seconds minAge = std::chrono::minutes(10));

}  // namespace orv
