/*
 * Routes each message box to the installed answerer, or to SystemMessageBox when none is set. The
 * one answerer is shared process-wide under a mutex, and SetMessageAnswerer hands back the old one
 * so that callers can restore it. TScriptedAnswerer builds on that, replaying queued answers while
 * it lives.
 */
#include "platform/MessageBox.h"

#include <mutex>

namespace orv {

namespace {

std::mutex gMutex;
MessageAnswerer gAnswerer;  // empty: the default answerer

}  // namespace

MsgAnswer DefaultAnswer(MsgButtons buttons) {
  switch (buttons) {
    case MsgButtons::Ok:
    case MsgButtons::OkCancel:
      return MsgAnswer::Ok;
    case MsgButtons::AbortRetryIgnore:
    case MsgButtons::AbortRetry:
      return MsgAnswer::Abort;
    case MsgButtons::YesNoCancel:
    case MsgButtons::YesNo:
      return MsgAnswer::Yes;
    case MsgButtons::RetryCancel:
      return MsgAnswer::Retry;
  }
  return MsgAnswer::Ok;
}

MsgAnswer MessageBox(const AnsiString& text, const AnsiString& caption, MsgButtons buttons, MsgIcon icon) {
  MessageAnswerer answerer;
  {
    std::lock_guard<std::mutex> lock(gMutex);
    // Copied so that the call below runs unlocked: an answerer that itself calls MessageBox or
    // SetMessageAnswerer would otherwise block on gMutex.
    answerer = gAnswerer;
  }
  return answerer ? answerer(text, caption, buttons, icon) : SystemMessageBox(text, caption, buttons, icon);
}

MessageAnswerer SetMessageAnswerer(MessageAnswerer answerer) {
  std::lock_guard<std::mutex> lock(gMutex);
  MessageAnswerer previous = std::move(gAnswerer);
  gAnswerer = std::move(answerer);
  return previous;
}

TScriptedAnswerer::TScriptedAnswerer(std::vector<MsgAnswer> answers) : answers_(answers.begin(), answers.end()) {
  previous_ = SetMessageAnswerer([this](const AnsiString& text, const AnsiString& caption, MsgButtons buttons,
                                        MsgIcon icon) {
    shown_.push_back(Shown{text, caption, buttons, icon});
    if (answers_.empty()) return DefaultAnswer(buttons);
    MsgAnswer answer = answers_.front();
    answers_.pop_front();
    return answer;
  });
}

// Nested instances must end in reverse order of creation, or a dead one's lambda is reinstalled.
TScriptedAnswerer::~TScriptedAnswerer() { SetMessageAnswerer(std::move(previous_)); }

}  // namespace orv
