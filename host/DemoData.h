// The demo company: master data for the voucher-draft job and a number of
// subcontract receipts of several kinds, written straight into the company
// database file (UTF-8, the embedded engine's storage form).
#pragma once

#include <string>

struct sqlite3;

namespace orv::host {

// The company database name, voucher type and system values of the demo.
inline constexpr const char* kDemoCompany = "DEMO";
inline constexpr const char* kDemoVoucherType = "JV";
inline constexpr const char* kDemoUser = "DS";

// The schema of the company database, embedded at build time.
extern const char* const kCompanySchema;

// Creates the tables and writes the master data and `receipts` receipts
// (four kinds in turn: local with tax, without tax account, a return, a
// foreign-currency vendor), all in one transaction. Raises std::runtime_error
// with SQLite's message on failure.
void SeedDemoCompany(sqlite3* db, int receipts);

// The BrivoS.ini of the demo: system values of the company.
std::string DemoBrivoIni();

}  // namespace orv::host
