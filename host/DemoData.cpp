/*
 * Fills an empty SQLite database with a small company and supplies the system values that go with
 * it. SeedDemoCompany runs the schema, the master data and the receipts in that order inside one
 * transaction, so a failure at any step undoes them all. Fixed rows go in as plain SQL through
 * Exec, while the receipts go through prepared statements held by Inserter. The parts are tied by
 * codes: receipts name the vendors, currencies, items and voucher types of the master data, so a
 * code has to change in both places.
 */
#include "host/DemoData.h"

#include <sqlite3.h>

#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

namespace orv::host {

namespace {

// Runs one or more statements separated by semicolons and stops at the first that fails. The
// message is copied before sqlite3_free releases SQLite's buffer.
void Exec(sqlite3* db, const std::string& sql) {
  char* error = nullptr;
  if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
    std::string message = error ? error : "unknown error";
    sqlite3_free(error);
    throw std::runtime_error("demo company: " + message);
  }
}

// A prepared INSERT run once per row; values are texts, numbers or NULL.
class Inserter {
 public:
  // The constructors are implicit so that Row can take a braced list mixing texts and numbers. A
  // default Value is NULL, which differs from the empty text "" the receipts use for a blank
  // field.
  struct Value {
    enum Kind { Text, Number, Null } kind = Null;
    std::string text;
    double number = 0;
    Value() = default;
    Value(const char* t) : kind(Text), text(t) {}
    Value(std::string t) : kind(Text), text(std::move(t)) {}
    Value(double n) : kind(Number), number(n) {}
    Value(int n) : kind(Number), number(n) {}
  };

  // The table must exist already, because SQLite resolves its name while preparing. When
  // preparation fails stmt_ stays null, so nothing is left to finalize although the destructor
  // does not run.
  Inserter(sqlite3* db, const std::string& sql) : db_(db) {
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt_, nullptr) != SQLITE_OK)
      throw std::runtime_error(std::string("demo company: ") + sqlite3_errmsg(db));
  }
  ~Inserter() { sqlite3_finalize(stmt_); }
  // A copy would finalize the same statement twice.
  Inserter(const Inserter&) = delete;
  Inserter& operator=(const Inserter&) = delete;

  // Binds the values to the question marks from left to right, then inserts one row. The reset
  // comes first because SQLite refuses new bindings on a statement that has been stepped and not
  // reset.
  void Row(const std::vector<Value>& values) {
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
    for (size_t i = 0; i < values.size(); ++i) {
      const Value& v = values[i];
      int index = static_cast<int>(i) + 1;
      if (v.kind == Value::Text)
        sqlite3_bind_text(stmt_, index, v.text.c_str(), static_cast<int>(v.text.size()), SQLITE_TRANSIENT);
      else if (v.kind == Value::Number && v.number == std::floor(v.number) && std::fabs(v.number) < 1e15)
        sqlite3_bind_int64(stmt_, index, static_cast<sqlite3_int64>(v.number));
      else if (v.kind == Value::Number)
        sqlite3_bind_double(stmt_, index, v.number);
      else
        sqlite3_bind_null(stmt_, index);
    }
    if (sqlite3_step(stmt_) != SQLITE_DONE)
      throw std::runtime_error(std::string("demo company: ") + sqlite3_errmsg(db_));
  }

 private:
  sqlite3* db_;
  sqlite3_stmt* stmt_ = nullptr;
};

// Amounts of the demo are cents-exact.
double Cents(double value) { return std::round(value * 100.0) / 100.0; }

// Accounts, voucher categories and vendors refer to each other by code: 5901 names 1401, 2141,
// 1147 and 5121, and each of these needs its ACTMA row. The standard costs are those of 202612,
// the month in which SeedReceipts dates its receipts, and lie on either side of the receipt
// prices: 12.5 against 12 for I001, 24 against 25 for I002.
void SeedMasterData(sqlite3* db) {
  Exec(db,
       "INSERT INTO ADMMF (MF001, MF002, MF004, FLAG) VALUES ('DS', '演示用户', 'ACC', 1);"
       "INSERT INTO CMSMA (MA001, MA002, MA060, FLAG) VALUES ('DEMO', '演示公司', 'N', 1);"
       "INSERT INTO AJSMA (MA001, MA004, FLAG) VALUES ('DEMO', 'Y', 1);"
       "INSERT INTO CSTMA (MA001, MA013, FLAG) VALUES ('DEMO', 'V1', 1);"
       "INSERT INTO ACPMA (MA001, MA004, FLAG) VALUES ('DEMO', '1147', 1);"
       // Currencies: the local NTD and the vendor currency USD.
       "INSERT INTO CMSMF (MF001, MF002, MF004, MF006, FLAG) VALUES ('NTD', '新台币', 2, 2, 1);"
       "INSERT INTO CMSMF (MF001, MF002, MF004, MF006, FLAG) VALUES ('USD', '美元', 2, 2, 1);"
       // November 2026 is closed on the 30th.
       "INSERT INTO ACTMH (MH001, MH002, MH003, MH004, FLAG) VALUES ('2026', '11', '20261101', '20261130', 1);"
       "INSERT INTO CMSMB (MB001, MB002, FLAG) VALUES ('F01', '一厂', 1);"
       "INSERT INTO CMSME (ME001, ME002, FLAG) VALUES ('D01', '生产部', 1);"
       "INSERT INTO CMSNO (NO001, NO002, FLAG) VALUES ('P01', '新品试制', 1);"
       "INSERT INTO PURMA (MA001, MA002, MA003, MA041, MA042, FLAG) VALUES "
       "('V001', '华东精工', '华东精工有限公司', '', '2142', 1),"
       "('V002', 'Pacific Tools', 'Pacific Tools Inc.', '', '2142', 1);"
       // Accounts: MA009 department, MA040 vendor, MA045 project required; MA031 foreign currency;
       // an empty MA012 asks for the first auxiliary item.
       "INSERT INTO ACTMA (MA001, MA002, MA009, MA012, MA013, MA014, MA015, MA024, MA031, MA039, MA040, MA041, "
       "MA045, FLAG) VALUES "
       "('1401', '委外加工物资', 'Y', '0', '0', '0', '0', 'C01', 'N', 'N', 'N', 'N', 'N', 1),"
       "('1147', '进项税额', 'N', '0', '0', '0', '0', 'T01', 'N', 'N', 'N', 'N', 'N', 1),"
       "('2141', '应付账款-委外', 'N', '0', '0', '0', '0', 'P01', 'Y', 'N', 'Y', 'N', 'N', 1),"
       "('2142', '应付账款-厂商', 'N', '', '0', '0', '0', 'P02', 'N', 'N', 'Y', 'N', 'N', 1),"
       "('5121', '委外价差', 'N', '0', '0', '0', '0', 'D01', 'N', 'N', 'N', 'N', 'Y', 1),"
       "('5129', '委外价差-加工', 'N', '0', '0', '0', '0', 'D02', 'N', 'N', 'N', 'N', 'N', 1),"
       "('9999', '进项税额转出', 'N', '0', '0', '0', '0', 'T02', 'N', 'N', 'N', 'N', 'N', 1);"
       // Voucher categories of the three receipt types (source 4: subcontract receipts). MB004 groups
       // receipts into vouchers in the BDE edition: 5902 gathers all its receipts into one voucher.
       "INSERT INTO AJSMB (MB001, MB002, MB003, MB004, MB006, MB012, MB013, MB017, MB018, MB020, MB022, MB034, "
       "MB035, MB036, FLAG) VALUES "
       "('M001', '5901', 'SUB', '1', '1401', '2141', '1147', '5121', '120000', '4', '126000', '0', '0', '0', 1),"
       "('M002', '5902', 'SUB', '2', '1401', '2141', '', '5129', '100000', '4', '140000', '0', '1', '0', 1),"
       "('M003', '5903', 'RET', '1', '1401', '2141', '9999', '5121', '120000', '4', '160000', '0', '0', '1', 1);"
       // Standard costs of December 2026, version V1.
       "INSERT INTO CSTLA (LA001, LA002, LA003, LA007, FLAG) VALUES ('V1', 'I001', '202612', 12.5, 1),"
       "('V1', 'I002', '202612', 24, 1);"
       // Message catalogue texts of the job.
       "INSERT INTO MSGCHT (TYPE, ID, MSG, FLAG) VALUES ('B', '100002', '科目编号不存在', 1),"
       "('B', '200313', '部门空缺', 1), ('B', '200315', '供应商空缺', 1), ('B', '200317', '核一空缺', 1),"
       "('B', '200362', '项目号空缺', 1);");
}

// Writes a header and two lines per receipt, cycling through four kinds; with 0 receipts the
// company has master data only. Everything is computed from the index, so the same count gives the
// same rows. The first receipt is 26120000001 of 20261201: 10 at 12 and 4 at 25 make 120 + 100 =
// 220, with tax 11.
void SeedReceipts(sqlite3* db, int receipts) {
  Inserter header(db,
                  "INSERT INTO MOCTK (TK001, TK002, TK003, TK004, TK005, TK006, TK007, TK009, TK013, TK017, TK019, "
                  "TK021, TK025, TK030, TK031, TK037, TK044, FLAG) "
                  "VALUES (?, ?, ?, ?, 'F01', ?, ?, ?, ?, ?, ?, 'Y', 'N', ?, ?, ?, ?, 1)");
  Inserter line(db, "INSERT INTO MOCTL (TL001, TL002, TL003, TL004, TL007, TL031, FLAG) VALUES (?, ?, ?, ?, ?, ?, 1)");
  static const char* const kTypes[] = {"5901", "5902", "5903", "5901"};
  for (int i = 0; i < receipts; ++i) {
    const int kind = i % 4;  // 0 with tax, 1 without tax account, 2 a return, 3 foreign vendor
    const std::string type = kTypes[kind];
    char number[16];
    std::snprintf(number, sizeof number, "2612%07d", i + 1);
    char date[16];
    // Days run from 01 to 28 and start again, so each date is valid and after the closed November.
    std::snprintf(date, sizeof date, "202612%02d", 1 + i % 28);
    // A return carries its sign through quantities, amounts and tax: the third receipt has -12 and
    // -6 pieces, which give -144 - 150 = -294 and tax -14.7.
    const double sign = kind == 2 ? -1 : 1;
    const double q1 = sign * (10 + i % 5);
    const double q2 = sign * (4 + i % 3);
    const double a1 = Cents(q1 * 12);
    const double a2 = Cents(q2 * 25);
    const double amount = Cents(a1 + a2);
    const double tax = Cents(amount * 0.05);
    const bool foreign = kind == 3;
    // Amounts are worked out in local currency and divided by the rate for the foreign columns.
    // The fourth receipt has 256 and tax 12.8, which at 30.5 become 8.39 and 0.42 USD.
    const double rate = foreign ? 30.5 : 1;
    // The order must follow the question marks of the header statement, which skip the fixed
    // 'F01', 'Y' and 'N'. The second kind has no department and only the first has a project,
    // although accounts 1401 and 5121 ask for them.
    header.Row({type, number, date, foreign ? "V002" : "V001", foreign ? "USD" : "NTD", rate,
                kind == 0 ? "委外加工" : "", std::string("LOT") + std::to_string(i + 1), Cents(amount / rate),
                Cents(tax / rate), amount, tax, kind == 1 ? "" : "D01", kind == 0 ? "P01" : ""});
    line.Row({type, number, "0001", "I001", q1, a1});
    line.Row({type, number, "0002", "I002", q2, a2});
  }
}

}  // namespace

// The database must be empty and outside a transaction, since BEGIN does not nest. One transaction
// also spares a disk commit per row.
void SeedDemoCompany(sqlite3* db, int receipts) {
  Exec(db, "BEGIN");
  try {
    Exec(db, kCompanySchema);
    SeedMasterData(db);
    SeedReceipts(db, receipts);
    Exec(db, "COMMIT");
  } catch (...) {
    // The inserters are already finalized by the unwinding here. The result of ROLLBACK is ignored
    // so that the first error is the one the caller sees.
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    throw;
  }
}

// SYS003 repeats the local currency of CMSMF, and SYS018 and SYS020 hold the same month and year
// as the closed period in ACTMH; keep them in step with SeedMasterData. A folder that already has
// its BrivoS.ini keeps the old text.
std::string DemoBrivoIni() {
  return "; System values of the demo company\r\n"
         "[SysInfo]\r\n"
         "SYS003=NTD\r\n"
         "SYS014=1\r\n"
         "SYS018=11\r\n"
         "SYS020=2026\r\n"
         "Sys001=1\r\n"
         "Sys002=/\r\n";
}

}  // namespace orv::host
