// A translation library with only one of its two exports.
#include <cstddef>
#include <cstring>

extern "C" __attribute__((visibility("default"))) size_t GBtoBIG5(const char* text, size_t length, char* out,
                                                                  size_t capacity) {
  if (out != nullptr && text != nullptr) std::memcpy(out, text, length < capacity ? length : capacity);
  return length;
}
