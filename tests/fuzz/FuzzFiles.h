// Scratch files of the harnesses that feed a parser through the file system:
// one folder per process, made once, and files written afresh per input.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

namespace orv::fuzz {

// A folder of this process, made on first use: in memory (/dev/shm) where
// there is one, else under the temporary folder. Removed at exit.
inline const std::string& ScratchFolder() {
  static const std::string folder = [] {
    const char* tmp = std::getenv("TMPDIR");
    std::string base = ::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : (tmp && *tmp ? tmp : "/tmp");
    std::string pattern = base + "/orvfuzz-XXXXXX";
    return std::string(::mkdtemp(pattern.data()) ? pattern : "/tmp");
  }();
  static const struct Remover {
    ~Remover() { std::filesystem::remove_all(folder); }
  } remover;
  return folder;
}

// Writes the bytes to the named file of the scratch folder; its path. The
// old file is removed first rather than truncated (a truncated and rewritten
// file makes some file systems write it through at once).
inline std::string WriteScratch(const std::string& name, const uint8_t* data, size_t size) {
  const std::string path = ScratchFolder() + "/" + name;
  ::unlink(path.c_str());
  if (FILE* f = std::fopen(path.c_str(), "wb")) {
    if (size > 0) std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
  return path;
}

}  // namespace orv::fuzz
