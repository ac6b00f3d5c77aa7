// Setting the process's environment, the same call on every system (POSIX
// setenv/unsetenv; the C library's _putenv_s on Windows, which getenv reads).
#pragma once

#include <cstdlib>
#include <string>

namespace orv {

inline void SetEnvironmentValue(const std::string& name, const std::string& value) {
#ifdef _WIN32
  // An empty value would remove the variable there.
  _putenv_s(name.c_str(), value.empty() ? " " : value.c_str());
#else
  ::setenv(name.c_str(), value.c_str(), 1);
#endif
}

inline void UnsetEnvironmentValue(const std::string& name) {
#ifdef _WIN32
  _putenv_s(name.c_str(), "");
#else
  ::unsetenv(name.c_str());
#endif
}

}  // namespace orv
