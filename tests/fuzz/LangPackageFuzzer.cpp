// The language-package lookup: any bytes as a package file (any encoding its
// declaration names), looked up by the keys the system uses and by one the
// input names.
#include <algorithm>
#include <cstdint>
#include <string>

#include "orvane/ui/LanguageController.h"
#include "tests/fuzz/FuzzFiles.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string file = orv::fuzz::WriteScratch("TdmBatch.Lng", data, size);
  for (const char* key : {"sNoAssignSQL", "CaptionB", "LblB", "a"}) orv::ReadLangMessage(file, key, "DEFAULT");
  // A key from the input: the first line, as a caller could pass any text.
  const std::string text(reinterpret_cast<const char*>(data), size);
  orv::ReadLangMessage(file, text.substr(0, std::min<size_t>(text.find('\n'), 32)), "DEFAULT");
  return 0;
}
