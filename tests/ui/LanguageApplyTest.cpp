// Applying a package to live widgets: the controller's states and errors,
// the reader's walk, the property-path grammar.
#include <gtest/gtest.h>

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <QWidget>
#include <fstream>

#include "orvane/platform/Text.h"
#include "orvane/ui/ComCtrls.h"
#include "orvane/ui/LanguageController.h"
#include "orvane/ui/QZForm.h"
#include "orvane/ui/StdCtrls.h"
#include "tests/ui/LangFiles.h"
#include "tests/ui/QtEnvironment.h"
#include "tests/ui/UiFixtures.h"
#include "ui/PropertyPath.h"

namespace orv::test {
namespace {

QString Q(const char* utf8) { return QString::fromUtf8(utf8); }

// A window with a panel that owns a label, and one control of each kind.
struct Window {
  // The object names set here are what the package elements are matched against, and the starting
  // contents decide what an indexed path such as Items_5 or Columns_9 finds.
  Window() {
    form.setObjectName("frmTest");
    panel = new QWidget(&form);
    panel->setObjectName("Panel1");
    inner = new TLabel(panel);
    inner->setObjectName("Inner");
    label = new TLabel(&form);
    label->setObjectName("Label1");
    combo = new TComboBox(&form);
    combo->setObjectName("Combo1");
    combo->Items()->SetText("a\r\nb\r\n");
    combo->SetItemIndex(1);
    list = new TListBox(&form);
    list->setObjectName("List1");
    list->Items()->SetText("0\r\n1\r\n2\r\n");
    memo = new TMemo(&form);
    memo->setObjectName("Memo1");
    view = new TListView(&form);
    view->setObjectName("View1");
    for (int i = 0; i < 3; ++i) view->Columns()->Add();
    view->Items()->Add();
    tree = new TTreeView(&form);
    tree->setObjectName("Tree1");
    // One top-level node with five children gives six nodes, so Items_4 in PropertyPaths finds
    // something only when children are counted along with the root.
    TTreeNode* root = tree->Items()->Add(nullptr, "r");
    for (int i = 0; i < 5; ++i) tree->Items()->Add(root, "n");
    bar = new TStatusBar(&form);
    bar->setObjectName("Bar1");
    bar->Panels()->Add();
  }
  // Runs one whole pass with a controller of its own, which is gone on return, so the tests see
  // just what was left in the widgets. Exclusions and text come before activation, and Reader()
  // throws unless the controller is active.
  void Apply(const std::string& xml, const QStringList& exclude = {}) {
    TLanguageController controller;
    controller.ExcludeControls()->Assign(exclude);
    controller.XmlText()->SetText(QString::fromStdString(xml));
    controller.SetActive(true);
    controller.Reader().LoadComponent(&form);
  }
  // Owns the widgets below through Qt's parent links, directly or by way of panel; the pointers
  // are for access only and must not be deleted.
  TQZForm form;
  QWidget* panel;
  TLabel* inner;
  TLabel* label;
  TComboBox* combo;
  TListBox* list;
  TMemo* memo;
  TListView* view;
  TTreeView* tree;
  TStatusBar* bar;
};

class Apply : public ::testing::Test {
 protected:
  std::unique_ptr<Installation> inst = ClientInstallation("936");
};

TEST_F(Apply, PropertyPaths) {
  Window w;
  // Elements are found by name at whatever depth they stand: Label1 sits inside Deep, while Inner
  // stands directly under Root although the panel owns that label. The document element is called
  // Root, not frmTest, and its attributes still reach the form. Of the two Label1 elements the
  // first in document order counts.
  w.Apply(
      "<Root Caption=\"form caption\" Color=\"clRed\">"
      " <Deep><Label1 Caption=\"label\" Font.Name=\"Tahoma\" Font.Style=\"[fsBold]\" Color=\"clBlue\"/></Deep>"
      " <Combo1 Items_5=\"five\"/>"
      " <List1 Items_2=\"two\"/>"
      " <Memo1 Lines_0=\"first\"/>"
      " <View1 Columns_1.Caption=\"second column\" Items_0.Caption=\"first item\" Columns_9.Caption=\"own\"/>"
      " <Tree1 Items_4.Text=\"fifth node\"/>"
      " <Bar1 Panels.Items_0.Text=\"panel\"/>"
      " <Inner Caption=\"inner\"/>"
      " <Label1 Caption=\"second element: not used\"/>"
      "</Root>");
  EXPECT_EQ(w.form.Caption(), "form caption");
  EXPECT_EQ(w.form.Color(), clRed);
  EXPECT_EQ(w.label->Caption(), "label");
  EXPECT_EQ(w.label->Font()->Name(), "Tahoma");
  EXPECT_EQ(w.label->Font()->Style(), TFontStyles(fsBold));
  EXPECT_EQ(w.label->Color(), clBlue);
  // The list held two strings, so writing index 5 fills positions 2 to 4 with empty ones and makes
  // six in all.
  EXPECT_EQ(w.combo->Items()->Lines(), QStringList({"a", "b", "", "", "", "five"}));
  EXPECT_EQ(w.combo->ItemIndex(), 1);  // the selected item is kept
  EXPECT_EQ(w.list->Items()->Lines(), QStringList({"0", "1", "two"}));
  EXPECT_EQ(w.memo->Lines()->Lines(), QStringList({"first"}));
  EXPECT_EQ(w.view->Columns()->At(1)->Caption(), "second column");
  EXPECT_EQ(w.view->Items()->At(0)->Caption(), "first item");
  EXPECT_EQ(w.view->Caption(), "own");  // column 9 does not exist: the view's own caption
  EXPECT_EQ(w.tree->Items()->At(4)->Text(), "fifth node");
  EXPECT_EQ(w.bar->Panels()->At(0)->Text(), "panel");
  EXPECT_EQ(w.inner->Caption(), "inner");  // owned by the panel, found by the walk
}

// Items_N of a collection takes item N; the document element applies to the
// form alone (a popup menu the form owns is a window to Qt, not a form);
// Left, Top, Width and Height move and size a control; a control inside a
// container is reached once.
TEST_F(Apply, CollectionItemsHeaderElementAndBounds) {
  Window w;
  w.bar->Panels()->Add();
  w.bar->Panels()->Add();
  auto* menu = new TPopupMenu(&w.form);
  menu->setObjectName("Menu1");
  menu->setToolTip("menu tip");
  int loads = 0;
  TLanguageController controller;
  controller.XmlText()->SetText(
      "<Root toolTip=\"form tip\" Width=\"333\">"
      " <Bar1 Panels.Items_2.Text=\"third\" Panels.Items_1.Text=\"second\"/>"
      " <Label1 Left=\"40\" Top=\"7\" Width=\"120\" Height=\"19\"/>"
      " <Inner Left=\"3\" Caption=\"inner\"/>"
      " <Combo1 Width=\"wide\"/>"
      "</Root>");
  controller.SetActive(true);
  controller.Reader().BeforeLoadComponent = [&](QObject* c, xmlNode*) {
    if (c == w.inner) ++loads;
  };
  controller.Reader().LoadComponent(&w.form);
  EXPECT_EQ(w.bar->Panels()->At(0)->Text(), "");
  EXPECT_EQ(w.bar->Panels()->At(1)->Text(), "second");
  EXPECT_EQ(w.bar->Panels()->At(2)->Text(), "third");
  EXPECT_EQ(w.form.toolTip(), "form tip");
  EXPECT_EQ(w.form.width(), 333);
  EXPECT_EQ(menu->toolTip(), "menu tip");
  EXPECT_EQ(w.label->geometry(), QRect(40, 7, 120, 19));
  EXPECT_EQ(w.inner->x(), 3);
  EXPECT_EQ(w.inner->Caption(), "inner");
  EXPECT_EQ(loads, 1);
  const int comboWidth = w.combo->width();
  EXPECT_FALSE(TrySetPropertyPath(w.combo, "Width", Variant("wide")));  // a value that is no number
  EXPECT_EQ(w.combo->width(), comboWidth);
}

TEST_F(Apply, PathsThatDoNotResolveAreSkipped) {
  Window w;
  w.label->SetCaption("kept");
  // The bad attributes fail in different ways: an unknown object, an unknown sub-property, an
  // index on a widget without a list, a suffix or a value that is no number, a list without an
  // index. Font.Size stands after the label's bad ones and is still applied, blanks around 12
  // ignored, so one failure does not end the element.
  w.Apply(
      "<Root><Label1 Nothing.Caption=\"x\" Font.Nothing=\"x\" Items_1=\"x\" Nothing_x=\"y\" Font.Height=\"tall\""
      " Font.Size=\" 12 \"/><List1 Items=\"x\" Items_x=\"y\"/></Root>");
  // An unknown first step must not fall back to the label's own Caption, unlike Columns_9.Caption
  // on the list view in PropertyPaths, where the collection is known and just the index is
  // missing.
  EXPECT_EQ(w.label->Caption(), "kept");
  EXPECT_EQ(w.label->Font()->Size(), 12);
  EXPECT_EQ(w.list->Items()->Lines(), QStringList({"0", "1", "2"}));
}

TEST_F(Apply, ExcludedNamesAndEmptyElements) {
  Window w;
  w.panel->setToolTip("tip");
  w.Apply("<Root><Panel1 toolTip=\"changed\"/><Inner Caption=\"inner\"/><Label1/></Root>", {" panel1 "});
  EXPECT_EQ(w.panel->toolTip(), "tip");    // excluded: not looked up
  EXPECT_EQ(w.inner->Caption(), "inner");  // but what it owns still is
  EXPECT_EQ(w.label->Caption(), "");       // no attributes: nothing changes
}

TEST_F(Apply, PackageTextsInTheDeclaredEncoding) {
  // WritePackage stores the text as code page 936 bytes, so the caption comes out right only if
  // the parser follows the declaration instead of assuming UTF-8.
  WritePackage(inst->Dir() / "p.Lng", "GB2312", "<R><Label1 Caption=\"批处理\"/></R>");
  Window w;
  TLanguageController controller;
  controller.SetFileName((inst->Dir() / "p.Lng").string());
  controller.SetActive(true);
  controller.Reader().LoadComponent(&w.form);
  EXPECT_EQ(w.label->Caption(), Q("批处理"));
}

TEST_F(Apply, ControllerStatesAndErrors) {
  TLanguageController controller;
  EXPECT_FALSE(controller.Active());
  try {
    controller.Reader();
    FAIL();
  } catch (const LanguageControllerError& e) {
    EXPECT_STREQ(e.what(), "No active LanguageController!");
  }
  try {
    controller.SetActive(true);
    FAIL();
  } catch (const LanguageControllerError& e) {
    EXPECT_STREQ(e.what(), "Cannot Find File !");
  }
  struct Case {
    const char* name;
    std::string content;  // nullopt-like: empty means no file
    const char* reason;   // part of the parser's reason
  };
  const Case kCases[] = {
      {"missing.Lng", "", "failed to load"},
      {"bad.Lng", "<R><A></R>", "mismatch"},
      {"empty.Lng", " ", "Start tag expected"},
  };
  // One controller goes through all rows, so a failed open must leave it usable for the next file
  // name.
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const auto file = inst->Dir() / c.name;
    // The single blank of empty.Lng is not an empty string, so that file is written and fails in
    // the parser; only missing.Lng has no file.
    if (!c.content.empty()) std::ofstream(file) << c.content;
    controller.SetFileName(file.string());
    try {
      controller.SetActive(true);
      FAIL() << "opened";
    } catch (const LanguageControllerError& e) {
      EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << e.what();
    }
    EXPECT_FALSE(controller.Active());
  }
}

TEST_F(Apply, EventsAndPackageNames) {
  WritePackage(inst->Dir() / "MultiLanguage" / "CHS" / "TfrmStatus.Lng", "UTF-8", "<R><Label1 Caption=\"x\"/></R>");
  TQzLangController controller;
  QStringList events;
  controller.BeforeOpen = [&](QObject*) { events << "BeforeOpen"; };
  controller.AfterOpen = [&](QObject*) { events << "AfterOpen"; };
  controller.BeforeClose = [&](QObject*) { events << "BeforeClose"; };
  controller.AfterClose = [&](QObject*) { events << "AfterClose"; };
  controller.BeforeLoadComponent = [&](QObject* c, xmlNode*) { events << "Before:" + c->objectName(); };
  controller.SetLangPackageName("TfrmStatus");
  EXPECT_EQ(controller.FileName(), (inst->Dir() / "MultiLanguage" / "CHS" / "TfrmStatus.Lng").string());
  controller.SetActive(true);
  // Events assigned now do not reach the open reader.
  controller.AfterLoadComponent = [&](QObject*, xmlNode*) { events << "After"; };
  QWidget owner;
  TLabel label(&owner);
  label.setObjectName("Label1");
  controller.Reader().LoadComponent(&label);
  EXPECT_EQ(label.Caption(), "x");
  controller.SetLangPackageName("TfrmStatus");  // the same name: stays open
  EXPECT_TRUE(controller.Active());
  controller.SetLangPackageName("TQZForm");  // another: closed
  EXPECT_FALSE(controller.Active());
  // The comparison is exact, so it also proves that setting the same name again raised no close
  // events and that the late AfterLoadComponent handler stayed silent.
  EXPECT_EQ(events, QStringList({"BeforeOpen", "AfterOpen", "Before:Label1", "BeforeClose", "AfterClose"}));

  // The folder is taken when the name is set.
  controller.SetDesignType(TDesignType::dtServer);
  EXPECT_EQ(controller.FileName(), (inst->Dir() / "MultiLanguage" / "CHS" / "TQZForm.Lng").string());
}

TEST_F(Apply, InMemoryTextAndDesignLoading) {
  TLanguageController controller;
  controller.SetFileName("/nowhere/x.Lng");
  controller.BeginLoading();
  controller.SetActive(true);  // waits for the design to be applied
  EXPECT_TRUE(controller.StreamedActive());
  EXPECT_FALSE(controller.Active());
  controller.XmlText()->SetText("<R Caption=\"m\"/>");
  EXPECT_EQ(controller.FileName(), "/nowhere/x.Lng");  // ignored while loading
  // Carries out the activation held back since BeginLoading. The package opens although FileName
  // is still set, so the text takes precedence over the file.
  controller.Loaded();
  EXPECT_TRUE(controller.Active());

  controller.XmlText()->SetText("<R Caption=\"n\"/>");  // a new text closes the package
  EXPECT_FALSE(controller.Active());
  EXPECT_EQ(controller.FileName(), "");
  controller.SetActive(true);
  TQZForm form;
  controller.Reader().LoadComponent(&form);
  EXPECT_EQ(form.Caption(), "n");
  // Text and file replace each other outside loading: a new text cleared FileName above, and a new
  // file name empties the text here.
  controller.SetFileName("/nowhere/y.Lng");
  EXPECT_EQ(controller.XmlText()->Count(), 0);
}

TEST(LangReader, LookupByNameAndExclusion) {
  const std::string xml = "<R><A x=\"1\"/><B><A x=\"2\"/></B></R>";
  xmlDoc* doc = xmlReadMemory(xml.data(), static_cast<int>(xml.size()), "m", "UTF-8", XML_PARSE_NONET);
  ASSERT_NE(doc, nullptr);
  // The document stays the test's own: it is freed below while reader is still in scope, so the
  // reader must neither free it nor touch it on destruction.
  TLangReader reader(doc);
  xmlNode* a = reader.FindComponentNode("A");
  ASSERT_NE(a, nullptr);
  xmlChar* x = xmlGetProp(a, BAD_CAST "x");
  EXPECT_STREQ(reinterpret_cast<const char*>(x), "1");
  xmlFree(x);
  EXPECT_EQ(reader.FindComponentNode("C"), nullptr);
  // Read as XPath, A|B, //A and * would match elements of this document; null for each shows that
  // a name is not evaluated as an expression.
  for (const char* name : {"", "A|B", "//A", "A[1]", "*"}) EXPECT_EQ(reader.FindComponentNode(name), nullptr) << name;
  TStrings exclude;
  exclude.SetText(" Edit1 \r\nLABEL2\r\n");
  reader.SetExcludeControls(&exclude);
  EXPECT_TRUE(reader.IsExcluded("edit1"));
  EXPECT_TRUE(reader.IsExcluded(" Label2"));
  EXPECT_FALSE(reader.IsExcluded("Edit"));
  reader.SetExcludeControls(nullptr);
  EXPECT_FALSE(reader.IsExcluded("Edit1"));
  xmlFreeDoc(doc);
}

TEST(ComponentRead, AttributeByPositionOrName) {
  const std::string xml = "<Label1 Caption=\"c\" Hint=\"h\"/>";
  xmlDoc* doc = xmlReadMemory(xml.data(), static_cast<int>(xml.size()), "m", "UTF-8", XML_PARSE_NONET);
  QWidget owner;
  TLabel label(&owner);
  auto reader = TReaderFactory::CreateComponentReader(&label, xmlDocGetRootElement(doc));
  reader->ReadAttribute(Variant(static_cast<int32_t>(1)));
  EXPECT_EQ(label.Hint(), "h");
  EXPECT_EQ(label.Caption(), "");
  reader->ReadAttribute(Variant(1.0));  // neither a position nor a name
  reader->ReadAttribute(Variant(static_cast<int32_t>(7)));
  EXPECT_EQ(label.Caption(), "");
  reader->ReadAttribute(Variant("Caption"));
  EXPECT_EQ(label.Caption(), "c");
  TComboBox combo(&owner);
  EXPECT_NE(dynamic_cast<TCustomComboBoxRead*>(TReaderFactory::CreateComponentReader(&combo, nullptr).get()), nullptr);
  EXPECT_EQ(dynamic_cast<TCustomComboBoxRead*>(TReaderFactory::CreateComponentReader(&label, nullptr).get()), nullptr);
  xmlFreeDoc(doc);
}

}  // namespace
}  // namespace orv::test
