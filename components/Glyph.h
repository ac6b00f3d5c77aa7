// Glyph bitmaps of the component library: numbered glyphs from the glyph
// resource library (DiRadA5.so) and the drawing rules of glyph strips.
//
// A glyph is a QImage that may hold several images side by side; its
// transparent colour (orvane/ui/Glyphs.h) is left out when it is drawn.
#pragma once

#include <QColor>
#include <QImage>
#include <QPixmap>

namespace orv::components {

// The highest glyph number of the resource library.
int MaxGlyphNumber();

// Fills `glyph` with glyph number `id` of the resource library (32-bit RGB);
// false when the library does not hold it.
bool LoadLibraryGlyph(int id, QImage& glyph);

// Image `index` (0-based) of a strip of `count` images, each glyph width /
// count wide; an empty image for an empty glyph or an index outside the strip.
QImage StripImage(const QImage& glyph, int index, int count);

// The image as it is drawn: every pixel of the transparent colour made fully
// transparent. `transparent` is the colour to leave out: the glyph's own
// (GlyphTransparentColor of orvane/ui/Glyphs.h), taken from the whole strip.
QPixmap WithoutColour(const QImage& image, const QColor& transparent);

}  // namespace orv::components
