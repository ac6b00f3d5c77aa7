// The glyph table of DiRadA5.so and its palette.
#pragma once

#include <cstdint>
#include <vector>

namespace orv::dirada5 {

// One glyph as a character picture: rows of equal length, one character per
// pixel (letters of PaletteColour).
struct GlyphArt {
  int32_t id;
  std::vector<const char*> rows;
};

// Every glyph the library holds, by ascending number.
const std::vector<GlyphArt>& GlyphTable();
// Null when the library has no glyph of that number.
const GlyphArt* FindGlyph(int32_t id);
// 0xFFRRGGBB of a palette letter; 0 for a letter outside the palette.
uint32_t PaletteColour(char letter);

}  // namespace orv::dirada5
