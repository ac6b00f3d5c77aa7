// The registry file (a `.reg` text file) behind TRegistryKey: the whole
// registry on POSIX, and on Windows while ORVANE_REGISTRY names a file.
// Internal to the platform layer.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "orvane/platform/Registry.h"

namespace orv::regfile {

struct OpenKey;

// The key root\path of the current file; null when it has no such key.
std::shared_ptr<const OpenKey> Open(RegistryRoot root, std::string_view path);
bool ReadString(const OpenKey& key, std::string_view name, AnsiString& value);
std::optional<uint32_t> ReadDword(const OpenKey& key, std::string_view name);
bool ValueExists(const OpenKey& key, std::string_view name);
// The file's name (ORVANE_REGISTRY, else /etc/orvane/registry.reg).
std::string FilePath();
// Whether ORVANE_REGISTRY names a file.
bool FileNamed();

}  // namespace orv::regfile
