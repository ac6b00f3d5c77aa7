// Zip archives for the self-update tests, written with libzip: plain entries,
// links, folders, names stored as UTF-8 or as raw code-page bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace orv::test {

struct ZipEntry {
  enum class Kind { File, Link, Folder };
  std::string name;
  std::string content;  // a link's target for Kind::Link
  Kind kind = Kind::File;
  bool rawName = false;  // stored as given, without the UTF-8 flag
};

// Writes the archive (replacing the file); raises std::runtime_error on failure.
void WriteZip(const std::string& path, const std::vector<ZipEntry>& entries);

// A one-file archive's bytes.
std::string ZipBytes(const std::vector<ZipEntry>& entries);

}  // namespace orv::test
