// Message boxes on POSIX: there is no desktop, so the message goes to standard
// error and the default answer is taken.
#include "platform/MessageBox.h"

#include <cstdio>

#include "platform/Text.h"

namespace orv {

namespace {

// Terminals speak UTF-8; a text that does not convert is shown as it is.
std::string Readable(const AnsiString& text) {
  try {
    return AnsiToUtf8(text);
  } catch (const ETextConversionError&) {
    return text;
  }
}

}  // namespace

MsgAnswer SystemMessageBox(const AnsiString& text, const AnsiString& caption, MsgButtons buttons, MsgIcon) {
  std::fprintf(stderr, "[%s] %s\n", Readable(caption).c_str(), Readable(text).c_str());
  std::fflush(stderr);
  return DefaultAnswer(buttons);
}

}  // namespace orv
