// The table of vouchers a run wrote (or a preview would write), as the demo
// and a preview print it: type, number, lines, debit, credit, and a total.
#pragma once

#include <iosfwd>
#include <vector>

#include "host/RunReport.h"

namespace orv::host {

void PrintVoucherTable(std::ostream& out, const std::vector<VoucherFigures>& vouchers);

}  // namespace orv::host
