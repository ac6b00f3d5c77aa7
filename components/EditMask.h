// Input masks of the system's forms ("mask;save literals;blank character")
// in Qt's input-mask syntax. The table of the translation is in README.md.
#pragma once

#include <QString>

namespace orv::components {

// The Qt input mask for a mask of the system's form; empty stays empty.
QString QtInputMask(const QString& mask);

}  // namespace orv::components
