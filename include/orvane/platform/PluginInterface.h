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

#include "orvane/platform/Variant.h"

#ifdef _WIN32
struct tagVARIANT;  // VARIANT of <oaidl.h>
#endif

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

// Name of the one export of every plug-in library: a new controller, owned
// by the caller (deleted before the library is unloaded). Hosts reach it
// through ControllerFactoryOf (orvane/platform/PluginLoader.h), on every system.
inline constexpr const char* kGetSvrControllerName = "GetSvrController";

#ifdef _WIN32
// The binary contract on Windows, which hosts built with other compilers
// keep: the export GetSvrController (by name, standard calling convention,
// no arguments) returns this object; its first five slots are the five
// operations in their order, each with the standard calling convention; the
// run parameters arrive as an OLE VARIANT (a SAFEARRAY of VARIANTs), the
// result texts leave as BSTRs that the caller frees (SysFreeString). No C++
// exception crosses: an operation that failed keeps the failure's text for
// TakeException. Destroy releases the run and frees the object. Converted
// to and from TDLLBaseSvrController in platform/win/PluginBoundary.cpp.
class IOrvSvrController {
 public:
  virtual void __stdcall Reserved0() = 0;
  virtual wchar_t* __stdcall GetResultCode() = 0;
  virtual wchar_t* __stdcall GetResultText() = 0;
  virtual void __stdcall Execute(const ::tagVARIANT* params) = 0;
  virtual void __stdcall ReleaseBatch() = 0;
  virtual void __stdcall Destroy() = 0;
  // The text (a BSTR) of the exception the last operation raised, once; null when none.
  virtual wchar_t* __stdcall TakeException() = 0;

 protected:
  ~IOrvSvrController() = default;
};
using TGetSvrController = IOrvSvrController*(__stdcall*)();
#else
using TGetSvrController = TDLLBaseSvrController* (*)();
#endif

}  // namespace orv
