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
// The length-by-length maxima need a scan of the type's number log, so they
// are read once and kept; the only number this run logged since can be the
// one handed out last, which one index seek confirms (a receipt that rolled
// back took its log row with it). Other sessions:
// - where the connection has a change mark (the embedded engine), any commit
//   of another session since the maxima were read makes them be read anew;
// - where it has none (ODBC), the number about to be handed out is confirmed
//   free by one more seek, here under the record's write lock, so no other
//   session can log it before this record commits; only when another session
//   logged it are the maxima read anew.
int32_t TdmKpvx42::NextVoucherNumber() {
  Exec(qryOther, ParamsOther);
  const int32_t logged = NextVoucherNo(qryOther.Eof() ? Variant::Null() : qryOther.FieldByName("LA002").Value());
  if (logged <= 9999) return logged;

  const std::optional<int64_t> mark = dbBatch.ForeignChangeMark();
  LongNumbers& n = longNumbers_;
  bool current = n.known && n.voucherType == ParamsOther.At(0) && (!mark || *mark == n.mark);
  if (current) {
    const size_t length = n.lastAssigned.size();
    if (length >= 5 && length <= 11) {
      std::optional<AnsiString>& highest = n.highest[length - 5];
      if ((!highest || n.lastAssigned > *highest) && NumberLogged(n.lastAssigned)) highest = n.lastAssigned;
    }
  }
  int32_t next = current ? NextAfterHighest(logged) : 0;
  if (current && !mark && NumberLogged(NumberText(next))) current = false;
  if (!current) {
    ReadHighestOfEachLength(true);
    n.known = true;
    n.mark = mark.value_or(0);
    n.voucherType = ParamsOther.At(0);
    next = NextAfterHighest(logged);
  }
  n.lastAssigned = NumberText(next);
  return next;
}

// The number after the highest of the kept maxima and of the text maximum.
int32_t TdmKpvx42::NextAfterHighest(int32_t next) const {
  for (const std::optional<AnsiString>& highest : longNumbers_.highest) {
    if (!highest) break;
    next = std::max(next, NextVoucherNo(Variant(*highest)));
  }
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

// One index seek, on a statement of its own (prepared with the others), so
// the number look-up of every record keeps its text.
bool TdmKpvx42::NumberLogged(const AnsiString& number) {
  ParamsSelectAJSLA.At(0) = ParamsOther.At(0);
  ParamsSelectAJSLA.At(1) = Variant(number);
  Exec(SelectAJSLA, ParamsSelectAJSLA);
  return !SelectAJSLA.Eof();
}

}  // namespace orv
