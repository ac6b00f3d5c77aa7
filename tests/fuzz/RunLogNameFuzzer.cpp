// The run-log file name: any queue identifier and run tag (split from the
// input at its first NUL byte). The page must land in the log folder itself:
// no separator, no "..", no control byte may come through, and a "\" only as
// the trail byte of a double-byte character.
#include <cstdint>
#include <string>

#include "framework/BaseBatchSDU.h"
#include "orvane/platform/Text.h"

namespace {

void Check(const orv::AnsiString& part) {
  const int codePage = orv::SystemCodePage();
  for (size_t i = 0; i < part.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(part[i]);
    if (orv::IsLeadByte(c, codePage) && i + 1 < part.size() &&
        orv::IsTrailByte(static_cast<unsigned char>(part[i + 1]), codePage)) {
      ++i;
      continue;
    }
    if (c == '/' || c == '\\' || c < 0x20) __builtin_trap();
  }
  if (part.find("..") != std::string::npos) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const size_t cut = text.find('\0');
  const orv::AnsiString queue = orv::SafeFileNamePart(text.substr(0, cut));
  const orv::AnsiString tag = orv::SafeFileNamePart(cut == std::string::npos ? "" : text.substr(cut + 1));
  Check(queue);
  Check(tag);
  // The two parts side by side: a name in the log folder, never a path.
  const orv::AnsiString name = queue + tag + ".htm";
  if (name.find('/') != std::string::npos) __builtin_trap();
  return 0;
}
