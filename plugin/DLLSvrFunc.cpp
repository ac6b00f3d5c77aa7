#include "plugin/DLLSvrFunc.h"

#include <cstdio>
#include <stdexcept>

#include "orvane/platform/PluginLoader.h"

#if ORV_WITH_QT
#include "orvane/ui/Application.h"

namespace {

// The plug-in links Qt for its progress window; Qt must not go when the
// plug-in is unloaded.
[[maybe_unused]] const bool kQtPinned = (orv::PinQtLibraries(), true);

}  // namespace
#endif

namespace {

orv::TDLLBaseSvrController* NewController() {
  if (orv::DLLSvrControllerClass == nullptr)
    throw std::runtime_error("QZR DLL Internal Error :\rNot Assign \"DLLSvrControllerClass\" varible");
  return orv::DLLSvrControllerClass();
}

}  // namespace

#ifdef _WIN32
// No C++ exception may leave through the binary contract: without a
// controller class the reason goes to standard error and the host gets none.
extern "C" orv::IOrvSvrController* __stdcall GetSvrController() {
  try {
    return orv::ExportController(NewController());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    std::fflush(stderr);
    return nullptr;
  }
}
#else
extern "C" orv::TDLLBaseSvrController* GetSvrController() { return NewController(); }
#endif
