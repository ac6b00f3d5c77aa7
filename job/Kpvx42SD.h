// TdmKpvx42: the voucher-draft job. Turns the confirmed, not yet posted
// subcontract receipts of a company into voucher drafts (header AJSTA, lines
// AJSTB, number log AJSLA) and marks each receipt posted, one transaction per
// receipt row.
//
// Built once per edition of the framework. The two editions of the job differ
// by the rules of Kpvx42Editions.h (CurrentEdition, BdeEdition): the data
// module runs those of its framework's edition (Rules).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <type_traits>
#include <unordered_set>
#include <utility>
#include <vector>

#include "job/Kpvx42Editions.h"
#include "job/Kpvx42Sql.h"
#include "job/Kpvx42Text.h"
#include "orvane/db/BDE.h"
#include "orvane/framework/BaseBatchSD.h"
#include "orvane/platform/Variant.h"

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
  void CheckSystemValues();
  void CheckCategoryAccounts();
  void CheckChangeCounts();
  // True (and the run refused) when a voucher of this run would get no date.
  bool RefuseUndatedVouchers();

  // The rules of the edition this data module is built for: the BDE
  // edition's on the BDE framework (whose queries are TQuery), else the
  // current edition's.
  using Rules = std::conditional_t<std::is_same_v<TBatchQuery, db::TQuery>, kpvx42::BdeEdition, kpvx42::CurrentEdition>;

  // ---- Voucher lines ------------------------------------------------------------
  using ResolvedAccount = kpvx42::ResolvedAccount;
  // Looks the account number up (qryTemp) and derives the line's values.
  const ResolvedAccount& ResolveAccount(const AnsiString& accountNo);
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
  // The current edition's (Rules::kPayables, Rules::kReportsVouchers); the
  // figures only when the host asks for the documents of each record.
  TBatchQuery selectACPMA;
  TBatchQuery SelectVoucherFigures;
  // Whether a voucher number is logged: one index seek (the number look-up).
  TBatchQuery SelectAJSLA;
  // Oracle only: the number log locked at the start of each record's transaction.
  TBatchQuery LockNumberLog;
  // The BDE edition's (Rules::kGathersReceipts): merge candidates among the
  // row's own new lines, and a voucher's lines counted.
  TBatchQuery SelectOwnAJSTB;
  TBatchQuery CountAJSTB;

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
  AnsiString LastReceiptNo;  // the current edition's: a voucher per receipt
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
  AnsiString DefaultTaxAccount;  // the current edition's payables settings
  // Parameter arrays, one per parameterised statement.
  Variant ParamsTemp;   // qryTemp: the settings lookups, then the account lookup
  Variant ParamsOther;  // qryOther: highest logged number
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
  Variant ParamsACPMA;
  Variant ParamsSelectTB003;
  Variant ParamsUpdateTB003;
  int32_t RenumberSeq = 0;

 private:
  friend struct kpvx42::CurrentEdition;
  friend struct kpvx42::BdeEdition;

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
  // The lines of this voucher and receipt that a new line may merge into
  // (SelectAJSTB, or SelectOwnAJSTB where only the row's own lines can be).
  TBatchQuery& SelectMergeCandidates(int side, const AnsiString& accountNo);
  // Adds the amount to the current line of the candidates.
  void MergeIntoLine(TBatchQuery& line, int side, double amount, double amountInLineCurrency);
  // Inside the record's transaction: whether only the row's own lines can
  // be merge candidates (ownLinesOnly_), see Kpvx42SD.cpp.
  void TrackGatheredLines(bool opens, const AnsiString& voucherNo);
  AnsiString FoldedReceiptKey();
  // Amounts checked against the columns, the row's debit and credit summed.
  void CountLine(int side, double amount, double amountInLineCurrency);
  void CheckAmount(const char* column, double value);
  AnsiString TableOf(const TBatchQuery& query);
  AnsiString RecordContext();
  // Writes the new line whose values ParamsInsertAJSTB holds under its
  // temporary number, with the account list's TB021.
  void WriteNewLine(const AnsiString& digits, const AnsiString& accountNo);
  void LineLimitReached();
  // The voucher of the current row as the transaction has it, for the host.
  void ReportVoucher(const AnsiString& voucherType, const AnsiString& voucherNo);
  // A warning when the run's voucher type has no number log row at all.
  void WarnUnknownVoucherType();
  void Exec(TBatchQuery& query, const Variant& values);

  // The highest logged numbers of five to eleven digits of one voucher type:
  // read in full once, then kept up to date with this run's own numbers for
  // as long as the connection sees no other session's commit (on ODBC, which
  // cannot tell: as long as the number handed out is found free).
  struct LongNumbers {
    bool known = false;
    Variant voucherType;
    int64_t mark = 0;                                  // the connection's change mark when read
    std::array<std::optional<AnsiString>, 7> highest;  // by length 5 to 11
    AnsiString lastAssigned;                           // the number handed out last
  } longNumbers_;

  ResolvedAccount resolved_;
  // What the run knows of the lines of the current voucher when vouchers
  // gather receipts (the BDE edition).
  struct GatheredLines {
    bool usable = false;                       // every line of the voucher is one this run wrote
    bool checked = false;                      // counted at its first continuation
    int64_t mark = 0;                          // the connection's foreign change mark when it was opened
    int32_t written = 0;                       // lines this run inserted into it
    std::unordered_set<std::string> receipts;  // FoldedReceiptKey of every row that wrote into it
  } gathered_;
  bool ownLinesOnly_ = false;  // the current row's merge candidates can only be its own new lines
  // The accounts the current row looked up (in its transaction), by number.
  std::vector<std::pair<AnsiString, ResolvedAccount>> rowAccounts_;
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
