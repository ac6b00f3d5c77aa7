// System-code-page texts (AnsiString) to and from Qt's Unicode strings.
#pragma once

#include <QString>

#include "orvane/platform/Variant.h"

namespace orv {

// A byte that the code page cannot read becomes U+FFFD; the rest is kept.
QString AnsiToQString(const AnsiString& ansi, int codePage);
QString AnsiToQString(const AnsiString& ansi);
// A character that the code page lacks becomes "?"; the rest is kept.
AnsiString QStringToAnsi(const QString& text, int codePage);
AnsiString QStringToAnsi(const QString& text);

}  // namespace orv
