/*
 * One pass from left to right copies the statement, puts '?' in place of each marker and notes
 * which name that '?' stands for. Quoted runs and comments are stepped over whole, so a colon
 * inside them can't start a marker. The query uses the three results together: names to rebuild
 * its parameters, text to compile, and markers to pick the value bound to each '?'.
 */
#include "db/ParamParser.h"

#include "orvane/platform/Text.h"

namespace orv::db {

namespace {

bool IsNameChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

// Index just past a quoted run that starts at i with the given closing
// character; a doubled closing character stays inside. An unterminated run
// reaches the end of the text.
size_t SkipQuoted(std::string_view s, size_t i, char close) {
  for (size_t j = i + 1; j < s.size(); ++j) {
    if (s[j] != close) continue;
    if (j + 1 < s.size() && s[j + 1] == close && close != ']') {
      ++j;
      continue;
    }
    return j + 1;
  }
  return s.size();
}

}  // namespace

ParsedStatement ParseParameters(std::string_view sql) {
  ParsedStatement out;
  out.text.reserve(sql.size());
  size_t i = 0;
  while (i < sql.size()) {
    char c = sql[i];
    size_t end = i + 1;
    if (c == '\'' || c == '"') {
      end = SkipQuoted(sql, i, c);
    } else if (c == '[') {
      end = SkipQuoted(sql, i, ']');
    } else if (c == '-' && i + 1 < sql.size() && sql[i + 1] == '-') {
      end = sql.find('\n', i);
      end = end == std::string_view::npos ? sql.size() : end;
    } else if (c == '/' && i + 1 < sql.size() && sql[i + 1] == '*') {
      end = sql.find("*/", i + 2);
      end = end == std::string_view::npos ? sql.size() : end + 2;
    } else if (c == ':' && i + 1 < sql.size() && sql[i + 1] == ':') {
      // Both colons are taken at once; otherwise the second one in "a::int" would start a marker
      // named int.
      end = i + 2;
    } else if (c == ':' && i + 1 < sql.size() && IsNameChar(sql[i + 1])) {
      end = i + 1;
      while (end < sql.size() && IsNameChar(sql[end])) ++end;
      std::string_view name = sql.substr(i + 1, end - i - 1);
      // ":a + :B + :A" gives names a and B, markers 0, 1, 0 and text "? + ? + ?"; the first
      // spelling stays.
      int index = -1;
      for (size_t k = 0; k < out.names.size(); ++k)
        if (SameText(out.names[k], name)) index = static_cast<int>(k);
      if (index < 0) {
        index = static_cast<int>(out.names.size());
        out.names.emplace_back(name);
      }
      out.markers.push_back(index);
      out.text += '?';
      i = end;
      continue;
    }
    out.text.append(sql.substr(i, end - i));
    i = end;
  }
  return out;
}

}  // namespace orv::db
