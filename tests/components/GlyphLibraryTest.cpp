// DiRadA5.so through its two exports, as the buttons reach it.
#include "services/dirada5/DiRadA5.h"

#include <gtest/gtest.h>

#include <QImage>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "components/Glyph.h"
#include "orvane/platform/HostFolder.h"
#include "orvane/ui/Glyphs.h"

namespace orv::components {
namespace {

TEST(GlyphLibrary, HoldsTheNumbersTheComponentsUseWithSquareImages) {
  struct Case {
    int id;
    int images;
  };
  // Each pair is an id and its number of images, which stand side by side, 16 pixels wide each: id
  // 10 with 4 images must be 64 x 16.
  constexpr Case kCases[] = {{4, 2}, {8, 1}, {47, 1}, {10, 4}, {1, 1}, {48, 1}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.id);
    QImage glyph;
    ASSERT_TRUE(LoadLibraryGlyph(c.id, glyph));
    EXPECT_EQ(glyph.height(), 16);
    EXPECT_EQ(glyph.width(), 16 * c.images);
  }
  EXPECT_EQ(GetMaxBmpID(), 48);
}

TEST(GlyphLibrary, EveryGlyphIsDrawnInThePaletteOnItsBackground) {
  int held = 0;
  // The ids have gaps (6 is refused in the next test), so an id that does not load is skipped, not
  // failed.
  for (int id = 1; id <= GetMaxBmpID(); ++id) {
    QImage glyph;
    if (!LoadLibraryGlyph(id, glyph)) continue;
    ++held;
    SCOPED_TRACE(id);
    EXPECT_EQ(glyph.width() % glyph.height(), 0);
    // The background (bottom-left) is the transparent colour; every pixel is a palette colour.
    EXPECT_EQ(GlyphTransparentColor(glyph), QColor(255, 0, 255));
    bool drawn = false;
    for (int y = 0; y < glyph.height(); ++y)
      for (int x = 0; x < glyph.width(); ++x) {
        const QRgb p = glyph.pixel(x, y);
        EXPECT_EQ(qAlpha(p), 255) << x << "," << y;
        // The mask drops the alpha byte, leaving 0xFF00FF for the background; one pixel of another
        // colour proves the glyph is not blank.
        drawn = drawn || (p & 0xFFFFFF) != 0xFF00FF;
      }
    EXPECT_TRUE(drawn);
  }
  // Without this floor the test would pass with nothing checked if no glyph loaded.
  EXPECT_GE(held, 12);
}

uint32_t* NoImage(void*, int32_t, int32_t, int32_t*) { return nullptr; }

TEST(GlyphLibrary, RefusesWhatItCannotFill) {
  QImage glyph;
  // Zero, a negative id, a gap inside the range, the first id past the maximum of 48, and one far
  // beyond it.
  for (int id : {0, -1, 6, 49, 1000}) {
    SCOPED_TRACE(id);
    EXPECT_FALSE(LoadLibraryGlyph(id, glyph));
  }
  // Three refusals follow: no bitmap, a bitmap without a callback, and a callback that returns no
  // pixels.
  EXPECT_FALSE(LoadBmp(nullptr, 8));
  TDiRadBitmap noSize{nullptr, nullptr};
  EXPECT_FALSE(LoadBmp(&noSize, 8));
  TDiRadBitmap refusing{nullptr, &NoImage};
  EXPECT_FALSE(LoadBmp(&refusing, 8));
}

TEST(GlyphStrip, ImagesAreCutByCountAndDrawnWithoutTheTransparentColour) {
  QImage glyph;
  ASSERT_TRUE(LoadLibraryGlyph(4, glyph));
  const QImage second = StripImage(glyph, 1, 2);
  EXPECT_EQ(second.size(), QSize(16, 16));
  // The second image starts at x = 16 of the strip, so its pixel (1, 1) is the strip's (17, 1).
  EXPECT_EQ(second.pixel(1, 1), glyph.pixel(17, 1));
  // Indexes count from 0, so 2 of 2 is past the end.
  EXPECT_TRUE(StripImage(glyph, 2, 2).isNull());
  EXPECT_TRUE(StripImage(QImage(), 0, 1).isNull());

  const QImage drawn = WithoutColour(second, GlyphTransparentColor(glyph)).toImage();
  EXPECT_EQ(qAlpha(drawn.pixel(0, 15)), 0);   // background
  EXPECT_EQ(qAlpha(drawn.pixel(1, 1)), 255);  // outline of the disabled look
}

// The plug-in names the glyph library among the libraries it needs, so that
// loading the plug-in loads it (this test program links it itself, so the
// plug-in's own list is read).
TEST(GlyphLibrary, ThePlugInLinksItAtLoadTime) {
#ifdef _WIN32
  GTEST_SKIP() << "reads the plug-in's ELF dynamic section with readelf (a DLL's imports: objdump -p on the build "
                  "machine)";
#endif
  const char* env = std::getenv("ORV_BUILD_DIR");
  // A variable that is set but empty counts as unset.
  const std::filesystem::path build =
      env && *env ? std::filesystem::path(env) : std::filesystem::path(HostFolder()).parent_path();
  const std::filesystem::path plugin = build / "lib" / "KPVX42S.so";
  if (!std::filesystem::exists(plugin)) GTEST_SKIP() << "no plug-in at " << plugin;
  FILE* pipe = popen(("readelf -d '" + plugin.string() + "' 2>/dev/null").c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string dynamic;
  char buffer[512];
  while (fgets(buffer, sizeof buffer, pipe) != nullptr) dynamic += buffer;
  // popen succeeds even when the shell cannot find readelf; that shows as a non-zero exit status
  // here, so it skips the test.
  if (pclose(pipe) != 0 || dynamic.empty()) GTEST_SKIP() << "readelf is missing";
  EXPECT_NE(dynamic.find("(NEEDED)             Shared library: [DiRadA5.so]"), std::string::npos) << dynamic;
}

}  // namespace
}  // namespace orv::components
