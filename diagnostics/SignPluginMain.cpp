// orvane-sign-plugin: the share-preparing side of the self-update. Makes the
// publisher's key pair and signs plug-in archives, so that a plug-in accepts
// an archive from the share only when it carries the publisher's signature.
//
//   orvane-sign-plugin keygen SECRET_KEY_FILE
//       writes a new secret key (hex, mode 0600; an existing file is never
//       replaced) and prints the public key for the registry value PublicKey
//   orvane-sign-plugin public-key SECRET_KEY_FILE
//       prints the public key of a secret key file
//   orvane-sign-plugin sign SECRET_KEY_FILE ARCHIVE
//       writes ARCHIVE.sig, the detached signature of ARCHIVE
//   orvane-sign-plugin verify PUBLIC_KEY ARCHIVE
//       checks ARCHIVE.sig against the public key (hex)
//
// Exit code 0 on success, 1 on failure (the reason on standard error), 2 for
// a wrong command line.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <string>

#include "diagnostics/ArchiveSignature.h"
#include "platform/Text.h"

namespace {

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::ostringstream s;
  s << in.rdbuf();
  return std::move(s).str();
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

std::string SecretKeyFrom(const std::string& file) { return orv::Trim(ReadFile(file)); }

int Usage() {
  std::cerr << "usage: orvane-sign-plugin keygen SECRET_KEY_FILE\n"
               "       orvane-sign-plugin public-key SECRET_KEY_FILE\n"
               "       orvane-sign-plugin sign SECRET_KEY_FILE ARCHIVE\n"
               "       orvane-sign-plugin verify PUBLIC_KEY ARCHIVE\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return Usage();
  const std::string command = argv[1];
  try {
    if (command == "keygen" && argc == 3) {
      orv::TSigningKeyPair pair = orv::MakeSigningKeyPair();
      WriteNewPrivateFile(argv[2], pair.secretKeyHex + "\n");
      std::cout << pair.publicKeyHex << "\n";
      return 0;
    }
    if (command == "public-key" && argc == 3) {
      std::cout << orv::PublicKeyOfSecretKey(SecretKeyFrom(argv[2])) << "\n";
      return 0;
    }
    if (command == "sign" && argc == 4) {
      const std::string archive = argv[3];
      WriteReplacing(archive + ".sig", orv::SignBytes(ReadFile(archive), SecretKeyFrom(argv[2])));
      return 0;
    }
    if (command == "verify" && argc == 4) {
      const std::string archive = argv[3];
      std::string why = orv::ArchiveSignatureProblem(archive, archive + ".sig", argv[2]);
      if (!why.empty()) throw std::runtime_error(why);
      std::cout << "valid\n";
      return 0;
    }
  } catch (const std::exception& e) {
    std::cerr << "orvane-sign-plugin: " << e.what() << "\n";
    return 1;
  }
  return Usage();
}
