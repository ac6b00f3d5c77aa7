#include "framework/RunLog.h"

#include <system_error>

#include "orvane/platform/Files.h"
#include "orvane/platform/Paths.h"

namespace orv {

namespace fs = std::filesystem;

namespace {

bool WriteAll(FILE* f, const std::string& data) {
  return data.empty() || fwrite(data.data(), 1, data.size(), f) == data.size();
}

// Appends every byte of `from` (from its start) to `to`.
bool CopyAll(FILE* from, FILE* to) {
  if (fflush(from) != 0 || fseek(from, 0, SEEK_SET) != 0) return false;
  char chunk[65536];
  size_t n;
  bool ok = true;
  while (ok && (n = fread(chunk, 1, sizeof chunk, from)) > 0) ok = fwrite(chunk, 1, n, to) == n;
  return ok && !ferror(from);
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

// Opens the spill file, a file without a name (a killed run leaves nothing
// behind): in the page's folder when it exists (so that Save can name it as
// the page), else in the temporary folder. Never creates the page's folder:
// that happens only when the page is saved.
void TRunLog::Spill() {
  std::error_code ec;
  if (!folder_.empty() && fs::is_directory(folder_, ec)) {
    spill_ = CreateUnnamedFile(folder_.string());
    if (spill_ != nullptr) spillFolder_ = folder_;
  }
  if (spill_ == nullptr) {
    spill_ = CreateUnnamedFile(ExcludeTrailingPathDelimiter(TempFolder()));
    spillFolder_.clear();
  }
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
  spillFolder_.clear();
}

bool TRunLog::Save(const fs::path& folder, const fs::path& file) {
  if (folder.empty()) return false;
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) {
    fs::create_directories(folder, ec);
    if (ec) return false;
    if (!fs::is_directory(folder, ec)) return true;  // no error raised, nothing to write into
  }

  // The complete content goes into an unnamed file beside the page, which
  // then replaces the page in one step: the spill file itself when it lies
  // there, else a new one that the spilled lines are copied into.
  const fs::path pageDir = file.has_parent_path() ? file.parent_path() : fs::path(".");
  FILE* out = nullptr;
  const bool spillInFolder =
      spill_ != nullptr && !spillFolder_.empty() && spillFolder_.lexically_normal() == pageDir.lexically_normal();
  bool ok = true;
  if (spillInFolder) {
    out = spill_;
    spill_ = nullptr;
  } else {
    out = CreateUnnamedFile(pageDir.string());
    if (out == nullptr) return false;
    if (spill_ != nullptr) ok = CopyAll(spill_, out);
  }
  ok = ok && WriteAll(out, buffer_);
  ok = ok && NameUnnamedFile(out, file.string());
  ok = (fclose(out) == 0) && ok;
  DropSpill();
  buffer_.clear();
  return ok;
}

int SweepStaleSpillFiles(const std::filesystem::path& folder, std::chrono::seconds minAge) {
  int removed = 0;
  std::error_code ec;
  const auto now = std::filesystem::file_time_type::clock::now();
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.size() != 14 || name.rfind(".runlog-", 0) != 0) continue;
    std::error_code fileEc;
    if (!it->is_regular_file(fileEc)) continue;
    const auto written = std::filesystem::last_write_time(it->path(), fileEc);
    if (fileEc || now - written < minAge) continue;
    if (std::filesystem::remove(it->path(), fileEc)) ++removed;
  }
  return removed;
}

}  // namespace orv
