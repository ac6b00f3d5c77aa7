// DiRadA5.so: the two exports of the glyph resource library.
#include "services/dirada5/DiRadA5.h"

#include <algorithm>
#include <cstring>

#include "services/dirada5/Glyphs.h"

using orv::dirada5::FindGlyph;
using orv::dirada5::GlyphArt;
using orv::dirada5::GlyphTable;
using orv::dirada5::PaletteColour;

// The scan keeps the largest number seen, whatever the table's order, and yields 48 for the
// present glyphs; an empty table would give 0.
extern "C" __attribute__((visibility("default"))) int32_t GetMaxBmpID(void) {
  int32_t maxId = 0;
  for (const GlyphArt& glyph : GlyphTable()) maxId = std::max(maxId, glyph.id);
  return maxId;
}

extern "C" __attribute__((visibility("default"))) bool LoadBmp(TDiRadBitmap* bitmap, int32_t id) {
  if (bitmap == nullptr || bitmap->SetSize == nullptr) return false;
  const GlyphArt* glyph = FindGlyph(id);
  if (glyph == nullptr || glyph->rows.empty()) return false;
  const auto height = static_cast<int32_t>(glyph->rows.size());
  const auto width = static_cast<int32_t>(std::strlen(glyph->rows.front()));
  int32_t stride = 0;
  uint32_t* first = bitmap->SetSize(bitmap->context, width, height, &stride);
  // The stride counts bytes, so a glyph 64 pixels wide needs at least 64 * 4 = 256. A narrower or
  // negative stride is refused before a pixel is written, since rows would overlap.
  if (first == nullptr || stride < width * 4) return false;
  auto* bytes = reinterpret_cast<unsigned char*>(first);
  for (int32_t y = 0; y < height; ++y) {
    // The row offset is added to a byte pointer because the stride may include padding.
    auto* line = reinterpret_cast<uint32_t*>(bytes + static_cast<size_t>(y) * stride);
    const char* art = glyph->rows[y];
    for (int32_t x = 0; x < width; ++x) line[x] = PaletteColour(art[x]);
  }
  return true;
}
