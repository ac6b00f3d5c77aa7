// orvane-sign-plugin: the share-preparing side of the self-update. Makes the
// publisher's key pair and signs plug-in archives, so that a plug-in accepts
// an archive from the share only when it carries the publisher's signature.
//
//   orvane-sign-plugin keygen SECRET_KEY_FILE
//       writes a new secret key (hex, mode 0600; an existing file is never
//       replaced) and prints the public key for the registry value PublicKey
//   orvane-sign-plugin public-key SECRET_KEY_FILE
//       prints the public key of a secret key file
//   orvane-sign-plugin sign [--stamp YYYYMMDDhhmmss] SECRET_KEY_FILE ARCHIVE
//       writes ARCHIVE.sig: the signed statement of the archive's hash, the
//       file it stands for (ARCHIVE's name without ".zip") and the release
//       stamp (default: the archive's modification time in UTC); prints the
//       stamp, which is the one to publish in FILELIST.MODIFY
//   orvane-sign-plugin verify PUBLIC_KEY ARCHIVE
//       checks ARCHIVE.sig against the public key (hex), prints its statement
//
// A secret key file must be a regular file that neither group nor others may
// read or write (as ssh demands of its keys). Exit code 0 on success, 1 on
// failure (the reason on standard error), 2 for a wrong command line.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "diagnostics/ArchiveSignature.h"
#include "orvane/platform/Text.h"

namespace {

// A descriptor closed when it goes.
class TOpenFile {
 public:
  explicit TOpenFile(int fd) : fd_(fd) {}
  ~TOpenFile() {
    if (fd_ >= 0) ::close(fd_);
  }
  TOpenFile(const TOpenFile&) = delete;
  TOpenFile& operator=(const TOpenFile&) = delete;
  int Fd() const { return fd_; }

 private:
  int fd_;
};

// Opened without waiting (a FIFO must not hang the tool) and checked on the
// open descriptor, so nothing swapped in after a check is read.
int OpenRegularFile(const std::string& path, struct stat& st) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) throw std::runtime_error("cannot read " + path + ": " + std::strerror(errno));
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    throw std::runtime_error(path + " is not a regular file");
  }
  return fd;
}

// The secret key, refused unless only its owner may read and write the file.
std::string SecretKeyFrom(const std::string& path) {
  struct stat st {};
  TOpenFile file(OpenRegularFile(path, st));
  if ((st.st_mode & 077) != 0) {
    char mode[8];
    std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(st.st_mode & 07777));
    throw std::runtime_error("permissions " + std::string(mode) + " for " + path +
                             " are too open: a secret key must be readable and writable by its owner only "
                             "(chmod 600)");
  }
  std::string text;
  char buf[512];
  while (text.size() <= 4096) {
    const ssize_t n = ::read(file.Fd(), buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw std::runtime_error("cannot read " + path + ": " + std::strerror(errno));
    if (n == 0) break;
    text.append(buf, static_cast<size_t>(n));
  }
  std::string key = orv::Trim(text);
  std::fill(text.begin(), text.end(), '\0');
  return key;
}

// A new file that only its owner can read; refuses to replace an existing one.
void WriteNewPrivateFile(const std::string& path, const std::string& content) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) throw std::runtime_error("cannot create " + path + ": " + std::strerror(errno));
  bool ok = ::write(fd, content.data(), content.size()) == static_cast<ssize_t>(content.size());
  ok = ::fsync(fd) == 0 && ok;
  ok = ::close(fd) == 0 && ok;
  if (!ok) {
    ::unlink(path.c_str());
    throw std::runtime_error("cannot write " + path);
  }
}

// Written beside the target and renamed over it: a reader never sees half a signature.
void WriteReplacing(const std::string& path, const std::string& content) {
  std::string temp = path + ".XXXXXX";
  int fd = ::mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) throw std::runtime_error("cannot create " + temp + ": " + std::strerror(errno));
  bool ok = ::write(fd, content.data(), content.size()) == static_cast<ssize_t>(content.size());
  ok = ::fchmod(fd, 0644) == 0 && ok;
  ok = ::fsync(fd) == 0 && ok;
  ok = ::close(fd) == 0 && ok;
  if (!ok || ::rename(temp.c_str(), path.c_str()) != 0) {
    ::unlink(temp.c_str());
    throw std::runtime_error("cannot write " + path);
  }
}

std::string UtcStamp(time_t when) {
  struct tm tm {};
  ::gmtime_r(&when, &tm);
  char text[16];
  std::strftime(text, sizeof text, "%Y%m%d%H%M%S", &tm);
  return text;
}

// The file an archive stands for: its name without ".zip".
std::string NameOfArchive(const std::string& archive) {
  const size_t cut = archive.rfind('/');
  const std::string name = cut == std::string::npos ? archive : archive.substr(cut + 1);
  if (name.size() <= 4 || !orv::SameText(name.substr(name.size() - 4), ".zip"))
    throw std::runtime_error(archive + " is not named after a file (name.zip)");
  return name.substr(0, name.size() - 4);
}

int Sign(const std::string& keyFile, const std::string& archive, std::string stamp) {
  const std::string secret = SecretKeyFrom(keyFile);
  struct stat st {};
  TOpenFile file(OpenRegularFile(archive, st));
  if (stamp.empty()) stamp = UtcStamp(st.st_mtim.tv_sec);
  if (!orv::IsReleaseStamp(stamp)) throw std::runtime_error("stamp " + stamp + " is not YYYYMMDDhhmmss");
  orv::TArchiveStatement statement = orv::HashArchive(file.Fd(), archive);
  statement.name = NameOfArchive(archive);
  statement.stamp = stamp;
  WriteReplacing(archive + ".sig", orv::SignatureFileText(statement, secret));
  std::cout << statement.stamp << "\n";
  return 0;
}

int Verify(const std::string& publicKey, const std::string& archive) {
  struct stat st {};
  TOpenFile file(OpenRegularFile(archive, st));
  const orv::TArchiveStatement statement = orv::VerifyArchive(file.Fd(), archive, archive + ".sig", publicKey);
  std::cout << "valid: " << statement.name << " stamp " << statement.stamp << "\n";
  return 0;
}

int Usage() {
  std::cerr << "usage: orvane-sign-plugin keygen SECRET_KEY_FILE\n"
               "       orvane-sign-plugin public-key SECRET_KEY_FILE\n"
               "       orvane-sign-plugin sign [--stamp YYYYMMDDhhmmss] SECRET_KEY_FILE ARCHIVE\n"
               "       orvane-sign-plugin verify PUBLIC_KEY ARCHIVE\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() < 2) return Usage();
  const std::string command = args[0];
  try {
    if (command == "keygen" && args.size() == 2) {
      orv::TSigningKeyPair pair = orv::MakeSigningKeyPair();
      WriteNewPrivateFile(args[1], pair.secretKeyHex + "\n");
      std::cout << pair.publicKeyHex << "\n";
      return 0;
    }
    if (command == "public-key" && args.size() == 2) {
      std::cout << orv::PublicKeyOfSecretKey(SecretKeyFrom(args[1])) << "\n";
      return 0;
    }
    if (command == "sign" && args.size() == 3) return Sign(args[1], args[2], "");
    if (command == "sign" && args.size() == 5 && args[1] == "--stamp") return Sign(args[3], args[4], args[2]);
    if (command == "sign" && args.size() == 5 && args[3] == "--stamp") return Sign(args[1], args[2], args[4]);
    if (command == "verify" && args.size() == 3) return Verify(args[1], args[2]);
  } catch (const std::exception& e) {
    std::cerr << "orvane-sign-plugin: " << e.what() << "\n";
    return 1;
  }
  return Usage();
}
