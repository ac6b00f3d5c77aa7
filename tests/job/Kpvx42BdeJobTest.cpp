// The BDE edition of the voucher-draft job end to end: build/lib/bde/KPVX42S.so
// loaded through its export, its alias an ODBC data source on the SQLite ODBC
// driver, vouchers read back from the tables. The last case loads both
// plug-in files into this one process and runs each.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "host/PluginHost.h"
#include "orvane/platform/Automation.h"
#include "orvane/platform/HostEvents.h"
#include "orvane/platform/HostFolder.h"
#include "orvane/platform/Library.h"
#include "orvane/platform/Text.h"
#include "orvane/platform/Variant.h"
#include "orvane/plugin/DLLBaseSvrCtrller.h"
#include "tests/db/DbTestSupport.h"
#include "tests/job/PluginRun.h"
#include "tests/support/Installation.h"

namespace orv {
namespace {

namespace fs = std::filesystem;
using test::Installation;

using test::BuildDir;
using test::BuildLibrary;
using test::RunResult;

TControllerFactory BdeExport() {
  static TControllerFactory get = test::PluginExport(test::BuildLibrary("KPVX42S", "bde"));
  return get;
}
TControllerFactory AdoExport() {
  static TControllerFactory get = test::PluginExport(test::BuildLibrary("KPVX42S"));
  return get;
}

// One-character markers for element 0 of an array condition. After kList the elements are separate
// values; after kRange they are the lower and upper bound.
const std::string kList(1, '\x05');
const std::string kRange(1, '\x04');

// Empty values are kept: Marked(kList, {"1", "", "2"}) has four elements, so leaving out the empty
// one is up to the job.
Variant Marked(const std::string& marker, const std::vector<std::string>& values) {
  std::vector<Variant> items = {Variant(marker)};
  for (const std::string& v : values) items.emplace_back(v);
  return Variant::ArrayOf(items);
}

// The page's text as a reader sees it, whether or not the writer escaped it.
std::string PageText(std::string page) {
  // The ampersand has to come last. Text such as &amp;lt; must become &lt;, and decoding the
  // ampersand first would turn it into a bare < instead.
  const std::pair<const char*, const char*> kEntities[] = {
      {"&quot;", "\""}, {"&#39;", "'"}, {"&lt;", "<"}, {"&gt;", ">"}, {"&amp;", "&"}};
  // Each replacement is shorter than its entity, so the repeated search from the start of the page
  // comes to an end.
  for (const auto& [entity, text] : kEntities)
    for (size_t at; (at = page.find(entity)) != std::string::npos;) page.replace(at, std::string(entity).size(), text);
  return page;
}

// An installation whose alias is a data source of its own odbc.ini.
class BdeInstallation {
 public:
  BdeInstallation()
      : dsn_("Orv" + inst.Dir().filename().string()),
        ini_(inst.Dir() / "odbc.ini",
             "[" + dsn_ + "]\nDriver=SQLite3\nDatabase=" + inst.DatabaseFile().string() + "\n") {
    inst.SetServerProfileValue("DBE Setting", "MainAlias", dsn_);
    inst.SetRegistryValue("HKEY_CLASSES_ROOT\\BrivoS.Class1\\InprocServer32", "", BuildLibrary("BrivoS").string());
    ResetSystemCodePageCache();
  }
  Installation inst;

 private:
  std::string dsn_;
  db::testing::OdbcIni ini_;
};

class Kpvx42BdeJob : public ::testing::Test {
 protected:
  void SetUp() override {
    // The BDE edition reaches its company through an ODBC data source.
    ORV_SKIP_ON_WINDOWS_ODBC();
    ASSERT_NE(BdeExport(), nullptr) << "cannot load the BDE edition's plug-in";
    for (const auto& [k, v] : std::map<std::string, std::string>{{"SYS003", "NTD"},
                                                                 {"SYS014", "0"},
                                                                 {"SYS020", "2026"},
                                                                 {"SYS018", "11"},
                                                                 {"Sys001", "1"},
                                                                 {"Sys002", "/"}})
      SetSysValue(k, v);
    inst.Exec(
        "INSERT INTO ADMMF (MF001, MF004) VALUES ('U1', 'G1');"
        "INSERT INTO CMSMF (MF001, MF004, MF006) VALUES ('NTD', 2, 2);"
        "INSERT INTO ACTMH (MH001, MH002, MH004) VALUES ('2026', '11', '20261130');"
        "INSERT INTO AJSMA (MA004) VALUES ('N');"
        "INSERT INTO CSTMA (MA013) VALUES ('V1');"
        "INSERT INTO PURMA (MA001, MA002, MA003, MA041, MA042) VALUES ('V1', 'One', 'Vendor One Ltd', '', '');"
        "INSERT INTO CMSME (ME001, ME002) VALUES ('D1', 'Dept One');"
        // 1401 asks for the department, the vendor as item 1 and the department as item 2.
        "INSERT INTO ACTMA (MA001, MA009, MA012, MA013, MA014, MA015, MA024) VALUES "
        "('1401', 'Y', '2', '0', '4', '0', 'C01'), ('2141', 'N', '2', '1', '0', '0', 'P01'),"
        "('1147', 'N', '0', '0', '0', '0', 'T01'), ('5121', 'N', '0', '0', '0', '0', 'D01'),"
        "('2142', 'N', '0', '0', '0', '0', 'P02');");
    AddCategory("A", "2");
    AddCategory("B", "2");
  }

  void SetSysValue(const std::string& key, const std::string& value) {
    sysValues_[key] = value;
    std::ofstream out(inst.Dir() / "BrivoS.ini", std::ios::trunc);
    out << "[SysInfo]\r\n";
    for (const auto& [k, v] : sysValues_) out << k << "=" << v << "\r\n";
  }
  void AddCategory(const std::string& type, const std::string& mb004, const std::string& id = "") {
    inst.Exec(
        "INSERT INTO AJSMB (MB001, MB002, MB003, MB004, MB006, MB012, MB013, MB017, MB018, MB020, MB022) "
        "VALUES ('" +
        (id.empty() ? "M" + type : id) + "', '" + type + "', 'SUB', '" + mb004 +
        "', '1401', '2141', '1147', '5121', '100000', '4', '100000')");
  }
  // A confirmed, unposted receipt of vendor V1 and department D1, in the local currency.
  void AddReceipt(const std::string& type, const std::string& no, double tk030, double tk031,
                  const std::string& date = "20261201", const std::string& currency = "NTD", double rate = 1,
                  double tk017 = 0, double tk019 = 0) {
    std::ostringstream sql;
    sql << "INSERT INTO MOCTK (TK001, TK002, TK003, TK004, TK006, TK007, TK017, TK019, TK021, TK025, TK030, TK031, "
           "TK037, FLAG) VALUES ('"
        << type << "', '" << no << "', '" << date << "', 'V1', '" << currency << "', " << rate << ", " << tk017 << ", "
        << tk019 << ", 'Y', 'N', " << tk030 << ", " << tk031 << ", 'D1', 1)";
    inst.Exec(sql.str());
  }
  void Reset() {
    inst.Exec("DELETE FROM MOCTK; DELETE FROM MOCTL; DELETE FROM AJSTA; DELETE FROM AJSTB; DELETE FROM AJSLA;");
  }

  RunResult Run(const Variant& receiptNos = Variant(""), const std::string& dateSource = "0",
                TDLLBaseSvrController* reused = nullptr) {
    Variant options =
        Variant::ArrayOf({Variant(""), Variant(""), receiptNos, Variant(""), Variant(""),
                          Variant::ArrayOf({Variant(dateSource)}), Variant("JV"), Variant("20261231"), Variant("T17")});
    Variant params = Variant::ArrayOf(
        {Variant("Q1"), Variant(inst.Company()), Variant("U1"), options, Variant(inst.Company()), Variant("T1")});
    return test::RunOnce(BdeExport(), params, reused);
  }
  std::string RunLog() const {
    std::ifstream in(inst.LogDir() / "Q1T1.htm", std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return PageText(s.str());
  }

  // Lines of a voucher in line-number order.
  struct Line {
    std::string no;
    int side;
    std::string account;
    double amount;
    std::string receipt = {};  // TB013-TB014; empty: not compared
  };
  std::vector<Line> Lines(const std::string& no = "0001") {
    std::vector<Line> out;
    for (const auto& row : inst.Query("SELECT TB003, TB004, TB005, TB007, TB013 || '-' || TB014 FROM AJSTB "
                                      "WHERE TB001='JV' AND TB002='" +
                                      no + "' ORDER BY TB003"))
      out.push_back({*row[0], std::stoi(*row[1]), *row[2], std::stod(*row[3]), *row[4]});
    return out;
  }
  void ExpectLines(const std::string& no, const std::vector<Line>& expected) {
    SCOPED_TRACE("voucher " + no);
    const std::vector<Line> lines = Lines(no);
    ASSERT_EQ(lines.size(), expected.size());
    double debit = 0, credit = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
      EXPECT_EQ(lines[i].no, expected[i].no);
      EXPECT_EQ(lines[i].side, expected[i].side) << lines[i].no;
      EXPECT_EQ(lines[i].account, expected[i].account) << lines[i].no;
      EXPECT_DOUBLE_EQ(lines[i].amount, expected[i].amount) << lines[i].no;
      if (!expected[i].receipt.empty()) {
        EXPECT_EQ(lines[i].receipt, expected[i].receipt) << lines[i].no;
      }
      (lines[i].side == 1 ? debit : credit) += lines[i].amount;
    }
    EXPECT_NEAR(debit, credit, 1e-9);
  }
  std::string Header(const std::string& column, const std::string& no = "0001") {
    return inst.QueryValue("SELECT " + column + " FROM AJSTA WHERE TA001='JV' AND TA002='" + no + "'")
        .value_or("<null>");
  }
  double Total(const std::string& no = "0001") { return std::stod(Header("TA007", no)); }
  static std::string Summary(int commits, int rollbacks) {
    return "Commits: " + std::to_string(commits) + " Records, RollBacks: " + std::to_string(rollbacks) + " Records; ";
  }

  BdeInstallation bde_;
  // A shorthand bound to the member of bde_, so it has to be declared after it.
  Installation& inst = bde_.inst;

 private:
  std::map<std::string, std::string> sysValues_;
};

TEST_F(Kpvx42BdeJob, GroupingByReceiptTypeGathersItsReceiptsAndNamesTheCondition) {
  AddReceipt("A", "1", 100, 17);
  AddReceipt("A", "2", 50, 0);
  AddReceipt("B", "1", 30, 0);
  // Dated by the receipt, yet a voucher that gathers receipts takes the run's voucher date.
  RunResult r = Run(Marked(kList, {"1", "2"}), "1");
  ASSERT_FALSE(r.raised) << r.error;
  EXPECT_EQ(r.text, Summary(3, 0));
  EXPECT_EQ(inst.Count("AJSTA"), 2);
  // A-2 continues the numbering of A-1: its debit after A-1's lines.
  ExpectLines("0001", {{"0010", 1, "1401", 117, "A-1"},
                       {"0020", -1, "2141", 100, "A-1"},
                       {"0030", -1, "1147", 17, "A-1"},
                       {"0040", 1, "1401", 50, "A-2"},
                       {"0050", -1, "2141", 50, "A-2"}});
  ExpectLines("0002", {{"0010", 1, "1401", 30, "B-1"}, {"0020", -1, "2141", 30, "B-1"}});
  // The sum of the debits, 117 for A-1 and 50 for A-2.
  EXPECT_DOUBLE_EQ(Total("0001"), 167);
  EXPECT_EQ(Header("TA008"), Header("TA007"));
  EXPECT_EQ(Header("TA010", "0001"), "A-1,A-2");
  // The source text is built from the condition, not from the receipts found: B-2 is named
  // although only B-1 exists.
  EXPECT_EQ(Header("TA010", "0002"), "B-1,B-2");
  EXPECT_EQ(Header("TA006"), "20261231");
  // AJSLA gets one row per receipt, linking it to its voucher. The inner query fixes the order
  // before the rows are joined into one text.
  EXPECT_EQ(inst.QueryValue("SELECT GROUP_CONCAT(LA002 || ':' || LA003 || '-' || LA004) FROM "
                            "(SELECT * FROM AJSLA ORDER BY LA003, LA004)"),
            "0001:A-1,0001:A-2,0002:B-1");
  EXPECT_EQ(inst.QueryValue("SELECT COUNT(*) FROM MOCTK WHERE TK025='Y'"), "3");
}

TEST_F(Kpvx42BdeJob, SourceOfAGatheringVoucherFromTheReceiptNumberCondition) {
  std::vector<std::string> many;
  std::string joined;
  for (int i = 1; i <= 80; ++i) {
    many.push_back(std::to_string(i));
    // Builds "A-1,A-2,...,A-80", which is 390 characters long. The cut at 254 falls inside A-53
    // and leaves "A-5" at the end, so the limit applies to characters and not to whole receipt
    // numbers.
    joined += (i > 1 ? ",A-" : "A-") + std::to_string(i);
  }
  struct Case {
    const char* name;
    Variant condition;
    std::string catalogueTo;  // text of message B 100003, empty: none
    // TA010 as stored (UTF-8)
    std::string ta010;
  };
  const Case kCases[] = {
      {"list, empty member left out", Marked(kList, {"1", "", "2"}), "", "A-1,A-2"},
      {"range", Marked(kRange, {"1", "9"}), "", "A-1至A-9"},
      {"range, catalogue text", Marked(kRange, {"1", "9"}), " to ", "A-1 to A-9"},
      {"plain bounds", Variant::ArrayOf({Variant("1"), Variant("9")}), "", "A-1至A-9"},
      {"long list cut to 254", Marked(kList, many), "", joined.substr(0, 254)},
      // Nothing to name: the voucher's first receipt.
      {"no condition", Variant(""), "", "A-1"},
      {"single value", Variant("1"), "", "A-1"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Reset();
    // Reset leaves the message catalogue alone, so without this the " to " of one case would show
    // up in the ranges of the following ones.
    inst.Exec("DELETE FROM MSGCHT");
    if (!c.catalogueTo.empty())
      inst.Exec("INSERT INTO MSGCHT (TYPE, ID, MSG) VALUES ('B', '100003', '" + c.catalogueTo + "')");
    AddReceipt("A", "1", 10, 0);
    AddReceipt("A", "2", 20, 0);
    RunResult r = Run(c.condition);
    ASSERT_FALSE(r.raised) << r.error;
    EXPECT_EQ(r.text, Summary(2, 0));
    EXPECT_EQ(inst.Count("AJSTA"), 1);
    EXPECT_EQ(Header("TA010"), c.ta010);
  }
}

TEST_F(Kpvx42BdeJob, GroupingPerReceiptRow) {
  // Changes the two categories that SetUp added with code "2".
  inst.Exec("UPDATE AJSMB SET MB004='1'");
  AddReceipt("A", "1", 100, 17);
  AddReceipt("A", "2", 50, 0);
  AddReceipt("A", "3", 40, 0, "20261120");  // inside the closed period
  // A second category of receipt type B: its row gets a voucher number of its
  // own and is rolled back by the change check, since B-1 is posted by then.
  AddCategory("B", "1", "MB2");
  inst.Exec("UPDATE AJSMB SET MB004='1'");
  AddReceipt("B", "1", 30, 0);
  RunResult r = Run(Variant(""), "1");
  ASSERT_FALSE(r.raised) << r.error;
  // The row that the change check rolls back appears in neither count: the summary still reports
  // zero rollbacks.
  EXPECT_EQ(r.text, Summary(3, 0));
  EXPECT_EQ(inst.Count("AJSTA"), 3);
  for (const auto& [no, receipt, date] : std::vector<std::tuple<std::string, std::string, std::string>>{
           {"0001", "A-1", "20261201"}, {"0002", "A-2", "20261201"}, {"0003", "B-1", "20261201"}}) {
    SCOPED_TRACE(no);
    EXPECT_EQ(Header("TA010", no), receipt);
    EXPECT_EQ(Header("TA006", no), date);
  }
  ExpectLines("0002", {{"0010", 1, "1401", 50, "A-2"}, {"0020", -1, "2141", 50, "A-2"}});
  // The receipt in the closed period is skipped and stays unposted, so a later run can still pick
  // it up.
  EXPECT_EQ(inst.QueryValue("SELECT TK025 FROM MOCTK WHERE TK002='3'"), "N");
  EXPECT_EQ(inst.Count("AJSLA"), 3);
  // Number 0004 was taken by the row that was rolled back, so the log is the only place where it
  // can be seen.
  EXPECT_NE(RunLog().find("LA002='0004', LA003='B', LA004='1'"), std::string::npos);
}

TEST_F(Kpvx42BdeJob, ClosedPeriodSkipsOnlyReceiptsWithAVoucherOfTheirOwn) {
  for (const char* mb004 : {"1", "2", "3"}) {
    SCOPED_TRACE(mb004);
    Reset();
    inst.Exec(std::string("UPDATE AJSMB SET MB004='") + mb004 + "'");
    AddReceipt("A", "1", 40, 0, "20261120");
    RunResult r = Run(Variant(""), "1");
    ASSERT_FALSE(r.raised) << r.error;
    // Only code "1" would date the voucher by the receipt, 20261120, which is inside the closed
    // period. With "2" and "3" the voucher takes the run's date 20261231, so the same receipt is
    // posted.
    const bool skipped = std::string(mb004) == "1";
    EXPECT_EQ(inst.Count("AJSTA"), skipped ? 0 : 1);
    if (!skipped) {
      EXPECT_EQ(Header("TA006"), "20261231");
    }
  }
}

// Another writer between two records: after the first record, an ERP user
// logs the next number (and opens its voucher) on a connection of its own.
class NumberTakenBetweenRecords : public AutomationObject {
 public:
  explicit NumberTakenBetweenRecords(std::filesystem::path db) : db_(std::move(db)) {}
  Variant Invoke(const std::string& name, std::vector<Variant*>&) override {
    if (name == host_events::kMode) return Variant(AnsiString("run"));
    if (name == host_events::kRecordDone) ++done_;
    if (name == host_events::kStopRequested && done_ == 1 && !taken_) {
      taken_ = true;
      sqlite3* db = nullptr;
      sqlite3_open(db_.string().c_str(), &db);
      sqlite3_busy_timeout(db, 10000);
      sqlite3_exec(db,
                   "INSERT INTO AJSLA (LA001, LA002, LA003, LA004) VALUES ('JV', '0001', 'ERP', 'E1');"
                   "INSERT INTO AJSTA (TA001, TA002, TA007, TA008, TA009, TA010) VALUES ('JV', '0001', 0, 0, 0, 'ERP')",
                   nullptr, nullptr, nullptr);
      sqlite3_close(db);
    }
    return Variant(false);
  }

 private:
  std::filesystem::path db_;
  int done_ = 0;
  bool taken_ = false;
};

// The record that opened a gathering voucher rolled back, and meanwhile
// another session took that number: the next receipt of the type opens a
// voucher of its own instead of writing into the other session's voucher.
TEST_F(Kpvx42BdeJob, AVoucherWhoseOpenerRolledBackIsNotContinued) {
  AddReceipt("A", "1", 1e308, 0);  // no column holds it: rolled back
  AddReceipt("A", "2", 50, 0);
  Variant options =
      Variant::ArrayOf({Variant(""), Variant(""), Variant(""), Variant(""), Variant(""),
                        Variant::ArrayOf({Variant("0")}), Variant("JV"), Variant("20261231"), Variant("T17")});
  auto sink = std::make_shared<NumberTakenBetweenRecords>(inst.DatabaseFile());
  Variant params =
      Variant::ArrayOf({Variant("Q1"), Variant(inst.Company()), Variant("U1"), options, Variant(inst.Company()),
                        Variant("T1"), Variant(std::shared_ptr<AutomationObject>(sink))});
  RunResult r = test::RunOnce(BdeExport(), params);
  ASSERT_FALSE(r.raised) << r.error;
  EXPECT_EQ(r.text, Summary(1, 1));
  EXPECT_EQ(Lines("0001").size(), 0u);  // the ERP user's voucher stays as it was
  EXPECT_EQ(Header("TA007", "0001"), "0");
  ExpectLines("0002", {{"0010", 1, "1401", 50, "A-2"}, {"0020", -1, "2141", 50, "A-2"}});
  EXPECT_EQ(Total("0002"), 50);
}

TEST_F(Kpvx42BdeJob, OtherGroupingCodeContinuesTheOpenVoucherAndOpensOneFirst) {
  inst.Exec("UPDATE AJSMB SET MB004='3'");
  AddReceipt("A", "1", 100, 0);
  AddReceipt("B", "1", 30, 0);
  // Both runs below share this controller, so anything the data module remembers from the first
  // run is still there in the second.
  std::unique_ptr<TDLLBaseSvrController> controller(BdeExport()());
  RunResult r = Run(Variant(""), "0", controller.get());
  ASSERT_FALSE(r.raised) << r.error;
  EXPECT_EQ(r.text, Summary(2, 0));
  // Never voucher "0000": the first row opens 0001, the next continues it.
  EXPECT_EQ(inst.Count("AJSTA"), 1);
  ExpectLines("0001", {{"0010", 1, "1401", 100, "A-1"},
                       {"0020", -1, "2141", 100, "A-1"},
                       {"0030", 1, "1401", 30, "B-1"},
                       {"0040", -1, "2141", 30, "B-1"}});
  // The voucher holds lines of both receipts, yet its source names just the one that opened it.
  EXPECT_EQ(Header("TA010"), "A-1");

  // A later run of the same data module does not write into the earlier run's voucher.
  AddReceipt("A", "2", 20, 0);
  // A-1 and B-1 are already posted, so this run sees only A-2. Code "3" would continue an open
  // voucher, but 0001 belongs to the earlier run, so 0002 is opened.
  r = Run(Variant(""), "0", controller.get());
  ASSERT_FALSE(r.raised) << r.error;
  EXPECT_EQ(inst.Count("AJSTA"), 2);
  ExpectLines("0002", {{"0010", 1, "1401", 20, "A-2"}, {"0020", -1, "2141", 20, "A-2"}});
  controller->ReleaseBatch();
}

TEST_F(Kpvx42BdeJob, LineLimitOpensANewVoucherWhateverTheGroupingCode) {
  // One receipt with 500 matching categories that open no voucher: the first
  // row commits, every later row continues the voucher, uses up line numbers
  // (lines 2 and 3; line 1 merges) and is rolled back by the change check,
  // until a new line would need 10000: then the row opens voucher 0002.
  std::ostringstream sql;
  sql << "DELETE FROM AJSMB; INSERT INTO AJSMB (MB001, MB002, MB003, MB004, MB006, MB012, MB013, MB017, MB018, "
         "MB020, MB022) VALUES ";
  for (int i = 1; i <= 500; ++i)
    sql << (i > 1 ? "," : "") << "('M" << i << "', 'A', 'SUB', '', '1401', '2141', '1147', '5121', '100000', '4', '')";
  inst.Exec(sql.str());
  AddReceipt("A", "1", 100, 17);
  RunResult r = Run();
  ASSERT_FALSE(r.raised) << r.error;
  EXPECT_EQ(r.text, Summary(1, 0));
  EXPECT_EQ(Lines().size(), 3u);
  // Voucher 0002 was opened by a row that was then rolled back, so it shows in the log but not in
  // the table.
  EXPECT_EQ(inst.Count("AJSTA"), 1);
  const std::string log = RunLog();
  EXPECT_NE(log.find("TB003='9990'"), std::string::npos);
  EXPECT_EQ(log.find("TB003='10000'"), std::string::npos);
  EXPECT_NE(log.find("LA002='0002', LA003='A', LA004='1'"), std::string::npos);
}

TEST_F(Kpvx42BdeJob, AuxiliaryItemsOfTheLineAccount) {
  struct Case {
    const char* name;
    const char* flags;  // MA009, MA012, MA013, MA014, MA015 of account 1401
    // TB006, TB008, TB019, TB009, TB020 of its line
    std::vector<std::string> values;
  };
  const std::string vendor = "V1", vendorName = "Vendor One Ltd", dept = "D1", deptName = "Dept One";
  const Case kCases[] = {
      {"vendor and department", "'Y','2','0','4','0'", {dept, vendor, vendorName, dept, deptName}},
      {"department and vendor", "'N','4','0','2','0'", {"", dept, deptName, vendor, vendorName}},
      {"item 1 switched off", "'N','2','1','0','0'", {"", "", "", "", ""}},
      {"item 2 switched off", "'N','0','0','2','1'", {"", "", "", "", ""}},
      {"other kinds", "'N','1','0','3','0'", {"", "", "", "", ""}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Reset();
    inst.Exec(std::string("UPDATE ACTMA SET (MA009, MA012, MA013, MA014, MA015) = (") + c.flags +
              ") WHERE MA001='1401'");
    AddReceipt("A", "1", 100, 17);
    ASSERT_FALSE(Run().raised);
    const auto rows = inst.Query(
        "SELECT TB006, TB008, TB019, TB009, TB020, TB011, TB032, TB034, TB021 FROM AJSTB WHERE TB005='1401'");
    ASSERT_EQ(rows.size(), 1u);
    for (size_t i = 0; i < c.values.size(); ++i) EXPECT_EQ(rows[0][i].value_or("<null>"), c.values[i]) << i;
    EXPECT_EQ(rows[0][5].value_or("<null>"), "");  // no project
    EXPECT_FALSE(rows[0][6].has_value());          // TB032 and TB034 are not written
    EXPECT_FALSE(rows[0][7].has_value());
    EXPECT_EQ(rows[0][8].value_or("<null>"), "C01");
  }
  // An account that MA013 = "1" switches off, and an unknown account: no items.
  EXPECT_EQ(inst.QueryValue("SELECT TB008 || '|' || TB019 || '|' || TB012 FROM AJSTB WHERE TB005='2141'"), "||");
  Reset();
  inst.Exec("UPDATE AJSMB SET MB013='9999'");
  AddReceipt("A", "1", 100, 17);
  ASSERT_FALSE(Run().raised);
  EXPECT_EQ(inst.QueryValue("SELECT TB006 || '|' || TB008 || '|' || TB009 || '|' || TB012 FROM AJSTB WHERE "
                            "TB005='9999'"),
            "|||科目编号不存在");
}

TEST_F(Kpvx42BdeJob, StandardCostingBooksThePriceDifferenceAsAPairOfLines) {
  SetSysValue("SYS014", "1");
  inst.Exec(
      "INSERT INTO CSTLA (LA001, LA002, LA003, LA007) VALUES ('V1', 'I1', '202612', 6), ('V1', 'I2', '202612', 4.5)");
  struct Case {
    const char* name;
    double tl031a, tl031b;  // line amounts against standard costs of 60 and 45
    const char* mb017;
    const char* vendorAccounts;  // PURMA MA041, MA042
    std::vector<Line> lines;
    double total;
  };
  const Case kCases[] = {
      {"difference 5",
       50,
       50,
       "5121",
       "'', ''",
       {{"0010", 1, "1401", 117},
        {"0020", 1, "5121", 5},
        {"0030", -1, "2141", 100},
        {"0040", -1, "1147", 17},
        {"0050", -1, "2141", 5}},
       122},
      {"difference -5 on the vendor's accounts",
       60,
       50,
       "5121",
       "'1402', '2142'",
       {{"0010", 1, "1402", 117},
        {"0020", 1, "2142", 5},
        {"0030", -1, "2142", 100},
        {"0040", -1, "1147", 17},
        {"0050", -1, "5121", 5}},
       122},
      // Lines 1 and 4 on one account with the same items merge.
      {"difference on the receipt account",
       50,
       50,
       "1401",
       "'', ''",
       {{"0010", 1, "1401", 122}, {"0020", -1, "2141", 100}, {"0030", -1, "1147", 17}, {"0040", -1, "2141", 5}},
       122},
      {"no price-difference account",
       50,
       50,
       "",
       "'', ''",
       {{"0010", 1, "1401", 117}, {"0020", -1, "2141", 100}, {"0030", -1, "1147", 17}},
       117},
      {"no difference",
       60,
       45,
       "5121",
       "'', ''",
       {{"0010", 1, "1401", 117}, {"0020", -1, "2141", 100}, {"0030", -1, "1147", 17}},
       117},
  };
  inst.Exec("INSERT INTO ACTMA (MA001, MA012, MA014) VALUES ('1402', '0', '0')");
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Reset();
    inst.Exec(std::string("UPDATE AJSMB SET MB017='") + c.mb017 + "'; UPDATE PURMA SET (MA041, MA042) = (" +
              c.vendorAccounts + ")");
    AddReceipt("A", "1", 100, 17);
    std::ostringstream lines;
    lines << "INSERT INTO MOCTL (TL001, TL002, TL003, TL004, TL007, TL031) VALUES ('A', '1', '0001', 'I1', 10, "
          << c.tl031a << "), ('A', '1', '0002', 'I2', 10, " << c.tl031b << ")";
    inst.Exec(lines.str());
    RunResult r = Run();
    ASSERT_FALSE(r.raised) << r.error;
    EXPECT_EQ(r.text, Summary(1, 0));
    ExpectLines("0001", c.lines);
    EXPECT_DOUBLE_EQ(Total(), c.total);
  }
}

// Writes, after the second record, a debit line of receipt A-3 into voucher
// 0001 (with the items A-3's first line gets) and a credit line beside it,
// as another session would.
class LinesWrittenBetweenRecords : public AutomationObject {
 public:
  explicit LinesWrittenBetweenRecords(std::filesystem::path db) : db_(std::move(db)) {}
  Variant Invoke(const std::string& name, std::vector<Variant*>&) override {
    if (name == host_events::kMode) return Variant(AnsiString("run"));
    if (name == host_events::kRecordDone) ++done_;
    if (name == host_events::kStopRequested && done_ == 2 && !written_) {
      written_ = true;
      sqlite3* db = nullptr;
      sqlite3_open(db_.string().c_str(), &db);
      sqlite3_busy_timeout(db, 10000);
      sqlite3_exec(db, kForeignLines, nullptr, nullptr, nullptr);
      sqlite3_close(db);
    }
    return Variant(false);
  }
  static constexpr const char* kForeignLines =
      "INSERT INTO AJSTB (TB001, TB002, TB003, TB004, TB005, TB007, TB008, TB009, TB013, TB014, TB017) VALUES "
      "('JV', '0001', '0900', 1, '1401', 10, 'V1', 'D1', 'A', '3', 10),"
      "('JV', '0001', '0910', -1, '2141', 10, '', '', 'A', '3', 10)";

 private:
  std::filesystem::path db_;
  int done_ = 0;
  bool written_ = false;
};

// In a voucher that gathers receipts, the lines a new line may merge into
// are those of its receipt: the row's own (line 4 into line 1 here), and any
// other session's or earlier line of that receipt, however the search runs.
TEST_F(Kpvx42BdeJob, MergeCandidatesOfAGatheringVoucher) {
  SetSysValue("SYS014", "1");
  inst.Exec(
      "INSERT INTO CSTLA (LA001, LA002, LA003, LA007) VALUES ('V1', 'I1', '202612', 6), ('V1', 'I2', '202612', 4.5);"
      "UPDATE AJSMB SET MB017='1401'");
  const std::vector<Line> first = {
      {"0010", 1, "1401", 122, "A-1"}, {"0020", -1, "2141", 100}, {"0030", -1, "1147", 17}, {"0040", -1, "2141", 5},
      {"0050", 1, "1401", 122, "A-2"}, {"0060", -1, "2141", 100}, {"0070", -1, "1147", 17}, {"0080", -1, "2141", 5}};
  auto with = [&first](std::vector<Line> second) {
    std::vector<Line> all = first;
    all.insert(all.end(), second.begin(), second.end());
    return all;
  };
  // A-3's lines 1 and 4 merge into the other line of its receipt.
  const std::vector<Line> intoTheOther = with({{"0090", -1, "2141", 100, "A-3"},
                                               {"0100", -1, "1147", 17, "A-3"},
                                               {"0110", -1, "2141", 5, "A-3"},
                                               {"0900", 1, "1401", 132, "A-3"},
                                               {"0910", -1, "2141", 10, "A-3"}});
  struct Case {
    const char* name;
    bool before;   // the two lines are in the voucher before the run
    bool between;  // another session writes them after the second record
    std::vector<Line> lines;
  };
  const Case kCases[] = {
      {"the row's own lines", false, false,
       with({{"0090", 1, "1401", 122, "A-3"},
             {"0100", -1, "2141", 100, "A-3"},
             {"0110", -1, "1147", 17, "A-3"},
             {"0120", -1, "2141", 5, "A-3"}})},
      {"lines the voucher held before the run", true, false, intoTheOther},
      {"lines another session wrote meanwhile", false, true, intoTheOther},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Reset();
    for (const char* no : {"1", "2", "3"}) {
      AddReceipt("A", no, 100, 17);
      inst.Exec(std::string("INSERT INTO MOCTL (TL001, TL002, TL003, TL004, TL007, TL031) VALUES ('A', '") + no +
                "', '0001', 'I1', 10, 50), ('A', '" + no + "', '0002', 'I2', 10, 50)");
    }
    if (c.before) inst.Exec(LinesWrittenBetweenRecords::kForeignLines);
    Variant options =
        Variant::ArrayOf({Variant(""), Variant(""), Variant(""), Variant(""), Variant(""),
                          Variant::ArrayOf({Variant("0")}), Variant("JV"), Variant("20261231"), Variant("T17")});
    auto sink = std::make_shared<LinesWrittenBetweenRecords>(inst.DatabaseFile());
    std::vector<Variant> params = {Variant("Q1"), Variant(inst.Company()), Variant("U1"),
                                   options,       Variant(inst.Company()), Variant("T1")};
    if (c.between) params.push_back(Variant(std::shared_ptr<AutomationObject>(sink)));
    RunResult r = test::RunOnce(BdeExport(), Variant::ArrayOf(params));
    ASSERT_FALSE(r.raised) << r.error;
    EXPECT_EQ(r.text, Summary(3, 0));
    ExpectLines("0001", c.lines);
  }
}

// A receipt of two voucher categories comes twice; its second row looks
// for merge candidates among the first row's lines too (and is then rolled
// back by the change check: the first row posted the receipt).
TEST_F(Kpvx42BdeJob, SecondRowOfAReceiptMergesIntoTheFirstRowsLine) {
  AddCategory("A", "2", "MA2");
  AddReceipt("A", "1", 100, 17);
  RunResult r = Run();
  ASSERT_FALSE(r.raised) << r.error;
  EXPECT_EQ(r.text, Summary(1, 0));
  const std::string log = RunLog();
  EXPECT_NE(log.find(" UPDATE AJSTB SET TB007=234 ,TB017=234 WHERE TB001='JV' AND TB002='0001' AND TB003='0010' "),
            std::string::npos);
  ExpectLines("0001", {{"0010", 1, "1401", 117, "A-1"}, {"0020", -1, "2141", 100}, {"0030", -1, "1147", 17}});
}

TEST_F(Kpvx42BdeJob, CurrencyFromTheVoucherSettingsAlone) {
  // 78 NTD at 7.8 are 10 USD; the receipt also gives 10 USD (TK017) and 1.3 USD tax (TK019).
  struct Case {
    const char* mode;
    const char* currency;
    double rate;
    std::vector<double> tb017;  // lines 1 (debit), 2 and 3 (credits)
  };
  // The debit is 78 + 10.14 = 88.14 NTD. Mode "N" keeps the local amounts at rate 1, and "Y"
  // divides them by the rate: 88.14 / 7.8 = 11.3. In "X" the debit stays at 88.14 although the
  // line is marked USD, while the credits show the receipt's 10 and 1.3.
  const Case kCases[] = {
      {"N", "NTD", 1, {88.14, 78, 10.14}},
      {"Y", "USD", 7.8, {11.3, 10, 1.3}},
      {"X", "USD", 7.8, {88.14, 10, 1.3}},  // the receipt's currency, not converted
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.mode);
    Reset();
    inst.Exec(std::string("UPDATE AJSMA SET MA004='") + c.mode + "'");
    AddReceipt("A", "1", 78, 10.14, "20261201", "USD", 7.8, 10, 1.3);
    ASSERT_FALSE(Run().raised);
    const auto rows = inst.Query("SELECT TB015, TB016, TB017 FROM AJSTB ORDER BY TB003");
    ASSERT_EQ(rows.size(), 3u);
    for (size_t i = 0; i < rows.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(*rows[i][0], c.currency);
      EXPECT_DOUBLE_EQ(std::stod(*rows[i][1]), c.rate);
      // Amounts divided by 7.8 are not exact in binary, hence the tolerance.
      EXPECT_NEAR(std::stod(*rows[i][2]), c.tb017[i], 1e-9);
    }
  }
}

TEST_F(Kpvx42BdeJob, RunLogLinesOfTheEdition) {
  AddReceipt("A", "1", 100, 0);
  ASSERT_FALSE(Run().raised);
  const std::string log = RunLog();
  // The text is matched character for character, including the missing comma before TB006 and the
  // blank before the closing bracket, so a change to the log format has to be made here too.
  EXPECT_NE(log.find("INSERT INTO AJSTB values(TB001='JV',TB002='0001',TB003='0010',TB004='1',TB005='1401' \n"
                     "TB006='D1',TB007='100',TB008='V1',TB009='D1',TB010='A-1',TB011='',TB012='',TB013='A',"
                     "TB014='1',TB015='NTD',TB016='1',TB017='100',TB018='',TB019='Vendor One Ltd',"
                     "TB020='Dept One' )"),
            std::string::npos)
      << log;
  EXPECT_EQ(log.find("TB032"), std::string::npos);
  // The WHERE part shows the provisional number that the line is looked up by, AABA for the first
  // and AACA for the second, before it receives 0010 or 0020.
  EXPECT_NE(log.find(" UPDATE AJSTB SET TB003=\"0010\"  WHERE TB001=\"JV\" and TB002=\"0001\" and TB003=\"AABA\""),
            std::string::npos);
  EXPECT_NE(log.find(" UPDATE AJSTB SET TB003=\"0020\"  WHERE TB001=\"JV\" and TB002=\"0001\" and TB003=\"AACA\""),
            std::string::npos);
  EXPECT_NE(log.find("http://www.quorlin.com/"), std::string::npos);

  // Nothing to post: the catalogue's text is the result and the log line.
  inst.Exec("INSERT INTO MSGCHT (TYPE, ID, MSG) VALUES ('B', '100017', 'nothing to post')");
  // No new receipt is needed: the first run has posted the only one, so this run finds nothing
  // left.
  RunResult r = Run();
  ASSERT_FALSE(r.raised) << r.error;
  EXPECT_EQ(r.text, "nothing to post; " + Summary(0, 0));
  EXPECT_NE(RunLog().find("\r\nnothing to post\r\n"), std::string::npos);
}

// Both plug-in files loaded one after the other by batchhost's plug-in host
// in one process: each keeps its own edition, class variables and platform
// state, run after run, also once the other is unloaded.
TEST(Kpvx42BothEditions, LoadedSideBySideEachRunsItsOwnJob) {
  ORV_SKIP_ON_WINDOWS_ODBC();  // the BDE edition's run goes through ODBC
  // Two modules, not one loaded twice.
  ASSERT_TRUE(AdoExport() && BdeExport());
  LibraryHandle ado = LoadLibrary(BuildLibrary("KPVX42S").string());
  LibraryHandle bde = LoadLibrary(BuildLibrary("KPVX42S", "bde").string());
  EXPECT_NE(ado, bde);
  FreeLibrary(ado);
  FreeLibrary(bde);
  auto adoHost = std::make_unique<host::PluginHost>(BuildLibrary("KPVX42S").string());
  auto bdeHost = std::make_unique<host::PluginHost>(BuildLibrary("KPVX42S", "bde").string());

  auto run = [](host::PluginHost& plugin, Installation& inst) {
    inst.Exec(
        "INSERT INTO MOCTK (TK001, TK002, TK003, TK004, TK006, TK007, TK021, TK025, TK030, TK031, TK037, FLAG) "
        "VALUES ('A', '" +
        std::to_string(inst.Count("MOCTK") + 1) +
        "', '20261201', 'V1', 'NTD', 1, 'Y', "
        "'N', 100, 0, 'D1', 1)");
    Variant options =
        Variant::ArrayOf({Variant(""), Variant(""), Variant(""), Variant(""), Variant(""),
                          Variant::ArrayOf({Variant("0")}), Variant("JV"), Variant("20261231"), Variant("T17")});
    host::RunOutcome outcome = plugin.Run(Variant::ArrayOf(
        {Variant("Q1"), Variant(inst.Company()), Variant("U1"), options, Variant(inst.Company()), Variant("T1")}));
    EXPECT_FALSE(outcome.raised) << outcome.error;
    return outcome.resultText;
  };
  auto seed = [](Installation& inst) {
    std::ofstream(inst.Dir() / "BrivoS.ini") << "[SysInfo]\r\nSYS003=NTD\r\nSYS014=0\r\nSYS020=2026\r\nSYS018=11\r\n";
    inst.SetRegistryValue("HKEY_CLASSES_ROOT\\BrivoS.Class1\\InprocServer32", "", BuildLibrary("BrivoS").string());
    inst.Exec(
        "INSERT INTO ADMMF (MF001, MF004) VALUES ('U1', 'G1');"
        "INSERT INTO ACTMA (MA001, MA009, MA012, MA013, MA014, MA015) VALUES ('1401', 'Y', '4', '0', '0', '0');"
        "INSERT INTO CMSME (ME001, ME002) VALUES ('D1', 'Dept One');"
        "INSERT INTO AJSMB (MB001, MB002, MB003, MB004, MB006, MB012, MB018, MB020, MB022) VALUES "
        "('M1', 'A', 'SUB', '2', '1401', '2141', '100000', '4', '100000')");
  };
  auto page = [](const Installation& inst) {
    std::ifstream in(inst.LogDir() / "Q1T1.htm", std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return PageText(s.str());
  };

  auto runAdo = [&] {
    Installation ado;
    seed(ado);
    EXPECT_EQ(run(*adoHost, ado), "Commits: 1 Records, RollBacks: 0 Records; ");
    // The current edition: missing-item texts, no auxiliary items, single quotes, its home page.
    EXPECT_EQ(ado.QueryValue("SELECT TB034 FROM AJSTB WHERE TB003='0010'"), "; ; ; ; 核一空缺; ; ");
    EXPECT_EQ(ado.QueryValue("SELECT TB008 FROM AJSTB WHERE TB003='0010'"), "");
    EXPECT_NE(page(ado).find("SET TB003='0010'"), std::string::npos);
    EXPECT_NE(page(ado).find("http://www.velmora.com/"), std::string::npos);
  };
  auto runBde = [&] {
    BdeInstallation bde;
    seed(bde.inst);
    EXPECT_EQ(run(*bdeHost, bde.inst), "Commits: 1 Records, RollBacks: 0 Records; ");
    EXPECT_FALSE(bde.inst.QueryValue("SELECT TB034 FROM AJSTB WHERE TB003='0010'").has_value());
    EXPECT_EQ(bde.inst.QueryValue("SELECT TB008 || '/' || TB019 FROM AJSTB WHERE TB003='0010'"), "D1/Dept One");
    EXPECT_NE(page(bde.inst).find("SET TB003=\"0010\""), std::string::npos);
    EXPECT_NE(page(bde.inst).find("http://www.quorlin.com/"), std::string::npos);
  };
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    runAdo();
    runBde();
  }
  adoHost.reset();
  runBde();
  adoHost = std::make_unique<host::PluginHost>(BuildLibrary("KPVX42S").string());
  bdeHost.reset();
  runAdo();
}

}  // namespace
}  // namespace orv

namespace orv {
namespace {

// The alias is the ODBC data source: an alias that odbc.ini does not know
// reaches no database, and nothing is posted.
TEST_F(Kpvx42BdeJob, AliasNamesTheOdbcDataSource) {
  AddReceipt("A", "1", 100, 0);
  // Replaces the working alias that the BdeInstallation constructor wrote. The fixture's own
  // queries do not depend on it, so the tables can still be read afterwards.
  inst.SetServerProfileValue("DBE Setting", "MainAlias", "OrvNoSuchSource");
  RunResult r = Run();
  EXPECT_TRUE(r.raised);
  // IM002 is the ODBC state for a data source name that was not found. Checking it ensures that
  // the run failed for this reason and not for another.
  EXPECT_NE(r.error.find("[IM002]"), std::string::npos) << r.error;
  EXPECT_EQ(inst.QueryValue("SELECT TK025 FROM MOCTK"), "N");
  EXPECT_EQ(inst.Count("AJSTA"), 0);
}

}  // namespace
}  // namespace orv
