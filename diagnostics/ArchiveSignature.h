// Authenticity of downloaded plug-in archives. The publisher signs a short
// statement, not the archive's bytes: the file the archive stands for, its
// release stamp, its size and its SHA-512 hash. The signature file
// <archive>.sig beside the archive is that statement followed by the Ed25519
// signature (libsodium) over it:
//
//   ORVANE-SIGNED-ARCHIVE 1
//   name: kpvx42s.so
//   stamp: 20270103120000
//   size: 123456
//   sha512: <128 hex digits>
//   signature: <128 hex digits>
//
// The archive itself is hashed as a stream from one open descriptor, so its
// size never decides how much memory a check takes. The plug-in trusts one
// public key, the registry value "PublicKey" (64 hex digits) of the update
// switch's key; without one it trusts nothing.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "orvane/platform/Variant.h"

namespace orv {

// Registry key of the update switch, under HKEY_LOCAL_MACHINE.
inline constexpr const char* kUpgraderRegistryPath = "Software\\HVRS\\Relvana";

// Largest archive checked or accepted; the download library unpacks no
// larger archive or entry either.
inline constexpr uint64_t kMaxArchiveSize = 1ull << 30;

// Largest signature file read.
inline constexpr size_t kMaxSignatureFileSize = 4096;

// What the publisher signs.
struct TArchiveStatement {
  std::string name;       // the file the archive stands for ("kpvx42s.so")
  std::string stamp;      // release stamp, "YYYYMMDDhhmmss" (UTC)
  uint64_t size = 0;      // bytes of the archive
  std::string sha512Hex;  // 128 lower-case hex digits
};

// An archive that is not accepted; the text names the file and the reason.
class EArchiveNotVerified : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The trusted public key as configured (trimmed); empty when none is.
AnsiString ConfiguredPublicKey();

// True for exactly fourteen digits naming a real date and time from 1970 on.
bool IsReleaseStamp(std::string_view text);

// The statement's text, the bytes the signature covers.
std::string StatementText(const TArchiveStatement& statement);

// Size and hash of the bytes of the open descriptor `fd` (read from its
// start, in blocks); `what` names the file in messages. Raises
// EArchiveNotVerified when it is not a regular file, larger than
// kMaxArchiveSize, or cannot be read.
TArchiveStatement HashArchive(int fd, const std::string& what);

// Checks an archive read from the open descriptor `archiveFd` against the
// signature file: the statement must be signed by publicKeyHex and name the
// size and hash of exactly the bytes read. Returns the signed statement;
// raises EArchiveNotVerified with the reason (old-format signatures over the
// bare archive included: they bind no name and no stamp).
TArchiveStatement VerifyArchive(int archiveFd, const std::string& archive, const std::string& signatureFile,
                                std::string_view publicKeyHex);

// VerifyArchive on the archive opened once by path. Empty when it verifies;
// otherwise the reason, naming the file concerned.
std::string ArchiveSignatureProblem(const std::string& archive, const std::string& signatureFile,
                                    std::string_view publicKeyHex);

// For the share-preparing side (orvane-sign-plugin). Keys travel as hex text.
struct TSigningKeyPair {
  std::string publicKeyHex;  // 64 digits
  std::string secretKeyHex;  // 128 digits
};
TSigningKeyPair MakeSigningKeyPair();
// The content of a signature file for the statement; raises
// std::runtime_error for a malformed key, name or stamp.
std::string SignatureFileText(const TArchiveStatement& statement, std::string_view secretKeyHex);
// The signature file of the archive at `archive` (opened once, hashed as a
// stream) for the file `name` and the release `stamp`; raises as
// SignatureFileText, or EArchiveNotVerified when the archive cannot be read.
std::string SignArchiveFile(const std::string& archive, const std::string& name, const std::string& stamp,
                            std::string_view secretKeyHex);
// The 64 signature bytes of data; raises std::runtime_error for a malformed key.
std::string SignBytes(std::string_view data, std::string_view secretKeyHex);
std::string PublicKeyOfSecretKey(std::string_view secretKeyHex);

}  // namespace orv
