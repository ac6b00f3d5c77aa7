// Daily log: one text file per period under the host's "Log" folder, one
// timestamped line per event. The self-update writes its failures here.
#pragma once

#include <string_view>

#include "platform/Variant.h"

namespace orv {

// Appends "[YYYY/MM/DD hh:nn:ss:zzz] " + text + CR LF to
// <host folder>/Log/Alert_<logName>_<stamp>[.log]. The stamp is today's date
// as "YYYYMMDD" for granularity "D", "YYYYMM" for "M", "YYYY" for "Y" (upper
// case only; anything else counts as "D"); ".log" is appended unless logName
// contains a ".". Missing folders are created. False on any failure; never raises.
bool WriteDailyLog(std::string_view logName, std::string_view text, std::string_view granularity);

// The file name WriteDailyLog uses for that log name, granularity and date.
std::string DailyLogFileName(std::string_view logName, std::string_view granularity, double oleDate);

}  // namespace orv
