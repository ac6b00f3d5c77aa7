// Read-only access to the machine registry.
//
// On POSIX the registry is a `.reg` text file (REGEDIT4 or "Windows Registry
// Editor Version 5.00") named by the environment variable ORVANE_REGISTRY,
// default /etc/orvane/registry.reg. A missing file is an empty registry: no key
// opens. The file is read again whenever its name or modification time changes.
// Key paths and value names compare without regard to ASCII letter case.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "orvane/platform/Variant.h"

namespace orv {

enum class RegistryRoot { ClassesRoot, CurrentUser, LocalMachine, Users, CurrentConfig };

// The root named "HKEY_LOCAL_MACHINE", "HKLM", ... (any case); nullopt for other names.
std::optional<RegistryRoot> RegistryRootFromName(std::string_view name);

// One opened key. Opening takes a snapshot of the key's values; a later change
// of the file is seen by keys opened after it.
class TRegistryKey {
 public:
  TRegistryKey();
  ~TRegistryKey();
  TRegistryKey(const TRegistryKey&) = delete;
  TRegistryKey& operator=(const TRegistryKey&) = delete;

  // Opens root\path ("Software\QZR\Orvane"; leading or doubled "\" ignored).
  // False when the key does not exist. Closes a key opened before.
  bool Open(RegistryRoot root, std::string_view path);
  bool IsOpen() const;
  void Close();

  // A string value ("Name"="..." lines; dword values give their decimal text).
  // The empty name is the key's default value (@=). False when missing or not
  // a string or dword value; `value` is then left empty.
  bool ReadString(std::string_view name, AnsiString& value) const;
  // Same, the empty string when missing.
  AnsiString ReadString(std::string_view name) const;
  // A dword value; nullopt when missing or of another kind.
  std::optional<uint32_t> ReadDword(std::string_view name) const;
  bool ValueExists(std::string_view name) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// One-shot helpers: open, read, close.
bool RegistryKeyExists(RegistryRoot root, std::string_view path);
AnsiString ReadRegistryString(RegistryRoot root, std::string_view path, std::string_view name);

// Path of the registry file now in use (POSIX only; empty elsewhere).
std::string RegistryFilePath();

}  // namespace orv
