// Message boxes on POSIX: the platform has no box of its own (a display's is
// Qt's, ui/QtMessageBox), so the message goes to standard error and the
// default answer is taken.
#include "orvane/platform/MessageBox.h"

#include <cstdlib>

namespace orv {

namespace {

bool EnvSet(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0';
}

}  // namespace

bool InteractiveDesktop() { return EnvSet("DISPLAY") || EnvSet("WAYLAND_DISPLAY"); }

MsgAnswer SystemMessageBox(const AnsiString& text, const AnsiString& caption, MsgButtons buttons, MsgIcon) {
  return StderrMessageBox(text, caption, buttons);
}

}  // namespace orv
