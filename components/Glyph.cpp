/*
 * Copies numbered glyphs out of the resource library into QImages, cuts single images out of
 * strips and clears the transparent colour for drawing. The library writes its pixels straight
 * into the image that SizeImage allocates.
 */
#include "components/Glyph.h"

#include "services/dirada5/DiRadA5.h"

namespace orv::components {
namespace {

// The resource library sizes our image through this callback.
uint32_t* SizeImage(void* context, int32_t width, int32_t height, int32_t* stride) {
  auto* image = static_cast<QImage*>(context);
  if (width <= 0 || height <= 0 || stride == nullptr) return nullptr;
  *image = QImage(width, height, QImage::Format_RGB32);
  if (image->isNull()) return nullptr;
  *stride = static_cast<int32_t>(image->bytesPerLine());
  return reinterpret_cast<uint32_t*>(image->bits());
}

}  // namespace

int MaxGlyphNumber() { return GetMaxBmpID(); }

bool LoadLibraryGlyph(int id, QImage& glyph) {
  // Loading into a local image leaves the caller's glyph untouched on failure.
  QImage filled;
  TDiRadBitmap bitmap{&filled, &SizeImage};
  if (!LoadBmp(&bitmap, id)) return false;
  glyph = filled;
  return true;
}

QImage StripImage(const QImage& glyph, int index, int count) {
  if (glyph.isNull() || count < 1 || index < 0 || index >= count) return {};
  // A strip 40 wide with count 2 gives width 20, so index 1 starts at x 20.
  const int width = glyph.width() / count;
  if (width < 1) return {};
  return glyph.copy(index * width, 0, width, glyph.height());
}

QPixmap WithoutColour(const QImage& image, const QColor& transparent) {
  if (image.isNull()) return {};
  QImage argb = image.convertToFormat(QImage::Format_ARGB32);
  if (transparent.isValid()) {
    // The alpha byte is masked off, so only red, green and blue decide a match.
    const QRgb key = transparent.rgb() & 0xFFFFFF;
    for (int y = 0; y < argb.height(); ++y) {
      auto* line = reinterpret_cast<QRgb*>(argb.scanLine(y));
      for (int x = 0; x < argb.width(); ++x)
        if ((line[x] & 0xFFFFFF) == key) line[x] = 0;
    }
  }
  return QPixmap::fromImage(argb);
}

}  // namespace orv::components
