// File-system paths and folders. Paths read from the registry, profile files
// or the database use "\" as separator; NativePath turns them into this
// platform's form before they reach the file system.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace orv {

// A path as UTF-8 text, for libraries that take UTF-8 file names on every
// system (SQLite, libzip). A path is wide on Windows: never its c_str() there.
inline std::string PathToUtf8(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(reinterpret_cast<const char*>(text.data()), text.size());
}

// The platform's path separator: '/' on POSIX, '\\' on Windows.
extern const char kPathDelim;

// Backslashes become the platform separator (nothing changes on Windows).
std::string NativePath(std::string_view path);
// Appends the separator ("/" or "\", whichever the path already uses; the
// platform's when it uses none) unless the path already ends in one.
std::string IncludeTrailingPathDelimiter(std::string_view path);
std::string ExcludeTrailingPathDelimiter(std::string_view path);
// Folder part including its final separator, and the name after it. Both
// separators count, so texts in either form work.
std::string ExtractFilePath(std::string_view path);
std::string ExtractFileName(std::string_view path);

// A regular file exists there: a folder, FIFO, device or socket is no file,
// so nothing that could block a reader counts as one.
bool FileExists(const std::string& path);
bool DirectoryExists(const std::string& path);  // a folder exists there
// Creates the folder and every missing parent; true when the folder exists
// afterwards. Never raises.
bool ForceDirectories(const std::string& path);

// The temporary folder: TMPDIR, else /tmp; always ending in the separator.
std::string TempFolder();

}  // namespace orv
