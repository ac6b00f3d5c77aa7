/*
 * Loads an XML language package and writes its texts onto a tree of Qt objects. The controller
 * parses the package from in-memory text or a file, owns the document and creates a reader for it.
 * The reader visits an object and the components it owns, looks up the element named after each
 * and applies that element's attributes, taking each attribute name as a property path. The reader
 * keeps a bare pointer to the document, so it must be dropped before the document is freed.
 */
#include "orvane/ui/LanguageController.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xpath.h>

#include <QComboBox>
#include <QWidget>
#include <filesystem>
#include <memory>

#include "orvane/config/OrvaneINI.h"
#include "orvane/platform/Files.h"
#include "orvane/platform/Paths.h"
#include "orvane/platform/StringList.h"
#include "orvane/platform/Text.h"
#include "orvane/ui/ComCtrls.h"
#include "ui/PropertyPath.h"
#include "ui/QtText.h"
#include "ui/XmlFile.h"

namespace orv {

// --- applying packages ------------------------------------------------------

namespace {

// An attribute path cut at ".", each segment trimmed; blank segments at the
// end do not count.
QStringList PathSegments(const QString& path) {
  // At least one segment is left even for a blank path, so ApplyAttribute can take the last one
  // without a check. "Items_0.Caption." gives "Items_0" and "Caption".
  QStringList segments;
  for (const QString& part : path.split('.')) segments << part.trimmed();
  while (segments.size() > 1 && segments.back().isEmpty()) segments.removeLast();
  return segments;
}

// "base_index": the text before the first "_" and the integer after it
// (-1 when there is no "_" or no number).
void SplitIndexed(const QString& segment, QString* base, int* index) {
  // The cut is at the first underscore and the rest must be a whole number: "Items_3" gives
  // "Items" and 3, while "Items_1_2" gives "Items" and -1, because "1_2" does not convert.
  const qsizetype underscore = segment.indexOf('_');
  *index = -1;
  if (underscore < 0) {
    *base = segment;
    return;
  }
  *base = segment.left(underscore);
  bool ok = false;
  const int value = segment.mid(underscore + 1).toInt(&ok);
  // A negative number counts as no index, which keeps -1 the only value for "none".
  if (ok && value >= 0) *index = value;
}

bool SameWord(const QString& a, const char* b) { return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0; }

// The first error a parse reports: later ones are often follow-ups.
// A warning is the reason only when nothing worse was reported (a file
// that cannot be opened is one).
// Language packages are small; a file beyond this is read only up to it.
constexpr size_t kMaxPackageBytes = 64 * 1024 * 1024;

}  // namespace

TComponentRead::TComponentRead(QObject* component, xmlNode* node) : component_(component), node_(node) {}

// Takes a position counted from 0 or an exact, case-sensitive attribute name. A position out of
// range, an unknown name or another variant type finds nothing and changes nothing.
void TComponentRead::ReadAttribute(const Variant& indexOrName) {
  if (node_ == nullptr || node_->properties == nullptr) return;
  xmlAttr* found = nullptr;
  const VarType type = indexOrName.Type();
  if (type == VarType::SmallInt || type == VarType::Integer || type == VarType::Byte) {
    int position = indexOrName.AsInteger();
    // Counts position down while walking the list; the attribute reached at 0 is the one wanted,
    // and the next step makes it negative and ends the loop.
    for (xmlAttr* a = node_->properties; a != nullptr && position >= 0; a = a->next, --position)
      if (position == 0) found = a;
  } else if (type == VarType::String) {
    const std::string name = AnsiToUtf8(indexOrName.AsString());
    for (xmlAttr* a = node_->properties; a != nullptr && found == nullptr; a = a->next)
      if (name == reinterpret_cast<const char*>(a->name)) found = a;
  }
  if (found != nullptr) ApplyAttribute(found);
}

void TComponentRead::ReadAttributes() {
  if (node_ == nullptr || node_->properties == nullptr) return;
  int count = 0;
  for (xmlAttr* a = node_->properties; a != nullptr; a = a->next) ++count;
  // Applies in document order, so where two attributes reach the same property the later one wins.
  for (int i = 0; i < count; ++i) ReadAttribute(Variant(static_cast<int32_t>(i)));
}

void TComponentRead::ApplyAttribute(xmlAttr* attribute) {
  QObject* const component = component_;
  if (component == nullptr || attribute == nullptr) return;
  const QString path = QString::fromUtf8(reinterpret_cast<const char*>(attribute->name));
  // The text passes through the system code page and is turned back into Unicode when it is
  // written, so a character that page lacks shows up as "?".
  const Variant value(GetAttributeText(reinterpret_cast<xmlNode*>(attribute)));
  QObject* target = component;

  QStringList segments = PathSegments(path);
  QString finalSegment = segments.takeLast();
  for (const QString& segment : segments) {
    if (target == nullptr) return;
    if (!segment.contains('_')) {
      target = GetObjectProperty(target, segment.toStdString());
      continue;
    }
    QString base;
    int index = -1;
    SplitIndexed(segment, &base, &index);
    // Only Items and Columns may carry an index in the middle of a path. Anything else ends the
    // walk, with the name before the underscore as the property to set and later segments ignored.
    if (index < 0 || !(SameWord(base, "Items") || SameWord(base, "Columns"))) {
      finalSegment = base;
      break;
    }
    if (auto* collection = qobject_cast<TCollection*>(target)) {
      if (index < collection->Count()) target = collection->Item(index);
    } else if (auto* view = qobject_cast<TListView*>(target)) {
      if (SameWord(base, "Columns")) {
        if (index < view->Columns()->Count()) target = view->Columns()->At(index);
      } else if (index < view->Items()->Count()) {
        target = view->Items()->At(index);
      }
    } else if (qobject_cast<TListItems*>(target) != nullptr) {
      // a list view's item collection stays
    } else if (auto* tree = qobject_cast<TTreeView*>(target); tree != nullptr && SameWord(base, "Items")) {
      if (index < tree->Items()->Count()) target = tree->Items()->At(index);
    } else {
      // Other objects have no indexed children here, so the number is dropped and the plain
      // property is followed.
      target = GetObjectProperty(target, base.toStdString());
    }
  }
  if (target == nullptr) return;

  QString name;
  int index = -1;
  SplitIndexed(finalSegment, &name, &index);
  if (!finalSegment.contains('_')) name = finalSegment;
  // A one-segment path such as "Items_2" on a combo box has not reached its list yet, so the
  // property Items is fetched here. In a longer path the walk has already arrived at the list.
  if (target == component && index >= 0) target = GetObjectProperty(component, name.toStdString());
  if (target == nullptr) return;

  if (auto* list = qobject_cast<TStrings*>(target)) {
    // Without an index there is no telling which line is meant, so the list stays as it is.
    if (index < 0) return;
    QStringList lines = list->Lines();
    while (lines.size() <= index) lines.append(QString());
    lines[index] = AnsiToQString(value.AsString());
    // Replaces the whole list, which makes a TComboBox lose its selection; the combo box readers
    // put it back afterwards.
    list->Assign(lines);
  } else if (auto* item = qobject_cast<TListItem*>(target); item != nullptr && SameWord(name, "Caption")) {
    item->SetCaption(AnsiToQString(value.AsString()));
  } else if (auto* node = qobject_cast<TTreeNode*>(target); node != nullptr && SameWord(name, "Text")) {
    node->SetText(AnsiToQString(value.AsString()));
  } else {
    TrySetPropertyPath(target, name.toStdString(), value);
  }
}

// Translating the items reassigns them and clears the selection, so the index is saved first and
// restored at the end. A saved -1 restores "nothing selected".
void TCustomComboBoxRead::ReadAttributes() {
  auto* combo = qobject_cast<QComboBox*>(Component());
  const int index = combo != nullptr ? combo->currentIndex() : -1;
  TComponentRead::ReadAttributes();
  if (combo != nullptr) combo->setCurrentIndex(index);
}

void TwwDBCustomComboBoxRead::ReadAttributes() {
  QObject* combo = Component();
  // Read by property name, as this control is not known here by its C++ type. An invalid value
  // means there is no such property, and the restore is skipped.
  const QVariant index = combo != nullptr ? combo->property("ItemIndex") : QVariant();
  TComponentRead::ReadAttributes();
  if (combo != nullptr && index.isValid()) combo->setProperty("ItemIndex", index);
}

std::shared_ptr<ILangRead> TReaderFactory::CreateComponentReader(QObject* component, xmlNode* node) {
  // Tested before QComboBox, so a control that meets both tests gets this reader.
  if (InheritsClass(component, "TwwDBCustomComboBox"))
    return std::make_shared<TwwDBCustomComboBoxRead>(component, node);
  if (qobject_cast<QComboBox*>(component) != nullptr) return std::make_shared<TCustomComboBoxRead>(component, node);
  return std::make_shared<TComponentRead>(component, node);
}

TLangReader::TLangReader(xmlDoc* document) : document_(document) {}

// Copies the lines, so later changes to the list do not reach the reader until this is called
// again. Null empties the exclusions.
void TLangReader::SetExcludeControls(const TStrings* list) {
  exclude_.clear();
  if (list != nullptr) exclude_ = list->Lines();
}

bool TLangReader::IsExcluded(const QString& name) const {
  const QString wanted = name.trimmed();
  for (const QString& entry : exclude_)
    if (entry.trimmed().compare(wanted, Qt::CaseInsensitive) == 0) return true;
  return false;
}

// Finds the element at any depth and returns the first match, or null. Element names are
// case-sensitive, so the object name must match exactly, unlike in the exclusion list.
xmlNode* TLangReader::FindComponentNode(const QString& name) const {
  if (document_ == nullptr) return nullptr;
  // The name becomes an XPath expression: only a valid element name may.
  const std::string element = name.toStdString();
  if (element.empty() || xmlValidateNCName(reinterpret_cast<const xmlChar*>(element.c_str()), 0) != 0) return nullptr;
  TXmlQuiet quiet;
  std::unique_ptr<xmlXPathContext, XPathContextFree> ctx(xmlXPathNewContext(document_));
  if (!ctx) return nullptr;
  const std::string expr = "//" + element;
  std::unique_ptr<xmlXPathObject, XPathObjectFree> result(
      xmlXPathEvalExpression(reinterpret_cast<const xmlChar*>(expr.c_str()), ctx.get()));
  if (!result || result->type != XPATH_NODESET || result->nodesetval == nullptr || result->nodesetval->nodeNr == 0)
    return nullptr;
  // The node belongs to the document and not to the XPath result, so it stays valid after the
  // result is freed, until the document goes.
  return result->nodesetval->nodeTab[0];
}

// If reading the attributes throws, AfterLoadComponent is not called.
void TLangReader::Apply(QObject* component, xmlNode* node) {
  if (BeforeLoadComponent) BeforeLoadComponent(component, node);
  TReaderFactory::CreateComponentReader(component, node)->ReadAttributes();
  if (AfterLoadComponent) AfterLoadComponent(component, node);
}

// A form: a window that is no popup (a popup menu is a window to Qt).
static bool IsForm(const QObject* component) {
  const auto* widget = qobject_cast<const QWidget*>(component);
  if (widget == nullptr || !widget->isWindow()) return false;
  const Qt::WindowType type = widget->windowType();
  return type != Qt::Popup && type != Qt::ToolTip && type != Qt::SplashScreen;
}

void TLangReader::LoadComponent(QObject* component) {
  // Only the outermost call starts a new set. The nested calls made by LoadOnce share it, so one
  // load handles an object once, while a later load handles it again.
  if (depth_ == 0) loaded_.clear();
  ++depth_;
  try {
    LoadOnce(component);
  } catch (...) {
    // Without this step depth_ would stay above 0 after an exception, and the next load would skip
    // the objects already in the set.
    --depth_;
    throw;
  }
  --depth_;
}

void TLangReader::LoadOnce(QObject* component) {
  if (component == nullptr || loaded_.contains(component)) return;
  // Entered before its owned components are visited, so a cycle of ownership ends here.
  loaded_.insert(component);
  // The root element goes first; an element carrying the form's own name is applied after it and
  // overrides the same properties.
  if (IsForm(component) && document_ != nullptr) {
    if (xmlNode* root = xmlDocGetRootElement(document_)) Apply(component, root);
  }
  const QString name = component->objectName();
  // Exclusion covers only the object's own element: a form still gets the root element, and owned
  // components are visited either way.
  if (!name.isEmpty() && !IsExcluded(name)) {
    if (xmlNode* node = FindComponentNode(name)) Apply(component, node);
  }
  for (QObject* owned : OwnedComponents(component)) LoadComponent(owned);
}

// --- the controller ---------------------------------------------------------

TLanguageController::TLanguageController(QObject* owner)
    : QObject(owner), xmlText_(std::make_unique<TStrings>()), exclude_(std::make_unique<TStrings>()) {
  connect(xmlText_.get(), &TStrings::Changed, this, [this] { XmlChanged(); });
  // The reader has its own copy of the exclusions, so an open one must be told of each change.
  connect(exclude_.get(), &TStrings::Changed, this, [this] {
    if (reader_) reader_->SetExcludeControls(exclude_.get());
  });
}

TLanguageController::~TLanguageController() {
  // The reader goes first because it points into the document.
  reader_.reset();
  DropDocument();
}

bool TLanguageController::Active() const { return document_ != nullptr && xmlDocGetRootElement(document_) != nullptr; }

void TLanguageController::SetActive(bool active) {
  if (loading_) {
    // While properties are still being loaded the request is only noted, as the file name or text
    // may not be set yet; Loaded carries it out.
    streamedActive_ = active;
    return;
  }
  if (active == Active()) return;
  if (active)
    Open();
  else
    Close();
}

void TLanguageController::Loaded() {
  // Must be cleared first, or SetActive would only note the request again.
  loading_ = false;
  if (streamedActive_) SetActive(true);
}

void TLanguageController::DropDocument() {
  if (document_ != nullptr) xmlFreeDoc(document_);
  document_ = nullptr;
}

// Replaces any open document. In-memory text takes precedence over the file name. On failure it
// throws with no document and no reader left, so Active is false and AfterOpen is not called.
void TLanguageController::Open() {
  // Runs before the source is chosen, so a handler can still set the text or the file name.
  if (BeforeOpen) BeforeOpen(this);
  reader_.reset();
  DropDocument();
  // libxml2 says nothing on standard error; its first error is the reason.
  TXmlQuiet errors;
  // Keeps libxml2 from fetching anything over the network during the parse.
  const int options = XML_PARSE_NONET;
  xmlDoc* doc = nullptr;
  std::string content;
  if (xmlText_->Count() > 0) {
    // The in-memory package is Unicode text already, whatever its declaration says.
    const std::string text = xmlText_->Text().toStdString();
    doc = xmlReadMemory(text.data(), static_cast<int>(text.size()), "XmlText", "UTF-8", options | XML_PARSE_IGNORE_ENC);
  } else if (fileName_.empty() || (std::filesystem::exists(fileName_) && !FileExists(fileName_))) {
    // No name, or something that is no regular file (a FIFO would block the parse).
    throw LanguageControllerError("Cannot Find File " + fileName_ + "!");
  } else if (ReadRegularFile(fileName_, kMaxPackageBytes, content)) {
    // No encoding is passed, so the file's own declaration decides, unlike for the in-memory text.
    doc = xmlReadMemory(content.data(), static_cast<int>(content.size()), fileName_.c_str(), nullptr, options);
  } else {
    doc = xmlReadFile(fileName_.c_str(), nullptr, options);  // missing: libxml2 names the reason
  }
  // A recorded error rejects the package even when libxml2 still returned a tree. That tree is
  // freed here, since document_ does not own it yet.
  if (doc == nullptr || !errors.FirstError().empty()) {
    if (doc != nullptr) xmlFreeDoc(doc);
    const std::string reason = errors.Reason();
    throw LanguageControllerError(reason.empty() ? "Document is empty" : reason);
  }
  document_ = doc;
  reader_ = std::make_unique<TLangReader>(document_);
  reader_->SetExcludeControls(exclude_.get());
  // The handlers are copied at this point; assigning new ones to the controller takes effect with
  // the next Open.
  reader_->BeforeLoadComponent = BeforeLoadComponent;
  reader_->AfterLoadComponent = AfterLoadComponent;
  if (AfterOpen) AfterOpen(this);
}

void TLanguageController::Close() {
  // Handlers still find the document and reader here; AfterClose runs when both are gone.
  if (BeforeClose) BeforeClose(this);
  reader_.reset();
  DropDocument();
  if (AfterClose) AfterClose(this);
}

void TLanguageController::SetFileName(const AnsiString& name) {
  if (name == fileName_) return;
  fileName_ = name;
  {
    // Blocked so that clearing the text does not run XmlChanged; the package is closed once,
    // below.
    const QSignalBlocker block(xmlText_.get());
    xmlText_->Clear();
  }
  SetActive(false);
}

void TLanguageController::XmlChanged() {
  if (loading_) return;
  // Text in memory takes over from the file. The name is cleared directly because SetFileName
  // would empty the text that was just set.
  if (xmlText_->Count() > 0) fileName_.clear();
  SetActive(false);
}

void TLanguageController::SetExcludeControls(const TStrings* list) {
  // The reader is not touched here: the list's Changed signal, connected in the constructor,
  // passes the new lines on.
  exclude_->Assign(list != nullptr ? list->Lines() : QStringList());
}

TLangReader& TLanguageController::Reader() const {
  // The reference is good only until the package is closed or reopened, as both destroy the
  // reader.
  if (!Active() || !reader_) throw LanguageControllerError("No active LanguageController!");
  return *reader_;
}

TQzLangController::TQzLangController(QObject* owner) : TLanguageController(owner) { setObjectName("LangController"); }

void TQzLangController::SetLangPackageName(const AnsiString& name) {
  if (name == packageName_) return;
  packageName_ = name;
  // With UI code page 936, a package name leads to its .Lng file in the CHS folder under
  // MultiLanguage. When GetLangPath finds no folder it returns an empty path and the bare file
  // name is used. The package is not opened here.
  SetFileName(GetLangPath(designType_) + name + ".Lng");
}

}  // namespace orv
