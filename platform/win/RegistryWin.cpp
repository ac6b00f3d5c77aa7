// Registry on Windows: the machine's own registry, read only; while
// ORVANE_REGISTRY names a registry file (an installation of the tests or of
// the demo), that file instead, as on POSIX.
#include "orvane/platform/Registry.h"
#include "orvane/platform/RegistryFile.h"
#include "orvane/platform/Text.h"

#include "platform/win/Windows.h"

namespace orv {

namespace {

HKEY RootHandle(RegistryRoot root) {
  switch (root) {
    case RegistryRoot::ClassesRoot: return HKEY_CLASSES_ROOT;
    case RegistryRoot::CurrentUser: return HKEY_CURRENT_USER;
    case RegistryRoot::LocalMachine: return HKEY_LOCAL_MACHINE;
    case RegistryRoot::Users: return HKEY_USERS;
    case RegistryRoot::CurrentConfig: return HKEY_CURRENT_CONFIG;
  }
  // Reached only by a value outside the enumeration.
  return HKEY_LOCAL_MACHINE;
}

}  // namespace

struct TRegistryKey::Impl {
  HKEY key = nullptr;
  std::shared_ptr<const regfile::OpenKey> file;
  ~Impl() {
    if (key) RegCloseKey(key);
  }
};

TRegistryKey::TRegistryKey() = default;
// Defaulted here rather than in the class because destroying impl_ needs the complete Impl type.
TRegistryKey::~TRegistryKey() = default;

bool TRegistryKey::Open(RegistryRoot root, std::string_view path) {
  Close();
  if (regfile::FileNamed()) {
    auto file = regfile::Open(root, path);
    if (!file) return false;
    impl_ = std::make_unique<Impl>();
    impl_->file = std::move(file);
    return true;
  }
  std::string sub(path);
  while (!sub.empty() && sub.front() == '\\') sub.erase(0, 1);
  HKEY key = nullptr;
  if (RegOpenKeyExA(RootHandle(root), sub.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  impl_ = std::make_unique<Impl>();
  impl_->key = key;
  return true;
}

bool TRegistryKey::IsOpen() const { return impl_ != nullptr; }

void TRegistryKey::Close() { impl_.reset(); }

bool TRegistryKey::ReadString(std::string_view name, AnsiString& value) const {
  value.clear();
  if (!impl_) return false;
  if (impl_->file) return regfile::ReadString(*impl_->file, name, value);
  std::string n(name);
  DWORD type = 0, size = 0;
  if (RegQueryValueExA(impl_->key, n.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS) return false;
  if (type == REG_DWORD) {
    if (auto d = ReadDword(name)) value = std::to_string(*d);
    return true;
  }
  if (type != REG_SZ && type != REG_EXPAND_SZ) return false;
  std::string buf(size, '\0');
  if (RegQueryValueExA(impl_->key, n.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(buf.data()), &size) !=
      ERROR_SUCCESS)
    return false;
  buf.resize(size);
  while (!buf.empty() && buf.back() == '\0') buf.pop_back();
  value = buf;
  return true;
}

std::optional<uint32_t> TRegistryKey::ReadDword(std::string_view name) const {
  if (!impl_) return std::nullopt;
  if (impl_->file) return regfile::ReadDword(*impl_->file, name);
  std::string n(name);
  DWORD type = 0, data = 0, size = sizeof data;
  if (RegQueryValueExA(impl_->key, n.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(&data), &size) != ERROR_SUCCESS ||
      type != REG_DWORD)
    return std::nullopt;
  return data;
}

bool TRegistryKey::ValueExists(std::string_view name) const {
  if (!impl_) return false;
  if (impl_->file) return regfile::ValueExists(*impl_->file, name);
  std::string n(name);
  return RegQueryValueExA(impl_->key, n.c_str(), nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
}

std::string RegistryFilePath() { return regfile::FileNamed() ? regfile::FilePath() : std::string(); }

}  // namespace orv
