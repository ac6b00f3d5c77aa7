// TDLLBaseSvrController: the controller interface a host drives. A host calls
// the five operations through the object's table of virtual operations, so
// their order is the calling contract: they are the first five slots, in this
// order, and nothing may be declared before them.
#pragma once

#include <string>

#include "platform/Variant.h"

namespace orv {

class TDLLBaseSvrController {
 public:
  virtual void Reserved0() = 0;
  virtual std::u16string GetResultCode() = 0;
  virtual std::u16string GetResultText() = 0;
  virtual void Execute(const Variant& params) = 0;
  virtual void ReleaseBatch() = 0;
  virtual ~TDLLBaseSvrController() = default;
};

// The registered controller class: a factory, or nothing.
using TDLLSvrControllerClass = TDLLBaseSvrController* (*)();
extern TDLLSvrControllerClass DLLSvrControllerClass;

template <class T>
TDLLBaseSvrController* CreateController() {
  return new T();
}

// Name and type of the one export of every plug-in library.
inline constexpr const char* kGetSvrControllerName = "GetSvrController";
using TGetSvrController = TDLLBaseSvrController* (*)();

}  // namespace orv
