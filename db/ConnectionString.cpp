/*
 * Parses a connection string into key and value pairs and looks them up by key. The constructor
 * fills items_ in text order, and the lookups scan it from the front, so the first of several
 * equal keys wins.
 */
#include "db/ConnectionString.h"

#include "orvane/platform/Text.h"

namespace orv::db {

// Splits at ';' outside quotes. A value that starts with a quote runs to the
// matching quote; text after it up to the next ';' is ignored.
ConnectionString::ConnectionString(std::string_view text) {
  size_t i = 0;
  while (i < text.size()) {
    size_t eq = text.find_first_of("=;", i);
    if (eq == std::string_view::npos) break;
    // A ';' before any '=' ends a segment without a value, which is skipped.
    if (text[eq] == ';') {
      i = eq + 1;
      continue;
    }
    std::string key = Trim(text.substr(i, eq - i));
    size_t j = eq + 1;
    while (j < text.size() && (text[j] == ' ' || text[j] == '\t')) ++j;
    std::string value;
    if (j < text.size() && (text[j] == '"' || text[j] == '\'')) {
      char q = text[j++];
      while (j < text.size()) {
        if (text[j] == q) {
          if (j + 1 < text.size() && text[j + 1] == q) {
            value += q;
            j += 2;
            continue;
          }
          ++j;
          break;
        }
        value += text[j++];
      }
      size_t semi = text.find(';', j);
      i = semi == std::string_view::npos ? text.size() : semi + 1;
    } else {
      size_t semi = text.find(';', j);
      size_t end = semi == std::string_view::npos ? text.size() : semi;
      value = Trim(text.substr(j, end - j));
      // May point one past the end of the text, which simply ends the loop.
      i = end + 1;
    }
    if (!key.empty()) items_.emplace_back(std::move(key), std::move(value));
  }
}

std::string ConnectionString::Get(std::string_view key) const {
  for (const auto& [k, v] : items_)
    if (SameText(k, key)) return v;
  return {};
}

// Tells a key with an empty value from an absent one, which Get cannot.
bool ConnectionString::Has(std::string_view key) const {
  for (const auto& item : items_)
    if (SameText(item.first, key)) return true;
  return false;
}

int ConnectionString::GetSeconds(std::string_view key, int fallback) const {
  std::string v = Trim(Get(key));
  // Nine digits at most, so the largest value, 999999999, fits an int and stoi cannot overflow.
  if (v.empty() || v.size() > 9) return fallback;
  for (char c : v)
    if (c < '0' || c > '9') return fallback;
  return std::stoi(v);
}

int CommandTimeoutOf(const ConnectionString& cs, int fallback) {
  // The value is itself a connection string. A key found inside it decides alone: if it is not a
  // number, the result is fallback, not the outer key.
  ConnectionString extended(cs.Get("Extended Properties"));
  if (extended.Has("Command Timeout")) return extended.GetSeconds("Command Timeout", fallback);
  return cs.GetSeconds("Command Timeout", fallback);
}

}  // namespace orv::db
