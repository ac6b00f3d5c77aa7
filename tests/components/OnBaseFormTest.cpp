// The components on a window of the system: the base form's glyph strips and
// its code-page conversion reach them by class and by property name.
#include <gtest/gtest.h>

#include <QFrame>
#include <QGroupBox>
#include <memory>
#include <string>

#include "components/BtChkBox.h"
#include "components/GSpdBtn.h"
#include "components/QzrEdit.h"
#include "components/SelectPnl.h"
#include "orvane/ui/QZForm.h"
#include "tests/support/Installation.h"
#include "ui/PropertyPath.h"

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
  for (TSpeedButton* b :
       std::initializer_list<TSpeedButton*>{form.panel->BeginButton(), form.panel->EndButton(),
                                            form.panel->ValueButton(), form.edit->Button(), form.button}) {
    SCOPED_TRACE(b->objectName().toStdString());
    EXPECT_EQ(b->NumGlyphs(), 2);
    EXPECT_EQ(b->Glyph().size(), QSize(32, 16));
  }
  EXPECT_EQ(form.panel->ClearButton()->Glyph().size(), QSize(32, 16));  // its own two images, left alone
  EXPECT_EQ(form.panel->DeleteButton()->NumGlyphs(), 1);                // not one of the three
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
  EXPECT_EQ(form.edit->ButtonHint(), U("供應商開窗"));
  EXPECT_EQ(form.check->Caption(), U("過帳"));
}

// Counts the hint changes of a widget.
class HintWrites : public QObject {
 public:
  explicit HintWrites(QWidget* widget) { widget->installEventFilter(this); }
  int count = 0;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::ToolTipChange) ++count;
    return false;
  }
};

// The edit's label and button are the edit's parts, not the form's: the
// button's hint is converted once, as the edit's ButtonHint (converting it
// also as a button of the form would convert it twice).
TEST(OnBaseForm, TheEditsPartsAreConvertedOnceAsTheEdits) {
  auto inst = Client("950");
  std::string why;
  auto made = FormOrSkip(why);
  if (!made && why.find("Load Library Dezuruvero.dll") != std::string::npos) GTEST_SKIP() << why;
  ASSERT_NE(made, nullptr) << why;
  TfrmWithComponents& form = *made;
  const QObjectList formOwns = OwnedComponents(&form);
  EXPECT_FALSE(formOwns.contains(form.edit->Button()));
  EXPECT_FALSE(formOwns.contains(form.edit->EditLabel()));
  const QObjectList editOwns = OwnedComponents(form.edit);
  EXPECT_TRUE(editOwns.contains(form.edit->EditLabel()));
  EXPECT_TRUE(editOwns.contains(form.edit->Button()));
  HintWrites writes(form.edit->Button());
  form.ConvertForm();
  EXPECT_EQ(writes.count, 1);
  EXPECT_EQ(form.edit->ButtonHint(), U("供應商開窗"));
}

// Controls placed in a container (a group box, a frame inside it) are the
// form's: converted, given glyph strips and reached by packages like the
// ones placed on the form itself; a selection panel in the container keeps
// its parts.
TEST(OnBaseForm, ControlsInsideContainersAreTheForms) {
  auto inst = Client("950");
  class TfrmNested : public TQZForm {
   public:
    TfrmNested() : TQZForm(nullptr, DeferCreate{}) {
      box = new QGroupBox(this);
      box->setObjectName("grpVendor");
      auto* frame = new QFrame(box);
      label = new TLabel(frame);
      label->setObjectName("lblVendor");
      label->SetCaption(U("供应商"));
      button = new TGSpeedButton(frame);
      button->setObjectName("btnVendor");
      button->SetGlyphIndex(47);
      button->SetHint(U("删除"));
      panel = new TSelectPanel(box);
      edit = new TQzBtnDBEdit(box);
      edit->SetCaption(U("厂商"));
      FormCreate();
    }
    QGroupBox* box;
    TLabel* label;
    TGSpeedButton* button;
    TSelectPanel* panel;
    TQzBtnDBEdit* edit;
  };
  std::unique_ptr<TfrmNested> form;
  try {
    form = std::make_unique<TfrmNested>();
  } catch (const std::exception& e) {
    if (std::string(e.what()).find("Load Library Dezuruvero.dll") != std::string::npos) GTEST_SKIP() << e.what();
    FAIL() << e.what();
  }
  const QObjectList owns = OwnedComponents(form.get());
  for (QObject* o : std::initializer_list<QObject*>{form->box, form->label, form->button, form->panel, form->edit})
    EXPECT_TRUE(owns.contains(o)) << o->objectName().toStdString();
  EXPECT_FALSE(owns.contains(form->panel->BeginEdit()));
  // Glyph strips for the nested button, the panel's three and the edit's.
  for (TSpeedButton* b :
       std::initializer_list<TSpeedButton*>{form->button, form->panel->BeginButton(), form->edit->Button()}) {
    EXPECT_EQ(b->NumGlyphs(), 2);
    EXPECT_EQ(b->Glyph().size(), QSize(32, 16));
  }
  if (form->GetUIConvertMode() != 2) GTEST_SKIP() << "no Big5 interface";
  HintWrites writes(form->panel->BeginButton());
  form->ConvertForm();
  EXPECT_EQ(form->label->Caption(), U("供應商"));
  EXPECT_EQ(form->button->Hint(), U("刪除"));
  EXPECT_EQ(form->edit->Caption(), U("廠商"));
  EXPECT_EQ(form->panel->HintWord(), U("區間選擇"));
  EXPECT_EQ(writes.count, 1);  // by the panel's class step alone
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
