// The voucher-draft job end to end: KPVX42S.so loaded through its export,
// run on an embedded company database, vouchers read back from the tables.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "orvane/platform/Automation.h"
#include "orvane/platform/HostEvents.h"
#include "orvane/platform/HostFolder.h"
#include "orvane/platform/Library.h"
#include "orvane/platform/Text.h"
#include "orvane/platform/Variant.h"
#include "orvane/plugin/DLLBaseSvrCtrller.h"
#include "tests/job/PluginRun.h"
#include "tests/support/Installation.h"

namespace orv {
namespace {

namespace fs = std::filesystem;
using test::BuildDir;
using test::BuildLibrary;
using test::Installation;
using test::Rows;
using test::RunResult;

// The plug-in, loaded once for the whole test program, as the batch server does.
TControllerFactory Export() {
  static TControllerFactory get = test::PluginExport(test::BuildLibrary("KPVX42S"));
  return get;
}

// The job's run options, elements 0 to 8.
struct JobOptions {
  Variant receiptTypes;
  Variant receiptNos;
  Variant receiptDates;
  Variant dateSource = Variant::ArrayOf({Variant("0")});
  Variant voucherType = Variant("JV");
  Variant voucherDate = Variant("20261231");
  Variant ta017 = Variant("T17");
  bool eightElements = false;  // drop element 8
};

// Master data shared by the cases: currency, period, accounts, one voucher
// category for receipt type 5901, settings rows.
void SeedCompany(const Installation& inst) {
  inst.Exec(
      "INSERT INTO ADMMF (MF001, MF004) VALUES ('U1', 'G1');"
      "INSERT INTO CMSMF (MF001, MF004, MF006) VALUES ('NTD', 2, 2);"
      "INSERT INTO ACTMH (MH001, MH002, MH004) VALUES ('2026', '11', '20261130');"
      "INSERT INTO AJSMA (MA004) VALUES ('N');"
      "INSERT INTO CSTMA (MA013) VALUES ('V1');"
      "INSERT INTO ACPMA (MA004) VALUES ('1148');"
      "INSERT INTO ACTMA (MA001, MA009, MA012, MA014, MA024, MA031, MA039, MA040, MA041, MA045) VALUES "
      "('1401', 'N', '0', '0', 'C01', 'N', 'N', 'N', 'N', 'N'),"
      "('2141', 'N', '0', '0', 'P01', 'N', 'N', 'N', 'N', 'N'),"
      "('1147', 'N', '0', '0', 'T01', 'N', 'N', 'N', 'N', 'N'),"
      "('1148', 'N', '0', '0', 'T02', 'N', 'N', 'N', 'N', 'N'),"
      "('5121', 'N', '0', '0', 'D01', 'N', 'N', 'N', 'N', 'N');"
      "INSERT INTO AJSMB (MB001, MB002, MB003, MB006, MB012, MB013, MB017, MB018, MB020, MB022, MB034, MB035, "
      "MB036) VALUES ('M1', '5901', 'SUB', '1401', '2141', '1147', '5121', '100000', '4', '120000', '0', '0', '0');");
}

class Kpvx42Job : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(Export(), nullptr) << "cannot load " << BuildLibrary("KPVX42S").string();
    const fs::path brivo = BuildLibrary("BrivoS");
    inst.SetRegistryValue("HKEY_CLASSES_ROOT\\BrivoS.Class1\\InprocServer32", "", brivo.string());
    SetSysValue("SYS003", "NTD");
    SetSysValue("SYS014", "0");
    SetSysValue("SYS020", "2026");
    SetSysValue("SYS018", "11");
    SetSysValue("Sys001", "1");
    SetSysValue("Sys002", "/");
    SeedCompany(inst);
  }

  // System values answered by the Brivo backend for every company.
  void SetSysValue(const std::string& key, const std::string& value) {
    sysValues_[key] = value;
    std::ofstream out(inst.Dir() / "BrivoS.ini", std::ios::trunc);
    out << "[SysInfo]\r\n";
    for (const auto& [k, v] : sysValues_) out << k << "=" << v << "\r\n";
  }

  // A confirmed, unposted receipt with FLAG 1.
  void AddReceipt(const std::string& type, const std::string& no, double tk030, double tk031,
                  const std::string& date = "20261201", const std::string& extraColumns = "",
                  const std::string& extraValues = "") {
    std::ostringstream sql;
    sql << "INSERT INTO MOCTK (TK001, TK002, TK003, TK004, TK006, TK007, TK021, TK025, TK030, TK031, FLAG"
        << extraColumns << ") VALUES (" << Lit(type) << ", " << Lit(no) << ", " << Lit(date)
        << ", 'V1', 'NTD', 1, 'Y', 'N', " << tk030 << ", " << tk031 << ", 1" << extraValues << ")";
    inst.Exec(sql.str());
  }
  void AddLine(const std::string& type, const std::string& no, const std::string& seq, const std::string& item,
               double qty, double amount) {
    std::ostringstream sql;
    sql << "INSERT INTO MOCTL (TL001, TL002, TL003, TL004, TL007, TL031) VALUES (" << Lit(type) << ", " << Lit(no)
        << ", " << Lit(seq) << ", " << Lit(item) << ", " << qty << ", " << amount << ")";
    inst.Exec(sql.str());
  }
  static std::string Lit(const std::string& s) {
    std::string out = "'";
    for (char c : s) out += c == '\'' ? std::string("''") : std::string(1, c);
    return out + "'";
  }

  // One run on a new controller, released afterwards; or on `reused`, which
  // keeps its data module for the next run.
  // `sink`: the host's event sink (run parameter 6), when given.
  RunResult Run(const JobOptions& o = JobOptions(), TDLLBaseSvrController* reused = nullptr,
                const Variant& sink = Variant()) {
    std::vector<Variant> options = {Variant(""), o.receiptTypes, o.receiptNos,  o.receiptDates,
                                    Variant(""), o.dateSource,   o.voucherType, o.voucherDate};
    if (!o.eightElements) options.push_back(o.ta017);
    std::vector<Variant> params = {Variant("Q1"),           Variant(inst.Company()),
                                   Variant("U1"),           Variant::ArrayOf(options),
                                   Variant(inst.Company()), Variant("T1")};
    if (sink.IsObject()) params.push_back(sink);
    return test::RunOnce(Export(), Variant::ArrayOf(params), reused);
  }

  // The run log of the last run (queue Q1, run tag T1).
  std::string RunLog() const {
    std::ifstream in(inst.LogDir() / "Q1T1.htm", std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }

  // Lines of a voucher in line-number order: TB003, TB004, TB005, TB007.
  struct Line {
    std::string no;
    int side;
    std::string account;
    double amount;
  };
  std::vector<Line> Lines(const std::string& type = "JV", const std::string& no = "0001") {
    std::vector<Line> out;
    for (const auto& row : inst.Query("SELECT TB003, TB004, TB005, TB007 FROM AJSTB WHERE TB001=" + Lit(type) +
                                      " AND TB002=" + Lit(no) + " ORDER BY TB003"))
      out.push_back(
          {row[0].value_or(""), std::stoi(row[1].value_or("0")), row[2].value_or(""), std::stod(row[3].value_or("0"))});
    return out;
  }
  double Number(const std::string& sql) { return std::stod(inst.QueryValue(sql).value_or("nan")); }

  static std::string Summary(int commits, int rollbacks) {
    return "Commits: " + std::to_string(commits) + " Records, RollBacks: " + std::to_string(rollbacks) + " Records; ";
  }

  // What a committed receipt row leaves: its log row, posting mark and FLAG advanced.
  void ExpectPosted(const std::string& type, const std::string& no, int logRows = 1) {
    SCOPED_TRACE(type + "-" + no);
    EXPECT_EQ(inst.QueryValue("SELECT TK025 FROM MOCTK WHERE TK001=" + Lit(type) + " AND TK002=" + Lit(no)), "Y");
    EXPECT_EQ(inst.QueryValue("SELECT FLAG FROM MOCTK WHERE TK001=" + Lit(type) + " AND TK002=" + Lit(no)), "2");
    EXPECT_EQ(inst.QueryValue("SELECT COUNT(*) FROM AJSLA WHERE LA003=" + Lit(type) + " AND LA004=" + Lit(no)),
              std::to_string(logRows));
  }
  // What a rolled-back or skipped receipt leaves: nothing.
  void ExpectUntouched(const std::string& type, const std::string& no) {
    SCOPED_TRACE(type + "-" + no);
    EXPECT_EQ(inst.QueryValue("SELECT TK025 FROM MOCTK WHERE TK001=" + Lit(type) + " AND TK002=" + Lit(no)), "N");
    EXPECT_EQ(inst.QueryValue("SELECT COUNT(*) FROM AJSLA WHERE LA003=" + Lit(type) + " AND LA004=" + Lit(no)), "0");
    EXPECT_EQ(inst.QueryValue("SELECT COUNT(*) FROM AJSTB WHERE TB013=" + Lit(type) + " AND TB014=" + Lit(no)), "0");
  }
  void ExpectBalanced(const std::string& type = "JV", const std::string& no = "0001") {
    double debit = 0, credit = 0;
    for (const Line& l : Lines(type, no)) (l.side == 1 ? debit : credit) += l.amount;
    EXPECT_NEAR(debit, credit, 1e-9) << "voucher " << type << "-" << no;
  }

  Installation inst;

 private:
  std::map<std::string, std::string> sysValues_;
};

TEST_F(Kpvx42Job, ReceiptWithAndWithoutTaxAccount) {
  struct Case {
    const char* name;
    const char* mb013;
    std::vector<Line> lines;
    double total;
  };
  const Case kCases[] = {
      {"tax account set", "1147", {{"0010", 1, "1401", 117}, {"0020", -1, "2141", 100}, {"0030", -1, "1147", 17}}, 117},
      {"no tax account", "", {{"0010", 1, "1401", 100}, {"0020", -1, "2141", 100}}, 100},
      // Lines 2 and 3 on one account stay two lines.
      {"tax on the cost account",
       "2141",
       {{"0010", 1, "1401", 117}, {"0020", -1, "2141", 100}, {"0030", -1, "2141", 17}},
       117},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    inst.Exec("DELETE FROM MOCTK; DELETE FROM AJSTA; DELETE FROM AJSTB; DELETE FROM AJSLA;");
    inst.Exec(std::string("UPDATE AJSMB SET MB013='") + c.mb013 + "'");
    AddReceipt("5901", "R1", 100, 17);
    RunResult r = Run();
    ASSERT_FALSE(r.raised) << r.error;
    EXPECT_NE(r.text.find(Summary(1, 0)), std::string::npos) << r.text;
    std::vector<Line> lines = Lines();
    ASSERT_EQ(lines.size(), c.lines.size());
    for (size_t i = 0; i < lines.size(); ++i) {
      EXPECT_EQ(lines[i].no, c.lines[i].no);
      EXPECT_EQ(lines[i].side, c.lines[i].side);
      EXPECT_EQ(lines[i].account, c.lines[i].account);
      EXPECT_DOUBLE_EQ(lines[i].amount, c.lines[i].amount);
    }
    for (const char* column : {"TA007", "TA008", "TA009"})
      EXPECT_DOUBLE_EQ(Number(std::string("SELECT ") + column + " FROM AJSTA WHERE TA001='JV' AND TA002='0001'"),
                       c.total);
    ExpectPosted("5901", "R1");
    ExpectBalanced();
  }
}

TEST_F(Kpvx42Job, LineAccountsFromVendorAndPayablesSettings) {
  inst.Exec(
      "INSERT INTO PURMA (MA001, MA002, MA041, MA042) VALUES ('V1', 'Vendor One', '1402', '2142');"
      "INSERT INTO ACTMA (MA001, MA012, MA014) VALUES ('1402', '0', '0'), ('2142', '0', '0');"
      "UPDATE AJSMB SET MB018='100000', MB022='600000'");
  struct Case {
    const char* mb034;
    const char* mb035;
    const char* mb036;
    const char* receiptAccount;  // line 1
    const char* costAccount;     // line 2
    const char* taxAccount;      // line 3
  };
  const Case kCases[] = {
      {"0", "0", "0", "1401", "2141", "1147"}, {"1", "0", "0", "1402", "2141", "1147"},  // the vendor's receipt account
      {"0", "1", "0", "1401", "2142", "1147"},                                           // the vendor's cost account
      {"0", "0", "1", "1401", "2141", "1148"},  // the payables settings' tax account
      {"1", "1", "1", "1402", "2142", "1148"}, {"2", "Y", " 1", "1401", "2141", "1147"},  // only "1" switches
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.mb034) + c.mb035 + c.mb036);
    inst.Exec("DELETE FROM MOCTK; DELETE FROM AJSTA; DELETE FROM AJSTB; DELETE FROM AJSLA;");
    inst.Exec(std::string("UPDATE AJSMB SET MB034='") + c.mb034 + "', MB035='" + c.mb035 + "', MB036='" + c.mb036 +
              "'");
    AddReceipt("5901", "R1", 100, 17);
    ASSERT_FALSE(Run().raised);
    // Line 1 carries the first summary, lines 2 and 3 the second.
    const Rows expected = {{"0010", "1", c.receiptAccount, "5901-R1"},
                           {"0020", "-1", c.costAccount, "Vendor One"},
                           {"0030", "-1", c.taxAccount, "Vendor One"}};
    EXPECT_EQ(inst.Query("SELECT TB003, TB004, TB005, TB010 FROM AJSTB ORDER BY TB003"), expected);
    ExpectPosted("5901", "R1");
  }
}

TEST_F(Kpvx42Job, SummariesFromTheReceiptAndItsJoinedRows) {
  inst.Exec(
      "INSERT INTO PURMA (MA001, MA002) VALUES ('V1', 'Vendor One');"
      "INSERT INTO CMSMB (MB001, MB002) VALUES ('F1', 'Factory One');"
      "INSERT INTO CMSNO (NO001, NO002) VALUES ('P9', 'Project Nine');"
      "UPDATE AJSMB SET MB013=''");
  struct Case {
    const char* mb018;
    const char* mb022;
    const char* tk003;
    const char* summaryA;  // TB010 of line 1
    const char* summaryB;  // TB010 of line 2
  };
  const Case kCases[] = {
      {"120000", "000000", "20261201", "5901-R1 2026/12/01", ""},
      {"120000", "", "20261301", "5901-R1", ""},  // not a date: no date piece
      {"346890", "9", "20261201", "Factory One T9 Vendor One T13 Project Nine", "Project Nine"},
      {"057", "21", "20261201", "", "2026/12/01 5901-R1"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.mb018) + "/" + c.mb022);
    inst.Exec("DELETE FROM MOCTK; DELETE FROM AJSTA; DELETE FROM AJSTB; DELETE FROM AJSLA;");
    inst.Exec(std::string("UPDATE AJSMB SET MB018='") + c.mb018 + "', MB022='" + c.mb022 + "'");
    AddReceipt("5901", "R1", 100, 0, c.tk003, ", TK005, TK009, TK013, TK044", ", 'F1', 'T9', 'T13', 'P9'");
    ASSERT_FALSE(Run().raised);
    const Rows expected = {{"0010", c.summaryA}, {"0020", c.summaryB}};
    EXPECT_EQ(inst.Query("SELECT TB003, TB010 FROM AJSTB ORDER BY TB003"), expected);
  }
}

TEST_F(Kpvx42Job, NewHeaderCarriesTheRowValues) {
  AddReceipt("5901", "R1", 100, 17);
  ASSERT_FALSE(Run().raised);
  Rows header = inst.Query(
      "SELECT TA004, TA005, TA006, TA010, TA014, TA015, TA016, TA017, length(TA003), COMPANY, CREATOR, FLAG "
      "FROM AJSTA");
  ASSERT_EQ(header.size(), 1u);
  const Rows expected = {{"SUB", "", "20261231", "5901-R1", "N", "M1", "4", "T17", "5", "DEMO", "U1", "1"}};
  EXPECT_EQ(header, expected);
  Rows log = inst.Query("SELECT LA001, LA002, LA003, LA004, LA005, LA006, LA007 FROM AJSLA");
  const Rows expectedLog = {{"JV", "0001", "5901", "R1", "20261201", "****", "********************"}};
  EXPECT_EQ(log, expectedLog);
}

TEST_F(Kpvx42Job, ReturnTurnsTheSidesAround) {
  AddReceipt("5901", "R1", -100, -17);
  ASSERT_FALSE(Run().raised);
  // Debit lines are numbered first: the cost and the tax, then the receipt amount.
  std::vector<Line> lines = Lines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].no, "0010");
  EXPECT_EQ(lines[0].side, 1);
  EXPECT_EQ(lines[0].account, "2141");
  EXPECT_DOUBLE_EQ(lines[0].amount, 100);
  EXPECT_EQ(lines[1].no, "0020");
  EXPECT_EQ(lines[1].side, 1);
  EXPECT_EQ(lines[1].account, "1147");
  EXPECT_DOUBLE_EQ(lines[1].amount, 17);
  EXPECT_EQ(lines[2].no, "0030");
  EXPECT_EQ(lines[2].side, -1);
  EXPECT_EQ(lines[2].account, "1401");
  EXPECT_DOUBLE_EQ(lines[2].amount, 117);
  EXPECT_DOUBLE_EQ(Number("SELECT TA007 FROM AJSTA"), -117);
  ExpectPosted("5901", "R1");
  ExpectBalanced();
}

TEST_F(Kpvx42Job, ZeroAmountStillWritesBothLines) {
  AddReceipt("5901", "R1", 0, 0);
  ASSERT_FALSE(Run().raised);
  std::vector<Line> lines = Lines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].side, 1);
  EXPECT_DOUBLE_EQ(lines[0].amount, 0);
  EXPECT_EQ(lines[1].side, -1);
  EXPECT_DOUBLE_EQ(lines[1].amount, 0);
  EXPECT_DOUBLE_EQ(Number("SELECT TA007 FROM AJSTA"), 0);
  ExpectPosted("5901", "R1");
}

TEST_F(Kpvx42Job, StandardCostingWithPriceDifference) {
  SetSysValue("SYS014", "1");
  inst.Exec(
      "INSERT INTO CSTLA (LA001, LA002, LA003, LA007) VALUES ('V1', 'I1', '202612', 6), "
      "('V1', 'I2', '202612', 4.5), ('V2', 'I1', '202612', 100), ('V1', 'I1', '202611', 100)");
  AddReceipt("5901", "R1", 100, 0);
  AddLine("5901", "R1", "0001", "I1", 10, 50);  // standard 60
  AddLine("5901", "R1", "0002", "I2", 10, 50);  // standard 45
  RunResult r = Run();
  ASSERT_FALSE(r.raised) << r.error;
  std::vector<Line> lines = Lines();
  ASSERT_EQ(lines.size(), 3u);
  // Line 1 debit 100, line 4 (price difference) debit 5, line 2 credits the standard cost 105.
  EXPECT_EQ(lines[0].account, "1401");
  EXPECT_DOUBLE_EQ(lines[0].amount, 100);
  EXPECT_EQ(lines[1].account, "5121");
  EXPECT_EQ(lines[1].side, 1);
  EXPECT_DOUBLE_EQ(lines[1].amount, 5);
  EXPECT_EQ(lines[2].account, "2141");
  EXPECT_EQ(lines[2].side, -1);
  EXPECT_DOUBLE_EQ(lines[2].amount, 105);
  EXPECT_DOUBLE_EQ(Number("SELECT TA007 FROM AJSTA"), 105);
  ExpectBalanced();
  ExpectPosted("5901", "R1");
}

TEST_F(Kpvx42Job, PriceDifferenceThatRoundsToZeroWritesNoLine) {
  SetSysValue("SYS014", "1");
  inst.Exec(
      "INSERT INTO CSTLA (LA001, LA002, LA003, LA007) VALUES ('V1', 'I1', '202612', 5.03), "
      "('V1', 'I2', '202612', 4.98)");
  struct Case {
    const char* mf006;
    double difference;  // 0: no price-difference line
  };
  const Case kCases[] = {
      {"0", 0},     // 50.3 - 50 rounds to 0, then 0 + 49.8 - 50 rounds to 0
      {"NULL", 0},  // no decimal count: 0 decimals
      {"2", 0.1},   // 0.3, then 0.3 + 49.8 - 50 = 0.1
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.mf006);
    inst.Exec("DELETE FROM MOCTK; DELETE FROM MOCTL; DELETE FROM AJSTA; DELETE FROM AJSTB; DELETE FROM AJSLA;");
    inst.Exec(std::string("UPDATE CMSMF SET MF006=") + c.mf006);
    AddReceipt("5901", "R1", 100, 0);
    AddLine("5901", "R1", "0001", "I1", 10, 50);
    AddLine("5901", "R1", "0002", "I2", 10, 50);
    ASSERT_FALSE(Run().raised);
    std::vector<Line> lines = Lines();
    ASSERT_EQ(lines.size(), c.difference == 0 ? 2u : 3u);
    EXPECT_EQ(lines.back().account, "2141");
    EXPECT_NEAR(lines.back().amount, 100.1, 1e-9);  // the unrounded standard cost
    if (c.difference != 0) {
      EXPECT_EQ(lines[1].account, "5121");
      EXPECT_EQ(lines[1].side, 1);
      EXPECT_NEAR(lines[1].amount, c.difference, 1e-9);
      EXPECT_NEAR(Number("SELECT TA007 FROM AJSTA"), 100 + c.difference, 1e-9);
      ExpectBalanced();
    }
  }
}

TEST_F(Kpvx42Job, PriceDifferenceOnTheReceiptAccountMergesIntoLineOne) {
  SetSysValue("SYS014", "1");
  inst.Exec(
      "INSERT INTO CSTLA (LA001, LA002, LA003, LA007) VALUES ('V1', 'I1', '202612', 6), "
      "('V1', 'I2', '202612', 4.5)");
  struct Case {
    const char* name;
    double tl031;  // of the second line
    size_t lines;
    double first;
  };
  const Case kCases[] = {
      {"debit difference merges", 50, 2, 105},        // difference +5 on the debit side
      {"credit difference stays apart", 60, 3, 110},  // difference -5: other side
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    inst.Exec("DELETE FROM MOCTK; DELETE FROM MOCTL; DELETE FROM AJSTA; DELETE FROM AJSTB; DELETE FROM AJSLA;");
    inst.Exec("UPDATE AJSMB SET MB017='1401'");
    AddReceipt("5901", "R1", 50 + c.tl031, 0);
    AddLine("5901", "R1", "0001", "I1", 10, 50);
    AddLine("5901", "R1", "0002", "I2", 10, c.tl031);
    ASSERT_FALSE(Run().raised);
    std::vector<Line> lines = Lines();
    ASSERT_EQ(lines.size(), c.lines);
    EXPECT_EQ(lines[0].no, "0010");
    EXPECT_EQ(lines[0].account, "1401");
    EXPECT_DOUBLE_EQ(lines[0].amount, c.first);
    EXPECT_DOUBLE_EQ(Number("SELECT TB017 FROM AJSTB WHERE TB003='0010'"), c.first);
    ExpectBalanced();
  }
}

TEST_F(Kpvx42Job, SecondCategoryRowOfOneReceiptIsRolledBack) {
  inst.Exec(
      "INSERT INTO AJSMB (MB001, MB002, MB003, MB006, MB012, MB013, MB017, MB018, MB020, MB022) "
      "VALUES ('M2', '5901', 'SUB', '1402', '2142', '', '', '100000', '4', '100000')");
  AddReceipt("5901", "R1", 100, 17);
  RunResult r = Run();
  ASSERT_FALSE(r.raised) << r.error;
  // Both rows go to voucher 0001; the change check rolls the second back, uncounted.
  EXPECT_NE(r.text.find(Summary(1, 0)), std::string::npos) << r.text;
  const std::string log = RunLog();
  const std::string logged = "LA001='JV', LA002='0001', LA003='5901', LA004='R1'";
  ASSERT_NE(log.find(logged), std::string::npos);
  EXPECT_NE(log.find(logged, log.find(logged) + 1), std::string::npos) << "second row not logged";
  EXPECT_EQ(inst.Count("AJSTA"), 1);
  // The voucher holds the lines of one category only, and its total.
  const std::string first = inst.QueryValue("SELECT TA015 FROM AJSTA").value_or("");
  std::vector<Line> lines = Lines();
  if (first == "M1") {
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(inst.QueryValue("SELECT COUNT(*) FROM AJSTB WHERE TB005 IN ('1402', '2142')"), "0");
    EXPECT_DOUBLE_EQ(Number("SELECT TA007 FROM AJSTA"), 117);
  } else {
    ASSERT_EQ(first, "M2");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(inst.QueryValue("SELECT COUNT(*) FROM AJSTB WHERE TB005 NOT IN ('1402', '2142')"), "0");
    EXPECT_DOUBLE_EQ(Number("SELECT TA007 FROM AJSTA"), 100);
  }
  ExpectPosted("5901", "R1");
  ExpectBalanced();
}

TEST_F(Kpvx42Job, ContinuedVoucherNumbersNewLinesAfterTheCommittedOnes) {
  // Both category rows of one receipt commit: a trigger reopens the receipt
  // after each posting mark, so the change check of the second row passes.
  inst.Exec(
      "UPDATE AJSMB SET MB013='';"
      "CREATE TRIGGER reopen AFTER UPDATE OF TK025 ON MOCTK WHEN NEW.TK025='Y' "
      "BEGIN UPDATE MOCTK SET TK025='N', FLAG=1 WHERE rowid=NEW.rowid; END");
  struct Case {
    const char* name;
    const char* secondDebit;                    // MB006 of the second category
    std::vector<std::pair<int, double>> lines;  // side and amount by line number
    std::vector<const char*> log;               // lines the second row writes into the run log
  };
  const Case kCases[] = {
      {"new lines continue at 30",
       "1402",
       {{1, 100}, {-1, 100}, {1, 100}, {-1, 100}},
       {" UPDATE AJSTA SET TA007=200, TA008=200, TA009=200  WHERE TA001='JV' AND TA002='0001' ",
        " UPDATE AJSTB SET TB003='0030'  WHERE TB001='JV' and TB002='0001' and TB003='AADA'",
        " UPDATE AJSTB SET TB003='0040'  WHERE TB001='JV' and TB002='0001' and TB003='AAEA'"}},
      // Line 1 of the second row merges into line 10, which keeps its number.
      {"merged line keeps its number",
       "1401",
       {{1, 200}, {-1, 100}, {-1, 100}},
       {" UPDATE AJSTB SET TB007=200 ,TB017=200 WHERE TB001='JV' AND TB002='0001' AND TB003='0010' ",
        " UPDATE AJSTB SET TB003='0030'  WHERE TB001='JV' and TB002='0001' and TB003='AADA'"}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    inst.Exec(
        "DELETE FROM MOCTK; DELETE FROM AJSTA; DELETE FROM AJSTB; DELETE FROM AJSLA; "
        "DELETE FROM AJSMB WHERE MB001='M2';");
    inst.Exec(std::string("INSERT INTO AJSMB (MB001, MB002, MB003, MB006, MB012, MB013, MB017, MB018, MB020, MB022) "
                          "VALUES ('M2', '5901', 'SUB', '") +
              c.secondDebit + "', '2142', '', '', '100000', '4', '100000')");
    AddReceipt("5901", "R1", 100, 0);
    RunResult r = Run();
    ASSERT_FALSE(r.raised) << r.error;
    EXPECT_NE(r.text.find(Summary(2, 0)), std::string::npos) << r.text;
    std::vector<Line> lines = Lines();
    ASSERT_EQ(lines.size(), c.lines.size());
    for (size_t i = 0; i < lines.size(); ++i) {
      EXPECT_EQ(lines[i].no, "00" + std::to_string(10 * (i + 1)));
      EXPECT_EQ(lines[i].side, c.lines[i].first);
      EXPECT_DOUBLE_EQ(lines[i].amount, c.lines[i].second);
    }
    EXPECT_EQ(inst.Count("AJSTA"), 1);
    EXPECT_DOUBLE_EQ(Number("SELECT TA007 FROM AJSTA"), 200);  // the first row's total plus the second's
    EXPECT_DOUBLE_EQ(Number("SELECT TA009 FROM AJSTA"), 200);
    EXPECT_EQ(inst.QueryValue("SELECT COUNT(*) FROM AJSLA WHERE LA001='JV' AND LA002='0001'"), "2");
    ExpectBalanced();
    const std::string log = RunLog();
    for (const char* line : c.log) EXPECT_NE(log.find(line), std::string::npos) << line;
  }
}

TEST_F(Kpvx42Job, ExistingHeaderForANewNumberReceivesTheRow) {
  inst.Exec("INSERT INTO AJSTA (TA001, TA002, TA007, TA008, TA009, TA010) VALUES ('JV', '0001', 50, 40, 30, 'OLD')");
  AddReceipt("5901", "R1", 100, 17);
  ASSERT_FALSE(Run().raised);
  EXPECT_EQ(inst.Count("AJSTA"), 1);
  Rows totals = inst.Query("SELECT TA007, TA008, TA009, TA010 FROM AJSTA");
  const Rows expected = {{"167", "167", "167", "OLD"}};
  EXPECT_EQ(totals, expected);
  EXPECT_EQ(Lines().size(), 3u);
  ExpectPosted("5901", "R1");
}

TEST_F(Kpvx42Job, UnloggedVoucherWithLinesTakesTheNewLinesAfterItsOwn) {
  struct Case {
    std::vector<const char*> existing;  // TB003 of the voucher's lines before the run
    std::vector<const char*> added;     // TB003 of the receipt's three lines
  };
  const Case kCases[] = {
      {{}, {"0010", "0020", "0030"}},
      {{"0010"}, {"0020", "0030", "0040"}},
      {{"0020", "0090", "0010"}, {"0100", "0110", "0120"}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.existing.size());
    inst.Exec("DELETE FROM MOCTK; DELETE FROM AJSTA; DELETE FROM AJSTB; DELETE FROM AJSLA;");
    // A voucher of the next number that the number log does not know.
    inst.Exec("INSERT INTO AJSTA (TA001, TA002, TA007, TA008, TA009) VALUES ('JV', '0001', 50, 50, 50)");
    for (const char* no : c.existing)
      inst.Exec(std::string("INSERT INTO AJSTB (TB001, TB002, TB003, TB004, TB005, TB007, TB013, TB014) VALUES "
                            "('JV', '0001', '") +
                no + "', 1, '1401', 10, 'X', 'X')");
    AddReceipt("5901", "R1", 100, 17);
    AddReceipt("5901", "R2", 10, 0);
    RunResult r = Run();
    ASSERT_FALSE(r.raised) << r.error;
    EXPECT_NE(r.text.find(Summary(2, 0)), std::string::npos) << r.text;
    Rows added = inst.Query("SELECT TB003 FROM AJSTB WHERE TB002='0001' AND TB014='R1' ORDER BY TB003");
    ASSERT_EQ(added.size(), c.added.size());
    for (size_t i = 0; i < added.size(); ++i) EXPECT_EQ(added[i][0], c.added[i]);
    EXPECT_EQ(inst.QueryValue("SELECT COUNT(*) FROM AJSTB WHERE TB002='0001' AND TB014='X'"),
              std::to_string(c.existing.size()));
    EXPECT_DOUBLE_EQ(Number("SELECT TA007 FROM AJSTA WHERE TA002='0001'"), 167);
    // The next receipt's voucher is numbered from 10 as usual.
    EXPECT_EQ(Lines("JV", "0002").front().no, "0010");
    ExpectPosted("5901", "R1");
    ExpectPosted("5901", "R2");
  }
}

TEST_F(Kpvx42Job, ReceiptChangedAfterSelectionLeavesNoTrace) {
  AddReceipt("5901", "R1", 100, 17);
  AddReceipt("5901", "R2", 200, 0);
  // Someone else changes R2 while R1 is posted, after the receipt query ran.
  inst.Exec(
      "CREATE TRIGGER touch_r2 AFTER UPDATE OF TK025 ON MOCTK WHEN NEW.TK002='R1' "
      "BEGIN UPDATE MOCTK SET FLAG=FLAG+1 WHERE TK002='R2'; END");
  RunResult r = Run();
  ASSERT_FALSE(r.raised) << r.error;
  EXPECT_NE(r.text.find(Summary(1, 0)), std::string::npos) << r.text;
  ExpectPosted("5901", "R1");
  ExpectUntouched("5901", "R2");
  EXPECT_EQ(inst.Count("AJSTA"), 1);
  // The next run finds R2 again and posts it under the next number.
  inst.Exec("DROP TRIGGER touch_r2");
  ASSERT_FALSE(Run().raised);
  EXPECT_EQ(inst.QueryValue("SELECT TA002 FROM AJSTA WHERE TA010='5901-R2'"), "0002");
  EXPECT_EQ(inst.QueryValue("SELECT TK025 FROM MOCTK WHERE TK002='R2'"), "Y");
}

TEST_F(Kpvx42Job, FailingStatementRollsTheRowBackAndFreesItsNumber) {
  AddReceipt("5901", "R1", 100, 17);
  AddReceipt("5901", "R2", 50, 0);
  // The header insert of R1 fails after its number log, lines and posting mark ran.
  inst.Exec(
      "CREATE TRIGGER refuse_r1 BEFORE INSERT ON AJSTA WHEN NEW.TA010='5901-R1' "
      "BEGIN SELECT RAISE(ABORT, 'refused'); END");
  RunResult r = Run();
  ASSERT_FALSE(r.raised) << r.error;
  EXPECT_NE(r.text.find(Summary(1, 1)), std::string::npos) << r.text;
  EXPECT_NE(RunLog().find("RollBack !!"), std::string::npos);
  ExpectUntouched("5901", "R1");
  EXPECT_EQ(inst.QueryValue("SELECT FLAG FROM MOCTK WHERE TK002='R1'"), "1");
  // R2 reads the same highest logged number that R1 read.
  ExpectPosted("5901", "R2");
  EXPECT_EQ(inst.QueryValue("SELECT TA002 FROM AJSTA WHERE TA010='5901-R2'"), "0001");
  EXPECT_EQ(inst.Count("AJSTA"), 1);
  EXPECT_EQ(Lines().size(), 2u);
  ExpectBalanced();
}

TEST_F(Kpvx42Job, VoucherNumbersFollowTheLog) {
  struct Case {
    std::vector<const char*> logged;  // LA002 already logged for the type
    const char* next;
  };
  const Case kCases[] = {
      {{}, "0001"},
      {{"0041", "0007"}, "0042"},
      {{"9999"}, "10000"},
      // Past 9999 the text order is not the number order.
      {{"9999", "10000"}, "10001"},
      {{"0005", "9999", "10000", "10009", "123456"}, "123457"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.next);
    inst.Exec("DELETE FROM MOCTK; DELETE FROM AJSTA; DELETE FROM AJSTB; DELETE FROM AJSLA;");
    for (const char* no : c.logged)
      inst.Exec(std::string("INSERT INTO AJSLA (LA001, LA002) VALUES ('JV', '") + no + "')");
    inst.Exec("INSERT INTO AJSLA (LA001, LA002) VALUES ('XX', '5000')");  // another voucher type
    AddReceipt("5901", "R1", 100, 17);
    ASSERT_FALSE(Run().raised);
    EXPECT_EQ(inst.QueryValue("SELECT TA002 FROM AJSTA"), c.next);
    EXPECT_EQ(inst.QueryValue("SELECT COUNT(*) FROM AJSTB WHERE TB002='" + std::string(c.next) + "'"), "3");
  }
}

// Past 9999 the lengths are looked at up to the first one without a number:
// seven digits count only once the run itself has logged a six-digit number.
// A continued row of a receipt logs its number again (and is rolled back).
TEST_F(Kpvx42Job, VoucherNumbersPast9999AcrossReceipts) {
  inst.Exec(
      "INSERT INTO AJSLA (LA001, LA002) VALUES ('JV', '9999'), ('JV', '10009'), ('JV', '99999'), "
      "('JV', '1234567'), ('XX', '9999999')");
  inst.Exec(
      "INSERT INTO AJSMB (MB001, MB002, MB003, MB006, MB012, MB013, MB017, MB018, MB020, MB022) "
      "VALUES ('M2', '5902', 'SUB', '1402', '2142', '', '', '100000', '4', '100000'), "
      "('M3', '5902', 'SUB', '1402', '2142', '', '', '100000', '4', '100000')");
  AddReceipt("5901", "R1", 100, 17);
  AddReceipt("5902", "R2", 10, 0);  // two category rows: the second continues its voucher, rolled back
  AddReceipt("5902", "R3", 20, 0);
  AddReceipt("5902", "R4", 30, 0);
  RunResult r = Run();
  ASSERT_FALSE(r.raised) << r.error;
  EXPECT_EQ(inst.QueryValue("SELECT TA002 FROM AJSTA WHERE TA010='5901-R1'"), "100000");
  EXPECT_EQ(inst.QueryValue("SELECT TA002 FROM AJSTA WHERE TA010='5902-R2'"), "1234568");
  EXPECT_EQ(inst.QueryValue("SELECT TA002 FROM AJSTA WHERE TA010='5902-R3'"), "1234569");
  EXPECT_EQ(inst.QueryValue("SELECT TA002 FROM AJSTA WHERE TA010='5902-R4'"), "1234570");
  EXPECT_EQ(inst.QueryValue("SELECT COUNT(*) FROM AJSLA WHERE LA001='JV' AND LA002='1234568'"), "1");
}

TEST_F(Kpvx42Job, EachReceiptOpensItsOwnVoucher) {
  AddReceipt("5901", "R1", 100, 17);
  AddReceipt("5901", "R2", 10, 0);
  RunResult r = Run();
  EXPECT_NE(r.text.find(Summary(2, 0)), std::string::npos) << r.text;
  EXPECT_EQ(inst.QueryValue("SELECT TA002 FROM AJSTA WHERE TA010='5901-R1'"), "0001");
  EXPECT_EQ(inst.QueryValue("SELECT TA002 FROM AJSTA WHERE TA010='5901-R2'"), "0002");
  EXPECT_EQ(Lines("JV", "0002").size(), 2u);  // no tax: no tax line
  ExpectPosted("5901", "R2");
}

TEST_F(Kpvx42Job, SecondRunOnTheSameDataModuleStartsAfresh) {
  std::unique_ptr<TDLLBaseSvrController> controller(Export()());
  AddReceipt("5901", "R1", 100, 17);
  RunResult first = Run(JobOptions(), controller.get());
  ASSERT_FALSE(first.raised) << first.error;
  EXPECT_NE(first.text.find(Summary(1, 0)), std::string::npos) << first.text;
  // The same receipt key again (reopened) and a new one: each opens a voucher numbered from 10.
  inst.Exec("UPDATE MOCTK SET TK025='N', FLAG=1");
  AddReceipt("5901", "R2", 10, 0);
  inst.Exec("UPDATE CMSMF SET MF004=0");  // read anew by the second run
  inst.Exec(
      "UPDATE ACTMA SET MA031='Y' WHERE MA001='2141'; UPDATE AJSMA SET MA004='Y';"
      "UPDATE MOCTK SET TK006='USD', TK007=3 WHERE TK002='R2'");
  RunResult second = Run(JobOptions(), controller.get());
  ASSERT_FALSE(second.raised) << second.error;
  EXPECT_NE(second.text.find(Summary(2, 0)), std::string::npos) << second.text;
  controller->ReleaseBatch();
  EXPECT_EQ(inst.QueryValue("SELECT group_concat(TA002, ',') FROM (SELECT TA002 FROM AJSTA ORDER BY TA002)"),
            "0001,0002,0003");
  for (const char* no : {"0002", "0003"}) {
    SCOPED_TRACE(no);
    std::vector<Line> lines = Lines("JV", no);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0].no, "0010");
    EXPECT_EQ(lines[1].no, "0020");
    ExpectBalanced("JV", no);
  }
  // 10 / 3 with the decimals and the currency mode of the second run.
  EXPECT_EQ(inst.QueryValue("SELECT TB017 FROM AJSTB WHERE TB002='0003' AND TB005='2141'"), "3");
}

TEST_F(Kpvx42Job, AccountDerivedValuesAndMissingItems) {
  inst.Exec(
      "UPDATE ACTMA SET MA009='Y', MA040='Y', MA045='Y', MA024='C99' WHERE MA001='1401';"  // line 1
      "UPDATE ACTMA SET MA012='', MA039='Y' WHERE MA001='2141';"                           // line 2
      "UPDATE AJSMB SET MB013='9999';"                                                     // line 3: unknown
      "INSERT INTO MSGCHT (TYPE, ID, MSG) VALUES ('B', '200313', 'DEPT?'), ('B', '200314', 'CUST?');");
  AddReceipt("5901", "R1", 100, 17, "20261201", ", TK037, TK044", ", '', 'P9'");
  ASSERT_FALSE(Run().raised);
  Rows lines =
      inst.Query("SELECT TB005, TB006, TB011, TB012, TB015, TB016, TB021, TB032, TB034 FROM AJSTB ORDER BY TB003");
  ASSERT_EQ(lines.size(), 3u);
  // The database stores UTF-8; the job's texts are the built-in defaults here.
  const std::string missing = "科目编号不存在";
  const std::string core1 = "核一空缺";
  const Rows expected = {
      // department required but empty: named in TB034; vendor and project copied
      {"1401", "", "P9", "", "NTD", "1", "C99", "V1", "DEPT?; ; ; ; ; ; "},
      // customer required; MA012 empty asks for the first auxiliary item
      {"2141", "", "", "", "NTD", "1", "P01", "", "; CUST?; ; ; " + core1 + "; ; "},
      // unknown account: every derived value empty, the missing-account text in TB012
      {"9999", "", "", missing, "NTD", "1", "", "", ""},
  };
  EXPECT_EQ(lines, expected);
}

TEST_F(Kpvx42Job, MissingAccountTextComesFromTheCatalogue) {
  inst.Exec(
      "UPDATE AJSMB SET MB012='7777';"
      "INSERT INTO MSGCHT (TYPE, ID, MSG) VALUES ('B', '100002', 'NO SUCH ACCOUNT')");
  AddReceipt("5901", "R1", 100, 0);
  ASSERT_FALSE(Run().raised);
  EXPECT_EQ(inst.QueryValue("SELECT TB012 FROM AJSTB WHERE TB005='7777'"), "NO SUCH ACCOUNT");
  ExpectPosted("5901", "R1");
}

TEST_F(Kpvx42Job, ForeignCurrencyLines) {
  inst.Exec(
      "UPDATE ACTMA SET MA031='Y' WHERE MA001='2141';"
      "UPDATE AJSMB SET MB013=''");
  struct Case {
    const char* mode;
    double tk007;
    const char* currency;
    double rate;
    double converted;
  };
  const Case kCases[] = {
      {"Y", 7.8, "USD", 7.8, 10},
      {"N", 7.8, "NTD", 1, 78},
      {"Y", 7, "USD", 7, 11.14},  // rounded to the two decimals of MF004
      {"Y", 0, "USD", 0, 78},     // no rate: the amount itself
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.mode) + " " + std::to_string(c.tk007));
    inst.Exec("DELETE FROM MOCTK; DELETE FROM AJSTA; DELETE FROM AJSTB; DELETE FROM AJSLA;");
    inst.Exec(std::string("UPDATE AJSMA SET MA004='") + c.mode + "'");
    AddReceipt("5901", "R1", 78, 0);
    inst.Exec("UPDATE MOCTK SET TK006='USD', TK007=" + std::to_string(c.tk007));
    ASSERT_FALSE(Run().raised);
    Rows credit = inst.Query("SELECT TB015, TB016, TB017 FROM AJSTB WHERE TB005='2141'");
    ASSERT_EQ(credit.size(), 1u);
    EXPECT_EQ(credit[0][0], c.currency);
    EXPECT_DOUBLE_EQ(std::stod(credit[0][1].value_or("0")), c.rate);
    EXPECT_DOUBLE_EQ(std::stod(credit[0][2].value_or("0")), c.converted);
    // The debit account has no currency switch: local currency.
    EXPECT_EQ(inst.QueryValue("SELECT TB015 FROM AJSTB WHERE TB005='1401'"), "NTD");
  }
}

// The host's event sink that lets another writer in between two records.
class BetweenRecords : public AutomationObject {
 public:
  explicit BetweenRecords(std::function<void()> write) : write_(std::move(write)) {}
  Variant Invoke(const std::string& name, std::vector<Variant*>&) override {
    if (name == host_events::kMode) return Variant(AnsiString("run"));
    if (name == host_events::kRecordDone) ++done_;
    if (name == host_events::kStopRequested && done_ == 1 && write_) std::exchange(write_, nullptr)();
    return Variant(false);
  }

 private:
  std::function<void()> write_;
  int done_ = 0;
};

// The first row of a receipt rolls back; before its second row (a second
// voucher category) an ERP user takes the number the first row had and opens
// its voucher. The second row opens a voucher of its own instead of writing
// into the ERP user's.
TEST_F(Kpvx42Job, AVoucherWhoseOpenerRolledBackIsNotContinued) {
  inst.Exec(
      "INSERT INTO AJSMB (MB001, MB002, MB003, MB006, MB012, MB013, MB017, MB018, MB020, MB022, MB034, MB035, "
      "MB036) VALUES ('M2', '5901', 'SUB', '1401', '2141', '', '5121', '100000', '4', '120000', '0', '0', '0')");
  AddReceipt("5901", "R1", 100, 1e308);  // with a tax account (M1) no column holds the amount
  auto sink = std::make_shared<BetweenRecords>([this] {
    inst.Exec(
        "INSERT INTO AJSLA (LA001, LA002, LA003, LA004) VALUES ('JV', '0001', 'ERP', 'E1');"
        "INSERT INTO AJSTA (TA001, TA002, TA007, TA008, TA009, TA010) VALUES ('JV', '0001', 0, 0, 0, 'ERP')");
  });
  RunResult r = Run(JobOptions(), nullptr, Variant(std::shared_ptr<AutomationObject>(sink)));
  ASSERT_FALSE(r.raised) << r.error;
  EXPECT_EQ(r.text, Summary(1, 1));
  EXPECT_TRUE(Lines("JV", "0001").empty());
  EXPECT_EQ(Number("SELECT TA007 FROM AJSTA WHERE TA002='0001'"), 0);
  const std::vector<Line> lines = Lines("JV", "0002");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].no, "0010");
  EXPECT_DOUBLE_EQ(lines[0].amount, 100);
  EXPECT_EQ(Number("SELECT TA007 FROM AJSTA WHERE TA002='0002'"), 100);
}

TEST_F(Kpvx42Job, SystemValuesMissingFromTheBackendReadAsEmpty) {
  SetSysValue("SYS014", "");  // no standard costing
  inst.Exec(
      "INSERT INTO CSTLA (LA001, LA002, LA003, LA007) VALUES ('V1', 'I1', '202612', 6);"
      "UPDATE ACTMA SET MA031='Y' WHERE MA001='2141'; UPDATE AJSMA SET MA004='Y';");
  AddReceipt("5901", "R1", 100, 17);
  inst.Exec("UPDATE MOCTK SET TK006='USD', TK007=3");
  AddLine("5901", "R1", "0001", "I1", 10, 50);
  RunResult r = Run();
  ASSERT_FALSE(r.raised) << r.error;
  EXPECT_NE(r.text.find(Summary(1, 0)), std::string::npos) << r.text;
  // The cost is TK030, no price-difference line; 100 / 3 is rounded to the
  // local currency's MF004 decimals.
  const Rows expected = {
      {"1401", "117", "NTD", "1", "117"}, {"2141", "100", "USD", "3", "33.33"}, {"1147", "17", "NTD", "1", "17"}};
  EXPECT_EQ(inst.Query("SELECT TB005, TB007, TB015, TB016, TB017 FROM AJSTB ORDER BY TB003"), expected);
  ExpectPosted("5901", "R1");
}

// Without a local currency no line has a currency and no amount its decimals
// (before, 8 of 20 vouchers of such a company did not balance): the run is
// refused before any record.
TEST_F(Kpvx42Job, EmptyLocalCurrencyRefusesTheRun) {
  SetSysValue("SYS003", "");
  AddReceipt("5901", "R1", 100, 17);
  RunResult r = Run();
  ASSERT_FALSE(r.raised) << r.error;
  EXPECT_NE(r.text.find("No Local Currency (SYS003), Batch Not Run !!"), std::string::npos) << r.text;
  EXPECT_NE(r.text.find(Summary(0, 0)), std::string::npos) << r.text;
  ExpectUntouched("5901", "R1");
}

TEST_F(Kpvx42Job, ClosedPeriodSkipOnlyWithReceiptDates) {
  struct Case {
    const char* dateSource;
    const char* closingDate;  // nullptr: no period row
    bool posted;
    const char* voucherDate;
  };
  const Case kCases[] = {
      {"1", "20261130", false, ""},        {"0", "20261130", true, "20261231"}, {"", "20261130", true, "20261231"},
      {"1", "20261115", true, "20261115"},  // dated on the closing date: not before it
      {"1", nullptr, true, "20261115"},     // no closing date: nothing is before it
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.dateSource) + " " + (c.closingDate ? c.closingDate : "no period"));
    inst.Exec("DELETE FROM MOCTK; DELETE FROM AJSTA; DELETE FROM AJSTB; DELETE FROM AJSLA; DELETE FROM ACTMH;");
    if (c.closingDate)
      inst.Exec(std::string("INSERT INTO ACTMH (MH001, MH002, MH004) VALUES ('2026', '11', '") + c.closingDate + "')");
    AddReceipt("5901", "OLD", 100, 17, "20261115");
    AddReceipt("5901", "NEW", 100, 17, "20261201");
    JobOptions o;
    o.dateSource = Variant::ArrayOf({Variant(c.dateSource)});
    RunResult r = Run(o);
    ASSERT_FALSE(r.raised) << r.error;
    if (c.posted) {
      ExpectPosted("5901", "OLD");
      EXPECT_EQ(inst.QueryValue("SELECT TA006 FROM AJSTA WHERE TA010='5901-OLD'"), c.voucherDate);
    } else {
      ExpectUntouched("5901", "OLD");
      EXPECT_EQ(inst.QueryValue("SELECT TA006 FROM AJSTA WHERE TA010='5901-NEW'"), "20261201");
    }
    ExpectPosted("5901", "NEW");
  }
}

TEST_F(Kpvx42Job, VoucherDateDoublesAsTheRunLogSwitch) {
  // With nine run options the framework reads its log switch from element 7.
  struct Case {
    const char* voucherDate;
    bool logWritten;
  };
  const Case kCases[] = {{"20261231", true}, {"N", false}, {" N ", false}, {"n", true}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.voucherDate);
    inst.Exec("DELETE FROM MOCTK; DELETE FROM AJSTA; DELETE FROM AJSTB; DELETE FROM AJSLA;");
    fs::remove(inst.LogDir() / "Q1T1.htm");
    AddReceipt("5901", "R1", 100, 17);
    JobOptions o;
    o.voucherDate = Variant(c.voucherDate);
    RunResult r = Run(o);
    ASSERT_FALSE(r.raised) << r.error;
    EXPECT_NE(r.text.find(Summary(1, 0)), std::string::npos) << r.text;
    EXPECT_EQ(fs::exists(inst.LogDir() / "Q1T1.htm"), c.logWritten);
    EXPECT_EQ(inst.QueryValue("SELECT TA006 FROM AJSTA"), c.voucherDate);
  }
}

TEST_F(Kpvx42Job, EightRunOptionsProcessNothing) {
  AddReceipt("5901", "R1", 100, 17);
  JobOptions o;
  o.eightElements = true;
  RunResult r = Run(o);
  EXPECT_TRUE(r.raised);  // the job's first hook finds no receipt query
  ExpectUntouched("5901", "R1");
  EXPECT_EQ(inst.Count("AJSTA"), 0);
}

TEST_F(Kpvx42Job, QuotesInKeysAreMatchedLiterally) {
  inst.Exec("UPDATE AJSMB SET MB002='5''01'");
  AddReceipt("5'01", "R'1", 100, 17);
  AddReceipt("5'01", "R'2", 100, 17);
  JobOptions o;
  o.voucherType = Variant("J'V");
  o.receiptNos = Variant::ArrayOf({Variant("\x04"), Variant("R'1"), Variant("R'1")});
  RunResult r = Run(o);
  ASSERT_FALSE(r.raised) << r.error;
  EXPECT_NE(r.text.find(Summary(1, 0)), std::string::npos) << r.text;
  ExpectPosted("5'01", "R'1");
  ExpectUntouched("5'01", "R'2");
  EXPECT_EQ(Lines("J'V", "0001").size(), 3u);
  EXPECT_EQ(inst.QueryValue("SELECT LA001 || '|' || LA003 || '|' || LA004 FROM AJSLA"), "J'V|5'01|R'1");
  // A second run continues the numbering of the quoted voucher type.
  inst.Exec("UPDATE MOCTK SET TK025='N', FLAG=1");
  ASSERT_FALSE(Run(o).raised);
  EXPECT_EQ(inst.QueryValue("SELECT MAX(LA002) FROM AJSLA WHERE LA001='J''V'"), "0002");
}

TEST_F(Kpvx42Job, RunLogShowsEveryStatement) {
  AddReceipt("5901", "R1", 100, 17);
  ASSERT_FALSE(Run().raised);
  const std::string log = RunLog();
  for (const char* line :
       {"INSERT INTO AJSLA VALUES(LA001='JV', LA002='0001', LA003='5901', LA004='R1', LA005='20261201', "
        "LA006='****', LA007='********************')",
        "INSERT INTO AJSTB values(TB001='JV',TB002='0001',TB003='0010',TB004='1',TB005='1401' \n"
        "TB006='',TB007='117',TB008='',TB009='',TB010='5901-R1',TB011='',TB012='',TB013='5901',TB014='R1',"
        "TB015='NTD',TB016='1',TB017='117',TB018='',TB019='',TB020='' ,TB032='',TB034='; ; ; ; ; ; ')",
        "TB020='',TB032='',TB034='; ; ; ; ; ; ' )", " UPDATE MOCTK SET TK025='Y'  WHERE TK001='5901' AND TK002='R1' ",
        "TA006='20261231', TA007=117, TA008=117, TA009=117, TA010='5901-R1', TA011='', TA012='',\n"
        "TA013='', TA014='N', TA015='M1', TA016='4',TA017='T17')",
        " UPDATE AJSTB SET TB003='0010'  WHERE TB001='JV' and TB002='0001' and TB003='AABA'",
        " UPDATE AJSTB SET TB003='0030'  WHERE TB001='JV' and TB002='0001' and TB003='AADA'", "Commit !!"}) {
    EXPECT_NE(log.find(line), std::string::npos) << line;
  }
}

TEST_F(Kpvx42Job, LineLimitOpensANewVoucherForTheSameRow) {
  // One receipt with 500 matching categories: the first row commits; every
  // later row is rolled back by the change check but uses up line numbers
  // (lines 2 and 3; line 1 merges), until a new line would need 10000.
  std::ostringstream sql;
  sql << "INSERT INTO AJSMB (MB001, MB002, MB003, MB006, MB012, MB013, MB017, MB018, MB020, MB022) VALUES ";
  for (int i = 2; i <= 500; ++i)
    sql << (i > 2 ? "," : "") << "('M" << i << "', '5901', 'SUB', '1401', '2141', '1147', '5121', '100000', '4', '')";
  inst.Exec(sql.str());
  AddReceipt("5901", "R1", 100, 17);
  RunResult r = Run();
  ASSERT_FALSE(r.raised) << r.error;
  EXPECT_NE(r.text.find(Summary(1, 0)), std::string::npos) << r.text;
  EXPECT_EQ(Lines().size(), 3u);
  EXPECT_EQ(inst.Count("AJSTA"), 1);
  ExpectPosted("5901", "R1");
  const std::string log = RunLog();
  // The 999th line number is 9990; the next new line opens voucher 0002 for the same row.
  EXPECT_NE(log.find("TB003='9990'"), std::string::npos);
  EXPECT_EQ(log.find("TB003='10000'"), std::string::npos);
  EXPECT_NE(log.find("LA002='0002', LA003='5901', LA004='R1'"), std::string::npos);
}

TEST_F(Kpvx42Job, NoReceiptToProcess) {
  RunResult r = Run();
  ASSERT_FALSE(r.raised) << r.error;
  EXPECT_EQ(r.text, Utf8ToAnsi("无符合的信息!!") + "; " + Summary(0, 0));
  EXPECT_EQ(inst.Count("AJSLA"), 0);
}

}  // namespace
}  // namespace orv

namespace orv {
namespace {

TEST_F(Kpvx42Job, Db2CompanyIsRefusedBeforeAnyStatement) {
  inst.SetServerProfileValue("DBE Setting", "MainDBType", "DB2");
  AddReceipt("5901", "R1", 100, 17);
  RunResult r = Run();
  EXPECT_NE(r.text.find("DB2"), std::string::npos) << r.text << r.error;
  ExpectUntouched("5901", "R1");
  EXPECT_EQ(inst.Count("AJSTA"), 0);
}

}  // namespace
}  // namespace orv
