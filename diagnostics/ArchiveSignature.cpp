/*
 * Checks a whole archive file against a detached Ed25519 signature, and makes the key pairs and
 * signatures that such a check needs. Keys pass in and out as hexadecimal text, while signatures
 * stay raw bytes. The check returns its problem as text, with an empty string meaning the
 * signature matches; the signing functions throw instead. libsodium is started before its signing
 * or verifying calls.
 */
#include "diagnostics/ArchiveSignature.h"

#include <sodium.h>

#include <limits>
#include <stdexcept>
#include <vector>

#include "platform/Files.h"
#include "platform/Registry.h"
#include "platform/Text.h"

namespace orv {

namespace {

// Repeated calls are fine: sodium_init returns 1 when the library is already running, and only a
// negative result is a failure.
void InitSodium() {
  if (sodium_init() < 0) throw std::runtime_error("The signature library cannot start");
}

// Exactly `size` bytes from hex digits (blanks around them ignored); empty on any other text.
std::vector<unsigned char> FromHex(std::string_view hex, size_t size) {
  std::string text = Trim(hex);
  std::vector<unsigned char> bin(size);
  size_t len = 0;
  const char* end = nullptr;
  // Because end is passed, decoding stops at a non-hex character without reporting an error, so
  // len has to be compared too: 64 characters with a bad eleventh one give 5 bytes, not 32.
  if (text.size() != size * 2 ||
      sodium_hex2bin(bin.data(), bin.size(), text.data(), text.size(), nullptr, &len, &end) != 0 || len != size)
    return {};
  return bin;
}

std::string ToHex(const unsigned char* bin, size_t size) {
  // One character extra for the terminating zero that sodium_bin2hex writes; 32 bytes need 65, and
  // pop_back leaves 64.
  std::string hex(size * 2 + 1, '\0');
  sodium_bin2hex(hex.data(), hex.size(), bin, size);
  hex.pop_back();
  return hex;
}

bool ReadWhole(const std::string& path, std::string& bytes) {
  return ReadRegularFile(path, std::numeric_limits<size_t>::max(), bytes);
}

std::vector<unsigned char> SecretKey(std::string_view secretKeyHex) {
  std::vector<unsigned char> sk = FromHex(secretKeyHex, crypto_sign_SECRETKEYBYTES);
  if (sk.empty()) throw std::runtime_error("The secret key is not " +
                                           std::to_string(crypto_sign_SECRETKEYBYTES * 2) + " hexadecimal digits");
  return sk;
}

}  // namespace

AnsiString ConfiguredPublicKey() {
  return Trim(ReadRegistryString(RegistryRoot::LocalMachine, kUpgraderRegistryPath, "PublicKey"));
}

std::string ArchiveSignatureProblem(const std::string& archive, const std::string& signatureFile,
                                    std::string_view publicKeyHex) {
  if (Trim(publicKeyHex).empty()) return "No public key for plug-in archives configured; nothing is accepted";
  std::vector<unsigned char> pk = FromHex(publicKeyHex, crypto_sign_PUBLICKEYBYTES);
  if (pk.empty()) return "The configured public key is not 64 hexadecimal digits";
  InitSodium();
  std::string signature;
  if (!ReadWhole(signatureFile, signature)) return "Signature [" + signatureFile + "] not found";
  // The verify call takes no signature length and reads crypto_sign_BYTES bytes, so a shorter file
  // must be stopped here.
  if (signature.size() != crypto_sign_BYTES)
    return "Signature [" + signatureFile + "] is not a " + std::to_string(crypto_sign_BYTES) + "-byte signature";
  std::string bytes;
  if (!ReadWhole(archive, bytes)) return "Archive [" + archive + "] cannot be read";
  if (crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(signature.data()),
                                  reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                                  pk.data()) != 0)
    return "Archive [" + archive + "] does not match its signature";
  return {};
}

TSigningKeyPair MakeSigningKeyPair() {
  InitSodium();
  unsigned char pk[crypto_sign_PUBLICKEYBYTES];
  unsigned char sk[crypto_sign_SECRETKEYBYTES];
  crypto_sign_keypair(pk, sk);
  TSigningKeyPair pair{ToHex(pk, sizeof pk), ToHex(sk, sizeof sk)};
  // The hex copy must be made before this wipe.
  sodium_memzero(sk, sizeof sk);
  return pair;
}

std::string SignBytes(std::string_view data, std::string_view secretKeyHex) {
  InitSodium();
  std::vector<unsigned char> sk = SecretKey(secretKeyHex);
  unsigned char sig[crypto_sign_BYTES];
  crypto_sign_detached(sig, nullptr, reinterpret_cast<const unsigned char*>(data.data()), data.size(), sk.data());
  sodium_memzero(sk.data(), sk.size());
  // The length is given explicitly because a raw signature may contain zero bytes.
  return std::string(reinterpret_cast<const char*>(sig), sizeof sig);
}

std::string PublicKeyOfSecretKey(std::string_view secretKeyHex) {
  InitSodium();
  std::vector<unsigned char> sk = SecretKey(secretKeyHex);
  unsigned char pk[crypto_sign_PUBLICKEYBYTES];
  // A libsodium secret key holds the seed followed by the public key, so this copies out the
  // second half.
  crypto_sign_ed25519_sk_to_pk(pk, sk.data());
  sodium_memzero(sk.data(), sk.size());
  return ToHex(pk, sizeof pk);
}

}  // namespace orv
