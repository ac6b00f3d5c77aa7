#include "diagnostics/QZDownLoadNewFileU.h"

#include "diagnostics/LogFile.h"
#include "platform/HostFolder.h"
#include "platform/OleDate.h"

namespace orv {

std::string DailyLogFileName(std::string_view logName, std::string_view granularity, double oleDate) {
  std::string stamp = FormatYMD(oleDate);
  if (granularity == "M") stamp = stamp.substr(0, 6);
  else if (granularity == "Y") stamp = stamp.substr(0, 4);
  std::string name = "Alert_" + std::string(logName) + "_" + stamp;
  if (logName.find('.') == std::string_view::npos) name += ".log";
  return name;
}

bool WriteDailyLog(std::string_view logName, std::string_view text, std::string_view granularity) {
  try {
    std::string host = HostFolder();
    if (host.empty()) return false;  // never a "Log" folder at the file-system root
    double now = NowOle();
    std::string folder = host + "/Log";
    std::string file = folder + "/" + DailyLogFileName(logName, granularity, now);
    std::string line = "[" + FormatDateTimeMs(now) + "] " + std::string(text);
    return AppendLogLine(folder, file, line);
  } catch (...) {
    return false;
  }
}

}  // namespace orv
