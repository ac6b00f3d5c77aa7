#include "orvane/ui/Glyphs.h"

#include <QPainter>
#include <algorithm>

#include "orvane/ui/UiTypes.h"

namespace orv {

namespace {

// Marked pixels: darker than mid-grey, or any drawn pixel beside the
// transparent colour (so that light outlines survive the emboss).
QImage DisabledMask(const QImage& glyph, QRgb transparent) {
  const int w = glyph.width();
  const int h = glyph.height();
  QImage mask(w, h, QImage::Format_RGB888);
  mask.fill(QColor(transparent));
  auto isTransparent = [&](int x, int y) {
    x = std::clamp(x, 0, w - 1);
    y = std::clamp(y, 0, h - 1);
    return (glyph.pixel(x, y) & 0xFFFFFF) == (transparent & 0xFFFFFF);
  };
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const QRgb p = glyph.pixel(x, y);
      if ((p & 0xFFFFFF) == (transparent & 0xFFFFFF)) continue;
      bool marked = qRed(p) + qGreen(p) + qBlue(p) < 384;
      if (!marked)
        marked =
            isTransparent(x, y - 1) || isTransparent(x, y + 1) || isTransparent(x - 1, y) || isTransparent(x + 1, y);
      if (marked) mask.setPixel(x, y, qRgb(0, 0, 0));
    }
  }
  return mask;
}

// The platform's emboss: on button face, the mask's black pixels painted in
// the highlight colour one pixel down and right, then in the shadow colour
// in place (raster operation 0xE20746 with a black-on-white monochrome copy:
// the brush where the mask is black, the destination elsewhere).
QImage Emboss(const QImage& mask, QRgb transparent) {
  const int w = mask.width();
  const int h = mask.height();
  QImage out(w, h, QImage::Format_RGB888);
  out.fill(ColorToQColor(clBtnFace));
  // Monochrome copy: the background (transparent colour) is white, every
  // other pixel black.
  auto black = [&](int x, int y) { return (mask.pixel(x, y) & 0xFFFFFF) != (transparent & 0xFFFFFF); };
  const QRgb highlight = ColorToQColor(clBtnHighlight).rgb();
  const QRgb shadow = ColorToQColor(clBtnShadow).rgb();
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (x + 1 < w && y + 1 < h && black(x, y)) out.setPixel(x + 1, y + 1, highlight);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (black(x, y)) out.setPixel(x, y, shadow);
  return out;
}

}  // namespace

QColor GlyphTransparentColor(const QImage& glyph) {
  if (glyph.isNull()) return QColor();
  return QColor(glyph.pixel(0, glyph.height() - 1));
}

QImage CreateDisabledImage(const QImage& glyph) {
  if (glyph.isNull()) return QImage();
  const QImage image = glyph.convertToFormat(QImage::Format_RGB888);
  const QRgb transparent = GlyphTransparentColor(image).rgb();
  return Emboss(DisabledMask(image, transparent), transparent);
}

void AddDisabledGlyph(QImage& glyph) {
  if (glyph.isNull()) return;
  const QImage disabled = CreateDisabledImage(glyph);
  const QImage copy = glyph.convertToFormat(QImage::Format_RGB888);
  const int w = copy.width();
  QImage strip(w * 2, copy.height(), QImage::Format_RGB888);
  strip.fill(GlyphTransparentColor(copy));
  QPainter painter(&strip);
  painter.drawImage(0, 0, copy);
  painter.drawImage(w, 0, disabled);
  painter.end();
  glyph = strip;
}

}  // namespace orv
