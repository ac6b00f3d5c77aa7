// Library main: when the host loads the plug-in, choose the framework's
// edition, register the batch controller and make TdmPendingReceipts the
// data-module class that every run of this plug-in creates.
#include "PendingReceiptsSD.h"
#include "framework/BaseBatchSD.h"
#include "platform/Edition.h"
#include "plugin/DLLBTSvrCtrller.h"

namespace {

struct LibraryInit {
  LibraryInit() {
    orv::SetEdition(orv::Edition::Ado);
    orv::RegisterBTSvrController();
    orv::dmBatchClass = &orv::CreateDataModule<pending::TdmPendingReceipts>;
  }
};

const LibraryInit kInit;

}  // namespace
