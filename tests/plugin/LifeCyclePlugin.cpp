// A plug-in for the controller tests. Its load code registers the controller
// class and a data-module class unless the build leaves one out, and it
// counts the data modules it makes so the tests can see their lifetimes.
#include "orvane/framework/BaseBatchSD.h"
#include "orvane/platform/Edition.h"
#include "orvane/plugin/DLLBTSvrCtrller.h"

namespace {

int gCreated = 0;
int gLive = 0;

class TdmLifeCycle : public orv::TdmBatch {
 public:
  TdmLifeCycle() {
    ++gCreated;
    ++gLive;
  }
  ~TdmLifeCycle() override { --gLive; }
  void ReadRunOptions() override {
    TdmBatch::ReadRunOptions();
    SetBatchID("LifeCycle");
    // Option 1 "badbyte": a message holding a broken double-byte character.
    if (RunOptions.At(1).AsString() == "badbyte") AddResultMessage("\x81");
  }
};

struct Registration {
  Registration() {
#if ORV_REGISTER_CONTROLLER
    orv::RegisterBTSvrController();
#endif
#if ORV_REGISTER_MODULE
    orv::dmBatchClass = &orv::CreateDataModule<TdmLifeCycle>;
#endif
  }
} gRegistration;

}  // namespace

extern "C" __attribute__((visibility("default"))) int LifeCycleCreated() { return gCreated; }
extern "C" __attribute__((visibility("default"))) int LifeCycleLive() { return gLive; }
