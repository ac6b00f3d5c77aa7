// Published properties by name, through Qt's meta-object system. Names are
// matched ignoring case, as the platform's property lookup does; a property
// of a class type holds a QObject (a font, a string list, a panel list).
#pragma once

#include <QMetaEnum>
#include <QMetaProperty>
#include <QObject>
#include <stdexcept>
#include <string_view>

#include "orvane/platform/Variant.h"

namespace orv {

class EPropertyError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The published property of that name; an invalid one when there is none.
QMetaProperty FindProperty(const QObject* instance, std::string_view name);
// True when the property exists and, when typeName is given, its type is
// exactly that (C++ name as Qt reports it, e.g. "QStringList").
bool HasProperty(const QObject* instance, std::string_view name, const char* typeName = nullptr);

// The value of a published property of that name whose type is a class;
// null otherwise.
QObject* GetObjectProperty(const QObject* instance, std::string_view name);

// Sets the property that the path names: the part before the first "." names
// an object-typed property whose object takes the rest of the path. A missing
// final property changes nothing. Colours, cursors and character sets take
// their identifiers ("clRed"); enumerations and sets take their names as text
// ("taCenter", "[fsBold,fsItalic]"); other types the value converted.
// Raises EPropertyError when a step does not resolve or the value does not fit.
void SetPropertyPath(QObject* instance, std::string_view path, const Variant& value);
// SetPropertyPath; false instead of any exception.
bool TrySetPropertyPath(QObject* instance, std::string_view path, const Variant& value) noexcept;

// The enumeration of a property: Qt's own enumerations, or ours, which are
// published as ints and named by Q_CLASSINFO("enum:<Property>", "<Type>"),
// the type found among the ui enumerations or the class's own (the
// component library's). Published as ints, no type of a plug-in stays
// registered with Qt after the plug-in is unloaded.
// Invalid for any other property.
QMetaEnum PropertyEnum(const QObject* instance, const QMetaProperty& prop);
// Its name ("TComboBoxStyle"); empty when the property has none.
const char* PropertyEnumName(const QObject* instance, std::string_view name);

// The mapped integer of an identifier of an identifier-mapped enumeration
// (TColor, TCursor, TFontCharset); false when the text is not one of them.
bool IdentToInt(const QMetaEnum& mapping, std::string_view ident, int* value);

}  // namespace orv

namespace orv {

// The components an owner owns, the way the system's forms own theirs, in
// creation order: its Qt children without the helpers Qt makes for itself
// (named "qt_..."), and, depth first after each, the widgets inside a child
// that is a plain container (a widget that is no window and does not own its
// parts), since the controls placed in a group box belong to the form. A
// window (a popup menu, another form) or a composite component ("OwnsParts",
// the selection panel) is listed but keeps its own components. A part that
// lives beside its component (a labelled edit's label, marked by
// MarkPartOf) belongs to that component only. This one walk serves the
// create handler, the code-page conversion and the language packages.
QObjectList OwnedComponents(const QObject* owner);

// Marks `part` as owned by `owner` though it is a Qt child of another widget.
void MarkPartOf(QObject* part, QObject* owner);

}  // namespace orv

namespace orv {

// True when the object's class or one of its ancestors has this name, the
// namespace left out ("TSpeedButton" matches orv::components::TSpeedButton):
// class tests on the component library, which lies above this layer.
bool InheritsClass(const QObject* object, const char* bareName);

}  // namespace orv
