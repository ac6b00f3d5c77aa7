// Appending one line to a diagnostic text file (shared by the daily log and
// the alert file).
#pragma once

#include <string>
#include <string_view>

namespace orv {

// Creates `folder` with its parents when missing, then appends `line` + CR LF
// to `file` and closes it. False on any failure; never raises.
bool AppendLogLine(const std::string& folder, const std::string& file, std::string_view line);

}  // namespace orv
