// Message boxes on Windows: the system's own modal box.
#include "platform/MessageBox.h"

#include <windows.h>

namespace orv {

MsgAnswer SystemMessageBox(const AnsiString& text, const AnsiString& caption, MsgButtons buttons, MsgIcon icon) {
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
  // Button set and icon occupy separate bits of the flags, so the icon can be added without
  // disturbing the set chosen above.
  switch (icon) {
    case MsgIcon::None: break;
    case MsgIcon::Error: flags |= MB_ICONERROR; break;
    case MsgIcon::Question: flags |= MB_ICONQUESTION; break;
    case MsgIcon::Warning: flags |= MB_ICONWARNING; break;
    case MsgIcon::Information: flags |= MB_ICONINFORMATION; break;
  }
  // There is no owner window, so MB_TASKMODAL is what disables the calling thread's other
  // top-level windows while the box is open.
  int answer = ::MessageBoxA(nullptr, text.c_str(), caption.c_str(), flags | MB_TASKMODAL);
  // Zero means the box could not be shown. Otherwise the cast relies on MsgAnswer having the
  // numbers of the Windows ID codes.
  return answer == 0 ? DefaultAnswer(buttons) : static_cast<MsgAnswer>(answer);
}

}  // namespace orv
