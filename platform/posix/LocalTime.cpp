// The machine's local time on POSIX, as an OLE date.
#include <sys/time.h>

#include <ctime>

#include "orvane/platform/OleDate.h"

namespace orv {

double NowOle() {
  struct timeval tv {};
  gettimeofday(&tv, nullptr);
  struct tm local {};
  time_t seconds = tv.tv_sec;
  localtime_r(&seconds, &local);
  // A leap second reads as the last second of its minute.
  return EncodeDateTime(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                        local.tm_sec > 59 ? 59 : local.tm_sec, static_cast<int>(tv.tv_usec / 1000));
}

}  // namespace orv
