/*
 * Appends one line to a file, opening and closing it on each call so that no handle stays open in
 * between.
 */
#include "diagnostics/LogFile.h"

#include <cstdio>

#include "orvane/platform/Paths.h"

namespace orv {

bool AppendLogLine(const std::string& folder, const std::string& file, std::string_view line) {
  try {
    if (!DirectoryExists(folder)) ForceDirectories(folder);  // a failure shows when opening
    std::FILE* f = std::fopen(file.c_str(), "ab");
    if (!f) return false;
    bool ok = std::fwrite(line.data(), 1, line.size(), f) == line.size() && std::fwrite("\r\n", 1, 2, f) == 2;
    // Closing flushes buffered data, so a write failure may show only here; fclose comes first so
    // it runs regardless of ok.
    ok = std::fclose(f) == 0 && ok;
    return ok;
  } catch (...) {
    return false;
  }
}

}  // namespace orv
