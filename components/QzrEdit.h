// TQzDBEdit: a data-aware edit with a caption label that keeps its place
// beside the edit; TQzBtnDBEdit adds a window-open button on its right.
//
// The edit shows a field of the current record of a data source's query and
// writes an edited value back to that record when editing ends (Enter or
// leaving the edit). Label and button are siblings of the edit: they take its
// parent, enabled state and visibility; they belong to the edit (it deletes
// them), not to the form.
#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <functional>

#include "components/DataLink.h"
#include "components/GSpdBtn.h"
#include "orvane/ui/ComCtrls.h"
#include "orvane/ui/UiTypes.h"

namespace orv::components {

class TQzDBEdit : public TEdit {
  Q_OBJECT
  Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
  Q_CLASSINFO("enum:LabelPosition", "TLabelPosition")
  Q_PROPERTY(int LabelPosition READ LabelPositionValue WRITE SetLabelPositionValue)
  ORV_ENUM_ACCESSORS(LabelPosition, TLabelPosition)
  Q_PROPERTY(int LabelSpacing READ LabelSpacing WRITE SetLabelSpacing)
  Q_PROPERTY(QString DataField READ DataField WRITE SetDataField)
  Q_PROPERTY(QObject* DataSource READ DataSource WRITE SetDataSourceObject)

 public:
  enum TLabelPosition { lpAbove, lpBelow, lpLeft, lpRight };
  Q_ENUM(TLabelPosition)

  explicit TQzDBEdit(QWidget* parent = nullptr);
  ~TQzDBEdit() override;

  QLabel* EditLabel() const { return label_; }
  QString Caption() const;  // empty once the label is gone
  void SetCaption(const QString& caption);
  TLabelPosition LabelPosition() const { return labelPosition_; }
  void SetLabelPosition(TLabelPosition position);
  int LabelSpacing() const { return labelSpacing_; }
  void SetLabelSpacing(int spacing);  // a negative spacing is ignored

  TDataSource* DataSource() const { return link_.DataSource(); }
  void SetDataSource(TDataSource* source) { link_.SetDataSource(source); }
  void SetDataSourceObject(QObject* source) { SetDataSource(qobject_cast<TDataSource*>(source)); }
  QString DataField() const { return QString::fromStdString(link_.FieldName()); }
  void SetDataField(const QString& field) { link_.SetFieldName(field.toStdString()); }
  const TFieldDataLink& DataLink() const { return link_; }

  // Puts the label beside the edit by LabelPosition and LabelSpacing.
  void PlaceLabel();

 protected:
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;
  // Bounds, parent, enabled state or visibility changed: the attached controls follow.
  virtual void PlaceAttached();
  virtual void AttachedFollow();
  // Where label and button live: the edit's parent, or the edit itself
  // (hidden there) while it has none.
  QWidget* AttachedHome();
  void Follow(QWidget* attached);

 private:
  void ShowField();
  void WriteBack();

  QPointer<QLabel> label_;
  TLabelPosition labelPosition_ = lpLeft;
  int labelSpacing_ = 4;
  TFieldDataLink link_;
  bool showing_ = false;
};

class TQzBtnDBEdit : public TQzDBEdit {
  Q_OBJECT
  Q_PROPERTY(int ButtonSpacing READ ButtonSpacing WRITE SetButtonSpacing)
  Q_PROPERTY(int GlyphIndex READ GlyphIndex WRITE SetGlyphIndex)
  Q_PROPERTY(QString ButtonHint READ ButtonHint WRITE SetButtonHint)

 public:
  explicit TQzBtnDBEdit(QWidget* parent = nullptr);
  ~TQzBtnDBEdit() override;

  TGSpeedButton* Button() const { return button_; }
  int ButtonSpacing() const { return buttonSpacing_; }
  void SetButtonSpacing(int spacing);
  int GlyphIndex() const { return button_ ? button_->GlyphIndex() : glyphIndex_; }
  void SetGlyphIndex(int index);
  QString ButtonHint() const { return button_ ? button_->Hint() : QString(); }
  void SetButtonHint(const QString& hint);

  // With OnDialog assigned a button click only calls it; otherwise the edit
  // takes the focus and asks its form to open a window for it.
  std::function<void(QObject* sender)> OnDialog;

  void PlaceButton();

 protected:
  void PlaceAttached() override;
  void AttachedFollow() override;

 private:
  void ButtonClick();

  QPointer<TGSpeedButton> button_;
  int buttonSpacing_ = 2;
  int glyphIndex_ = 8;
};

}  // namespace orv::components
