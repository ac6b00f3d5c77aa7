// Automation classes on POSIX: our own server libraries only.
#include "orvane/platform/Automation.h"
#include "orvane/platform/AutomationServers.h"

namespace orv {

Variant CreateOleObject(const std::string& progId) { return CreateLibraryServerObject(progId); }

}  // namespace orv
