// TGSpeedButton (glyph by number) and TF2Button (the button beside an edit).
#include "components/F2Button.h"
#include "components/GSpdBtn.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>
#include <memory>
#include <string>
#include <vector>

#include "components/Glyph.h"
#include "orvane/platform/MessageBox.h"
#include "orvane/platform/Text.h"
#include "tests/components/TestForm.h"

namespace orv::components {
namespace {

using testing::Deliver;
using testing::TRequestForm;

TEST(GSpeedButton, GlyphNumberSetsGlyphCountAndCaption) {
  struct Case {
    int index;
    QString caption;
    QSize glyph;  // empty: no glyph
    int numGlyphs;
  };
  const Case kCases[] = {
      {8, "", {16, 16}, 1}, {4, "", {32, 16}, 2}, {10, "", {64, 16}, 4}, {0, "0", {}, 1},
      {6, "6", {}, 1},      {49, "49", {}, 1},    {-3, "-3", {}, 1},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.index);
    TGSpeedButton button;
    button.SetGlyphIndex(47);  // start from a loaded glyph
    button.SetGlyphIndex(c.index);
    EXPECT_EQ(button.GlyphIndex(), c.index);
    EXPECT_EQ(button.Caption(), c.caption);
    EXPECT_EQ(button.Glyph().isNull(), c.glyph.isEmpty());
    if (!c.glyph.isEmpty()) {
      EXPECT_EQ(button.Glyph().size(), c.glyph);
      EXPECT_EQ(button.NumGlyphs(), c.numGlyphs);
    }
    EXPECT_TRUE(button.Flat());
  }
}

TEST(GSpeedButton, PublishedPropertiesByName) {
  TGSpeedButton button;
  EXPECT_TRUE(button.setProperty("GlyphIndex", 8));
  EXPECT_EQ(button.property("Glyph").value<QImage>().size(), QSize(16, 16));
  EXPECT_EQ(button.property("NumGlyphs").toInt(), 1);
  // The glyph comes from the library, so forms do not store it.
  const QMetaObject* meta = button.metaObject();
  EXPECT_FALSE(meta->property(meta->indexOfProperty("Glyph")).isStored());
  EXPECT_TRUE(meta->property(meta->indexOfProperty("GlyphIndex")).isStored());
}

TEST(GSpeedButton, DrawsItsGlyphWithoutTheBackground) {
  TGSpeedButton button;
  button.resize(23, 23);
  button.SetGlyphIndex(2);  // red cross
  const QImage on = button.icon().pixmap(16, 16).toImage();
  EXPECT_EQ(qAlpha(on.pixel(0, 15)), 0);
  EXPECT_EQ(on.pixelColor(2, 2), QColor(255, 0, 0));
  button.SetGlyphIndex(4);  // clear, with its own disabled look
  const QImage off = button.icon().pixmap(QSize(16, 16), QIcon::Disabled).toImage();
  QImage glyph;
  ASSERT_TRUE(LoadLibraryGlyph(4, glyph));
  EXPECT_EQ(off.pixelColor(1, 1), glyph.pixelColor(17, 1));
}

// ---- TF2Button ----

// Geometry changes of a hidden widget reach its watchers when it is shown, so
// the form is on the (offscreen) screen from the start.
struct F2Fixture : ::testing::Test {
  TRequestForm form;
  QLineEdit* edit = new QLineEdit(&form);
  TScriptedAnswerer answers;
  void SetUp() override {
    edit->setGeometry(100, 50, 120, 21);
    form.show();
  }
};

TEST_F(F2Fixture, CreatedFlatWithGlyphEightAndAlignsBesideItsEdit) {
  TF2Button button(&form);
  EXPECT_TRUE(button.AutoAlign());
  EXPECT_EQ(button.Gap(), 2);
  EXPECT_EQ(button.GlyphIndex(), 8);
  EXPECT_TRUE(button.Flat());

  button.SetF2Control(edit);
  EXPECT_EQ(button.geometry(), QRect(222, 50, 21, 21));
  button.SetGap(5);
  EXPECT_EQ(button.geometry(), QRect(225, 50, 21, 21));
  edit->setGeometry(10, 10, 80, 30);  // the button follows its edit
  EXPECT_EQ(button.geometry(), QRect(95, 10, 30, 30));
  button.SetAutoAlign(false);
  edit->move(0, 0);
  EXPECT_EQ(button.geometry(), QRect(95, 10, 30, 30));
  button.SetAutoAlign(true);
  EXPECT_EQ(button.geometry(), QRect(85, 0, 30, 30));
  EXPECT_EQ(answers.Count(), 0);
}

TEST_F(F2Fixture, TwoButtonsOfOneParentCannotServeOneEdit) {
  TF2Button first(&form);
  TF2Button second(&form);
  first.SetF2Control(edit);
  first.SetF2Control(edit);  // the same link again: nothing
  EXPECT_EQ(answers.Count(), 0);
  second.SetF2Control(edit);
  ASSERT_EQ(answers.Count(), 1);
  EXPECT_EQ(answers.Messages()[0].text, SysText("不能同时有两个 F2Button 指到同一个 Edit."));
  EXPECT_EQ(answers.Messages()[0].icon, MsgIcon::Error);
  EXPECT_EQ(second.F2Control(), nullptr);
  // Once the first lets go, the second may take it.
  first.SetF2Control(nullptr);
  second.SetF2Control(edit);
  EXPECT_EQ(second.F2Control(), edit);
  EXPECT_EQ(answers.Count(), 1);
  // A button of another parent is no obstacle.
  QWidget other(&form);
  TF2Button third(&other);
  third.SetF2Control(edit);
  EXPECT_EQ(third.F2Control(), edit);
  EXPECT_EQ(answers.Count(), 1);
}

TEST_F(F2Fixture, ClickFiresItsOwnEventThenAsksTheFormForTheEdit) {
  form.ShowActive();
  TF2Button button(&form);
  button.show();
  button.SetF2Control(edit);
  std::vector<std::string> seen;
  button.OnClick = [&](QObject* sender) {
    EXPECT_EQ(sender, &button);
    seen.push_back(form.requests.empty() ? "click" : "click after request");
  };
  QTest::mouseClick(&button, Qt::LeftButton);
  Deliver();
  EXPECT_EQ(seen, std::vector<std::string>{"click"});
  EXPECT_TRUE(edit->hasFocus());
  ASSERT_EQ(form.requests.size(), 1u);
  EXPECT_EQ(form.requests[0].msg, 1034);
  EXPECT_EQ(form.requests[0].wParam, 0);
  EXPECT_EQ(form.requests[0].control, edit);

  // A disabled edit gets no window; the click event still fires.
  edit->setEnabled(false);
  button.Click();
  Deliver();
  EXPECT_EQ(form.requests.size(), 1u);
  EXPECT_EQ(seen.size(), 2u);
}

TEST_F(F2Fixture, TheRequestArrivesAtOnceAndAnEditThatIsGoneIsLetGo) {
  form.ShowActive();
  TF2Button button(&form);
  button.SetF2Control(edit);
  button.Click();  // the request is sent: the form has it before Click returns
  ASSERT_EQ(form.requests.size(), 1u);
  EXPECT_EQ(form.requests[0].control, edit);
  delete edit;
  Deliver();
  EXPECT_EQ(form.requests[0].control, nullptr);
  EXPECT_EQ(button.F2Control(), nullptr);
  button.Click();
  button.SetGap(3);
  Deliver();
  EXPECT_EQ(form.requests.size(), 1u);
}

TEST_F(F2Fixture, TheRequestGoesToTheFormOwningTheEditNotToItsContainer) {
  form.ShowActive();
  QWidget box(&form);  // a plain container between form and edit
  box.setGeometry(0, 0, 400, 200);
  box.show();
  auto* inner = new QLineEdit(&box);
  inner->show();
  TF2Button button(&box);
  button.SetF2Control(inner);
  button.Click();
  Deliver();
  ASSERT_EQ(form.requests.size(), 1u);
  EXPECT_EQ(form.requests[0].control, inner);
}

}  // namespace
}  // namespace orv::components
