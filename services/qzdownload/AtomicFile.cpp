#include "services/qzdownload/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <stdexcept>

#include "orvane/platform/Files.h"
#ifdef _WIN32
#include "platform/win/Windows.h"
#endif

namespace orv::qzd {

namespace {

#ifdef _WIN32
constexpr const char* kSeparators = "/\\";
#else
constexpr const char* kSeparators = "/";
#endif

std::string FolderOf(const std::string& path) {
  size_t cut = path.find_last_of(kSeparators);
  if (cut == std::string::npos) return ".";
  return cut == 0 ? path.substr(0, 1) : path.substr(0, cut);
}

std::string NameOf(const std::string& path) {
  size_t cut = path.find_last_of(kSeparators);
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

#ifndef _WIN32
// The mode a new file gets: 0644 less the process's umask, read from
// /proc/self/status (setting the umask to read it would race other threads).
mode_t DefaultMode() {
  mode_t mask = 022;
  FILE* status = std::fopen("/proc/self/status", "re");
  if (status != nullptr) {
    char line[256];
    while (std::fgets(line, sizeof line, status) != nullptr) {
      unsigned value = 0;
      if (std::sscanf(line, "Umask: %o", &value) == 1) {
        mask = static_cast<mode_t>(value);
        break;
      }
    }
    std::fclose(status);
  }
  return 0644 & ~mask;
}
#endif

}  // namespace

std::string SystemError(int error) {
  char buf[256];
#ifdef _WIN32
  if (strerror_s(buf, sizeof buf, error) != 0) return "error " + std::to_string(error);
  return buf;
#else
  // GNU strerror_r returns the text, which need not be in buf.
  return std::string(::strerror_r(error, buf, sizeof buf));
#endif
}

#ifdef _WIN32
// Windows: the temporary name is made here (no mkostemp) and taken only if
// it did not exist; the file is flushed with _commit and renamed over the
// target by MoveFileEx (ReplaceFile). Files have no POSIX mode
// and a folder is not flushed.
TAtomicFile::TAtomicFile(std::string target) : target_(std::move(target)) {
  std::random_device seed;
  std::mt19937 random(seed());
  const char* letters = "abcdefghijklmnopqrstuvwxyz0123456789";
  for (int attempt = 0; attempt < 100 && fd_ < 0; ++attempt) {
    std::string name = FolderOf(target_) + "\\." + NameOf(target_) + ".";
    for (int i = 0; i < 6; ++i) name += letters[random() % 36];
    fd_ = ::_open(name.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT, _S_IREAD | _S_IWRITE);
    if (fd_ >= 0)
      temp_ = name;
    else if (errno != EEXIST)
      break;
  }
  if (fd_ < 0) throw std::runtime_error("Cannot write [" + target_ + "]: " + SystemError(errno));
}

TAtomicFile::~TAtomicFile() {
  if (fd_ >= 0) ::_close(fd_);
  if (!committed_ && !temp_.empty()) ::_unlink(temp_.c_str());
}

void TAtomicFile::Write(const void* data, size_t size) {
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    const unsigned chunk = size > (1u << 30) ? (1u << 30) : static_cast<unsigned>(size);
    const int n = ::_write(fd_, p, chunk);
    if (n < 0) throw std::runtime_error("Cannot write [" + target_ + "]: " + SystemError(errno));
    p += n;
    size -= static_cast<size_t>(n);
  }
}

void TAtomicFile::Commit() {
  Seal();
  Install(nullptr);
}

void TAtomicFile::Seal() {
  auto fail = [this](const char* what) {
    throw std::runtime_error(std::string(what) + " [" + target_ + "]: " + SystemError(errno));
  };
  if (::_commit(fd_) != 0) fail("Cannot write");
  const int fd = fd_;
  fd_ = -1;
  if (::_close(fd) != 0) fail("Cannot write");
}

// The old file is kept as a second name of it (a hard link), as on POSIX.
void TAtomicFile::Install(std::string* backup) {
  std::string kept;
  if (backup != nullptr && GetFileAttributesA(target_.c_str()) != INVALID_FILE_ATTRIBUTES) {
    kept = FolderOf(target_) + "\\." + NameOf(target_) + ".old-" + temp_.substr(temp_.size() - 6);
    if (!CreateHardLinkA(kept.c_str(), target_.c_str(), nullptr))
      throw std::runtime_error("Cannot keep the old [" + target_ + "]: error " + std::to_string(GetLastError()));
  }
  if (!ReplaceFile(temp_, target_)) {
    const int error = errno;
    if (!kept.empty()) ::_unlink(kept.c_str());
    throw std::runtime_error("Cannot replace [" + target_ + "]: " + SystemError(error));
  }
  if (backup != nullptr) *backup = kept;
  committed_ = true;
}

void TAtomicFile::UndoInstall(const std::string& backup) {
  if (!committed_) return;
  if (backup.empty())
    ::_unlink(target_.c_str());
  else
    ReplaceFile(backup, target_);
}
#else
TAtomicFile::TAtomicFile(std::string target) : target_(std::move(target)) {
  std::string pattern = FolderOf(target_) + "/." + NameOf(target_) + ".XXXXXX";
  fd_ = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (fd_ < 0) throw std::runtime_error("Cannot write [" + target_ + "]: " + SystemError(errno));
  temp_ = pattern;
}

TAtomicFile::~TAtomicFile() {
  if (fd_ >= 0) ::close(fd_);
  if (!committed_ && !temp_.empty()) ::unlink(temp_.c_str());
}

void TAtomicFile::Write(const void* data, size_t size) {
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    ssize_t n = ::write(fd_, p, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw std::runtime_error("Cannot write [" + target_ + "]: " + SystemError(errno));
    }
    // A write may take fewer bytes than asked, so the loop goes on with the rest.
    p += n;
    size -= static_cast<size_t>(n);
  }
}

void TAtomicFile::Commit() {
  Seal();
  Install(nullptr);
}

namespace {

// The rename itself survives a power loss only once the folder is flushed.
void FlushFolder(const std::string& target) {
  int dir = ::open(FolderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
}

}  // namespace

void TAtomicFile::Seal() {
  auto fail = [this](const char* what) {
    throw std::runtime_error(std::string(what) + " [" + target_ + "]: " + SystemError(errno));
  };
  struct stat old {};
  mode_t mode = ::lstat(target_.c_str(), &old) == 0 && S_ISREG(old.st_mode) ? (old.st_mode & 07777) : DefaultMode();
  if (::fchmod(fd_, mode) != 0) fail("Cannot write");
  if (::fsync(fd_) != 0) fail("Cannot write");
  const int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0) fail("Cannot write");
}

void TAtomicFile::Install(std::string* backup) {
  std::string kept;
  struct stat old {};
  if (backup != nullptr && ::lstat(target_.c_str(), &old) == 0) {
    kept = FolderOf(target_) + "/." + NameOf(target_) + ".old-" + temp_.substr(temp_.size() - 6);
    if (::link(target_.c_str(), kept.c_str()) != 0)
      throw std::runtime_error("Cannot keep the old [" + target_ + "]: " + SystemError(errno));
  }
  if (::rename(temp_.c_str(), target_.c_str()) != 0) {
    const int error = errno;
    if (!kept.empty()) ::unlink(kept.c_str());
    throw std::runtime_error("Cannot replace [" + target_ + "]: " + SystemError(error));
  }
  if (backup != nullptr) *backup = kept;
  committed_ = true;
  FlushFolder(target_);
}

void TAtomicFile::UndoInstall(const std::string& backup) {
  if (!committed_) return;
  if (backup.empty())
    ::unlink(target_.c_str());
  else
    ::rename(backup.c_str(), target_.c_str());
  FlushFolder(target_);
}

#endif

void CommitAll(std::vector<std::unique_ptr<TAtomicFile> >& files) {
  if (files.size() == 1) return files.front()->Commit();  // one rename is all or nothing already
  for (auto& file : files) file->Seal();
  std::vector<std::string> backups;
  try {
    for (auto& file : files) {
      std::string backup;
      file->Install(&backup);
      backups.push_back(backup);
    }
  } catch (...) {
    for (size_t i = 0; i < backups.size(); ++i) files[i]->UndoInstall(backups[i]);
    throw;
  }
  for (const std::string& backup : backups)
    if (!backup.empty()) std::remove(backup.c_str());
}

}  // namespace orv::qzd
