// TDLLBTSvrCtrller: the batch controller. Owns the batch data module from the
// first Execute until ReleaseBatch and hands out its result code and text.
#pragma once

#include <memory>

#include "orvane/plugin/DLLBaseSvrCtrller.h"

namespace orv {

class TdmBatch;

class TDLLBTSvrCtrller : public TDLLBaseSvrController {
 public:
  TDLLBTSvrCtrller();
  ~TDLLBTSvrCtrller() override;
  TDLLBTSvrCtrller(const TDLLBTSvrCtrller&) = delete;
  TDLLBTSvrCtrller& operator=(const TDLLBTSvrCtrller&) = delete;

  void Reserved0() override;
  std::u16string GetResultCode() override;
  std::u16string GetResultText() override;
  void Execute(const Variant& params) override;
  void ReleaseBatch() override;

  TdmBatch* DataModule() const { return dmBatch_; }

 private:
  TdmBatch* dmBatch_ = nullptr;
  bool releasing_ = false;  // the data module is being destroyed
};

// Registers TDLLBTSvrCtrller in DLLSvrControllerClass; each plug-in calls it
// from its load code.
void RegisterBTSvrController();

}  // namespace orv
