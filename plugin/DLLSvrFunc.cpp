#include "plugin/DLLSvrFunc.h"

#include <stdexcept>

extern "C" orv::TDLLBaseSvrController* GetSvrController() {
  if (orv::DLLSvrControllerClass == nullptr)
    throw std::runtime_error("QZR DLL Internal Error :\rNot Assign \"DLLSvrControllerClass\" varible");
  return orv::DLLSvrControllerClass();
}
