#include "orvane/plugin/DLLBaseSvrCtrller.h"

namespace orv {

TDLLSvrControllerClass DLLSvrControllerClass = nullptr;

}  // namespace orv
