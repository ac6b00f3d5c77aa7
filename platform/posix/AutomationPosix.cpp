// Automation classes on POSIX: our own server libraries only.
#include "platform/Automation.h"
#include "platform/AutomationServers.h"

namespace orv {

Variant CreateOleObject(const std::string& progId) { return CreateLibraryServerObject(progId); }

}  // namespace orv
