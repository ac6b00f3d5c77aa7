/*
 * Converts between code-page bytes and QString by way of UTF-8 in both directions.
 */
#include "components/QtText.h"

#include "orvane/platform/Text.h"

namespace orv::components {

QString ToQString(const AnsiString& text) { return QString::fromStdString(AnsiToUtf8(text)); }

AnsiString ToAnsi(const QString& text) { return Utf8ToAnsi(text.toStdString()); }

}  // namespace orv::components
