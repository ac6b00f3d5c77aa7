// Glyph strips: which pixels the disabled image marks, drawn on QImages.
#include "orvane/ui/Glyphs.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

#include "orvane/ui/UiTypes.h"

namespace orv::test {
namespace {

const QRgb kTransparent = qRgb(128, 128, 0);  // olive, the bottom-left pixel

QImage Glyph(int w, int h, QRgb fill) {
  QImage image(w, h, QImage::Format_RGB888);
  image.fill(QColor(fill));
  return image;
}

QRgb Shadow() { return ColorToQColor(clBtnShadow).rgb(); }
QRgb Face() { return ColorToQColor(clBtnFace).rgb(); }
QRgb Highlight() { return ColorToQColor(clBtnHighlight).rgb(); }

// A 7 x 7 glyph: a 5 x 5 block of `inner` grey in the middle of the
// transparent colour, the probe pixel at (x, y) in its own colour.
struct MarkCase {
  const char* name;
  QRgb probe;
  int x, y;  // inside the block: (3, 3) has no transparent neighbour, (1, 3) has one
  bool marked;
};

TEST(CreateDisabledImage, MarkingRules) {
  const QRgb kBlock = qRgb(200, 200, 200);  // light: marked only on the block's edge
  const MarkCase kCases[] = {
      {"white, inside", qRgb(255, 255, 255), 3, 3, false},
      {"white, beside the transparent colour", qRgb(255, 255, 255), 1, 3, true},
      {"sum 383, inside", qRgb(128, 128, 127), 3, 3, true},
      {"sum 384, inside", qRgb(128, 128, 128), 3, 3, false},
      {"sum 384, beside the transparent colour", qRgb(128, 128, 128), 3, 1, true},
      {"black, inside", qRgb(0, 0, 0), 3, 3, true},
  };
  for (const MarkCase& c : kCases) {
    SCOPED_TRACE(c.name);
    QImage glyph = Glyph(7, 7, kTransparent);
    for (int y = 1; y <= 5; ++y)
      for (int x = 1; x <= 5; ++x) glyph.setPixel(x, y, kBlock);
    glyph.setPixel(c.x, c.y, c.probe);
    const QImage d = CreateDisabledImage(glyph);
    ASSERT_EQ(d.size(), glyph.size());
    EXPECT_EQ(d.format(), QImage::Format_RGB888);
    EXPECT_EQ(d.pixel(c.x, c.y) == Shadow(), c.marked);
    // The transparent colour is never marked; the block's light inside
    // neither (here (2, 3), away from the probe and the edge).
    EXPECT_EQ(d.pixel(0, 6), Face());
    if (c.x != 2) {
      EXPECT_NE(d.pixel(2, 3), Shadow());
    }
  }
}

// A dark pixel: shadow in place, highlight one down and right.
TEST(CreateDisabledImage, EmbossesMarkedPixels) {
  QImage glyph = Glyph(4, 4, kTransparent);
  glyph.setPixel(1, 1, qRgb(0, 0, 0));
  const QImage d = CreateDisabledImage(glyph);
  EXPECT_EQ(d.pixel(1, 1), Shadow());
  EXPECT_EQ(d.pixel(2, 2), Highlight());
  EXPECT_EQ(d.pixel(0, 0), Face());
  EXPECT_EQ(d.pixel(3, 3), Face());
  EXPECT_TRUE(CreateDisabledImage(QImage()).isNull());
}

// Neighbours are clamped to the image: a light pixel on the border does not
// see a transparent colour outside it.
TEST(CreateDisabledImage, NeighboursAreClampedToTheImage) {
  QImage glyph = Glyph(3, 3, qRgb(250, 250, 250));
  glyph.setPixel(0, 2, kTransparent);  // the transparent colour, at the bottom left
  const QImage d = CreateDisabledImage(glyph);
  EXPECT_EQ(d.pixel(2, 0), Face());    // corner: only light neighbours
  EXPECT_EQ(d.pixel(1, 2), Shadow());  // beside the transparent pixel
  EXPECT_EQ(d.pixel(0, 1), Shadow());
}

TEST(AddDisabledGlyph, MakesAStripOfTwo) {
  QImage glyph = Glyph(16, 16, kTransparent);
  glyph.setPixel(4, 4, qRgb(10, 10, 10));
  const QImage original = glyph.convertToFormat(QImage::Format_RGB888);
  const QImage disabled = CreateDisabledImage(glyph);
  AddDisabledGlyph(glyph);
  ASSERT_EQ(glyph.size(), QSize(32, 16));
  EXPECT_EQ(glyph.copy(0, 0, 16, 16), original);
  EXPECT_EQ(glyph.copy(16, 0, 16, 16), disabled);

  QImage none;
  AddDisabledGlyph(none);
  EXPECT_TRUE(none.isNull());
}

}  // namespace
}  // namespace orv::test
