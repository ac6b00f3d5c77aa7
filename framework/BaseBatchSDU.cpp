#include "framework/BaseBatchSDU.h"

#include <stdexcept>

#include "framework/RunLog.h"
#include "framework/SubBatch.h"
#include "orvane/framework/BaseBatchSD.h"
#ifndef ORV_EDITION_BDE
#include "orvane/diagnostics/QZDownLoadNewFileU.h"
#endif
#include "orvane/platform/Edition.h"
#include "orvane/platform/MessageBox.h"
#include "orvane/platform/OleDate.h"
#include "orvane/platform/Paths.h"
#include "orvane/platform/ProfileFile.h"
#include "orvane/platform/Text.h"
#include "orvane/ui/LangMessage.h"

namespace orv {

namespace {

// The position of needle in hay, never on the second byte of a double-byte
// character; npos when absent.
size_t Find(const AnsiString& hay, std::string_view needle) { return FindAnsi(hay, needle); }

// The search resumes behind the inserted text, so a replacement that itself holds the pattern is
// not replaced again. The pattern must not be empty, or the search would match at every position
// and never end.
void ReplaceAllPlain(AnsiString& text, std::string_view from, std::string_view to) {
  size_t pos = 0;
  while ((pos = text.find(from, pos)) != AnsiString::npos) {
    text.replace(pos, from.size(), to);
    pos += to.size();
  }
}

// The second blank-separated word of the text (blank runs count as one).
AnsiString SecondWord(const AnsiString& text) {
  // Only blanks separate words here, not tabs or line breaks. "UPDATE  T1" gives "T1"; a text of
  // one word gives an empty result, because the second pass starts at the end of the text.
  size_t pos = 0;
  for (int word = 0; word < 2; ++word) {
    while (pos < text.size() && text[pos] == ' ') ++pos;
    size_t end = text.find(' ', pos);
    if (end == AnsiString::npos) end = text.size();
    if (word == 1) return Trim(std::string_view(text).substr(pos, end - pos));
    pos = end;
  }
  return {};
}

}  // namespace

// ---- Free service routines ---------------------------------------------------

AnsiString SqlVersionOf(const AnsiString& versionText) {
  // The leading blank ties the match to the start of a version number, so " 7.00.623" gives "7.0".
  // Everything else, an empty text included, counts as "8.0".
  if (versionText.find(" 6.50") != AnsiString::npos) return "6.5";
  if (versionText.find(" 7.00") != AnsiString::npos) return "7.0";
  return "8.0";
}

AnsiString FirstWordUpper(std::string_view sql) {
  // Control bytes are trimmed at both ends, but inside the text only a blank ends the word.
  // "select\r\nA from T" therefore gives "SELECT\r\nA", which is why the callers search the result
  // for a keyword instead of comparing it.
  size_t begin = 0, end = sql.size();
  while (begin < end && static_cast<unsigned char>(sql[begin]) <= ' ') ++begin;
  while (end > begin && static_cast<unsigned char>(sql[end - 1]) <= ' ') --end;
  const std::string_view s = sql.substr(begin, end - begin);
  return UpperCase(s.substr(0, s.find(' ')));
}

// Once a blank follows the first non-blank byte the word is known; the
// lines after it cannot change it.
AnsiString FirstWordUpperOfLines(const TStringList& lines) {
  AnsiString text;
  for (int i = 0; i < lines.Count(); ++i) {
    text += lines[i];
    text += "\r\n";
    size_t start = 0;
    while (start < text.size() && static_cast<unsigned char>(text[start]) <= ' ') ++start;
    if (start < text.size() && text.find(' ', start) != AnsiString::npos) break;
  }
  return FirstWordUpper(text);
}

AnsiString AddAuditColumns(const AnsiString& sql, const TAuditValues& values) {
  const AnsiString s = Trim(sql);
  const AnsiString company = QuotedSqlText(values.company);
  const AnsiString user = QuotedSqlText(values.user);
  const AnsiString date = QuotedSqlText(values.date);
  // For an UPDATE the audit assignments go in front of the statement's own. "UPDATE T SET A=1"
  // becomes "UPDATE T SET COMPANY=..., MODIFIER=..., MODI_DATE=..., FLAG=..., A=1". A text in
  // which " SET " is not found comes back trimmed but otherwise unchanged.
  if (FirstWordUpper(s).find("UPDATE") != AnsiString::npos) {
    size_t set = Find(s, " SET ");
    if (set == AnsiString::npos) return s;
    const AnsiString head = s.substr(0, set);
    const AnsiString tail = s.substr(set + 5);
    const AnsiString table = SecondWord(head);
    AnsiString out = head + " SET COMPANY=" + company + ", MODIFIER=" + user + ", MODI_DATE=" + date + ", ";
    // FLAG is a change counter that wraps, and the two forms wrap differently: with DBKind 1 the
    // value 999 is followed by 0, in the other form by 1 (999 % 999 + 1).
    if (values.dbKind == 1)
      out += " FLAG=MOD(" + table + ".FLAG+1,1000), ";
    else
      out += " FLAG=(convert(int," + table + ".FLAG))%999+1,";
    return out + tail;
  }
  // The first closing parenthesis is taken as the end of the column list, and the audit columns go
  // in just before it. Their order must match that of auditValues below, because SQL pairs columns
  // and values by position.
  size_t close = Find(s, ")");
  if (close == AnsiString::npos) return s;
  const AnsiString head = s.substr(0, close) + ",COMPANY,CREATOR,USR_GROUP,CREATE_DATE,FLAG)";
  const AnsiString rest = s.substr(close + 1);
  const AnsiString auditValues = "," + company + "," + user + "," + QuotedSqlText(values.group) + "," + date + ",1";
  AnsiString middle, tail;
  // A FROM after the column list means the rows come from a SELECT, so the values join its select
  // list: "(A) SELECT B FROM S" gets them between B and FROM. Without a FROM they go before the
  // closing parenthesis of VALUES, so "(:A)" becomes "(:A,'c','u','g','d',1)".
  size_t from = Find(rest, "FROM");
  if (from != AnsiString::npos) {
    middle = rest.substr(0, from) + auditValues + " FROM ";
    tail = rest.substr(from + 4);
  } else {
    size_t valuesClose = Find(rest, ")");
    if (valuesClose == AnsiString::npos) return s;
    middle = rest.substr(0, valuesClose) + auditValues + ")";
    tail = rest.substr(valuesClose + 1);
  }
  return head + middle + tail;
}

// A lead byte keeps the next byte only when that is a trail byte of the
// system code page, so a separator after a stray lead byte is still replaced.
AnsiString SafeFileNamePart(const AnsiString& text) {
  const int codePage = SystemCodePage();
  AnsiString out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (IsLeadByte(c, codePage) && i + 1 < text.size() &&
        IsTrailByte(static_cast<unsigned char>(text[i + 1]), codePage)) {
      out += text[i];
      out += text[++i];
    } else if (c == '/' || c == '\\' || c < 0x20) {
      out += '_';
    } else {
      out += text[i];
    }
  }
  // Runs after the separators are gone, so "a/../b" is "a_.._b" at this point and ends as "a___b".
  // The underscore put in cannot form a new pair of dots.
  ReplaceAllPlain(out, "..", "_");
  return out;
}

bool IsPlainDatabaseName(const AnsiString& name) {
  const int codePage = SystemCodePage();
  for (size_t i = 0; i < name.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(name[i]);
    if (IsLeadByte(c, codePage)) {
      if (i + 1 >= name.size() || !IsTrailByte(static_cast<unsigned char>(name[i + 1]), codePage)) return false;
      ++i;
      continue;
    }
    bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '@' ||
              c == '#' || c == '$';
    if (!ok) return false;
  }
  return true;
}

// ---- Messages and result text ---------------------------------------------------

// Records one message: one "E;-1" entry per call, the text itself only once.
void TdmBatch::AddResultMessage(const AnsiString& text) {
  const AnsiString s = Trim(text);
  // A blank text is the reset: it clears both the codes and the texts collected so far.
  if (s.empty()) {
    ResultCode.clear();
    ResultText.clear();
    return;
  }
  ResultCode += "E;-1; ";
  // The test is for a substring, so a message contained in an earlier, longer one is left out as
  // well. Its "E;-1; " entry has been added by then, so ResultCode can hold more entries than
  // ResultText has texts.
  if (FindAnsi(ResultText, s) == AnsiString::npos) ResultText += s + "; ";
}

AnsiString TdmBatch::LookupMessage(const AnsiString& type, const AnsiString& code) {
  // The query is closed before its parameters are set again, because the previous look-up leaves
  // it open. Errors go to the caller; GetMessageText turns them into a result message.
  qryMsg.Close();
  qryMsg.ParamByName("IDType").SetAsString(type);
  qryMsg.ParamByName("IDCode").SetAsString(code);
  qryMsg.Open();
  if (qryMsg.Eof()) return {};
  return qryMsg.FieldByName("MSG").AsString();
}

// A catalogue text with its default; a catalogue that cannot be read is
// reported in the result and gives an empty text.
AnsiString TdmBatch::GetMessageText(const AnsiString& type, const AnsiString& code, const AnsiString& defaultText) {
  try {
    const AnsiString fallback = Trim(defaultText);
    AnsiString text = LookupMessage(type, code);
    if (text.empty()) text = !fallback.empty() ? fallback : "MessageType: " + type + "\r" + "MessageCode: " + code;
    return text;
  } catch (const std::exception& e) {
    AddResultMessage("(" + AnsiString(e.what()) + ")");
    return {};
  }
}

// The framework's own texts come from language package "TdmBatch"; the BDE
// edition has no language packages and always uses the built-in text.
AnsiString TdmBatch::FrameworkText(const char* key, const char* defaultUtf8) {
  const AnsiString& fallback = SysText(defaultUtf8);
  if (IsBdeEdition()) return fallback;
  return GetLangMessage(TDesignType::dtServer, "TdmBatch", key, fallback);
}

// ---- HTML run log -------------------------------------------------------------

namespace {
const char kRule[] = "=====================================================================";
// sizeof also counts the closing zero byte, hence 70 for 69 signs.
static_assert(sizeof kRule == 70, "69 equal signs");
const char kDefaultHomePage[] = "http://www.velmora.com/";
const char kBdeHomePage[] = "http://www.quorlin.com/";
}  // namespace

// A preview's page says so in its name, so it never replaces a real run's page.
AnsiString TdmBatch::LogFileName() const {
  return LogDir + SafeFileNamePart(QueueID) + SafeFileNamePart(RunTag) + (Events.Preview() ? ".preview" : "") + ".htm";
}

namespace {
const char kHtmlSpecial[] = "&<>";
}  // namespace

AnsiString HtmlText(const AnsiString& text) {
  if (text.find_first_of(kHtmlSpecial) == AnsiString::npos) return text;
  AnsiString out;
  out.reserve(text.size() + 16);
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      default: out += c;
    }
  }
  return out;
}

AnsiString HtmlCharsetName(int codePage) {
  switch (codePage) {
    case 936: return "GBK";
    case 950: return "Big5";
    default: return "windows-" + std::to_string(codePage);
  }
}

void TdmBatch::OpenLog() {
  if (!HtmlLogOn) return;
  // Left-over spill files are swept before this run's own TRunLog is created in the same folder.
  if (!LogDir.empty()) SweepStaleSpillFiles(std::filesystem::path(LogDir));
  LogLines = std::make_unique<TRunLog>(std::filesystem::path(LogDir));
  LogLines->Add("<HTML>");
  LogLines->Add("<HEAD><META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=" +
                HtmlCharsetName(SystemCodePage()) + "\"></HEAD>");
  LogLines->Add("<BODY>");
  LogLines->Add("<BODY BGCOLOR=\"#FFFFFF\" TEXT=\"#0000FF\" BACKGROUND=\"rightbg.gif\">");
  LogLines->Add("<FONT SIZE=3>");
  LogLines->Add("<PRE>");
  // The whole line is escaped because BatchID and UserID are data. The tags around it go to
  // LogLines directly, since WriteLog would turn them into visible text.
  LogLines->Add(HtmlText("LogFile of " + BatchID + " User :" + UserID + " DateTime: " + FormatDateTime(NowOle())));
  LogLines->Add(kRule);
}

// A line without markup characters (nearly every one) goes in without a copy.
void TdmBatch::WriteLog(const AnsiString& line) {
  // LogLines is null before OpenLog and after SaveLog; a line written then is dropped silently.
  if (!HtmlLogOn || !LogLines) return;
  if (line.find_first_of(kHtmlSpecial) == AnsiString::npos)
    LogLines->Add(line);
  else
    LogLines->Add(HtmlText(line));
}

// A profile value inside a quoted attribute: a quote or an angle bracket in
// it would end the link and let the value write markup into every page.
static AnsiString AttributeText(const AnsiString& value) {
  AnsiString out;
  for (char c : value) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '"': out += "&quot;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      default: out += c;
    }
  }
  return out;
}

// Adds the footer and writes the page; the lines are gone afterwards either way.
bool TdmBatch::SaveLog() {
  if (!HtmlLogOn || !LogLines) return true;
  std::unique_ptr<TRunLog> lines = std::move(LogLines);
  AnsiString link;
  if (IsBdeEdition()) {
    link = "<A HREF=\"" + AnsiString(kBdeHomePage) + "\"><IMG SRC=\"logos64.gif\" ALT=\"Quorlin\" border=0></A>";
  } else {
    AnsiString homePage = kDefaultHomePage;
    try {
      AnsiString configured = Trim(GetProfileString(ServerProfileFileName(), "BATCH Setting", "WEBPAGE", ""));
      if (!configured.empty()) homePage = configured;
    } catch (...) {
      // the built-in address stays
    }
    link = "<A HREF=\"" + AttributeText(homePage) + "\"><IMG SRC=\"logos64.gif\" ALT=\"Velmora\" border=0></A>";
  }
  lines->Add("</PRE>");
  lines->Add("<CENTER>");
  lines->Add(link);
  lines->Add("</CENTER>");
  lines->Add("</BODY>");
  lines->Add("</HTML>");
  if (LogDir.empty()) return false;
  return lines->Save(std::filesystem::path(LogDir), std::filesystem::path(LogFileName()));
}

// ---- Statement services ----------------------------------------------------------

bool TdmBatch::SetQuerySQL(TBatchQuery& query, const AnsiString& sql) {
  const AnsiString word = FirstWordUpper(sql);
  const bool audited =
      AddAuditColumns && (word.find("INSERT") != AnsiString::npos || word.find("UPDATE") != AnsiString::npos);
  // The audit values become literals in the text. A statement prepared once and run for many
  // records therefore writes the date of this call each time, not the time of each execution.
  const AnsiString text = audited ? AuditColumnsFor(sql) : sql;
  query.Close();
  query.SQL().Clear();
  query.SQL().Add(text);
  query.Prepare();
  return true;
}

// The audit values of this run, overrides first.
AnsiString TdmBatch::AuditColumnsFor(const AnsiString& sql) {
  TAuditValues values;
  const bool update = FirstWordUpper(sql).find("UPDATE") != AnsiString::npos;
  // An override counts only when it is not blank, but it is then used untrimmed.
  values.company = !Trim(AuditCompany).empty() ? AuditCompany : CompanyID;
  values.user = !Trim(AuditUser).empty() ? AuditUser : UserID;
  // The UPDATE form writes no group column, so the group is filled for an INSERT only.
  if (!update) values.group = !Trim(AuditGroup).empty() ? AuditGroup : UserGroup;
  // The server is asked for its time only when no AuditDate is set.
  values.date = !Trim(AuditDate).empty() ? AuditDate : GetServerTime();
  values.dbKind = DBKind;
  // The namespace must be spelled out, because inside the class the bool member AddAuditColumns
  // hides the function of that name.
  return orv::AddAuditColumns(sql, values);
}

// The database server's clock when it answers, else the local clock.
AnsiString TdmBatch::GetServerTime() {
  // The local time is set first and replaced only once the server's value has been read, so a
  // failure at any step still leaves a usable timestamp.
  AnsiString result = FormatTimestamp(NowOle());
  try {
    qryGetDay.SetConnection(&dbBatch);
    qryGetDay.Close();
    qryGetDay.Open();
    result = FormatTimestamp(qryGetDay.FieldByName("TODAY").AsDateTime());
    qryGetDay.Close();
  } catch (...) {
    // The clean-up close may fail as well, for instance on a lost connection, and must not let an
    // exception out of a function that has its answer.
    try {
      qryGetDay.Close();
    } catch (...) {
    }
  }
  return result;
}

TBatchQuery* TdmBatch::FindQuery(const AnsiString& name) const {
  for (TBatchQuery* query : queries_)
    if (SameText(query->Name(), name)) return query;
  return nullptr;
}

namespace {

std::vector<TBatchQuery*> Candidates(const std::vector<TBatchQuery*>& all, TBatchQuery* named, const AnsiString& name) {
  if (SameText(name, "All")) return all;
  if (named != nullptr) return {named};
  return {};
}

}  // namespace

// Replaces the "$$" marker of the named query (or of all) by the company
// database's qualifier.
void TdmBatch::QualifyQuery(const AnsiString& name) {
  if (IsBdeEdition()) {
    // The BDE edition works line by line, with the forms of QualifyQueryLines.
    QualifyQueryLines(name, DatabaseName);
    return;
  }
  // With DatabaseName "ORV", "FROM $$T" becomes "FROM ORV.T" for DBKind 1 and "FROM ORV.dbo.T"
  // otherwise.
  AnsiString qualifier;
  if (DBKind == 1)
    qualifier = DatabaseName.empty() ? AnsiString() : DatabaseName + ".";
  else
    qualifier = DatabaseName + ".dbo.";
  for (TBatchQuery* query : Candidates(queries_, FindQuery(name), name)) {
    AnsiString text = query->SQL().Text();
    ReplaceAllPlain(text, "$$", qualifier);
    query->SQL().SetText(Trim(text));
  }
}

void TdmBatch::QualifyQueryLines(const AnsiString& name, const AnsiString& qualifier) {
  AnsiString replacement;
  // The qualifier comes without its dots: "ORV" gives "ORV." for DBKind 1, else "ORV.." in the BDE
  // edition and "ORV.dbo." in the other. A blank qualifier removes the markers, leaving bare table
  // names.
  if (!Trim(qualifier).empty()) {
    if (DBKind == 1)
      replacement = qualifier + ".";
    else
      replacement = qualifier + (IsBdeEdition() ? ".." : ".dbo.");
  }
  for (TBatchQuery* query : Candidates(queries_, FindQuery(name), name)) {
    for (int i = 0; i < query->SQL().Count(); ++i) {
      AnsiString line = query->SQL()[i];
      ReplaceAllPlain(line, "$$", replacement);
      query->SQL().Set(i, Trim(line));
    }
  }
}

namespace {

int ElementCount(const Variant& values) {
  // Anything but an array counts as no values, so a plain value serves only for a statement
  // without parameters.
  if (!values.IsArray()) return 0;
  return values.HighBound(1) - values.LowBound(1) + 1;
}

}  // namespace

// Binds the values to the parameters by position and runs the statement;
// too few values: the operator is told and nothing runs.
bool TdmBatch::ExecQuery(TBatchQuery& query, const Variant& values) {
  const int n = query.GetParamsCount();
  if (ElementCount(values) < n) {
    const AnsiString text = IsBdeEdition() ? SysText("注意 !! Sql 参数值传不够 .....")
                                           : FrameworkText("sNoEnoughPrams", "注意 !! Sql 参数值传不够 .....");
    ShowOperatorMessage(text);
    return false;
  }
  query.Close();
  query.UnPrepare();
  const int low = n > 0 ? values.LowBound(1) : 0;
  for (int i = 0; i < n; ++i) {
    const Variant& value = values.At(low + i);
    db::TParam& param = query.Params(i);
    switch (value.Type()) {
      case VarType::SmallInt:
      case VarType::Integer:
      case VarType::Byte: param.SetAsInteger(value.AsInteger()); break;
      case VarType::Double:
      case VarType::Single:
      case VarType::Currency: param.SetAsFloat(value.AsDouble()); break;
      case VarType::Date: param.SetAsDateTime(value.AsDate()); break;
      case VarType::String:
        param.SetValue(value);  // already text: one copy, no conversion
        break;
      default: param.SetAsString(value.AsString()); break;
    }
  }
  if (FirstWordUpperOfLines(query.SQL().Lines()).find("SELECT") != AnsiString::npos) {
    query.Open();
    query.First();
  } else {
    query.ExecSQL();
  }
  return true;
}

void TdmBatch::ShowOperatorMessage(const AnsiString& text) { MessageBox(text, "", MsgButtons::Ok, MsgIcon::Warning); }

// ---- Sub-batch plug-ins ------------------------------------------------------

bool TdmBatch::FindSubBatch(const AnsiString& name, AnsiString& path) {
  // Cleared first, so the caller finds an empty path whenever the result is false.
  path.clear();
  if (!WorkDLLPaths || WorkDLLPaths->Empty()) return false;
  const AnsiString file = SubBatchFileName(name);
#ifdef ORV_EDITION_BDE
  for (const AnsiString& folder : WorkDLLPaths->Lines()) {
    if (FileExists(folder + file)) {
      path = folder + file;
      return true;
    }
  }
  return false;
#else
  AnsiString message;  // the update's reason is not used here
  // Points into the strings of WorkDLLPaths, so that list must not change before the fallback is
  // used.
  const AnsiString* fallback = nullptr;
  for (const AnsiString& folder : WorkDLLPaths->Lines()) {
    const AnsiString candidate = folder + file;
    // FileExists comes first so that the update is not started for a folder without the plug-in,
    // which could put a copy there. A file that is present but fails the update check is passed
    // over, and the search goes on.
    if (FileExists(candidate) && CheckAndUpdateFile(candidate, message, dbBatch)) {
      path = candidate;
      return true;
    }
    if (fallback == nullptr && UpperCase(folder).find("S_PKG") != AnsiString::npos) fallback = &folder;
  }
  // A plug-in that exists only on the central share is fetched into the
  // fallback folder.
  if (fallback == nullptr) fallback = &WorkDLLPaths->Lines().front();
  // The list was found not empty at the start, so a fallback folder exists here. With folders
  // "D:\A\" and "D:\S_PKG\" and the file in neither, the fetch goes to "D:\S_PKG\".
  const AnsiString candidate = *fallback + file;
  if (!CheckAndUpdateFile(candidate, message, dbBatch)) return false;
  path = candidate;
  return true;
#endif
}

bool TdmBatch::LoadSubBatch(const AnsiString& name, std::unique_ptr<TBTSvr>& plugin) {
  AnsiString path;
  if (!FindSubBatch(name, path)) return false;
  // Loading into a local variable keeps the caller's present plug-in when the load fails; the
  // assignment below releases it only once the new one is ready.
  std::unique_ptr<TBTSvr> loaded = TBTSvr::Load(path);
  if (!loaded) return false;
  plugin = std::move(loaded);
  return true;
}

}  // namespace orv
