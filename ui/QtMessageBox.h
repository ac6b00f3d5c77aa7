// Message boxes on a display. While an application draws on a real screen,
// a message box that no answerer of a test or host takes is a modal
// QMessageBox; offscreen, without an application or outside its thread, the
// platform's own box (standard error, default answer) stays in force.
#pragma once

#include <QMessageBox>
#include <memory>

#include "orvane/platform/MessageBox.h"

class QAbstractButton;
class QWidget;

namespace orv {

// The box for a message, not shown: caption, text (system code page), icon,
// the buttons of the set with its first as the default.
std::unique_ptr<QMessageBox> BuildMessageBox(const AnsiString& text, const AnsiString& caption, MsgButtons buttons,
                                             MsgIcon icon, QWidget* parent = nullptr);

// The standard button a button of a built box stands for (NoButton for
// another), and the button of a built box that stands for one (null when the
// set has none). The buttons are shown in the set's order (Abort, Retry,
// Ignore), which Qt's standard buttons would not keep.
QMessageBox::StandardButton StandardButtonOf(const QAbstractButton* button);
QAbstractButton* ButtonFor(const QMessageBox& box, QMessageBox::StandardButton which);

// The answer of a box that was closed: the button clicked (the escape
// button when it was closed otherwise), else the default answer of the set.
MsgAnswer AnswerOf(const QMessageBox& box, MsgButtons buttons);

// Shows the message as a modal box when a real display is there, otherwise
// as the platform's own message box.
MsgAnswer QtMessageBox(const AnsiString& text, const AnsiString& caption, MsgButtons buttons, MsgIcon icon);

// Installs QtMessageBox as the answerer for its lifetime and puts the previous
// one back. An answerer installed before (a test's, a host's) is left in
// place: it wins, and this scope installs nothing.
class TQtMessageBoxScope {
 public:
  TQtMessageBoxScope();
  ~TQtMessageBoxScope();
  TQtMessageBoxScope(const TQtMessageBoxScope&) = delete;
  TQtMessageBoxScope& operator=(const TQtMessageBoxScope&) = delete;

  bool Installed() const { return installed_; }

 private:
  bool installed_ = false;
};

}  // namespace orv
