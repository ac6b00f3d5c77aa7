// A job that hands its run to a sub-batch plug-in, the way a customer variant
// would: it loads the plug-in named by run option 1 through LoadSubBatch,
// runs it with its own run parameters and puts the sub-batch's result text
// into its own ("Sub: ..."), or "Sub-batch not loaded".
#include <exception>

#include "framework/SubBatch.h"
#include "orvane/framework/BaseBatchSD.h"
#include "orvane/platform/Edition.h"
#include "orvane/platform/Text.h"
#include "orvane/plugin/DLLBTSvrCtrller.h"

namespace {

class TdmSubCaller : public orv::TdmBatch {
 public:
  void ReadRunOptions() override {
    TdmBatch::ReadRunOptions();
    SetBatchID("SubCaller");
  }
  void PrepareBatch() override {
    LoopMode = false;
    std::unique_ptr<orv::TBTSvr> sub;
    try {
      if (!LoadSubBatch(orv::Trim(RunOptions.At(1).AsString()), sub)) {
        AddResultMessage("Sub-batch not loaded");
        return;
      }
    } catch (const std::exception& e) {
      AddResultMessage(std::string("Sub-batch failed: ") + e.what());
      return;
    }
    sub->Controller->Execute(
        orv::Variant::ArrayOf({orv::Variant(QueueID), orv::Variant(CompanyID), orv::Variant(UserID), RunOptions,
                               orv::Variant(DatabaseName), orv::Variant(RunTag)}));
    AddResultMessage("Sub: " + orv::WideToAnsi(sub->Controller->GetResultText()));
  }
};

struct Registration {
  Registration() {
    orv::RegisterBTSvrController();
    orv::dmBatchClass = &orv::CreateDataModule<TdmSubCaller>;
  }
} gRegistration;

}  // namespace
