// Dezuruvero.so: GB <-> Big5 conversion over iconv (CP936, CP950) with OpenCC
// for simplified <-> traditional characters.
#include "services/dezuruvero/Dezuruvero.h"

#include <cstring>
#include <string>
#include <string_view>

#include "orvane/platform/Text.h"

namespace {

// Decodes a code page text to UTF-8; a byte sequence that the code page
// cannot read becomes "?" (a lead byte with its trail byte counts as one).
std::string DecodeLossy(std::string_view text, int codePage) {
  try {
    return orv::AnsiToUtf8(text, codePage);
  } catch (const orv::ETextConversionError&) {
  }
  std::string out;
  size_t i = 0;
  while (i < text.size()) {
    const size_t n = orv::IsLeadByte(static_cast<unsigned char>(text[i]), codePage) && i + 1 < text.size() ? 2 : 1;
    try {
      out += orv::AnsiToUtf8(text.substr(i, n), codePage);
    } catch (const orv::ETextConversionError&) {
      out += '?';
    }
    i += n;
  }
  return out;
}

size_t Deliver(const std::string& result, char* out, size_t capacity) {
  if (out != nullptr && capacity > 0) std::memcpy(out, result.data(), std::min(capacity, result.size()));
  return result.size();
}

}  // namespace

extern "C" __attribute__((visibility("default"))) size_t GBtoBIG5(const char* text, size_t length, char* out,
                                                                  size_t capacity) {
  if (text == nullptr || length == 0) return 0;
  try {
    const std::string traditional = orv::SimplifiedToTraditional(DecodeLossy({text, length}, 936));
    return Deliver(orv::Utf8ToAnsiLossy(traditional, 950), out, capacity);
  } catch (...) {
    return Deliver(std::string(text, length), out, capacity);
  }
}

extern "C" __attribute__((visibility("default"))) size_t BIG5toGB(const char* text, size_t length, char* out,
                                                                  size_t capacity) {
  if (text == nullptr || length == 0) return 0;
  try {
    const std::string simplified = orv::TraditionalToSimplified(DecodeLossy({text, length}, 950));
    return Deliver(orv::Utf8ToAnsiLossy(simplified, 936), out, capacity);
  } catch (...) {
    return Deliver(std::string(text, length), out, capacity);
  }
}
