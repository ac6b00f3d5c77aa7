#include "orvane/platform/ProfileFile.h"

#include <unordered_map>

#include "orvane/platform/Files.h"
#include "orvane/platform/Text.h"

namespace orv {

namespace {

// Files beyond this size are read only up to it; profile files are a few kilobytes.
constexpr size_t kMaxFileBytes = 16 * 1024 * 1024;

// Blanks around names and values are spaces and tabs (and the rarer white
// space); any other byte, a control character included, belongs to the text.
std::string_view TrimBlanks(std::string_view s) { return TrimView(s, " \t\r\v\f"); }

}  // namespace

// Anything but a regular file (a FIFO, a device) reads as a missing one, and
// opening it never waits.
TProfileFile::TProfileFile(const std::string& fileName) : fileName_(fileName) {
  std::string content;
  if (!ReadRegularFile(fileName, kMaxFileBytes, content)) return;
  found_ = true;
  Parse(content);
}

// Splits the file into sections of key/value entries. A section header
// without its "]" makes the lines after it belong to no section until the next
// good header, so that they cannot be mistaken for keys of the section before.
// Lines starting with ";" are comments. Keys before the first header belong to
// an unnamed section.
void TProfileFile::Parse(std::string_view text) {
  if (text.size() >= 3 && text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  Section* current = nullptr;
  bool orphaned = false;  // after a broken header
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = TrimBlanks(text.substr(start, end - start));
    start = end + 1;
    if (line.empty() || line[0] == ';') continue;
    if (line[0] == '[') {
      size_t close = line.rfind(']');
      if (close == std::string_view::npos) {
        orphaned = true;
        current = nullptr;
        continue;
      }
      orphaned = false;
      sections_.push_back(Section{AnsiString(TrimBlanks(line.substr(1, close - 1))), {}});
      current = &sections_.back();
      continue;
    }
    if (orphaned) continue;
    if (!current) {
      sections_.push_back(Section{AnsiString(), {}});
      current = &sections_.back();
    }
    Entry entry;
    size_t eq = line.find('=');
    if (eq == std::string_view::npos) {
      entry.key = AnsiString(line);
    } else {
      entry.key = AnsiString(TrimBlanks(line.substr(0, eq)));
      std::string_view value = TrimBlanks(line.substr(eq + 1));
      if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
      entry.value = AnsiString(value);
    }
    current->entries.push_back(std::move(entry));
  }
}

const TProfileFile::Entry* TProfileFile::Find(std::string_view section, std::string_view key) const {
  for (const Section& s : sections_) {
    if (!SameText(s.name, section)) continue;
    for (const Entry& e : s.entries)
      if (SameText(e.key, key)) return &e;
  }
  return nullptr;
}

bool TProfileFile::SectionExists(std::string_view section) const {
  for (const Section& s : sections_)
    if (SameText(s.name, section)) return true;
  return false;
}

bool TProfileFile::KeyExists(std::string_view section, std::string_view key) const {
  return Find(section, key) != nullptr;
}

AnsiString TProfileFile::ReadString(std::string_view section, std::string_view key,
                                    const AnsiString& defaultValue) const {
  const Entry* e = Find(section, key);
  return e ? e->value : defaultValue;
}

int TProfileFile::ReadInteger(std::string_view section, std::string_view key, int defaultValue) const {
  const Entry* e = Find(section, key);
  int32_t value = 0;
  if (!e || !TryTextToInt(e->value, value)) return defaultValue;
  return value;
}

void TProfileFile::ReadSection(std::string_view section, TStringList& keys) const {
  keys.Clear();
  for (const Section& s : sections_) {
    if (!SameText(s.name, section)) continue;
    for (const Entry& e : s.entries) keys.Add(e.key);
  }
}

// One pass: each key's value is the one ReadString finds (its first entry in
// the first section that has it), looked up in a table rather than by a
// search per key, so a section of many keys reads in linear time.
void TProfileFile::ReadSectionValues(std::string_view section, TStringList& lines) const {
  lines.Clear();
  std::unordered_map<std::string, const AnsiString*> first;
  for (const Section& s : sections_) {
    if (!SameText(s.name, section)) continue;
    for (const Entry& e : s.entries) first.emplace(AsciiUpperCase(e.key), &e.value);
  }
  for (const Section& s : sections_) {
    if (!SameText(s.name, section)) continue;
    for (const Entry& e : s.entries) lines.Add(e.key + "=" + *first.at(AsciiUpperCase(e.key)));
  }
}

void TProfileFile::ReadSections(TStringList& sections) const {
  sections.Clear();
  for (const Section& s : sections_) {
    bool seen = false;
    for (const AnsiString& name : sections.Lines())
      if (SameText(name, s.name)) seen = true;
    if (!seen) sections.Add(s.name);
  }
}

AnsiString GetProfileString(const std::string& fileName, std::string_view section, std::string_view key,
                            const AnsiString& defaultValue) {
  return TProfileFile(fileName).ReadString(section, key, defaultValue);
}

int GetProfileInt(const std::string& fileName, std::string_view section, std::string_view key, int defaultValue) {
  return TProfileFile(fileName).ReadInteger(section, key, defaultValue);
}

}  // namespace orv
