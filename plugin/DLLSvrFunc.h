// The library's only export: hands the host a new controller.
#pragma once

#include "orvane/plugin/DLLBaseSvrCtrller.h"

#ifdef _WIN32
// The binary contract of orvane/platform/PluginInterface.h (exported by the .def
// file); null, with the reason on standard error, when no controller class
// is registered. The caller frees it through its Destroy slot.
extern "C" orv::IOrvSvrController* __stdcall GetSvrController();
#else
// Raises when no controller class is registered; the caller owns the result.
extern "C" __attribute__((visibility("default"))) orv::TDLLBaseSvrController* GetSvrController();
#endif
