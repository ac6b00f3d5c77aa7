// The unpacker of the download library: any bytes as the archive
// "A.so.zip", unpacked into a target folder that holds the old A.so. Besides
// a crash, a fault is any file left outside the target folder, a temporary
// file left inside it, or A.so gone.
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "services/qzdownload/SafeUnzip.h"
#include "tests/fuzz/FuzzFiles.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  namespace fs = std::filesystem;
  const std::string& scratch = orv::fuzz::ScratchFolder();
  const std::string zip = orv::fuzz::WriteScratch("A.so.zip", data, size);
  const std::string target = scratch + "/target";
  fs::create_directories(target);
  std::ofstream(target + "/A.so", std::ios::binary | std::ios::trunc) << "old";
  try {
    orv::qzd::UnpackArchive(zip, target, {"A.so"});
  } catch (const std::runtime_error&) {
    // a refused archive is the expected answer to most inputs
  }
  for (const auto& entry : fs::directory_iterator(scratch)) {
    const std::string name = entry.path().filename().string();
    if (name != "A.so.zip" && name != "target") __builtin_trap();
  }
  int files = 0;
  for (const auto& entry : fs::directory_iterator(target)) {
    if (entry.path().filename() != "A.so") __builtin_trap();
    ++files;
  }
  if (files != 1) __builtin_trap();
  return 0;
}
