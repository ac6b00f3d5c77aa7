// A sub-batch plug-in that reports which build it is: its run ends right
// after reading the run options with the result "Sub-batch version N".
// Built twice (ORV_SUB_VERSION 1 and 2), as the old local copy and the new
// version on the share.
#include "orvane/framework/BaseBatchSD.h"
#include "orvane/platform/Edition.h"
#include "orvane/plugin/DLLBTSvrCtrller.h"

namespace {

#define ORV_STR2(x) #x
#define ORV_STR(x) ORV_STR2(x)

class TdmSubVersion : public orv::TdmBatch {
 public:
  void ReadRunOptions() override {
    TdmBatch::ReadRunOptions();
    SetBatchID("SubVersion");
    AddResultMessage("Sub-batch version " ORV_STR(ORV_SUB_VERSION));
  }
};

struct Registration {
  Registration() {
    orv::RegisterBTSvrController();
    orv::dmBatchClass = &orv::CreateDataModule<TdmSubVersion>;
  }
} gRegistration;

}  // namespace
