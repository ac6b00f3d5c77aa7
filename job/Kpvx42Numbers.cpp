// The voucher-number look-up of the job: the number a record's new voucher
// gets. Called by AssignVoucher inside the record's transaction, after the
// write lock is taken (embedded engine and SQLite sources: BEGIN IMMEDIATE;
// SQL Server: the look-ups are locking reads; Oracle: the number log is
// locked first), so no other session can log a number between this look-up
// and the record's commit.
#include <algorithm>

#include "job/Kpvx42SD.h"

namespace orv {

using namespace kpvx42;

namespace {
Variant SizedArray(int count) { return Variant::CreateArray({ArrayBound{0, count - 1}}); }
}  // namespace

// The number after the highest logged one of the voucher type. The text
// maximum is the numeric one only up to "9999" ("9999" sorts after "10000"),
// so once numbering has passed it, the longer numbers are looked at length by
// length (up to the first length without a number); otherwise every receipt
// after "10000" would land in voucher 10000.
//
// The length-by-length maxima need a scan of the type's number log. Where the
// connection can tell that no other session has committed since they were
// read, they are kept instead: the only number logged since then can be the
// one handed out last, which one index seek confirms (a receipt that rolled
// back took its log row with it).
int32_t TdmKpvx42::NextVoucherNumber() {
  Exec(qryOther, ParamsOther);
  int32_t next = NextVoucherNo(qryOther.Eof() ? Variant::Null() : qryOther.FieldByName("LA002").Value());
  if (next <= 9999) return next;

  const std::optional<int64_t> mark = dbBatch.ForeignChangeMark();
  LongNumbers& n = longNumbers_;
  const bool current = mark && n.known && *mark == n.mark && n.voucherType == ParamsOther.At(0);
  if (current) {
    const size_t length = n.lastAssigned.size();
    if (length >= 5 && length <= 11) {
      std::optional<AnsiString>& highest = n.highest[length - 5];
      if ((!highest || n.lastAssigned > *highest) && NumberLogged(n.lastAssigned)) highest = n.lastAssigned;
    }
  } else {
    ReadHighestOfEachLength(mark.has_value());
    n.known = mark.has_value();
    n.mark = mark.value_or(0);
    n.voucherType = ParamsOther.At(0);
  }
  for (const std::optional<AnsiString>& highest : n.highest) {
    if (!highest) break;
    next = std::max(next, NextVoucherNo(Variant(*highest)));
  }
  n.lastAssigned = NumberText(next);
  return next;
}

// The highest logged number of each length from five digits on; allLengths
// reads every length (to be kept), else up to the first length without one.
void TdmKpvx42::ReadHighestOfEachLength(bool allLengths) {
  longNumbers_.highest = {};
  Variant lengthParams = SizedArray(2);
  lengthParams.At(0) = ParamsOther.At(0);
  SetQuerySQL(qryOther, SqlHighestNumberOfLength(Dialect()));
  QualifyQuery("qryOther");
  for (size_t length = 5; length <= 11; ++length) {
    lengthParams.At(1) = Variant(AnsiString(length, '_'));
    Exec(qryOther, lengthParams);
    if (qryOther.Eof() || qryOther.FieldByName("LA002").IsNull()) {
      if (allLengths) continue;
      break;
    }
    longNumbers_.highest[length - 5] = qryOther.FieldByName("LA002").AsString();
  }
  SetQuerySQL(qryOther, SqlHighestLoggedNumber(Dialect()));
  QualifyQuery("qryOther");
}

bool TdmKpvx42::NumberLogged(const AnsiString& number) {
  Variant params = SizedArray(kNumberLoggedParams);
  params.At(0) = ParamsOther.At(0);
  params.At(1) = Variant(number);
  SetQuerySQL(qryOther, SqlNumberLogged(Dialect()));
  QualifyQuery("qryOther");
  Exec(qryOther, params);
  const bool logged = !qryOther.Eof();
  SetQuerySQL(qryOther, SqlHighestLoggedNumber(Dialect()));
  QualifyQuery("qryOther");
  return logged;
}

}  // namespace orv
