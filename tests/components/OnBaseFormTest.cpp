// The components on a window of the system: the base form's glyph strips and
// its code-page conversion reach them by class and by property name.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "components/BtChkBox.h"
#include "components/GSpdBtn.h"
#include "components/QzrEdit.h"
#include "components/SelectPnl.h"
#include "support/Installation.h"
#include "ui/QZForm.h"

namespace orv::components {
namespace {

QString U(const char* utf8) { return QString::fromUtf8(utf8); }

// An installation whose client profile names the UI code page.
std::unique_ptr<test::Installation> Client(const char* uiCodePage) {
  test::Installation::Options options;
  options.clientPath = true;
  auto inst = std::make_unique<test::Installation>(options);
  inst->SetClientProfileValue("CodePage", "UICodePage", uiCodePage);
  return inst;
}

class TfrmWithComponents : public TQZForm {
 public:
  TfrmWithComponents() : TQZForm(nullptr, DeferCreate{}) {
    panel = new TSelectPanel(this);
    panel->setObjectName("spnRange");
    edit = new TQzBtnDBEdit(this);
    edit->setObjectName("edtVendor");
    edit->SetCaption(U("供应商"));
    edit->SetButtonHint(U("供应商开窗"));
    button = new TGSpeedButton(this);
    button->SetGlyphIndex(47);
    check = new TBitCheckBox(this);
    check->SetCaption(U("过帐"));
    FormCreate();
  }
  TSelectPanel* panel;
  TQzBtnDBEdit* edit;
  TGSpeedButton* button;
  TBitCheckBox* check;
};

TEST(OnBaseForm, OneImageGlyphsBecomeNormalAndDisabledStrips) {
  auto inst = Client("936");
  TfrmWithComponents form;
  // The panel's three window-open buttons, the edit's button, a glyph button on the form.
  for (TSpeedButton* b : std::initializer_list<TSpeedButton*>{form.panel->BeginButton(), form.panel->EndButton(),
                                                              form.panel->ValueButton(), form.edit->Button(),
                                                              form.button}) {
    SCOPED_TRACE(b->objectName().toStdString());
    EXPECT_EQ(b->NumGlyphs(), 2);
    EXPECT_EQ(b->Glyph().size(), QSize(32, 16));
  }
  EXPECT_EQ(form.panel->ClearButton()->Glyph().size(), QSize(32, 16));  // its own two images, left alone
  EXPECT_EQ(form.panel->DeleteButton()->NumGlyphs(), 1);               // not one of the three
}

// The form needs the translation library; a sanitizer's loader hides the run
// path that finds it beside the build's libraries (the base form's own tests
// meet the same).
std::unique_ptr<TfrmWithComponents> FormOrSkip(std::string& why) {
  try {
    return std::make_unique<TfrmWithComponents>();
  } catch (const std::exception& e) {
    why = e.what();
    return nullptr;
  }
}

TEST(OnBaseForm, ABig5InterfaceConvertsThePanelsTexts) {
  auto inst = Client("950");
  std::string why;
  auto made = FormOrSkip(why);
  if (!made && why.find("Load Library Dezuruvero.dll") != std::string::npos) GTEST_SKIP() << why;
  ASSERT_NE(made, nullptr) << why;
  TfrmWithComponents& form = *made;
  ASSERT_EQ(form.GetUIConvertMode(), 2);
  form.ConvertForm();
  EXPECT_EQ(form.panel->HintWord(), U("區間選擇"));
  EXPECT_EQ(form.panel->TypeCheck()->Caption(), U("區間選擇"));
  EXPECT_EQ(form.panel->ValueButton()->toolTip(), U("多選-信息開窗"));
  EXPECT_EQ(form.panel->ChildHints()[6], U("多選-信息開窗"));
  EXPECT_EQ(form.edit->Caption(), U("供應商"));
  // The edit's button is the form's too: its hint is converted as the button's and as the
  // edit's ButtonHint, and comes out converted once.
  EXPECT_EQ(form.edit->ButtonHint(), U("供應商開窗"));
  EXPECT_EQ(form.check->Caption(), U("過帳"));
}

// The panel's value list is the base form's list view: its column captions and
// values are converted once, by the list-view rule (the caption in column 0,
// sub-item c - 1 in column c, none beyond the columns), and the values stay
// the same items, selected as they were.
TEST(OnBaseForm, ABig5InterfaceConvertsThePanelsValueList) {
  auto inst = Client("950");
  std::string why;
  auto made = FormOrSkip(why);
  if (!made && why.find("Load Library Dezuruvero.dll") != std::string::npos) GTEST_SKIP() << why;
  ASSERT_NE(made, nullptr) << why;
  TSelectPanel* panel = made->panel;
  panel->SetStyle(TSelectPanel::sp_Discrete);
  panel->SetColumnCaptions({U("代号"), U("名称")});
  TListItem* plate = panel->AddItem(U("钢板"), {U("厚钢板"), U("张")});
  TListItem* nail = panel->AddItem(U("铁钉"), {U("铁钉子"), U("个")});
  nail->SetSelected(true);
  made->ConvertForm();
  EXPECT_EQ(panel->ColumnCaptions(), QStringList({U("代號"), U("名稱")}));
  EXPECT_EQ(panel->Items(), QStringList({U("鋼板"), U("鐵釘")}));
  EXPECT_EQ(panel->Item(0), plate);
  EXPECT_EQ(plate->SubItems()->Lines(), QStringList({U("厚鋼板"), U("张")}));
  EXPECT_EQ(nail->SubItems()->Lines(), QStringList({U("鐵釘子"), U("个")}));
  EXPECT_EQ(panel->ValueList()->headerItem()->text(1), U("名稱"));
  EXPECT_EQ(panel->ValueList()->topLevelItem(1)->text(1), U("鐵釘子"));
  EXPECT_EQ(panel->ValueList()->SelectedItems(), QList<TListItem*>({nail}));
  EXPECT_EQ(panel->ChildHints()[5], U("多選-己選擇的信息"));
}

}  // namespace
}  // namespace orv::components
