// A data module in the test process, connected to the fixture's company
// database, for testing the framework's services directly.
#pragma once

#include "orvane/framework/BaseBatchSD.h"
#include "tests/support/Installation.h"

namespace orv::test {

class TdmProbe : public TdmBatch {
 public:
  explicit TdmProbe(const Installation& inst, uint8_t dbKind = 0) {
    dbBatch.SetConnectionString(inst.ConnectionString());
    dbBatch.SetConnected(true);
    DBKind = dbKind;
    DatabaseName = inst.Company();
    CompanyID = "CO1";
    UserID = "USER1";
    UserGroup = "GRP";
  }
  using TdmBatch::RegisterQuery;
};

}  // namespace orv::test
