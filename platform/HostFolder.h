// Folder of the running executable (the host that loaded the plug-in).
#pragma once

#include <string>

namespace orv {

// Without a trailing separator. Empty when the system cannot say.
std::string HostFolder();
// Full path of the running executable.
std::string HostExecutable();

}  // namespace orv
