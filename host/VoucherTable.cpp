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

// Two different things are marked apart: lines whose debit and credit
// differ (a fault), and header totals that differ from the lines because the
// job computes them by its voucher-total rule (a return counts its amounts
// by their own signs), while the lines balance.
void PrintVoucherTable(std::ostream& out, const std::vector<VoucherFigures>& vouchers) {
  out << std::left << std::setw(6) << "Type" << std::setw(8) << "Number" << std::right << std::setw(7) << "Lines"
      << std::setw(14) << "Debit" << std::setw(14) << "Credit"
      << "  Check\n";
  double debit = 0, credit = 0;
  bool headerNote = false;
  for (const VoucherFigures& r : vouchers) {
    const char* check = !r.DebitEqualsCredit()    ? "debit and credit differ"
                        : !r.HeaderMatchesLines() ? "debit = credit; header total differs (*)"
                                                  : "debit = credit";
    headerNote = headerNote || (r.DebitEqualsCredit() && !r.HeaderMatchesLines());
    out << std::left << std::setw(6) << r.type << std::setw(8) << r.number << std::right << std::setw(7) << r.lines
        << std::setw(14) << Money(r.debit) << std::setw(14) << Money(r.credit) << "  " << check << "\n";
    debit += r.debit;
    credit += r.credit;
  }
  out << std::left << std::setw(14) << "Total" << std::right << std::setw(7) << "" << std::setw(14) << Money(debit)
      << std::setw(14) << Money(credit) << "\n";
  if (headerNote)
    out << "(*) the header totals (TA007 to TA009) follow the job's voucher-total rule, not the line sums: a\n"
           "    return or a gathering voucher adds some amounts by their own sign, so they differ from the lines.\n";
}

}  // namespace orv::host
