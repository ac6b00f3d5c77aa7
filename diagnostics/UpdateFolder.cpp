#include "orvane/diagnostics/UpdateFolder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <vector>

#include "diagnostics/ArchiveSignature.h"
#include "orvane/diagnostics/QZDownLoadNewFileU.h"
#include "orvane/platform/Descriptors.h"
#include "orvane/platform/Files.h"
#include "orvane/platform/Paths.h"
#include "orvane/platform/Text.h"
#ifdef _WIN32
#include <io.h>
#include <share.h>

#include "platform/win/Windows.h"
#endif

namespace orv {

namespace {

std::string Reason(int error) { return std::strerror(error); }

}  // namespace

TUpdateFolder::TUpdateFolder(const std::string& tempFolder) {
  std::string pattern = IncludeTrailingPathDelimiter(Trim(tempFolder)) + "orvane-update-XXXXXX";
  if (!CreateTempFolder(pattern))
    throw EQZDownLoadError("Cannot make a private update folder in [" + Trim(tempFolder) + "]: " + Reason(errno));
  path_ = pattern;
}

TUpdateFolder::~TUpdateFolder() {
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);  // links inside are removed, never followed
}

namespace {

#ifndef _WIN32
// A regular file opened for reading without following a link or waiting on a FIFO.
int OpenRegular(const std::string& path) {
  const int fd = OpenForReading(path, true);
  if (fd < 0) throw EQZDownLoadError("Archive [" + path + "] cannot be read: " + Reason(errno));
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    throw EQZDownLoadError("Archive [" + path + "] is not a regular file");
  }
  return fd;
}

// Copies from's bytes into to; at most kMaxArchiveSize, a larger file is
// refused as no plug-in archive.
void CopyCapped(int from, int to, const std::string& path) {
  std::vector<char> buf(1 << 16);
  uint64_t total = 0;
  while (true) {
    const ssize_t n = ::read(from, buf.data(), buf.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw EQZDownLoadError("Archive [" + path + "] cannot be read: " + Reason(errno));
    if (n == 0) return;
    total += static_cast<uint64_t>(n);
    if (total > kMaxArchiveSize) throw EArchiveNotVerified("Archive [" + path + "] is larger than any plug-in archive");
    for (ssize_t done = 0; done < n;) {
      const ssize_t w = ::write(to, buf.data() + done, static_cast<size_t>(n - done));
      if (w < 0 && errno == EINTR) continue;
      if (w < 0) throw EQZDownLoadError("Archive [" + path + "] cannot be copied: " + Reason(errno));
      done += w;
    }
  }
}

// The name now leads to the descriptor: a link to "/proc/self/fd/N" renamed
// over it. False (nothing changed) where the system has no such link.
bool PinName(const std::string& path, int fd) {
  const std::string link = "/proc/self/fd/" + std::to_string(fd);
  struct stat own {
  }, seen{};
  if (::fstat(fd, &own) != 0 || ::stat(link.c_str(), &seen) != 0 || seen.st_dev != own.st_dev ||
      seen.st_ino != own.st_ino)
    return false;
  const std::string temp = path + ".pin";
  ::unlink(temp.c_str());
  if (::symlink(link.c_str(), temp.c_str()) != 0) return false;
  if (::rename(temp.c_str(), path.c_str()) != 0) {
    ::unlink(temp.c_str());
    return false;
  }
  return true;
}
#endif  // !_WIN32

}  // namespace

TPinnedArchive::TPinnedArchive(const std::string& path) {
#ifdef _WIN32
  // No name can lead to a descriptor there: the fetched file is held open
  // denying writers instead. The open fails while any writer has it open,
  // and no writer gets in until it is closed.
  fd_ = _sopen(path.c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT, _SH_DENYWR);
  if (fd_ < 0) throw EQZDownLoadError("Archive [" + path + "] cannot be read: " + Reason(errno));
  DescriptorStatus held;
  if (!StatusOfDescriptor(fd_, held) || !held.regular) {
    ::close(fd_);
    fd_ = -1;
    throw EQZDownLoadError("Archive [" + path + "] is not a regular file");
  }
  if (held.size > kMaxArchiveSize) {
    ::close(fd_);
    fd_ = -1;
    throw EArchiveNotVerified("Archive [" + path + "] is larger than any plug-in archive (" +
                              std::to_string(held.size) + " bytes)");
  }
#else
  const int fetched = OpenRegular(path);
  struct stat st {};
  if (::fstat(fetched, &st) == 0 && static_cast<uint64_t>(st.st_size) > kMaxArchiveSize) {
    ::close(fetched);
    throw EArchiveNotVerified("Archive [" + path + "] is larger than any plug-in archive (" +
                              std::to_string(st.st_size) + " bytes)");
  }
  // The bytes go into a file without a name that no other process ever had
  // open: a writer that opened the fetched file in time still writes only there.
  const int copy = CreateUnnamedDescriptor(ExtractFilePath(path));
  if (copy >= 0) {
    try {
      CopyCapped(fetched, copy, path);
    } catch (...) {
      ::close(copy);
      ::close(fetched);
      throw;
    }
    if (PinName(path, copy)) {
      ::close(fetched);
      path_ = path;
      fd_ = copy;
      pinned_ = true;
      return;
    }
    ::close(copy);
  }
  fd_ = fetched;  // no such link here: the archive keeps its name in the private folder
#endif
}

TPinnedArchive::~TPinnedArchive() {
  if (pinned_) ::unlink(path_.c_str());  // the link would lead to a closed descriptor
  if (fd_ >= 0) ::close(fd_);
}

#ifdef _WIN32
// A folder cannot be locked on Windows: a mutex named after the folder's full
// path (letter case ignored, as the file system does) stands for its lock.
TFolderLock::TFolderLock(const std::string& folder) {
  std::error_code ec;
  std::string full = std::filesystem::absolute(folder.empty() ? "." : folder, ec).string();
  if (ec) return;
  for (char& c : full) {
    if (c == '/') c = '\\';
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  while (full.size() > 3 && full.back() == '\\') full.pop_back();
  std::string name = "Local\\orvane-folder-";
  for (char c : full) name += c == '\\' ? '!' : c;  // a backslash would name a namespace
  mutex_ = CreateMutexA(nullptr, FALSE, name.c_str());
  Acquire();
}

void TFolderLock::Release() {
  if (mutex_ != nullptr) ReleaseMutex(mutex_);
}

void TFolderLock::Acquire() {
  if (mutex_ != nullptr) WaitForSingleObject(mutex_, INFINITE);  // an abandoned mutex is ours as well
}

TFolderLock::~TFolderLock() {
  if (mutex_ == nullptr) return;
  ReleaseMutex(mutex_);
  CloseHandle(mutex_);
}
#else
TFolderLock::TFolderLock(const std::string& folder) {
  fd_ = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd_ < 0) return;
  while (!LockDescriptor(fd_, true)) {
    if (errno == EINTR) continue;
    ::close(fd_);
    fd_ = -1;
    return;
  }
}

void TFolderLock::Release() {
  if (fd_ >= 0) UnlockDescriptor(fd_);
}

void TFolderLock::Acquire() {
  while (fd_ >= 0 && !LockDescriptor(fd_, true) && errno == EINTR) {
  }
}

TFolderLock::~TFolderLock() {
  if (fd_ >= 0) ::close(fd_);  // closing the last descriptor releases the lock
}
#endif

std::string InstalledStampFile(const std::string& localFile) { return localFile + ".stamp"; }

std::string ReadInstalledStamp(const std::string& localFile) {
  std::string text;
  if (!ReadRegularFile(InstalledStampFile(localFile), 64, text)) return {};
  text = Trim(text);
  return IsReleaseStamp(text) ? text : std::string();
}

void WriteInstalledStamp(const std::string& localFile, const std::string& stamp) {
  const std::string target = InstalledStampFile(localFile);
  std::string temp = ExtractFilePath(target) + "." + ExtractFileName(target) + ".XXXXXX";
  const int fd = CreateTempFile(temp);
  if (fd < 0) throw EQZDownLoadError("Stamp [" + target + "] cannot be written: " + Reason(errno));
  const std::string line = stamp + "\n";
  bool ok = ::write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
#ifndef _WIN32
  ok = ::fchmod(fd, 0644) == 0 && ok;
#endif
  ok = SyncDescriptor(fd) && ok;
  ok = ::close(fd) == 0 && ok;
  const int error = errno;
  if (!ok || !ReplaceFile(temp, target)) {
    const int why = ok ? errno : error;
    ::unlink(temp.c_str());
    throw EQZDownLoadError("Stamp [" + target + "] cannot be written: " + Reason(why));
  }
}

}  // namespace orv
