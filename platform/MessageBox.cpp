#include "orvane/platform/MessageBox.h"

#include <cstdio>
#include <mutex>

#include "orvane/platform/Text.h"

namespace orv {

namespace {

std::mutex gMutex;
MessageAnswerer gAnswerer;  // empty: the default answerer

// Terminals and log files speak UTF-8; a text that does not convert is shown as it is.
std::string Readable(const AnsiString& text) {
  try {
    return AnsiToUtf8(text);
  } catch (const ETextConversionError&) {
    return text;
  }
}

}  // namespace

MsgAnswer StderrMessageBox(const AnsiString& text, const AnsiString& caption, MsgButtons buttons) {
  std::fprintf(stderr, "[%s] %s\n", Readable(caption).c_str(), Readable(text).c_str());
  std::fflush(stderr);
  return DefaultAnswer(buttons);
}

MsgAnswer DefaultAnswer(MsgButtons buttons) {
  switch (buttons) {
    case MsgButtons::Ok:
    case MsgButtons::OkCancel: return MsgAnswer::Ok;
    case MsgButtons::AbortRetryIgnore:
    case MsgButtons::AbortRetry: return MsgAnswer::Abort;
    case MsgButtons::YesNoCancel:
    case MsgButtons::YesNo: return MsgAnswer::Yes;
    case MsgButtons::RetryCancel: return MsgAnswer::Retry;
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
  previous_ =
      SetMessageAnswerer([this](const AnsiString& text, const AnsiString& caption, MsgButtons buttons, MsgIcon icon) {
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
