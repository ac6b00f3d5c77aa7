// A host's side of the plug-in export: the controllers of a loaded plug-in
// library, as TDLLBaseSvrController on every system (on Windows converted
// from the binary contract of orvane/platform/PluginInterface.h).
#pragma once

#include <functional>

#include "orvane/platform/Library.h"
#include "orvane/platform/PluginInterface.h"

namespace orv {

// Calls the export: a new controller owned by the caller. Raises what the
// export raised (on Windows a std::runtime_error: the plug-in gave none).
using TControllerFactory = std::function<TDLLBaseSvrController*()>;

// Empty when the library does not export GetSvrController.
TControllerFactory ControllerFactoryOf(LibraryHandle library);

#ifdef _WIN32
// The plug-in's side: a controller handed out through the binary contract
// (the object takes it over).
IOrvSvrController* ExportController(TDLLBaseSvrController* controller);
#endif

}  // namespace orv
