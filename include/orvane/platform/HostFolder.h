// Folder of the running executable (the host that loaded the plug-in).
#pragma once

#include <string>

namespace orv {

// Without a trailing separator. Empty when the system cannot say.
std::string HostFolder();
// Full path of the running executable.
std::string HostExecutable();
// Folder of the library (or program) this code is linked into, without a
// trailing separator: where files shipped beside a plug-in lie.
std::string ModuleFolder();

}  // namespace orv
