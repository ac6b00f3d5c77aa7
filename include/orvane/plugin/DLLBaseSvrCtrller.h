// TDLLBaseSvrController, the controller interface a host drives (declared in
// orvane/platform/PluginInterface.h, below the framework and every host), and the
// class variable through which a plug-in registers its controller class.
#pragma once

#include "orvane/platform/PluginInterface.h"

namespace orv {

// The registered controller class: a factory, or nothing.
using TDLLSvrControllerClass = TDLLBaseSvrController* (*)();
extern TDLLSvrControllerClass DLLSvrControllerClass;

template <class T>
TDLLBaseSvrController* CreateController() {
  return new T();
}

}  // namespace orv
