// TBTSvr: a sub-batch plug-in loaded by a job — the library and the controller
// obtained from its export. The job drives the controller like a host and
// frees the holder, which frees the controller before unloading the library.
#pragma once

#include <memory>

#include "orvane/platform/Variant.h"

namespace orv {

class TDLLBaseSvrController;

// File name of the plug-in library of a sub-batch called name: name + "S" and
// the platform's library suffix.
AnsiString SubBatchFileName(const AnsiString& name);

class TBTSvr {
 public:
  // Loads the library, finds its export and asks it for a controller; null
  // when any of these fails (the library is unloaded again).
  static std::unique_ptr<TBTSvr> Load(const AnsiString& path);

  TBTSvr(void* handle, TDLLBaseSvrController* controller) : Handle(handle), Controller(controller) {}
  ~TBTSvr();
  TBTSvr(const TBTSvr&) = delete;
  TBTSvr& operator=(const TBTSvr&) = delete;

  void* Handle = nullptr;                       // the loaded library
  TDLLBaseSvrController* Controller = nullptr;  // owned
};

}  // namespace orv
