/*
 * Shows a message as a modal Qt dialog and turns the click into a MsgAnswer. QtMessageBox checks
 * that a dialog can be shown, builds the box, runs it and reads the answer, or hands the message
 * to the platform's own box. BuildMessageBox marks each push button with the standard button it
 * stands for, and StandardButtonOf, ButtonFor and AnswerOf all depend on that mark. The scope
 * class puts QtMessageBox in force only when no other answerer is set.
 */
#include "ui/QtMessageBox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QThread>

#include "orvane/ui/Application.h"
#include "ui/QtText.h"

namespace orv {

namespace {

// In the order the platform shows them; the first is the default.
QList<QMessageBox::StandardButton> ButtonsOf(MsgButtons buttons) {
  switch (buttons) {
    case MsgButtons::Ok: return {QMessageBox::Ok};
    case MsgButtons::OkCancel: return {QMessageBox::Ok, QMessageBox::Cancel};
    case MsgButtons::AbortRetryIgnore: return {QMessageBox::Abort, QMessageBox::Retry, QMessageBox::Ignore};
    case MsgButtons::YesNoCancel: return {QMessageBox::Yes, QMessageBox::No, QMessageBox::Cancel};
    case MsgButtons::YesNo: return {QMessageBox::Yes, QMessageBox::No};
    case MsgButtons::RetryCancel: return {QMessageBox::Retry, QMessageBox::Cancel};
    case MsgButtons::AbortRetry: return {QMessageBox::Abort, QMessageBox::Retry};
  }
  // Reached only by a value outside the enumerators. The list is therefore never empty, which
  // set.front() in BuildMessageBox needs.
  return {QMessageBox::Ok};
}

// Name of the dynamic property that holds the standard button as an int. The buttons are added by
// text and role, so QMessageBox itself no longer knows which standard button they are.
constexpr const char* kStandardButton = "orvStandardButton";

// Qt's own (translated) text of a standard button.
QString StandardButtonText(QMessageBox::StandardButton which) {
  // A throwaway button box makes Qt create the button with its text. It owns the button, so the
  // text has to be copied out before it goes at the end of the function. Being a widget, it needs
  // a running QApplication.
  const QDialogButtonBox buttons{QDialogButtonBox::StandardButtons(static_cast<int>(which))};
  const QPushButton* button = buttons.button(static_cast<QDialogButtonBox::StandardButton>(which));
  return button != nullptr ? button->text() : QString();
}

QMessageBox::Icon IconOf(MsgIcon icon) {
  switch (icon) {
    case MsgIcon::None: return QMessageBox::NoIcon;
    case MsgIcon::Error: return QMessageBox::Critical;
    case MsgIcon::Question: return QMessageBox::Question;
    case MsgIcon::Warning: return QMessageBox::Warning;
    case MsgIcon::Information: return QMessageBox::Information;
  }
  return QMessageBox::NoIcon;
}

// Leaves the answer untouched and returns false for other buttons, NoButton included, so the
// default that AnswerOf puts in first survives.
bool AnswerOfButton(QMessageBox::StandardButton button, MsgAnswer& answer) {
  switch (button) {
    case QMessageBox::Ok: answer = MsgAnswer::Ok; return true;
    case QMessageBox::Cancel: answer = MsgAnswer::Cancel; return true;
    case QMessageBox::Abort: answer = MsgAnswer::Abort; return true;
    case QMessageBox::Retry: answer = MsgAnswer::Retry; return true;
    case QMessageBox::Ignore: answer = MsgAnswer::Ignore; return true;
    case QMessageBox::Yes: answer = MsgAnswer::Yes; return true;
    case QMessageBox::No: answer = MsgAnswer::No; return true;
    default: return false;
  }
}

// Only a real screen has someone to answer, and widgets live in the
// application's thread only.
bool CanShow() {
  // The cast gives null both without an application and for one that has no widgets, and the test
  // then stops before app->thread() is reached.
  const QCoreApplication* app = QCoreApplication::instance();
  return qobject_cast<const QApplication*>(app) != nullptr && QThread::currentThread() == app->thread() &&
         !TApplicationScope::Offscreen();
}

}  // namespace

std::unique_ptr<QMessageBox> BuildMessageBox(const AnsiString& text, const AnsiString& caption, MsgButtons buttons,
                                             MsgIcon icon, QWidget* parent) {
  auto box = std::make_unique<QMessageBox>(parent);
  box->setWindowTitle(AnsiToQString(caption));
  box->setText(AnsiToQString(text));
  // Qt would otherwise guess the format and render a message that looks like HTML as markup.
  box->setTextFormat(Qt::PlainText);
  box->setIcon(IconOf(icon));
  // Qt orders standard buttons by their roles (Retry before Abort on every
  // layout); buttons of one role keep the order they were added in, so the
  // set's own order holds. Texts are Qt's for the standard buttons.
  const QList<QMessageBox::StandardButton> set = ButtonsOf(buttons);
  for (QMessageBox::StandardButton b : set) {
    QPushButton* button = box->addButton(StandardButtonText(b), QMessageBox::ActionRole);
    // Without this mark ButtonFor would not find the button, and a click on it would give the
    // set's default answer.
    button->setProperty(kStandardButton, static_cast<int>(b));
  }
  box->setDefaultButton(qobject_cast<QPushButton*>(ButtonFor(*box, set.front())));
  // Escape: Cancel, else Abort, else No (Qt's choice among the standard buttons).
  for (QMessageBox::StandardButton b : {QMessageBox::Cancel, QMessageBox::Abort, QMessageBox::No}) {
    // Cancel is taken for YesNoCancel and RetryCancel, Abort for AbortRetryIgnore, No for YesNo.
    if (QAbstractButton* escape = ButtonFor(*box, b)) {
      box->setEscapeButton(escape);
      break;
    }
  }
  // A lone Ok matches none of the three above, so closing the box by Escape counts as Ok.
  if (set.size() == 1) box->setEscapeButton(ButtonFor(*box, set.front()));
  box->setModal(true);
  return box;
}

QMessageBox::StandardButton StandardButtonOf(const QAbstractButton* button) {
  if (button == nullptr) return QMessageBox::NoButton;
  // A property that was never set reads as an invalid QVariant, which tells foreign buttons from
  // marked ones.
  const QVariant value = button->property(kStandardButton);
  return value.isValid() ? static_cast<QMessageBox::StandardButton>(value.toInt()) : QMessageBox::NoButton;
}

QAbstractButton* ButtonFor(const QMessageBox& box, QMessageBox::StandardButton which) {
  for (QAbstractButton* button : box.buttons())
    if (StandardButtonOf(button) == which) return button;
  return nullptr;
}

MsgAnswer AnswerOf(const QMessageBox& box, MsgButtons buttons) {
  MsgAnswer answer = DefaultAnswer(buttons);
  if (QAbstractButton* clicked = box.clickedButton(); clicked != nullptr)
    AnswerOfButton(StandardButtonOf(clicked), answer);
  return answer;
}

MsgAnswer QtMessageBox(const AnsiString& text, const AnsiString& caption, MsgButtons buttons, MsgIcon icon) {
  if (!CanShow()) return SystemMessageBox(text, caption, buttons, icon);
  // With no active window the parent is null and the box stands on its own.
  const std::unique_ptr<QMessageBox> box = BuildMessageBox(text, caption, buttons, icon, QApplication::activeWindow());
  box->exec();
  return AnswerOf(*box, buttons);
}

TQtMessageBoxScope::TQtMessageBoxScope() {
  // Installing is also how the previous answerer is learned, since the setter returns it. If there
  // was one it goes straight back, and installed_ stays false so that the destructor leaves it
  // alone.
  MessageAnswerer previous = SetMessageAnswerer(QtMessageBox);
  if (previous) {
    SetMessageAnswerer(std::move(previous));
    return;
  }
  installed_ = true;
}

TQtMessageBoxScope::~TQtMessageBoxScope() {
  // An empty answerer restores the state found, because the constructor keeps its own only where
  // none was set.
  if (installed_) SetMessageAnswerer({});
}

}  // namespace orv
