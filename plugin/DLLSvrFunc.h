// The library's only export: hands the host a new controller.
#pragma once

#include "plugin/DLLBaseSvrCtrller.h"

// Raises when no controller class is registered; the caller owns the result.
extern "C" __attribute__((visibility("default"))) orv::TDLLBaseSvrController* GetSvrController();
