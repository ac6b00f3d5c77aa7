// The profile file reader: any bytes as an .ini file, then every section and
// key it holds read the ways the readers of the system read them.
#include <cstdint>
#include <string>

#include "orvane/platform/ProfileFile.h"
#include "orvane/platform/StringList.h"
#include "tests/fuzz/FuzzFiles.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string file = orv::fuzz::WriteScratch("OrvaneS.ini", data, size);
  orv::TProfileFile ini(file);
  orv::TStringList sections, keys, lines;
  ini.ReadSections(sections);
  for (const orv::AnsiString& section : sections.Lines()) {
    ini.ReadSection(section, keys);
    ini.ReadSectionValues(section, lines);
    // A look-up is a search of its own: a few per section keep each run short.
    for (int i = 0; i < keys.Count() && i < 8; ++i) {
      ini.ReadString(section, keys[i], "default");
      ini.ReadInteger(section, keys[i], 211);
      ini.KeyExists(section, keys[i]);
    }
  }
  ini.ReadString("DBE Setting", "MainServerName", "");
  ini.ReadInteger("DBE Setting", "MainCommandTimeOut", 3000);
  ini.ReadSectionValues("WorkDLLPath", lines);
  return 0;
}
