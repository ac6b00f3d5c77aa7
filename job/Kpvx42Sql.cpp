/*
 * Supplies the SQL text for drafting vouchers from receipts; nothing here runs a statement or
 * keeps state. DialectOf turns the profile's database kind into the dialect that many of the
 * functions branch on. Where a function has two forms, both return the same columns and name their
 * markers in the same order, because parameters are bound by position. Reads that guard a later
 * write take locks: SQL Server through table hints, Oracle through FOR UPDATE or a prior
 * SqlLockNumberLog. Voucher lines start with letter numbers, so comparing TB003 with 'A' separates
 * them from lines already numbered in digits.
 */
#include "job/Kpvx42Sql.h"

#include <string>

#include "orvane/config/StrFuncs.h"

namespace orv::kpvx42 {

SqlDialect DialectOf(uint8_t dbKind) {
  switch (dbKind) {
    case 0: return SqlDialect::SqlServer;
    case 1: return SqlDialect::Oracle;
    default:
      // The uint8_t is promoted to int by std::to_string, so kind 2 appears as the digit 2 in the
      // message and not as a control character.
      throw std::runtime_error("Kpvx42: no statements for database kind " + std::to_string(dbKind) +
                               " (only SQL Server and Oracle are supported)");
  }
}

// Writes the body of a literal whose quotes the statement text supplies.
static AnsiString LiteralBody(const AnsiString& value) {
  // QuotedSqlText supplies the outer quotes, which are cut off here: O'X becomes 'O''X' and then
  // O''X. An empty value leaves an empty body.
  AnsiString quoted = QuotedSqlText(value);
  return quoted.substr(1, quoted.size() - 2);
}

AnsiString SqlVoucherSettings() { return " SELECT MA004 FROM $$AJSMA JSMA "; }

AnsiString SqlCostSettings() { return " SELECT MA013 FROM $$CSTMA CSTMA "; }

// The columns that each edition's rules read, and no more: through ODBC
// every column of every row returned costs a copy in the driver and a call.
const char* AccountColumns(Edition edition) {
  // AuxiliaryItemOf works on MA012 to MA015, MissingItems also on MA039, MA040, MA041 and MA045. A
  // rule that starts to read another column needs it added to its edition's list.
  if (edition == Edition::Bde) return "MA001,MA009,MA012,MA013,MA014,MA015";
  return "MA001,MA009,MA012,MA014,MA031,MA039,MA040,MA041,MA045";
}

const char* MergeCandidateColumns(Edition edition) {
  // Both lists hold TB003, TB007 and TB017: the key part and the two values that SqlUpdateAJSTB
  // needs for a merge.
  if (edition == Edition::Bde) return "TB001,TB002,TB003,TB007,TB008,TB009,TB017";
  return "TB001,TB002,TB003,TB007,TB017,TB032";
}

AnsiString SqlAccountLookup(SqlDialect dialect, Edition edition) {
  const AnsiString head = " SELECT " + AnsiString(AccountColumns(edition));
  // Oracle stores an empty string as NULL, and NULL = NULL is not true. Mapping both sides to
  // CHR(3) lets an empty key match an empty column, as plain equality does for empty strings on
  // SQL Server. The other Oracle forms use NVL for the same reason.
  if (dialect == SqlDialect::Oracle) return head + " FROM $$ACTMA ACTMA  WHERE NVL(MA001,CHR(3))=NVL(:MA001,CHR(3)) ";
  return head + " FROM $$ACTMA ACTMA  WHERE MA001=:MA001 ";
}

// MAX over no rows still returns one row, holding NULL, which NextVoucherNo turns into 1. Oracle
// rejects FOR UPDATE on an aggregate, so its form carries no lock and depends on SqlLockNumberLog
// having run earlier in the same transaction.
AnsiString SqlHighestLoggedNumber(SqlDialect dialect) {
  if (dialect == SqlDialect::Oracle)
    return " SELECT MAX(LA002) LA002  FROM $$AJSLA  WHERE NVL(LA001,CHR(3))=NVL(:LA001,CHR(3)) ";
  return " SELECT MAX(LA002) LA002  FROM $$AJSLA WITH (UPDLOCK, HOLDLOCK) WHERE LA001=:LA001 ";
}

// As text '9999' sorts above '10000', so a plain MAX would keep answering 9999. A pattern of five
// underscores compares only five-character numbers with each other, where text order and number
// order agree.
AnsiString SqlHighestNumberOfLength(SqlDialect dialect) {
  if (dialect == SqlDialect::Oracle)
    return " SELECT MAX(LA002) LA002  FROM $$AJSLA  WHERE NVL(LA001,CHR(3))=NVL(:LA001,CHR(3)) AND "
           "LA002 LIKE :PATTERN ";
  return " SELECT MAX(LA002) LA002  FROM $$AJSLA WITH (UPDLOCK, HOLDLOCK) WHERE LA001=:LA001 AND LA002 LIKE "
         ":PATTERN ";
}

AnsiString SqlNumberLogged(SqlDialect dialect) {
  if (dialect == SqlDialect::Oracle)
    return " SELECT LA002  FROM $$AJSLA  WHERE NVL(LA001,CHR(3))=NVL(:LA001,CHR(3)) AND LA002=:LA002 ";
  // HOLDLOCK also covers a number that is not there: when no row comes back, another session
  // cannot insert that number before this transaction ends.
  return " SELECT LA002  FROM $$AJSLA WITH (UPDLOCK, HOLDLOCK) WHERE LA001=:LA001 AND LA002=:LA002 ";
}

AnsiString SqlSelectACTMH(SqlDialect dialect) {
  if (dialect == SqlDialect::Oracle)
    return " SELECT ACTMH.* FROM $$ACTMH ACTMH  WHERE NVL(MH001,CHR(3))=NVL(:MH001,CHR(3)) AND  "
           "NVL(MH002,CHR(3))=NVL(:MH002,CHR(3)) ";
  return " SELECT ACTMH.* FROM $$ACTMH ACTMH  WHERE MH001=:MH001 AND MH002=:MH002 ";
}

// The local currency sits inside a literal of the text; its quotes are doubled
// so that a code with a quote cannot change the statement.
AnsiString ReceiptQueryHead(SqlDialect dialect, const AnsiString& localCurrency, Edition edition) {
  // The project name needs its column, its table and its join condition together; leaving out just
  // one of them would make the statement invalid or multiply the rows.
  const bool project = edition != Edition::Bde;
  // The (+) on MF001 keeps receipts when CMSMF has no row for the local currency; MF004 and MF006
  // are then NULL. AJSMB has no (+), so a receipt whose TK001 matches no MB002 drops out. FMONEY
  // is computed per row: (100+17)*2 gives 234.
  if (dialect == SqlDialect::Oracle) {
    // Same columns as the SQL Server form: MF006, ME002 (and CMSNO002) through
    // outer joins on CMSME (and CMSNO).
    return AnsiString(
               " SELECT A.MB004,PURMA.*, MOCTK.*, A.*, C.MB002 CMB002,  (TK017+TK019)*TK007 FMONEY, MF004 ,MF006  "
               ",CMSME.ME002 AS ME002  ,MOCTK.FLAG FLAG_K  ") +
           (project ? ",CMSNO.NO002 AS CMSNO002  " : "") +
           "FROM $$MOCTK MOCTK, $$AJSMB A, $$PURMA PURMA, $$CMSMB C, $$CMSMF, $$CMSME CMSME" +
           (project ? ", $$CMSNO CMSNO" : "") +
           "  WHERE TK001=A.MB002 AND TK004=MA001(+) AND TK005=C.MB001(+) AND TK037=ME001(+) AND " +
           (project ? "TK044=NO001(+) AND " : "") + " MF001(+)='" + LiteralBody(localCurrency) + "' AND " +
           " TK025='N' AND TK021='Y' AND A.MB020='4' ";
  }
  // Both forms end inside the WHERE clause, so further conditions must be appended starting with
  // AND, and ReceiptQueryOrder comes last.
  return AnsiString(
             " SELECT A.MB004,PURMA.*, MOCTK.*, A.*, C.MB002 CMB002,  (TK017+TK019)*TK007 FMONEY, MF004 ,MF006  "
             ",CMSME.ME002 AS ME002  ,MOCTK.FLAG FLAG_K  ") +
         (project ? ",CMSNO.NO002 AS CMSNO002  " : "") +
         "FROM $$MOCTK MOCTK  "
         "INNER JOIN $$AJSMB A ON TK001=A.MB002  LEFT  JOIN $$PURMA PURMA ON TK004=MA001  "
         "LEFT  JOIN $$CMSMB C ON TK005=C.MB001  LEFT  JOIN $$CMSME CMSME ON TK037=ME001  "
         "LEFT  JOIN $$CMSMF ON MF001='" +
         LiteralBody(localCurrency) + "'" + (project ? " LEFT JOIN $$CMSNO AS CMSNO ON NO001=TK044 " : "") +
         " WHERE TK025='N' AND TK021='Y' AND A.MB020='4' ";
}

AnsiString ReceiptQueryOrder() { return " ORDER BY TK001, TK002 "; }

// The cost version sits inside a literal of the text, quotes doubled.
AnsiString SqlSelectMOCTL(SqlDialect dialect, const AnsiString& costVersion, Edition edition) {
  const AnsiString columns =
      edition == Edition::Bde ? " SELECT  TL007,TL031,LA007  " : " SELECT  TL007,TL031,LA007 ,TL042  ";
  if (dialect == SqlDialect::Oracle) {
    // Same columns, join and parameters as the SQL Server form, with Oracle
    // outer joins on CSTLA.
    return columns +
           "FROM $$MOCTK MOCTK, $$MOCTL MOCTL, $$CSTLA CSTLA  "
           "WHERE TK001=TL001 AND TK002=TL002 AND LA002(+)=TL004 AND LA003(+)=SUBSTR(TK003,1,6) AND "
           "LA001(+)='" +
           LiteralBody(costVersion) + "' " +
           " AND NVL(TK001,CHR(3))=NVL(:TK001,CHR(3)) AND  NVL(TK002,CHR(3))=NVL(:TK002,CHR(3)) " +
           " ORDER BY TK001, TK002 ";
  }
  // The conditions on CSTLA belong in the ON clause: in WHERE they would discard lines without a
  // cost row, which now come back with a NULL LA007. A TK003 of 20240315 looks for LA003 202403. A
  // receipt with no MOCTL lines returns nothing.
  return columns +
         "FROM $$MOCTK MOCTK  INNER JOIN  $$MOCTL AS MOCTL ON TK001=TL001 "
         "AND TK002=TL002  LEFT  JOIN  $$CSTLA AS CSTLA ON LA002=TL004 AND LA003=SUBSTRING(TK003,1,6) AND "
         "LA001='" +
         LiteralBody(costVersion) + "' " + " WHERE TK001=:TK001 AND TK002=:TK002 " + " ORDER BY TK001, TK002 ";
}

AnsiString SqlSelectAJSTA(SqlDialect dialect) {
  if (dialect == SqlDialect::Oracle)
    return " SELECT TA007  FROM $$AJSTA AJSTA  WHERE NVL(TA001,CHR(3))=NVL(:TA001,CHR(3)) AND  "
           "NVL(TA002,CHR(3))=NVL(:TA002,CHR(3)) FOR UPDATE ";
  // HOLDLOCK keeps the key range locked even when no header is found, so a second session cannot
  // insert the same voucher in between.
  return " SELECT TA007  FROM $$AJSTA AJSTA WITH (UPDLOCK, HOLDLOCK) WHERE TA001=:TA001 AND TA002=:TA002 ";
}

// A candidate must agree in voucher, TB004, TB005, TB013 and TB014. TB004 is compared without NVL
// in the Oracle form too: it is the number 1 or -1 that SqlVoucherFigures sums as debit or credit.
AnsiString SqlSelectAJSTB(SqlDialect dialect, Edition edition) {
  const AnsiString head = " SELECT " + AnsiString(MergeCandidateColumns(edition));
  if (dialect == SqlDialect::Oracle)
    return head +
           "  FROM $$AJSTB AJSTB  WHERE NVL(TB001,CHR(3))=NVL(:TB001,CHR(3)) AND  "
           "NVL(TB002,CHR(3))=NVL(:TB002,CHR(3)) AND  TB004=:TB004 AND  NVL(TB005,CHR(3))=NVL(:TB005,CHR(3)) AND  "
           "NVL(TB013,CHR(3))=NVL(:TB013,CHR(3)) AND  NVL(TB014,CHR(3))=NVL(:TB014,CHR(3)) ";
  return head +
         "  FROM $$AJSTB AJSTB  WHERE TB001=:TB001 AND TB002=:TB002 AND TB004=:TB004 AND  "
         "TB005=:TB005 AND TB013=:TB013 AND TB014=:TB014 ";
}

AnsiString SqlSelectOwnAJSTB(SqlDialect dialect, Edition edition) {
  // Appending works because both forms of SqlSelectAJSTB end in their WHERE clause with a trailing
  // space. It adds no marker, so the same six parameters serve. A temporary number such as AABA is
  // greater than 'A', a final one such as 0010 is not.
  return SqlSelectAJSTB(dialect, edition) + "AND TB003>'A' ";
}

AnsiString SqlCountAJSTB() { return " SELECT COUNT(*) N FROM $$AJSTB AJSTB  WHERE TB001=:TB001 AND TB002=:TB002 "; }

AnsiString SqlInsertAJSLA() {
  // LA006 and LA007 are fixed in the text, which leaves five markers to bind. kLogInsertAJSLA
  // repeats both literals and has to change with them.
  return " INSERT INTO $$AJSLA(LA001, LA002, LA003, LA004, LA005, LA006, LA007)  VALUES(:LA001, :LA002, :LA003, "
         ":LA004, :LA005, '****', '********************') ";
}

AnsiString SqlInsertAJSTA() {
  return " INSERT INTO $$AJSTA(TA001, TA002, TA003, TA004, TA005, TA006, TA007, TA008, TA009, TA010, TA011, TA012, "
         "TA013, TA014, TA015, TA016,TA017) VALUES(:TA001, :TA002, :TA003, :TA004, :TA005, :TA006, :TA007, :TA008, "
         ":TA009, :TA010, :TA011, :TA012, :TA013, :TA014, :TA015, :TA016,:TA017)";
}

AnsiString SqlInsertAJSTB(Edition edition) {
  // This form has 21 markers and the other one 23, with TB032 and TB034 last, so the parameter
  // array must be sized for the same edition.
  if (edition == Edition::Bde)
    return " INSERT INTO $$AJSTB(TB001, TB002, TB003, TB004, TB005, TB006, TB007, TB008, TB009, TB010, TB011, "
           "TB012, TB013, TB014, TB015, TB016, TB017, TB018, TB019, TB020,TB021) VALUES(:TB001, :TB002, :TB003, "
           ":TB004, :TB005, :TB006, :TB007, :TB008, :TB009, :TB010, :TB011, :TB012, :TB013, :TB014, :TB015, :TB016, "
           ":TB017, :TB018, :TB019, :TB020, :TB021)";
  return " INSERT INTO $$AJSTB(TB001, TB002, TB003, TB004, TB005, TB006, TB007, TB008, TB009, TB010, TB011, TB012, "
         "TB013, TB014, TB015, TB016, TB017, TB018, TB019, TB020,TB021,TB032,TB034) VALUES(:TB001, :TB002, :TB003, "
         ":TB004, :TB005, :TB006, :TB007, :TB008, :TB009, :TB010, :TB011, :TB012, :TB013, :TB014, :TB015, :TB016, "
         ":TB017, :TB018, :TB019, :TB020, :TB021,:TB032,:TB034)";
}

AnsiString SqlUpdateAJSTA() {
  // Markers follow the text, not the column numbers: the three new totals come first and the key
  // TA001, TA002 last.
  return " UPDATE $$AJSTA SET TA007=:TA007, TA008=:TA008, TA009=:TA009  WHERE TA001=:TA001 AND TA002=:TA002 ";
}

// Overwrites TB007 and TB017 instead of adding to them, so for a merge the bound values must
// already include what the line held.
AnsiString SqlUpdateAJSTB(SqlDialect dialect) {
  if (dialect == SqlDialect::Oracle)
    return " UPDATE $$AJSTB SET TB007=:TB007 ,TB017=:TB017 WHERE NVL(TB001,CHR(3))=NVL(:TB001,CHR(3)) AND  "
           "NVL(TB002,CHR(3))=NVL(:TB002,CHR(3)) AND  NVL(TB003,CHR(3))=NVL(:TB003,CHR(3)) ";
  return " UPDATE $$AJSTB SET TB007=:TB007 ,TB017=:TB017 WHERE TB001=:TB001 AND TB002=:TB002 AND TB003=:TB003 ";
}

// Setting TK025 to 'Y' removes the receipt from ReceiptQueryHead's result. It also makes
// SqlFlagCheck find nothing, so that check has to run before this update.
AnsiString SqlUpdateMOCTK(SqlDialect dialect) {
  if (dialect == SqlDialect::Oracle)
    return " UPDATE $$MOCTK SET TK025='Y'  WHERE NVL(TK001,CHR(3))=NVL(:TK001,CHR(3)) AND  "
           "NVL(TK002,CHR(3))=NVL(:TK002,CHR(3)) ";
  return " UPDATE $$MOCTK SET TK025='Y'  WHERE TK001=:TK001 AND TK002=:TK002 ";
}

// Returns a row only while the receipt is still unposted and unchanged: if it was read with FLAG 3
// and now holds 4, the result is empty. The row found stays locked until the transaction ends. The
// SQL Server form converts only the column, so :FLAG must not be bound as NULL.
AnsiString SqlFlagCheck(SqlDialect dialect) {
  if (dialect == SqlDialect::Oracle)
    return " SELECT TK001 FROM $$MOCTK  WHERE NVL(TK001,CHR(3))=NVL(:TK001,CHR(3)) AND  "
           "NVL(TK002,CHR(3))=NVL(:TK002,CHR(3)) AND  NVL(FLAG,0)=NVL(:FLAG,0) AND TK025='N' FOR UPDATE ";
  // A NULL change count reads as 0 here as in the receipt query, or a receipt
  // that no program ever counted would fail the check on every run.
  return " SELECT TK001 FROM $$MOCTK WITH (UPDLOCK, HOLDLOCK) WHERE TK001=:TK001 AND TK002=:TK002 AND "
         "COALESCE(FLAG,0)=:FLAG AND TK025='N' ";
}

AnsiString SqlGatheringReceipts() {
  // Without the IS NULL test a NULL MB004 would be left out, since NULL <> '1' is not true. The
  // parentheses keep the OR apart from conditions appended later.
  return " SELECT COUNT(*) N FROM $$MOCTK MOCTK INNER JOIN $$AJSMB A ON TK001=A.MB002 "
         " WHERE TK025='N' AND TK021='Y' AND A.MB020='4' AND (A.MB004 IS NULL OR A.MB004<>'1') ";
}

AnsiString SqlSelectACPMA() { return " SELECT MA004 FROM $$ACPMA "; }

AnsiString SqlAccountList() { return "select MA001,MA024 from $$ACTMA "; }

AnsiString SqlSelectTB003() {
  // Within equal TB013 and TB014, debit lines (1) come before credit lines (-1), and the temporary
  // number settles ties in the order the numbers were given out.
  return " SELECT TB003  FROM $$AJSTB AJSTB  WHERE TB001=:TB001 AND TB002=:TB002 AND TB003>'A'  "
         "ORDER BY TB013, TB014, TB004 DESC, TB003 ";
}

AnsiString SqlUpdateTB003() {
  // TB003A is the new number and is bound first, TB003B the old one and is bound last. Digits and
  // letters never coincide, so a final number cannot hit a line still waiting for its own.
  return "UPDATE $$AJSTB SET TB003=:TB003A WHERE TB001=:TB001 AND TB002=:TB002 AND TB003=:TB003B ";
}

AnsiString SqlHighestFinalLineNo() {
  return " SELECT MAX(TB003) TB003  FROM $$AJSTB AJSTB  WHERE TB001=:TB001 AND TB002=:TB002 AND TB003<'A' ";
}

AnsiString SqlVoucherFigures() {
  // SUM over no lines gives NULL, not 0, so DEBIT or CREDIT is NULL when that side has no line,
  // while LINES is then still a number. A missing header returns no row.
  return " SELECT TA007, TA008, TA009,"
         " (SELECT COUNT(*) FROM $$AJSTB AJSTB WHERE TB001=TA001 AND TB002=TA002) LINES,"
         " (SELECT SUM(TB007) FROM $$AJSTB AJSTB WHERE TB001=TA001 AND TB002=TA002 AND TB004=1) DEBIT,"
         " (SELECT SUM(TB007) FROM $$AJSTB AJSTB WHERE TB001=TA001 AND TB002=TA002 AND TB004=-1) CREDIT"
         " FROM $$AJSTA AJSTA WHERE TA001=:TA001 AND TA002=:TA002 ";
}

AnsiString SqlLoggedVoucherType(SqlDialect dialect) {
  // The Oracle text holds no lock of its own and can be reused; the SQL Server text has to be
  // repeated without hints, or this read would lock the log.
  if (dialect == SqlDialect::Oracle) return SqlHighestLoggedNumber(dialect);
  return " SELECT MAX(LA002) LA002  FROM $$AJSLA WHERE LA001=:LA001 ";
}

// For Oracle only, as SQL Server has no LOCK TABLE statement. The lock lasts until commit or
// rollback.
AnsiString SqlLockNumberLog() { return " LOCK TABLE $$AJSLA IN SHARE ROW EXCLUSIVE MODE "; }

}  // namespace orv::kpvx42
