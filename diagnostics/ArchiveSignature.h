// Authenticity of downloaded plug-in archives: an Ed25519 detached signature
// (libsodium) in the file <archive>.sig beside the archive, 64 raw bytes,
// made over the archive's bytes with the publisher's secret key. The plug-in
// trusts one public key, the registry value "PublicKey" (64 hex digits) of the
// update switch's key; without one it trusts nothing.
#pragma once

#include <string>
#include <string_view>

#include "platform/Variant.h"

namespace orv {

// Registry key of the update switch, under HKEY_LOCAL_MACHINE.
inline constexpr const char* kUpgraderRegistryPath = "Software\\HVRS\\Relvana";

// The trusted public key as configured (trimmed); empty when none is.
AnsiString ConfiguredPublicKey();

// Empty when signatureFile holds a valid signature of the archive's bytes by
// publicKeyHex; otherwise the reason, naming the file concerned.
std::string ArchiveSignatureProblem(const std::string& archive, const std::string& signatureFile,
                                    std::string_view publicKeyHex);

// For the share-preparing side (orvane-sign-plugin). Keys travel as hex text.
struct TSigningKeyPair {
  std::string publicKeyHex;  // 64 digits
  std::string secretKeyHex;  // 128 digits
};
TSigningKeyPair MakeSigningKeyPair();
// The 64 signature bytes of data; raises std::runtime_error for a malformed key.
std::string SignBytes(std::string_view data, std::string_view secretKeyHex);
std::string PublicKeyOfSecretKey(std::string_view secretKeyHex);

}  // namespace orv
