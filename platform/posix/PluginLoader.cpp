// Plug-in export on POSIX: the C++ controller itself crosses.
#include "orvane/platform/PluginLoader.h"

namespace orv {

TControllerFactory ControllerFactoryOf(LibraryHandle library) {
  auto entry = reinterpret_cast<TGetSvrController>(GetProcAddress(library, kGetSvrControllerName));
  if (entry == nullptr) return {};
  return [entry] { return entry(); };
}

}  // namespace orv
