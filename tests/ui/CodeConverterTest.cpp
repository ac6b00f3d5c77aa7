// The code-page converter: modes from the profile, values, arrays and the
// texts, fonts and styles of a form's components.
#include "orvane/ui/CodeConverter.h"

#include <gtest/gtest.h>

#include "orvane/platform/Text.h"
#include "orvane/ui/ComCtrls.h"
#include "orvane/ui/QZForm.h"
#include "orvane/ui/StdCtrls.h"
#include "tests/ui/QtEnvironment.h"
#include "tests/ui/UiFixtures.h"

namespace orv::test {
namespace {

// Gb and Big5 turn the UTF-8 literals into code-page bytes for the AnsiString and Variant checks;
// Q gives Unicode text for the component checks, where a conversion shows as different characters
// and not as different bytes.
AnsiString Gb(const char* utf8) { return Utf8ToAnsi(utf8, 936); }
AnsiString Big5(const char* utf8) { return Utf8ToAnsi(utf8, 950); }
QString Q(const char* utf8) { return QString::fromUtf8(utf8); }

TEST(CodeConverter, ModesFromTheClientProfile) {
  struct Case {
    const char* ui;
    int sys;
    int mode;
    bool translator;
  };
  const Case kCases[] = {
      {"950", 936, 2, true},  {"950", 950, 2, true},  {"936", 950, 4, true},
      {"936", 936, 0, false}, {"437", 936, 0, false}, {"1252", 950, 0, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.ui) + "/" + std::to_string(c.sys));
    auto inst = ClientInstallation(c.ui, c.sys);
    ResetSystemCodePageCache();
    TCodeConverter converter;
    EXPECT_EQ(converter.UIConvertMode(), c.mode);
    EXPECT_EQ(converter.UICodePage(), c.ui);
    EXPECT_EQ(converter.SysCodePage(), std::to_string(c.sys));
    EXPECT_EQ(converter.Translator() != nullptr, c.translator);
  }
  ResetSystemCodePageCache();
}

TEST(CodeConverter, ConvertVariant) {
  auto inst = ClientInstallation("950");
  TCodeConverter converter;
  // Conversion changes both the characters and the encoding: simplified text in GB bytes becomes
  // traditional text in Big5 bytes, and mode 1 goes the other way.
  const Variant text(Gb("进度"));
  EXPECT_EQ(converter.ConvertVariant(2, text).AsString(), Big5("進度"));
  EXPECT_EQ(converter.ConvertVariant(1, Variant(Big5("進度"))).AsString(), Gb("进度"));
  // Modes without a value conversion return the GB bytes untouched. Mode 4 is among them although
  // it does have a translator.
  for (uint8_t mode : {0, 3, 4, 7}) EXPECT_EQ(converter.ConvertVariant(mode, text).AsString(), Gb("进度"));
  // A converting mode returns a number as its text, so the integer 5 becomes the string "5" and
  // loses its type; mode 0 keeps the integer.
  const Variant five = converter.ConvertVariant(2, Variant(static_cast<int32_t>(5)));
  EXPECT_EQ(five.Type(), VarType::String);
  EXPECT_EQ(five.AsString(), "5");
  EXPECT_EQ(converter.ConvertVariant(0, Variant(static_cast<int32_t>(5))).Type(), VarType::Integer);
  // Empty and Null are kept apart and do not turn into empty strings.
  EXPECT_TRUE(converter.ConvertVariant(2, Variant()).IsEmpty());
  EXPECT_TRUE(converter.ConvertVariant(2, Variant::Null()).IsNull());
  EXPECT_EQ(converter.ConvertValue(text).AsString(), Big5("進度"));  // the UI mode, 2

  // One dimension, nested arrays converted by the same rule.
  const Variant nested = Variant::ArrayOf({Variant(Gb("批")), Variant::ArrayOf({Variant(Gb("处理"))}), Variant()});
  const Variant out = converter.ConvertVariant(2, nested);
  EXPECT_EQ(out.At(0).AsString(), Big5("批"));
  EXPECT_EQ(out.At(1).At(0).AsString(), Big5("處理"));
  EXPECT_TRUE(out.At(2).IsEmpty());
  // Mode 4 must leave the inner array alone too, not just the top level.
  EXPECT_EQ(converter.ConvertVariant(4, nested).At(1).At(0).AsString(), Gb("处理"));

  // Two dimensions element by element; three come back unchanged.
  Variant grid = Variant::CreateArray({{0, 1}, {1, 2}});
  Variant cube = Variant::CreateArray({{0, 0}, {0, 0}, {0, 1}});
  for (int i = 0; i <= 1; ++i)
    for (int j = 1; j <= 2; ++j) grid.At(i, j) = Variant(Gb("显示"));
  // The second dimension runs from 1 to 2, so the result has to keep the lower bounds of the
  // source for these indexes to work.
  const Variant grid2 = converter.ConvertVariant(2, grid);
  for (int i = 0; i <= 1; ++i)
    for (int j = 1; j <= 2; ++j) EXPECT_EQ(grid2.At(i, j).AsString(), Big5("顯示"));
  EXPECT_EQ(converter.ConvertVariant(2, cube).DimCount(), 3);
}

TEST(CodeConverter, ConvertTextAndFonts) {
  auto inst = ClientInstallation("950");
  TCodeConverter converter;
  // Text is already Unicode here, so just the character forms change: 处 becomes 處 in mode 2 and
  // back again in mode 1.
  EXPECT_EQ(converter.ConvertText(2, Q("批处理")), Q("批處理"));
  EXPECT_EQ(converter.ConvertText(1, Q("批處理")), Q("批处理"));
  EXPECT_EQ(converter.ConvertText(4, Q("批处理")), Q("批处理"));
  struct Case {
    int mode;
    const char* name;
    TFontCharset charset;
  };
  // Modes 0, 1 and 4 select the GB character set, 2 and 3 the Big5 one. Mode 5 is outside the
  // range and must leave the font as it was.
  const Case kCases[] = {{0, "SimSun", GB2312_CHARSET},      {1, "SimSun", GB2312_CHARSET},
                         {2, "SimSun", CHINESEBIG5_CHARSET}, {3, "SimSun", CHINESEBIG5_CHARSET},
                         {4, "SimSun", GB2312_CHARSET},      {5, "Arial", ANSI_CHARSET}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.mode);
    // The font starts as Arial with the ANSI set, which no row from 0 to 4 expects, so a call that
    // did nothing would fail there and pass for mode 5 alone.
    TFont font("Arial", -12);
    font.SetCharset(ANSI_CHARSET);
    TCodeConverter::SetFontCharset(static_cast<uint8_t>(c.mode), &font);
    EXPECT_EQ(font.Name(), c.name);
    EXPECT_EQ(font.Charset(), c.charset);
  }
  // The character set picks a family that covers its script.
  EXPECT_TRUE(TFont::FamiliesOfCharset(CHINESEBIG5_CHARSET).front().endsWith("TC"));
  EXPECT_TRUE(TFont::FamiliesOfCharset(GB2312_CHARSET).front().endsWith("SC"));
  TFont font("SimSun", -12);
  font.SetCharset(CHINESEBIG5_CHARSET);
  // The family for the character set stands second in the list. If there were just one, value(1)
  // would give an empty string and the comparison would fail without a crash.
  EXPECT_EQ(font.ToQFont().families().value(1), TFont::FamiliesOfCharset(CHINESEBIG5_CHARSET).front());
}

// A form with one component of each kind the converter knows.
struct Widgets {
  // The components are created with the form as parent and are not deleted here, so these pointers
  // are good only while the form lives; the tests declare the form first.
  explicit Widgets(QWidget* form) {
    label = new TLabel(form);
    label->SetCaption(Q("批处理"));
    label->SetHint(Q("进度"));
    combo = new TComboBox(form);
    // Starting from a plain drop-down list makes the switch to owner drawing visible, and in mode
    // 0 the lack of it.
    combo->SetStyle(csDropDownList);
    combo->Items()->SetText(Q("一\r\n二\r\n三\r\n"));
    // Index 2 is the last of the three lines. Rewriting the items could lose the selection, so the
    // tests check that it is still 2 afterwards.
    combo->SetItemIndex(2);
    list = new TListBox(form);
    list->Items()->SetText(Q("报表\r\n"));
    memo = new TMemo(form);
    memo->Lines()->SetText(Q("审核\r\n作业\r\n"));
    edit = new TEdit(form);
    edit->SetText(Q("显示"));
    bar = new TStatusBar(form);
    bar->Panels()->Add()->SetText(Q("处理"));
    menu = new TPopupMenu(form);
    view = new TListView(form);
    for (const char* caption : {"项目", "数量", "单价"}) view->Columns()->Add()->SetCaption(Q(caption));
    tree = new TTreeView(form);
    // Nodes are counted through the whole tree and not per level: the root is At(0) and its child
    // At(1).
    TTreeNode* root = tree->Items()->Add(nullptr, Q("根节点"));
    tree->Items()->Add(root, Q("子节点"));
    grid = new TStringGrid(form);
    grid->SetColCount(2);
    grid->SetRowCount(2);
    grid->SetCell(1, 1, Q("单元"));
    tabs = new TTabSet(form);
    tabs->Tabs()->SetText(Q("甲\r\n乙\r\n"));
    tabs->SetTabIndex(1);
  }
  TLabel* label;
  TComboBox* combo;
  TListBox* list;
  TMemo* memo;
  TEdit* edit;
  TStatusBar* bar;
  TPopupMenu* menu;
  TListView* view;
  TTreeView* tree;
  TStringGrid* grid;
  TTabSet* tabs;
};

// Mode 2 on a GB system: every text of the owned components, GB -> Big5;
// the form caption stays (only a Big5 system converts it).
TEST(ConvertControls, Mode2OnAGbSystem) {
  // The installation comes before the form, because the form's converter takes its mode from the
  // client profile: 950 on a 936 system gives mode 2.
  auto inst = ClientInstallation("950", 936);
  TQZForm form;
  form.SetCaption(Q("批处理进度显示"));
  form.SetHint(Q("提示"));
  Widgets w(&form);
  form.QzConverter()->ConvertControls(&form, true);
  EXPECT_EQ(form.Caption(), Q("批处理进度显示"));
  // The form's own hint stays as well, though the label's hint is converted.
  EXPECT_EQ(form.Hint(), Q("提示"));
  EXPECT_EQ(w.label->Caption(), Q("批處理"));
  EXPECT_EQ(w.label->Hint(), Q("進度"));
  EXPECT_EQ(w.label->Font()->Charset(), CHINESEBIG5_CHARSET);
  EXPECT_EQ(w.label->Font()->Name(), "SimSun");
  // These three characters are written alike in both scripts, so this checks that no line is lost
  // or moved; the list box below shows the conversion itself.
  EXPECT_EQ(w.combo->Items()->Lines(), QStringList({Q("一"), Q("二"), Q("三")}));
  EXPECT_EQ(w.combo->ItemIndex(), 2);  // the third item stays selected
  EXPECT_EQ(w.combo->Style(), csOwnerDrawFixed);
  EXPECT_EQ(w.list->Items()->Lines(), QStringList({Q("報表")}));
  EXPECT_EQ(w.list->Style(), lbOwnerDrawFixed);
  // 核 becomes 覈 here, not the equally familiar 審核: the expected text follows the converter's
  // mapping.
  EXPECT_EQ(w.memo->Lines()->Lines(), QStringList({Q("審覈"), Q("作業")}));
  EXPECT_EQ(w.edit->Text(), Q("显示"));  // Text is never converted
  EXPECT_EQ(w.bar->Panels()->At(0)->Text(), Q("處理"));
  EXPECT_TRUE(w.menu->OwnerDraw());

  EXPECT_EQ(w.view->Columns()->At(0)->Caption(), Q("項目"));
  EXPECT_EQ(w.view->Columns()->At(1)->Caption(), Q("數量"));
  EXPECT_EQ(w.view->Columns()->At(2)->Caption(), Q("單價"));
  EXPECT_EQ(w.tree->Items()->At(0)->Text(), Q("根節點"));
  EXPECT_EQ(w.tree->Items()->At(1)->Text(), Q("子節點"));
  EXPECT_EQ(w.grid->Cell(1, 1), Q("單元"));
  EXPECT_EQ(w.tabs->Tabs()->Lines(), QStringList({Q("甲"), Q("乙")}));
  EXPECT_EQ(w.tabs->TabIndex(), 1);
  // The hint font is read through the class and not through the form, so the change reaches beyond
  // this form's own components.
  EXPECT_EQ(TCodeConverter::HintFont().Charset(), CHINESEBIG5_CHARSET);
}

// Not deep: tree nodes and grid cells are left.
TEST(ConvertControls, DeepOnlyForTreesAndGrids) {
  auto inst = ClientInstallation("950", 936);
  TQZForm form;
  Widgets w(&form);
  form.QzConverter()->ConvertControls(&form, false);
  EXPECT_EQ(w.tree->Items()->At(0)->Text(), Q("根节点"));
  EXPECT_EQ(w.grid->Cell(1, 1), Q("单元"));
  // The label shows that the pass did run, so the unchanged tree and grid come from the false
  // argument and not from an idle converter.
  EXPECT_EQ(w.label->Caption(), Q("批處理"));
}

// Mode 4 on a Big5 system: the form caption GB -> Big5, GB fonts,
// owner-drawn lists and menus, no other text changed.
TEST(ConvertControls, Mode4OnABig5System) {
  auto inst = ClientInstallation("936", 950);
  // Without this the converter could still work with a system page cached by an earlier test and
  // not arrive at mode 4.
  ResetSystemCodePageCache();
  {
    TQZForm form;
    form.SetCaption(Q("批处理进度显示"));
    Widgets w(&form);
    // The checks below mean something in mode 4 only, so the test stops here if the set-up gave
    // another mode.
    ASSERT_EQ(form.GetUIConvertMode(), 4);
    form.QzConverter()->ConvertControls(&form, true);
    // The form caption is the one text converted in this mode; the label with the same kind of
    // text keeps its simplified characters.
    EXPECT_EQ(form.Caption(), Q("批處理進度顯示"));
    EXPECT_EQ(w.label->Caption(), Q("批处理"));
    EXPECT_EQ(w.label->Font()->Name(), "SimSun");
    EXPECT_EQ(w.label->Font()->Charset(), GB2312_CHARSET);
    // Lists become owner-drawn although their texts stay the same, and the combo box must still
    // keep its selection through the style change.
    EXPECT_EQ(w.combo->Style(), csOwnerDrawFixed);
    EXPECT_EQ(w.combo->ItemIndex(), 2);
    EXPECT_EQ(w.list->Style(), lbOwnerDrawFixed);
    EXPECT_TRUE(w.menu->OwnerDraw());
    EXPECT_EQ(w.view->Columns()->At(0)->Caption(), Q("项目"));
    EXPECT_EQ(w.tree->Items()->At(0)->Text(), Q("根节点"));
    EXPECT_EQ(w.memo->Lines()->Lines(), QStringList({Q("审核"), Q("作业")}));
  }
  // Drops the cached 950, so that later tests on a 936 system do not run in the wrong mode.
  ResetSystemCodePageCache();
}

TEST(ConvertControls, Mode0ChangesNothing) {
  // The UI page equals the system page, which gives mode 0: fonts, styles and texts all have to
  // stay as they were created.
  auto inst = ClientInstallation("936", 936);
  TQZForm form;
  Widgets w(&form);
  form.QzConverter()->ConvertControls(&form, true);
  EXPECT_EQ(w.label->Caption(), Q("批处理"));
  EXPECT_EQ(w.label->Font()->Name(), "MS Sans Serif");
  EXPECT_EQ(w.combo->Style(), csDropDownList);
  EXPECT_FALSE(w.menu->OwnerDraw());
  // ConvertValue uses the form's own mode, so it also passes the bytes through.
  EXPECT_EQ(form.QzConverter()->ConvertValue(Variant(Gb("进度"))).AsString(), Gb("进度"));
}

// The property steps run in a fixed order per component.
TEST(ConvertControls, PropertyOrder) {
  auto inst = ClientInstallation("950", 936);
  TQZForm form;
  auto* probe = new TProbe(&form);
  probe->SetCaption(Q("甲"));
  probe->SetHint(Q("乙"));
  probe->SetButtonHint(Q("丙"));
  probe->Items()->SetText(Q("丁"));
  probe->Lines()->SetText(Q("戊"));
  probe->SetText(Q("己"));
  // Setting the probe up goes through the same setters and is logged too, so the log is emptied to
  // leave the converter's writes alone.
  probe->writes.clear();
  form.QzConverter()->ConvertControls(&form, true);
  // The six characters look the same in both scripts and are still written, so a text is set
  // whenever it is not empty, changed or not. "Text" is missing although it was filled, because
  // that property is not converted.
  EXPECT_EQ(probe->writes, QStringList({"Font", "TitleFont", "Caption", "Hint", "ButtonHint", "Items", "Lines"}));
  // Empty texts are left alone.
  auto* empty = new TProbe(&form);
  empty->writes.clear();
  form.QzConverter()->ConvertControls(&form, true);
  // Fonts do not depend on there being any text, so they are set even on an empty component.
  EXPECT_EQ(empty->writes, QStringList({"Font", "TitleFont"}));
}

// List views: column captions whether or not there are items; sub-items
// beyond the columns are not converted.
TEST(ConvertControls, ListViewTexts) {
  auto inst = ClientInstallation("950", 936);
  TQZForm form;
  auto* view = new TListView(&form);
  view->Columns()->Add()->SetCaption(Q("项目"));
  view->Columns()->Add()->SetCaption(Q("数量"));
  for (const char* caption : {"钢板", "铁钉"}) {
    TListItem* item = view->Items()->Add();
    item->SetCaption(Q(caption));
    // With two columns, the item caption fills the first and sub-item 0 the second; sub-item 1 has
    // no column.
    item->SubItems()->SetText(Q("个\r\n张\r\n"));
  }
  form.QzConverter()->ConvertControls(&form, true);
  EXPECT_EQ(view->Columns()->At(0)->Caption(), Q("項目"));
  EXPECT_EQ(view->Columns()->At(1)->Caption(), Q("數量"));
  EXPECT_EQ(view->Items()->At(0)->Caption(), Q("鋼板"));
  EXPECT_EQ(view->Items()->At(1)->Caption(), Q("鐵釘"));
  // 个 becomes 個 in the second column, while 张 lies beyond the columns and is not turned into 張.
  // Item 1 is used so that the pass is seen to go past the first item.
  EXPECT_EQ(view->Items()->At(1)->SubItems()->Lines(), QStringList({Q("個"), Q("张")}));
}

// The texts change in place: the items stay, with their selection; a row put
// on the tree widget by hand holds no item and is left as it is.
TEST(ConvertControls, ListViewTextsKeepItemsAndSelection) {
  auto inst = ClientInstallation("950", 936);
  TQZForm form;
  auto* view = new TListView(&form);
  view->setSelectionMode(QAbstractItemView::ExtendedSelection);
  view->Columns()->Add()->SetCaption(Q("项目"));
  // The pointers are kept to compare identities later: a converter that cleared and refilled the
  // list would produce the right texts with different items.
  TListItem* plate = view->Items()->Add(Q("钢板"), {});
  // This row sits between the two items at index 1 and has no TListItem behind it, so the
  // converter must step over it and still reach the next one.
  view->addTopLevelItem(new QTreeWidgetItem(QStringList{Q("铁钉")}));
  TListItem* nail = view->Items()->Add(Q("铁钉"), {});
  nail->SetSelected(true);
  form.QzConverter()->ConvertControls(&form, true);
  EXPECT_EQ(view->Items()->At(0), plate);
  EXPECT_EQ(plate->Caption(), Q("鋼板"));
  EXPECT_EQ(view->topLevelItem(1)->text(0), Q("铁钉"));
  // The hand-made row counts in the numbering, which puts the second real item at index 2.
  EXPECT_EQ(view->Items()->At(2), nail);
  EXPECT_EQ(nail->Caption(), Q("鐵釘"));
  // The selection must hold exactly this item: neither lost nor spread to the neighbouring rows.
  EXPECT_EQ(view->SelectedItems(), QList<TListItem*>({nail}));
}

}  // namespace
}  // namespace orv::test
