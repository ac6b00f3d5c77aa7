// User name on Windows.
#include "orvane/platform/UserName.h"

#include "platform/win/Windows.h"

namespace orv {

std::string CurrentUserName() {
  char buf[257];
  DWORD size = sizeof buf;
  if (!GetUserNameA(buf, &size) || size == 0) return std::string();
  // On success size counts the terminating null: "bob" gives 4, and 3 characters are kept.
  return std::string(buf, size - 1);
}

std::string UserHomeFolder() {
  char buf[MAX_PATH];
  DWORD n = GetEnvironmentVariableA("USERPROFILE", buf, sizeof buf);
  // A result not below the buffer size means the value did not fit.
  return n == 0 || n >= sizeof buf ? std::string() : std::string(buf, n);
}

}  // namespace orv
