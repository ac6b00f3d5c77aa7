// Anonymous temporary files on POSIX: an unnamed file of the temporary folder
// (orvane/platform/Files.h), so no name is left behind even when the process dies.
#include "orvane/platform/TempFile.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>

#include "orvane/platform/Files.h"
#include "orvane/platform/Paths.h"

namespace orv {

namespace {
[[noreturn]] void Fail(const char* what) {
  throw std::runtime_error(std::string("temporary file: ") + what + ": " + std::strerror(errno));
}
}  // namespace

AnonymousTempFile::AnonymousTempFile() {
  // TempFolder ends in a delimiter, which is stripped before the folder is opened. A throw from
  // here skips the destructor, but then no descriptor is held.
  fd_ = CreateUnnamedDescriptor(ExcludeTrailingPathDelimiter(TempFolder()));
  if (fd_ < 0) Fail("cannot create");
}

AnonymousTempFile::~AnonymousTempFile() {
  if (fd_ >= 0) close(fd_);
}

void AnonymousTempFile::WriteAt(uint64_t offset, const void* data, size_t size) {
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    // pwrite may take fewer bytes than asked: if 4 of 10 bytes go out at offset 100, the next
    // round writes 6 at 104.
    ssize_t n = pwrite(fd_, p, size, static_cast<off_t>(offset));
    if (n < 0) {
      if (errno == EINTR) continue;
      Fail("cannot write");
    }
    p += n;
    offset += static_cast<uint64_t>(n);
    size -= static_cast<size_t>(n);
  }
}

void AnonymousTempFile::ReadAt(uint64_t offset, void* data, size_t size) const {
  char* p = static_cast<char*>(data);
  while (size > 0) {
    ssize_t n = pread(fd_, p, size, static_cast<off_t>(offset));
    if (n < 0) {
      if (errno == EINTR) continue;
      Fail("cannot read");
    }
    if (n == 0) {
      // Reaching the end of the file sets no errno, so one is supplied for the text Fail builds.
      // Bytes read before the end are already in the caller's buffer.
      errno = EIO;
      Fail("cannot read past its end");
    }
    p += n;
    offset += static_cast<uint64_t>(n);
    size -= static_cast<size_t>(n);
  }
}

}  // namespace orv
