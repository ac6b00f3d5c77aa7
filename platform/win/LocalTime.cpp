// The machine's local time on Windows, as an OLE date.
#include "platform/win/Windows.h"

#include "orvane/platform/OleDate.h"

namespace orv {

double NowOle() {
  SYSTEMTIME t;
  GetLocalTime(&t);
  return EncodeDateTime(t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond, t.wMilliseconds);
}

}  // namespace orv
