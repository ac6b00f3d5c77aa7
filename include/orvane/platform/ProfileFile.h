// Reader of Windows profile (".ini") files with the platform's lookup rules:
// section and key names match ignoring ASCII letter case, a value is the text
// after the first "=" with surrounding blanks removed and one pair of enclosing
// double quotes removed, and anything missing gives the caller's default.
// Read only. The file is read once, when the reader is made.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "orvane/platform/StringList.h"
#include "orvane/platform/Variant.h"

namespace orv {

class TProfileFile {
 public:
  // Reads the whole file; a missing or unreadable file reads as an empty one.
  explicit TProfileFile(const std::string& fileName);

  const std::string& FileName() const { return fileName_; }
  bool FileFound() const { return found_; }

  bool SectionExists(std::string_view section) const;
  bool KeyExists(std::string_view section, std::string_view key) const;
  // The value of the first matching key of the first section that has it.
  AnsiString ReadString(std::string_view section, std::string_view key, const AnsiString& defaultValue) const;
  // The value as a decimal integer (optional sign, digits); the default when
  // the key is missing or its text is anything else, or out of range.
  int ReadInteger(std::string_view section, std::string_view key, int defaultValue) const;
  // The key names of a section in file order (keys without "=" included).
  void ReadSection(std::string_view section, TStringList& keys) const;
  // One "key=value" line per key of the section, in file order, each value
  // read as ReadString reads it. `lines` is cleared first.
  void ReadSectionValues(std::string_view section, TStringList& lines) const;
  // Section names in file order.
  void ReadSections(TStringList& sections) const;

 private:
  struct Entry {
    AnsiString key;
    AnsiString value;  // already trimmed and unquoted
  };
  struct Section {
    AnsiString name;
    std::vector<Entry> entries;
  };
  void Parse(std::string_view text);
  const Entry* Find(std::string_view section, std::string_view key) const;

  std::string fileName_;
  bool found_ = false;
  std::vector<Section> sections_;
};

// One-shot helpers: read the file, look up one value.
AnsiString GetProfileString(const std::string& fileName, std::string_view section, std::string_view key,
                            const AnsiString& defaultValue);
int GetProfileInt(const std::string& fileName, std::string_view section, std::string_view key, int defaultValue);

}  // namespace orv
