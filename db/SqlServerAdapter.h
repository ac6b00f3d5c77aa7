// Rewrites the SQL Server statement forms this system emits so that SQLite
// runs them. A tokenizer, not text patterns: string literals, quoted names
// and comments pass untouched. Rewritten constructs:
//   name=expr in a select list      -> expr AS name
//   @@version                        -> a version text
//   getdate()                        -> local time 'YYYY-MM-DD HH:MM:SS.SSS'
//   convert(int, x)                  -> CAST(x AS INTEGER) (also smallint, tinyint, bigint, integer)
//   SELECT TOP n ...                 -> SELECT ... LIMIT n
//   D.dbo.T, D..T                    -> main.T for the connection's own database, else D.T
//   D.dbo.T.C, D..T.C (a column)     -> T.C
//   SUBSTRING(                       -> substr(
// Everything else passes unchanged and meets SQLite's own error if SQLite does
// not know it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace orv::db {

struct AdaptedSql {
  std::string text;
  std::vector<std::string> databases;  // other databases the text names, in order, each once
  std::string verb;                    // the first word, in upper case ("INSERT"); empty when none
  bool readsTables = false;            // the word FROM occurs (outside literals and comments)
};

class SqlServerAdapter {
 public:
  // ownNames: the names under which the connection's own database (schema
  // "main") is known, compared without regard to letter case.
  explicit SqlServerAdapter(std::vector<std::string> ownNames = {});
  AdaptedSql Adapt(std::string_view sql) const;
  bool IsOwnName(std::string_view name) const;

 private:
  std::vector<std::string> ownNames_;
};

}  // namespace orv::db
