#include "job/Kpvx42SD.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "job/Kpvx42Text.h"
#include "orvane/config/StrFuncs.h"
#include "orvane/platform/OleDate.h"
#include "orvane/platform/Text.h"

namespace orv {

using namespace kpvx42;

namespace {

// Bounds run from 0 to count - 1, so the positions used with At() below start at 0.
Variant SizedArray(int count) { return Variant::CreateArray({ArrayBound{0, count - 1}}); }

// "hh:nn" of the local time of day.
AnsiString TimeOfDay() {
  int hour = 0, minute = 0, second = 0, msec = 0;
  DecodeTime(NowOle(), hour, minute, second, msec);
  char buf[8];
  // Seconds are cut off, not rounded: 09:05:59 gives "09:05".
  std::snprintf(buf, sizeof buf, "%02d:%02d", hour, minute);
  return buf;
}

// A reason's number as printf's C-locale form would give it, whatever
// locale Qt or the host program set ("%g" general, "%.*f" fixed).
AnsiString NumberInReason(double value, std::chars_format format, int precision) {
  char buf[400];
  const auto made = std::to_chars(buf, buf + sizeof buf, value, format, precision);
  return made.ec == std::errc() ? AnsiString(buf, made.ptr) : AnsiString("?");
}

}  // namespace

TdmKpvx42::TdmKpvx42()
    : qryOther1("qryOther1", &dbBatch),
      SelectACTMH("SelectACTMH", &dbBatch),
      InsertAJSLA("InsertAJSLA", &dbBatch),
      InsertAJSTA("InsertAJSTA", &dbBatch),
      InsertAJSTB("InsertAJSTB", &dbBatch),
      UpdateAJSTA("UpdateAJSTA", &dbBatch),
      UpdateAJSTB("UpdateAJSTB", &dbBatch),
      UpdateMOCTK("UpdateMOCTK", &dbBatch),
      SelectAJSTA("SelectAJSTA", &dbBatch),
      SelectAJSTB("SelectAJSTB", &dbBatch),
      FlagCheck("FlagCheck", &dbBatch),
      SelectTB003("SelectTB003", &dbBatch),
      UpdateTB003("UpdateTB003", &dbBatch),
      selectACTMA("selectACTMA", &dbBatch),
      selectMOCTL("selectMOCTL", &dbBatch),
      selectACPMA("selectACPMA", &dbBatch),
      SelectVoucherFigures("SelectVoucherFigures", &dbBatch),
      SelectAJSLA("SelectAJSLA", &dbBatch),
      LockNumberLog("LockNumberLog", &dbBatch),
      SelectOwnAJSTB("SelectOwnAJSTB", &dbBatch),
      CountAJSTB("CountAJSTB", &dbBatch) {
  for (TBatchQuery* q :
       {&qryOther1, &SelectACTMH, &InsertAJSLA, &InsertAJSTA, &InsertAJSTB, &UpdateAJSTA, &UpdateAJSTB, &UpdateMOCTK,
        &SelectAJSTA, &SelectAJSTB, &FlagCheck, &SelectTB003, &UpdateTB003, &selectACTMA, &selectMOCTL})
    RegisterQuery(*q);
  // The payables settings and the voucher figures are the current edition's.
  if (Rules::kPayables) RegisterQuery(selectACPMA);
  if (Rules::kReportsVouchers) RegisterQuery(SelectVoucherFigures);
  RegisterQuery(SelectAJSLA);
  RegisterQuery(LockNumberLog);
  if (Rules::kGathersReceipts) {
    RegisterQuery(SelectOwnAJSTB);
    RegisterQuery(CountAJSTB);
  }
  for (TBatchQuery* q : {&selectACTMA, &selectMOCTL}) q->SQL().Add("select MA001,MA024 from $$ACTMA");
  if (Rules::kPayables) selectACPMA.SQL().Add("select MA001,MA024 from $$ACTMA");
  kpvx42::BdeEdition::NameComponents(dbBatch, {&selectACTMA, &selectMOCTL});
}

TdmKpvx42::~TdmKpvx42() = default;

SqlDialect TdmKpvx42::Dialect() const { return DialectOf(DBKind); }

// DateSource element 0 equal to "1" dates vouchers by their receipt and turns
// the closed-period skip on.
bool TdmKpvx42::DateFromReceipt() const {
  // The option may come as an array or as a single value. One that cannot be read as text counts
  // as "no": vouchers then take VoucherDate and no receipt is skipped for its date.
  try {
    if (DateSource.IsArray()) return DateSource.At(DateSource.LowBound()).AsString() == "1";
    return DateSource.AsString() == "1";
  } catch (const EVariantError&) {
    return false;
  }
}

AnsiString TdmKpvx42::VoucherNoText() const { return NumberText(VoucherNo); }

AnsiString TdmKpvx42::Field(const char* name) { return qryMain.FieldByName(name).AsString(); }

double TdmKpvx42::FieldFloat(const char* name) { return qryMain.FieldByName(name).AsFloat(); }

// A statement whose values do not fill its parameters is a fault of the job:
// raise, so that the row is rolled back instead of silently skipped. A
// statement the database refuses fails its record only, with a reason that
// names the table and the record's receipt (the database's own message names
// the column or parameter); a lock held elsewhere stays a lock.
void TdmKpvx42::Exec(TBatchQuery& query, const Variant& values) {
  bool done = false;
  try {
    done = ExecQuery(query, values);
  } catch (const db::EDatabaseError& e) {
    throw db::EDatabaseError(TableOf(query) + ", " + RecordContext() + ": " + e.what(), e.Busy());
  }
  if (!done) throw std::runtime_error("Kpvx42: too few parameter values for " + query.Name());
}

// The table a statement of the job reads or writes, by its component.
AnsiString TdmKpvx42::TableOf(const TBatchQuery& query) {
  const AnsiString& name = query.Name();
  if (&query == &qryOther || &query == &LockNumberLog) return "AJSLA";
  if (&query == &qryTemp) return "ACTMA";
  if (&query == &FlagCheck) return "MOCTK";
  if (&query == &SelectTB003 || &query == &UpdateTB003) return "AJSTB";
  for (const char* verb : {"Insert", "Update", "Select", "select"})
    if (name.rfind(verb, 0) == 0 && name.size() == std::char_traits<char>::length(verb) + 5)
      return name.substr(name.size() - 5);
  return name;
}

// "receipt 5901-R1, voucher JV-0012" (the voucher once one is assigned).
AnsiString TdmKpvx42::RecordContext() {
  AnsiString text = "receipt ";
  try {
    text += Field("TK001") + "-" + Field("TK002");
  } catch (const std::exception&) {
    text += "?";
  }
  if (assigned_) text += ", voucher " + LogText(VoucherType) + "-" + VoucherNoText();
  return text;
}

// An amount the columns (NUMERIC(18,6)) cannot hold, or no number at all,
// fails the record with the table, column and record named.
void TdmKpvx42::CheckAmount(const char* column, double value) {
  if (std::isfinite(value) && std::fabs(value) < kAmountLimit) return;
  throw std::runtime_error(AnsiString(column) + ", " + RecordContext() + ": the amount " +
                           NumberInReason(value, std::chars_format::general, 6) +
                           " is out of range (the column holds less than 1e12)");
}

// A new or merged line of the row: its amounts checked, its side summed.
void TdmKpvx42::CountLine(int side, double amount, double amountInLineCurrency) {
  CheckAmount("AJSTB.TB007", amount);
  CheckAmount("AJSTB.TB017", amountInLineCurrency);
  (side == 1 ? rowDebit_ : rowCredit_) += amount;
}

// ---- Run preparation ------------------------------------------------------------

void TdmKpvx42::ReadRunOptions() {
  // The base class goes first, so that the values set after it stand. The key fields are the
  // receipt's type and number, the same pair that the statements below use to find a receipt.
  TdmBatch::ReadRunOptions();
  SetBatchID("Kpvx42");
  BackendRequest = 3;
  RecordKeyFields = "TK001,TK002";
}

bool TdmKpvx42::CheckParams() {
  if (!TdmBatch::CheckParams()) return false;
  try {
    ReceiptTypeRange = GetParamValue(RunOptions, 1);
    ReceiptNoRange = GetParamValue(RunOptions, 2);
    ReceiptDateRange = GetParamValue(RunOptions, 3);
    GetParamValue(RunOptions, 4);  // not used by this job
    DateSource = GetParamValue(RunOptions, 5);
    VoucherType = GetParamValue(RunOptions, 6);
    VoucherDate = GetParamValue(RunOptions, 7);
    VoucherTA017 = GetParamValue(RunOptions, 8);
    LastReceiptType.clear();
    LastReceiptNo.clear();
    voucherOwned_ = false;
    MissingAccountText = GetMessageText("B", "100002", SysText("科目编号不存在"));
    LocalCurrency = GetSysValue("SYS003");
    CostMode = GetSysValue("SYS014");
    localCurrencyMissing_ = LocalCurrency.empty();
    if (localCurrencyMissing_) {
      // No line would carry a currency and no amount its decimals: no record
      // runs (single-step mode with nothing to do), the run is refused.
      const AnsiString message = "the local currency (system value SYS003) is empty: no voucher can be written";
      AddResultMessage("No Local Currency (SYS003), Batch Not Run !!");
      Events.Refused("local currency (SYS003)", message);
      LoopMode = false;
      return false;
    }
  } catch (...) {
    return false;
  }
  return !RefuseUndatedVouchers();
}

// Every voucher needs a date: one that no receipt dates takes the run's
// voucher date, so a run without one is turned away before any record.
bool TdmKpvx42::RefuseUndatedVouchers() {
  try {
    if (!Trim(VoucherDate.AsString()).empty()) return false;
  } catch (const EVariantError&) {
    return false;  // not a text: left to the statements, as before
  }
  AnsiString why;
  if (!DateFromReceipt()) {
    why = "the vouchers are dated by the run (date source not \"1\") but the voucher date is empty";
  } else {
#ifdef ORV_EDITION_BDE
    // Only a voucher of one receipt row (MB004 "1") is dated by its receipt.
    AnsiString sql = SqlGatheringReceipts();
    AnsiString condition;
    AddCondition(sql, "TK001", ReceiptTypeRange, condition, 1);
    AddCondition(sql, "TK002", ReceiptNoRange, condition, 1);
    AddCondition(sql, "TK003", ReceiptDateRange, condition, 1);
    SetQuerySQL(qryTemp, sql);
    QualifyQuery("qryTemp");
    qryTemp.Open();
    const int gathered = qryTemp.Eof() ? 0 : qryTemp.FieldByName("N").AsInteger();
    qryTemp.Close();
    if (gathered == 0) return false;
    why = std::to_string(gathered) +
          " selected receipts go into vouchers that gather receipts (AJSMB.MB004 not \"1\"), which no receipt "
          "dates, and the voucher date is empty";
#else
    return false;
#endif
  }
  RefuseSetup("voucher date (--voucher-date, run option 7)", why + ", Batch Not Run !!");
  return true;
}

void TdmKpvx42::PrepareBatch() {
  TdmBatch::PrepareBatch();
  LoopMode = true;
  longNumbers_ = LongNumbers();
  const SqlDialect dialect = Dialect();

  ParamsTemp = SizedArray(kAccountLookupParams);
  SetQuerySQL(qryTemp, SqlVoucherSettings());
  QualifyQuery("qryTemp");
  Exec(qryTemp, ParamsTemp);
  ForeignCurrencyMode = qryTemp.Eof() ? AnsiString() : qryTemp.FieldByName("MA004").AsString();

  SetQuerySQL(qryTemp, SqlCostSettings());
  QualifyQuery("qryTemp");
  Exec(qryTemp, ParamsTemp);
  CostVersion = qryTemp.Eof() ? AnsiString() : qryTemp.FieldByName("MA013").AsString();

  SetQuerySQL(qryTemp, SqlAccountLookup(dialect, Rules::kEdition));
  ParamsOther = SizedArray(kHighestNumberParams);
  SetQuerySQL(qryOther, SqlHighestLoggedNumber(dialect));
  ParamsACTMH = SizedArray(kSelectACTMHParams);
  SetQuerySQL(SelectACTMH, SqlSelectACTMH(dialect));

  AnsiString receipts = ReceiptQueryHead(dialect, LocalCurrency, Rules::kEdition);
  AnsiString condition;
  AddCondition(receipts, "TK001", ReceiptTypeRange, condition, 1);
  AddCondition(receipts, "TK002", ReceiptNoRange, condition, 1);
  AddCondition(receipts, "TK003", ReceiptDateRange, condition, 1);
  receipts += ReceiptQueryOrder();
  SetQuerySQL(qryMain, receipts);

  ParamsMOCTL = SizedArray(kSelectMOCTLParams);
  SetQuerySQL(selectMOCTL, SqlSelectMOCTL(dialect, CostVersion, Rules::kEdition));
  ParamsSelectAJSTA = SizedArray(kSelectAJSTAParams);
  SetQuerySQL(SelectAJSTA, SqlSelectAJSTA(dialect));
  ParamsSelectAJSTB = SizedArray(kSelectAJSTBParams);
  SetQuerySQL(SelectAJSTB, SqlSelectAJSTB(dialect, Rules::kEdition));
  if (Rules::kGathersReceipts) {
    SetQuerySQL(SelectOwnAJSTB, SqlSelectOwnAJSTB(dialect, Rules::kEdition));
    SetQuerySQL(CountAJSTB, SqlCountAJSTB());
  }
  ParamsInsertAJSLA = SizedArray(kInsertAJSLAParams);
  SetQuerySQL(InsertAJSLA, SqlInsertAJSLA());
  ParamsInsertAJSTA = SizedArray(kInsertAJSTAParams);
  SetQuerySQL(InsertAJSTA, SqlInsertAJSTA());
  ParamsInsertAJSTB = SizedArray(Rules::kInsertLineParams);
  SetQuerySQL(InsertAJSTB, SqlInsertAJSTB(Rules::kEdition));
  ParamsUpdateAJSTA = SizedArray(kUpdateAJSTAParams);
  SetQuerySQL(UpdateAJSTA, SqlUpdateAJSTA());
  ParamsUpdateAJSTB = SizedArray(kUpdateAJSTBParams);
  SetQuerySQL(UpdateAJSTB, SqlUpdateAJSTB(dialect));
  ParamsUpdateMOCTK = SizedArray(kUpdateMOCTKParams);
  SetQuerySQL(UpdateMOCTK, SqlUpdateMOCTK(dialect));
  ParamsFlagCheck = SizedArray(kFlagCheckParams);
  SetQuerySQL(FlagCheck, SqlFlagCheck(dialect));
  ParamsSelectAJSLA = SizedArray(kNumberLoggedParams);
  SetQuerySQL(SelectAJSLA, SqlNumberLogged(dialect));
  if (dialect == SqlDialect::Oracle) SetQuerySQL(LockNumberLog, SqlLockNumberLog());
  if (Rules::kPayables) {
    ParamsACPMA = SizedArray(1);
    SetQuerySQL(selectACPMA, SqlSelectACPMA());
  }
  if (Rules::kReportsVouchers && ReportsDocuments()) SetQuerySQL(SelectVoucherFigures, SqlVoucherFigures());
}

void TdmKpvx42::BeforeBatch() {
  TdmBatch::BeforeBatch();
  if (localCurrencyMissing_) return;  // refused by CheckParams: nothing was prepared
  // CMSMF is joined on the constant local currency, so every row carries the same values.
  if (!qryMain.Eof()) {
    db::TField& mf004 = qryMain.FieldByName("MF004");
    ForeignDecimals = mf004.IsNull() ? AnsiString() : mf004.AsString();
    db::TField& mf006 = qryMain.FieldByName("MF006");
    AmountDecimals = mf006.IsNull() ? 0 : mf006.AsInteger();
  }

  ParamsACTMH.At(0) = Variant(GetSysValue("SYS020"));
  ParamsACTMH.At(1) = Variant(GetSysValue("SYS018"));
  Exec(SelectACTMH, ParamsACTMH);
  ClosingDate = SelectACTMH.Eof() ? AnsiString() : SelectACTMH.FieldByName("MH004").AsString();

  selectACTMA.Close();
  selectACTMA.SQL().Clear();
  selectACTMA.SQL().Add(SqlAccountList());
  QualifyQuery("selectACTMA");
  selectACTMA.Open();

  if (Rules::kPayables) {
    ParamsACPMA.At(0) = Variant(AnsiString());
    Exec(selectACPMA, ParamsACPMA);
    DefaultTaxAccount = selectACPMA.Eof() ? AnsiString() : selectACPMA.FieldByName("MA004").AsString();
  }
  WarnUnknownVoucherType();
}

// A voucher type the company has never logged is most often a typing error:
// the run goes on, the operator is told.
void TdmKpvx42::WarnUnknownVoucherType() {
  // Uses the same statement and parameter as NextVoucherNumber. Both no row and a null LA002 mean
  // that the type has no logged number.
  ParamsOther.At(0) = VoucherType;
  Exec(qryOther, ParamsOther);
  if (qryOther.Eof() || qryOther.FieldByName("LA002").IsNull())
    ReportWarning("the voucher type \"" + LogText(VoucherType) +
                  "\" has never been logged in AJSLA: its vouchers start at number 0001");
}

// ---- Receipt rows -------------------------------------------------------------------

bool TdmKpvx42::BeforeOneBatch() {
  TdmBatch::BeforeOneBatch();
  assigned_ = false;
  const AnsiString tk001 = Field("TK001");
  const AnsiString tk002 = Field("TK002");
  const AnsiString tk003 = Field("TK003");

  ParamsMOCTL.At(0) = Variant(tk001);
  ParamsMOCTL.At(1) = Variant(tk002);
  Exec(selectMOCTL, ParamsMOCTL);

  // Receipts dated inside a closed period stay for a later run.
  if (tk003 < ClosingDate && DateFromReceipt() && Rules::SkipsClosedPeriod(*this)) {
    SetRecordReason("dated " + tk003 + ", inside the closed period (closing date " + ClosingDate + ")");
    return false;
  }
  // A row that starts a new voucher takes its number in DoOneBatch, under the
  // record's write lock.
  if (Rules::StartsVoucher(*this, tk001, tk002)) voucherOwned_ = false;

  SummaryPieces pieces;
  pieces.receiptType = tk001;
  pieces.receiptNo = tk002;
  pieces.receiptDate = FormatDateByCode(GetDateFormatCode(), GetDateSeparator(), YMDToDate(tk003));
  pieces.category = Field("CMB002");
  pieces.tk009 = Field("TK009");
  pieces.vendorName = Field("MA002");
  pieces.tk013 = Field("TK013");
  if (Rules::kSummaryProject) pieces.project = Field("CMSNO002");
  SummaryA = BuildSummary(Field("MB018"), pieces);
  SummaryB = BuildSummary(Field("MB022"), pieces);

  ParamsInsertAJSLA.At(0) = VoucherType;
  ParamsInsertAJSLA.At(2) = Variant(tk001);
  ParamsInsertAJSLA.At(3) = Variant(tk002);
  ParamsInsertAJSLA.At(4) = Variant(tk003);

  SummaryACut = CutSummary(SummaryA, SystemCodePage());
  SummaryBCut = CutSummary(SummaryB, SystemCodePage());

  ParamsInsertAJSTB.At(0) = VoucherType;
  ParamsInsertAJSTB.At(9) = Variant(SummaryACut);
  ParamsInsertAJSTB.At(12) = Variant(tk001);
  ParamsInsertAJSTB.At(13) = Variant(tk002);

  ParamsUpdateMOCTK.At(0) = Variant(tk001);
  ParamsUpdateMOCTK.At(1) = Variant(tk002);

  ParamsSelectAJSTA.At(0) = VoucherType;
  return true;
}

// The first step of a record's transaction, under its write lock: the
// voucher the row goes to. A row continues the current voucher only when an
// earlier record of this run opened it and committed; otherwise (a new
// receipt, a grouping code that opens one, or the opening record rolled
// back) it takes the number after the highest logged one, read now that no
// other session can log one before this commit.
void TdmKpvx42::AssignVoucher() {
  if (Dialect() == SqlDialect::Oracle) Exec(LockNumberLog, Variant::ArrayOf({}));
  const bool opens = !voucherOwned_;
  if (opens) {
    NextLineNo = kFirstLineNo;
    RenumberSeq = 0;
    ParamsOther.At(0) = VoucherType;
    VoucherNo = NextVoucherNumber();
  }
  const AnsiString voucherNo = VoucherNoText();
  ParamsInsertAJSLA.At(1) = Variant(voucherNo);
  ParamsInsertAJSTB.At(1) = Variant(voucherNo);
  ParamsSelectAJSTA.At(1) = Variant(voucherNo);
  Exec(SelectAJSTA, ParamsSelectAJSTA);
  // A voucher of this number that the log does not know may hold lines
  // already: new lines are numbered after them instead of colliding with them.
  if (opens && !SelectAJSTA.Eof()) RenumberSeq = HighestFinalLineNo(voucherNo);
  if (Rules::kGathersReceipts) TrackGatheredLines(opens, voucherNo);

  if (SelectAJSTA.Eof()) {
    const AnsiString tk001 = Field("TK001");
    const AnsiString tk002 = Field("TK002");
    ParamsInsertAJSTA.At(0) = VoucherType;
    ParamsInsertAJSTA.At(1) = Variant(voucherNo);
    ParamsInsertAJSTA.At(2) = Variant(TimeOfDay());
    ParamsInsertAJSTA.At(3) = Variant(Field("MB003"));
    ParamsInsertAJSTA.At(4) = Variant(AnsiString());
    ParamsInsertAJSTA.At(9) = Variant(Rules::VoucherSource(*this, tk001, tk002));
    ParamsInsertAJSTA.At(10) = Variant(AnsiString());
    ParamsInsertAJSTA.At(11) = Variant(AnsiString());
    ParamsInsertAJSTA.At(12) = Variant(AnsiString());
    ParamsInsertAJSTA.At(13) = Variant("N");
    ParamsInsertAJSTA.At(14) = Variant(Field("MB001"));
    ParamsInsertAJSTA.At(15) = Variant("4");
    ParamsInsertAJSTA.At(16) = VoucherTA017;
  }
}

// A voucher that gathers receipts grows to hundreds of lines, and the merge
// candidates of each new line (TB013/TB014 of its receipt, which no index
// serves) are searched among all of them. Most often only lines of the
// current row can match: when every line of the voucher is one this run
// wrote and no earlier row of it had this receipt. The lines of the current
// row still carry their temporary numbers, so then the search is narrowed to
// those (SelectOwnAJSTB: the same statement and TB003>'A'; same rows, same
// order). Every line is this run's as long as
// - the voucher held no line when it was opened (counted at its first
//   continuation: as many lines as the opening row inserted), and
// - no other session has committed to the database since it was opened (the
//   connection's foreign change mark, read here under the record's write
//   lock, is the one read when it was opened; without a mark, as on SQL
//   Server and Oracle, or with triggers, the search is never narrowed).
// The earlier rows' receipts are compared folded (letter case and trailing
// blanks dropped), so a collation that ignores them cannot make a match
// that the comparison missed.
void TdmKpvx42::TrackGatheredLines(bool opens, const AnsiString& voucherNo) {
  GatheredLines& g = gathered_;
  if (opens) {
    g = GatheredLines();
    if (Rules::OpensVoucherOfItsOwn(*this)) return;  // no other row continues it
    const std::optional<int64_t> mark = dbBatch.ForeignChangeMark();
    g.usable = mark.has_value();
    g.mark = mark.value_or(0);
    return;
  }
  if (!g.usable) return;
  const std::optional<int64_t> mark = dbBatch.ForeignChangeMark();
  if (!mark || *mark != g.mark) {
    g.usable = false;
    return;
  }
  if (!g.checked) {
    Exec(CountAJSTB, Variant::ArrayOf({VoucherType, Variant(voucherNo)}));
    g.checked = true;
    g.usable = !CountAJSTB.Eof() && CountAJSTB.FieldByName("N").AsInteger() == g.written;
    if (!g.usable) return;
  }
  ownLinesOnly_ = g.receipts.count(FoldedReceiptKey()) == 0;
}

AnsiString TdmKpvx42::FoldedReceiptKey() {
  auto fold = [](AnsiString text) {
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return AsciiUpperCase(text);
  };
  return fold(Field("TK001")) + '\x1f' + fold(Field("TK002"));
}

// After the record's transaction: a committed record leaves its voucher to be
// continued by the rows that the grouping rules give it.
void TdmKpvx42::AfterOneBatch() {
  TdmBatch::AfterOneBatch();
  if (RecordReason.empty()) voucherOwned_ = true;
}

// The highest line number in digits of the current voucher; 0 when it has
// none. Runs on SelectTB003, which RenumberLines prepares anew anyway.
int32_t TdmKpvx42::HighestFinalLineNo(const AnsiString& voucherNo) {
  Variant params = SizedArray(kHighestFinalLineNoParams);
  params.At(0) = VoucherType;
  params.At(1) = Variant(voucherNo);
  SetQuerySQL(SelectTB003, SqlHighestFinalLineNo());
  QualifyQuery("SelectTB003");
  Exec(SelectTB003, params);
  int32_t highest = 0;
  // Text that is not a whole number counts as 0, and the final max turns a negative number into 0,
  // so RenumberSeq never starts below zero.
  if (!SelectTB003.Eof() && !TryTextToInt(SelectTB003.FieldByName("TB003").AsString(), highest)) highest = 0;
  return std::max(highest, 0);
}

// ---- Voucher generation ------------------------------------------------------------

void TdmKpvx42::DoOneBatch() {
  TdmBatch::DoOneBatch();
  rowAccounts_.clear();
  ownLinesOnly_ = false;
  assigned_ = false;
  rowDebit_ = rowCredit_ = 0;
  AssignVoucher();
  assigned_ = true;
  voucherFull_ = false;
  const AnsiString voucherNo = VoucherNoText();
  receiptRate_ = FieldFloat("TK007");
  receiptCurrency_ = Field("TK006");

  if (LogOn()) WriteLog(FormatLogLine(kLogInsertAJSLA, LogTexts(ParamsInsertAJSLA, {0, 1, 2, 3, 4})));
  Exec(InsertAJSLA, ParamsInsertAJSLA);

  const double voucherTotal = Rules::WriteLines(*this);

  // The row's lines leave the voucher as balanced as it was (a full voucher is rolled back anyway).
  if (!voucherFull_ &&
      CompareDecimal(RoundDecimal(AmountDecimals, rowDebit_), RoundDecimal(AmountDecimals, rowCredit_)) != 0) {
    throw std::runtime_error(
        "voucher does not balance (debit " + NumberInReason(rowDebit_, std::chars_format::fixed, AmountDecimals) +
        ", credit " + NumberInReason(rowCredit_, std::chars_format::fixed, AmountDecimals) + "): " + RecordContext());
  }

  // Change check: the receipt must be unchanged and unposted since it was selected.
  ParamsFlagCheck.At(0) = Variant(Field("TK001"));
  ParamsFlagCheck.At(1) = Variant(Field("TK002"));
  ParamsFlagCheck.At(2) = Variant(qryMain.FieldByName("FLAG_K").AsInteger());
  Exec(FlagCheck, ParamsFlagCheck);
  if (FlagCheck.Eof()) {
    ErrorFlag = true;
    SetRecordReason("the receipt was changed or posted by someone else since it was selected (change check)");
  }

  if (LogOn()) WriteLog(FormatLogLine(kLogUpdateMOCTK, LogTexts(ParamsUpdateMOCTK, {0, 1})));
  Exec(UpdateMOCTK, ParamsUpdateMOCTK);

  if (SelectAJSTA.Eof()) {
    const bool receiptDate = Rules::DatedByReceipt(*this);
    ParamsInsertAJSTA.At(5) = receiptDate ? Variant(Field("TK003")) : VoucherDate;
    ParamsInsertAJSTA.At(6) = Variant(voucherTotal);
    ParamsInsertAJSTA.At(7) = Variant(voucherTotal);
    ParamsInsertAJSTA.At(8) = Variant(voucherTotal);
    CheckAmount("AJSTA.TA007", voucherTotal);
    if (LogOn())
      WriteLog(FormatLogLine(kLogInsertAJSTA,
                             LogTexts(ParamsInsertAJSTA, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16})));
    Exec(InsertAJSTA, ParamsInsertAJSTA);
  } else {
    const double total = SelectAJSTA.FieldByName("TA007").AsFloat() + voucherTotal;
    CheckAmount("AJSTA.TA007", total);
    ParamsUpdateAJSTA.At(0) = Variant(total);
    ParamsUpdateAJSTA.At(1) = Variant(total);
    ParamsUpdateAJSTA.At(2) = Variant(total);
    ParamsUpdateAJSTA.At(3) = VoucherType;
    ParamsUpdateAJSTA.At(4) = Variant(voucherNo);
    if (LogOn()) WriteLog(FormatLogLine(kLogUpdateAJSTA, LogTexts(ParamsUpdateAJSTA, {0, 1, 2, 3, 4})));
    Exec(UpdateAJSTA, ParamsUpdateAJSTA);
  }

  // A full voucher is rolled back anyway; renumbering it would only collide
  // with its committed line numbers.
  if (!voucherFull_) RenumberLines(LogText(VoucherType), voucherNo);
  // Whether it commits or not: the receipts a voucher may hold lines of.
  if (Rules::kGathersReceipts) gathered_.receipts.insert(FoldedReceiptKey());
  if (Rules::kReportsVouchers && !voucherFull_ && !ErrorFlag && ReportsDocuments())
    ReportVoucher(LogText(VoucherType), voucherNo);
}

// The current edition's voucher of a record, for the host (the BDE edition's
// vouchers may span receipts: it reports outcomes and reasons, not vouchers).
void TdmKpvx42::ReportVoucher(const AnsiString& voucherType, const AnsiString& voucherNo) {
  Variant params = SizedArray(kVoucherFiguresParams);
  params.At(0) = Variant(voucherType);
  params.At(1) = Variant(voucherNo);
  Exec(SelectVoucherFigures, params);
  if (SelectVoucherFigures.Eof()) return;
  TDocumentFigures figures;
  figures.kind = "voucher";
  figures.type = voucherType;
  figures.number = voucherNo;
  figures.lines = SelectVoucherFigures.FieldByName("LINES").AsInteger();
  figures.debit = SelectVoucherFigures.FieldByName("DEBIT").AsFloat();
  figures.credit = SelectVoucherFigures.FieldByName("CREDIT").AsFloat();
  for (const char* column : {"TA007", "TA008", "TA009"})
    figures.headerTotals.push_back(SelectVoucherFigures.FieldByName(column).AsFloat());
  ReportDocument(std::move(figures));
}

// ---- Set-up check -------------------------------------------------------------------

void TdmKpvx42::CheckSetup() {
  TdmBatch::CheckSetup();
  bool tables = true;
  for (const char* table : {"MOCTK", "MOCTL", "AJSMB", "AJSMA", "PURMA", "CMSMB", "CMSME", "CMSMF", "CMSNO", "CSTMA",
                            "CSTLA", "ACTMA", "ACTMH", "AJSLA", "AJSTA", "AJSTB"})
    tables = CheckTable(table) && tables;
  if (Rules::kPayables) tables = CheckTable("ACPMA") && tables;  // the default tax account
  const AnsiString localCurrency = GetSysValue("SYS003");
  if (localCurrency.empty())
    ReportProblem("SYS003", "the local currency (system value SYS003 of the Brivo backend) is empty");
  if (!tables) return;
  CheckRows("AJSMB", " SELECT MB001 FROM $$AJSMB WHERE MB020='4' ", Variant::ArrayOf({}),
            "no voucher category for subcontract receipts (AJSMB with MB020 = '4'): no receipt can be selected");
  if (!localCurrency.empty())
    CheckRows("CMSMF", " SELECT MF001 FROM $$CMSMF WHERE MF001=:MF001 ", Variant::ArrayOf({Variant(localCurrency)}),
              "the local currency " + localCurrency + " (SYS003) has no currency row");
  CheckRows("ACTMA", " SELECT MA001 FROM $$ACTMA ", Variant::ArrayOf({}),
            "the chart of accounts is empty: every voucher line would name a missing account");
  CheckSystemValues();
  CheckRows("ACTMH", " SELECT MH004 FROM $$ACTMH WHERE MH001=:MH001 AND MH002=:MH002 ",
            Variant::ArrayOf({Variant(GetSysValue("SYS020")), Variant(GetSysValue("SYS018"))}),
            "no accounting period row for SYS020 \"" + GetSysValue("SYS020") + "\" and SYS018 \"" +
                GetSysValue("SYS018") + "\": there is no closing date, so receipts of closed periods would be posted");
  CheckCategoryAccounts();
  CheckChangeCounts();
}

// The values the job reads from the Brivo backend's list: a comment kept in
// the value, or a value the job has no meaning for.
void TdmKpvx42::CheckSystemValues() {
  for (const char* key : {"SYS003", "SYS014", "SYS020", "SYS018", "Sys001", "Sys002"})
    CheckProfileValue(AnsiString("BrivoS.ini ") + key, GetSysValue(key));
  const AnsiString costMode = Trim(GetSysValue("SYS014"));
  if (!costMode.empty() && costMode != "0" && costMode != "1")
    ReportProblem("BrivoS.ini SYS014", "the cost mode \"" + costMode +
                                           "\" is neither 1 (standard costing) nor 0 (the receipt amount): the "
                                           "job takes it for 0");
}

// Accounts that a voucher category names and the chart lacks: every line on
// them would carry the missing-account text.
void TdmKpvx42::CheckCategoryAccounts() {
  for (const char* column : {"MB006", "MB012", "MB013", "MB017"}) {
    const AnsiString col = column;
    try {
      SetQuerySQL(qryTemp, " SELECT MB002, " + col + " ACCOUNT FROM $$AJSMB A WHERE MB020='4' AND " + col +
                               " IS NOT NULL AND " + col +
                               "<>'' AND NOT EXISTS (SELECT MA001 FROM $$ACTMA WHERE "
                               "MA001=A." +
                               col + ") ");
      QualifyQuery("qryTemp");
      qryTemp.Open();
      for (; !qryTemp.Eof(); qryTemp.Next())
        ReportProblem("AJSMB." + col, "the voucher category of receipt type " +
                                          qryTemp.FieldByName("MB002").AsString() + " names the account " +
                                          qryTemp.FieldByName("ACCOUNT").AsString() +
                                          ", which the chart of accounts (ACTMA) lacks");
      qryTemp.Close();
    } catch (const std::exception& e) {
      ReportProblem("AJSMB." + col, e.what());
    }
  }
}

// A receipt without a change count posts (it reads as 0); other programs
// that count changes would not see it change, so the operator is told.
void TdmKpvx42::CheckChangeCounts() {
  try {
    SetQuerySQL(qryTemp, " SELECT COUNT(*) N FROM $$MOCTK WHERE FLAG IS NULL AND TK025='N' ");
    QualifyQuery("qryTemp");
    qryTemp.Open();
    const int n = qryTemp.Eof() ? 0 : qryTemp.FieldByName("N").AsInteger();
    qryTemp.Close();
    if (n > 0)
      ReportWarning("MOCTK: " + std::to_string(n) +
                    " unposted receipts have no change count (FLAG is NULL); they are posted as if it were 0");
  } catch (const std::exception& e) {
    ReportProblem("MOCTK", e.what());
  }
}

// Over the receipt's lines in order, rounded to the amount decimals at every step.
double TdmKpvx42::PriceDifference() {
  double difference = 0;
  for (selectMOCTL.First(); !selectMOCTL.Eof(); selectMOCTL.Next())
    difference = RoundDecimal(
        AmountDecimals, difference +
                            selectMOCTL.FieldByName("LA007").AsFloat() * selectMOCTL.FieldByName("TL007").AsFloat() -
                            selectMOCTL.FieldByName("TL031").AsFloat());
  return difference;
}

// ---- Voucher lines ------------------------------------------------------------------

// An account that a row names twice (the BDE edition's payable account of
// lines 2 and 5) is looked up once: the second line takes what the first
// read inside the same transaction.
const TdmKpvx42::ResolvedAccount& TdmKpvx42::ResolveAccount(const AnsiString& accountNo) {
  for (const auto& [number, resolved] : rowAccounts_) {
    if (number != accountNo) continue;
    resolved_ = resolved;
    return resolved_;
  }
  resolved_ = ResolvedAccount();
  ParamsTemp.At(0) = Variant(accountNo);
  Exec(qryTemp, ParamsTemp);
  if (!qryTemp.Eof()) {
    resolved_.account = qryTemp.FieldByName("MA001").AsString();
    Rules::ResolveItems(*this, resolved_);
  }
  rowAccounts_.emplace_back(accountNo, resolved_);
  return resolved_;
}

TBatchQuery& TdmKpvx42::SelectMergeCandidates(int side, const AnsiString& accountNo) {
  ParamsSelectAJSTB.At(0) = VoucherType;
  ParamsSelectAJSTB.At(1) = Variant(VoucherNoText());
  ParamsSelectAJSTB.At(2) = Variant(static_cast<int32_t>(side));
  ParamsSelectAJSTB.At(3) = Variant(accountNo);
  ParamsSelectAJSTB.At(4) = Variant(Field("TK001"));
  ParamsSelectAJSTB.At(5) = Variant(Field("TK002"));
  TBatchQuery& lines = ownLinesOnly_ ? SelectOwnAJSTB : SelectAJSTB;
  Exec(lines, ParamsSelectAJSTB);
  return lines;
}

void TdmKpvx42::MergeIntoLine(TBatchQuery& line, int side, double amount, double amountInLineCurrency) {
  ParamsUpdateAJSTB.At(0) = Variant(line.FieldByName("TB007").AsFloat() + amount);
  ParamsUpdateAJSTB.At(1) = Variant(line.FieldByName("TB017").AsFloat() + amountInLineCurrency);
  CountLine(side, amount, 0);
  CheckAmount("AJSTB.TB007", ParamsUpdateAJSTB.At(0).AsDouble());
  CheckAmount("AJSTB.TB017", ParamsUpdateAJSTB.At(1).AsDouble());
  ParamsUpdateAJSTB.At(2) = Variant(line.FieldByName("TB001").AsString());
  ParamsUpdateAJSTB.At(3) = Variant(line.FieldByName("TB002").AsString());
  ParamsUpdateAJSTB.At(4) = Variant(line.FieldByName("TB003").AsString());
  if (LogOn()) WriteLog(FormatLogLine(kLogMergeLine, LogTexts(ParamsUpdateAJSTB, {0, 1, 2, 3, 4})));
  Exec(UpdateAJSTB, ParamsUpdateAJSTB);
}

void TdmKpvx42::WriteNewLine(const AnsiString& digits, const AnsiString& accountNo) {
  Variant& p = ParamsInsertAJSTB;
  p.At(2) = Variant(TempLineNo(digits));
  p.At(20) = Variant(AnsiString());
  if (selectACTMA.Locate("MA001", Variant(accountNo))) p.At(20) = Variant(selectACTMA.FieldByName("MA024").AsString());
  Exec(InsertAJSTB, p);
  ++gathered_.written;
  NextLineNo += kLineNoStep;
}

// The voucher is full: roll the row back and process it again into a new voucher.
// The rest of the row writes no further line: the row is redone in full.
void TdmKpvx42::LineLimitReached() {
  voucherFull_ = true;
  LastReceiptType.clear();
  LastReceiptNo.clear();
  voucherOwned_ = false;
  ErrorFlag = true;
  AdvanceRecord = false;
  NextLineNo = kFirstLineNo;
  RenumberSeq = 0;
}

// ---- Line renumbering ---------------------------------------------------------------

void TdmKpvx42::RenumberLines(const AnsiString& voucherType, const AnsiString& voucherNo) {
  ParamsSelectTB003 = SizedArray(kSelectTB003Params);
  ParamsSelectTB003.At(0) = Variant(voucherType);
  ParamsSelectTB003.At(1) = Variant(voucherNo);
  SetQuerySQL(SelectTB003, SqlSelectTB003());
  QualifyQuery("SelectTB003");
  Exec(SelectTB003, ParamsSelectTB003);

  SetQuerySQL(UpdateTB003, SqlUpdateTB003());
  ParamsUpdateTB003 = SizedArray(kUpdateTB003Params);
  QualifyQuery("UpdateTB003");

  for (SelectTB003.First(); !SelectTB003.Eof(); SelectTB003.Next()) {
    RenumberSeq += kLineNoStep;
    ParamsUpdateTB003.At(0) = Variant(NumberText(RenumberSeq));
    ParamsUpdateTB003.At(1) = Variant(voucherType);
    ParamsUpdateTB003.At(2) = Variant(voucherNo);
    ParamsUpdateTB003.At(3) = Variant(SelectTB003.FieldByName("TB003").AsString());
    if (LogOn()) WriteLog(FormatLogLine(Rules::RenumberLog(), LogTexts(ParamsUpdateTB003, {0, 1, 2, 3})));
    Exec(UpdateTB003, ParamsUpdateTB003);
  }
}

}  // namespace orv
