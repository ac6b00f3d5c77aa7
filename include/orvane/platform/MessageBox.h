// Message boxes for the operator.
//
// A server has no one to answer: the default answerer writes the caption and
// text to standard error and takes the default answer, the first button of the
// set (Ok, Abort, Yes, Retry ...). Tests and interactive hosts install an
// answerer of their own.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "orvane/platform/Variant.h"

namespace orv {

enum class MsgButtons { Ok, OkCancel, AbortRetryIgnore, YesNoCancel, YesNo, RetryCancel, AbortRetry };
enum class MsgIcon { None, Error, Question, Warning, Information };
// Same numbers as the platform's answers.
enum class MsgAnswer { Ok = 1, Cancel = 2, Abort = 3, Retry = 4, Ignore = 5, Yes = 6, No = 7 };

// The answer taken when nobody answers: the first button of the set.
MsgAnswer DefaultAnswer(MsgButtons buttons);

using MessageAnswerer =
    std::function<MsgAnswer(const AnsiString& text, const AnsiString& caption, MsgButtons buttons, MsgIcon icon)>;

// Shows the message (text and caption in the system code page) and returns the answer.
MsgAnswer MessageBox(const AnsiString& text, const AnsiString& caption, MsgButtons buttons = MsgButtons::Ok,
                     MsgIcon icon = MsgIcon::None);

// Whether someone may see and answer the process's windows: on Windows a
// visible window station whose desktop takes input (a service has none), on
// POSIX a display named by DISPLAY or WAYLAND_DISPLAY.
bool InteractiveDesktop();

// The platform's own message box, used while no answerer is installed.
MsgAnswer SystemMessageBox(const AnsiString& text, const AnsiString& caption, MsgButtons buttons, MsgIcon icon);

// The unattended answer: "[caption] text" (UTF-8) on standard error, and the
// default answer of the set.
MsgAnswer StderrMessageBox(const AnsiString& text, const AnsiString& caption, MsgButtons buttons);

// Installs an answerer for every following message box; an empty one restores
// the default. Returns the one installed before.
MessageAnswerer SetMessageAnswerer(MessageAnswerer answerer);

// Answers from a script and records every message shown, for tests. It
// installs itself on construction and puts the previous answerer back when
// destroyed. With the script used up it takes the default answer.
class TScriptedAnswerer {
 public:
  struct Shown {
    AnsiString text;
    AnsiString caption;
    MsgButtons buttons;
    MsgIcon icon;
  };

  explicit TScriptedAnswerer(std::vector<MsgAnswer> answers = {});
  ~TScriptedAnswerer();
  TScriptedAnswerer(const TScriptedAnswerer&) = delete;
  TScriptedAnswerer& operator=(const TScriptedAnswerer&) = delete;

  void Push(MsgAnswer answer) { answers_.push_back(answer); }
  const std::vector<Shown>& Messages() const { return shown_; }
  int Count() const { return static_cast<int>(shown_.size()); }

 private:
  std::deque<MsgAnswer> answers_;
  std::vector<Shown> shown_;
  MessageAnswerer previous_;
};

}  // namespace orv
