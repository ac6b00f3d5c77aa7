// Library main of KPVX42S: on load, registers the batch controller and makes
// the voucher-draft job the data-module class, so that every run of this
// plug-in runs that job. The edition (ADO, or BDE in the build on that
// edition's framework) is the one the plug-in is compiled for.
#include "job/Kpvx42SD.h"
#include "orvane/framework/BaseBatchSD.h"
#include "orvane/plugin/DLLBTSvrCtrller.h"
#include "plugin/DLLSvrFunc.h"
#if defined(_WIN32) && defined(ORV_LINKS_DIRADA5)
#include "services/dirada5/DiRadA5.h"
#endif

namespace {

// Keeps the export linked in from the controller library.
[[maybe_unused]] orv::TGetSvrController const kExport = &GetSvrController;

#if defined(_WIN32) && defined(ORV_LINKS_DIRADA5)
// A Windows DLL imports only a library whose entry it names: this makes the
// glyph library a load-time dependency there too (--no-as-needed on POSIX).
[[gnu::used]] int32_t (*const kGlyphLibrary)() = &GetMaxBmpID;
#endif

struct LibraryInit {
  LibraryInit() {
    orv::RegisterBTSvrController();
    orv::dmBatchClass = &orv::CreateDataModule<orv::TdmKpvx42>;
  }
};

const LibraryInit kInit;

}  // namespace
