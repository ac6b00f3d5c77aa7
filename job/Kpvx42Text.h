// Texts and numbers of the voucher-draft job that need no database: summaries,
// voucher and line numbers, the missing-item text and the run-log lines.
#pragma once

#include <array>
#include <initializer_list>
#include <optional>
#include <vector>

#include "orvane/platform/Variant.h"

namespace orv::kpvx42 {

// The receipt values that a summary layout can pick.
struct SummaryPieces {
  AnsiString receiptType;  // TK001
  AnsiString receiptNo;    // TK002
  AnsiString receiptDate;  // TK003 in the system date format, empty when not a date
  AnsiString category;     // CMSMB.MB002
  AnsiString tk009;
  AnsiString vendorName;  // PURMA.MA002
  AnsiString tk013;
  // CMSNO.NO002; the BDE edition's job has no project piece (code 9 adds nothing).
  std::optional<AnsiString> project;
};

// Summary text of a six-digit layout (a missing or non-digit position counts
// as 0), trimmed at both ends.
AnsiString BuildSummary(const AnsiString& layout, const SummaryPieces& pieces);

// Keeps at most 255 bytes; 254 when byte 255 would split a double-byte
// character of the given code page.
inline constexpr size_t kSummaryLimit = 255;
AnsiString CutSummary(const AnsiString& text, int codePage);
// Keeps at most `limit` bytes; one less when byte `limit` would split a
// double-byte character of the code page.
AnsiString CutText(const AnsiString& text, size_t limit, int codePage);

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

// ---- The BDE edition's job ----------------------------------------------------

// An auxiliary accounting item of a line (TB008/TB019 or TB009/TB020).
struct AuxiliaryItem {
  AnsiString code;
  AnsiString name;
};
// What the receipt row offers as auxiliary items: the vendor and the department.
struct AuxiliarySources {
  AnsiString vendorCode;      // TK004
  AnsiString vendorName;      // PURMA.MA003
  AnsiString departmentCode;  // TK037
  AnsiString departmentName;  // CMSME.ME002
};
// The item an account asks for: kind (MA012 or MA014) "2" the vendor, "4" the
// department; nothing when `off` (MA013 or MA015) is "1" or for any other kind.
AuxiliaryItem AuxiliaryItemOf(const AnsiString& kind, const AnsiString& off, const AuxiliarySources& receipt);

// TA010 of a voucher that gathers receipts (grouping code not "1"): the run's
// receipt-number condition. A list names its non-empty members as type + "-" +
// member, joined by ",", cut to 254 bytes when longer than 255; a range names
// type + "-" + lower bound + `toText` + type + "-" + upper bound (the bounds as
// the receipt query reads them). Nothing for a single value or no condition.
inline constexpr size_t kSourceLimit = 255;
std::optional<AnsiString> ReceiptConditionText(const AnsiString& receiptType, const Variant& receiptNoRange,
                                               const AnsiString& toText, int codePage);

// Run-log line: each "%s" or "%S" of the format takes the next value in turn.
AnsiString FormatLogLine(const char* format, const std::vector<AnsiString>& values);
// Text form of a parameter value for the run log (empty for one without a text form).
AnsiString LogText(const Variant& value);
// The text forms of the elements `indexes` of a parameter array.
std::vector<AnsiString> LogTexts(const Variant& values, std::initializer_list<int> indexes);
// A decimal count given as text: 0 for anything that is not a whole number.
int DecimalsOf(const AnsiString& text);

// Run-log formats.
extern const char* const kLogInsertAJSLA;
extern const char* const kLogUpdateMOCTK;
extern const char* const kLogInsertAJSTA;
extern const char* const kLogUpdateAJSTA;
extern const char* const kLogInsertMergeableLine;  // a new line of AppendOrMergeLine
extern const char* const kLogInsertLine;           // a new line of AppendLine
extern const char* const kLogMergeLine;
extern const char* const kLogRenumberLine;
// The BDE edition's forms: a new line names TB001 to TB020 only; renumbering
// puts its values in double quotes.
extern const char* const kLogInsertLineBde;
extern const char* const kLogRenumberLineBde;

}  // namespace orv::kpvx42
