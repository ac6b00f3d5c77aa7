// DiRadA5.so: the glyph resource library. Buttons take their images from it by
// number instead of storing them in every form.
//
// The library knows nothing of the caller's image class: the caller hands it a
// bitmap it can size, and the library writes the pixels. A glyph may hold
// several images side by side, each as wide as the bitmap is high; its
// transparent colour is the colour of its bottom-left pixel.
#pragma once

#include <stdint.h>
#ifndef __cplusplus
#include <stdbool.h>
#endif

#ifdef __cplusplus
extern "C" {
#endif

// The caller's bitmap. SetSize gives it width x height pixels of 32 bits
// (0xFFRRGGBB, one row after the other, `*stride` bytes apart) and returns the
// first row, or null when the bitmap cannot be made.
typedef struct TDiRadBitmap {
  void* context;
  uint32_t* (*SetSize)(void* context, int32_t width, int32_t height, int32_t* stride);
} TDiRadBitmap;

// The highest glyph number the library holds (numbers below it may be free).
int32_t GetMaxBmpID(void);

// Fills the bitmap with glyph `id`; false for a number the library does not
// hold, a null bitmap or a bitmap that cannot be sized.
bool LoadBmp(TDiRadBitmap* bitmap, int32_t id);

#ifdef __cplusplus
}
#endif
