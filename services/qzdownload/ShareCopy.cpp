#include "services/qzdownload/ShareCopy.h"

#include <fcntl.h>
#include <sys/stat.h>
#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

#include <cerrno>
#include <chrono>
#include <stdexcept>
#include <vector>

#include "orvane/platform/Descriptors.h"
#include "services/qzdownload/AtomicFile.h"
#include "services/qzdownload/SafeUnzip.h"

namespace orv::qzd {

namespace {

// A signature is 64 bytes; anything much larger is not one and is not copied whole.
constexpr int64_t kMaxSignatureFile = 4096;

class TReadFile {
 public:
  explicit TReadFile(const std::string& path) : path_(path) {
    // Opened without waiting: a FIFO on the share must not block the run
    // before the check below refuses it (a regular file reads as usual).
#ifdef _WIN32
    // A pipe on Windows has a path of its own (\\.\pipe\): the check below refuses it.
    fd_ = ::_open(path.c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
#else
    fd_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
#endif
    if (fd_ < 0) {
      if (errno == ENOENT || errno == ENOTDIR) throw std::runtime_error("Share file [" + path + "] not found");
#ifdef _WIN32
      // A folder cannot be opened as a file there: it is refused as on POSIX.
      struct stat folder {};
      if (errno == EACCES && ::stat(path.c_str(), &folder) == 0 && !S_ISREG(folder.st_mode))
        throw std::runtime_error("Share file [" + path + "] is not a regular file");
#endif
      throw std::runtime_error("Cannot read [" + path + "]: " + SystemError(errno));
    }
    DescriptorStatus st;
    if (!StatusOfDescriptor(fd_, st)) {
      const int error = errno;
      ::close(fd_);
      fd_ = -1;
      throw std::runtime_error("Cannot read [" + path + "]: " + SystemError(error));
    }
    if (!st.regular) {
      ::close(fd_);
      fd_ = -1;
      throw std::runtime_error("Share file [" + path + "] is not a regular file");
    }
    size_ = static_cast<int64_t>(st.size);
  }
  ~TReadFile() {
    if (fd_ >= 0) ::close(fd_);
  }
  TReadFile(const TReadFile&) = delete;
  TReadFile& operator=(const TReadFile&) = delete;

  // Bytes read into buf (0 at the end).
  size_t Read(char* buf, size_t size) {
    while (true) {
#ifdef _WIN32
      const int n = ::_read(fd_, buf, size > (1u << 30) ? (1u << 30) : static_cast<unsigned>(size));
#else
      ssize_t n = ::read(fd_, buf, size);
#endif
      if (n >= 0) return static_cast<size_t>(n);
      if (errno != EINTR) throw std::runtime_error("Cannot read [" + path_ + "]: " + SystemError(errno));
    }
  }
  int64_t Size() const { return size_; }

 private:
  std::string path_;
  int fd_ = -1;
  int64_t size_ = 0;
};

// Copies at most maxSize bytes: a larger file is refused before a byte is
// copied, and one that grows while it is copied is refused when it passes.
int64_t CopyFile(const std::string& source, const std::string& dest, int timeoutSeconds, int64_t maxSize,
                 const char* what) {
  const auto start = std::chrono::steady_clock::now();
  TReadFile in(source);
  const auto tooLarge = [&] { return std::runtime_error("Share file [" + source + "] is too large for " + what); };
  if (in.Size() > maxSize) throw tooLarge();
  TAtomicFile out(dest);
  std::vector<char> buf(1 << 16);
  int64_t total = 0;
  while (size_t n = in.Read(buf.data(), buf.size())) {
    out.Write(buf.data(), n);
    total += static_cast<int64_t>(n);
    if (total > maxSize) throw tooLarge();
    if (timeoutSeconds > 0 && std::chrono::steady_clock::now() - start > std::chrono::seconds(timeoutSeconds))
      throw std::runtime_error("Copy of [" + source + "] took longer than " + std::to_string(timeoutSeconds) +
                               " seconds");
  }
  out.Commit();
  return total;
}

}  // namespace

int64_t CopyFromShare(const std::string& source, const std::string& dest, int timeoutSeconds) {
  const std::string destSig = SignatureFileOf(dest);
  if (::unlink(destSig.c_str()) != 0 && errno != ENOENT)
    throw std::runtime_error("Cannot remove [" + destSig + "]: " + SystemError(errno));
  int64_t size = CopyFile(source, dest, timeoutSeconds, static_cast<int64_t>(kMaxArchiveSize), "a plug-in archive");
  const std::string sourceSig = SignatureFileOf(source);
  struct stat st {};
  if (::stat(sourceSig.c_str(), &st) == 0)
    CopyFile(sourceSig, destSig, timeoutSeconds, kMaxSignatureFile, "a signature");
  return size;
}

}  // namespace orv::qzd
