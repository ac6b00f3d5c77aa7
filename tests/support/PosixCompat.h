// The few POSIX calls the tests' set-up uses, for the Windows build of the
// tests (nothing here on POSIX). Only the tests use these: the system's own
// code has its platform layer.
#pragma once

#ifdef _WIN32
#include <direct.h>
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>

#ifndef O_NONBLOCK
#define O_NONBLOCK 0
#endif
#ifndef S_IFLNK
#define S_IFLNK 0120000
#endif

inline int setenv(const char* name, const char* value, int overwrite) {
  if (!overwrite && std::getenv(name) != nullptr) return 0;
  // An empty value would remove the variable there.
  return _putenv_s(name, *value ? value : " ") == 0 ? 0 : -1;
}

// A path's c_str() is wide there.
inline int setenv(const char* name, const wchar_t* value, int overwrite) {
  const std::string narrow = std::filesystem::path(value).string();
  return setenv(name, narrow.c_str(), overwrite);
}

inline int unsetenv(const char* name) { return _putenv_s(name, "") == 0 ? 0 : -1; }

// The trailing "XXXXXX" of the pattern replaced until a new folder is made.
inline char* mkdtemp(char* pattern) {
  const size_t n = std::strlen(pattern);
  if (n < 6 || std::strcmp(pattern + n - 6, "XXXXXX") != 0) {
    errno = EINVAL;
    return nullptr;
  }
  static std::mt19937 random{std::random_device{}()};
  for (int attempt = 0; attempt < 100; ++attempt) {
    for (size_t i = n - 6; i < n; ++i) pattern[i] = "abcdefghijklmnopqrstuvwxyz0123456789"[random() % 36];
    if (_mkdir(pattern) == 0) return pattern;
    if (errno != EEXIST) return nullptr;
  }
  return nullptr;
}

// Windows has no FIFOs in the file system: the tests that need one skip.
inline int mkfifo(const char*, int) {
  errno = ENOSYS;
  return -1;
}
inline int mkfifo(const wchar_t*, int) {
  errno = ENOSYS;
  return -1;
}

inline unsigned geteuid() { return 1; }  // never the super-user
#endif
