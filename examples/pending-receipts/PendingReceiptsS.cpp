// Library main: when the host loads the plug-in, register the batch
// controller and make TdmPendingReceipts the data-module class that every run
// of this plug-in creates.
#include "PendingReceiptsSD.h"
#include "orvane/framework/BaseBatchSD.h"
#include "orvane/plugin/DLLBTSvrCtrller.h"

namespace {

struct LibraryInit {
  LibraryInit() {
    orv::RegisterBTSvrController();
    orv::dmBatchClass = &orv::CreateDataModule<pending::TdmPendingReceipts>;
  }
};

const LibraryInit kInit;

}  // namespace
