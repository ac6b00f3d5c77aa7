// Registry on POSIX: the registry file alone.
#include "orvane/platform/Registry.h"
#include "orvane/platform/RegistryFile.h"

namespace orv {

struct TRegistryKey::Impl {
  std::shared_ptr<const regfile::OpenKey> key;
};

TRegistryKey::TRegistryKey() = default;
TRegistryKey::~TRegistryKey() = default;

bool TRegistryKey::Open(RegistryRoot root, std::string_view path) {
  Close();
  auto key = regfile::Open(root, path);
  if (!key) return false;
  impl_ = std::make_unique<Impl>();
  impl_->key = std::move(key);
  return true;
}

bool TRegistryKey::IsOpen() const { return impl_ != nullptr; }

void TRegistryKey::Close() { impl_.reset(); }

bool TRegistryKey::ReadString(std::string_view name, AnsiString& value) const {
  value.clear();
  return impl_ && regfile::ReadString(*impl_->key, name, value);
}

std::optional<uint32_t> TRegistryKey::ReadDword(std::string_view name) const {
  return impl_ ? regfile::ReadDword(*impl_->key, name) : std::nullopt;
}

bool TRegistryKey::ValueExists(std::string_view name) const { return impl_ && regfile::ValueExists(*impl_->key, name); }

std::string RegistryFilePath() { return regfile::FilePath(); }

}  // namespace orv
