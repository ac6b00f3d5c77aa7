/*
 * Prints vouchers as a table with fixed column widths and a line of totals, to any output stream.
 */
#include "host/VoucherTable.h"

#include <iomanip>
#include <ostream>
#include <sstream>

namespace orv::host {

namespace {

// A stream of its own keeps the fixed, two-decimal format from sticking to the caller's stream.
std::string Money(double value) {
  std::ostringstream s;
  s << std::fixed << std::setprecision(2) << value;
  return s.str();
}

}  // namespace

// An unbalanced voucher is marked at the end of its row.
void PrintVoucherTable(std::ostream& out, const std::vector<VoucherFigures>& vouchers) {
  // setw holds for the next item alone and is repeated per column, while left and right stay in
  // force until changed.
  out << std::left << std::setw(6) << "Type" << std::setw(8) << "Number" << std::right << std::setw(7) << "Lines"
      << std::setw(14) << "Debit" << std::setw(14) << "Credit" << "\n";
  double debit = 0, credit = 0;
  for (const VoucherFigures& r : vouchers) {
    out << std::left << std::setw(6) << r.type << std::setw(8) << r.number << std::right << std::setw(7) << r.lines
        << std::setw(14) << Money(r.debit) << std::setw(14) << Money(r.credit)
        << (r.Balanced() ? "" : "  not balanced") << "\n";
    debit += r.debit;
    credit += r.credit;
  }
  // The label's width of 14 spans Type (6) and Number (8), so the sums stand under their columns.
  // Unbalanced vouchers are included.
  out << std::left << std::setw(14) << "Total" << std::right << std::setw(7) << "" << std::setw(14) << Money(debit)
      << std::setw(14) << Money(credit) << "\n";
}

}  // namespace orv::host
