// Named parameter markers (":NAME") of a statement text.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace orv::db {

struct ParsedStatement {
  std::vector<std::string> names;  // parameters in order of first appearance, one per name
  std::string text;                // the text with every marker replaced by '?'
  std::vector<int> markers;        // per '?', in text order: index into names
};

// Finds the markers of a statement: a colon followed by letters, digits or
// underscores. Text inside string literals ('12:30'), quoted identifiers
// ("..." and [...]) and comments (-- to the end of the line, /* */) is left
// alone, and "::" is no marker. A name that occurs again (letter case ignored)
// is the same parameter.
ParsedStatement ParseParameters(std::string_view sql);

}  // namespace orv::db
