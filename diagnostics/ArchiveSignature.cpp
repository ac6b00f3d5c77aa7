/*
 * Signs plug-in archives and checks them through a short text statement holding a name, a stamp, a
 * size and a SHA-512 hash. Signing hashes the archive, fills in name and stamp, and appends an
 * Ed25519 signature over the statement's text. Checking goes the other way: the signature file is
 * parsed, its signature verified over the text as read, and only then is the archive hashed and
 * compared with the signed values. No state is kept between calls. Refused archives and signature
 * files raise EArchiveNotVerified, which ArchiveSignatureProblem turns into text.
 */
#include "diagnostics/ArchiveSignature.h"

#include <sodium.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "orvane/platform/Descriptors.h"
#include "orvane/platform/Files.h"
#include "orvane/platform/Registry.h"
#include "orvane/platform/Text.h"

namespace orv {

namespace {

constexpr std::string_view kHeader = "ORVANE-SIGNED-ARCHIVE 1";

void InitSodium() {
  // sodium_init returns 1 when the library is already initialised, so repeated calls pass and only
  // a negative result is a failure.
  if (sodium_init() < 0) throw std::runtime_error("The signature library cannot start");
}

// Exactly `size` bytes from hex digits (blanks around them ignored); empty on any other text.
std::vector<unsigned char> FromHex(std::string_view hex, size_t size) {
  std::string text = Trim(hex);
  std::vector<unsigned char> bin(size);
  size_t len = 0;
  const char* end = nullptr;
  // The length is compared before decoding, so a 64-byte signature needs exactly 128 characters.
  // No ignore set is passed, so a blank or colon between digits fails too. Upper-case digits are
  // accepted.
  if (text.size() != size * 2 ||
      sodium_hex2bin(bin.data(), bin.size(), text.data(), text.size(), nullptr, &len, &end) != 0 || len != size)
    return {};
  return bin;
}

std::string ToHex(const unsigned char* bin, size_t size) {
  // sodium_bin2hex also writes a closing NUL: 32 bytes need 65 characters here, and pop_back
  // leaves the 64 digits.
  std::string hex(size * 2 + 1, '\0');
  sodium_bin2hex(hex.data(), hex.size(), bin, size);
  hex.pop_back();
  return hex;
}

std::vector<unsigned char> SecretKey(std::string_view secretKeyHex) {
  std::vector<unsigned char> sk = FromHex(secretKeyHex, crypto_sign_SECRETKEYBYTES);
  if (sk.empty())
    throw std::runtime_error("The secret key is not " + std::to_string(crypto_sign_SECRETKEYBYTES * 2) +
                             " hexadecimal digits");
  return sk;
}

// A name the statement can carry on one line and the updater can compare.
bool IsStatementName(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  // A line break would split the statement's line, and a separator would turn the name into a
  // path. The unsigned cast lets bytes above 127 pass.
  for (char c : name)
    if (static_cast<unsigned char>(c) < ' ' || c == '/' || c == '\\') return false;
  return true;
}

// The signature file's fields, in their fixed order; the statement is the
// text before the "signature: " line.
struct TSignatureFile {
  TArchiveStatement statement;
  std::string statementText;
  std::vector<unsigned char> signature;
};

// Takes one line off the front of rest when it starts with key, and leaves rest untouched
// otherwise. A line without its closing line feed fails. An empty key matches whatever line comes
// next, which is how the header is read.
bool TakeField(std::string_view& rest, std::string_view key, std::string& value) {
  if (rest.substr(0, key.size()) != key) return false;
  const size_t eol = rest.find('\n');
  if (eol == std::string_view::npos) return false;
  value = std::string(rest.substr(key.size(), eol - key.size()));
  rest.remove_prefix(eol + 1);
  return true;
}

TSignatureFile ParseSignatureFile(const std::string& text, const std::string& signatureFile) {
  // Tested before parsing so that a bare 64-byte signature gets its own message instead of the
  // general "not a signed archive statement".
  if (text.size() == crypto_sign_BYTES && text.compare(0, kHeader.size(), kHeader) != 0)
    throw EArchiveNotVerified("Signature [" + signatureFile +
                              "] covers the archive alone (old format, no name and no stamp); sign the archive "
                              "again with orvane-sign-plugin sign");
  const auto malformed = [&] {
    return EArchiveNotVerified("Signature [" + signatureFile + "] is not a signed archive statement");
  };
  std::string_view rest(text);
  std::string header, size, signature;
  TSignatureFile file;
  TArchiveStatement& st = file.statement;
  if (!TakeField(rest, "", header) || header != kHeader || !TakeField(rest, "name: ", st.name) ||
      !TakeField(rest, "stamp: ", st.stamp) || !TakeField(rest, "size: ", size) ||
      !TakeField(rest, "sha512: ", st.sha512Hex))
    throw malformed();
  // At this point rest begins at the "signature: " line, so the difference in sizes is the
  // statement's length including its last line feed. The text is cut from the file rather than
  // rebuilt with StatementText, so the signature is checked over the bytes as they stand, such as
  // a size with leading zeros.
  file.statementText = text.substr(0, text.size() - rest.size());
  // Anything after the signature line is refused, so no unsigned text can trail the file.
  if (!TakeField(rest, "signature: ", signature) || !rest.empty()) throw malformed();
  file.signature = FromHex(signature, crypto_sign_BYTES);
  // At most 19 digits are allowed because 9999999999999999999 still fits in 64 bits; stoull below
  // therefore cannot overflow, and the digits-only test keeps out signs and blanks.
  if (file.signature.empty() || !IsStatementName(st.name) || !IsReleaseStamp(st.stamp) || size.empty() ||
      size.size() > 19 || size.find_first_not_of("0123456789") != std::string::npos ||
      FromHex(st.sha512Hex, crypto_hash_sha512_BYTES).empty())
    throw malformed();
  st.size = std::stoull(size);
  return file;
}

// The signature file, opened once, never waiting on a FIFO, at most
// kMaxSignatureFileSize bytes.
std::string ReadSignatureFile(const std::string& signatureFile) {
  std::string text;
  // One byte more than the limit is requested, so a file that is too large shows as 4097 bytes and
  // differs from one of exactly 4096.
  if (!ReadRegularFile(signatureFile, kMaxSignatureFileSize + 1, text))
    throw EArchiveNotVerified("Signature [" + signatureFile + "] not found");
  if (text.size() > kMaxSignatureFileSize)
    throw EArchiveNotVerified("Signature [" + signatureFile + "] is too large for a signature");
  return text;
}

}  // namespace

AnsiString ConfiguredPublicKey() {
  return Trim(ReadRegistryString(RegistryRoot::LocalMachine, kUpgraderRegistryPath, "PublicKey"));
}

bool IsReleaseStamp(std::string_view text) {
  // The fixed width of fourteen digits lets stamps be compared as plain text: the earlier date is
  // also the smaller string.
  if (text.size() != 14 || text.find_first_not_of("0123456789") != std::string_view::npos) return false;
  auto num = [&](size_t at, size_t len) {
    int v = 0;
    for (size_t i = at; i < at + len; ++i) v = v * 10 + (text[i] - '0');
    return v;
  };
  const int y = num(0, 4), mo = num(4, 2), d = num(6, 2), h = num(8, 2), mi = num(10, 2), s = num(12, 2);
  // February gets 29 days here, and the leap-year test below takes the day back: 20000229 passes
  // this way, 21000229 does not, since 2100 divides by 100 but not by 400.
  static const int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (y < 1970 || mo < 1 || mo > 12 || d < 1 || d > kDays[mo - 1] || h > 23 || mi > 59 || s > 59) return false;
  const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  return !(mo == 2 && d == 29 && !leap);
}

// Keys, order and line feeds must match what ParseSignatureFile expects. The closing line feed
// belongs to the signed bytes.
std::string StatementText(const TArchiveStatement& statement) {
  return std::string(kHeader) + "\nname: " + statement.name + "\nstamp: " + statement.stamp +
         "\nsize: " + std::to_string(statement.size) + "\nsha512: " + statement.sha512Hex + "\n";
}

TArchiveStatement HashArchive(int fd, const std::string& what) {
  DescriptorStatus st;
  if (!StatusOfDescriptor(fd, st)) throw EArchiveNotVerified("Archive [" + what + "] cannot be read");
  if (!st.regular) throw EArchiveNotVerified("Archive [" + what + "] is not a regular file");
  if (st.size > kMaxArchiveSize)
    throw EArchiveNotVerified("Archive [" + what + "] is larger than any plug-in archive (" + std::to_string(st.size) +
                              " bytes)");
  InitSodium();
  crypto_hash_sha512_state state;
  crypto_hash_sha512_init(&state);
  std::vector<unsigned char> buf(1 << 16);
  uint64_t total = 0;
  while (true) {
    // Each read names its own offset, total, so hashing starts at byte 0. An interrupted read
    // leaves total unchanged and is simply repeated.
    const long long n = ReadAt(fd, buf.data(), buf.size(), total);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw EArchiveNotVerified("Archive [" + what + "] cannot be read: " + std::strerror(errno));
    }
    if (n == 0) break;
    total += static_cast<uint64_t>(n);
    // Checked again while reading, because the file may have grown since its status was taken.
    if (total > kMaxArchiveSize) throw EArchiveNotVerified("Archive [" + what + "] is larger than any plug-in archive");
    crypto_hash_sha512_update(&state, buf.data(), static_cast<unsigned long long>(n));
  }
  unsigned char hash[crypto_hash_sha512_BYTES];
  crypto_hash_sha512_final(&state, hash);
  TArchiveStatement statement;
  // Only size and hash are filled in; name and stamp stay empty for the caller to set.
  statement.size = total;
  statement.sha512Hex = ToHex(hash, sizeof hash);
  return statement;
}

namespace {

// The configured public key; raises EArchiveNotVerified when there is none or it is malformed.
std::vector<unsigned char> TrustedKey(std::string_view publicKeyHex) {
  // A blank key is told apart from a malformed one only for the message; both refuse the archive.
  if (Trim(publicKeyHex).empty())
    throw EArchiveNotVerified("No public key for plug-in archives configured; nothing is accepted");
  std::vector<unsigned char> pk = FromHex(publicKeyHex, crypto_sign_PUBLICKEYBYTES);
  if (pk.empty()) throw EArchiveNotVerified("The configured public key is not 64 hexadecimal digits");
  return pk;
}

}  // namespace

TArchiveStatement VerifyArchive(int archiveFd, const std::string& archive, const std::string& signatureFile,
                                std::string_view publicKeyHex) {
  // The key comes first: without a usable one neither the archive nor its signature file is looked
  // at.
  const std::vector<unsigned char> pk = TrustedKey(publicKeyHex);
  InitSodium();
  // Cheap refusals first: nothing larger than a plug-in archive is read at all.
  DescriptorStatus st;
  if (!StatusOfDescriptor(archiveFd, st) || !st.regular)
    throw EArchiveNotVerified("Archive [" + archive + "] is not a regular file");
  if (st.size > kMaxArchiveSize)
    throw EArchiveNotVerified("Archive [" + archive + "] is larger than any plug-in archive (" +
                              std::to_string(st.size) + " bytes)");
  const TSignatureFile file = ParseSignatureFile(ReadSignatureFile(signatureFile), signatureFile);
  // Until this succeeds the parsed fields are mere claims, so they are not compared with the
  // archive earlier.
  if (crypto_sign_verify_detached(file.signature.data(),
                                  reinterpret_cast<const unsigned char*>(file.statementText.data()),
                                  file.statementText.size(), pk.data()) != 0)
    throw EArchiveNotVerified("Archive [" + archive + "] does not match its signature");
  // A differing size settles the matter without hashing up to 1 GiB.
  if (st.size != file.statement.size)
    throw EArchiveNotVerified("Archive [" + archive + "] does not match its signature (" + std::to_string(st.size) +
                              " bytes, signed " + std::to_string(file.statement.size) + ")");
  const TArchiveStatement read = HashArchive(archiveFd, archive);
  // The size is compared again because the file can change between the status call and the reads.
  // ToHex yields lower-case digits while the parser also admits upper-case ones, hence LowerCase.
  if (read.size != file.statement.size || read.sha512Hex != LowerCase(file.statement.sha512Hex))
    throw EArchiveNotVerified("Archive [" + archive + "] does not match its signature (its bytes changed)");
  // Name and stamp are signed but not judged here; whether they suit the file to be replaced is
  // the caller's decision.
  return file.statement;
}

std::string ArchiveSignatureProblem(const std::string& archive, const std::string& signatureFile,
                                    std::string_view publicKeyHex) {
  int fd = -1;
  std::string why;
  try {
    // Called ahead of opening so that a missing key is reported even when the archive cannot be
    // opened either. VerifyArchive repeats the check.
    TrustedKey(publicKeyHex);
    fd = OpenForReading(archive);
    if (fd < 0) throw EArchiveNotVerified("Archive [" + archive + "] cannot be read");
    VerifyArchive(fd, archive, signatureFile, publicKeyHex);
  } catch (const std::exception& e) {
    why = e.what();
  }
  // fd is declared outside the try block so that it is closed here after success and after a
  // caught failure alike.
  if (fd >= 0) ::close(fd);
  return why;
}

TSigningKeyPair MakeSigningKeyPair() {
  InitSodium();
  unsigned char pk[crypto_sign_PUBLICKEYBYTES];
  unsigned char sk[crypto_sign_SECRETKEYBYTES];
  crypto_sign_keypair(pk, sk);
  TSigningKeyPair pair{ToHex(pk, sizeof pk), ToHex(sk, sizeof sk)};
  sodium_memzero(sk, sizeof sk);
  return pair;
}

std::string SignatureFileText(const TArchiveStatement& statement, std::string_view secretKeyHex) {
  // Name and stamp must pass the same tests the parser applies, or the resulting file would be
  // refused on reading. Size and hash are taken as given.
  if (!IsStatementName(statement.name)) throw std::runtime_error("[" + statement.name + "] is not a file name");
  if (!IsReleaseStamp(statement.stamp))
    throw std::runtime_error("Stamp [" + statement.stamp + "] is not YYYYMMDDhhmmss");
  const std::string text = StatementText(statement);
  const std::string sig = SignBytes(text, secretKeyHex);
  return text + "signature: " + ToHex(reinterpret_cast<const unsigned char*>(sig.data()), sig.size()) + "\n";
}

std::string SignArchiveFile(const std::string& archive, const std::string& name, const std::string& stamp,
                            std::string_view secretKeyHex) {
  const int fd = OpenForReading(archive);
  if (fd < 0) throw EArchiveNotVerified("Archive [" + archive + "] cannot be read");
  TArchiveStatement statement;
  try {
    // The descriptor is a plain int with no destructor, so it has to be closed on the failure path
    // as well as after success.
    statement = HashArchive(fd, archive);
  } catch (...) {
    ::close(fd);
    throw;
  }
  ::close(fd);
  // The name is given separately because the archive's own file name may differ from that of the
  // file it stands for.
  statement.name = name;
  statement.stamp = stamp;
  return SignatureFileText(statement, secretKeyHex);
}

std::string SignBytes(std::string_view data, std::string_view secretKeyHex) {
  InitSodium();
  std::vector<unsigned char> sk = SecretKey(secretKeyHex);
  unsigned char sig[crypto_sign_BYTES];
  // The length output is left null because a detached Ed25519 signature has a fixed size of 64
  // bytes.
  crypto_sign_detached(sig, nullptr, reinterpret_cast<const unsigned char*>(data.data()), data.size(), sk.data());
  sodium_memzero(sk.data(), sk.size());
  return std::string(reinterpret_cast<const char*>(sig), sizeof sig);
}

std::string PublicKeyOfSecretKey(std::string_view secretKeyHex) {
  InitSodium();
  std::vector<unsigned char> sk = SecretKey(secretKeyHex);
  unsigned char pk[crypto_sign_PUBLICKEYBYTES];
  // A libsodium Ed25519 secret key carries its public key in its second half, so this extracts it
  // and needs no other input.
  crypto_sign_ed25519_sk_to_pk(pk, sk.data());
  sodium_memzero(sk.data(), sk.size());
  return ToHex(pk, sizeof pk);
}

}  // namespace orv
