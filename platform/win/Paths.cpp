// Paths and folders on Windows.
#include "orvane/platform/Paths.h"

#include "platform/win/Windows.h"

namespace orv {

const char kPathDelim = '\\';

namespace {
bool IsDelim(char c) { return c == '/' || c == '\\'; }
}  // namespace

std::string NativePath(std::string_view path) { return std::string(path); }

std::string IncludeTrailingPathDelimiter(std::string_view path) {
  std::string out(path);
  if (!out.empty() && IsDelim(out.back())) return out;
  const bool slashes = out.find('/') != std::string::npos && out.find('\\') == std::string::npos;
  out += slashes ? '/' : kPathDelim;
  return out;
}

// Removes at most one delimiter and keeps a path that is nothing but one: "C:\" becomes "C:",
// while "\" stays.
std::string ExcludeTrailingPathDelimiter(std::string_view path) {
  std::string out(path);
  if (out.size() > 1 && IsDelim(out.back())) out.pop_back();
  return out;
}

// The colon counts as a cut too, so "C:x.txt" gives "C:". The delimiter stays with the path, so
// this result followed by that of ExtractFileName is the input again.
std::string ExtractFilePath(std::string_view path) {
  size_t cut = path.find_last_of("/\\:");
  return cut == std::string_view::npos ? std::string() : std::string(path.substr(0, cut + 1));
}

std::string ExtractFileName(std::string_view path) {
  size_t cut = path.find_last_of("/\\:");
  return std::string(cut == std::string_view::npos ? path : path.substr(cut + 1));
}

bool FileExists(const std::string& path) {
  DWORD attr = GetFileAttributesA(path.c_str());
  return attr != INVALID_FILE_ATTRIBUTES && !(attr & FILE_ATTRIBUTE_DIRECTORY);
}

bool DirectoryExists(const std::string& path) {
  DWORD attr = GetFileAttributesA(path.c_str());
  return attr != INVALID_FILE_ATTRIBUTES && (attr & FILE_ATTRIBUTE_DIRECTORY);
}

// Works from the outside in by recursion: "C:\a\b" asks for "C:\a\", which asks for "C:\". That is
// cut to "C:" and accepted as a bare drive; then "C:\a" and "C:\a\b" are created in turn.
bool ForceDirectories(const std::string& path) {
  std::string dir = ExcludeTrailingPathDelimiter(path);
  if (dir.empty()) return false;
  if (DirectoryExists(dir) || (dir.size() == 2 && dir[1] == ':')) return true;
  std::string parent = ExtractFilePath(dir);
  if (!parent.empty() && parent != dir + "\\" && !ForceDirectories(parent)) return false;
  // The second test accepts a folder that someone else created after the check above.
  return CreateDirectoryA(dir.c_str(), nullptr) || DirectoryExists(dir);
}

std::string TempFolder() {
  char buf[MAX_PATH + 1];
  DWORD n = GetTempPathA(sizeof buf, buf);
  // A result above MAX_PATH is the size needed, and the buffer then holds no usable path.
  if (n == 0 || n > MAX_PATH) return std::string();
  return IncludeTrailingPathDelimiter(std::string(buf, n));
}

}  // namespace orv
