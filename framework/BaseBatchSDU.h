// Service routines of the batch data module that stand on their own: the
// audit-column rewrite of INSERT and UPDATE texts, and the checks of texts the
// host hands in before they reach a statement or a file name.
#pragma once

#include <string_view>

#include <cstdint>

#include "orvane/platform/StringList.h"
#include "orvane/platform/Variant.h"

namespace orv {

// The values the audit rewrite writes into a statement, raw (the rewrite
// writes each as a literal through QuotedSqlText). `user` is the creator of an INSERT and the modifier
// of an UPDATE; `group` is used by INSERT only.
struct TAuditValues {
  AnsiString company;
  AnsiString user;
  AnsiString group;
  AnsiString date;     // "YYYYMMDDHHNNSSZZZ"
  uint8_t dbKind = 0;  // 0 SQL Server, 1 Oracle
};

// The INSERT or UPDATE text with the audit columns COMPANY, CREATOR,
// USR_GROUP, CREATE_DATE, FLAG (INSERT) or COMPANY, MODIFIER, MODI_DATE, FLAG
// (UPDATE) added. A text of neither form (no " SET " in an UPDATE, no ")" in
// an INSERT) comes back trimmed but otherwise unchanged.
AnsiString AddAuditColumns(const AnsiString& sql, const TAuditValues& values);

// The SQL Server release named by an @@version text: "6.5" when it contains
// " 6.50", else "7.0" when it contains " 7.00", else "8.0".
AnsiString SqlVersionOf(const AnsiString& versionText);

// The first blank-delimited word of the trimmed text, in upper case.
AnsiString FirstWordUpper(std::string_view sql);
// The same of the text the lines make (each followed by CR LF), reading only
// the lines up to the word's end.
AnsiString FirstWordUpperOfLines(const TStringList& lines);

// A host text made safe as part of a file name: "/" and "\" become "_" (a
// "\" that is the trail byte of a double-byte character of the system code
// page is kept), and so does every ".." and every control character.
AnsiString SafeFileNamePart(const AnsiString& text);

// A text as it stands inside the run-log page: "&", "<" and ">" as their
// character references, so that master data (a vendor name, a summary) shows
// as text and cannot open markup or a comment that hides the rest of the page.
// No trail byte of code page 936 or 950 is one of the three, so double-byte
// characters pass unchanged.
AnsiString HtmlText(const AnsiString& text);

// The name a browser knows the code page by: "GBK" (936), "Big5" (950).
AnsiString HtmlCharsetName(int codePage);

// True when the company database name can stand in front of a table name in a
// statement: letters, digits, "_", "@", "#", "$" and double-byte characters of
// the system code page. Anything else (blanks, dots, quotes, brackets, ";")
// could change what a qualified statement does.
bool IsPlainDatabaseName(const AnsiString& name);

}  // namespace orv
