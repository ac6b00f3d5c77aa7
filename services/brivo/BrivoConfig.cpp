#include "services/brivo/BrivoConfig.h"

#include <stdexcept>

#include "orvane/platform/Paths.h"
#include "orvane/platform/Registry.h"
#include "orvane/platform/Text.h"

namespace orv::brivo {
namespace {

constexpr const char* kOrvaneKey = "Software\\QZR\\Orvane";

// Appends the section's entries to `out`; a key already present is replaced
// when `replace` is set and kept otherwise.
void MergeSection(const TProfileFile& config, const std::string& section, bool replace, KeyValues& out) {
  TStringList lines;
  config.ReadSectionValues(section, lines);
  for (int i = 0; i < lines.Count(); ++i) {
    AnsiString key = lines.Names(i);
    AnsiString value = lines.ValueFromIndex(i);
    if (key.empty()) {  // a line without "=": the whole line is the key
      key = lines[i];
      value.clear();
    }
    bool found = false;
    for (auto& entry : out) {
      // A replaced entry keeps its position and the spelling of its first key; only the value
      // changes.
      if (SameText(entry.first, key)) {
        if (replace) entry.second = value;
        found = true;
        break;
      }
    }
    if (!found) out.emplace_back(key, value);
  }
}

}  // namespace

std::string ConfigFileName() {
  std::string folder = Trim(ReadRegistryString(RegistryRoot::LocalMachine, kOrvaneKey, "ServerPath"));
  if (folder.empty())
    throw std::runtime_error(
        "BrivoS: the server folder is not set (registry value ServerPath of "
        "HKEY_LOCAL_MACHINE\\Software\\QZR\\Orvane)");
  std::string file = IncludeTrailingPathDelimiter(NativePath(folder)) + "BrivoS.ini";
  if (!FileExists(file)) throw std::runtime_error("BrivoS: configuration file " + file + " not found");
  return file;
}

KeyValues SysInfoOf(const TProfileFile& config, const AnsiString& company) {
  KeyValues values;
  // Order matters: the general section is laid down first, then the company's own overrides it.
  // With A=1, B=2 in SysInfo and B=3 in the company's section, the result is A=1, B=3.
  MergeSection(config, "SysInfo", false, values);
  const AnsiString trimmed = Trim(company);
  if (!trimmed.empty()) MergeSection(config, "SysInfo." + trimmed, true, values);
  return values;
}

AnsiString UDFTimesOf(const TProfileFile& config, const AnsiString& batchId) {
  const AnsiString key = Trim(batchId);
  // A blank id gives the same empty text as an id without an entry.
  if (key.empty()) return AnsiString();
  return config.ReadString("UDFTimes", key, AnsiString());
}

}  // namespace orv::brivo
