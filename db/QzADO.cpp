#include "orvane/db/QzADO.h"

#include <algorithm>
#include <cmath>

#include "db/ConnectionString.h"
#include "db/Engine.h"
#include "db/ParamParser.h"
#include "orvane/platform/OleDate.h"
#include "orvane/platform/Text.h"

namespace orv::db {

namespace {

const Variant& NullValue() {
  static const Variant kNull = Variant::Null();
  return kNull;
}

}  // namespace

// ---------------------------------------------------------------- connection

TQzADOConnection::TQzADOConnection(AnsiString name) : name_(std::move(name)) {}

TQzADOConnection::~TQzADOConnection() {
  try {
    SetConnected(false);
  } catch (...) {
    // Closing never reports from a destructor; the engine rolls back on its own.
  }
  for (TQzADOQuery* q : queries_) q->connection_ = nullptr;
}

void TQzADOConnection::SetConnectionString(const std::string& text) {
  if (Connected()) throw EDatabaseError(name_ + ": cannot change the connection string while connected");
  connectionString_ = text;
}

bool TQzADOConnection::Connected() const { return engine_ != nullptr; }

// Opening picks the engine by the connection string. Closing closes every
// open query, drops every prepared statement (they belong to the session) and
// rolls back an open transaction.
void TQzADOConnection::SetConnected(bool on) {
  if (on == Connected()) return;
  if (on) {
    engine_ = OpenEngine();
    inTransaction_ = false;
    return;
  }
  while (!dataSets_.empty()) dataSets_.front()->Close();
  for (TQzADOQuery* q : queries_) q->UnPrepare();
  std::unique_ptr<Engine> engine = std::move(engine_);
  bool wasInTransaction = inTransaction_ || previewOpen_;
  inTransaction_ = false;
  previewOpen_ = false;
  if (wasInTransaction) {
    try {
      engine->Rollback();
    } catch (const EDatabaseError&) {
      // The session ends anyway; the server discards the open transaction.
    }
  }
}

std::unique_ptr<Engine> TQzADOConnection::OpenEngine() {
  if (connectionString_.empty()) throw EDatabaseError(name_ + ": no connection string given");
  db::ConnectionString cs(connectionString_);
  std::string source = cs.Get("Data Source");
  if (source.size() >= 7 && SameText(std::string_view(source).substr(0, 7), "sqlite:"))
    return OpenSqliteEngine(source.substr(7), cs.Get("Initial Catalog"), CommandTimeoutOf(cs, 30));
  return OpenOdbcEngine(OdbcTargetFromAdo(cs));
}

TQzADOQuery* TQzADOConnection::DataSets(int index) const {
  if (index < 0 || index >= DataSetCount()) throw EDatabaseError(name_ + ": data set index out of range");
  return dataSets_[static_cast<size_t>(index)];
}

namespace {
const char kPreviewPoint[] = "orv_preview_record";
}  // namespace

void TQzADOConnection::StartTransaction() {
  if (inTransaction_) throw EDatabaseError(name_ + ": a transaction is already active");
  if (preview_) {
    if (!previewOpen_) {
      engine().Begin();
      previewOpen_ = true;
    }
    engine().Savepoint(kPreviewPoint);
  } else {
    engine().Begin();
  }
  inTransaction_ = true;
}

void TQzADOConnection::Commit() {
  if (!inTransaction_) throw EDatabaseError(name_ + ": no transaction is active");
  if (preview_)
    engine().ReleaseSavepoint(kPreviewPoint);
  else
    engine().Commit();
  inTransaction_ = false;
}

void TQzADOConnection::SetPreview(bool on) {
  if (on == preview_) return;
  if (inTransaction_) throw EDatabaseError(name_ + ": preview cannot change inside a transaction");
  preview_ = on;
  if (!on && previewOpen_) {
    previewOpen_ = false;
    try {
      engine().Rollback();
    } catch (...) {
      SetConnected(false);  // the server discards the session's work
      throw;
    }
  }
}

// The transaction ends also when the rollback itself fails. Such a session
// may still hold the transaction's work, and the next commit on it would
// write that work too: the session is dropped (the server discards what it
// held) and the next query connects anew.
void TQzADOConnection::Rollback() {
  if (!inTransaction_) throw EDatabaseError(name_ + ": no transaction is active");
  inTransaction_ = false;
  try {
    if (preview_)
      engine().RollbackToSavepoint(kPreviewPoint);
    else
      engine().Rollback();
  } catch (...) {
    DropSession();
    throw;
  }
}

// Ends the session without closing the open queries: their rows are a
// client-side snapshot that needs no session, so a caller walking one (the
// record loop) can go on. The compiled statements belong to the session and
// go with it; a prepared query compiles again on its next use.
void TQzADOConnection::DropSession() {
  for (TQzADOQuery* q : queries_) q->ReleaseStatement();
  std::unique_ptr<Engine> engine = std::move(engine_);
  inTransaction_ = false;
  engine.reset();  // closing the session discards its open work
}

ServerDialect TQzADOConnection::Dialect() const { return engine_ ? engine_->Dialect() : ServerDialect::Unknown; }

std::optional<int64_t> TQzADOConnection::ForeignChangeMark() {
  return engine_ ? engine_->ForeignChangeMark() : std::nullopt;
}

Engine& TQzADOConnection::engine() {
  if (!engine_) throw EDatabaseError(name_ + ": the connection is not open");
  return *engine_;
}

void TQzADOConnection::Attach(TQzADOQuery* query) {
  if (std::find(queries_.begin(), queries_.end(), query) == queries_.end()) queries_.push_back(query);
}

void TQzADOConnection::Detach(TQzADOQuery* query) {
  std::erase(queries_, query);
  std::erase(dataSets_, query);
}

void TQzADOConnection::DataSetOpened(TQzADOQuery* query) {
  if (std::find(dataSets_.begin(), dataSets_.end(), query) == dataSets_.end()) dataSets_.push_back(query);
}

void TQzADOConnection::DataSetClosed(TQzADOQuery* query) { std::erase(dataSets_, query); }

// --------------------------------------------------------------------- field

const Variant& TField::Value() const {
  if (error_) throw EDatabaseError(*error_);
  return value_ ? *value_ : NullValue();
}

bool TField::IsNull() const { return Value().IsEmptyOrNull(); }

AnsiString TField::AsString() const { return IsNull() ? AnsiString() : Value().AsString(); }

int32_t TField::AsInteger() const { return IsNull() ? 0 : Value().AsInteger(); }

double TField::AsFloat() const { return IsNull() ? 0.0 : Value().AsDouble(); }

// Servers deliver date-times as text ("YYYY-MM-DD HH:MM:SS.SSS" and the like).
double TField::AsDateTime() const {
  if (IsNull()) return 0.0;
  const Variant& v = Value();
  if (v.Type() == VarType::String) {
    double d = 0;
    if (TryParseDateText(v.AsString(), d)) return d;
  }
  return v.AsDate();
}

// ------------------------------------------------------------------- strings

void TQueryStrings::Clear() {
  lines_.Clear();
  Changed();
}

int TQueryStrings::Add(const AnsiString& line) {
  int i = lines_.Add(line);
  Changed();
  return i;
}

void TQueryStrings::Set(int index, const AnsiString& line) {
  if (index < 0 || index >= lines_.Count()) throw EDatabaseError("List index out of bounds");
  lines_[index] = line;
  Changed();
}

void TQueryStrings::SetText(std::string_view text) {
  lines_.SetText(text);
  Changed();
}

void TQueryStrings::Changed() { owner_.TextChanged(); }

// --------------------------------------------------------------------- query

TQzADOQuery::TQzADOQuery(AnsiString name, TQzADOConnection* connection)
    : name_(std::move(name)), result_(std::make_unique<ResultSet>()) {
  SetConnection(connection);
}

TQzADOQuery::~TQzADOQuery() {
  Close();
  ReleaseStatement();
  if (connection_) connection_->Detach(this);
}

void TQzADOQuery::SetConnection(TQzADOConnection* connection) {
  if (connection == connection_) return;
  Close();
  UnPrepare();
  if (connection_) connection_->Detach(this);
  connection_ = connection;
  if (connection_) connection_->Attach(this);
}

void TQzADOQuery::Fail(const std::string& message) const {
  throw EDatabaseError(name_.empty() ? message : name_ + ": " + message);
}

// A new text closes the query, drops its statement and re-reads the markers;
// a parameter that keeps its name keeps its value.
void TQzADOQuery::TextChanged() {
  Close();
  UnPrepare();
  ParsedStatement parsed = ParseParameters(sql_.Text());
  std::vector<TParam> params;
  params.reserve(parsed.names.size());
  for (const auto& name : parsed.names) {
    TParam p(name);
    for (const auto& old : params_)
      if (SameText(old.Name(), name)) p.SetValue(old.Value());
    params.push_back(std::move(p));
  }
  params_ = std::move(params);
  markedText_ = std::move(parsed.text);
  markers_ = std::move(parsed.markers);
}

bool TQzADOQuery::Prepared() const { return prepared_; }

// A text that still holds the "$$" table marker is compiled on first use:
// jobs prepare their statements before the framework qualifies the tables.
void TQzADOQuery::Prepare() {
  if (markedText_.find("$$") == std::string::npos) EnsureStatement();
  prepared_ = true;
}

void TQzADOQuery::UnPrepare() {
  if (active_) Close();
  prepared_ = false;
  ReleaseStatement();
}

void TQzADOQuery::ReleaseStatement() { statement_.reset(); }

// Compiles the text on the connection (opening it when it is closed but has a
// connection string, as the component always did). The compiled statement is
// kept, prepared or not, until the text changes or the connection closes, so a
// statement run once per record is compiled once.
void TQzADOQuery::EnsureStatement() {
  if (statement_) return;
  if (!connection_) Fail("no connection assigned");
  if (sql_.Count() == 0 || markedText_.find_first_not_of(" \t\r\n") == std::string::npos)
    Fail("no SQL statement given");
  if (!connection_->Connected()) connection_->SetConnected(true);
  statement_ = connection_->engine().Prepare(markedText_);
}

TParam& TQzADOQuery::ParamByName(std::string_view name) {
  for (auto& p : params_)
    if (SameText(p.Name(), name)) return p;
  Fail("Parameter '" + std::string(name) + "' not found");
}

TParam& TQzADOQuery::Params(int index) {
  if (index < 0 || index >= GetParamsCount()) Fail("parameter index " + std::to_string(index) + " out of range");
  return params_[static_cast<size_t>(index)];
}

// Pointers to the parameters' own values: nothing is copied for binding.
// A number that is not finite is refused here on every engine (SQLite would
// store an infinity, a server would fail on it less clearly).
const std::vector<const Variant*>& TQzADOQuery::MarkerValues() {
  markerValues_.resize(markers_.size());
  for (size_t i = 0; i < markers_.size(); ++i) {
    const Variant& v = params_[static_cast<size_t>(markers_[i])].Value();
    if ((v.Type() == VarType::Double || v.Type() == VarType::Single) && !std::isfinite(v.AsDouble()))
      Fail("parameter :" + params_[static_cast<size_t>(markers_[i])].Name() + " is not a finite number (" +
           v.AsString() + ")");
    markerValues_[i] = &v;
  }
  return markerValues_;
}

// The engine's failure to bind a value names the parameter by its marker.
void TQzADOQuery::RunInto(ResultSet& out) {
  const std::vector<const Variant*>& values = MarkerValues();
  try {
    statement_->Run(values, out);
  } catch (const EParameterError& e) {
    const size_t marker = e.Marker();
    const AnsiString name =
        marker < markers_.size() ? params_[static_cast<size_t>(markers_[marker])].Name() : std::to_string(marker + 1);
    Fail("parameter :" + name + ": " + e.what());
  }
}

void TQzADOQuery::Run() { RunInto(*result_); }

// Fields and their name index are made again only when the columns differ
// from the last result's.
void TQzADOQuery::ColumnsRead() {
  const std::vector<AnsiString>& columns = result_->columns;
  if (columns == fieldColumns_ && fields_.size() == columns.size()) return;
  fieldColumns_ = columns;
  fields_.clear();
  fields_.reserve(columns.size());
  fieldIndex_.clear();
  for (size_t i = 0; i < columns.size(); ++i) {
    fields_.emplace_back(columns[i], nullptr);
    fieldIndex_.emplace(AsciiUpperCase(columns[i]), static_cast<int>(i));  // the first of a name stays
  }
}

void TQzADOQuery::Open() {
  if (active_) return;
  EnsureStatement();
  if (!statement_->ReturnsRows()) Fail("the statement returns no result set");
  Run();
  ColumnsRead();
  recordCount_ = static_cast<int>(result_->rows.Count());
  active_ = true;
  MoveTo(0);
  bof_ = true;
  connection_->DataSetOpened(this);
}

void TQzADOQuery::Close() {
  if (!active_) return;
  active_ = false;
  result_->rows.Clear();
  result_->badCells.clear();
  recordCount_ = 0;
  for (TField& f : fields_) f.value_ = nullptr, f.error_ = nullptr;
  recNo_ = 0;
  bof_ = eof_ = true;
  if (connection_) connection_->DataSetClosed(this);
}

void TQzADOQuery::MoveTo(int recNo) {
  recNo_ = recNo;
  eof_ = recordCount_ == 0;
  if (eof_) {
    for (TField& f : fields_) f.value_ = nullptr, f.error_ = nullptr;
    return;
  }
  result_->rows.Read(static_cast<size_t>(recNo_), current_);
  for (size_t i = 0; i < fields_.size(); ++i) {
    fields_[i].value_ = i < current_.size() ? &current_[i] : nullptr;
    fields_[i].error_ = nullptr;
  }
  for (const ResultSet::BadCell& bad : result_->badCells)
    if (bad.row == static_cast<size_t>(recNo_) && bad.column < fields_.size())
      fields_[bad.column].error_ = &bad.message;
}

void TQzADOQuery::CheckActive(const char* operation) const {
  if (!active_) Fail(std::string("cannot ") + operation + " on a closed dataset");
}

void TQzADOQuery::First() {
  CheckActive("move");
  MoveTo(0);
  bof_ = true;
}

// Past the last record the query stays on it with Eof true, as the platform's
// data sets do.
void TQzADOQuery::Next() {
  CheckActive("move");
  if (recordCount_ == 0) return;
  if (recNo_ + 1 < recordCount_) {
    MoveTo(recNo_ + 1);
    bof_ = false;
  } else {
    eof_ = true;
  }
}

bool TQzADOQuery::Eof() const { return !active_ || eof_; }

bool TQzADOQuery::Bof() const { return !active_ || bof_; }

int TQzADOQuery::RecordCount() const {
  CheckActive("count records");
  return recordCount_;
}

bool TQzADOQuery::Locate(std::string_view fieldName, const Variant& value) {
  CheckActive("locate");
  TField& field = FieldByName(fieldName);
  size_t column = static_cast<size_t>(&field - fields_.data());
  bool wantNull = value.IsEmptyOrNull();
  AnsiString wanted = wantNull ? AnsiString() : value.AsString();
  std::vector<Variant> row;
  for (int r = 0; r < recordCount_; ++r) {
    result_->rows.Read(static_cast<size_t>(r), row);
    const Variant& v = column < row.size() ? row[column] : NullValue();
    bool match = wantNull ? v.IsEmptyOrNull() : (!v.IsEmptyOrNull() && v.AsString() == wanted);
    if (match) {
      MoveTo(r);
      bof_ = false;
      return true;
    }
  }
  return false;
}

void TQzADOQuery::ExecSQL() {
  EnsureStatement();
  rowsAffected_ = 0;
  rowsAffectedLater_ = nullptr;
  // Its own result, so an open result of this query stays as it is.
  if (!execResult_) execResult_ = std::make_unique<ResultSet>();
  execResult_->rowsAffectedLater = nullptr;
  RunInto(*execResult_);
  rowsAffected_ = execResult_->rowsAffected;
  rowsAffectedLater_ = std::move(execResult_->rowsAffectedLater);
  execResult_->rowsAffectedLater = nullptr;
  execResult_->rows.Clear();
}

int TQzADOQuery::RowsAffected() const {
  if (rowsAffectedLater_) {
    rowsAffected_ = rowsAffectedLater_();  // raises again when asked again
    rowsAffectedLater_ = nullptr;
  }
  return rowsAffected_;
}

int TQzADOQuery::FieldCount() const { return active_ ? static_cast<int>(fields_.size()) : 0; }

TField& TQzADOQuery::Fields(int index) {
  if (index < 0 || index >= FieldCount()) Fail("field index " + std::to_string(index) + " out of range");
  return fields_[static_cast<size_t>(index)];
}

TField& TQzADOQuery::FieldByName(std::string_view name) {
  if (TField* f = FindField(name)) return *f;
  Fail("Field '" + std::string(name) + "' not found");
}

TField* TQzADOQuery::FindField(std::string_view name) {
  if (!active_) return nullptr;
  auto it = fieldIndex_.find(AsciiUpperCase(name));
  return it == fieldIndex_.end() ? nullptr : &fields_[static_cast<size_t>(it->second)];
}

}  // namespace orv::db
