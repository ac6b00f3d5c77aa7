// Paths and folders on POSIX.
#include "orvane/platform/Paths.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>

namespace orv {

const char kPathDelim = '/';

namespace {
bool IsDelim(char c) { return c == '/' || c == '\\'; }
}  // namespace

std::string NativePath(std::string_view path) {
  std::string out(path);
  for (char& c : out)
    if (c == '\\') c = '/';
  return out;
}

std::string IncludeTrailingPathDelimiter(std::string_view path) {
  std::string out(path);
  if (!out.empty() && IsDelim(out.back())) return out;
  // The style already in use is kept: "C:\data" gains "\", while "data", "a/b" and a mix of both
  // gain "/". An empty path becomes "/".
  bool backslashes = out.find('\\') != std::string::npos && out.find('/') == std::string::npos;
  out += backslashes ? '\\' : kPathDelim;
  return out;
}

std::string ExcludeTrailingPathDelimiter(std::string_view path) {
  std::string out(path);
  // The size test keeps a lone "/" from becoming empty. One delimiter goes at most, so "a//" gives
  // "a/".
  if (out.size() > 1 && IsDelim(out.back())) out.pop_back();
  return out;
}

std::string ExtractFilePath(std::string_view path) {
  size_t cut = path.find_last_of("/\\");
  // The delimiter stays with the folder: "C:\in\a.txt" gives "C:\in\", and a bare name gives an
  // empty text.
  return cut == std::string_view::npos ? std::string() : std::string(path.substr(0, cut + 1));
}

std::string ExtractFileName(std::string_view path) {
  size_t cut = path.find_last_of("/\\");
  return std::string(cut == std::string_view::npos ? path : path.substr(cut + 1));
}

bool FileExists(const std::string& path) {
  struct stat st {};
  // stat follows symbolic links, so a link to a regular file counts as a file.
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool DirectoryExists(const std::string& path) {
  struct stat st {};
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Walks the path from its root and makes each missing folder; a part that
// exists as a file, or any other failure, ends it with false.
bool ForceDirectories(const std::string& path) {
  std::string native = ExcludeTrailingPathDelimiter(NativePath(path));
  if (native.empty()) return false;
  if (DirectoryExists(native)) return true;
  // An absolute path starts after its root slash: "/a/b" is tested as "/a", then as "/a/b".
  size_t pos = native[0] == '/' ? 1 : 0;
  while (true) {
    size_t next = native.find('/', pos);
    std::string part = native.substr(0, next);
    if (!part.empty() && !DirectoryExists(part)) {
      // EEXIST is accepted when the part is now a folder, since another process may have made it
      // after the check above.
      if (::mkdir(part.c_str(), 0777) != 0 && !(errno == EEXIST && DirectoryExists(part))) return false;
    }
    if (next == std::string::npos) break;
    pos = next + 1;
  }
  return DirectoryExists(native);
}

std::string TempFolder() {
  const char* env = std::getenv("TMPDIR");
  std::string folder = env && *env ? std::string(env) : std::string("/tmp");
  return IncludeTrailingPathDelimiter(NativePath(folder));
}

}  // namespace orv
