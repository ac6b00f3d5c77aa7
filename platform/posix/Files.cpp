// Files on POSIX: opened without blocking, checked on the open descriptor, so
// that nothing swapped in between a check and the open can block the reader.
#include "orvane/platform/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <stdlib.h>

#include <algorithm>
#include <cerrno>
#include <string>

namespace orv {

bool ReadRegularFile(const std::string& path, size_t maxBytes, std::string& content) {
  content.clear();
  if (path.empty()) return false;
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return false;
  }
  bool ok = true;
  char buf[65536];
  while (content.size() < maxBytes) {
    const size_t want = std::min(sizeof buf, maxBytes - content.size());
    const ssize_t n = ::read(fd, buf, want);
    if (n < 0) {
      if (errno == EINTR) continue;
      ok = false;
      break;
    }
    if (n == 0) break;
    content.append(buf, static_cast<size_t>(n));
  }
  ::close(fd);
  if (!ok) content.clear();
  return ok;
}

namespace {

std::string FolderOf(const std::string& path) {
  const size_t cut = path.rfind('/');
  if (cut == std::string::npos) return ".";
  return cut == 0 ? "/" : path.substr(0, cut);
}

// A unique name in folder, made and opened by mkstemp; -1 on failure.
int MakeNamedTemp(const std::string& folder, std::string& name) {
  name = folder + "/.runlog-XXXXXX";
  return ::mkstemp(name.data());
}

// Copies every byte of `from` (from its start) to the descriptor `to`.
bool CopyAll(int from, int to) {
  char buf[65536];
  off_t at = 0;
  while (true) {
    const ssize_t n = ::pread(from, buf, sizeof buf, at);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) return true;
    for (ssize_t done = 0; done < n;) {
      const ssize_t w = ::write(to, buf + done, static_cast<size_t>(n - done));
      if (w < 0) {
        if (errno == EINTR) continue;
        return false;
      }
      done += w;
    }
    at += n;
  }
}

}  // namespace

// O_TMPFILE makes a file that never had a name; where the file system lacks
// it, a named file is unlinked at once (its content is then copied when it is
// named).
int CreateUnnamedDescriptor(const std::string& folder) {
  const std::string dir = folder.empty() ? "." : folder;
  int fd = ::open(dir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0644);
  if (fd < 0) {
    std::string name;
    fd = MakeNamedTemp(dir, name);
    if (fd < 0) return -1;
    ::unlink(name.c_str());
  }
  return fd;
}

std::FILE* CreateUnnamedFile(const std::string& folder) {
  const int fd = CreateUnnamedDescriptor(folder);
  if (fd < 0) return nullptr;
  std::FILE* file = ::fdopen(fd, "w+b");
  if (file == nullptr) ::close(fd);
  return file;
}

// The file is linked under a fresh temporary name beside the target and
// renamed over it, so a name appears only for the moment between the two;
// an unlinked file cannot be linked, and is copied into a new file instead.
bool NameUnnamedFile(std::FILE* file, const std::string& path) {
  if (std::fflush(file) != 0) return false;
  const int fd = ::fileno(file);
  if (::fsync(fd) != 0 || ::fchmod(fd, 0644) != 0) return false;
  const std::string folder = FolderOf(path);
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  for (int attempt = 0; attempt < 16; ++attempt) {
    std::string name;
    const int placeholder = MakeNamedTemp(folder, name);  // a unique name, freed for the link
    if (placeholder < 0) return false;
    ::close(placeholder);
    ::unlink(name.c_str());
    if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
      if (::rename(name.c_str(), path.c_str()) == 0) return true;
      ::unlink(name.c_str());
      return false;
    }
    if (errno != EEXIST) break;
  }
  std::string name;
  const int copy = MakeNamedTemp(folder, name);
  if (copy < 0) return false;
  bool ok = CopyAll(fd, copy) && ::fchmod(copy, 0644) == 0 && ::fsync(copy) == 0;
  ok = ::close(copy) == 0 && ok;
  ok = ok && ::rename(name.c_str(), path.c_str()) == 0;
  if (!ok) ::unlink(name.c_str());
  return ok;
}

bool ReplaceFile(const std::string& from, const std::string& to) { return ::rename(from.c_str(), to.c_str()) == 0; }

}  // namespace orv
