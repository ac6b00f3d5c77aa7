// TdmKpvx42: the voucher-draft job. Turns the confirmed, not yet posted
// subcontract receipts of a company into voucher drafts (header AJSTA, lines
// AJSTB, number log AJSLA) and marks each receipt posted, one transaction per
// receipt row.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "framework/BaseBatchSD.h"
#include "job/Kpvx42Sql.h"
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

  // ---- Voucher lines ------------------------------------------------------------
  // Values derived from the account of a line; all empty for an unknown account.
  struct ResolvedAccount {
    AnsiString account;         // ACTMA.MA001
    AnsiString department;      // TK037 when the account asks for one
    AnsiString vendor;          // TK004 when the account asks for one
    AnsiString project;         // TK044 when the account asks for one
    AnsiString currencySwitch;  // ACTMA.MA031
    AnsiString auxMissingText;  // the seven missing-item pieces
  };
  // Looks the account number up (qryTemp) and derives the line's values.
  const ResolvedAccount& ResolveAccount(const AnsiString& accountNo);
  // Lines 1 and 4: merged into a like line of the same voucher and receipt when there is one.
  void AppendOrMergeLine(int side, const AnsiString& account, double amount, const AnsiString& accountNo,
                         const AnsiString& department, const AnsiString& vendor, const AnsiString& auxMissingText,
                         const AnsiString& summary, const AnsiString& currencySwitch, const AnsiString& project);
  // Lines 2 and 3: always a new line, TB012 as the caller gives it.
  void AppendLine(int side, const AnsiString& account, double amount, const AnsiString& accountNo,
                  const AnsiString& department, const AnsiString& vendor, const AnsiString& auxMissingText,
                  const AnsiString& summary, const AnsiString& currencySwitch, const AnsiString& project,
                  const AnsiString& tb012);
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
  TBatchQuery selectACPMA;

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
  AnsiString LastReceiptNo;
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
  AnsiString DefaultTaxAccount;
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
  Variant ParamsACPMA;
  Variant ParamsSelectTB003;
  Variant ParamsUpdateTB003;
  int32_t RenumberSeq = 0;

 private:
  kpvx42::SqlDialect Dialect() const;
  // The run log takes lines: only then are they formatted.
  bool LogOn() const { return HtmlLogOn && LogLines; }
  bool DateFromReceipt() const;  // DateSource element 0 is "1"
  AnsiString VoucherNoText() const;
  int32_t NextVoucherNumber();
  void ReadHighestOfEachLength(bool allLengths);
  bool NumberLogged(const AnsiString& number);
  int32_t HighestFinalLineNo(const AnsiString& voucherNo);
  AnsiString Field(const char* name);  // a column of the current receipt row, as text
  double FieldFloat(const char* name);
  // The amount of a line in its own currency, and the line's currency and rate.
  double AmountInLineCurrency(double amount, const AnsiString& currencySwitch) const;
  bool ForeignLine(const AnsiString& currencySwitch) const;
  // The insertion steps shared by both line writers.
  void InsertLine(const char* logFormat, int side, double amount, const AnsiString& accountNo,
                  const AnsiString& department, const AnsiString& vendor, const AnsiString& auxMissingText,
                  const AnsiString& summary, const AnsiString& currencySwitch, const AnsiString& project,
                  const AnsiString& tb012);
  void LineLimitReached();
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
  // The line limit was reached in the current row: it is rolled back and done again.
  bool voucherFull_ = false;
  // TK007 of the current receipt row, for the lines in its currency.
  double receiptRate_ = 0;
  AnsiString receiptCurrency_;
};

}  // namespace orv
