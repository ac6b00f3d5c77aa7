// The ADO connection string: "Key=Value;Key=Value;...", values optionally
// enclosed in double or single quotes (a doubled quote stands for one).
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orv::db {

class ConnectionString {
 public:
  ConnectionString() = default;
  explicit ConnectionString(std::string_view text);

  // Value of a key (letter case and surrounding blanks ignored); empty when absent.
  std::string Get(std::string_view key) const;
  bool Has(std::string_view key) const;
  // A key whose value is a whole number of seconds; fallback when absent or not a number.
  int GetSeconds(std::string_view key, int fallback) const;
  const std::vector<std::pair<std::string, std::string>>& Items() const { return items_; }

 private:
  std::vector<std::pair<std::string, std::string>> items_;
};

// "Command Timeout" as the ADO string carries it: inside Extended Properties,
// or as a key of its own.
int CommandTimeoutOf(const ConnectionString& cs, int fallback);

}  // namespace orv::db
