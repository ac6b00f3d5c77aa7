#include "plugin/DLLSvrFunc.h"

#include <stdexcept>

#if ORV_WITH_QT
#include "ui/Application.h"

namespace {

// The plug-in links Qt for its progress window; Qt must not go when the
// plug-in is unloaded.
[[maybe_unused]] const bool kQtPinned = (orv::PinQtLibraries(), true);

}  // namespace
#endif

extern "C" orv::TDLLBaseSvrController* GetSvrController() {
  if (orv::DLLSvrControllerClass == nullptr)
    throw std::runtime_error("QZR DLL Internal Error :\rNot Assign \"DLLSvrControllerClass\" varible");
  return orv::DLLSvrControllerClass();
}
