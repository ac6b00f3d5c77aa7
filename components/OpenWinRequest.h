// The request to open a selection window for an input control: the window
// message 1034, which a button beside an edit sends to the form that owns the
// edit. It is sent (delivered at once, as the platform's message is) as a Qt
// event of our own type: the form has handled it before the sender goes on.
// What the form does with it is the form's business.
#pragma once

#include <QEvent>
#include <QPointer>
#include <QWidget>

namespace orv::components {

inline constexpr int kOpenWinMessage = 1034;

class TOpenWinEvent : public QEvent {
 public:
  explicit TOpenWinEvent(QWidget* control);
  static QEvent::Type EventType();  // registered once per process

  int Msg() const { return kOpenWinMessage; }
  int WParam() const { return 0; }
  QWidget* LParam() const { return control_; }  // the control the window is for; null once it is gone

 private:
  QPointer<QWidget> control_;
};

// The component that owns `control` the way the system's forms own their
// controls: the nearest ancestor that is a window (a form) or a composite
// component that owns its parts (it carries the property "OwnsParts"). Null
// for a control without a parent.
QWidget* OwnerOf(QWidget* control);

// Sends the open-window request for `control` to `target` and returns once
// the target has handled it; nothing for a null target.
void SendOpenWinRequest(QWidget* target, QWidget* control);

}  // namespace orv::components
