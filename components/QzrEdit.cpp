/*
 * Shows a record's field in an edit and carries a label, and in the second class a button, along
 * beside it. The link's callback runs ShowField, and editingFinished runs WriteBack, which posts
 * the text or restores the record's value on failure. Events of the edit call AttachedFollow for
 * parent, enabled state and visibility and PlaceAttached for position; both are virtual, so the
 * button joins the same path.
 */
#include "components/QzrEdit.h"

#include <QEvent>
#include <exception>

#include "components/OpenWinRequest.h"
#include "components/QtText.h"
#include "orvane/platform/MessageBox.h"
#include "ui/PropertyPath.h"

namespace orv::components {

TQzDBEdit::TQzDBEdit(QWidget* parent) : TEdit(parent), link_([this] { ShowField(); }) {
  // Owned by Qt from the start: the parent's child, or the edit's (hidden)
  // until the edit has a parent; a parentless label would be a window.
  label_ = new QLabel(AttachedHome());
  label_->setObjectName("EditLabel");
  MarkPartOf(label_, this);
  label_->setBuddy(this);  // the label's accelerator focuses the edit
  label_->installEventFilter(this);
  connect(this, &QLineEdit::editingFinished, this, [this] { WriteBack(); });
  ShowField();
  AttachedFollow();
}

TQzDBEdit::~TQzDBEdit() {
  // The label may already be gone with the parent, in which case the QPointer is null. The filter
  // comes off first, so that deleting the label sends nothing to an edit that is being destroyed.
  if (label_) {
    label_->removeEventFilter(this);
    delete label_;
  }
}

QString TQzDBEdit::Caption() const { return label_ ? label_->text() : QString(); }

void TQzDBEdit::SetCaption(const QString& caption) {
  if (!label_) return;
  label_->setText(caption);
  label_->adjustSize();
  PlaceLabel();
}

void TQzDBEdit::SetLabelPosition(TLabelPosition position) {
  labelPosition_ = position;
  PlaceLabel();
}

void TQzDBEdit::SetLabelSpacing(int spacing) {
  if (spacing < 0) return;
  labelSpacing_ = spacing;
  PlaceLabel();
}

void TQzDBEdit::PlaceLabel() {
  if (!label_) return;
  // With the edit at (100, 10), 80 by 24, a label of 40 by 16 and spacing 4, lpLeft gives x = 100
  // - 40 - 4 = 56 and y = 10 + (24 - 16) / 2 = 14.
  const QRect edit = geometry();
  const int s = labelSpacing_;
  const int w = label_->width();
  const int h = label_->height();
  QPoint at;
  switch (labelPosition_) {
    case lpAbove: at = {edit.left(), edit.top() - h - s}; break;
    case lpBelow: at = {edit.left(), edit.top() + edit.height() + s}; break;
    case lpLeft: at = {edit.left() - w - s, edit.top() + (edit.height() - h) / 2}; break;
    case lpRight: at = {edit.left() + edit.width() + s, edit.top() + (edit.height() - h) / 2}; break;
  }
  label_->move(at);
}

void TQzDBEdit::PlaceAttached() { PlaceLabel(); }

QWidget* TQzDBEdit::AttachedHome() { return parentWidget() != nullptr ? parentWidget() : this; }

void TQzDBEdit::Follow(QWidget* attached) {
  if (attached == nullptr) return;
  QWidget* home = AttachedHome();
  // setParent hides a widget, so the visibility is set after it; the test spares this when the
  // parent is unchanged.
  if (attached->parentWidget() != home) attached->setParent(home);
  attached->setEnabled(isEnabled());
  // isVisibleTo asks whether the edit would show along with its parent, so the label is not hidden
  // just because the form is not shown yet.
  attached->setVisible(home != this && isVisibleTo(home));
}

void TQzDBEdit::AttachedFollow() { Follow(label_); }

bool TQzDBEdit::event(QEvent* event) {
  const bool done = TEdit::event(event);
  switch (event->type()) {
    case QEvent::ParentChange:
      AttachedFollow();
      PlaceAttached();
      break;
    case QEvent::ShowToParent:
    case QEvent::HideToParent: AttachedFollow(); break;
    default: break;
  }
  return done;
}

bool TQzDBEdit::eventFilter(QObject* watched, QEvent* event) {
  // The type first: a label being destroyed must not be looked at as a label.
  if (event->type() == QEvent::Resize && watched == label_) PlaceLabel();
  return TEdit::eventFilter(watched, event);
}

void TQzDBEdit::moveEvent(QMoveEvent* event) {
  TEdit::moveEvent(event);
  PlaceAttached();
}

void TQzDBEdit::resizeEvent(QResizeEvent* event) {
  TEdit::resizeEvent(event);
  PlaceAttached();
}

void TQzDBEdit::changeEvent(QEvent* event) {
  TEdit::changeEvent(event);
  if (event->type() == QEvent::EnabledChange) AttachedFollow();
}

// The field's value as the record holds it; without a field the edit is empty and read only.
void TQzDBEdit::ShowField() {
  showing_ = true;
  db::TField* field = link_.Field();
  try {
    setText(field ? ToQString(field->AsString()) : QString());
  } catch (const std::exception& e) {
    setText(QString());
    MessageBox(e.what(), "Error", MsgButtons::Ok, MsgIcon::Error);
  }
  setReadOnly(!link_.CanModify());
  showing_ = false;
}

void TQzDBEdit::WriteBack() {
  // isModified is true after typing, not after setText, so leaving an untouched edit writes
  // nothing.
  if (showing_ || !isModified()) return;
  // Cleared before the post: a message box takes the focus, which can raise editingFinished again,
  // and that second call must find nothing to write.
  setModified(false);
  try {
    link_.Post(Variant(ToAnsi(text())));
  } catch (const std::exception& e) {
    // The edit goes back to what the record holds, so nothing shows a value that was not written.
    MessageBox(e.what(), "Error", MsgButtons::Ok, MsgIcon::Error);
    ShowField();
  }
}

TQzBtnDBEdit::TQzBtnDBEdit(QWidget* parent) : TQzDBEdit(parent) {
  button_ = new TGSpeedButton(AttachedHome());
  button_->setObjectName("F2Button");
  MarkPartOf(button_, this);
  button_->SetFlat(true);
  button_->SetGlyphIndex(glyphIndex_);
  button_->OnClick = [this](QObject*) { ButtonClick(); };
  // The base constructor ran its own AttachedFollow, because virtual calls there do not reach this
  // class; the button has to be brought in line here.
  AttachedFollow();
  PlaceButton();
}

TQzBtnDBEdit::~TQzBtnDBEdit() { delete button_; }

void TQzBtnDBEdit::SetButtonSpacing(int spacing) {
  buttonSpacing_ = spacing;
  PlaceButton();
}

void TQzBtnDBEdit::SetGlyphIndex(int index) {
  // Kept here too, so the number can still be answered once the button is gone.
  glyphIndex_ = index;
  if (button_) button_->SetGlyphIndex(index);
}

void TQzBtnDBEdit::SetButtonHint(const QString& hint) {
  if (button_) button_->SetHint(hint);
}

void TQzBtnDBEdit::PlaceButton() {
  if (!button_) return;
  const QRect edit = geometry();
  button_->setGeometry(edit.left() + edit.width() + buttonSpacing_, edit.top(), edit.height(), edit.height());
}

void TQzBtnDBEdit::PlaceAttached() {
  TQzDBEdit::PlaceAttached();
  PlaceButton();
}

void TQzBtnDBEdit::AttachedFollow() {
  TQzDBEdit::AttachedFollow();
  Follow(button_);
}

void TQzBtnDBEdit::ButtonClick() {
  if (OnDialog) {
    OnDialog(this);
    return;
  }
  if (focusPolicy() != Qt::NoFocus && isVisible() && isEnabled()) setFocus(Qt::OtherFocusReason);
  // Without the focus, for instance when the edit is disabled, no request goes out.
  if (hasFocus()) SendOpenWinRequest(OwnerOf(this), this);
}

}  // namespace orv::components
