#include "ui/PropertyPath.h"

#include <QColor>
#include <QFrame>
#include <QMetaEnum>
#include <QStringList>
#include <QWidget>
#include <algorithm>
#include <cstring>
#include <string>

#include "orvane/platform/Text.h"
#include "orvane/ui/UiTypes.h"
#include "ui/QtText.h"

namespace orv {

namespace {

bool SameName(const char* a, std::string_view b) { return std::strlen(a) == b.size() && SameText(a, b); }

// Enumerations whose values are integers that also have identifiers.
bool IsIdentMapped(const QMetaEnum& e) {
  // Numbers without an identifier are legal for these, so ToPropertyValue falls back to the
  // integer value where other enumerations reject an unknown name.
  const char* name = e.name();
  return std::strcmp(name, "TColor") == 0 || std::strcmp(name, "TCursor") == 0 ||
         std::strcmp(name, "TFontCharset") == 0;
}

bool IsIntegerVariant(const Variant& v) {
  return v.Type() == VarType::SmallInt || v.Type() == VarType::Integer || v.Type() == VarType::Byte;
}

// An enumeration name or a set "[a,b]" as the enumeration's integer value.
int EnumFromText(const QMetaEnum& e, const AnsiString& raw) {
  std::string text = Trim(raw);
  bool ok = false;
  int result = 0;
  if (e.isFlag()) {
    // A set "[a, b]" is rewritten as "a|b", the form Qt parses. "[]" and a blank text both mean
    // the empty set, 0. The brackets are optional.
    if (!text.empty() && text.front() == '[' && text.back() == ']') text = text.substr(1, text.size() - 2);
    QStringList keys;
    for (const QString& part : QString::fromStdString(text).split(',', Qt::SkipEmptyParts)) {
      const QString key = part.trimmed();
      if (!key.isEmpty()) keys << key;
    }
    if (keys.isEmpty()) return 0;
    result = e.keysToValue(keys.join('|').toLatin1().constData(), &ok);
  } else {
    // Qt matches this name exactly, including case.
    result = e.keyToValue(text.c_str(), &ok);
  }
  if (!ok) throw EPropertyError("Invalid property value '" + text + "'");
  return result;
}

QVariant ToPropertyValue(const QObject* instance, const QMetaProperty& prop, const Variant& value) {
  const QMetaEnum e = PropertyEnum(instance, prop);
  if (e.isValid()) {
    if (IsIdentMapped(e)) {
      int mapped = 0;
      if (value.Type() == VarType::String && IdentToInt(e, Trim(value.AsString()), &mapped)) return QVariant(mapped);
      return QVariant(value.AsInteger());
    }
    if (IsIntegerVariant(value)) return QVariant(value.AsInteger());
    return QVariant(EnumFromText(e, value.AsString()));
  }
  switch (prop.metaType().id()) {
    case QMetaType::QString: return QVariant(AnsiToQString(value.AsString()));
    case QMetaType::QByteArray: {
      const AnsiString text = value.AsString();
      return QVariant(QByteArray(text.data(), static_cast<qsizetype>(text.size())));
    }
    case QMetaType::QStringList: return QVariant(AnsiToQString(value.AsString()).split("\r\n"));
    case QMetaType::Bool: return QVariant(value.AsBoolean());
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::UInt:
    case QMetaType::Char:
    case QMetaType::UChar:
    case QMetaType::Long:
    case QMetaType::LongLong: return QVariant(value.AsInteger());
    case QMetaType::Double:
    case QMetaType::Float: return QVariant(value.AsDouble());
    case QMetaType::QColor: {
      int colour = 0;
      QMetaEnum e = QMetaEnum::fromType<TColor>();
      if (!(value.Type() == VarType::String && IdentToInt(e, Trim(value.AsString()), &colour)))
        colour = value.AsInteger();
      return QVariant(ColorToQColor(colour));
    }
    default: break;
  }
  if (prop.metaType().flags() & QMetaType::PointerToQObject)
    throw EPropertyError(std::string("Property ") + prop.name() + " takes an object");
  return QVariant(AnsiToQString(value.AsString()));
}

}  // namespace

QMetaEnum PropertyEnum(const QObject* instance, const QMetaProperty& prop) {
  if (!prop.isValid()) return {};
  if (prop.isEnumType()) return prop.enumerator();
  if (instance == nullptr) return {};
  const QMetaObject* meta = instance->metaObject();
  // For TFont's int property Charset this finds "enum:Charset" with the value "TFontCharset",
  // which is then looked up among the enumerations of the namespace. The key is built from the
  // declared property name, so both must be spelled alike.
  const int info = meta->indexOfClassInfo((std::string("enum:") + prop.name()).c_str());
  if (info < 0) return {};
  const char* type = meta->classInfo(info).value();
  const QMetaObject& types = orv::staticMetaObject;
  if (const int index = types.indexOfEnumerator(type); index >= 0) return types.enumerator(index);
  // An enumeration of the component's own class (the component library's).
  const int own = meta->indexOfEnumerator(type);
  return own < 0 ? QMetaEnum() : meta->enumerator(own);
}

const char* PropertyEnumName(const QObject* instance, std::string_view name) {
  const QMetaEnum e = PropertyEnum(instance, FindProperty(instance, name));
  return e.isValid() ? e.name() : "";
}

// The output is left untouched when nothing matches. If several keys match, the first declared
// wins.
bool IdentToInt(const QMetaEnum& mapping, std::string_view ident, int* value) {
  if (!mapping.isValid()) return false;
  for (int i = 0; i < mapping.keyCount(); ++i) {
    if (SameName(mapping.key(i), ident)) {
      *value = mapping.value(i);
      return true;
    }
  }
  return false;
}

QMetaProperty FindProperty(const QObject* instance, std::string_view name) {
  if (instance == nullptr || name.empty()) return {};
  const QMetaObject* meta = instance->metaObject();
  // Qt lists inherited properties before a class's own, so going backwards lets a property
  // redeclared in a subclass win over the base one.
  for (int i = meta->propertyCount() - 1; i >= 0; --i) {
    const QMetaProperty prop = meta->property(i);
    if (SameName(prop.name(), name)) return prop;
  }
  return {};
}

bool HasProperty(const QObject* instance, std::string_view name, const char* typeName) {
  const QMetaProperty prop = FindProperty(instance, name);
  if (!prop.isValid()) return false;
  return typeName == nullptr || std::strcmp(prop.typeName(), typeName) == 0;
}

// Null covers three cases alike: no such property, a property that is no object pointer, and a
// pointer that is currently null.
QObject* GetObjectProperty(const QObject* instance, std::string_view name) {
  const QMetaProperty prop = FindProperty(instance, name);
  if (!prop.isValid() || !(prop.metaType().flags() & QMetaType::PointerToQObject)) return nullptr;
  // The pointer as stored: a cast through QVariant would register the
  // property's own pointer type with Qt for good.
  const QVariant value = prop.read(instance);
  // The stored pointer can be read as a QObject pointer because the type flag was checked above
  // and Qt requires QObject to be the first base of such classes.
  return value.isValid() ? *static_cast<QObject* const*>(value.constData()) : nullptr;
}

namespace {

// Every control of the platform publishes Left, Top, Width and Height; here
// they are the widget's position and size (for a window, its frame's
// position and its client size). False for other objects and names.
bool SetBoundsPart(QObject* instance, std::string_view name, const Variant& value) {
  auto* widget = qobject_cast<QWidget*>(instance);
  if (widget == nullptr) return false;
  const bool left = SameName("Left", name), top = SameName("Top", name);
  const bool width = SameName("Width", name), height = SameName("Height", name);
  if (!left && !top && !width && !height) return false;
  int number = 0;
  try {
    number = value.AsInteger();
  } catch (const EVariantError& e) {
    throw EPropertyError(e.what());
  }
  if (left) widget->move(number, widget->y());
  if (top) widget->move(widget->x(), number);
  if (width) widget->resize(std::max(number, 0), widget->height());
  if (height) widget->resize(widget->width(), std::max(number, 0));
  return true;
}

}  // namespace

void SetPropertyPath(QObject* instance, std::string_view path, const Variant& value) {
  if (instance == nullptr) throw EPropertyError("No object for property " + std::string(path));
  const size_t dot = path.find('.');
  if (dot != std::string_view::npos) {
    const std::string_view head = path.substr(0, dot);
    QObject* inner = GetObjectProperty(instance, head);
    if (inner == nullptr) throw EPropertyError("Property " + std::string(head) + " is not an object");
    SetPropertyPath(inner, path.substr(dot + 1), value);
    return;
  }
  const QMetaProperty prop = FindProperty(instance, path);
  // Qt's own read-only "width" and "height" do not hide the platform's bounds.
  if ((!prop.isValid() || !prop.isWritable()) && SetBoundsPart(instance, path, value)) return;
  if (!prop.isValid()) return;
  if (!prop.isWritable()) throw EPropertyError("Property " + std::string(path) + " is read-only");
  QVariant converted;
  try {
    converted = ToPropertyValue(instance, prop, value);
  } catch (const EVariantError& e) {
    throw EPropertyError(e.what());
  }
  if (!prop.write(instance, converted)) throw EPropertyError("Invalid value for property " + std::string(path));
}

// Swallows every exception, which lets TComponentRead go on with the next attribute after a bad
// one.
bool TrySetPropertyPath(QObject* instance, std::string_view path, const Variant& value) noexcept {
  try {
    SetPropertyPath(instance, path, value);
    return true;
  } catch (...) {
    return false;
  }
}

}  // namespace orv

namespace orv {

namespace {

constexpr const char* kPartOf = "orvPartOf";

QObject* PartOwner(const QObject* object) { return object->property(kPartOf).value<QObject*>(); }

bool IsHelper(const QObject* object) { return object->objectName().startsWith("qt_"); }

// A widget on which controls are placed (a group box, a frame, a tab page):
// inside it the form's controls go on. A control's own inner widgets (a
// list's viewport, a combo box's popup), a window and a composite component
// keep what lies inside them.
bool IsPlainContainer(const QObject* object) {
  const auto* widget = qobject_cast<const QWidget*>(object);
  if (widget == nullptr || widget->isWindow() || widget->property("OwnsParts").toBool()) return false;
  const QMetaObject* meta = widget->metaObject();
  return meta == &QWidget::staticMetaObject || meta == &QFrame::staticMetaObject || widget->inherits("QGroupBox") ||
         widget->inherits("QTabWidget") || widget->inherits("QStackedWidget") || widget->inherits("QSplitter") ||
         widget->inherits("QToolBox") || widget->inherits("QScrollArea");
}

void CollectOwned(const QObject* owner, const QObject* container, QObjectList& list) {
  for (QObject* child : container->children()) {
    QObject* partOwner = PartOwner(child);
    if (partOwner != nullptr && partOwner != owner) continue;
    // Inside a container only widgets are placed controls; other objects
    // there are the container's own (a list's items, a bar's panels).
    if (container != owner && !child->isWidgetType()) continue;
    // Qt's helpers are no components, but a helper container (a tab
    // widget's page stack, a scroll area's viewport) holds placed controls.
    if (!IsHelper(child)) list.append(child);
    if (partOwner == nullptr && IsPlainContainer(child)) CollectOwned(owner, child, list);
  }
}

}  // namespace

QObjectList OwnedComponents(const QObject* owner) {
  QObjectList list;
  if (owner == nullptr) return list;
  CollectOwned(owner, owner, list);
  // Parts that live beside their component, among its parent's children.
  if (const auto* widget = qobject_cast<const QWidget*>(owner); widget != nullptr && widget->parent() != nullptr)
    for (QObject* sibling : widget->parent()->children())
      if (sibling != owner && PartOwner(sibling) == owner) list.append(sibling);
  return list;
}

void MarkPartOf(QObject* part, QObject* owner) {
  if (part != nullptr) part->setProperty(kPartOf, QVariant::fromValue(owner));
}

}  // namespace orv

namespace orv {

bool InheritsClass(const QObject* object, const char* bareName) {
  if (object == nullptr) return false;
  for (const QMetaObject* meta = object->metaObject(); meta != nullptr; meta = meta->superClass()) {
    const char* name = meta->className();
    // Only the part after the last colon counts, so "orv::TFont" matches "TFont". The object's own
    // class is tested as well as its bases.
    const char* colon = std::strrchr(name, ':');
    if (std::strcmp(colon != nullptr ? colon + 1 : name, bareName) == 0) return true;
  }
  return false;
}

}  // namespace orv
