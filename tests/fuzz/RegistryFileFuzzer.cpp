// The registry file reader: any bytes as the .reg file, then the look-ups the
// system makes (the installation key, the code page, class registrations)
// and those of every key header the input names.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "orvane/platform/Registry.h"
#include "tests/fuzz/FuzzFiles.h"

namespace {

void ReadKey(orv::RegistryRoot root, std::string_view path) {
  orv::TRegistryKey key;
  if (!key.Open(root, path)) return;
  orv::AnsiString value;
  for (const char* name : {"", "ServerPath", "ClientPath", "ProfileType", "ACP", "OdbcDriver", "PublicKey"}) {
    key.ReadString(name, value);
    key.ReadDword(name);
    key.ValueExists(name);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Two file names in turn: a new name always makes the reader read anew.
  static int turn = 0;
  const std::string file = orv::fuzz::WriteScratch(turn++ % 2 ? "a.reg" : "b.reg", data, size);
  setenv("ORVANE_REGISTRY", file.c_str(), 1);
  ReadKey(orv::RegistryRoot::LocalMachine, "Software\\QZR\\Orvane");
  ReadKey(orv::RegistryRoot::LocalMachine, "SYSTEM\\CurrentControlSet\\Control\\Nls\\CodePage");
  ReadKey(orv::RegistryRoot::ClassesRoot, "BrivoS.Class1\\InprocServer32");
  // Every "[ROOT\path]" header of the input, as a caller might name it.
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  for (size_t pos = text.find('['); pos != std::string_view::npos && pos < 4096; pos = text.find('[', pos + 1)) {
    const size_t slash = text.find('\\', pos);
    const size_t close = text.find(']', pos);
    if (slash == std::string_view::npos || close == std::string_view::npos || slash > close) continue;
    if (auto root = orv::RegistryRootFromName(text.substr(pos + 1, slash - pos - 1)))
      ReadKey(*root, text.substr(slash + 1, close - slash - 1));
  }
  return 0;
}
