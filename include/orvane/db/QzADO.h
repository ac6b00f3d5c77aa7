// Data access component: one connection and its queries, over the embedded
// SQLite engine (Data Source=sqlite:<folder>) or ODBC (everything else).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "orvane/platform/StringList.h"
#include "orvane/platform/Variant.h"

namespace orv::db {

// Every failing operation raises this, with the database's own message (never
// the connection string or a password).
class EDatabaseError : public std::runtime_error {
 public:
  explicit EDatabaseError(const std::string& message, bool busy = false) : std::runtime_error(message), busy_(busy) {}
  // Another session held the data: the wait for its lock ran out (SQLite
  // BUSY/LOCKED, ODBC time-out or deadlock states). Nothing was wrong with
  // the work itself.
  bool Busy() const { return busy_; }

 private:
  bool busy_ = false;
};

class TQzADOQuery;
class Engine;      // db/Engine.h: one open database session
class Statement;   // db/Engine.h: one prepared statement
struct ResultSet;  // db/Engine.h: the rows of one run

// Which SQL the connected server speaks; the embedded engine and an ODBC data
// source whose DBMS is SQLite get the SQL Server adapter.
enum class ServerDialect { Unknown, SqlServer, Oracle, SQLite };

class TQzADOConnection {
 public:
  explicit TQzADOConnection(AnsiString name = "dbBatch");
  virtual ~TQzADOConnection();
  TQzADOConnection(const TQzADOConnection&) = delete;
  TQzADOConnection& operator=(const TQzADOConnection&) = delete;

  const AnsiString& Name() const { return name_; }

  // The connection string of the server profile (ADO form, see config/).
  void SetConnectionString(const std::string& text);
  const std::string& ConnectionString() const { return connectionString_; }

  bool Connected() const;
  void SetConnected(bool on);  // true opens, false closes (closing every open query first)
  void Open() { SetConnected(true); }
  void Close() { SetConnected(false); }

  // The open (active) queries of this connection, in order of opening; closing
  // a query removes it from the list.
  int DataSetCount() const { return static_cast<int>(dataSets_.size()); }
  TQzADOQuery* DataSets(int index) const;

  // One transaction at a time: StartTransaction while one is open raises.
  void StartTransaction();
  void Commit();
  void Rollback();
  bool InTransaction() const { return inTransaction_; }

  // Preview: every transaction of the connection becomes a savepoint inside
  // one enclosing transaction (begun by the first StartTransaction), so that
  // later work sees earlier "committed" work as it would in a real run, and
  // nothing reaches the database: the enclosing transaction is rolled back by
  // SetPreview(false) or when the connection closes. Only outside a transaction.
  void SetPreview(bool on);
  bool Preview() const { return preview_; }

  ServerDialect Dialect() const;
  // Changes whenever another session committed to the database since the last
  // call; empty when the engine cannot tell (ODBC) or the connection is closed.
  std::optional<int64_t> ForeignChangeMark();
  Engine& engine();  // raises EDatabaseError when not connected

 protected:
  // Opens the engine for the current settings; the BDE form overrides it.
  virtual std::unique_ptr<Engine> OpenEngine();

 private:
  friend class TQzADOQuery;
  void Attach(TQzADOQuery* query);
  void Detach(TQzADOQuery* query);
  void DataSetOpened(TQzADOQuery* query);
  void DataSetClosed(TQzADOQuery* query);
  void DropSession();

  AnsiString name_;
  std::string connectionString_;
  std::unique_ptr<Engine> engine_;
  std::vector<TQzADOQuery*> queries_;   // attached
  std::vector<TQzADOQuery*> dataSets_;  // attached and open
  bool inTransaction_ = false;
  bool preview_ = false;
  bool previewOpen_ = false;  // the enclosing transaction of the preview is open
};

// A parameter of a query: a name (without the colon) and a variant value.
class TParam {
 public:
  explicit TParam(AnsiString name) : name_(std::move(name)) {}
  const AnsiString& Name() const { return name_; }
  const Variant& Value() const { return value_; }
  void SetValue(const Variant& value) { value_ = value; }  // Empty or Null binds as NULL
  void SetAsString(const AnsiString& value) { value_ = Variant(value); }
  void SetAsInteger(int32_t value) { value_ = Variant(value); }
  void SetAsFloat(double value) { value_ = Variant(value); }
  void SetAsDateTime(double oleDate) { value_ = Variant::FromDate(oleDate); }
  void Clear() { value_ = Variant::Null(); }
  AnsiString AsString() const { return value_.AsString(); }
  int32_t AsInteger() const { return value_.IsEmptyOrNull() ? 0 : value_.AsInteger(); }
  double AsFloat() const { return value_.IsEmptyOrNull() ? 0.0 : value_.AsDouble(); }
  double AsDateTime() const { return value_.IsEmptyOrNull() ? 0.0 : value_.AsDate(); }
  bool IsNull() const { return value_.IsEmptyOrNull(); }

 private:
  AnsiString name_;
  Variant value_;
};

// A column of the current record. A null value reads as "", 0 and IsNull true.
class TField {
 public:
  TField(AnsiString name, const Variant* value) : name_(std::move(name)), value_(value) {}
  const AnsiString& FieldName() const { return name_; }
  const Variant& Value() const;
  bool IsNull() const;
  AnsiString AsString() const;
  int32_t AsInteger() const;
  double AsFloat() const;
  double AsDateTime() const;

 private:
  friend class TQzADOQuery;
  AnsiString name_;
  const Variant* value_;               // points into the current record; null when there is none
  const AnsiString* error_ = nullptr;  // the current record's value could not be read: reading raises this
};

class TQzADOQuery;

// The statement text of a query as lines. Every change re-reads the parameter
// markers and unprepares the query.
class TQueryStrings {
 public:
  explicit TQueryStrings(TQzADOQuery& owner) : owner_(owner) {}
  void Clear();
  int Add(const AnsiString& line);
  int Count() const { return lines_.Count(); }
  const AnsiString& operator[](int index) const { return lines_[index]; }
  void Set(int index, const AnsiString& line);
  AnsiString Text() const { return lines_.Text(); }  // every line followed by CR LF
  void SetText(std::string_view text);
  const TStringList& Lines() const { return lines_; }

 private:
  void Changed();
  TQzADOQuery& owner_;
  TStringList lines_;
};

class TQzADOQuery {
 public:
  explicit TQzADOQuery(AnsiString name = "", TQzADOConnection* connection = nullptr);
  virtual ~TQzADOQuery();
  TQzADOQuery(const TQzADOQuery&) = delete;
  TQzADOQuery& operator=(const TQzADOQuery&) = delete;

  const AnsiString& Name() const { return name_; }
  void SetName(const AnsiString& name) { name_ = name; }
  TQzADOConnection* Connection() const { return connection_; }
  void SetConnection(TQzADOConnection* connection);

  TQueryStrings& SQL() { return sql_; }
  const TQueryStrings& SQL() const { return sql_; }

  bool Prepared() const;
  void Prepare();
  void UnPrepare();

  // Parameters from ":NAME" markers in order of first appearance; a repeated
  // name is one parameter; markers inside string literals and comments are text.
  TParam& ParamByName(std::string_view name);  // raises EDatabaseError when missing
  TParam& Params(int index);                   // raises EDatabaseError when out of range
  int GetParamsCount() const { return static_cast<int>(params_.size()); }

  // Open reads the whole result (held compactly, past a bound in a temporary
  // file) and stands on the first row.
  void Open();
  void Close();
  bool Active() const { return active_; }
  void First();
  void Next();
  bool Eof() const;  // "EOF" is a C macro
  bool Bof() const;
  int RecordCount() const;
  bool IsEmpty() const { return RecordCount() == 0; }
  // Moves to the first record whose field equals the value (compared as text); true when found.
  bool Locate(std::string_view fieldName, const Variant& value);
  void ExecSQL();  // statement without rows
  // Rows the last ExecSQL changed. Read right after it: on a SQLite data
  // source through ODBC the count is fetched when asked, and asking after
  // another statement of the connection has run raises EDatabaseError.
  int RowsAffected() const;

  int FieldCount() const;
  TField& Fields(int index);
  TField& FieldByName(std::string_view name);  // raises EDatabaseError when missing
  TField* FindField(std::string_view name);    // nullptr when missing; first occurrence wins
  void FetchAll() {}                           // BDE form: results are always read whole

 private:
  friend class TQueryStrings;
  friend class TQzADOConnection;
  void TextChanged();
  const std::vector<const Variant*>& MarkerValues();
  void Run();
  void RunInto(ResultSet& out);
  void ColumnsRead();
  void EnsureStatement();
  void ReleaseStatement();
  void MoveTo(int recNo);
  void CheckActive(const char* operation) const;
  [[noreturn]] void Fail(const std::string& message) const;

  AnsiString name_;
  TQzADOConnection* connection_ = nullptr;
  TQueryStrings sql_{*this};
  std::vector<TParam> params_;
  std::string markedText_;    // the text with '?' in place of each marker
  std::vector<int> markers_;  // per '?': index into params_
  std::shared_ptr<Statement> statement_;
  bool prepared_ = false;  // Prepare was called; the compiled statement is kept either way
  bool active_ = false;
  std::vector<const Variant*> markerValues_;  // per '?': the value of its parameter
  std::unique_ptr<ResultSet> result_;         // columns and rows of the open result; storage reused
  std::unique_ptr<ResultSet> execResult_;     // what ExecSQL runs into
  std::vector<Variant> current_;              // the current record, read from the rows
  int recordCount_ = 0;
  int recNo_ = 0;  // current record; stays on the last one when Next passes the end
  bool bof_ = true;
  bool eof_ = true;
  std::vector<TField> fields_;
  std::vector<AnsiString> fieldColumns_;             // the column names fields_ was made for
  std::unordered_map<std::string, int> fieldIndex_;  // upper-case name -> first column of that name
  mutable int rowsAffected_ = 0;
  mutable std::function<int()> rowsAffectedLater_;  // the count, read when asked
};

}  // namespace orv::db
