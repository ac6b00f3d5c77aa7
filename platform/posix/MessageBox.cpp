// Message boxes on POSIX: there is no desktop, so the message goes to standard
// error and the default answer is taken.
#include "platform/MessageBox.h"

#include <cstdio>

namespace orv {

MsgAnswer SystemMessageBox(const AnsiString& text, const AnsiString& caption, MsgButtons buttons, MsgIcon) {
  std::fprintf(stderr, "[%s] %s\n", caption.c_str(), text.c_str());
  std::fflush(stderr);
  return DefaultAnswer(buttons);
}

}  // namespace orv
