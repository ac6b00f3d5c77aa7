// The contract between a host and a batch-job plug-in, shared by plug-ins,
// the framework's sub-batch loader and batchhost: the one export of every
// plug-in library and the controller interface it hands out.
//
// A host calls the five operations through the object's table of virtual
// operations, so their order is the calling contract: they are the first five
// slots, in this order, and nothing may be declared before them. Results are
// wide texts (UTF-16); the parameter is the run parameter array.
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

// Name and type of the one export of every plug-in library: a new
// controller, owned by the caller (deleted before the library is unloaded).
inline constexpr const char* kGetSvrControllerName = "GetSvrController";
using TGetSvrController = TDLLBaseSvrController* (*)();

}  // namespace orv
