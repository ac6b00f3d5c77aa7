/*
 * Keeps a square button at the right edge of a linked control and, on a click, gives that control
 * the focus and sends an open-window request for it. An event filter on the control calls Align on
 * its moves and resizes, so the filter is installed and removed together with the link.
 */
#include "components/F2Button.h"

#include <QEvent>

#include "components/OpenWinRequest.h"
#include "orvane/platform/MessageBox.h"
#include "orvane/platform/Text.h"

namespace orv::components {

TF2Button::TF2Button(QWidget* parent) : TGSpeedButton(parent) {
  SetFlat(true);
  SetGlyphIndex(8);
}

TF2Button::~TF2Button() {
  if (control_) control_->removeEventFilter(this);
}

void TF2Button::SetAutoAlign(bool on) {
  autoAlign_ = on;
  Align();
}

void TF2Button::SetGap(int gap) {
  // The cast keeps the low eight bits, so 260 would become 4.
  gap_ = static_cast<unsigned char>(gap);
  Align();
}

void TF2Button::SetF2Control(QWidget* control) {
  if (control == nullptr) {
    if (control_) control_->removeEventFilter(this);
    control_ = nullptr;
    return;
  }
  if (control == control_) return;
  if (QWidget* parent = parentWidget()) {
    // The direct children of this button's parent are searched; a refusal returns before the old
    // link is touched.
    for (TF2Button* other : parent->findChildren<TF2Button*>(Qt::FindDirectChildrenOnly)) {
      if (other != this && other->F2Control() == control) {
        MessageBox(SysText("不能同时有两个 F2Button 指到同一个 Edit."), "Error", MsgButtons::Ok, MsgIcon::Error);
        return;
      }
    }
  }
  if (control_) control_->removeEventFilter(this);
  control_ = control;
  // The button follows its edit wherever the edit is moved or resized.
  control_->installEventFilter(this);
  Align();
}

void TF2Button::Align() {
  if (!control_ || !autoAlign_) return;
  QRect bounds = control_->geometry();
  QWidget* mine = parentWidget();
  QWidget* its = control_->parentWidget();
  // With different parents both corners are mapped to the button's window, which must therefore
  // contain the control as well.
  if (mine != nullptr && its != nullptr && mine != its)
    bounds.moveTopLeft(its->mapTo(mine->window(), bounds.topLeft()) - mine->mapTo(mine->window(), QPoint(0, 0)));
  // An edit at (10, 20), 100 by 24, with gap 2 puts the button at (112, 20), 24 by 24.
  const int side = bounds.height();
  setGeometry(bounds.left() + bounds.width() + gap_, bounds.top(), side, side);
}

void TF2Button::Click() {
  TGSpeedButton::Click();
  // Read after OnClick has run, so a handler that changes or clears the link is respected.
  QWidget* control = control_;
  if (control == nullptr || !control->isEnabled()) return;
  if (control->focusPolicy() != Qt::NoFocus && control->isVisible()) control->setFocus(Qt::OtherFocusReason);
  // The focus can be refused; then no request is sent.
  if (control->hasFocus()) SendOpenWinRequest(OwnerOf(control), control);
}

bool TF2Button::eventFilter(QObject* watched, QEvent* event) {
  // The type first: a control being destroyed must not be looked at as a widget.
  if ((event->type() == QEvent::Move || event->type() == QEvent::Resize) && watched == control_) Align();
  return TGSpeedButton::eventFilter(watched, event);
}

}  // namespace orv::components
