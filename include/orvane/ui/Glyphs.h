// Button glyphs: a glyph is a QImage holding one or more images side by side
// (normal, disabled, ...). Its transparent colour is the colour of its
// bottom-left pixel, as the platform's bitmaps take it.
#pragma once

#include <QColor>
#include <QImage>

namespace orv {

QColor GlyphTransparentColor(const QImage& glyph);

// The disabled form of a one-image glyph: the pixels that make up the
// drawing (dark ones, and light ones on the drawing's edge) embossed in the
// button colours on a button-face background. 24 bits per pixel.
QImage CreateDisabledImage(const QImage& glyph);

// Turns a one-image glyph into a strip of two: the glyph, then its disabled
// form, on the transparent colour. A null glyph is left alone.
void AddDisabledGlyph(QImage& glyph);

}  // namespace orv
