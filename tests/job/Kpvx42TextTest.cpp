// The job's database-free rules: summaries, cutting, numbers, missing-item
// texts, log lines and statement assembly.
#include "job/Kpvx42Text.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "job/Kpvx42Sql.h"

namespace orv::kpvx42 {
namespace {

// Gives every piece a different text, so an expected summary shows exactly which pieces were
// picked and in which order.
SummaryPieces Pieces() {
  SummaryPieces p;
  p.receiptType = "5901";
  p.receiptNo = "20040305001";
  p.receiptDate = "2004/03/05";
  p.category = "F1";
  p.tk009 = "T9";
  p.vendorName = "V";
  p.tk013 = "T13";
  p.project = "P";
  return p;
}

// Each layout character picks one piece, and the picked pieces are joined by single blanks. The
// digits are 1 for receipt type and number, 2 date, 3 category, 4 tk009, 6 vendor name, 8 tk013
// and 9 project.
TEST(Kpvx42Summary, LayoutCodesPickPiecesInPositionOrder) {
  struct Case {
    const char* layout;
    const char* expected;
  };
  // The order of the digits decides the order of the text, so "21" puts the date first. A digit
  // may repeat, but the last row has seven 1s and yields six pieces: positions after the sixth are
  // ignored.
  const Case kCases[] = {
      {"120000", "5901-20040305001 2004/03/05"},
      {"000000", ""},
      {"", ""},
      {"21", "2004/03/05 5901-20040305001"},
      {"3468 9", "F1 T9 V T13 P"},  // a blank counts as 0
      {"9", "P"},
      {"057x00", ""},  // 0, 5, 7 and non-digits add nothing
      {"1111111",
       "5901-20040305001 5901-20040305001 5901-20040305001 5901-20040305001 "
       "5901-20040305001 5901-20040305001"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.layout);
    EXPECT_EQ(BuildSummary(c.layout, Pieces()), c.expected);
  }
}

TEST(Kpvx42Summary, EmptyDateAndPiecesAreTrimmedAway) {
  SummaryPieces p;
  p.receiptDate = "";
  p.vendorName = "  V  ";
  // Digit 2 yields the empty date and 6 yields "  V  ". The result is a bare "V", so neither the
  // separator after the empty piece nor the vendor's own blanks may survive.
  EXPECT_EQ(BuildSummary("260000", p), "V");
}

// The limit is 255 bytes, not characters. Code page 936 has double-byte characters, and a cut that
// would keep a lead byte without its trail byte drops the lead byte too.
TEST(Kpvx42Summary, CutKeepsWholeCharacters) {
  const std::string gb = "\xB2\xBF";  // one double-byte character
  struct Case {
    std::string text;
    size_t keep;
  };
  // In the two long runs parity decides: 1 + 127 * 2 = 255 bytes end on a whole character, while
  // 130 pairs without the leading letter have a lead byte at 255 and are cut to 254. Both bytes of
  // the pair are valid lead bytes in 936, so looking at byte 255 alone cannot tell its role; the
  // characters have to be followed from the start.
  const Case kCases[] = {
      {std::string(255, 'a'), 255},
      {std::string(300, 'a'), 255},
      {std::string(254, 'a') + gb + "zz", 254},  // byte 255 is a lead byte
      {std::string(253, 'a') + gb + "zz", 255},  // byte 255 is a trail byte
      {std::string(1, 'a') +
           [&] {
             std::string s;
             for (int i = 0; i < 130; ++i) s += gb;
             return s;
           }(),
       255},
      {[&] {
         std::string s;
         for (int i = 0; i < 130; ++i) s += gb;
         return s;
       }(),
       254},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.text.size());
    AnsiString cut = CutSummary(c.text, 936);
    EXPECT_EQ(cut.size(), c.keep);
    // The result must be an exact prefix: cutting removes bytes from the end and changes nothing
    // before it.
    EXPECT_EQ(cut, c.text.substr(0, c.keep));
  }
  // Without double-byte characters in the code page byte 255 is always kept.
  EXPECT_EQ(CutSummary(std::string(254, 'a') + gb + "zz", 437).size(), 255u);
}

TEST(Kpvx42Numbers, VoucherAndLineNumbers) {
  struct Case {
    int number;
    const char* text;
    const char* temp;
  };
  // Numbers are padded to four digits and grow to five at 10000. The temporary form maps each
  // digit 0 to 9 onto A to J, so 9990 becomes JJJA and 123, padded to 0123, becomes ABCD.
  const Case kCases[] = {
      {1, "0001", "AAAB"},      {10, "0010", "AABA"},  {9990, "9990", "JJJA"},
      {10000, "10000", "BAAA"}, {123, "0123", "ABCD"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.number);
    EXPECT_EQ(NumberText(c.number), c.text);
    EXPECT_EQ(TempLineNo(NumberText(c.number)), c.temp);
  }
  // Every temporary number sorts after 'A', every final number before it.
  EXPECT_GT(TempLineNo("0000"), AnsiString("A"));
  // Digits come before letters in ASCII, so final and temporary line numbers occupy separate
  // ranges and cannot collide while lines are being renumbered.
  EXPECT_LT(NumberText(9990), AnsiString("A"));
}

// A null or unassigned highest number means no voucher yet and starts at 1. Otherwise the text is
// read as a number and raised by one; 9999 gives 10000 and does not wrap. The line limit still
// admits 9990 and rejects 10000, whose text would need five digits.
TEST(Kpvx42Numbers, NextVoucherNoAndLineLimit) {
  EXPECT_EQ(NextVoucherNo(Variant::Null()), 1);
  EXPECT_EQ(NextVoucherNo(Variant()), 1);
  EXPECT_EQ(NextVoucherNo(Variant("0041")), 42);
  EXPECT_EQ(NextVoucherNo(Variant("9999")), 10000);
  EXPECT_FALSE(ExceedsLineLimit(9990));
  EXPECT_TRUE(ExceedsLineLimit(10000));
}

// The result has one flag per requirement, in the order of the account fields. Department, vendor
// and project are missing when the account asks for them with "Y" and the receipt's value is
// empty.
TEST(Kpvx42MissingItems, PiecesFollowAccountAndReceipt) {
  struct Case {
    const char* name;
    AccountRequirements account;
    ReceiptItems receipt;
    std::array<bool, 7> expected;
  };
  // The receipt triple is department, vendor, project. The customer and person flags, and the two
  // for MA012 and MA014, have no receipt value to satisfy them, so the account alone sets them.
  // For the last two the test is "not 0", which is why an empty field counts as required.
  const Case kCases[] = {
      {"requires nothing",
       {"N", "N", "N", "N", "0", "0", "N"},
       {"D", "V", "P"},
       {false, false, false, false, false, false, false}},
      {"department missing",
       {"Y", "N", "N", "N", "0", "0", "N"},
       {"", "V", "P"},
       {true, false, false, false, false, false, false}},
      {"department present",
       {"Y", "N", "N", "N", "0", "0", "N"},
       {"D", "V", "P"},
       {false, false, false, false, false, false, false}},
      {"customer and person by account alone",
       {"N", "Y", "Y", "N", "0", "0", "N"},
       {"D", "V", "P"},
       {false, true, true, false, false, false, false}},
      {"vendor and project missing",
       {"N", "N", "N", "Y", "0", "0", "Y"},
       {"D", "", ""},
       {false, false, false, true, false, false, true}},
      {"empty MA012/MA014 count as not 0",
       {"N", "N", "N", "N", "", "", "N"},
       {"D", "V", "P"},
       {false, false, false, false, true, true, false}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(MissingItems(c.account, c.receipt), c.expected);
  }
}

// An item that is not missing leaves its slot empty but keeps its separator. The text therefore
// has six separators whatever the flags are, and a piece can be told by its position.
TEST(Kpvx42MissingItems, SevenPiecesSixSeparators) {
  std::array<AnsiString, 7> texts = {"a", "b", "c", "d", "e", "f", "g"};
  EXPECT_EQ(AuxMissingText(texts, {false, false, false, false, false, false, false}), "; ; ; ; ; ; ");
  EXPECT_EQ(AuxMissingText(texts, {true, false, false, false, true, false, false}), "a; ; ; ; e; ; ");
  EXPECT_EQ(AuxMissingText(texts, {true, true, true, true, true, true, true}), "a; b; c; d; e; f; g");
}

TEST(Kpvx42Log, PlaceholdersTakeValuesInOrder) {
  // A value is inserted as it stands: its quote is not doubled, and the "%s" inside the second
  // value is not taken for another placeholder.
  EXPECT_EQ(FormatLogLine(kLogUpdateMOCTK, {"59'01", "100%s"}),
            " UPDATE MOCTK SET TK025='Y'  WHERE TK001='59'01' AND TK002='100%s' ");
  // Each placeholder uses up one value, so an amount that appears three times has to be passed
  // three times.
  EXPECT_EQ(FormatLogLine(kLogUpdateAJSTA, {"117", "117", "117", "AB", "0001"}),
            " UPDATE AJSTA SET TA007=117, TA008=117, TA009=117  WHERE TA001='AB' AND TA002='0001' ");
  // The new number comes first and the temporary one last: AABA is the temporary form of 0010.
  EXPECT_EQ(FormatLogLine(kLogRenumberLine, {"0010", "AB", "0001", "AABA"}),
            " UPDATE AJSTB SET TB003='0010'  WHERE TB001='AB' and TB002='0001' and TB003='AABA'");
  // The two new-line forms differ only in their end.
  std::vector<AnsiString> v(22, "x");
  AnsiString merge = FormatLogLine(kLogInsertMergeableLine, v);
  AnsiString plain = FormatLogLine(kLogInsertLine, v);
  // The forms place one blank differently: before ",TB032" in the mergeable line, before the
  // closing bracket in the plain one.
  EXPECT_NE(merge.find("TB020='x' ,TB032='x',TB034='x')"), AnsiString::npos);
  EXPECT_NE(plain.find("TB020='x',TB032='x',TB034='x' )"), AnsiString::npos);
  EXPECT_EQ(merge.find('\n'), plain.find('\n'));
}

TEST(Kpvx42Sql, DialectsAndLiterals) {
  EXPECT_EQ(DialectOf(0), SqlDialect::SqlServer);
  EXPECT_EQ(DialectOf(1), SqlDialect::Oracle);
  // A database kind other than the two known codes raises an error; it does not fall back to a
  // default dialect.
  EXPECT_THROW(DialectOf(2), std::runtime_error);
  // A quote in the local currency or the cost version cannot end the literal early.
  AnsiString head = ReceiptQueryHead(SqlDialect::SqlServer, "N'T");
  // Embedded quotes are doubled, so N'T is written as 'N''T' and the literal ends where it should.
  EXPECT_NE(head.find("ON MF001='N''T' LEFT JOIN $$CMSNO"), AnsiString::npos);
  AnsiString lines = SqlSelectMOCTL(SqlDialect::Oracle, "V'1");
  // In Oracle's old join syntax the (+) must also stand on a comparison with a literal. Without
  // it, rows that have no partner would be dropped and the outer join would act as an inner one.
  EXPECT_NE(lines.find("LA001(+)='V''1' "), AnsiString::npos);
  EXPECT_NE(SqlSelectMOCTL(SqlDialect::SqlServer, "'V'").find("LA001='''V''' "), AnsiString::npos);
  EXPECT_NE(ReceiptQueryHead(SqlDialect::Oracle, "N'T").find("MF001(+)='N''T' AND "), AnsiString::npos);
}

// Looks for the names in the statement text, which proves that they occur but not their position
// or that the statement runs.
TEST(Kpvx42Sql, OracleFormsDeliverTheSameColumns) {
  for (const char* column : {"MF006", "ME002", "CMSNO002", "FLAG_K", "CMB002", "FMONEY"}) {
    SCOPED_TRACE(column);
    EXPECT_NE(ReceiptQueryHead(SqlDialect::Oracle, "NTD").find(column), AnsiString::npos);
    EXPECT_NE(ReceiptQueryHead(SqlDialect::SqlServer, "NTD").find(column), AnsiString::npos);
  }
  for (const char* column : {"TL007", "TL031", "LA007", "TL042", ":TK001", ":TK002"}) {
    SCOPED_TRACE(column);
    EXPECT_NE(SqlSelectMOCTL(SqlDialect::Oracle, "V").find(column), AnsiString::npos);
  }
}

// ---- The BDE edition's forms ----------------------------------------------------

TEST(Kpvx42Bde, SummaryHasNoProjectPiece) {
  // The project is optional. With it reset, digit 9 adds neither text nor a separator: "190800"
  // gives receipt and tk013 with one blank between them, and a layout of nothing but 9s gives an
  // empty summary.
  SummaryPieces p = Pieces();
  p.project.reset();
  EXPECT_EQ(BuildSummary("190800", p), "5901-20040305001 T13");
  EXPECT_EQ(BuildSummary("999999", p), "");
}

TEST(Kpvx42Bde, AuxiliaryItemByKindUnlessSwitchedOff) {
  const AuxiliarySources receipt{"V1", "Vendor Ltd", "D1", "Dept"};
  struct Case {
    const char* kind;
    const char* off;
    const char* code;
    const char* name;
  };
  // Kind 2 takes the vendor pair and kind 4 the department pair; the other kinds tried give an
  // empty item. The switch "1" suppresses the item, while both "0" and an empty switch leave it
  // on.
  const Case kCases[] = {
      {"2", "0", "V1", "Vendor Ltd"},
      {"4", "", "D1", "Dept"},
      {"2", "1", "", ""},
      {"4", "1", "", ""},
      {"0", "0", "", ""},
      {"", "0", "", ""},
      {"3", "0", "", ""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.kind) + "/" + c.off);
    AuxiliaryItem item = AuxiliaryItemOf(c.kind, c.off, receipt);
    EXPECT_EQ(item.code, c.code);
    EXPECT_EQ(item.name, c.name);
  }
}

TEST(Kpvx42Bde, CutTextKeepsDoubleByteCharactersWhole) {
  const std::string gb = "\xD6\xD0";  // one GB character
  // Here the limit is passed in. With 253 letters the lead byte would be byte 254, so it is
  // dropped and 253 remain; with 252 letters the character fills bytes 253 and 254 and stays.
  EXPECT_EQ(CutText(std::string(253, 'a') + gb + "z", 254, 936).size(), 253u);
  EXPECT_EQ(CutText(std::string(252, 'a') + gb + "zz", 254, 936).size(), 254u);
  EXPECT_EQ(CutText(std::string(253, 'a') + gb, 254, 437).size(), 254u);
  EXPECT_EQ(CutText("abc", 254, 936), "abc");
}

TEST(Kpvx42Bde, ReceiptConditionText) {
  // The first element is a marker character: \x05 announces a list, \x04 a range. In a list the
  // empty entry is skipped, and a nested array contributes its first element, so R3 is named and x
  // is not.
  const Variant list = Variant::ArrayOf(
      {Variant(std::string(1, '\x05')), Variant("R1"), Variant(""), Variant::ArrayOf({Variant("R3"), Variant("x")})});
  EXPECT_EQ(ReceiptConditionText("T", list, "~", 936), AnsiString("T-R1,T-R3"));
  // A range needs both ends. They are joined by the separator passed in, and each end gets the
  // receipt type as a prefix.
  const Variant range = Variant::ArrayOf({Variant(std::string(1, '\x04')), Variant("R1"), Variant("R9")});
  EXPECT_EQ(ReceiptConditionText("T", range, "~", 936), AnsiString("T-R1~T-R9"));
  // Nothing to name: no text, the caller names the receipt.
  for (const Variant& none : {Variant(""), Variant("R1"), Variant::ArrayOf({Variant("R1")}),
                              Variant::ArrayOf({Variant(std::string(1, '\x04')), Variant("R1")}),
                              Variant::ArrayOf({Variant(std::string(1, '\x05')), Variant("")})})
    EXPECT_FALSE(ReceiptConditionText("T", none, "~", 936).has_value());
}

TEST(Kpvx42Bde, StatementForms) {
  const AnsiString head = ReceiptQueryHead(SqlDialect::SqlServer, "NTD", Edition::Bde);
  // Compares the whole statement, doubled blanks included, so any change to its spacing or join
  // order shows up here.
  EXPECT_EQ(head,
            " SELECT A.MB004,PURMA.*, MOCTK.*, A.*, C.MB002 CMB002,  (TK017+TK019)*TK007 FMONEY, MF004 ,MF006  "
            ",CMSME.ME002 AS ME002  ,MOCTK.FLAG FLAG_K  FROM $$MOCTK MOCTK  INNER JOIN $$AJSMB A ON TK001=A.MB002  "
            "LEFT  JOIN $$PURMA PURMA ON TK004=MA001  LEFT  JOIN $$CMSMB C ON TK005=C.MB001  LEFT  JOIN $$CMSME "
            "CMSME ON TK037=ME001  LEFT  JOIN $$CMSMF ON MF001='NTD' WHERE TK025='N' AND TK021='Y' AND A.MB020='4' ");
  const AnsiString oracle = ReceiptQueryHead(SqlDialect::Oracle, "NTD", Edition::Bde);
  EXPECT_EQ(oracle.find("CMSNO"), AnsiString::npos);
  for (const char* column : {"MF006", "ME002", "FLAG_K", "CMB002", "FMONEY"})
    EXPECT_NE(oracle.find(column), AnsiString::npos);
  for (SqlDialect d : {SqlDialect::SqlServer, SqlDialect::Oracle})
    EXPECT_EQ(SqlSelectMOCTL(d, "V", Edition::Bde).find("TL042"), AnsiString::npos);
  const AnsiString insert = SqlInsertAJSTB(Edition::Bde);
  // Counts colons to compare the parameters in the text with the constant. This works as long as
  // no literal in the statement contains a colon.
  EXPECT_EQ(std::count(insert.begin(), insert.end(), ':'), kInsertAJSTBParamsBde);
  EXPECT_EQ(insert.find("TB032"), AnsiString::npos);
  const AnsiString current = SqlInsertAJSTB();
  EXPECT_EQ(std::count(current.begin(), current.end(), ':'), kInsertAJSTBParams);
}

TEST(Kpvx42Bde, LogFormats) {
  std::vector<AnsiString> values;
  // Numbered values reveal a shift: v19 must land in TB019 and v20 in TB020, which equal values
  // could not show.
  for (int i = 1; i <= 20; ++i) values.push_back("v" + std::to_string(i));
  const AnsiString line = FormatLogLine(kLogInsertLineBde, values);
  // The expected ending is 25 characters long; the two numbers have to change together.
  EXPECT_EQ(line.substr(line.size() - 25), "TB019='v19',TB020='v20' )");
  // This format puts double quotes around its values, so the single quote in J'V appears
  // unchanged.
  EXPECT_EQ(FormatLogLine(kLogRenumberLineBde, {"0010", "J'V", "0001", "AABA"}),
            " UPDATE AJSTB SET TB003=\"0010\"  WHERE TB001=\"J'V\" and TB002=\"0001\" and TB003=\"AABA\"");
}

}  // namespace
}  // namespace orv::kpvx42
