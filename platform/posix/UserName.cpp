// User name and home folder on POSIX: the password-database entry of the effective user.
#include "orvane/platform/UserName.h"

#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

namespace orv {

namespace {

// The password-database entry of the effective user, through `pick`.
template <typename Pick>
std::string FromPasswd(Pick pick) {
  long hint = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buf(hint > 0 ? static_cast<size_t>(hint) : 16384);
  struct passwd pw {};
  struct passwd* result = nullptr;
  while (true) {
    int rc = ::getpwuid_r(::geteuid(), &pw, buf.data(), buf.size(), &result);
    if (rc == ERANGE && buf.size() < (1u << 20)) {
      buf.resize(buf.size() * 2);
      continue;
    }
    if (rc != 0 || result == nullptr) return std::string();
    const char* text = pick(*result);
    return text ? std::string(text) : std::string();
  }
}

}  // namespace

std::string CurrentUserName() {
  return FromPasswd([](const struct passwd& p) { return p.pw_name; });
}

std::string UserHomeFolder() {
  const char* home = std::getenv("HOME");
  if (home && *home) return home;
  return FromPasswd([](const struct passwd& p) { return p.pw_dir; });
}

}  // namespace orv
