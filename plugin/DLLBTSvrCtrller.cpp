#include "plugin/DLLBTSvrCtrller.h"

#include <stdexcept>

#include "framework/BaseBatchSD.h"
#include "platform/Text.h"

namespace orv {

TDLLBTSvrCtrller::TDLLBTSvrCtrller() = default;

TDLLBTSvrCtrller::~TDLLBTSvrCtrller() {
  try {
    ReleaseBatch();
  } catch (...) {
    // A destructor must not throw; the reference is cleared in any case.
  }
}

void TDLLBTSvrCtrller::Reserved0() {}

std::u16string TDLLBTSvrCtrller::GetResultCode() {
  if (dmBatch_ == nullptr) return u"-1";
  return AnsiToWide(dmBatch_->ResultCode);
}

std::u16string TDLLBTSvrCtrller::GetResultText() {
  if (dmBatch_ == nullptr) return u"Com Does not Execute!";
  return AnsiToWide(dmBatch_->ResultText);
}

// Runs one batch; the data module is created on the first run and kept.
void TDLLBTSvrCtrller::Execute(const Variant& params) {
  const Variant own(params);  // the host's copy stays untouched
  if (dmBatch_ == nullptr) {
    if (dmBatchClass == nullptr)
      throw std::runtime_error("QZR DLL Internal Error :\rNot Assign \"dmBatchClass\" varible");
    dmBatch_ = dmBatchClass();
  }
  dmBatch_->Execute(own);
}

// Frees the data module; the reference is cleared even when freeing raises.
void TDLLBTSvrCtrller::ReleaseBatch() {
  if (dmBatch_ == nullptr) return;
  TdmBatch* module = dmBatch_;
  if (releasing_) return;
  releasing_ = true;
  struct Clear {
    TDLLBTSvrCtrller& self;
    ~Clear() {
      self.dmBatch_ = nullptr;
      self.releasing_ = false;
    }
  } clear{*this};
  delete module;
}

void RegisterBTSvrController() { DLLSvrControllerClass = &CreateController<TDLLBTSvrCtrller>; }

}  // namespace orv
