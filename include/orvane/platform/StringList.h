// String list with the platform's name=value conventions: the lines of a
// statement text, key/value caches, log lines, folder lists.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "orvane/platform/Text.h"
#include "orvane/platform/Variant.h"

namespace orv {

class TStringList {
 public:
  TStringList() = default;

  int Count() const { return static_cast<int>(lines_.size()); }
  bool Empty() const { return lines_.empty(); }
  void Clear() { lines_.clear(); }
  int Add(const AnsiString& line) {
    lines_.push_back(line);
    return Count() - 1;
  }
  void Insert(int index, const AnsiString& line) { lines_.insert(lines_.begin() + index, line); }
  void Delete(int index) { lines_.erase(lines_.begin() + index); }
  const AnsiString& operator[](int index) const { return lines_.at(static_cast<size_t>(index)); }
  AnsiString& operator[](int index) { return lines_.at(static_cast<size_t>(index)); }
  const std::vector<AnsiString>& Lines() const { return lines_; }
  std::vector<AnsiString>& Lines() { return lines_; }

  // Whole text: every line followed by CR LF.
  AnsiString Text() const {
    AnsiString out;
    for (const auto& line : lines_) {
      out += line;
      out += "\r\n";
    }
    return out;
  }
  // Splits at CR LF, LF or CR; a final line break makes no empty last line.
  void SetText(std::string_view text) {
    lines_.clear();
    size_t start = 0;
    while (start < text.size()) {
      size_t end = text.find_first_of("\r\n", start);
      if (end == std::string_view::npos) {
        lines_.emplace_back(text.substr(start));
        break;
      }
      lines_.emplace_back(text.substr(start, end - start));
      if (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ++end;
      start = end + 1;
    }
  }

  // name=value access; names compare without regard to ASCII letter case.
  AnsiString Names(int index) const {
    const AnsiString& line = (*this)[index];
    size_t eq = line.find('=');
    return eq == AnsiString::npos ? AnsiString() : line.substr(0, eq);
  }
  AnsiString ValueFromIndex(int index) const {
    const AnsiString& line = (*this)[index];
    size_t eq = line.find('=');
    return eq == AnsiString::npos ? AnsiString() : line.substr(eq + 1);
  }
  int IndexOfName(std::string_view name) const {
    for (int i = 0; i < Count(); ++i) {
      const AnsiString& line = lines_[static_cast<size_t>(i)];
      size_t eq = line.find('=');
      if (eq != AnsiString::npos && SameText(std::string_view(line).substr(0, eq), name)) return i;
    }
    return -1;
  }
  AnsiString Values(std::string_view name) const {
    int i = IndexOfName(name);
    return i < 0 ? AnsiString() : ValueFromIndex(i);
  }
  // Setting an empty value removes the entry, as the platform's list does.
  void SetValue(std::string_view name, const AnsiString& value) {
    int i = IndexOfName(name);
    if (value.empty()) {
      if (i >= 0) Delete(i);
      return;
    }
    AnsiString line = AnsiString(name) + "=" + value;
    if (i >= 0)
      lines_[static_cast<size_t>(i)] = line;
    else
      lines_.push_back(line);
  }
  int IndexOf(std::string_view s) const {
    for (int i = 0; i < Count(); ++i)
      if (SameText(lines_[static_cast<size_t>(i)], s)) return i;
    return -1;
  }

 private:
  std::vector<AnsiString> lines_;
};

}  // namespace orv
