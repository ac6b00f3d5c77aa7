// The two editions of the job as types: the rules in which the older (BDE)
// edition differs from the current one, each edition's in one place, side by
// side. Both are compiled in every build of the job; the data module runs the
// rules of the edition whose framework it is built on (TdmKpvx42::Rules).
#pragma once

#include <initializer_list>
#include <optional>

#include "job/Kpvx42Sql.h"
#include "job/Kpvx42Text.h"
#include "orvane/platform/Edition.h"
#include "orvane/platform/Variant.h"

namespace orv {

class TdmKpvx42;

namespace kpvx42 {

// Values derived from the account of a line; all empty for an unknown account.
// Each edition fills its own part.
struct ResolvedAccount {
  AnsiString account;     // ACTMA.MA001
  AnsiString department;  // TK037 when the account asks for one
  // Current edition.
  AnsiString vendor;          // TK004 when the account asks for one
  AnsiString project;         // TK044 when the account asks for one
  AnsiString currencySwitch;  // ACTMA.MA031
  AnsiString auxMissingText;  // the seven missing-item pieces
  // BDE edition.
  AuxiliaryItem aux1;  // TB008/TB019, by MA012 unless MA013 is "1"
  AuxiliaryItem aux2;  // TB009/TB020, by MA014 unless MA015 is "1"
};

// The current edition: a voucher per receipt, payables settings (vendor and
// tax accounts, MB034 to MB036), missing-item texts and the vendor (TB032,
// TB034) on every line, the cost as the second line, the line currency from
// the account (MA031).
struct CurrentEdition {
  static constexpr Edition kEdition = Edition::Ado;
  static constexpr int kInsertLineParams = kInsertAJSTBParams;
  // The default tax account (ACPMA) of the payables settings.
  static constexpr bool kPayables = true;
  // Vouchers hold one receipt each, so the host may be told each record's voucher.
  static constexpr bool kReportsVouchers = true;
  // Summary code 9: the project name (CMSNO002).
  static constexpr bool kSummaryProject = true;
  // Vouchers of one receipt: the merge candidates are looked up in the voucher.
  static constexpr bool kGathersReceipts = false;
  // Only a second row of the same receipt continues a voucher.
  static bool OpensVoucherOfItsOwn(TdmKpvx42&) { return false; }
  static const char* RenumberLog() { return kLogRenumberLine; }

  // The closed-period skip of a row dated before the closing date.
  static bool SkipsClosedPeriod(TdmKpvx42& job);
  // A new receipt starts a new voucher; the receipt key is remembered.
  static bool StartsVoucher(TdmKpvx42& job, const AnsiString& tk001, const AnsiString& tk002);
  // TA010 of a new header.
  static AnsiString VoucherSource(TdmKpvx42& job, const AnsiString& tk001, const AnsiString& tk002);
  // A new header dated by its receipt rather than by VoucherDate.
  static bool DatedByReceipt(TdmKpvx42& job);
  // The line values the account of qryTemp's current row asks for.
  static void ResolveItems(TdmKpvx42& job, ResolvedAccount& resolved);
  // The row's voucher lines; returns what they add to the voucher total.
  static double WriteLines(TdmKpvx42& job);

 private:
  // Lines 1 and 4: merged into a like line of the same voucher and receipt when there is one.
  static void AppendOrMergeLine(TdmKpvx42& job, int side, const ResolvedAccount& account, double amount,
                                const AnsiString& accountNo, const AnsiString& summary);
  // Lines 2 and 3: always a new line, TB012 as the caller gives it.
  static void AppendLine(TdmKpvx42& job, int side, const ResolvedAccount& account, double amount,
                         const AnsiString& accountNo, const AnsiString& summary, const AnsiString& tb012);
  static void InsertLine(TdmKpvx42& job, const char* logFormat, int side, const ResolvedAccount& account, double amount,
                         const AnsiString& accountNo, const AnsiString& summary, const AnsiString& tb012);
  static bool ForeignLine(const TdmKpvx42& job, const AnsiString& currencySwitch);
  static double AmountInLineCurrency(const TdmKpvx42& job, double amount, const AnsiString& currencySwitch);
};

// The BDE edition: vouchers grouped by the category's MB004, two auxiliary
// items per line (ACTMA MA012 to MA015) instead of the missing-item texts, the
// price difference booked as a pair of lines, the currency from the voucher
// settings alone (AJSMA.MA004), no payables settings and no TB032/TB034.
struct BdeEdition {
  static constexpr Edition kEdition = Edition::Bde;
  static constexpr int kInsertLineParams = kInsertAJSTBParamsBde;
  static constexpr bool kPayables = false;
  // A voucher may gather receipts: the edition reports outcomes, not vouchers.
  static constexpr bool kReportsVouchers = false;
  static constexpr bool kSummaryProject = false;
  // A voucher may gather many receipts (MB004 other than "1"), so the run
  // keeps track of whose lines it holds (TdmKpvx42::TrackGatheredLines).
  static constexpr bool kGathersReceipts = true;
  static const char* RenumberLog() { return kLogRenumberLineBde; }
  // A voucher the row opens never takes another row (MB004 "1").
  static bool OpensVoucherOfItsOwn(TdmKpvx42& job);

  static bool SkipsClosedPeriod(TdmKpvx42& job);
  static bool StartsVoucher(TdmKpvx42& job, const AnsiString& tk001, const AnsiString& tk002);
  static AnsiString VoucherSource(TdmKpvx42& job, const AnsiString& tk001, const AnsiString& tk002);
  static bool DatedByReceipt(TdmKpvx42& job);
  static void ResolveItems(TdmKpvx42& job, ResolvedAccount& resolved);
  static double WriteLines(TdmKpvx42& job);

  // The BDE framework's connection and queries go by names: the job's
  // connection by the database name "dbnKpvx42", the two account-list queries
  // in session "Default". Components without these names (the current
  // edition's framework) are left as they are.
  template <typename Connection, typename Query>
  static void NameComponents(Connection& connection, std::initializer_list<Query*> sessionQueries) {
    if constexpr (requires(Connection & c, Query & q) {
                    c.SetDatabaseName(AnsiString());
                    q.SetSessionName(AnsiString());
                  }) {
      for (Query* q : sessionQueries) q->SetSessionName("Default");
      connection.SetDatabaseName("dbnKpvx42");
    }
  }

 private:
  // Lines 1 and 4: merged into a line of the same voucher, receipt, side,
  // account and auxiliary items when there is one.
  static void AppendOrMergeLine(TdmKpvx42& job, int side, const ResolvedAccount& account, double amount,
                                const AnsiString& accountNo, const AnsiString& summary);
  // Lines 2, 3 and 5: always a new line. `original` is the line's amount in the
  // receipt's currency where the receipt gives it (TK017, TK019).
  static void AppendLine(TdmKpvx42& job, int side, const ResolvedAccount& account, double amount,
                         const AnsiString& accountNo, const AnsiString& summary,
                         std::optional<double> original = std::nullopt);
  static void InsertLine(TdmKpvx42& job, int side, const ResolvedAccount& account, double amount,
                         const AnsiString& accountNo, const AnsiString& summary, std::optional<double> original);
  static double AmountInLineCurrency(const TdmKpvx42& job, double amount, std::optional<double> original);
  // Voucher assignment by the category's grouping code; true when a new voucher starts.
  static bool WantsNewVoucher(TdmKpvx42& job, const AnsiString& groupingCode, const AnsiString& receiptType);
};

}  // namespace kpvx42
}  // namespace orv
