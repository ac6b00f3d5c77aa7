/*
 * Converts the texts and fonts of a form's components between simplified (GB, 936) and traditional
 * Chinese (Big5, 950), reaching them mostly by property name. The constructor takes code pages and
 * mode from the profile and loads the translation library unless the mode is 0; without it
 * ConvertControls does nothing. ConvertControls drives the rest: the root's caption and hints, the
 * shared fonts, then each owned component's fonts, texts, lists, style and class-specific parts.
 * Mode 1 converts texts to GB and mode 2 to Big5; modes 3 and 4 change fonts, styles and menus,
 * with the form caption as the one text exception.
 */
#include "orvane/ui/CodeConverter.h"

#include <QApplication>
#include <QToolTip>
#include <QWidget>
#include <string_view>

#include "orvane/config/OrvaneINI.h"
#include "orvane/ui/ComCtrls.h"
#include "orvane/ui/Font.h"
#include "orvane/ui/StdCtrls.h"
#include "ui/PropertyPath.h"
#include "ui/QtText.h"

namespace orv {

namespace {

// Modes 3 and 4 load the library and set fonts but leave texts alone, so a test for a nonzero mode
// is not enough before converting text.
bool ConvertsTexts(uint8_t mode) { return mode == 1 || mode == 2; }

QString ReadString(const QObject* component, const char* name) {
  return FindProperty(component, name).read(component).toString();
}

void WriteString(QObject* component, const char* name, const QString& value) {
  FindProperty(component, name).write(component, value);
}

// Callers check this before ReadString and WriteString, which do not test whether the property
// exists. A property of another type or a read-only one counts as absent.
bool HasStringProperty(const QObject* component, const char* name) {
  const QMetaProperty prop = FindProperty(component, name);
  return prop.isValid() && prop.metaType().id() == QMetaType::QString && prop.isWritable();
}

// Applies a process-wide font to the toolkit.
void ApplyScreenFonts() {
  // Widget fonts need a QApplication; with none, or with a plain QCoreApplication, the shared
  // fonts keep their new values but are not applied.
  if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) return;
  QToolTip::setFont(TCodeConverter::HintFont().ToQFont());
  QApplication::setFont(TCodeConverter::MenuFont().ToQFont(), "QMenu");
  QApplication::setFont(TCodeConverter::MenuFont().ToQFont(), "QMenuBar");
}

}  // namespace

TCodeConverter::TCodeConverter(QObject* owner) : QObject(owner) {
  setObjectName("QzConverter");
  ReadSettings();
  // Throws ETranslatorError when the library or one of its procedures is missing, so a form that
  // needs conversion is not created at all. In mode 0 the pointer stays null, which the public
  // conversions test for.
  if (uiConvertMode_ != 0) translator_ = std::make_unique<TTranslator>();
}

TCodeConverter::~TCodeConverter() = default;

void TCodeConverter::ReadSettings() {
  if (designType_ == TDesignType::dtClient) {
    TOrvaneIniC profile;
    sysCodePage_ = profile.SysCodePage;
    uiCodePage_ = profile.UICodePage;
    uiConvertMode_ = profile.UIConvertMode;
  } else {
    TOrvaneIniS profile;
    sysCodePage_ = profile.SysCodePage;
    uiCodePage_ = profile.UICodePage;
    uiConvertMode_ = profile.UIConvertMode;
  }
}

// Uses translator_ unchecked in modes 1 and 2; ConvertVariant and ConvertText make sure it is set
// before they call.
AnsiString TCodeConverter::ConvertBytes(uint8_t mode, const AnsiString& text) const {
  if (mode == 1) return translator_->ToGB(text);
  if (mode == 2) return translator_->ToBig5(text);
  return text;
}

// Works on a copy and keeps the array's shape and bounds. Empty and null values stay as they are,
// arrays of more than two dimensions come back unchanged, and any other converted value becomes a
// string: in mode 2 a number 5 returns as the text "5".
Variant TCodeConverter::ConvertVariant(uint8_t mode, const Variant& value) const {
  Variant result = value;
  if (mode == 0 || !translator_ || value.IsEmptyOrNull()) return result;
  if (value.IsArray()) {
    if (value.DimCount() == 1) {
      for (int i = result.LowBound(1); i <= result.HighBound(1); ++i) {
        Variant& element = result.At(i);
        // An element may itself be an array, for example a row within a list of rows, and is
        // converted by recursion.
        if (element.IsArray())
          element = ConvertVariant(mode, element);
        else if (ConvertsTexts(mode) && !element.IsEmptyOrNull())
          element = Variant(ConvertBytes(mode, element.AsString()));
      }
    } else if (value.DimCount() == 2) {
      for (int i = result.LowBound(1); i <= result.HighBound(1); ++i)
        for (int j = result.LowBound(2); j <= result.HighBound(2); ++j)
          result.At(i, j) = ConvertVariant(mode, result.At(i, j));
    }
    return result;
  }
  if (ConvertsTexts(mode)) return Variant(ConvertBytes(mode, value.AsString()));
  return result;
}

// The library works on code page bytes, so the text is encoded in the source page, converted, and
// decoded in the target page. In mode 2 "进度" becomes 936 bytes, then Big5 bytes, and is read with
// 950 as "進度". A character without a form in the target page ends up as "?".
QString TCodeConverter::ConvertText(uint8_t mode, const QString& text) const {
  if (!translator_ || text.isEmpty() || !ConvertsTexts(mode)) return text;
  const int from = mode == 2 ? 936 : 950;
  const int to = mode == 2 ? 950 : 936;
  return AnsiToQString(ConvertBytes(mode, QStringToAnsi(text, from)), to);
}

void TCodeConverter::SetFontCharset(uint8_t mode, TFont* font) {
  // Callers pass the result of a cast, which is null for a component without such a font.
  if (font == nullptr) return;
  switch (mode) {
    case 0:
    case 1:
    case 4:
      font->SetName("SimSun");
      font->SetCharset(GB2312_CHARSET);
      break;
    case 2:
    case 3:
      font->SetName("SimSun");
      font->SetCharset(CHINESEBIG5_CHARSET);
      break;
    default: break;
  }
}

// This font and the two below are made on first use and shared by the whole process, so the
// converter that ran last decides their charset for every form.
TFont& TCodeConverter::IconFont() {
  static TFont font;
  return font;
}

TFont& TCodeConverter::HintFont() {
  static TFont font;
  return font;
}

TFont& TCodeConverter::MenuFont() {
  static TFont font;
  return font;
}

void TCodeConverter::ConvertFormCaption(QObject* control) {
  // Depends on the system code page, not the UI mode: on a 950 system the caption goes to Big5
  // even in mode 1, 3 or 4, and on any other system it stays as it is.
  if (control == nullptr || sysCodePage_ != "950") return;
  if (auto* widget = qobject_cast<QWidget*>(control); widget != nullptr && widget->isWindow()) {
    widget->setWindowTitle(ConvertText(2, widget->windowTitle()));
    return;
  }
  // The first property found wins; Text is tried only where there is no writable string Caption.
  for (const char* name : {"Caption", "Text"}) {
    if (HasStringProperty(control, name)) {
      WriteString(control, name, ConvertText(2, ReadString(control, name)));
      return;
    }
  }
}

void TCodeConverter::ConvertStringProperty(QObject* component, const char* name) {
  if (!HasStringProperty(component, name)) return;
  const QString text = ReadString(component, name);
  // An empty text is not written back, which spares the component a needless change.
  if (text.isEmpty()) return;
  WriteString(component, name, ConvertValue(text));
}

// A list property of plain strings (the component library's), each line
// converted into a new list that is then assigned.
void TCodeConverter::ConvertStringListProperty(QObject* component, const char* name) {
  const QMetaProperty prop = FindProperty(component, name);
  if (!prop.isValid() || prop.metaType().id() != QMetaType::QStringList || !prop.isWritable()) return;
  QStringList converted;
  for (const QString& line : prop.read(component).toStringList()) converted << ConvertValue(line);
  prop.write(component, converted);
}

// A string list as one text; a combo box keeps its selected item.
void TCodeConverter::ConvertStrings(QObject* component, const char* name) {
  // Items and Lines come in two kinds: a plain QStringList, which is read, converted and written
  // back as a whole, or a TStrings object, which is changed in place below.
  if (FindProperty(component, name).metaType().id() == QMetaType::QStringList) {
    auto* combo = qobject_cast<QComboBox*>(component);
    const int index = combo != nullptr ? combo->currentIndex() : -1;
    const QMetaProperty prop = FindProperty(component, name);
    const QStringList lines = prop.read(component).toStringList();
    if (!lines.isEmpty() && prop.isWritable()) {
      // The temporary list joins the lines into one text and splits the result again, so the
      // library is called once and not per line.
      TStrings list;
      list.Assign(lines);
      list.SetText(ConvertValue(list.Text()));
      prop.write(component, list.Lines());
      if (combo != nullptr) combo->setCurrentIndex(index);
    }
    return;
  }
  auto* list = qobject_cast<TStrings*>(GetObjectProperty(component, name));
  if (list == nullptr) return;
  auto* combo = qobject_cast<QComboBox*>(component);
  // Read before the change, because TComboBox refills itself when its strings change and then
  // drops the selection to -1.
  const int index = combo != nullptr ? combo->currentIndex() : -1;
  const QString text = list->Text();
  if (!text.isEmpty()) list->SetText(ConvertValue(text));
  if (combo != nullptr && list->Count() > 0) combo->setCurrentIndex(index);
}

// Owner-drawn lists and combo boxes draw with the converted font.
void TCodeConverter::ConvertStyle(QObject* component) {
  if (uiConvertMode_ == 0) return;
  const std::string_view styleType = PropertyEnumName(component, "Style");
  if (styleType == "TComboBoxStyle") {
    const QMetaProperty prop = FindProperty(component, "Style");
    const int style = prop.read(component).toInt();
    auto* combo = qobject_cast<QComboBox*>(component);
    const int index = combo != nullptr ? combo->currentIndex() : -1;
    int changed = style;
    // Both drop-down styles turn into owner-drawn ones; simple and already owner-drawn styles
    // stay. In modes 1 and 2 ConvertClassStep then makes this csOwnerDrawFixed, so
    // csOwnerDrawVariable lasts only in the other modes.
    if (style == csDropDown) changed = csOwnerDrawVariable;
    if (style == csDropDownList) changed = csOwnerDrawFixed;
    if (changed != style) prop.write(component, changed);
    // Writing the style can lose the current item; it is put back only if that happened.
    if (combo != nullptr && combo->count() > 0 && combo->currentIndex() < 0) combo->setCurrentIndex(index);
  } else if (styleType == "TListBoxStyle") {
    const QMetaProperty prop = FindProperty(component, "Style");
    if (prop.read(component).toInt() == lbStandard) prop.write(component, static_cast<int>(lbOwnerDrawFixed));
  }
}

void TCodeConverter::ConvertPanels(QObject* component) {
  auto* panels = qobject_cast<TStatusPanels*>(GetObjectProperty(component, "Panels"));
  if (panels == nullptr) return;
  for (int i = 0; i < panels->Count(); ++i) ConvertStringProperty(panels->Item(i), "Text");
}

// Column captions, then per item its caption (column 0) or its sub-item
// (column c > 0); a column caption once whatever the item count.
void TCodeConverter::ConvertListView(QObject* object) {
  auto* view = qobject_cast<TListView*>(object);
  // Also covers the selection panel, whose ListView property may be missing or of another class.
  if (view == nullptr) return;
  TListColumns* columns = view->Columns();
  TListItems* items = view->Items();
  // Columns drive the loop: a view without columns has nothing converted, and sub-items beyond the
  // last column are left out.
  for (int c = 0; c < columns->Count(); ++c) {
    TListColumn* column = columns->At(c);
    if (items->Count() == 0) {
      column->SetCaption(ConvertValue(column->Caption()));
      continue;
    }
    for (int i = 0; i < items->Count(); ++i) {
      TListItem* item = items->At(i);
      // Done with the first row only; converting it per row would send an already converted
      // caption through the library again.
      if (i == 0) column->SetCaption(ConvertValue(column->Caption()));
      if (item == nullptr) continue;  // a row placed on the tree widget by hand holds no item
      if (c == 0) {
        item->SetCaption(ConvertValue(item->Caption()));
      } else if (c - 1 < item->SubItems()->Count()) {
        item->SubItems()->Put(c - 1, ConvertValue(item->SubItems()->Get(c - 1)));
      }
    }
  }
}

// The first matching class wins. Tree nodes and grid cells, which can be many and hold data, are
// converted only when deep is set.
void TCodeConverter::ConvertClassStep(QObject* component, bool deep) {
  const uint8_t mode = uiConvertMode_;
  const bool texts = ConvertsTexts(mode);
  if (qobject_cast<TListView*>(component) != nullptr) {
    if (texts) ConvertListView(component);
  } else if (auto* tabs = qobject_cast<TTabSet*>(component)) {
    if (texts) {
      // Setting the tab texts rebuilds the tabs and clears the selection, so the index is saved
      // first and restored after.
      const int index = tabs->TabIndex();
      tabs->Tabs()->SetText(ConvertValue(tabs->Tabs()->Text()));
      tabs->SetTabIndex(index);
    }
  } else if (InheritsClass(component, "TSelectPanel")) {
    // The selection panel of the component library publishes its parts.
    if (!texts) return;
    ConvertStringListProperty(component, "ChildHints");
    for (const char* words : {"BeginWords", "FinalWords"}) ConvertStringListProperty(component, words);
    ConvertStringProperty(component, "HintWord");
    ConvertListView(GetObjectProperty(component, "ListView"));
  } else if (auto* combo = qobject_cast<QComboBox*>(component)) {
    if (!texts) return;
    if (std::string_view(PropertyEnumName(component, "Style")) == "TComboBoxStyle" &&
        FindProperty(component, "Style").read(component).toInt() != csSimple)
      FindProperty(component, "Style").write(component, static_cast<int>(csOwnerDrawFixed));
    // A filled combo box with no selection gets its first item: with three items and index -1 it
    // ends at 0.
    if (combo->currentIndex() < 0 && combo->count() > 0) combo->setCurrentIndex(0);
  } else if (qobject_cast<TPopupMenu*>(component) != nullptr || qobject_cast<TMainMenu*>(component) != nullptr) {
    // Not tied to text modes: menus become owner-drawn in modes 3 and 4 too.
    if (mode != 0) component->setProperty("OwnerDraw", true);
  } else if (auto* tree = qobject_cast<TTreeView*>(component)) {
    if (!texts || !deep) return;
    TTreeNodes* nodes = tree->Items();
    // The index runs over nodes of all levels, so children are included without recursion.
    for (int i = 0; i < nodes->Count(); ++i) nodes->At(i)->SetText(ConvertValue(nodes->At(i)->Text()));
  } else if (auto* grid = qobject_cast<TStringGrid*>(component)) {
    if (!texts || !deep) return;
    for (int c = 0; c < grid->ColCount(); ++c)
      for (int r = 0; r < grid->RowCount(); ++r) grid->SetCell(c, r, ConvertValue(grid->Cell(c, r)));
  }
}

void TCodeConverter::ConvertControls(QObject* root, bool deep) {
  // In mode 0 there is no translator, so not even fonts are touched.
  if (!translator_ || root == nullptr) return;
  const uint8_t mode = uiConvertMode_;
  ConvertFormCaption(root);
  ConvertStringProperty(root, "Hint");
  ConvertStringProperty(root, "ButtonHint");
  SetFontCharset(mode, &IconFont());
  SetFontCharset(mode, &HintFont());
  SetFontCharset(mode, &MenuFont());
  // The hint window takes the new hint font the next time it shows.
  ApplyScreenFonts();

  // Lists are converted before styles and class steps, so the index that ConvertStrings restores
  // is what those later steps see.
  for (QObject* component : OwnedComponents(root)) {
    SetFontCharset(mode, qobject_cast<TFont*>(GetObjectProperty(component, "Font")));
    SetFontCharset(mode, qobject_cast<TFont*>(GetObjectProperty(component, "TitleFont")));
    ConvertStringProperty(component, "Caption");
    ConvertStringProperty(component, "Hint");
    ConvertStringProperty(component, "ButtonHint");
    ConvertStrings(component, "Items");
    ConvertStrings(component, "Lines");
    ConvertStyle(component);
    ConvertPanels(component);
    ConvertClassStep(component, deep);
  }
}

}  // namespace orv
