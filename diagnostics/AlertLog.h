// Alert file: one text file per day under the installation's "Log" folder,
// one timestamped line per event. Error reports are written here.
#pragma once

#include <string>
#include <string_view>

#include "orvane/platform/Variant.h"

namespace orv {

// The folder the alert file goes under: the registry value "ClientPath" of
// HKEY_LOCAL_MACHINE\Software\QZR\Orvane, else its "ServerPath", else the
// temporary folder when it has at most 255 characters, else "/tmp" (the
// system's fixed fallback folder). Used as read, with backslashes turned into
// the platform separator.
std::string GetLogRoot();

// Appends "[" + short date + " " + long time (left out at exactly midnight) +
// "] " + text + CR LF to <log root>/Log/Alert_NOVRAGenerator_YYYYMMDD.log,
// creating missing folders. False on any failure; never raises.
bool WriteAlertLine(std::string_view text);

// The alert file of the given date under the given root.
std::string AlertFileName(const std::string& root, double oleDate);

}  // namespace orv
