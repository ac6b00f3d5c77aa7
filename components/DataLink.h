// The link between data-aware controls and a query: a data source names the
// query (and where edited values are written), a field data link ties one
// control to one field of the query's current record.
//
// The query keeps a client-side snapshot, so an edited value is written to the
// table by an UPDATE of the record's key, and the query is then read again and
// put back on that record: the control shows what the database holds.
#pragma once

#include <QObject>
#include <QPointer>
#include <functional>
#include <string>
#include <vector>

#include "orvane/db/QzADO.h"

namespace orv::components {

class TFieldDataLink;

class TDataSource : public QObject {
  Q_OBJECT
 public:
  explicit TDataSource(QObject* parent = nullptr);
  ~TDataSource() override;

  db::TQzADOQuery* DataSet() const { return dataSet_; }
  // The query must outlive the data source or be unset first.
  void SetDataSet(db::TQzADOQuery* dataSet);

  // The table the query's rows come from and the columns that find one row of
  // it (names of letters, digits, "_" and "." only). Without them the data is
  // read only.
  void SetUpdateTable(const std::string& table, std::vector<std::string> keyFields);
  const std::string& UpdateTable() const { return updateTable_; }

  // True when the query is open, stands on a record and edited values have a table to go to.
  bool CanModify() const;

  // Tells every link that the query moved, was opened or closed.
  void DataChanged();

  // Writes `value` into `field` of the current record's row in one
  // transaction (unless the caller holds one open), then reads the query again
  // and stands on the same record. Raises db::EDatabaseError when the row
  // cannot be written or no longer exists.
  void PostField(const std::string& field, const Variant& value);

 private:
  friend class TFieldDataLink;
  void AddLink(TFieldDataLink* link);
  void RemoveLink(TFieldDataLink* link);
  void GoToKey(const std::vector<AnsiString>& key);

  db::TQzADOQuery* dataSet_ = nullptr;
  std::string updateTable_;
  std::vector<std::string> keyFields_;
  std::vector<TFieldDataLink*> links_;
};

class TFieldDataLink {
 public:
  // `onDataChange` runs whenever the field's value may have changed.
  explicit TFieldDataLink(std::function<void()> onDataChange);
  ~TFieldDataLink();
  TFieldDataLink(const TFieldDataLink&) = delete;
  TFieldDataLink& operator=(const TFieldDataLink&) = delete;

  TDataSource* DataSource() const { return dataSource_; }
  void SetDataSource(TDataSource* source);
  const std::string& FieldName() const { return fieldName_; }
  void SetFieldName(const std::string& name);

  // The field of the current record; null when the query is closed, empty or lacks the field.
  db::TField* Field() const;
  bool CanModify() const;
  // Writes the value into the field (TDataSource::PostField).
  void Post(const Variant& value);

 private:
  friend class TDataSource;
  void Notify();

  std::function<void()> onDataChange_;
  QPointer<TDataSource> dataSource_;
  std::string fieldName_;
};

}  // namespace orv::components
