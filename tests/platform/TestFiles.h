// Scratch folders and files for the platform tests.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <clocale>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include "tests/support/PosixCompat.h"

namespace orv::test {

// A fresh folder under the temporary folder, removed with its contents afterwards.
class ScratchDir {
 public:
  ScratchDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "orvtest-XXXXXX").string();
    char* made = ::mkdtemp(pattern.data());
    path_ = made ? made : "";
  }
  ~ScratchDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::string& Path() const { return path_; }
  // Path of a file inside, with the platform's separator between.
  std::string File(const std::string& name) const {
#ifdef _WIN32
    return path_ + "\\" + name;
#else
    return path_ + "/" + name;
#endif
  }
  // Writes `content` byte for byte to the named file and returns its path.
  std::string Write(const std::string& name, const std::string& content) const {
    std::string file = File(name);
    std::filesystem::create_directories(std::filesystem::path(file).parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << content;
    return file;
  }

 private:
  std::string path_;
};

// The whole file byte for byte; empty when it cannot be read.
inline std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// A FIFO where a file is expected. A reader that blocks on opening it is
// released after `patience` by a writer that hands it `content`, so a test of
// that fault fails instead of hanging; ReaderBlocked() then tells.
class FifoTrap {
 public:
  FifoTrap(std::string path, std::string content, std::chrono::milliseconds patience = std::chrono::seconds(2))
      : path_(std::move(path)) {
    ::mkfifo(path_.c_str(), 0600);
    watcher_ = std::thread([this, content, patience] {
      const auto end = std::chrono::steady_clock::now() + patience;
      while (!done_ && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      while (!done_) {
        int fd = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK);  // succeeds only while a reader waits
        if (fd >= 0) {
          blocked_ = true;
          ssize_t n = ::write(fd, content.data(), content.size());
          (void)n;
          ::close(fd);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
      }
    });
  }
  ~FifoTrap() {
    done_ = true;
    watcher_.join();
  }
  FifoTrap(const FifoTrap&) = delete;
  FifoTrap& operator=(const FifoTrap&) = delete;
  bool ReaderBlocked() const { return blocked_; }

 private:
  std::string path_;
  std::atomic<bool> done_{false};
  std::atomic<bool> blocked_{false};
  std::thread watcher_;
};

// LC_NUMERIC set to a locale whose decimal point is a comma (de_DE), as Qt
// and host programs may leave it; the previous setting comes back at the end.
// The locale is compiled once per process into a scratch folder with
// localedef (Debian package "locales"), so the machine needs none installed.
class CommaDecimalLocale {
 public:
  CommaDecimalLocale() {
    const char* old = std::setlocale(LC_NUMERIC, nullptr);
    old_ = old ? old : "C";
#ifdef _WIN32
    // The C library of Windows has its German locale built in.
    active_ =
        std::setlocale(LC_NUMERIC, "German_Germany.1252") != nullptr || std::setlocale(LC_NUMERIC, "de-DE") != nullptr;
    return;
#endif
    static const std::string folder = Compile();
    if (!folder.empty()) {
      ::setenv("LOCPATH", folder.c_str(), 1);
      active_ = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
      ::unsetenv("LOCPATH");
    }
  }
  ~CommaDecimalLocale() { std::setlocale(LC_NUMERIC, old_.c_str()); }
  CommaDecimalLocale(const CommaDecimalLocale&) = delete;
  CommaDecimalLocale& operator=(const CommaDecimalLocale&) = delete;
  // True when the comma locale is in force (its decimal point is ",").
  bool Active() const { return active_ && std::localeconv()->decimal_point[0] == ','; }

 private:
  static std::string Compile() {
    std::string pattern = (std::filesystem::temp_directory_path() / "orvlocale-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) return {};
    const std::string command = "localedef -i de_DE -f UTF-8 '" + pattern + "/de_DE.UTF-8' >/dev/null 2>&1";
    return std::system(command.c_str()) == 0 ? pattern : std::string();
  }
  std::string old_;
  bool active_ = false;
};

// Sets an environment variable for the lifetime of the object.
// A path written with "/" as the system spells it (Windows: with "\\").
inline std::string WithNativeDelimiters(std::string path) {
#ifdef _WIN32
  for (char& c : path)
    if (c == '/') c = '\\';
#endif
  return path;
}

// The variable that names the temporary folder (Windows: GetTempPath reads TMP first).
#ifdef _WIN32
inline constexpr const char* kTempVariable = "TMP";
#else
inline constexpr const char* kTempVariable = "TMPDIR";
#endif

class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::string& value) : name_(name) {
    if (const char* old = std::getenv(name)) {
      had_ = true;
      old_ = old;
    }
    ::setenv(name, value.c_str(), 1);
  }
  ~ScopedEnv() {
    if (had_)
      ::setenv(name_.c_str(), old_.c_str(), 1);
    else
      ::unsetenv(name_.c_str());
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string name_;
  bool had_ = false;
  std::string old_;
};

// Grows a file to `size` bytes without writing them (a sparse tail on POSIX).
// Windows, and Wine after it, reserve an extended file's room on the disk:
// with less room free the growth is refused, and the reason, for the test
// to skip with, says so. Any other failure throws.
inline std::optional<std::string> GrowWithoutWriting(const std::filesystem::path& file, uintmax_t size) {
  std::error_code ec;
  std::filesystem::resize_file(file, size, ec);
  if (!ec) return std::nullopt;
#ifdef _WIN32
  std::error_code spaceEc;
  const std::filesystem::space_info room = std::filesystem::space(file.parent_path(), spaceEc);
  if (!spaceEc && room.available < size)
    return "growing a file to " + std::to_string(size) + " bytes needs that much room free on Windows, " +
           std::to_string(room.available) + " are";
#endif
  throw std::filesystem::filesystem_error("cannot grow the file", file, ec);
}

}  // namespace orv::test
