// Statement texts of the voucher-draft job, one function per statement, in
// the SQL Server and the Oracle form. Tables carry the "$$" qualifier marker;
// parameters are ":NAME" markers bound by position.
#pragma once

#include <cstdint>
#include <stdexcept>

#include "orvane/platform/Edition.h"
#include "orvane/platform/Variant.h"

namespace orv::kpvx42 {

enum class SqlDialect { SqlServer, Oracle };

// The database kind of the server profile: 0 SQL Server, 1 Oracle. The job
// has no statements for DB2 (2) or any other kind and refuses them.
SqlDialect DialectOf(uint8_t dbKind);

AnsiString SqlVoucherSettings();  // AJSMA.MA004, on qryTemp
AnsiString SqlCostSettings();     // CSTMA.MA013, on qryTemp
// The statements that read rows name the columns the job reads (for each
// edition its own): the lookups of an account (ACTMA by MA001, on qryTemp)
// and of merge candidates, the header search (TA007), the change check and
// the lines to renumber (TB003).
const char* AccountColumns(Edition edition);
const char* MergeCandidateColumns(Edition edition);
AnsiString SqlAccountLookup(SqlDialect dialect, Edition edition);
// MAX(LA002) of a voucher type, on qryOther. Inside the record's transaction:
// the SQL Server form is a locking read (UPDLOCK, HOLDLOCK: a second session
// waits here until the first commits), as are the other number look-ups, the
// header search and the change check; Oracle takes SqlLockNumberLog first.
AnsiString SqlHighestLoggedNumber(SqlDialect dialect);
// The highest logged number of one length (LA002 LIKE a pattern of "_"):
// numbers of five or more digits, whose text order is not their number order.
AnsiString SqlHighestNumberOfLength(SqlDialect dialect);
// Whether one number is logged for a voucher type (LA001, LA002): one index seek.
AnsiString SqlNumberLogged(SqlDialect dialect);
AnsiString SqlSelectACTMH(SqlDialect dialect);  // the period row
// The receipt query up to its WHERE conditions; the run's receipt conditions
// and ReceiptQueryOrder() follow. The local currency is written as a literal.
// The BDE edition's job has no project summary piece: no CMSNO join.
AnsiString ReceiptQueryHead(SqlDialect dialect, const AnsiString& localCurrency, Edition edition = Edition::Ado);
AnsiString ReceiptQueryOrder();
// The BDE edition's job reads no TL042.
AnsiString SqlSelectMOCTL(SqlDialect dialect, const AnsiString& costVersion, Edition edition = Edition::Ado);
AnsiString SqlSelectAJSTA(SqlDialect dialect);
AnsiString SqlSelectAJSTB(SqlDialect dialect, Edition edition);
// The same among the voucher's lines that still carry a temporary number:
// the lines of the current row, when no other line can match (the BDE
// edition's vouchers that gather receipts, TdmKpvx42::TrackGatheredLines).
AnsiString SqlSelectOwnAJSTB(SqlDialect dialect, Edition edition);
// How many lines a voucher holds.
AnsiString SqlCountAJSTB();
AnsiString SqlInsertAJSLA();
AnsiString SqlInsertAJSTA();
// The BDE edition's lines have no TB032 (vendor) and TB034 (missing items).
AnsiString SqlInsertAJSTB(Edition edition = Edition::Ado);
AnsiString SqlUpdateAJSTA();
AnsiString SqlUpdateAJSTB(SqlDialect dialect);
AnsiString SqlUpdateMOCTK(SqlDialect dialect);
AnsiString SqlFlagCheck(SqlDialect dialect);
// BDE edition: the count of unposted receipts whose voucher category gathers
// them (MB004 other than "1"); the run's receipt conditions are appended.
AnsiString SqlGatheringReceipts();
AnsiString SqlSelectACPMA();
AnsiString SqlAccountList();  // account list, set directly as the component's text
AnsiString SqlSelectTB003();  // lines of a voucher still carrying a temporary number
AnsiString SqlUpdateTB003();  // one line's final number
// The highest final line number of a voucher (its lines numbered in digits).
AnsiString SqlHighestFinalLineNo();
// A voucher as it stands: header totals, line count, debit and credit sums
// (read back for the host's report, inside the receipt's transaction).
AnsiString SqlVoucherFigures();
// Whether a voucher type was ever logged: MAX(LA002) of the type, null when
// never. Read once before the record loop, without a lock.
AnsiString SqlLoggedVoucherType(SqlDialect dialect);
// Oracle: the number log locked for the record's transaction (other sessions
// still read it; a second run or a writer of AJSLA waits until the commit),
// so the highest number read afterwards is the one the record may use.
AnsiString SqlLockNumberLog();

// Sizes of the parameter arrays, one per parameterised statement.
inline constexpr int kAccountLookupParams = 1;
inline constexpr int kHighestNumberParams = 1;
inline constexpr int kNumberLoggedParams = 2;
inline constexpr int kSelectACTMHParams = 2;
inline constexpr int kSelectMOCTLParams = 2;
inline constexpr int kSelectAJSTAParams = 2;
inline constexpr int kSelectAJSTBParams = 6;
inline constexpr int kCountAJSTBParams = 2;
inline constexpr int kInsertAJSLAParams = 5;
inline constexpr int kInsertAJSTAParams = 17;
inline constexpr int kInsertAJSTBParams = 23;
inline constexpr int kInsertAJSTBParamsBde = 21;
inline constexpr int kUpdateAJSTAParams = 5;
inline constexpr int kUpdateAJSTBParams = 5;
inline constexpr int kUpdateMOCTKParams = 2;
inline constexpr int kFlagCheckParams = 3;
inline constexpr int kSelectTB003Params = 2;
inline constexpr int kUpdateTB003Params = 4;
inline constexpr int kHighestFinalLineNoParams = 2;
inline constexpr int kVoucherFiguresParams = 2;

}  // namespace orv::kpvx42
