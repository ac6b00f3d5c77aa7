// The registry file: a `.reg` text file, parsed into a snapshot that is cached
// until the file's name or modification time changes. The registry of POSIX
// (posix/RegistryPosix.cpp), and of Windows while ORVANE_REGISTRY names a file
// (a test's or a demo's installation; win/RegistryWin.cpp).
//
// The file holds the bytes of the system code page (ASCII in practice); a
// UTF-8 byte order mark is skipped and a UTF-16LE file (as regedit writes it)
// is read as UTF-8. Lines that make no sense are skipped: a section header
// without "]" leaves no key current until the next good header, a value line
// without a closing quote or "=" is ignored, stray bytes are kept as they are.
#include "orvane/platform/RegistryFile.h"
#include "orvane/platform/Files.h"
#include "orvane/platform/Text.h"

#include <sys/stat.h>
#ifdef _WIN32
#include "platform/win/Windows.h"
#endif

#include <cstdlib>
#include <map>
#include <mutex>

namespace orv {

namespace {

enum class ValueKind { String, Dword };

struct RegValue {
  ValueKind kind = ValueKind::String;
  AnsiString text;
  uint32_t dword = 0;
};

using KeyValues = std::map<std::string, RegValue>;  // upper-cased name -> value

struct Snapshot {
  std::map<std::string, std::shared_ptr<KeyValues>> keys;  // normalised path -> values
};

// Files beyond this size are read only up to it; nothing sane is that large.
constexpr size_t kMaxFileBytes = 64 * 1024 * 1024;

const char* RootName(RegistryRoot root) {
  switch (root) {
    case RegistryRoot::ClassesRoot: return "HKEY_CLASSES_ROOT";
    case RegistryRoot::CurrentUser: return "HKEY_CURRENT_USER";
    case RegistryRoot::LocalMachine: return "HKEY_LOCAL_MACHINE";
    case RegistryRoot::Users: return "HKEY_USERS";
    case RegistryRoot::CurrentConfig: return "HKEY_CURRENT_CONFIG";
  }
  return "";
}

// "ROOT\A\B" in upper case, empty components dropped.
std::string NormalisePath(RegistryRoot root, std::string_view path) {
  std::string out = RootName(root);
  size_t pos = 0;
  while (pos <= path.size()) {
    size_t end = path.find('\\', pos);
    if (end == std::string_view::npos) end = path.size();
    std::string_view part = path.substr(pos, end - pos);
    if (!part.empty()) out += "\\" + AsciiUpperCase(part);
    pos = end + 1;
  }
  return out;
}

void AppendUtf8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// UTF-16LE (after its byte order mark) to UTF-8; unpaired surrogates become U+FFFD.
std::string Utf16LeToUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() / 2);
  size_t i = 0;
  auto unit = [&](size_t k) {
    return static_cast<uint32_t>(static_cast<unsigned char>(bytes[k]) |
                                 (static_cast<unsigned char>(bytes[k + 1]) << 8));
  };
  while (i + 1 < bytes.size()) {
    uint32_t u = unit(i);
    i += 2;
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < bytes.size() && unit(i) >= 0xDC00 && unit(i) <= 0xDFFF) {
      u = 0x10000 + ((u - 0xD800) << 10) + (unit(i) - 0xDC00);
      i += 2;
    } else if (u >= 0xD800 && u <= 0xDFFF) {
      u = 0xFFFD;
    }
    AppendUtf8(out, u);
  }
  return out;
}

// Reads a quoted text starting at line[pos] == '"' with the \\ and \" escapes;
// pos ends after the closing quote. False when the quote is never closed.
bool ReadQuoted(std::string_view line, size_t& pos, std::string& out) {
  out.clear();
  ++pos;
  while (pos < line.size()) {
    char c = line[pos];
    if (c == '\\' && pos + 1 < line.size() && (line[pos + 1] == '\\' || line[pos + 1] == '"')) {
      out += line[pos + 1];
      pos += 2;
      continue;
    }
    if (c == '"') {
      ++pos;
      return true;
    }
    out += c;
    ++pos;
  }
  return false;
}

// Blanks around a line or a value: spaces and tabs (and the CR of a CR LF line).
std::string_view TrimBlanks(std::string_view s) { return TrimView(s, " \t\r"); }

// Makes the key and all its parents exist (a key implies its parents, as in the real registry).
std::shared_ptr<KeyValues> EnsureKey(Snapshot& snap, const std::string& path) {
  auto& slot = snap.keys[path];
  if (!slot) slot = std::make_shared<KeyValues>();
  for (size_t cut = path.rfind('\\'); cut != std::string::npos && cut > 0; cut = path.rfind('\\', cut - 1)) {
    auto& parent = snap.keys[path.substr(0, cut)];
    if (!parent) parent = std::make_shared<KeyValues>();
  }
  return slot;
}

// Parses a "[ROOT\path]" header; false when it is not a usable key header
// (no "]", unknown root, a "[-...]" deletion).
bool ParseHeader(std::string_view line, std::string& path) {
  size_t close = line.rfind(']');
  if (close == std::string_view::npos || close < 1) return false;
  std::string_view inside = line.substr(1, close - 1);
  if (!inside.empty() && inside.front() == '-') return false;
  size_t slash = inside.find('\\');
  std::string_view rootText = inside.substr(0, slash);
  auto root = RegistryRootFromName(rootText);
  if (!root) return false;
  path = NormalisePath(*root, slash == std::string_view::npos ? std::string_view() : inside.substr(slash + 1));
  return true;
}

// Parses one value line into the current key. Unsupported kinds (hex:, hex(n):)
// and removals ("Name"=-) are skipped.
void ParseValue(std::string_view line, KeyValues& values) {
  std::string name;
  size_t pos = 0;
  if (line[0] == '@') {
    pos = 1;
  } else if (line[0] == '"') {
    if (!ReadQuoted(line, pos, name)) return;
  } else {
    return;
  }
  while (pos < line.size() && (line[pos] == ' ' || line[pos] == '\t')) ++pos;
  if (pos >= line.size() || line[pos] != '=') return;
  ++pos;
  std::string_view data = TrimBlanks(line.substr(pos));
  RegValue value;
  if (!data.empty() && data[0] == '"') {
    size_t p = 0;
    if (!ReadQuoted(data, p, value.text)) return;
    value.kind = ValueKind::String;
  } else if (data.size() > 6 && AsciiUpperCase(data.substr(0, 6)) == "DWORD:") {
    std::string_view hex = TrimBlanks(data.substr(6));
    if (hex.empty() || hex.size() > 8) return;
    uint32_t v = 0;
    for (char c : hex) {
      int d = (c >= '0' && c <= '9')   ? c - '0'
              : (c >= 'a' && c <= 'f') ? c - 'a' + 10
              : (c >= 'A' && c <= 'F') ? c - 'A' + 10
                                       : -1;
      if (d < 0) return;
      v = v * 16 + static_cast<uint32_t>(d);
    }
    value.kind = ValueKind::Dword;
    value.dword = v;
    value.text = std::to_string(v);
  } else {
    return;
  }
  values[AsciiUpperCase(name)] = std::move(value);
}

std::shared_ptr<const Snapshot> Parse(std::string content) {
  auto snap = std::make_shared<Snapshot>();
  if (content.size() >= 2 && static_cast<unsigned char>(content[0]) == 0xFF &&
      static_cast<unsigned char>(content[1]) == 0xFE) {
    content = Utf16LeToUtf8(std::string_view(content).substr(2));
  } else if (content.size() >= 3 && content.compare(0, 3, "\xEF\xBB\xBF") == 0) {
    content.erase(0, 3);
  }
  std::string_view text(content);
  std::shared_ptr<KeyValues> current;
  bool continuing = false;  // inside a hex value continued with a trailing "\"
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = TrimBlanks(text.substr(start, end - start));
    if (end + 1 < text.size() && text[end] == '\r' && text[end + 1] == '\n') ++end;
    start = end + 1;
    if (continuing && !(line.size() > 0 && line[0] == '[')) {  // a header always starts afresh
      continuing = !line.empty() && line.back() == '\\';
      continue;
    }
    continuing = false;
    if (line.empty() || line[0] == ';') continue;
    if (line[0] == '[') {
      std::string path;
      current = ParseHeader(line, path) ? EnsureKey(*snap, path) : nullptr;
      continue;
    }
    if (line.back() == '\\' && line.find("=hex") != std::string_view::npos) {
      continuing = true;
      continue;
    }
    if (current) ParseValue(line, *current);
  }
  return snap;
}

struct Cache {
  std::mutex mutex;
  std::string path;
  bool exists = false;
  int64_t mtimeSec = 0;
  int64_t mtimeNsec = 0;
  int64_t size = 0;
  std::shared_ptr<const Snapshot> snapshot = std::make_shared<Snapshot>();
};

Cache& TheCache() {
  static Cache cache;
  return cache;
}

std::string CurrentPath() {
  const char* env = std::getenv("ORVANE_REGISTRY");
  return env && *env ? std::string(env) : std::string("/etc/orvane/registry.reg");
}

// What tells a rewritten file: its time stamp to the finest the system keeps, and its size.
struct FileStamp {
  bool exists = false;
  int64_t sec = 0;
  int64_t nsec = 0;
  int64_t size = 0;
};

#ifdef _WIN32
// The C library's stat has whole seconds there: a file rewritten within a
// second at the same size would look unchanged.
FileStamp StampOf(const std::string& path) {
  FileStamp stamp;
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data) ||
      (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
    return stamp;
  const uint64_t ticks =
      static_cast<uint64_t>(data.ftLastWriteTime.dwHighDateTime) << 32 | data.ftLastWriteTime.dwLowDateTime;  // 100 ns
  stamp.exists = true;
  stamp.sec = static_cast<int64_t>(ticks / 10000000);
  stamp.nsec = static_cast<int64_t>(ticks % 10000000 * 100);
  stamp.size = static_cast<int64_t>(static_cast<uint64_t>(data.nFileSizeHigh) << 32 | data.nFileSizeLow);
  return stamp;
}
#else
FileStamp StampOf(const std::string& path) {
  FileStamp stamp;
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return stamp;
  stamp.exists = true;
  stamp.sec = st.st_mtim.tv_sec;
  stamp.nsec = st.st_mtim.tv_nsec;
  stamp.size = st.st_size;
  return stamp;
}
#endif

// The snapshot of the current file, read again when its name, time stamp or size changed.
std::shared_ptr<const Snapshot> Current() {
  Cache& cache = TheCache();
  std::string path = CurrentPath();
  const FileStamp st = StampOf(path);
  const bool exists = st.exists;
  std::lock_guard<std::mutex> lock(cache.mutex);
  if (path == cache.path && exists == cache.exists &&
      (!exists || (st.sec == cache.mtimeSec && st.nsec == cache.mtimeNsec && st.size == cache.size)))
    return cache.snapshot;
  std::shared_ptr<const Snapshot> snap = std::make_shared<Snapshot>();
  std::string content;
  if (exists && ReadRegularFile(path, kMaxFileBytes, content)) snap = Parse(std::move(content));
  cache.path = path;
  cache.exists = exists;
  cache.mtimeSec = st.sec;
  cache.mtimeNsec = st.nsec;
  cache.size = st.size;
  cache.snapshot = snap;
  return snap;
}

}  // namespace

std::optional<RegistryRoot> RegistryRootFromName(std::string_view name) {
  std::string u = AsciiUpperCase(TrimBlanks(name));
  if (u == "HKEY_CLASSES_ROOT" || u == "HKCR") return RegistryRoot::ClassesRoot;
  if (u == "HKEY_CURRENT_USER" || u == "HKCU") return RegistryRoot::CurrentUser;
  if (u == "HKEY_LOCAL_MACHINE" || u == "HKLM") return RegistryRoot::LocalMachine;
  if (u == "HKEY_USERS" || u == "HKU") return RegistryRoot::Users;
  if (u == "HKEY_CURRENT_CONFIG" || u == "HKCC") return RegistryRoot::CurrentConfig;
  return std::nullopt;
}

namespace regfile {

struct OpenKey {
  std::shared_ptr<const Snapshot> snapshot;  // keeps the values alive while open
  std::shared_ptr<KeyValues> values;
};

std::shared_ptr<const OpenKey> Open(RegistryRoot root, std::string_view path) {
  std::shared_ptr<const Snapshot> snap = Current();
  auto it = snap->keys.find(NormalisePath(root, path));
  if (it == snap->keys.end()) return nullptr;
  auto key = std::make_shared<OpenKey>();
  key->snapshot = snap;
  key->values = it->second;
  return key;
}

bool ReadString(const OpenKey& key, std::string_view name, AnsiString& value) {
  value.clear();
  auto it = key.values->find(AsciiUpperCase(name));
  if (it == key.values->end()) return false;
  value = it->second.text;
  return true;
}

std::optional<uint32_t> ReadDword(const OpenKey& key, std::string_view name) {
  auto it = key.values->find(AsciiUpperCase(name));
  if (it == key.values->end() || it->second.kind != ValueKind::Dword) return std::nullopt;
  return it->second.dword;
}

bool ValueExists(const OpenKey& key, std::string_view name) { return key.values->count(AsciiUpperCase(name)) > 0; }

std::string FilePath() { return CurrentPath(); }

bool FileNamed() {
  const char* env = std::getenv("ORVANE_REGISTRY");
  return env != nullptr && *env != '\0';
}

}  // namespace regfile

}  // namespace orv
