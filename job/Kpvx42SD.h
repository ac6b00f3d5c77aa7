// TdmKpvx42: the voucher-draft job. Turns the confirmed, not yet posted
// subcontract receipts of a company into voucher drafts (header AJSTA, lines
// AJSTB, number log AJSLA) and marks each receipt posted, one transaction per
// receipt row.
//
// Built once per edition. The BDE edition (ORV_EDITION_BDE) carries the older
// form of the job: receipts grouped into vouchers by the category's MB004,
// two auxiliary items per line instead of the missing-item texts, the price
// difference booked as a pair of lines, the currency from the voucher
// settings alone, no payables settings and no TB032/TB034.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "framework/BaseBatchSD.h"
#include "job/Kpvx42Sql.h"
#include "job/Kpvx42Text.h"
#include "platform/Variant.h"

namespace orv {

class TdmKpvx42 : public TdmBatch {
 public:
  TdmKpvx42();
  ~TdmKpvx42() override;

  // ---- Hooks ------------------------------------------------------------------
  void ReadRunOptions() override;
  bool CheckParams() override;
  void PrepareBatch() override;
  void BeforeBatch() override;
  bool BeforeOneBatch() override;
  void DoOneBatch() override;
  void AfterOneBatch() override;
  // The tables, system values and master rows a run needs.
  void CheckSetup() override;

  // ---- Voucher lines ------------------------------------------------------------
  // Values derived from the account of a line; all empty for an unknown account.
  struct ResolvedAccount {
    AnsiString account;         // ACTMA.MA001
    AnsiString department;      // TK037 when the account asks for one
#ifdef ORV_EDITION_BDE
    kpvx42::AuxiliaryItem aux1;  // TB008/TB019, by MA012 unless MA013 is "1"
    kpvx42::AuxiliaryItem aux2;  // TB009/TB020, by MA014 unless MA015 is "1"
#else
    AnsiString vendor;          // TK004 when the account asks for one
    AnsiString project;         // TK044 when the account asks for one
    AnsiString currencySwitch;  // ACTMA.MA031
    AnsiString auxMissingText;  // the seven missing-item pieces
#endif
  };
  // Looks the account number up (qryTemp) and derives the line's values.
  const ResolvedAccount& ResolveAccount(const AnsiString& accountNo);
#ifdef ORV_EDITION_BDE
  // Lines 1 and 4: merged into a line of the same voucher, receipt, side,
  // account and auxiliary items when there is one.
  void AppendOrMergeLine(int side, const ResolvedAccount& account, double amount, const AnsiString& accountNo,
                         const AnsiString& summary);
  // Lines 2, 3 and 5: always a new line. `original` is the line's amount in the
  // receipt's currency where the receipt gives it (TK017, TK019).
  void AppendLine(int side, const ResolvedAccount& account, double amount, const AnsiString& accountNo,
                  const AnsiString& summary, std::optional<double> original = std::nullopt);
#else
  // Lines 1 and 4: merged into a like line of the same voucher and receipt when there is one.
  void AppendOrMergeLine(int side, const AnsiString& account, double amount, const AnsiString& accountNo,
                         const AnsiString& department, const AnsiString& vendor, const AnsiString& auxMissingText,
                         const AnsiString& summary, const AnsiString& currencySwitch, const AnsiString& project);
  // Lines 2 and 3: always a new line, TB012 as the caller gives it.
  void AppendLine(int side, const AnsiString& account, double amount, const AnsiString& accountNo,
                  const AnsiString& department, const AnsiString& vendor, const AnsiString& auxMissingText,
                  const AnsiString& summary, const AnsiString& currencySwitch, const AnsiString& project,
                  const AnsiString& tb012);
#endif
  // Gives the voucher's lines with a temporary number their final numbers.
  void RenumberLines(const AnsiString& voucherType, const AnsiString& voucherNo);

  // ---- Components added to the inherited ones, in declaration order ---------------
  TBatchQuery qryOther1;
  TBatchQuery SelectACTMH;
  TBatchQuery InsertAJSLA;
  TBatchQuery InsertAJSTA;
  TBatchQuery InsertAJSTB;
  TBatchQuery UpdateAJSTA;
  TBatchQuery UpdateAJSTB;
  TBatchQuery UpdateMOCTK;
  TBatchQuery SelectAJSTA;
  TBatchQuery SelectAJSTB;
  TBatchQuery FlagCheck;
  TBatchQuery SelectTB003;
  TBatchQuery UpdateTB003;
  TBatchQuery selectACTMA;
  TBatchQuery selectMOCTL;
#ifndef ORV_EDITION_BDE
  TBatchQuery selectACPMA;
  // Only when the host asks for the documents of each record.
  TBatchQuery SelectVoucherFigures;
#endif
  // Whether a voucher number is logged: one index seek (the number look-up).
  TBatchQuery SelectAJSLA;
  // Oracle only: the number log locked at the start of each record's transaction.
  TBatchQuery LockNumberLog;

  // ---- Run state, in declaration order ------------------------------------------------
  Variant ReceiptTypeRange;
  Variant ReceiptNoRange;
  Variant ReceiptDateRange;
  Variant DateSource;
  Variant VoucherType;
  Variant VoucherDate;
  Variant VoucherTA017;
  int32_t VoucherNo = 0;
  AnsiString LastReceiptType;
#ifndef ORV_EDITION_BDE
  AnsiString LastReceiptNo;
#endif
  int32_t NextLineNo = 10;
  AnsiString LocalCurrency;
  AnsiString ForeignCurrencyMode;
  int32_t AmountDecimals = 0;
  AnsiString CostVersion;
  AnsiString CostMode;
  AnsiString SummaryA;
  AnsiString SummaryB;
  AnsiString SummaryACut;
  AnsiString SummaryBCut;
  AnsiString ForeignDecimals;
  AnsiString MissingAccountText;
  AnsiString ClosingDate;
#ifndef ORV_EDITION_BDE
  AnsiString DefaultTaxAccount;
#endif
  // Parameter arrays, one per parameterised statement.
  Variant ParamsTemp;         // qryTemp: the settings lookups, then the account lookup
  Variant ParamsOther;        // qryOther: highest logged number
  Variant ParamsACTMH;
  Variant ParamsMOCTL;
  Variant ParamsSelectAJSTA;
  Variant ParamsSelectAJSTB;
  Variant ParamsInsertAJSLA;
  Variant ParamsInsertAJSTA;
  Variant ParamsInsertAJSTB;
  Variant ParamsUpdateAJSTA;
  Variant ParamsUpdateAJSTB;
  Variant ParamsUpdateMOCTK;
  Variant ParamsFlagCheck;
  Variant ParamsSelectAJSLA;
#ifndef ORV_EDITION_BDE
  Variant ParamsACPMA;
#endif
  Variant ParamsSelectTB003;
  Variant ParamsUpdateTB003;
  int32_t RenumberSeq = 0;

 private:
  kpvx42::SqlDialect Dialect() const;
  // The run log takes lines: only then are they formatted.
  bool LogOn() const { return HtmlLogOn && LogLines; }
  bool DateFromReceipt() const;  // DateSource element 0 is "1"
  AnsiString VoucherNoText() const;
  // The voucher of the current row, inside its transaction (see Kpvx42SD.cpp).
  void AssignVoucher();
  // The voucher-number look-up (Kpvx42Numbers.cpp): the number after the
  // highest logged one of the voucher type. Runs inside the record's
  // transaction, after the write lock is taken.
  int32_t NextVoucherNumber();
  void ReadHighestOfEachLength(bool allLengths);
  bool NumberLogged(const AnsiString& number);
  int32_t NextAfterHighest(int32_t next) const;
  int32_t HighestFinalLineNo(const AnsiString& voucherNo);
  AnsiString Field(const char* name);  // a column of the current receipt row, as text
  double FieldFloat(const char* name);
  // The price difference of standard costing over the receipt's lines.
  double PriceDifference();
  // The lines of this voucher and receipt that a new line may merge into (SelectAJSTB).
  void SelectMergeCandidates(int side, const AnsiString& accountNo);
  // Adds the amount to the current line of SelectAJSTB.
  void MergeIntoLine(int side, double amount, double amountInLineCurrency);
  // Amounts checked against the columns, the row's debit and credit summed.
  void CountLine(int side, double amount, double amountInLineCurrency);
  void CheckAmount(const char* column, double value);
  AnsiString TableOf(const TBatchQuery& query);
  AnsiString RecordContext();
  // Writes the new line whose values ParamsInsertAJSTB holds under its
  // temporary number, with the account list's TB021.
  void WriteNewLine(const AnsiString& digits, const AnsiString& accountNo);
  // The amount of a line in its own currency, and the line's currency and rate.
#ifdef ORV_EDITION_BDE
  double AmountInLineCurrency(double amount, std::optional<double> original) const;
  // Voucher assignment by the category's grouping code; true when a new voucher starts.
  bool WantsNewVoucher(const AnsiString& groupingCode, const AnsiString& receiptType);
  // TA010 of a new header.
  AnsiString VoucherSource(const AnsiString& groupingCode, const AnsiString& tk001, const AnsiString& tk002);
  // The insertion steps shared by both line writers.
  void InsertLine(int side, const ResolvedAccount& account, double amount, const AnsiString& accountNo,
                  const AnsiString& summary, std::optional<double> original);
#else
  double AmountInLineCurrency(double amount, const AnsiString& currencySwitch) const;
  bool ForeignLine(const AnsiString& currencySwitch) const;
  // The insertion steps shared by both line writers.
  void InsertLine(const char* logFormat, int side, double amount, const AnsiString& accountNo,
                  const AnsiString& department, const AnsiString& vendor, const AnsiString& auxMissingText,
                  const AnsiString& summary, const AnsiString& currencySwitch, const AnsiString& project,
                  const AnsiString& tb012);
#endif
  void LineLimitReached();
  // The voucher of the current row as the transaction has it, for the host.
  void ReportVoucher(const AnsiString& voucherType, const AnsiString& voucherNo);
  // A warning when the run's voucher type has no number log row at all.
  void WarnUnknownVoucherType();
  void Exec(TBatchQuery& query, const Variant& values);

  // The highest logged numbers of five to eleven digits of one voucher type:
  // read in full once, then kept up to date with this run's own numbers for
  // as long as the connection sees no other session's commit.
  struct LongNumbers {
    bool known = false;
    Variant voucherType;
    int64_t mark = 0;                                    // the connection's change mark when read
    std::array<std::optional<AnsiString>, 7> highest;   // by length 5 to 11
    AnsiString lastAssigned;                             // the number handed out last
  } longNumbers_;

  ResolvedAccount resolved_;
  // The current row's voucher is assigned (AssignVoucher ran), and the sums
  // of its new and merged line amounts by side.
  bool assigned_ = false;
  // SYS003 is empty: CheckParams refused the run.
  bool localCurrencyMissing_ = false;
  double rowDebit_ = 0;
  double rowCredit_ = 0;
  // Amounts are NUMERIC(18,6): less than 1e12 in magnitude.
  static constexpr double kAmountLimit = 1e12;
  // The line limit was reached in the current row: it is rolled back and done again.
  bool voucherFull_ = false;
  // TK007 of the current receipt row, for the lines in its currency.
  double receiptRate_ = 0;
  AnsiString receiptCurrency_;
  // The current voucher was opened by a record of this run that committed:
  // only then may later rows continue it (never a voucher another session
  // took meanwhile). False at run start, for a new receipt (or grouping),
  // after the line limit, and until the opening record commits.
  bool voucherOwned_ = false;
};

}  // namespace orv
