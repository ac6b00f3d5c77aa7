// User name on POSIX: the password-database entry of the effective user.
#include "platform/UserName.h"

#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace orv {

std::string CurrentUserName() {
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
    if (rc != 0 || result == nullptr || result->pw_name == nullptr) return std::string();
    return std::string(result->pw_name);
  }
}

}  // namespace orv
