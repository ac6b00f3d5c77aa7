// Writes language packages for the tests: XML given as UTF-8, stored in the
// encoding its declaration names.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>

#include "orvane/platform/Text.h"

namespace orv::test {

inline void WritePackage(const std::filesystem::path& file, const std::string& encoding, const std::string& body) {
  std::filesystem::create_directories(file.parent_path());
  std::string content = "<?xml version=\"1.0\" encoding=\"" + encoding + "\"?>\n" + body;
  if (encoding == "GB2312") content = Utf8ToAnsi(content, 936);
  if (encoding == "Big5") content = Utf8ToAnsi(content, 950);
  std::ofstream(file, std::ios::binary) << content;
}

}  // namespace orv::test
