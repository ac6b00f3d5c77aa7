#include "diagnostics/AlertLog.h"

#include "diagnostics/LogFile.h"
#include "orvane/platform/HostFolder.h"
#include "orvane/platform/OleDate.h"
#include "orvane/platform/Paths.h"
#include "orvane/platform/Registry.h"

namespace orv {

namespace {
const char* const kOrvaneKey = "Software\\QZR\\Orvane";
#ifdef _WIN32
const char* const kFallbackRoot = "C:\\Temp";
#else
const char* const kFallbackRoot = "/tmp";  // the system's fixed "C:\Temp"
#endif
constexpr size_t kMaxTempFolder = 255;
}  // namespace

std::string GetLogRoot() {
  try {
    TRegistryKey key;
    if (key.Open(RegistryRoot::LocalMachine, kOrvaneKey)) {
      AnsiString root = key.ReadString("ClientPath");
      if (root.empty()) root = key.ReadString("ServerPath");
      if (!root.empty()) return NativePath(root);
    }
    // The platform asks with a 255-character buffer: a longer folder is no
    // answer at all (a cut one could name some other folder).
    std::string temp = TempFolder();
    if (!temp.empty() && temp.size() <= kMaxTempFolder) return temp;
    return kFallbackRoot;
  } catch (...) {
    return kFallbackRoot;
  }
}

std::string AlertFileName(const std::string& root, double oleDate) {
  return root + "/Log/Alert_NOVRAGenerator_" + FormatYMD(oleDate) + ".log";
}

bool WriteAlertLine(std::string_view text) {
  try {
    std::string root = GetLogRoot();
    if (root.empty()) root = HostFolder();
    if (root.empty()) return false;
    double now = NowOle();
    std::string line = "[" + FormatDateTime(now) + "] " + std::string(text);
    return AppendLogLine(root + "/Log", AlertFileName(root, now), line);
  } catch (...) {
    return false;
  }
}

}  // namespace orv
