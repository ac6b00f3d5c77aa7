// Files on POSIX: opened without blocking, checked on the open descriptor, so
// that nothing swapped in between a check and the open can block the reader.
#include "platform/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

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

}  // namespace orv
