/*
 * Turns receipt, account and parameter values into the texts and numbers of a voucher draft,
 * without database access or changing state. Line numbers go from integer through NumberText to
 * the letters of TempLineNo; summaries are assembled by BuildSummary and held to their byte limit
 * by CutSummary. MissingItems and kMissingItemMessages share one order of seven pieces, which
 * AuxMissingText relies on when it joins them. For the run log, LogTexts picks parameter values
 * and FormatLogLine puts them into one of the formats at the end, strictly by position.
 */
#include "job/Kpvx42Text.h"

#include <cstdio>

#include "orvane/config/StrFuncs.h"
#include "orvane/platform/Text.h"

namespace orv::kpvx42 {

// Appends the pieces of the layout's six positions in order.
AnsiString BuildSummary(const AnsiString& layout, const SummaryPieces& p) {
  AnsiString out;
  // Characters after the sixth are ignored, and codes without a case, such as 5 or 7, add nothing.
  // Layout "160000" with type 341, number 0001 and vendor Hill gives "341-0001 Hill".
  for (size_t i = 0; i < 6; ++i) {
    char c = i < layout.size() ? layout[i] : '0';
    int code = (c >= '0' && c <= '9') ? c - '0' : 0;
    switch (code) {
      case 1: out += p.receiptType + "-" + p.receiptNo + " "; break;
      case 2: out += p.receiptDate + " "; break;
      case 3: out += p.category + " "; break;
      case 4: out += p.tk009 + " "; break;
      case 6: out += p.vendorName + " "; break;
      case 8: out += p.tk013 + " "; break;
      case 9:
        // An unset project adds not even a space, unlike one that is set but empty.
        if (p.project) out += *p.project + " ";
        break;
      default: break;
    }
  }
  // Only the ends are trimmed: an empty piece in the middle still leaves its space behind.
  return Trim(out);
}

AnsiString CutSummary(const AnsiString& text, int codePage) { return CutText(text, kSummaryLimit, codePage); }

// Walks the characters up to the limit, so that a lead byte at the limit is
// told apart from a trail byte there.
AnsiString CutText(const AnsiString& text, size_t limit, int codePage) {
  if (text.size() <= limit) return text;
  // limit is unsigned, so for 0 the expression limit - 1 below would wrap to a huge value and the
  // walk would run past the text.
  if (limit == 0) return AnsiString();
  size_t pos = 0;
  // Trail bytes can have the same values as lead bytes, so only a walk from the start tells them
  // apart. With limit 4, "abc" plus a double-byte character stops at 3 and keeps 3 bytes; "ab"
  // plus such a character jumps from 2 to 4 and keeps all 4.
  while (pos < limit - 1) {
    pos += IsLeadByte(static_cast<unsigned char>(text[pos]), codePage) ? 2 : 1;
  }
  // pos is limit - 1 when a character starts at the last byte kept, else limit.
  if (pos == limit - 1 && IsLeadByte(static_cast<unsigned char>(text[pos]), codePage)) return text.substr(0, limit - 1);
  return text.substr(0, limit);
}

AnsiString NumberText(int number) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.4d", number);
  return buf;
}

AnsiString TempLineNo(const AnsiString& digits) {
  // "0120" becomes "ABCA". The letters A to J keep the order of the digits, so temporary numbers
  // sort among themselves like the line numbers they came from. Anything beyond four characters is
  // cut off.
  AnsiString out = digits.substr(0, 4);
  for (char& c : out)
    if (c >= '0' && c <= '9') c = static_cast<char>('A' + (c - '0'));
  return out;
}

int NextVoucherNo(const Variant& highestLogged) {
  if (highestLogged.IsEmptyOrNull()) return 1;
  return highestLogged.AsInteger() + 1;
}

std::array<bool, 7> MissingItems(const AccountRequirements& a, const ReceiptItems& r) {
  // The slots follow kMissingItemMessages, which is why ma041 stands before ma040. ReceiptItems
  // has nothing to offer for ma039 and ma041, so "Y" alone marks them missing. For ma012 and ma014
  // any text other than "0" counts, an empty one too.
  return {
      a.ma009 == "Y" && r.department.empty(), a.ma039 == "Y", a.ma041 == "Y",
      a.ma040 == "Y" && r.vendor.empty(),     a.ma012 != "0", a.ma014 != "0",
      a.ma045 == "Y" && r.project.empty(),
  };
}

// The position links a message to its slot in MissingItems, so the entries must not be sorted by
// code.
const std::array<MissingItemMessage, 7> kMissingItemMessages = {{
    {"200313", "部门空缺"},
    {"200314", "客户空缺"},
    {"200316", "人员空缺"},
    {"200315", "供应商空缺"},
    {"200317", "核一空缺"},
    {"200318", "核二空缺"},
    {"200362", "项目号空缺"},
}};

AnsiString AuxMissingText(const std::array<AnsiString, 7>& texts, const std::array<bool, 7>& present) {
  AnsiString out;
  for (size_t i = 0; i < texts.size(); ++i) {
    // The separator is written even for absent pieces, so a reader can tell each piece by its
    // position. With only pieces 0 and 3 present as A and B the result is "A; ; ; B; ; ; ".
    if (i > 0) out += "; ";
    if (present[i]) out += texts[i];
  }
  return out;
}

AuxiliaryItem AuxiliaryItemOf(const AnsiString& kind, const AnsiString& off, const AuxiliarySources& receipt) {
  // Tested first, so an off value of "1" wins over any kind.
  if (off == "1") return {};
  if (kind == "2") return {receipt.vendorCode, receipt.vendorName};
  if (kind == "4") return {receipt.departmentCode, receipt.departmentName};
  return {};
}

namespace {

// A member of a selection list: a member that is an array stands for its element 0.
AnsiString ListMemberText(const Variant& member) {
  // An empty array gives an empty text, which the list loop in ReceiptConditionText skips.
  if (member.IsArray()) return member.HighBound() >= member.LowBound() ? member.At(member.LowBound()).AsString() : "";
  return member.AsString();
}

}  // namespace

std::optional<AnsiString> ReceiptConditionText(const AnsiString& receiptType, const Variant& range,
                                               const AnsiString& toText, int codePage) {
  if (!range.IsArray()) return std::nullopt;
  const int low = range.LowBound();
  const int high = range.HighBound();
  try {
    switch (ValueKind(range)) {
      case 1: {  // list: members from element 1 on
        AnsiString text;
        // The element at the low bound is not a member. Type 341 with members 0001, an empty one
        // and 0003 gives "341-0001,341-0003".
        for (int i = low + 1; i <= high; ++i) {
          const AnsiString member = ListMemberText(range.At(i));
          if (member.empty()) continue;
          if (!text.empty()) text += ",";
          text += receiptType + "-" + member;
        }
        if (text.empty()) return std::nullopt;
        // Exactly 255 bytes stay whole; 256 are cut to 254, or to 253 when the cut would split a
        // character.
        return text.size() > kSourceLimit ? CutText(text, kSourceLimit - 1, codePage) : text;
      }
      case 0:  // range marked: bounds at elements 1 and 2
        // Checked before the elements are read, so a range too short to hold both bounds counts as
        // no condition.
        if (high < low + 2) return std::nullopt;
        return receiptType + "-" + range.At(low + 1).AsString() + toText + receiptType + "-" +
               range.At(low + 2).AsString();
      default:  // plain array: bounds at elements 0 and 1
        if (high < low + 1) return std::nullopt;
        return receiptType + "-" + range.At(low).AsString() + toText + receiptType + "-" + range.At(low + 1).AsString();
    }
  } catch (const EVariantError&) {
    return std::nullopt;  // a bound that has no text form
  }
}

AnsiString LogText(const Variant& value) {
  try {
    return value.AsString();
  } catch (const EVariantError&) {
    return AnsiString();
  }
}

std::vector<AnsiString> LogTexts(const Variant& values, std::initializer_list<int> indexes) {
  std::vector<AnsiString> out;
  // The order of the indexes is the order of the placeholders to fill. At runs outside LogText's
  // try block, so an index beyond the array is not caught there.
  for (int i : indexes) out.push_back(LogText(values.At(i)));
  return out;
}

int DecimalsOf(const AnsiString& text) {
  int32_t decimals = 0;
  return TryTextToInt(text, decimals) ? decimals : 0;
}

// One pass over the format, so a '%' inside a value is never read as a placeholder.
AnsiString FormatLogLine(const char* format, const std::vector<AnsiString>& values) {
  AnsiString out;
  size_t next = 0;
  for (const char* p = format; *p; ++p) {
    // Any other use of '%' is copied as it stands. A placeholder without a value left disappears,
    // and surplus values are ignored. Reading p[1] is valid even at the last character, where it
    // is the terminating zero.
    if (p[0] == '%' && (p[1] == 's' || p[1] == 'S')) {
      if (next < values.size()) out += values[next];
      ++next;
      ++p;
    } else {
      out += *p;
    }
  }
  return out;
}

const char* const kLogInsertAJSLA =
    "INSERT INTO AJSLA VALUES(LA001='%S', LA002='%S', LA003='%S', LA004='%S', LA005='%S', LA006='****', "
    "LA007='********************')";
const char* const kLogUpdateMOCTK = " UPDATE MOCTK SET TK025='Y'  WHERE TK001='%S' AND TK002='%S' ";
const char* const kLogInsertAJSTA =
    "INSERT INTO AJSTA VALUES(TA001='%s', TA002='%s', TA003='%s', TA004='%s', TA005='%s' \n"
    "TA006='%s', TA007=%s, TA008=%s, TA009=%s, TA010='%s', TA011='%s', TA012='%s',\n"
    "TA013='%s', TA014='%s', TA015='%s', TA016='%s',TA017='%s')";
// Takes its values in the marker order of SqlUpdateAJSTA: totals first, then the key.
const char* const kLogUpdateAJSTA = " UPDATE AJSTA SET TA007=%S, TA008=%S, TA009=%S  WHERE TA001='%S' AND TA002='%S' ";
// Has 22 placeholders where the insert binds 23 parameters: TB021 is not logged, so its index must
// be left out when the values are picked.
const char* const kLogInsertMergeableLine =
    "INSERT INTO AJSTB values(TB001='%s',TB002='%s',TB003='%s',TB004='%s',TB005='%s' \n"
    "TB006='%s',TB007='%s',TB008='%s',TB009='%s',TB010='%s',TB011='%s',TB012='%s',TB013='%s',TB014='%s',"
    "TB015='%s',TB016='%s',TB017='%s',TB018='%s',TB019='%s',TB020='%s' ,TB032='%s',TB034='%s')";
const char* const kLogInsertLine =
    "INSERT INTO AJSTB values(TB001='%s',TB002='%s',TB003='%s',TB004='%s',TB005='%s' \n"
    "TB006='%s',TB007='%s',TB008='%s',TB009='%s',TB010='%s',TB011='%s',TB012='%s',TB013='%s',TB014='%s',"
    "TB015='%s',TB016='%s',TB017='%s',TB018='%s',TB019='%s',TB020='%s',TB032='%s',TB034='%s' )";
const char* const kLogMergeLine =
    " UPDATE AJSTB SET TB007=%s ,TB017=%s WHERE TB001='%S' AND TB002='%S' AND TB003='%S' ";
// The new number comes first and the old one last, as in SqlUpdateTB003.
const char* const kLogRenumberLine = " UPDATE AJSTB SET TB003='%s'  WHERE TB001='%s' and TB002='%s' and TB003='%s'";
// Stops at TB020, one value fewer than the 21 that this edition's insert binds.
const char* const kLogInsertLineBde =
    "INSERT INTO AJSTB values(TB001='%s',TB002='%s',TB003='%s',TB004='%s',TB005='%s' \n"
    "TB006='%s',TB007='%s',TB008='%s',TB009='%s',TB010='%s',TB011='%s',TB012='%s',TB013='%s',TB014='%s',"
    "TB015='%s',TB016='%s',TB017='%s',TB018='%s',TB019='%s',TB020='%s' )";
const char* const kLogRenumberLineBde =
    " UPDATE AJSTB SET TB003=\"%s\"  WHERE TB001=\"%s\" and TB002=\"%s\" and TB003=\"%s\"";

}  // namespace orv::kpvx42
