// TBitCheckBox: states, glyph counts, clicks and keys, and what it draws.
#include "components/BtChkBox.h"

#include <gtest/gtest.h>

#include <QTest>
#include <cstdlib>
#include <vector>

#include "components/Glyph.h"
#include "orvane/ui/Glyphs.h"
#include "tests/components/TestForm.h"

namespace orv::components {
namespace {

using State = TBitCheckBox::TCheckBoxState;
using testing::TRequestForm;

// The fill makes the bottom-left pixel the same colour as all the others, and that pixel is the
// one taken as transparent, so such a glyph would draw as nothing. It serves only the tests that
// compare sizes, counts and whole images.
QImage Solid(int w, int h, QColor colour) {
  QImage image(w, h, QImage::Format_RGB32);
  image.fill(colour);
  return image;
}

TEST(BitCheckBox, CreatedUncheckedWithTheBuiltInImages) {
  TBitCheckBox box;
  EXPECT_EQ(box.size(), QSize(97, 17));
  EXPECT_EQ(box.focusPolicy(), Qt::StrongFocus);
  EXPECT_EQ(box.State(), State::cbUnchecked);
  EXPECT_FALSE(box.Checked());
  EXPECT_FALSE(box.AllowGrayed());
  EXPECT_EQ(box.Alignment(), TBitCheckBox::TLeftRight::taRightJustify);
  // A colour count of 16 means the built-in images are indexed ones with a 16-entry palette; a
  // 32-bit image would report 0.
  for (const QImage* glyph : {&box.CheckedGlyph(), &box.UncheckedGlyph(), &box.GrayedGlyph()}) {
    EXPECT_EQ(glyph->size(), QSize(19, 14));
    EXPECT_EQ(glyph->colorCount(), 16);
  }
  EXPECT_NE(box.CheckedGlyph(), box.UncheckedGlyph());
  EXPECT_NE(box.CheckedGlyph(), box.GrayedGlyph());
  EXPECT_EQ(box.CheckedNumGlyphs(), 1);
  EXPECT_EQ(box.property("State").toInt(), 0);
}

// With grayed allowed, the cycle from unchecked is grayed, checked, unchecked; without it, clicks
// just alternate. Checked() is true for cbChecked alone, so a grayed box reports false.
TEST(BitCheckBox, ClicksWalkTheStates) {
  struct Case {
    bool allowGrayed;
    std::vector<State> after;  // the state after each click from unchecked
  };
  const Case kCases[] = {
      {true, {State::cbGrayed, State::cbChecked, State::cbUnchecked}},
      {false, {State::cbChecked, State::cbUnchecked, State::cbChecked}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.allowGrayed);
    TBitCheckBox box;
    box.SetAllowGrayed(c.allowGrayed);
    int clicks = 0;
    box.OnClick = [&](QObject*) { ++clicks; };
    for (State expected : c.after) {
      box.Click();
      EXPECT_EQ(box.State(), expected);
      EXPECT_EQ(box.Checked(), expected == State::cbChecked);
    }
    EXPECT_EQ(clicks, 3);
  }
  // Checked() is already false while the box is grayed. SetChecked(false) must still move it to
  // unchecked, so the setter may not return early merely because Checked() equals the new value.
  TBitCheckBox box;
  box.SetState(State::cbGrayed);
  box.SetChecked(false);
  EXPECT_EQ(box.State(), State::cbUnchecked);
}

TEST(BitCheckBox, GlyphsSetTheirImageCountWhenSquareMultiplesAndCountsAreClamped) {
  struct Case {
    QSize glyph;
    int before;
    int after;
  };
  // A width that is a whole multiple of the height sets the count: 28 / 14 gives 2, 14 / 14 gives
  // 1, and 42 / 14 gives 3, which is held to 2. A glyph of 19 by 14 is no multiple, so the earlier
  // count stays, be it 2 or 1.
  const Case kCases[] = {
      {{28, 14}, 1, 2}, {{19, 14}, 2, 2}, {{19, 14}, 1, 1}, {{14, 14}, 2, 1}, {{42, 14}, 1, 2},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.glyph.width());
    TBitCheckBox box;
    // The count has to be set before the glyph, since a glyph with square images overwrites it.
    box.SetCheckedNumGlyphs(c.before);
    box.SetCheckedGlyph(Solid(c.glyph.width(), c.glyph.height(), Qt::red));
    EXPECT_EQ(box.CheckedNumGlyphs(), c.after);
    EXPECT_EQ(box.CheckedGlyph().size(), c.glyph);
  }
  // Counts are held to the range 1 to 2: 5 becomes 2, while 0 and -3 become 1.
  const std::pair<int, int> kCounts[] = {{5, 2}, {0, 1}, {-3, 1}, {2, 2}, {1, 1}};
  for (auto [set, got] : kCounts) {
    TBitCheckBox box;
    box.SetGrayedNumGlyphs(set);
    EXPECT_EQ(box.GrayedNumGlyphs(), got) << set;
  }
  // No glyph brings back the built-in one.
  TBitCheckBox box;
  // A fresh box already holds the built-in image, so another glyph goes in first; otherwise the
  // reset by a null image would show no difference.
  box.SetUncheckedGlyph(Solid(28, 14, Qt::red));
  box.SetUncheckedGlyph(QImage());
  EXPECT_EQ(box.UncheckedGlyph(), TBitCheckBox::BuiltInGlyph(State::cbUnchecked));
}

TEST(BitCheckBox, MouseSpaceAndAcceleratorKeys) {
  TRequestForm form;
  auto* box = new TBitCheckBox(&form);
  // A second focusable widget holds the focus before the click and before the accelerator, so that
  // the box gaining it can be seen.
  auto* other = new QWidget(&form);
  other->setFocusPolicy(Qt::StrongFocus);
  box->SetCaption("&Post");
  int clicks = 0;
  box->OnClick = [&](QObject*) { ++clicks; };
  // Qt gives keyboard focus only within the active window, so the form must be shown and active
  // before hasFocus() can be true.
  form.ShowActive();
  other->setFocus();

  QTest::mouseClick(box, Qt::LeftButton);
  EXPECT_TRUE(box->Checked());
  EXPECT_EQ(clicks, 1);
  EXPECT_TRUE(box->hasFocus());  // the click focuses the box

  QTest::keyClick(box, Qt::Key_Space);
  EXPECT_FALSE(box->Checked());
  EXPECT_EQ(clicks, 2);

  // The accelerator focuses and toggles, without a click event.
  other->setFocus();
  // The key goes to the form while the other widget has the focus, so it can reach the box only as
  // the accelerator that "&Post" defines.
  QTest::keyClick(&form, Qt::Key_P, Qt::AltModifier);
  EXPECT_TRUE(box->hasFocus());
  EXPECT_TRUE(box->Checked());
  EXPECT_EQ(clicks, 2);
}

// ---- Drawing ----

// A box on fixed colours: white face, black text, green highlight, grey disabled text.
struct Drawn : ::testing::Test {
  TBitCheckBox box;
  // Each part of the drawing gets its own colour, so a test can tell from a pixel what painted it.
  // The face is set for all colour groups, but the highlight only for the active one, and the
  // disabled box is still expected to show it.
  void SetUp() override {
    QPalette palette = box.palette();
    palette.setColor(QPalette::Button, Qt::white);
    palette.setColor(QPalette::Active, QPalette::WindowText, Qt::black);
    palette.setColor(QPalette::Active, QPalette::Light, QColor(0, 200, 0));
    palette.setColor(QPalette::Disabled, QPalette::WindowText, QColor(128, 128, 128));
    box.setPalette(palette);
  }
  // grab() renders the widget without it being shown. RGB32 has no transparency, so its pixels
  // compare equal to plain opaque colours.
  QImage Grab() { return box.grab().toImage().convertToFormat(QImage::Format_RGB32); }
};

TEST_F(Drawn, ImageAtTheEdgeOfItsAlignmentVerticallyCentredWithoutTheBackground) {
  for (auto alignment : {TBitCheckBox::TLeftRight::taRightJustify, TBitCheckBox::TLeftRight::taLeftJustify}) {
    box.SetAlignment(alignment);
    box.SetChecked(true);
    const QImage shot = Grab();
    const QImage& glyph = box.CheckedGlyph();
    // Right-justified text puts the image at the left edge; left-justified text puts it at 97 - 19
    // = 78.
    const int left = alignment == TBitCheckBox::TLeftRight::taRightJustify ? 0 : 97 - 19;
    const QColor transparent = GlyphTransparentColor(glyph);
    for (int y = 0; y < 14; ++y)
      for (int x = 0; x < 19; ++x) {
        const QColor want = glyph.pixelColor(x, y) == transparent ? QColor(Qt::white) : glyph.pixelColor(x, y);
        // The row offset is (17 - 14) / 2 = 1, which centres the 14-row image in the 17-row box.
        ASSERT_EQ(shot.pixelColor(left + x, 1 + y), want) << x << "," << y;
      }
  }
}

TEST_F(Drawn, CaptionRectangleFollowsTheImageTextAndClientHeight) {
  struct Case {
    TBitCheckBox::TLeftRight alignment;
    int height;
    QString caption;
  };
  const Case kCases[] = {
      {TBitCheckBox::TLeftRight::taRightJustify, 17, "Post"},
      {TBitCheckBox::TLeftRight::taLeftJustify, 17, "Post"},
      {TBitCheckBox::TLeftRight::taRightJustify, 40, "&Post"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.caption.toStdString() + " " + std::to_string(c.height));
    box.SetAlignment(c.alignment);
    box.resize(97, c.height);
    box.SetCaption(c.caption);
    const QFontMetrics metrics(box.font());
    const int textHeight = metrics.height();
    const QRect want = QRect(c.alignment == TBitCheckBox::TLeftRight::taRightJustify ? 23 : 1,
                             (c.height - textHeight) / 2 - 2, metrics.horizontalAdvance("Post"), textHeight + 3)
                           .intersected(box.rect());
    EXPECT_NEAR(box.CaptionRect().left(), want.left(), 0);
    EXPECT_EQ(box.CaptionRect().top(), want.top());
    EXPECT_EQ(box.CaptionRect().height(), want.height());
    EXPECT_NEAR(box.CaptionRect().width(), want.width(), 1);  // "&Post" less one "&", kerning aside
    EXPECT_TRUE(box.rect().contains(box.CaptionRect()));

    // Text is drawn inside the caption rectangle only.
    const QImage shot = Grab();
    const QRect image = c.alignment == TBitCheckBox::TLeftRight::taRightJustify ? QRect(0, 0, 19, c.height)
                                                                                : QRect(97 - 19, 0, 19, c.height);
    int inside = 0;
    for (int y = 0; y < shot.height(); ++y)
      for (int x = 0; x < shot.width(); ++x) {
        if (image.contains(x, y) || shot.pixelColor(x, y) == QColor(Qt::white)) continue;
        ASSERT_TRUE(box.CaptionRect().contains(x, y))
            << x << "," << y << " outside " << box.CaptionRect().x() << "," << box.CaptionRect().y() << " "
            << box.CaptionRect().width() << "x" << box.CaptionRect().height();
        ++inside;
      }
    EXPECT_GT(inside, 10);
  }
}

TEST_F(Drawn, DisabledTakesTheSecondImageAndEmbossesTheCaption) {
  QImage strip(28, 14, QImage::Format_RGB32);
  strip.fill(Qt::red);
  for (int y = 0; y < 14; ++y)
    for (int x = 14; x < 28; ++x) strip.setPixelColor(x, y, Qt::blue);
  strip.setPixelColor(0, 13, Qt::white);  // the transparent colour
  box.SetUncheckedGlyph(strip);
  box.SetCaption("Post");
  ASSERT_EQ(box.UncheckedNumGlyphs(), 2);
  auto count = [](const QImage& shot, QColor colour) {
    int n = 0;
    for (int y = 0; y < shot.height(); ++y)
      for (int x = 0; x < shot.width(); ++x) n += shot.pixelColor(x, y) == colour;
    return n;
  };
  // Pixels of the grey text, smoothed edges included.
  auto greyish = [](const QImage& shot) {
    int n = 0;
    for (int y = 0; y < shot.height(); ++y)
      for (int x = 0; x < shot.width(); ++x) {
        const QColor c = shot.pixelColor(x, y);
        n += std::abs(c.red() - c.green()) < 12 && std::abs(c.green() - c.blue()) < 12 && c.red() >= 100 &&
             c.red() <= 200;
      }
    return n;
  };
  // Pixels of the green highlight, also where the grey text's smoothed edge covers part of it.
  auto greenish = [](const QImage& shot) {
    int n = 0;
    for (int y = 0; y < shot.height(); ++y)
      for (int x = 0; x < shot.width(); ++x) {
        const QColor c = shot.pixelColor(x, y);
        n += c.green() > c.red() + 60 && c.green() > c.blue() + 60;
      }
    return n;
  };
  QImage shot = Grab();
  EXPECT_EQ(shot.pixelColor(5, 8), QColor(Qt::red));
  EXPECT_EQ(greenish(shot), 0);

  box.setEnabled(false);
  shot = Grab();
  EXPECT_EQ(shot.pixelColor(5, 8), QColor(Qt::blue));
  EXPECT_GT(greenish(shot), 0);  // highlight copy, one pixel down and right
  EXPECT_GT(greyish(shot), 0);   // grey text in place
  EXPECT_EQ(count(shot, QColor(Qt::black)), 0);

  box.SetCtl3D(false);
  EXPECT_EQ(greenish(Grab()), 0);
  // One image in the strip: the disabled box shows it as it is.
  box.SetUncheckedNumGlyphs(1);
  EXPECT_EQ(Grab().pixelColor(5, 8), QColor(Qt::red));
}

TEST_F(Drawn, FocusFrameLiesOnePixelOutsideTheCaption) {
  TRequestForm form;
  auto* first = new QWidget(&form);  // takes the focus when the form is shown
  first->setFocusPolicy(Qt::StrongFocus);
  auto* focused = new TBitCheckBox(&form);
  focused->setPalette(box.palette());
  // The height of 40 leaves room above the text, so the frame's top row falls inside the box; at
  // 17 the caption rectangle may already start at row 0.
  focused->setGeometry(10, 10, 97, 40);
  focused->SetCaption("Post");
  form.ShowActive();
  first->setFocus();
  const QRect frame = focused->CaptionRect().adjusted(-1, -1, 1, 1);
  // Only the frame's top row is counted. Text stays inside the caption rectangle, one row lower,
  // so black pixels here can come only from the focus frame.
  auto framePixels = [&] {
    const QImage shot = focused->grab().toImage().convertToFormat(QImage::Format_RGB32);
    int n = 0;
    for (int x = frame.left(); x <= frame.right(); ++x) n += shot.pixelColor(x, frame.top()) == QColor(Qt::black);
    return n;
  };
  EXPECT_EQ(framePixels(), 0);
  focused->setFocus();
  ASSERT_TRUE(focused->hasFocus());
  const int dotted = framePixels();
  // A frame 30 pixels wide should show 14 to 16 black ones; the slack of one covers odd widths and
  // the pixel the pattern starts on.
  EXPECT_GE(dotted, frame.width() / 2 - 1);  // every other pixel
  EXPECT_LE(dotted, frame.width() / 2 + 1);
}

}  // namespace
}  // namespace orv::components
