// The system's texts (bytes in the system code page) on Qt widgets (UTF-16).
#pragma once

#include <QString>

#include "orvane/platform/Variant.h"

namespace orv::components {

QString ToQString(const AnsiString& text);  // raises ETextConversionError for bytes the code page lacks
AnsiString ToAnsi(const QString& text);     // raises ETextConversionError for characters the code page lacks

}  // namespace orv::components
