// The base form: creation adjustments, the one-time conversion, packages of
// the class chain applied on showing, single texts.
#include "orvane/ui/QZForm.h"

#include <gtest/gtest.h>

#include <QHelpEvent>
#include <QImage>
#include <QTest>
#include <QToolTip>
#include <string>
#include <vector>

#include "orvane/platform/Text.h"
#include "orvane/ui/ComCtrls.h"
#include "orvane/ui/StatusForm.h"
#include "orvane/ui/StdCtrls.h"
#include "tests/support/DailyLogTail.h"
#include "tests/ui/LangFiles.h"
#include "tests/ui/QtEnvironment.h"
#include "tests/ui/UiFixtures.h"

namespace orv::test {

// A form of the system with one component of each kind the create handler
// looks at.
class TTestForm : public TQZForm {
  Q_OBJECT

 public:
  // DeferCreate leaves the create handler to this constructor. The handler adjusts the components
  // it finds on the form, so FormCreate must stay the last call, after each component has its
  // name, glyph and input method.
  TTestForm() : TQZForm(nullptr, DeferCreate{}) {
    setObjectName("TestForm");
    label = new TLabel(this);
    label->setObjectName("Label1");
    label->SetCaption(QString::fromUtf8("批处理"));
    edit = new TEdit(this);
    edit->setObjectName("Edit1");
    edit->SetImeName("Chinese (Simplified) - QuanPin");
    single = new TBitBtn(this);
    single->setObjectName("BitBtn1");
    single->SetGlyph(GlyphOf(16));
    twice = new TBitBtn(this);
    twice->setObjectName("BitBtn2");
    twice->SetGlyph(GlyphOf(32));
    twice->SetNumGlyphs(2);
    speed = new TSpeedButton(this);
    speed->setObjectName("SpeedButton1");
    speed->SetGlyph(GlyphOf(16));
    probe = new TProbe(this);
    probe->setObjectName("Probe");
    probe->SetCaption(QString::fromUtf8("进度"));
    // Forgets the caption write just made, so that the recorded list holds only what the form
    // itself writes from here on.
    probe->writes.clear();
    FormCreate();
  }

  // Makes a magenta picture 16 pixels high with one black pixel. Width 16 gives a single square
  // glyph; width 32 gives room for a strip of two, which the caller declares with SetNumGlyphs(2).
  static QImage GlyphOf(int width) {
    QImage image(width, 16, QImage::Format_RGB888);
    image.fill(QColor(255, 0, 255));
    image.setPixel(3, 3, qRgb(0, 0, 0));
    return image;
  }

  // The components are created with the form as their owner, so tests read these pointers but must
  // not delete them.
  TLabel* label;
  TEdit* edit;
  TBitBtn* single;
  TBitBtn* twice;
  TSpeedButton* speed;
  TProbe* probe;
};

namespace {

TEST(QZForm, DesignSettings) {
  auto inst = ClientInstallation("936");
  TQZForm form;
  EXPECT_EQ(form.objectName(), "QZForm");
  EXPECT_EQ(form.Caption(), "QZForm");
  EXPECT_EQ(form.size(), QSize(400, 191));
  EXPECT_EQ(form.Font()->Name(), QString::fromUtf8("宋体"));
  EXPECT_EQ(form.Font()->Height(), -13);
  EXPECT_EQ(form.Color(), clBtnFace);
  EXPECT_TRUE(form.KeyPreview());
  EXPECT_TRUE(form.ShowHint());
  EXPECT_FALSE(form.Converted());
  EXPECT_TRUE(form.LoadLangOnShow());
  EXPECT_FALSE(form.isVisible());
  ASSERT_NE(form.QzConverter(), nullptr);
  ASSERT_NE(form.LangController(), nullptr);
  EXPECT_EQ(form.QzConverter()->DesignType(), TDesignType::dtClient);
  EXPECT_EQ(form.LangController()->DesignType(), TDesignType::dtClient);
  // Creating the form applies no package yet; the controller becomes active only once one is
  // loaded.
  EXPECT_FALSE(form.LangController()->Active());
  EXPECT_EQ(form.QzConverter()->parent(), &form);
  EXPECT_EQ(form.LangController()->parent(), &form);
}

TEST(QZForm, CreateHandlerGlyphsAndInputMethods) {
  auto inst = ClientInstallation("936");
  TTestForm form;
  EXPECT_EQ(form.edit->ImeName(), "");
  EXPECT_EQ(form.single->NumGlyphs(), 2);
  // The 16x16 glyph has become a strip of two pictures side by side, 2 * 16 = 32 wide, with the
  // height unchanged.
  EXPECT_EQ(form.single->Glyph().size(), QSize(32, 16));
  EXPECT_EQ(form.speed->NumGlyphs(), 2);
  EXPECT_EQ(form.speed->Glyph().size(), QSize(32, 16));
  EXPECT_EQ(form.twice->NumGlyphs(), 2);  // already a strip: left alone
  EXPECT_EQ(form.twice->Glyph().size(), QSize(32, 16));
}

// Only the English code page changes the fonts of owned components.
TEST(QZForm, FontsOfTheEnglishCodePage) {
  struct Case {
    const char* uiCodePage;
    const char* name;
    TFontCharset charset;
  };
  const Case kCases[] = {
      {"437", "Tahoma", GB2312_CHARSET},
      {"936", "MS Sans Serif", DEFAULT_CHARSET},
      {"950", "MS Sans Serif", DEFAULT_CHARSET},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.uiCodePage);
    // The installation has to exist before the form, because the fonts are already chosen by its
    // code page while the form is created. Both are made anew for each case.
    auto inst = ClientInstallation(c.uiCodePage);
    TTestForm form;
    EXPECT_EQ(form.GetUICodePage(), c.uiCodePage);
    EXPECT_EQ(form.label->Font()->Name(), c.name);
    EXPECT_EQ(form.label->Font()->Charset(), c.charset);
    EXPECT_EQ(form.Font()->Name(), QString::fromUtf8("宋体"));  // the form's own font stays
  }
}

// Mode 2 (a Big5 user interface) converts once, however often it is asked.
// KeyPreview: the form's key events come before the focused control gets
// the key, and can swallow it; without it the form sees only the keys that
// reach it (none that the edit takes).
TEST(QZForm, KeyPreviewGivesTheFormTheKeysFirst) {
  auto inst = ClientInstallation("936");
  for (bool preview : {true, false}) {
    SCOPED_TRACE(preview);
    TTestForm form;
    form.SetKeyPreview(preview);
    form.show();
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    form.edit->setFocus();
    std::vector<std::string> seen;
    form.OnKeyDown = [&](QObject* sender, int& key, Qt::KeyboardModifiers) {
      EXPECT_EQ(sender, &form);
      seen.push_back("form down " + std::string(1, static_cast<char>(key)) + " edit has \"" +
                     form.edit->text().toStdString() + "\"");
      if (key == Qt::Key_X) key = 0;  // swallowed
    };
    form.OnKeyPress = [&](QObject*, QString& text) { seen.push_back("form press " + text.toStdString()); };
    int ups = 0;
    form.OnKeyUp = [&](QObject*, int&, Qt::KeyboardModifiers) { ++ups; };
    QTest::keyClick(form.edit, Qt::Key_A);
    QTest::keyClick(form.edit, Qt::Key_X);
    if (preview) {
      EXPECT_EQ(seen,
                (std::vector<std::string>{"form down A edit has \"\"", "form press a", "form down X edit has \"a\""}));
      EXPECT_EQ(form.edit->text(), "a");  // the X never reached the edit
      EXPECT_EQ(ups, 2);
    } else {
      EXPECT_TRUE(seen.empty());
      EXPECT_EQ(form.edit->text(), "ax");
      // A key the edit does not take travels up to the form.
      QTest::keyClick(form.edit, Qt::Key_F5);
      ASSERT_EQ(seen.size(), 1u);
      EXPECT_EQ(seen[0].substr(0, 9), "form down");
    }
  }
}

// ShowHint off: no hint of the form's controls shows.
TEST(QZForm, ShowHintSwitchesTheFormsHints) {
  auto inst = ClientInstallation("936");
  TTestForm form;
  form.label->SetHint("label hint");
  form.show();
  for (bool on : {false, true}) {
    SCOPED_TRACE(on);
    form.SetShowHint(on);
    QHelpEvent help(QEvent::ToolTip, QPoint(1, 1), form.label->mapToGlobal(QPoint(1, 1)));
    QCoreApplication::sendEvent(form.label, &help);
    // The label shows its hint only while hints are on.
    EXPECT_EQ(help.isAccepted(), on);
    EXPECT_EQ(QToolTip::text(), on ? QString("label hint") : QString());
  }
}

// Mode 2 (a Big5 user interface) converts once, however often it is asked.
TEST(QZForm, ConvertFormConvertsOnce) {
  auto inst = ClientInstallation("950");
  TTestForm form;
  EXPECT_EQ(form.GetUIConvertMode(), 2);
  form.ConvertForm();
  EXPECT_TRUE(form.Converted());
  EXPECT_EQ(form.label->Caption(), QString::fromUtf8("批處理"));
  EXPECT_EQ(form.probe->Caption(), QString::fromUtf8("進度"));
  // The probe lists its property writes in order: both fonts come before the caption. The list was
  // emptied in the form's constructor, so these three come from the conversion.
  EXPECT_EQ(form.probe->writes, QStringList({"Font", "TitleFont", "Caption"}));
  form.ConvertForm();
  // An unchanged list proves that the second call wrote nothing, not merely that it wrote the same
  // texts again.
  EXPECT_EQ(form.probe->writes, QStringList({"Font", "TitleFont", "Caption"}));
  EXPECT_EQ(form.label->Font()->Name(), "SimSun");
  EXPECT_EQ(form.label->Font()->Charset(), CHINESEBIG5_CHARSET);
}

// Gives each test a fresh installation with code page 936, whose packages are read from the CHS
// folder. The tests write package files there first and then create or show forms.
class Packages : public ::testing::Test {
 protected:
  void SetUp() override { inst = ClientInstallation("936"); }
  void Write(const char* package, const std::string& body) {
    // A package file is named after the form class it belongs to, such as TfrmStatus.Lng, which is
    // how the class chain finds it.
    WritePackage(inst->Dir() / "MultiLanguage" / "CHS" / (std::string(package) + ".Lng"), "UTF-8", body);
  }
  std::unique_ptr<Installation> inst;
};

// The package of the base class is applied first and that of the class itself after it. With both
// present, Label1 is set to "base" and then "own", while Bevel1 keeps the hint "H" that only the
// base package sets.
TEST_F(Packages, ClassChainMostBasicFirst) {
  struct Case {
    bool base, own;
    const char* label;
    const char* hint;
  };
  const Case kCases[] = {
      {false, false, "批处理处理进度", ""},
      {false, true, "own", ""},
      {true, false, "base", "H"},
      {true, true, "own", "H"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::to_string(c.base) + std::to_string(c.own));
    // Removes the packages of the case before, which would otherwise still be applied where this
    // case expects none.
    std::filesystem::remove_all(inst->Dir() / "MultiLanguage");
    if (c.base) Write("TQZForm", "<P><Label1 Caption=\"base\"/><Bevel1 Hint=\"H\"/></P>");
    if (c.own) Write("TfrmStatus", "<P><Label1 Caption=\"own\"/></P>");
    TfrmStatus form;
    form.LoadLanguage(true);
    EXPECT_EQ(form.Label1()->Caption(), QString::fromUtf8(c.label));
    EXPECT_EQ(form.Bevel1()->Hint(), c.hint);
  }
}

TEST_F(Packages, OwnLanguageAndWithoutAncestors) {
  Write("TQZForm", "<P><Label1 Caption=\"base\"/><Bevel1 Hint=\"H\"/></P>");
  // This package leaves Hint alone, so a hint of "H" can only have come from the base class's
  // package.
  Write("TfrmStatus", "<P><Bevel1 Caption=\"x\"/></P>");
  TfrmStatus form;
  form.ApplyOwnLanguage(&form, true);
  EXPECT_EQ(form.Bevel1()->Hint(), "");
  form.ApplyLanguage(&form, false);
  EXPECT_EQ(form.Bevel1()->Hint(), "");
  form.ApplyLanguage(&form, true);
  EXPECT_EQ(form.Bevel1()->Hint(), "H");
  EXPECT_EQ(form.LangController()->LangPackageName(), "TfrmStatus");
  EXPECT_TRUE(form.LangController()->Active());  // stays on the last package that existed
}

// Showing applies the packages (each time the form becomes visible); a
// malformed package reaches whoever showed the form.
TEST_F(Packages, ShowHandler) {
  Write("TfrmStatus", "<P><Label1 Caption=\"shown\"/></P>");
  TfrmStatus form;
  form.Show();
  EXPECT_EQ(form.Label1()->Caption(), "shown");
  // Overwrites the package's text, so that the next show reveals whether the package is applied
  // again: "shown" means it was, "changed" means it was not.
  form.Label1()->SetCaption("changed");
  form.hide();
  form.Show();
  EXPECT_EQ(form.Label1()->Caption(), "shown");
  form.hide();
  form.SetLoadLangOnShow(false);
  form.Label1()->SetCaption("changed");
  form.Show();
  EXPECT_EQ(form.Label1()->Caption(), "changed");

  // Label1 is opened but not closed before the end tag of P, so the parser reports a mismatched
  // tag.
  Write("TfrmStatus", "<P><Label1 Caption=\"x\"></P>");
  TfrmStatus broken;
  try {
    broken.Show();
    FAIL() << "no error";
  } catch (const LanguageControllerError& e) {
    EXPECT_NE(std::string(e.what()).find("mismatch"), std::string::npos) << e.what();
  }
}

// Shown with Qt's own show() or through a parent, a package error cannot
// reach the caller: it goes to the daily log with the package's name.
TEST_F(Packages, AnErrorWhileShownOtherwiseGoesToTheDailyLog) {
  Write("TfrmStatus", "<P><Label1 Caption=\"x\"></P>");
  DailyLogTail log("TQZForm");
  {
    TfrmStatus form;
    form.show();
    EXPECT_TRUE(form.isVisible());
  }
  EXPECT_TRUE(log.Mentions("frmStatus: language package TfrmStatus: ")) << log.Text();
  EXPECT_TRUE(log.Mentions("mismatch")) << log.Text();
  // Show() still raises it, and logs nothing.
  DailyLogTail after("TQZForm");
  TfrmStatus form;
  EXPECT_THROW(form.Show(), LanguageControllerError);
  EXPECT_EQ(after.Text(), "");
}

TEST_F(Packages, GetLangText) {
  Write("TfrmStatus", "<P><CaptionB Msg=\"pkg\"/></P>");
  TfrmStatus form;
  EXPECT_EQ(form.GetLangText("TfrmStatus", "CaptionB", false, "d"), "pkg");
  // The package exists but has no CaptionR, so the default comes back; in the next check the whole
  // package is absent, with the same result.
  EXPECT_EQ(form.GetLangText("TfrmStatus", "CaptionR", true, "d"), "d");
  EXPECT_EQ(form.GetLangText("TQZForm", "CaptionB", false, "d"), "d");
}

TEST(QZForm, GetLangTextConvertsTheDefaultWhenAsked) {
  auto inst = ClientInstallation("950");
  TQZForm form;
  const AnsiString gb = Utf8ToAnsi("进度", 936);
  // With conversion asked for, the default changes both its characters, from simplified to
  // traditional, and its encoding, from code page 936 to 950. Without it the bytes come back as
  // they were given.
  EXPECT_EQ(form.GetLangText("TfrmStatus", "CaptionB", true, gb), Utf8ToAnsi("進度", 950));
  EXPECT_EQ(form.GetLangText("TfrmStatus", "CaptionB", false, gb), gb);
}

// The BDE edition's form: only the converter, no adjustments, no packages.
TEST(QZForm, BdeEdition) {
  auto inst = ClientInstallation("936");
  WritePackage(inst->Dir() / "MultiLanguage" / "CHS" / "TfrmStatus.Lng", "UTF-8", "<P><Label1 Caption=\"pkg\"/></P>");
  {
    TTestForm form;
    EXPECT_EQ(form.LangController(), nullptr);
    EXPECT_FALSE(form.Converted());
    EXPECT_EQ(form.edit->ImeName(), "Chinese (Simplified) - QuanPin");
    EXPECT_EQ(form.single->NumGlyphs(), 1);
    TfrmStatus status;
    status.Show();
    EXPECT_EQ(status.Label1()->Caption(), QString::fromUtf8("批处理处理进度"));
  }
}

}  // namespace
}  // namespace orv::test

#include "QZFormTest.moc"
