// Message boxes on Windows. A batch run is unattended: the message goes to
// standard error with the default answer, as on POSIX, unless the process
// sits on an interactive desktop (a visible window station whose desktop
// takes input); then it is the system's modal box. A box that could not be
// shown (0) or an answer outside the set also ends in the unattended answer.
#include "orvane/platform/MessageBox.h"

#include "platform/win/Windows.h"

namespace orv {

namespace {

// The answers each set can give.
bool InSet(int answer, MsgButtons buttons) {
  switch (buttons) {
    case MsgButtons::Ok: return answer == IDOK;
    case MsgButtons::OkCancel: return answer == IDOK || answer == IDCANCEL;
    case MsgButtons::AbortRetryIgnore:
    case MsgButtons::AbortRetry: return answer == IDABORT || answer == IDRETRY || answer == IDIGNORE;
    case MsgButtons::YesNoCancel: return answer == IDYES || answer == IDNO || answer == IDCANCEL;
    case MsgButtons::YesNo: return answer == IDYES || answer == IDNO;
    case MsgButtons::RetryCancel: return answer == IDRETRY || answer == IDCANCEL;
  }
  return false;
}

MsgAnswer AnswerOf(int answer) {
  switch (answer) {
    case IDOK: return MsgAnswer::Ok;
    case IDCANCEL: return MsgAnswer::Cancel;
    case IDABORT: return MsgAnswer::Abort;
    case IDRETRY: return MsgAnswer::Retry;
    case IDIGNORE: return MsgAnswer::Ignore;
    case IDYES: return MsgAnswer::Yes;
    default: return MsgAnswer::No;
  }
}

}  // namespace

bool InteractiveDesktop() {
  HWINSTA station = GetProcessWindowStation();
  USEROBJECTFLAGS flags{};
  if (station == nullptr || !GetUserObjectInformationW(station, UOI_FLAGS, &flags, sizeof flags, nullptr) ||
      (flags.dwFlags & WSF_VISIBLE) == 0)
    return false;
  HDESK input = OpenInputDesktop(0, FALSE, DESKTOP_READOBJECTS);
  if (input == nullptr) return false;
  CloseDesktop(input);
  return true;
}

MsgAnswer SystemMessageBox(const AnsiString& text, const AnsiString& caption, MsgButtons buttons, MsgIcon icon) {
  if (!InteractiveDesktop()) return StderrMessageBox(text, caption, buttons);
  UINT flags = MB_OK;
  switch (buttons) {
    case MsgButtons::Ok: flags = MB_OK; break;
    case MsgButtons::OkCancel: flags = MB_OKCANCEL; break;
    case MsgButtons::AbortRetryIgnore: flags = MB_ABORTRETRYIGNORE; break;
    case MsgButtons::YesNoCancel: flags = MB_YESNOCANCEL; break;
    case MsgButtons::YesNo: flags = MB_YESNO; break;
    case MsgButtons::RetryCancel: flags = MB_RETRYCANCEL; break;
    case MsgButtons::AbortRetry: flags = MB_ABORTRETRYIGNORE; break;  // the nearest system set
  }
  switch (icon) {
    case MsgIcon::None: break;
    case MsgIcon::Error: flags |= MB_ICONERROR; break;
    case MsgIcon::Question: flags |= MB_ICONQUESTION; break;
    case MsgIcon::Warning: flags |= MB_ICONWARNING; break;
    case MsgIcon::Information: flags |= MB_ICONINFORMATION; break;
  }
  const int answer = ::MessageBoxA(nullptr, text.c_str(), caption.c_str(), flags | MB_TASKMODAL);
  // AbortRetry has no Ignore: the nearest set's Ignore counts as Retry.
  if (buttons == MsgButtons::AbortRetry && answer == IDIGNORE) return MsgAnswer::Retry;
  if (!InSet(answer, buttons)) return StderrMessageBox(text, caption, buttons);
  return AnswerOf(answer);
}

}  // namespace orv
