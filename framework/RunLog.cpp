#include "framework/RunLog.h"

#include <stdlib.h>
#include <unistd.h>

#include <system_error>

namespace orv {

namespace fs = std::filesystem;

namespace {

// Creates a unique file "<dir>/.runlog-XXXXXX" opened for writing; null on failure.
FILE* MakeTempFile(const fs::path& dir, fs::path& made) {
  std::string pattern = (dir / ".runlog-XXXXXX").string();
  int fd = mkstemp(pattern.data());
  if (fd < 0) return nullptr;
  FILE* f = fdopen(fd, "wb");
  if (f == nullptr) {
    close(fd);
    unlink(pattern.c_str());
    return nullptr;
  }
  made = pattern;
  return f;
}

fs::path TempFolder() {
  const char* tmp = getenv("TMPDIR");
  return fs::path(tmp && *tmp ? tmp : "/tmp");
}

bool WriteAll(FILE* f, const std::string& data) {
  return data.empty() || fwrite(data.data(), 1, data.size(), f) == data.size();
}

}  // namespace

TRunLog::TRunLog(fs::path folder, size_t memoryLimit) : folder_(std::move(folder)), memoryLimit_(memoryLimit) {}

TRunLog::~TRunLog() { DropSpill(); }

void TRunLog::Add(const AnsiString& line) {
  buffer_ += line;
  buffer_ += "\r\n";
  ++count_;
  if (buffer_.size() >= memoryLimit_) {
    if (spill_ == nullptr && !spillFailed_) Spill();
    if (spill_ != nullptr) FlushBuffer();
  }
}

// Opens the spill file: in the page's folder when it exists (so that Save can
// rename it into place), else in the temporary folder. Never creates the
// page's folder: that happens only when the page is saved.
void TRunLog::Spill() {
  std::error_code ec;
  if (!folder_.empty() && fs::is_directory(folder_, ec)) spill_ = MakeTempFile(folder_, spillPath_);
  if (spill_ == nullptr) spill_ = MakeTempFile(TempFolder(), spillPath_);
  if (spill_ == nullptr) spillFailed_ = true;  // keep everything in memory
}

bool TRunLog::FlushBuffer() {
  if (!WriteAll(spill_, buffer_)) return false;
  buffer_.clear();
  return true;
}

void TRunLog::DropSpill() {
  if (spill_ != nullptr) {
    fclose(spill_);
    spill_ = nullptr;
  }
  if (!spillPath_.empty()) {
    std::error_code ec;
    fs::remove(spillPath_, ec);
    spillPath_.clear();
  }
}

bool TRunLog::Save(const fs::path& folder, const fs::path& file) {
  if (folder.empty()) return false;
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) {
    fs::create_directories(folder, ec);
    if (ec) return false;
    if (!fs::is_directory(folder, ec)) return true;  // no error raised, nothing to write into
  }

  // The complete content goes into a temporary file beside the page, which
  // then replaces the page in one step.
  const fs::path pageDir = file.has_parent_path() ? file.parent_path() : fs::path(".");
  fs::path target;
  FILE* out = nullptr;
  bool spillInFolder = spill_ != nullptr &&
                       spillPath_.parent_path().lexically_normal() == pageDir.lexically_normal();
  if (spillInFolder) {
    out = spill_;
    target = spillPath_;
    spill_ = nullptr;
  } else {
    out = MakeTempFile(pageDir, target);
    if (out == nullptr) return false;
    bool ok = true;
    if (spill_ != nullptr) {
      fflush(spill_);
      FILE* in = fopen(spillPath_.c_str(), "rb");
      ok = in != nullptr;
      char chunk[65536];
      size_t n;
      while (ok && (n = fread(chunk, 1, sizeof chunk, in)) > 0) ok = fwrite(chunk, 1, n, out) == n;
      if (in != nullptr) {
        if (ferror(in)) ok = false;
        fclose(in);
      }
    }
    if (!ok) {
      fclose(out);
      fs::remove(target, ec);
      return false;
    }
  }
  bool ok = WriteAll(out, buffer_);
  ok = (fflush(out) == 0) && ok;
  ok = (fclose(out) == 0) && ok;
  if (ok) {
    fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                fs::perms::others_read, ec);
    fs::rename(target, file, ec);
    ok = !ec;
  }
  if (!ok) fs::remove(target, ec);
  if (spillInFolder) spillPath_.clear();
  DropSpill();
  buffer_.clear();
  return ok;
}

}  // namespace orv
