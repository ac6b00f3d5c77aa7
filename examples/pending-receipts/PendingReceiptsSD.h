// TdmPendingReceipts: lists the confirmed, not yet posted receipts of a
// company, one run-log line each, and posts nothing.
//
// Run options (all optional): [1] receipt types, [2] receipt numbers,
// [3] receipt dates, each a single value, a range or a list as the host
// passes selections; second to last "N": no run log.
#pragma once

#include "orvane/framework/BaseBatchSD.h"
#include "orvane/platform/Variant.h"

namespace pending {

class TdmPendingReceipts : public orv::TdmBatch {
 public:
  void ReadRunOptions() override;
  bool CheckParams() override;
  void PrepareBatch() override;
  bool BeforeOneBatch() override;
  void ExecOneBatch() override;
  void AfterBatch() override;

  // The run-log line of the receipt qryMain stands on.
  orv::AnsiString ReceiptLine();

 private:
  orv::AnsiString VendorName(const orv::AnsiString& vendor);

  orv::Variant vendorParams_;  // the parameter of the vendor look-up on qryOther
  orv::Variant types_;
  orv::Variant numbers_;
  orv::Variant dates_;
  bool prepared_ = false;  // qryMain holds this job's statement
  int listed_ = 0;
};

}  // namespace pending
