/*
 * Connects controls to a query's current record and writes edited values back. A link's Post
 * passes to its source's PostField, which updates one table row by key, reopens the query, finds
 * the record again and then notifies the links. Source and link refer to each other, and
 * SetDataSource and both destructors keep the two sides in step.
 */
#include "components/DataLink.h"

#include <algorithm>
#include <cctype>

namespace orv::components {
namespace {

// Names go into the statement text, so only plain identifiers are taken.
bool IsPlainName(const std::string& name) {
  // Dots are allowed for qualified names such as DEMO.dbo.AJSTB, but not in front; a space, quote
  // or semicolon is refused.
  if (name.empty() || name.front() == '.') return false;
  return std::all_of(name.begin(), name.end(), [](unsigned char c) { return std::isalnum(c) || c == '_' || c == '.'; });
}

void CheckName(const std::string& name, const char* what) {
  if (!IsPlainName(name)) throw db::EDatabaseError(std::string("invalid ") + what + " name \"" + name + "\"");
}

}  // namespace

TDataSource::TDataSource(QObject* parent) : QObject(parent) {}

TDataSource::~TDataSource() {
  // All links are detached before any callback runs, so during the notifications Field returns
  // null for each of them instead of reaching into a source that is being destroyed.
  for (TFieldDataLink* link : links_) link->dataSource_ = nullptr;
  for (TFieldDataLink* link : std::vector<TFieldDataLink*>(links_)) link->Notify();
}

void TDataSource::SetDataSet(db::TQzADOQuery* dataSet) {
  dataSet_ = dataSet;
  DataChanged();
}

// Everything is checked before anything is stored, so a refused call keeps the former table and
// keys. A non-empty updateTable_ thus implies at least one key field.
void TDataSource::SetUpdateTable(const std::string& table, std::vector<std::string> keyFields) {
  CheckName(table, "table");
  if (keyFields.empty()) throw db::EDatabaseError("table " + table + " needs at least one key field");
  for (const std::string& key : keyFields) CheckName(key, "key field");
  updateTable_ = table;
  keyFields_ = std::move(keyFields);
  DataChanged();
}

bool TDataSource::CanModify() const {
  return dataSet_ != nullptr && dataSet_->Active() && !dataSet_->IsEmpty() && !updateTable_.empty();
}

void TDataSource::DataChanged() {
  // Iterates over a copy because a callback may attach or detach links, which changes links_.
  for (TFieldDataLink* link : std::vector<TFieldDataLink*>(links_)) link->Notify();
}

void TDataSource::PostField(const std::string& field, const Variant& value) {
  if (!CanModify()) throw db::EDatabaseError("the data set cannot be modified");
  CheckName(field, "field");
  std::vector<AnsiString> key;
  // Names are joined into the text, values are bound as parameters. Keys TB001 and TB002 give "...
  // WHERE TB001=:KEY0 AND TB002=:KEY1".
  std::string sql = "UPDATE " + updateTable_ + " SET " + field + "=:NEWVALUE WHERE ";
  for (size_t i = 0; i < keyFields_.size(); ++i) {
    db::TField& keyField = dataSet_->FieldByName(keyFields_[i]);
    // An SQL comparison with = never matches a null, so a record with an empty key field could not
    // be found.
    if (keyField.IsNull()) throw db::EDatabaseError("key field " + keyFields_[i] + " of the record is empty");
    key.push_back(keyField.AsString());
    sql += (i ? " AND " : "") + keyFields_[i] + "=:KEY" + std::to_string(i);
  }

  db::TQzADOConnection* connection = dataSet_->Connection();
  if (connection == nullptr) throw db::EDatabaseError("the data set has no connection");
  db::TQzADOQuery update("qryPostField", connection);
  update.SQL().Add(sql);
  update.ParamByName("NEWVALUE").SetValue(value);
  for (size_t i = 0; i < key.size(); ++i) update.ParamByName("KEY" + std::to_string(i)).SetAsString(key[i]);

  // One row, or nothing at all: a key that finds no row or several leaves the table as it was.
  const bool own = !connection->InTransaction();
  // A transaction the caller already holds is neither committed nor rolled back here; after an
  // error that decision stays with the caller.
  if (own) connection->StartTransaction();
  try {
    update.ExecSQL();
    if (update.RowsAffected() != 1)
      throw db::EDatabaseError("the key of the record finds " + std::to_string(update.RowsAffected()) + " rows of " +
                               updateTable_ + " instead of one");
    if (own) connection->Commit();
  } catch (...) {
    // The transaction is tested again because a failed Commit may already have ended it.
    if (own && connection->InTransaction()) connection->Rollback();
    throw;
  }
  dataSet_->Close();
  dataSet_->Open();
  // The key texts were copied before the query was closed. Links are notified only after this
  // repositioning, so they read the final record.
  GoToKey(key);
  DataChanged();
}

// Back on the record of that key, or on the first one when it left the result.
void TDataSource::GoToKey(const std::vector<AnsiString>& key) {
  // Walks the records from the start and compares every key field as text, so the time grows with
  // the size of the result.
  for (dataSet_->First(); !dataSet_->Eof(); dataSet_->Next()) {
    bool same = true;
    for (size_t i = 0; i < keyFields_.size() && same; ++i)
      same = dataSet_->FieldByName(keyFields_[i]).AsString() == key[i];
    if (same) return;
  }
  dataSet_->First();
}

void TDataSource::AddLink(TFieldDataLink* link) { links_.push_back(link); }

void TDataSource::RemoveLink(TFieldDataLink* link) {
  links_.erase(std::remove(links_.begin(), links_.end(), link), links_.end());
}

TFieldDataLink::TFieldDataLink(std::function<void()> onDataChange) : onDataChange_(std::move(onDataChange)) {}

TFieldDataLink::~TFieldDataLink() {
  // The pointer is already null when the source was destroyed first; otherwise the source would
  // keep a dangling entry.
  if (dataSource_) dataSource_->RemoveLink(this);
}

void TFieldDataLink::SetDataSource(TDataSource* source) {
  // Returning early for the same source keeps a link from being listed twice; it also means no
  // notification.
  if (source == dataSource_) return;
  if (dataSource_) dataSource_->RemoveLink(this);
  dataSource_ = source;
  if (dataSource_) dataSource_->AddLink(this);
  Notify();
}

void TFieldDataLink::SetFieldName(const std::string& name) {
  fieldName_ = name;
  Notify();
}

// Looks the field up on each call, so the result follows the query as it is moved, closed or
// reopened.
db::TField* TFieldDataLink::Field() const {
  if (!dataSource_ || fieldName_.empty()) return nullptr;
  db::TQzADOQuery* query = dataSource_->DataSet();
  if (query == nullptr || !query->Active() || query->IsEmpty()) return nullptr;
  return query->FindField(fieldName_);
}

// A non-null Field implies a data source, so the second call needs no check of its own.
bool TFieldDataLink::CanModify() const { return Field() != nullptr && dataSource_->CanModify(); }

void TFieldDataLink::Post(const Variant& value) {
  if (!CanModify()) throw db::EDatabaseError("field " + fieldName_ + " cannot be modified");
  // The change callback runs inside this call, before Post returns, through the source's
  // DataChanged.
  dataSource_->PostField(fieldName_, value);
}

void TFieldDataLink::Notify() {
  if (onDataChange_) onDataChange_();
}

}  // namespace orv::components
