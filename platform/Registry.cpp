// The parts of registry access that are the same on every platform.
#include "orvane/platform/Registry.h"

namespace orv {

AnsiString TRegistryKey::ReadString(std::string_view name) const {
  AnsiString value;
  ReadString(name, value);
  return value;
}

bool RegistryKeyExists(RegistryRoot root, std::string_view path) {
  TRegistryKey key;
  return key.Open(root, path);
}

AnsiString ReadRegistryString(RegistryRoot root, std::string_view path, std::string_view name) {
  TRegistryKey key;
  if (!key.Open(root, path)) return AnsiString();
  return key.ReadString(name);
}

}  // namespace orv
