// The rules of each edition of the job (see Kpvx42Editions.h), compiled in
// every build of it.
#include "job/Kpvx42Editions.h"

#include <array>
#include <cmath>

#include "job/Kpvx42SD.h"
#include "orvane/config/StrFuncs.h"
#include "orvane/platform/Text.h"

namespace orv::kpvx42 {

// ---- Current edition --------------------------------------------------------------

bool CurrentEdition::SkipsClosedPeriod(TdmKpvx42&) { return true; }

// A new receipt starts a new voucher; its number is taken in DoOneBatch,
// under the record's write lock.
bool CurrentEdition::StartsVoucher(TdmKpvx42& job, const AnsiString& tk001, const AnsiString& tk002) {
  if (tk001 == job.LastReceiptType && tk002 == job.LastReceiptNo) return false;
  job.LastReceiptType = tk001;
  job.LastReceiptNo = tk002;
  return true;
}

AnsiString CurrentEdition::VoucherSource(TdmKpvx42&, const AnsiString& tk001, const AnsiString& tk002) {
  return tk001 + "-" + tk002;
}

bool CurrentEdition::DatedByReceipt(TdmKpvx42& job) { return job.DateFromReceipt(); }

void CurrentEdition::ResolveItems(TdmKpvx42& job, ResolvedAccount& resolved) {
  auto col = [&job](const char* name) { return job.qryTemp.FieldByName(name).AsString(); };
  AccountRequirements needs{col("MA009"), col("MA039"), col("MA041"), col("MA040"),
                            col("MA012"), col("MA014"), col("MA045")};
  ReceiptItems receipt{job.Field("TK037"), job.Field("TK004"), job.Field("TK044")};

  resolved.department = needs.ma009 == "Y" ? receipt.department : AnsiString();
  resolved.vendor = needs.ma040 == "Y" ? receipt.vendor : AnsiString();
  resolved.project = needs.ma045 == "Y" ? receipt.project : AnsiString();
  resolved.currencySwitch = col("MA031");

  // Only the texts of the items that are missing go into the line: the others
  // are not looked up (most lines miss none).
  const std::array<bool, 7> missing = MissingItems(needs, receipt);
  std::array<AnsiString, 7> texts;
  for (size_t i = 0; i < texts.size(); ++i)
    if (missing[i])
      texts[i] = job.GetMessageText("B", kMissingItemMessages[i].code, SysText(kMissingItemMessages[i].defaultUtf8));
  resolved.auxMissingText = AuxMissingText(texts, missing);
}

// Line 1 the receipt amount, line 2 the cost, line 3 the tax, line 4 the
// price difference of standard costing.
double CurrentEdition::WriteLines(TdmKpvx42& job) {
  double voucherTotal = 0;
  const AnsiString mb013 = job.Field("MB013");
  const AnsiString mb017 = job.Field("MB017");
  const bool standardCosting = job.CostMode == "1";
  const double tk030 = job.FieldFloat("TK030");
  const double tk031 = job.FieldFloat("TK031");
  const double receiptAmount = mb013.empty() ? tk030 : tk030 + tk031;

  double costAmount = tk030;
  if (standardCosting) {
    costAmount = 0;
    for (job.selectMOCTL.First(); !job.selectMOCTL.Eof(); job.selectMOCTL.Next())
      costAmount += job.selectMOCTL.FieldByName("LA007").AsFloat() * job.selectMOCTL.FieldByName("TL007").AsFloat();
  }
  const double taxAmount = tk031;

  // Line 1: the receipt amount, debit unless it is negative.
  if (CompareDecimal(receiptAmount, 0) > 0) voucherTotal += receiptAmount;
  {
    const AnsiString accountNo = job.Field("MB034") == "1" ? job.Field("MA041") : job.Field("MB006");
    const ResolvedAccount& a = job.ResolveAccount(accountNo);
    AppendOrMergeLine(job, CompareDecimal(receiptAmount, 0) >= 0 ? 1 : -1, a, std::fabs(receiptAmount), accountNo,
                      job.SummaryACut);
  }

  // Line 2: the cost, credit unless it is negative.
  if (CompareDecimal(costAmount, 0) < 0) voucherTotal += costAmount;
  {
    const AnsiString accountNo = job.Field("MB035") == "1" ? job.Field("MA042") : job.Field("MB012");
    const ResolvedAccount& a = job.ResolveAccount(accountNo);
    AppendLine(job, CompareDecimal(costAmount, 0) >= 0 ? -1 : 1, a, std::fabs(costAmount), accountNo, job.SummaryBCut,
               a.account.empty() ? job.MissingAccountText : AnsiString());
  }

  // Line 3: the tax, when there is tax and a tax account.
  if (CompareDecimal(taxAmount, 0) != 0 && !mb013.empty()) {
    if (CompareDecimal(taxAmount, 0) < 0) voucherTotal += taxAmount;
    const AnsiString accountNo = job.Field("MB036") == "1" ? job.DefaultTaxAccount : mb013;
    const ResolvedAccount& a = job.ResolveAccount(accountNo);
    AppendLine(job, CompareDecimal(taxAmount, 0) >= 0 ? -1 : 1, a, std::fabs(taxAmount), accountNo, job.SummaryBCut,
               a.account.empty() ? job.MissingAccountText : AnsiString());
  }

  // Line 4: the price difference of standard costing.
  const double priceDifference = standardCosting ? job.PriceDifference() : 0;
  if (standardCosting && CompareDecimal(priceDifference, 0) != 0 && !mb017.empty()) {
    if (CompareDecimal(priceDifference, 0) > 0) voucherTotal += std::fabs(priceDifference);
    const ResolvedAccount& a = job.ResolveAccount(mb017);
    AppendOrMergeLine(job, CompareDecimal(priceDifference, 0) >= 0 ? 1 : -1, a, std::fabs(priceDifference), mb017,
                      job.SummaryACut);
  }
  return voucherTotal;
}

void CurrentEdition::AppendOrMergeLine(TdmKpvx42& job, int side, const ResolvedAccount& account, double amount,
                                       const AnsiString& accountNo, const AnsiString& summary) {
  if (job.voucherFull_) return;
  TBatchQuery& lines = job.SelectMergeCandidates(side, accountNo);
  for (lines.First(); !lines.Eof(); lines.Next()) {
    if (lines.FieldByName("TB032").AsString() != account.vendor) continue;
    job.MergeIntoLine(lines, side, amount, AmountInLineCurrency(job, amount, account.currencySwitch));
    return;
  }

  if (ExceedsLineLimit(job.NextLineNo)) {
    job.LineLimitReached();
    return;
  }
  InsertLine(job, kLogInsertMergeableLine, side, account, amount, accountNo, summary,
             account.account.empty() ? job.MissingAccountText : AnsiString());
}

void CurrentEdition::AppendLine(TdmKpvx42& job, int side, const ResolvedAccount& account, double amount,
                                const AnsiString& accountNo, const AnsiString& summary, const AnsiString& tb012) {
  if (job.voucherFull_) return;
  if (ExceedsLineLimit(job.NextLineNo)) {
    job.LineLimitReached();
    return;
  }
  InsertLine(job, kLogInsertLine, side, account, amount, accountNo, summary, tb012);
}

void CurrentEdition::InsertLine(TdmKpvx42& job, const char* logFormat, int side, const ResolvedAccount& account,
                                double amount, const AnsiString& accountNo, const AnsiString& summary,
                                const AnsiString& tb012) {
  Variant& p = job.ParamsInsertAJSTB;
  const bool foreign = ForeignLine(job, account.currencySwitch);
  const AnsiString digits = NumberText(job.NextLineNo);
  p.At(2) = Variant(digits);
  p.At(3) = Variant(static_cast<int32_t>(side));
  p.At(4) = Variant(accountNo);
  p.At(5) = Variant(account.department);
  p.At(6) = Variant(amount);
  p.At(7) = Variant(AnsiString());
  p.At(8) = Variant(AnsiString());
  p.At(9) = Variant(summary);
  p.At(10) = Variant(account.project);
  p.At(11) = Variant(tb012);
  p.At(14) = Variant(foreign ? job.receiptCurrency_ : job.LocalCurrency);
  p.At(15) = foreign ? Variant(job.receiptRate_) : Variant(static_cast<int32_t>(1));
  p.At(16) = Variant(AmountInLineCurrency(job, amount, account.currencySwitch));
  job.CountLine(side, amount, p.At(16).AsDouble());
  p.At(17) = Variant(AnsiString());
  p.At(18) = Variant(AnsiString());
  p.At(19) = Variant(AnsiString());
  p.At(21) = Variant(account.vendor);
  p.At(22) = Variant(account.auxMissingText);
  if (job.LogOn())
    job.WriteLog(FormatLogLine(
        logFormat, LogTexts(p, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 21, 22})));
  job.WriteNewLine(digits, accountNo);
}

bool CurrentEdition::ForeignLine(const TdmKpvx42& job, const AnsiString& currencySwitch) {
  return job.ForeignCurrencyMode == "Y" && currencySwitch == "Y";
}

double CurrentEdition::AmountInLineCurrency(const TdmKpvx42& job, double amount, const AnsiString& currencySwitch) {
  if (!ForeignLine(job, currencySwitch) || CompareDecimal(job.receiptRate_, 0) == 0) return amount;
  return RoundDecimal(DecimalsOf(job.ForeignDecimals), amount / job.receiptRate_);
}

// ---- BDE edition --------------------------------------------------------------------

// Only rows that get a voucher of their own (MB004 "1") are dated by their
// receipt, so only they stay for a later run when dated inside a closed period.
bool BdeEdition::SkipsClosedPeriod(TdmKpvx42& job) { return job.Field("MB004") == "1"; }

// MB004: "1" a voucher per receipt row, "2" a voucher per receipt type.
bool BdeEdition::StartsVoucher(TdmKpvx42& job, const AnsiString& tk001, const AnsiString&) {
  return WantsNewVoucher(job, job.Field("MB004"), tk001);
}

// "1" opens a voucher for every row, "2" for every new receipt type; any other
// code continues the open voucher, and opens one when the run has none yet
// (rather than writing into voucher "0000" or one of an earlier run), when
// the line limit closed it (rather than filling the full voucher again) or
// when the record that opened it did not commit.
bool BdeEdition::WantsNewVoucher(TdmKpvx42& job, const AnsiString& groupingCode, const AnsiString& receiptType) {
  bool open = false;
  if (groupingCode == "1") {
    open = true;
  } else if (groupingCode == "2") {
    open = receiptType != job.LastReceiptType || !job.voucherOwned_;
    if (open) job.LastReceiptType = receiptType;
  } else {
    open = !job.voucherOwned_;
  }
  return open;
}

// A voucher of its own names its receipt; a voucher that gathers receipts
// names the run's receipt-number condition, or its first receipt when the
// condition names no range or list.
AnsiString BdeEdition::VoucherSource(TdmKpvx42& job, const AnsiString& tk001, const AnsiString& tk002) {
  if (job.Field("MB004") != "1") {
    const AnsiString to = job.GetMessageText("B", "100003", SysText("至"));
    if (std::optional<AnsiString> text = ReceiptConditionText(tk001, job.ReceiptNoRange, to, SystemCodePage()))
      return *text;
  }
  return tk001 + "-" + tk002;
}

bool BdeEdition::OpensVoucherOfItsOwn(TdmKpvx42& job) { return job.Field("MB004") == "1"; }

// Only a voucher of one receipt row is dated by its receipt.
bool BdeEdition::DatedByReceipt(TdmKpvx42& job) { return job.DateFromReceipt() && job.Field("MB004") == "1"; }

void BdeEdition::ResolveItems(TdmKpvx42& job, ResolvedAccount& resolved) {
  auto col = [&job](const char* name) { return job.qryTemp.FieldByName(name).AsString(); };
  const AuxiliarySources receipt{job.Field("TK004"), job.Field("MA003"), job.Field("TK037"), job.Field("ME002")};
  resolved.department = col("MA009") == "Y" ? receipt.departmentCode : AnsiString();
  resolved.aux1 = AuxiliaryItemOf(col("MA012"), col("MA013"), receipt);
  resolved.aux2 = AuxiliaryItemOf(col("MA014"), col("MA015"), receipt);
}

// Line 2 always credits the amount without tax; standard costing books the
// price difference as lines 4 and 5 against the payable account.
double BdeEdition::WriteLines(TdmKpvx42& job) {
  double voucherTotal = 0;
  const AnsiString mb013 = job.Field("MB013");
  const AnsiString mb017 = job.Field("MB017");
  const bool standardCosting = job.CostMode == "1";
  const double tk030 = job.FieldFloat("TK030");
  const double tk031 = job.FieldFloat("TK031");
  const double receiptAmount = mb013.empty() ? tk030 : tk030 + tk031;

  if (CompareDecimal(receiptAmount, 0) > 0) voucherTotal += receiptAmount;
  {
    const AnsiString vendorAccount = job.Field("MA041");
    const AnsiString accountNo = vendorAccount.empty() ? job.Field("MB006") : vendorAccount;
    AppendOrMergeLine(job, CompareDecimal(receiptAmount, 0) >= 0 ? 1 : -1, job.ResolveAccount(accountNo),
                      std::fabs(receiptAmount), accountNo, job.SummaryACut);
  }
  const AnsiString vendorPayable = job.Field("MA042");
  const AnsiString payableNo = vendorPayable.empty() ? job.Field("MB012") : vendorPayable;
  if (CompareDecimal(tk030, 0) < 0) voucherTotal += tk030;
  AppendLine(job, CompareDecimal(tk030, 0) >= 0 ? -1 : 1, job.ResolveAccount(payableNo), std::fabs(tk030), payableNo,
             job.SummaryBCut, std::fabs(job.FieldFloat("TK017")));
  if (CompareDecimal(tk031, 0) != 0 && !mb013.empty()) {
    if (CompareDecimal(tk031, 0) < 0) voucherTotal += tk031;
    AppendLine(job, CompareDecimal(tk031, 0) >= 0 ? -1 : 1, job.ResolveAccount(mb013), std::fabs(tk031), mb013,
               job.SummaryBCut, std::fabs(job.FieldFloat("TK019")));
  }
  const double priceDifference = standardCosting ? job.PriceDifference() : 0;
  if (standardCosting && CompareDecimal(priceDifference, 0) != 0 && !mb017.empty()) {
    voucherTotal += std::fabs(priceDifference);
    const int side = CompareDecimal(priceDifference, 0) >= 0 ? 1 : -1;
    AppendOrMergeLine(job, side, job.ResolveAccount(mb017), std::fabs(priceDifference), mb017, job.SummaryACut);
    AppendLine(job, -side, job.ResolveAccount(payableNo), std::fabs(priceDifference), payableNo, job.SummaryBCut);
  }
  return voucherTotal;
}

void BdeEdition::AppendOrMergeLine(TdmKpvx42& job, int side, const ResolvedAccount& account, double amount,
                                   const AnsiString& accountNo, const AnsiString& summary) {
  if (job.voucherFull_) return;
  TBatchQuery& lines = job.SelectMergeCandidates(side, accountNo);
  for (lines.First(); !lines.Eof(); lines.Next()) {
    if (lines.FieldByName("TB008").AsString() != account.aux1.code ||
        lines.FieldByName("TB009").AsString() != account.aux2.code)
      continue;
    job.MergeIntoLine(lines, side, amount, AmountInLineCurrency(job, amount, std::nullopt));
    return;
  }
  if (ExceedsLineLimit(job.NextLineNo)) {
    job.LineLimitReached();
    return;
  }
  InsertLine(job, side, account, amount, accountNo, summary, std::nullopt);
}

void BdeEdition::AppendLine(TdmKpvx42& job, int side, const ResolvedAccount& account, double amount,
                            const AnsiString& accountNo, const AnsiString& summary, std::optional<double> original) {
  if (job.voucherFull_) return;
  if (ExceedsLineLimit(job.NextLineNo)) {
    job.LineLimitReached();
    return;
  }
  InsertLine(job, side, account, amount, accountNo, summary, original);
}

void BdeEdition::InsertLine(TdmKpvx42& job, int side, const ResolvedAccount& account, double amount,
                            const AnsiString& accountNo, const AnsiString& summary, std::optional<double> original) {
  Variant& p = job.ParamsInsertAJSTB;
  const bool local = job.ForeignCurrencyMode == "N";
  const AnsiString digits = NumberText(job.NextLineNo);
  p.At(2) = Variant(digits);
  p.At(3) = Variant(static_cast<int32_t>(side));
  p.At(4) = Variant(accountNo);
  p.At(5) = Variant(account.department);
  p.At(6) = Variant(amount);
  p.At(7) = Variant(account.aux1.code);
  p.At(8) = Variant(account.aux2.code);
  p.At(9) = Variant(summary);
  p.At(10) = Variant(AnsiString());
  p.At(11) = Variant(account.account.empty() ? job.MissingAccountText : AnsiString());
  p.At(14) = Variant(local ? job.LocalCurrency : job.receiptCurrency_);
  p.At(15) = local ? Variant(static_cast<int32_t>(1)) : Variant(job.receiptRate_);
  p.At(16) = Variant(AmountInLineCurrency(job, amount, original));
  job.CountLine(side, amount, p.At(16).AsDouble());
  p.At(17) = Variant(AnsiString());
  p.At(18) = Variant(account.aux1.name);
  p.At(19) = Variant(account.aux2.name);
  if (job.LogOn())
    job.WriteLog(FormatLogLine(kLogInsertLineBde,
                               LogTexts(p, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19})));
  job.WriteNewLine(digits, accountNo);
}

// "N" keeps every line in the local currency; otherwise lines carry the
// receipt's currency, converted only with "Y" and a rate. An amount the
// receipt gives in its own currency (TK017, TK019) is taken as it is: it is
// in that currency already. A local-currency line's amount is its amount.
double BdeEdition::AmountInLineCurrency(const TdmKpvx42& job, double amount, std::optional<double> original) {
  if (job.ForeignCurrencyMode == "N") return amount;
  if (original) return *original;
  if (job.ForeignCurrencyMode != "Y" || CompareDecimal(job.receiptRate_, 0) == 0) return amount;
  return RoundDecimal(DecimalsOf(job.ForeignDecimals), amount / job.receiptRate_);
}

}  // namespace orv::kpvx42
