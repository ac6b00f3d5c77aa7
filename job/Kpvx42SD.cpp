#include "job/Kpvx42SD.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "config/StrFuncs.h"
#include "job/Kpvx42Text.h"
#include "platform/OleDate.h"
#include "platform/Text.h"

namespace orv {

using namespace kpvx42;

namespace {

#ifdef ORV_EDITION_BDE
constexpr Edition kJobEdition = Edition::Bde;
constexpr int kInsertLineParams = kInsertAJSTBParamsBde;
const char* const kRenumberLog = kLogRenumberLineBde;
#else
constexpr Edition kJobEdition = Edition::Ado;
constexpr int kInsertLineParams = kInsertAJSTBParams;
const char* const kRenumberLog = kLogRenumberLine;
#endif

Variant SizedArray(int count) { return Variant::CreateArray({ArrayBound{0, count - 1}}); }

// Text form of a parameter value for the run log.
AnsiString LogText(const Variant& value) {
  try {
    return value.AsString();
  } catch (const EVariantError&) {
    return AnsiString();
  }
}

std::vector<AnsiString> LogTexts(const Variant& values, std::initializer_list<int> indexes) {
  std::vector<AnsiString> out;
  for (int i : indexes) out.push_back(LogText(values.At(i)));
  return out;
}

// "hh:nn" of the local time of day.
AnsiString TimeOfDay() {
  int hour = 0, minute = 0, second = 0, msec = 0;
  DecodeTime(NowOle(), hour, minute, second, msec);
  char buf[8];
  std::snprintf(buf, sizeof buf, "%02d:%02d", hour, minute);
  return buf;
}

// A decimal count given as text: 0 for anything that is not a whole number.
int DecimalsOf(const AnsiString& text) {
  int32_t decimals = 0;
  return TryTextToInt(text, decimals) ? decimals : 0;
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
#ifdef ORV_EDITION_BDE
      selectMOCTL("selectMOCTL", &dbBatch),
      SelectAJSLA("SelectAJSLA", &dbBatch),
      LockNumberLog("LockNumberLog", &dbBatch) {
  for (TBatchQuery* q : {&qryOther1, &SelectACTMH, &InsertAJSLA, &InsertAJSTA, &InsertAJSTB, &UpdateAJSTA,
                         &UpdateAJSTB, &UpdateMOCTK, &SelectAJSTA, &SelectAJSTB, &FlagCheck, &SelectTB003,
                         &UpdateTB003, &selectACTMA, &selectMOCTL, &SelectAJSLA, &LockNumberLog})
    RegisterQuery(*q);
  for (TBatchQuery* q : {&selectACTMA, &selectMOCTL}) {
    q->SQL().Add("select MA001,MA024 from $$ACTMA");
    q->SetSessionName("Default");
  }
  // The connection, and through it every query, goes by the job's database name.
  dbBatch.SetDatabaseName("dbnKpvx42");
}
#else
      selectMOCTL("selectMOCTL", &dbBatch),
      selectACPMA("selectACPMA", &dbBatch),
      SelectVoucherFigures("SelectVoucherFigures", &dbBatch),
      SelectAJSLA("SelectAJSLA", &dbBatch),
      LockNumberLog("LockNumberLog", &dbBatch) {
  for (TBatchQuery* q : {&qryOther1, &SelectACTMH, &InsertAJSLA, &InsertAJSTA, &InsertAJSTB, &UpdateAJSTA,
                         &UpdateAJSTB, &UpdateMOCTK, &SelectAJSTA, &SelectAJSTB, &FlagCheck, &SelectTB003,
                         &UpdateTB003, &selectACTMA, &selectMOCTL, &selectACPMA, &SelectVoucherFigures,
                         &SelectAJSLA, &LockNumberLog})
    RegisterQuery(*q);
  for (TBatchQuery* q : {&selectACTMA, &selectMOCTL, &selectACPMA}) q->SQL().Add("select MA001,MA024 from $$ACTMA");
}
#endif

TdmKpvx42::~TdmKpvx42() = default;

SqlDialect TdmKpvx42::Dialect() const { return DialectOf(DBKind); }

// DateSource element 0 equal to "1" dates vouchers by their receipt and turns
// the closed-period skip on.
bool TdmKpvx42::DateFromReceipt() const {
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
  char text[40];
  std::snprintf(text, sizeof text, "%g", value);
  throw std::runtime_error(AnsiString(column) + ", " + RecordContext() + ": the amount " + text +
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
#ifndef ORV_EDITION_BDE
    LastReceiptNo.clear();
#endif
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
    return true;
  } catch (...) {
    return false;
  }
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

  SetQuerySQL(qryTemp, SqlAccountLookup(dialect));
  ParamsOther = SizedArray(kHighestNumberParams);
  SetQuerySQL(qryOther, SqlHighestLoggedNumber(dialect));
  ParamsACTMH = SizedArray(kSelectACTMHParams);
  SetQuerySQL(SelectACTMH, SqlSelectACTMH(dialect));

  AnsiString receipts = ReceiptQueryHead(dialect, LocalCurrency, kJobEdition);
  AnsiString condition;
  AddCondition(receipts, "TK001", ReceiptTypeRange, condition, 1);
  AddCondition(receipts, "TK002", ReceiptNoRange, condition, 1);
  AddCondition(receipts, "TK003", ReceiptDateRange, condition, 1);
  receipts += ReceiptQueryOrder();
  SetQuerySQL(qryMain, receipts);

  ParamsMOCTL = SizedArray(kSelectMOCTLParams);
  SetQuerySQL(selectMOCTL, SqlSelectMOCTL(dialect, CostVersion, kJobEdition));
  ParamsSelectAJSTA = SizedArray(kSelectAJSTAParams);
  SetQuerySQL(SelectAJSTA, SqlSelectAJSTA(dialect));
  ParamsSelectAJSTB = SizedArray(kSelectAJSTBParams);
  SetQuerySQL(SelectAJSTB, SqlSelectAJSTB(dialect));
  ParamsInsertAJSLA = SizedArray(kInsertAJSLAParams);
  SetQuerySQL(InsertAJSLA, SqlInsertAJSLA());
  ParamsInsertAJSTA = SizedArray(kInsertAJSTAParams);
  SetQuerySQL(InsertAJSTA, SqlInsertAJSTA());
  ParamsInsertAJSTB = SizedArray(kInsertLineParams);
  SetQuerySQL(InsertAJSTB, SqlInsertAJSTB(kJobEdition));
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
#ifndef ORV_EDITION_BDE
  ParamsACPMA = SizedArray(1);
  SetQuerySQL(selectACPMA, SqlSelectACPMA());
  if (ReportsDocuments()) SetQuerySQL(SelectVoucherFigures, SqlVoucherFigures());
#endif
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

#ifndef ORV_EDITION_BDE
  ParamsACPMA.At(0) = Variant(AnsiString());
  Exec(selectACPMA, ParamsACPMA);
  DefaultTaxAccount = selectACPMA.Eof() ? AnsiString() : selectACPMA.FieldByName("MA004").AsString();
#endif
  WarnUnknownVoucherType();
}

// A voucher type the company has never logged is most often a typing error:
// the run goes on, the operator is told.
void TdmKpvx42::WarnUnknownVoucherType() {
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

#ifdef ORV_EDITION_BDE
  // MB004: "1" a voucher per receipt row, "2" a voucher per receipt type.
  const AnsiString grouping = Field("MB004");
  // Receipts dated inside a closed period stay for a later run; only rows
  // that get a voucher of their own are dated by their receipt.
  if (tk003 < ClosingDate && DateFromReceipt() && grouping == "1") {
    SetRecordReason("dated " + tk003 + ", inside the closed period (closing date " + ClosingDate + ")");
    return false;
  }

  if (WantsNewVoucher(grouping, tk001)) voucherOwned_ = false;
#else
  // Receipts dated inside a closed period stay for a later run.
  if (tk003 < ClosingDate && DateFromReceipt()) {
    SetRecordReason("dated " + tk003 + ", inside the closed period (closing date " + ClosingDate + ")");
    return false;
  }

  // A new receipt starts a new voucher; its number is taken in DoOneBatch,
  // under the record's write lock.
  if (tk001 != LastReceiptType || tk002 != LastReceiptNo) {
    voucherOwned_ = false;
    LastReceiptType = tk001;
    LastReceiptNo = tk002;
  }
#endif

  SummaryPieces pieces;
  pieces.receiptType = tk001;
  pieces.receiptNo = tk002;
  pieces.receiptDate = FormatDateByCode(GetDateFormatCode(), GetDateSeparator(), YMDToDate(tk003));
  pieces.category = Field("CMB002");
  pieces.tk009 = Field("TK009");
  pieces.vendorName = Field("MA002");
  pieces.tk013 = Field("TK013");
#ifndef ORV_EDITION_BDE
  pieces.project = Field("CMSNO002");
#endif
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

  if (SelectAJSTA.Eof()) {
#ifdef ORV_EDITION_BDE
    const AnsiString grouping = Field("MB004");
#endif
    const AnsiString tk001 = Field("TK001");
    const AnsiString tk002 = Field("TK002");
    ParamsInsertAJSTA.At(0) = VoucherType;
    ParamsInsertAJSTA.At(1) = Variant(voucherNo);
    ParamsInsertAJSTA.At(2) = Variant(TimeOfDay());
    ParamsInsertAJSTA.At(3) = Variant(Field("MB003"));
    ParamsInsertAJSTA.At(4) = Variant(AnsiString());
#ifdef ORV_EDITION_BDE
    ParamsInsertAJSTA.At(9) = Variant(VoucherSource(grouping, tk001, tk002));
#else
    ParamsInsertAJSTA.At(9) = Variant(tk001 + "-" + tk002);
#endif
    ParamsInsertAJSTA.At(10) = Variant(AnsiString());
    ParamsInsertAJSTA.At(11) = Variant(AnsiString());
    ParamsInsertAJSTA.At(12) = Variant(AnsiString());
    ParamsInsertAJSTA.At(13) = Variant("N");
    ParamsInsertAJSTA.At(14) = Variant(Field("MB001"));
    ParamsInsertAJSTA.At(15) = Variant("4");
    ParamsInsertAJSTA.At(16) = VoucherTA017;
  }
}

// After the record's transaction: a committed record leaves its voucher to be
// continued by the rows that the grouping rules give it.
void TdmKpvx42::AfterOneBatch() {
  TdmBatch::AfterOneBatch();
  if (RecordReason.empty()) voucherOwned_ = true;
}

#ifdef ORV_EDITION_BDE
// "1" opens a voucher for every row, "2" for every new receipt type; any other
// code continues the open voucher, and opens one when the run has none yet
// (rather than writing into voucher "0000" or one of an earlier run), when
// the line limit closed it (rather than filling the full voucher again) or
// when the record that opened it did not commit.
bool TdmKpvx42::WantsNewVoucher(const AnsiString& groupingCode, const AnsiString& receiptType) {
  bool open = false;
  if (groupingCode == "1") {
    open = true;
  } else if (groupingCode == "2") {
    open = receiptType != LastReceiptType || !voucherOwned_;
    if (open) LastReceiptType = receiptType;
  } else {
    open = !voucherOwned_;
  }
  return open;
}

// A voucher of its own names its receipt; a voucher that gathers receipts
// names the run's receipt-number condition, or its first receipt when the
// condition names no range or list.
AnsiString TdmKpvx42::VoucherSource(const AnsiString& groupingCode, const AnsiString& tk001,
                                    const AnsiString& tk002) {
  if (groupingCode != "1") {
    const AnsiString to = GetMessageText("B", "100003", SysText("至"));
    if (std::optional<AnsiString> text = ReceiptConditionText(tk001, ReceiptNoRange, to, SystemCodePage()))
      return *text;
  }
  return tk001 + "-" + tk002;
}
#endif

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
  if (!SelectTB003.Eof() && !TryTextToInt(SelectTB003.FieldByName("TB003").AsString(), highest)) highest = 0;
  return std::max(highest, 0);
}

// ---- Voucher generation ------------------------------------------------------------

void TdmKpvx42::DoOneBatch() {
  TdmBatch::DoOneBatch();
  assigned_ = false;
  rowDebit_ = rowCredit_ = 0;
  AssignVoucher();
  assigned_ = true;
  voucherFull_ = false;
  double voucherTotal = 0;
  const AnsiString voucherNo = VoucherNoText();
  receiptRate_ = FieldFloat("TK007");
  receiptCurrency_ = Field("TK006");

  if (LogOn()) WriteLog(FormatLogLine(kLogInsertAJSLA, LogTexts(ParamsInsertAJSLA, {0, 1, 2, 3, 4})));
  Exec(InsertAJSLA, ParamsInsertAJSLA);

  const AnsiString mb013 = Field("MB013");
  const AnsiString mb017 = Field("MB017");
  const bool standardCosting = CostMode == "1";
  const double tk030 = FieldFloat("TK030");
  const double tk031 = FieldFloat("TK031");

  const double receiptAmount = mb013.empty() ? tk030 : tk030 + tk031;
#ifdef ORV_EDITION_BDE
  // Line 2 always credits the amount without tax; standard costing books the
  // price difference as lines 4 and 5 against the payable account.
  if (CompareDecimal(receiptAmount, 0) > 0) voucherTotal += receiptAmount;
  {
    const AnsiString vendorAccount = Field("MA041");
    const AnsiString accountNo = vendorAccount.empty() ? Field("MB006") : vendorAccount;
    AppendOrMergeLine(CompareDecimal(receiptAmount, 0) >= 0 ? 1 : -1, ResolveAccount(accountNo),
                      std::fabs(receiptAmount), accountNo, SummaryACut);
  }
  const AnsiString vendorPayable = Field("MA042");
  const AnsiString payableNo = vendorPayable.empty() ? Field("MB012") : vendorPayable;
  if (CompareDecimal(tk030, 0) < 0) voucherTotal += tk030;
  AppendLine(CompareDecimal(tk030, 0) >= 0 ? -1 : 1, ResolveAccount(payableNo), std::fabs(tk030), payableNo,
             SummaryBCut, std::fabs(FieldFloat("TK017")));
  if (CompareDecimal(tk031, 0) != 0 && !mb013.empty()) {
    if (CompareDecimal(tk031, 0) < 0) voucherTotal += tk031;
    AppendLine(CompareDecimal(tk031, 0) >= 0 ? -1 : 1, ResolveAccount(mb013), std::fabs(tk031), mb013, SummaryBCut,
               std::fabs(FieldFloat("TK019")));
  }
  const double priceDifference = standardCosting ? PriceDifference() : 0;
  if (standardCosting && CompareDecimal(priceDifference, 0) != 0 && !mb017.empty()) {
    voucherTotal += std::fabs(priceDifference);
    const int side = CompareDecimal(priceDifference, 0) >= 0 ? 1 : -1;
    AppendOrMergeLine(side, ResolveAccount(mb017), std::fabs(priceDifference), mb017, SummaryACut);
    AppendLine(-side, ResolveAccount(payableNo), std::fabs(priceDifference), payableNo, SummaryBCut);
  }
#else
  double costAmount = tk030;
  if (standardCosting) {
    costAmount = 0;
    for (selectMOCTL.First(); !selectMOCTL.Eof(); selectMOCTL.Next())
      costAmount += selectMOCTL.FieldByName("LA007").AsFloat() * selectMOCTL.FieldByName("TL007").AsFloat();
  }
  const double taxAmount = tk031;

  // Line 1: the receipt amount, debit unless it is negative.
  if (CompareDecimal(receiptAmount, 0) > 0) voucherTotal += receiptAmount;
  {
    const AnsiString accountNo = Field("MB034") == "1" ? Field("MA041") : Field("MB006");
    const ResolvedAccount& a = ResolveAccount(accountNo);
    AppendOrMergeLine(CompareDecimal(receiptAmount, 0) >= 0 ? 1 : -1, a.account, std::fabs(receiptAmount),
                      accountNo, a.department, a.vendor, a.auxMissingText, SummaryACut, a.currencySwitch,
                      a.project);
  }

  // Line 2: the cost, credit unless it is negative.
  if (CompareDecimal(costAmount, 0) < 0) voucherTotal += costAmount;
  {
    const AnsiString accountNo = Field("MB035") == "1" ? Field("MA042") : Field("MB012");
    const ResolvedAccount& a = ResolveAccount(accountNo);
    AppendLine(CompareDecimal(costAmount, 0) >= 0 ? -1 : 1, a.account, std::fabs(costAmount), accountNo,
               a.department, a.vendor, a.auxMissingText, SummaryBCut, a.currencySwitch, a.project,
               a.account.empty() ? MissingAccountText : AnsiString());
  }

  // Line 3: the tax, when there is tax and a tax account.
  if (CompareDecimal(taxAmount, 0) != 0 && !mb013.empty()) {
    if (CompareDecimal(taxAmount, 0) < 0) voucherTotal += taxAmount;
    const AnsiString accountNo = Field("MB036") == "1" ? DefaultTaxAccount : mb013;
    const ResolvedAccount& a = ResolveAccount(accountNo);
    AppendLine(CompareDecimal(taxAmount, 0) >= 0 ? -1 : 1, a.account, std::fabs(taxAmount), accountNo,
               a.department, a.vendor, a.auxMissingText, SummaryBCut, a.currencySwitch, a.project,
               a.account.empty() ? MissingAccountText : AnsiString());
  }

  // Line 4: the price difference of standard costing.
  const double priceDifference = standardCosting ? PriceDifference() : 0;
  if (standardCosting && CompareDecimal(priceDifference, 0) != 0 && !mb017.empty()) {
    if (CompareDecimal(priceDifference, 0) > 0) voucherTotal += std::fabs(priceDifference);
    const ResolvedAccount& a = ResolveAccount(mb017);
    AppendOrMergeLine(CompareDecimal(priceDifference, 0) >= 0 ? 1 : -1, a.account, std::fabs(priceDifference),
                      mb017, a.department, a.vendor, a.auxMissingText, SummaryACut, a.currencySwitch, a.project);
  }
#endif

  // The row's lines leave the voucher as balanced as it was (a full voucher is rolled back anyway).
  if (!voucherFull_ && CompareDecimal(RoundDecimal(AmountDecimals, rowDebit_),
                                      RoundDecimal(AmountDecimals, rowCredit_)) != 0) {
    char text[96];
    std::snprintf(text, sizeof text, "voucher does not balance (debit %.*f, credit %.*f)", AmountDecimals, rowDebit_,
                  AmountDecimals, rowCredit_);
    throw std::runtime_error(text + (": " + RecordContext()));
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
#ifdef ORV_EDITION_BDE
    // Only a voucher of one receipt row is dated by its receipt.
    const bool receiptDate = DateFromReceipt() && Field("MB004") == "1";
#else
    const bool receiptDate = DateFromReceipt();
#endif
    ParamsInsertAJSTA.At(5) = receiptDate ? Variant(Field("TK003")) : VoucherDate;
    ParamsInsertAJSTA.At(6) = Variant(voucherTotal);
    ParamsInsertAJSTA.At(7) = Variant(voucherTotal);
    ParamsInsertAJSTA.At(8) = Variant(voucherTotal);
    CheckAmount("AJSTA.TA007", voucherTotal);
    if (LogOn()) WriteLog(FormatLogLine(kLogInsertAJSTA,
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
#ifndef ORV_EDITION_BDE
  if (!voucherFull_ && !ErrorFlag && ReportsDocuments()) ReportVoucher(LogText(VoucherType), voucherNo);
#endif
}

#ifndef ORV_EDITION_BDE
// The BDE edition's vouchers may span receipts (one per receipt type): it
// reports outcomes and reasons, not vouchers.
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
#endif

// ---- Set-up check -------------------------------------------------------------------

void TdmKpvx42::CheckSetup() {
  TdmBatch::CheckSetup();
  bool tables = true;
  for (const char* table : {"MOCTK", "MOCTL", "AJSMB", "AJSMA", "PURMA", "CMSMB", "CMSME", "CMSMF", "CMSNO",
                            "CSTMA", "CSTLA", "ACTMA", "ACTMH", "AJSLA", "AJSTA", "AJSTB"})
    tables = CheckTable(table) && tables;
#ifndef ORV_EDITION_BDE
  tables = CheckTable("ACPMA") && tables;  // the default tax account
#endif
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
}

// Over the receipt's lines in order, rounded to the amount decimals at every step.
double TdmKpvx42::PriceDifference() {
  double difference = 0;
  for (selectMOCTL.First(); !selectMOCTL.Eof(); selectMOCTL.Next())
    difference = RoundDecimal(AmountDecimals, difference + selectMOCTL.FieldByName("LA007").AsFloat() *
                                                               selectMOCTL.FieldByName("TL007").AsFloat() -
                                                  selectMOCTL.FieldByName("TL031").AsFloat());
  return difference;
}

// ---- Voucher lines ------------------------------------------------------------------

const TdmKpvx42::ResolvedAccount& TdmKpvx42::ResolveAccount(const AnsiString& accountNo) {
  resolved_ = ResolvedAccount();
  ParamsTemp.At(0) = Variant(accountNo);
  Exec(qryTemp, ParamsTemp);
  if (qryTemp.Eof()) return resolved_;

  auto col = [this](const char* name) { return qryTemp.FieldByName(name).AsString(); };
  resolved_.account = col("MA001");
#ifdef ORV_EDITION_BDE
  const AuxiliarySources receipt{Field("TK004"), Field("MA003"), Field("TK037"), Field("ME002")};
  resolved_.department = col("MA009") == "Y" ? receipt.departmentCode : AnsiString();
  resolved_.aux1 = AuxiliaryItemOf(col("MA012"), col("MA013"), receipt);
  resolved_.aux2 = AuxiliaryItemOf(col("MA014"), col("MA015"), receipt);
#else
  AccountRequirements needs{col("MA009"), col("MA039"), col("MA041"), col("MA040"),
                            col("MA012"), col("MA014"), col("MA045")};
  ReceiptItems receipt{Field("TK037"), Field("TK004"), Field("TK044")};

  resolved_.department = needs.ma009 == "Y" ? receipt.department : AnsiString();
  resolved_.vendor = needs.ma040 == "Y" ? receipt.vendor : AnsiString();
  resolved_.project = needs.ma045 == "Y" ? receipt.project : AnsiString();
  resolved_.currencySwitch = col("MA031");

  // Only the texts of the items that are missing go into the line: the others
  // are not looked up (most lines miss none).
  const std::array<bool, 7> missing = MissingItems(needs, receipt);
  std::array<AnsiString, 7> texts;
  for (size_t i = 0; i < texts.size(); ++i)
    if (missing[i])
      texts[i] = GetMessageText("B", kMissingItemMessages[i].code, SysText(kMissingItemMessages[i].defaultUtf8));
  resolved_.auxMissingText = AuxMissingText(texts, missing);
#endif
  return resolved_;
}

#ifdef ORV_EDITION_BDE
// "N" keeps every line in the local currency; otherwise lines carry the
// receipt's currency, converted only with "Y" and a rate. An amount the
// receipt gives in its own currency (TK017, TK019) is taken as it is: it is
// in that currency already. A local-currency line's amount is its amount.
double TdmKpvx42::AmountInLineCurrency(double amount, std::optional<double> original) const {
  if (ForeignCurrencyMode == "N") return amount;
  if (original) return *original;
  if (ForeignCurrencyMode != "Y" || CompareDecimal(receiptRate_, 0) == 0) return amount;
  return RoundDecimal(DecimalsOf(ForeignDecimals), amount / receiptRate_);
}
#else
bool TdmKpvx42::ForeignLine(const AnsiString& currencySwitch) const {
  return ForeignCurrencyMode == "Y" && currencySwitch == "Y";
}

double TdmKpvx42::AmountInLineCurrency(double amount, const AnsiString& currencySwitch) const {
  if (!ForeignLine(currencySwitch) || CompareDecimal(receiptRate_, 0) == 0) return amount;
  return RoundDecimal(DecimalsOf(ForeignDecimals), amount / receiptRate_);
}
#endif

void TdmKpvx42::SelectMergeCandidates(int side, const AnsiString& accountNo) {
  ParamsSelectAJSTB.At(0) = VoucherType;
  ParamsSelectAJSTB.At(1) = Variant(VoucherNoText());
  ParamsSelectAJSTB.At(2) = Variant(static_cast<int32_t>(side));
  ParamsSelectAJSTB.At(3) = Variant(accountNo);
  ParamsSelectAJSTB.At(4) = Variant(Field("TK001"));
  ParamsSelectAJSTB.At(5) = Variant(Field("TK002"));
  Exec(SelectAJSTB, ParamsSelectAJSTB);
}

void TdmKpvx42::MergeIntoLine(int side, double amount, double amountInLineCurrency) {
  ParamsUpdateAJSTB.At(0) = Variant(SelectAJSTB.FieldByName("TB007").AsFloat() + amount);
  ParamsUpdateAJSTB.At(1) = Variant(SelectAJSTB.FieldByName("TB017").AsFloat() + amountInLineCurrency);
  CountLine(side, amount, 0);
  CheckAmount("AJSTB.TB007", ParamsUpdateAJSTB.At(0).AsDouble());
  CheckAmount("AJSTB.TB017", ParamsUpdateAJSTB.At(1).AsDouble());
  ParamsUpdateAJSTB.At(2) = Variant(SelectAJSTB.FieldByName("TB001").AsString());
  ParamsUpdateAJSTB.At(3) = Variant(SelectAJSTB.FieldByName("TB002").AsString());
  ParamsUpdateAJSTB.At(4) = Variant(SelectAJSTB.FieldByName("TB003").AsString());
  if (LogOn()) WriteLog(FormatLogLine(kLogMergeLine, LogTexts(ParamsUpdateAJSTB, {0, 1, 2, 3, 4})));
  Exec(UpdateAJSTB, ParamsUpdateAJSTB);
}

void TdmKpvx42::WriteNewLine(const AnsiString& digits, const AnsiString& accountNo) {
  Variant& p = ParamsInsertAJSTB;
  p.At(2) = Variant(TempLineNo(digits));
  p.At(20) = Variant(AnsiString());
  if (selectACTMA.Locate("MA001", Variant(accountNo))) p.At(20) = Variant(selectACTMA.FieldByName("MA024").AsString());
  Exec(InsertAJSTB, p);
  NextLineNo += kLineNoStep;
}

#ifdef ORV_EDITION_BDE
void TdmKpvx42::AppendOrMergeLine(int side, const ResolvedAccount& account, double amount,
                                  const AnsiString& accountNo, const AnsiString& summary) {
  if (voucherFull_) return;
  SelectMergeCandidates(side, accountNo);
  for (SelectAJSTB.First(); !SelectAJSTB.Eof(); SelectAJSTB.Next()) {
    if (SelectAJSTB.FieldByName("TB008").AsString() != account.aux1.code ||
        SelectAJSTB.FieldByName("TB009").AsString() != account.aux2.code)
      continue;
    MergeIntoLine(side, amount, AmountInLineCurrency(amount, std::nullopt));
    return;
  }
  if (ExceedsLineLimit(NextLineNo)) {
    LineLimitReached();
    return;
  }
  InsertLine(side, account, amount, accountNo, summary, std::nullopt);
}

void TdmKpvx42::AppendLine(int side, const ResolvedAccount& account, double amount, const AnsiString& accountNo,
                           const AnsiString& summary, std::optional<double> original) {
  if (voucherFull_) return;
  if (ExceedsLineLimit(NextLineNo)) {
    LineLimitReached();
    return;
  }
  InsertLine(side, account, amount, accountNo, summary, original);
}

void TdmKpvx42::InsertLine(int side, const ResolvedAccount& account, double amount, const AnsiString& accountNo,
                           const AnsiString& summary, std::optional<double> original) {
  Variant& p = ParamsInsertAJSTB;
  const bool local = ForeignCurrencyMode == "N";
  const AnsiString digits = NumberText(NextLineNo);
  p.At(2) = Variant(digits);
  p.At(3) = Variant(static_cast<int32_t>(side));
  p.At(4) = Variant(accountNo);
  p.At(5) = Variant(account.department);
  p.At(6) = Variant(amount);
  p.At(7) = Variant(account.aux1.code);
  p.At(8) = Variant(account.aux2.code);
  p.At(9) = Variant(summary);
  p.At(10) = Variant(AnsiString());
  p.At(11) = Variant(account.account.empty() ? MissingAccountText : AnsiString());
  p.At(14) = Variant(local ? LocalCurrency : receiptCurrency_);
  p.At(15) = local ? Variant(static_cast<int32_t>(1)) : Variant(receiptRate_);
  p.At(16) = Variant(AmountInLineCurrency(amount, original));
  CountLine(side, amount, p.At(16).AsDouble());
  p.At(17) = Variant(AnsiString());
  p.At(18) = Variant(account.aux1.name);
  p.At(19) = Variant(account.aux2.name);
  if (LogOn()) WriteLog(FormatLogLine(kLogInsertLineBde,
                         LogTexts(p, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19})));
  WriteNewLine(digits, accountNo);
}
#else
void TdmKpvx42::AppendOrMergeLine(int side, const AnsiString& account, double amount, const AnsiString& accountNo,
                                  const AnsiString& department, const AnsiString& vendor,
                                  const AnsiString& auxMissingText, const AnsiString& summary,
                                  const AnsiString& currencySwitch, const AnsiString& project) {
  if (voucherFull_) return;
  SelectMergeCandidates(side, accountNo);
  for (SelectAJSTB.First(); !SelectAJSTB.Eof(); SelectAJSTB.Next()) {
    if (SelectAJSTB.FieldByName("TB032").AsString() != vendor) continue;
    MergeIntoLine(side, amount, AmountInLineCurrency(amount, currencySwitch));
    return;
  }

  if (ExceedsLineLimit(NextLineNo)) {
    LineLimitReached();
    return;
  }
  InsertLine(kLogInsertMergeableLine, side, amount, accountNo, department, vendor, auxMissingText, summary,
             currencySwitch, project, account.empty() ? MissingAccountText : AnsiString());
}

void TdmKpvx42::AppendLine(int side, const AnsiString& /*account*/, double amount, const AnsiString& accountNo,
                           const AnsiString& department, const AnsiString& vendor, const AnsiString& auxMissingText,
                           const AnsiString& summary, const AnsiString& currencySwitch, const AnsiString& project,
                           const AnsiString& tb012) {
  if (voucherFull_) return;
  if (ExceedsLineLimit(NextLineNo)) {
    LineLimitReached();
    return;
  }
  InsertLine(kLogInsertLine, side, amount, accountNo, department, vendor, auxMissingText, summary, currencySwitch,
             project, tb012);
}

void TdmKpvx42::InsertLine(const char* logFormat, int side, double amount, const AnsiString& accountNo,
                           const AnsiString& department, const AnsiString& vendor, const AnsiString& auxMissingText,
                           const AnsiString& summary, const AnsiString& currencySwitch, const AnsiString& project,
                           const AnsiString& tb012) {
  Variant& p = ParamsInsertAJSTB;
  const bool foreign = ForeignLine(currencySwitch);
  const AnsiString digits = NumberText(NextLineNo);
  p.At(2) = Variant(digits);
  p.At(3) = Variant(static_cast<int32_t>(side));
  p.At(4) = Variant(accountNo);
  p.At(5) = Variant(department);
  p.At(6) = Variant(amount);
  p.At(7) = Variant(AnsiString());
  p.At(8) = Variant(AnsiString());
  p.At(9) = Variant(summary);
  p.At(10) = Variant(project);
  p.At(11) = Variant(tb012);
  p.At(14) = Variant(foreign ? receiptCurrency_ : LocalCurrency);
  p.At(15) = foreign ? Variant(receiptRate_) : Variant(static_cast<int32_t>(1));
  p.At(16) = Variant(AmountInLineCurrency(amount, currencySwitch));
  CountLine(side, amount, p.At(16).AsDouble());
  p.At(17) = Variant(AnsiString());
  p.At(18) = Variant(AnsiString());
  p.At(19) = Variant(AnsiString());
  p.At(21) = Variant(vendor);
  p.At(22) = Variant(auxMissingText);
  if (LogOn()) WriteLog(FormatLogLine(logFormat,
                         LogTexts(p, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 21, 22})));
  WriteNewLine(digits, accountNo);
}
#endif

// The voucher is full: roll the row back and process it again into a new voucher.
// The rest of the row writes no further line: the row is redone in full.
void TdmKpvx42::LineLimitReached() {
  voucherFull_ = true;
  LastReceiptType.clear();
#ifndef ORV_EDITION_BDE
  LastReceiptNo.clear();
#endif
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
    if (LogOn()) WriteLog(FormatLogLine(kRenumberLog, LogTexts(ParamsUpdateTB003, {0, 1, 2, 3})));
    Exec(UpdateTB003, ParamsUpdateTB003);
  }
}

}  // namespace orv
