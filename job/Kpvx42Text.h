// Texts and numbers of the voucher-draft job that need no database: summaries,
// voucher and line numbers, the missing-item text and the run-log lines.
#pragma once

#include <array>
#include <vector>

#include "platform/Variant.h"

namespace orv::kpvx42 {

// The receipt values that a summary layout can pick.
struct SummaryPieces {
  AnsiString receiptType;  // TK001
  AnsiString receiptNo;    // TK002
  AnsiString receiptDate;  // TK003 in the system date format, empty when not a date
  AnsiString category;     // CMSMB.MB002
  AnsiString tk009;
  AnsiString vendorName;   // PURMA.MA002
  AnsiString tk013;
  AnsiString project;      // CMSNO.NO002
};

// Summary text of a six-digit layout (a missing or non-digit position counts
// as 0), trimmed at both ends.
AnsiString BuildSummary(const AnsiString& layout, const SummaryPieces& pieces);

// Keeps at most 255 bytes; 254 when byte 255 would split a double-byte
// character of the given code page.
inline constexpr size_t kSummaryLimit = 255;
AnsiString CutSummary(const AnsiString& text, int codePage);

// Voucher and line numbers: "%.4d" (five or more digits written in full).
AnsiString NumberText(int number);

// The four-letter temporary number of a four-digit line number: each digit d
// becomes the letter 'A' + d, so temporary numbers sort after every final one.
AnsiString TempLineNo(const AnsiString& digits);

// Lines are numbered 10, 20, ... 9990: at most 999 lines per voucher.
inline constexpr int kFirstLineNo = 10;
inline constexpr int kLineNoStep = 10;
inline constexpr int kLastLineNo = 9990;
inline bool ExceedsLineLimit(int nextLineNo) { return nextLineNo > kLastLineNo; }

// The next voucher number after the highest logged one (null: none logged).
int NextVoucherNo(const Variant& highestLogged);

// Which of the seven missing-item pieces an account asks for, given the
// receipt's department, vendor and project.
struct AccountRequirements {
  AnsiString ma009, ma039, ma041, ma040, ma012, ma014, ma045;
};
struct ReceiptItems {
  AnsiString department;  // TK037
  AnsiString vendor;      // TK004
  AnsiString project;     // TK044
};
std::array<bool, 7> MissingItems(const AccountRequirements& account, const ReceiptItems& receipt);

// The seven message codes and built-in texts of the pieces, in piece order.
struct MissingItemMessage {
  const char* code;
  const char* defaultUtf8;
};
extern const std::array<MissingItemMessage, 7> kMissingItemMessages;

// The seven pieces joined by "; " (six separators), absent pieces empty.
AnsiString AuxMissingText(const std::array<AnsiString, 7>& texts, const std::array<bool, 7>& present);

// Run-log line: each "%s" or "%S" of the format takes the next value in turn.
AnsiString FormatLogLine(const char* format, const std::vector<AnsiString>& values);

// Run-log formats.
extern const char* const kLogInsertAJSLA;
extern const char* const kLogUpdateMOCTK;
extern const char* const kLogInsertAJSTA;
extern const char* const kLogUpdateAJSTA;
extern const char* const kLogInsertMergeableLine;  // a new line of AppendOrMergeLine
extern const char* const kLogInsertLine;           // a new line of AppendLine
extern const char* const kLogMergeLine;
extern const char* const kLogRenumberLine;

}  // namespace orv::kpvx42
