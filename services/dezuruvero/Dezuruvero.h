// The translation library's exports. Each converts one text and returns the
// length of the result; it writes at most `capacity` bytes of it to `out`,
// so a caller whose buffer was too small calls again with a larger one.
// No state is kept between calls; texts of any length, the empty one
// included, are accepted.
#pragma once

#include <cstddef>

extern "C" {
// GB (code page 936) to Big5 (code page 950), simplified characters
// becoming their traditional forms.
size_t GBtoBIG5(const char* text, size_t length, char* out, size_t capacity);
// Big5 (950) to GB (936), traditional characters becoming simplified.
size_t BIG5toGB(const char* text, size_t length, char* out, size_t capacity);
}

// Signature of both exports, for binding by name.
using DezuruveroConvertFn = size_t (*)(const char*, size_t, char*, size_t);
