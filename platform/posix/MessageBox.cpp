// Message boxes on POSIX: there is no desktop, so the message goes to standard
// error and the default answer is taken.
#include "orvane/platform/MessageBox.h"

namespace orv {

MsgAnswer SystemMessageBox(const AnsiString& text, const AnsiString& caption, MsgButtons buttons, MsgIcon) {
  return StderrMessageBox(text, caption, buttons);
}

}  // namespace orv
