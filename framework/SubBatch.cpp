/*
 * Loads a sub-batch library, gets a controller from its factory export and keeps both in one
 * holder, whose destructor releases them.
 */
#include "framework/SubBatch.h"

#include "orvane/platform/Library.h"
#include "orvane/platform/PluginLoader.h"

namespace orv {

AnsiString SubBatchFileName(const AnsiString& name) { return NativeLibraryName(name + "S.DLL"); }

std::unique_ptr<TBTSvr> TBTSvr::Load(const AnsiString& path) {
  LibraryHandle library = LoadLibrary(path);
  if (library == nullptr) return nullptr;
  const TControllerFactory entry = ControllerFactoryOf(library);
  TDLLBaseSvrController* controller = nullptr;
  if (entry) {
    try {
      controller = entry();
    } catch (...) {
      // An exception from the factory counts as no controller, so it ends like a missing export:
      // library unloaded, null returned.
      controller = nullptr;
    }
  }
  if (controller == nullptr) {
    FreeLibrary(library);
    return nullptr;
  }
  return std::make_unique<TBTSvr>(library, controller);
}

// The controller (and with it its data module) goes before its library.
TBTSvr::~TBTSvr() {
  if (Controller != nullptr) {
    delete Controller;
    Controller = nullptr;
  }
  if (Handle != nullptr) {
    FreeLibrary(Handle);
    Handle = nullptr;
  }
}

}  // namespace orv
