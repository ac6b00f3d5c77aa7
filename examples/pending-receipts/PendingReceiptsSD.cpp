#include "PendingReceiptsSD.h"

#include <charconv>
#include <stdexcept>
#include <string>

#include "orvane/config/StrFuncs.h"

namespace pending {

using orv::AnsiString;
using orv::Variant;

namespace {

// A run option the host left out selects everything.
Variant OptionalOption(const Variant& options, int index) {
  try {
    return orv::GetParamValue(options, index);
  } catch (const orv::EVariantError&) {
    return Variant();
  }
}

// Amounts with two decimals, whatever the process locale says.
AnsiString Amount(double value) {
  char text[64];
  auto [end, ec] = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 2);
  return ec == std::errc() ? AnsiString(text, end) : AnsiString("?");
}

}  // namespace

void TdmPendingReceipts::ReadRunOptions() {
  TdmBatch::ReadRunOptions();  // the run-log switch
  SetBatchID("PendingReceipts");
  prepared_ = false;
  listed_ = 0;
}

bool TdmPendingReceipts::CheckParams() {
  if (!TdmBatch::CheckParams()) return false;
  types_ = OptionalOption(RunOptions, 1);
  numbers_ = OptionalOption(RunOptions, 2);
  dates_ = OptionalOption(RunOptions, 3);
  return true;
}

// The receipt query: "$$" stands for the company database's qualifier, which
// the run template puts in after this hook; the selections become conditions
// with their values quoted.
void TdmPendingReceipts::PrepareBatch() {
  TdmBatch::PrepareBatch();
  AnsiString sql =
      " SELECT TK001, TK002, TK003, TK004, TK006, TK017, TK019 FROM $$MOCTK "
      " WHERE TK021='Y' AND TK025='N' ";
  AnsiString condition;
  orv::AddCondition(sql, "TK001", types_, condition, 1);
  orv::AddCondition(sql, "TK002", numbers_, condition, 1);
  orv::AddCondition(sql, "TK003", dates_, condition, 1);
  sql += " ORDER BY TK001, TK002 ";
  SetQuerySQL(qryMain, sql);
  // The vendor's short name, one look-up per receipt with the vendor bound as a parameter.
  SetQuerySQL(qryOther, " SELECT MA002 FROM $$PURMA WHERE MA001=:MA001 ");
  vendorParams_ = Variant::CreateArray({orv::ArrayBound{0, 0}});
  KeyFields = "TK001,TK002";  // a row without its key is skipped
  LoopMode = true;
  prepared_ = true;
}

// When a startup check failed, the loop still walks whatever qryMain held
// (the server-version query): only this job's own rows are listed.
bool TdmPendingReceipts::BeforeOneBatch() {
  TdmBatch::BeforeOneBatch();
  return prepared_;
}

// A listing changes nothing: no transaction, one line per receipt.
void TdmPendingReceipts::ExecOneBatch() {
  WriteLog(ReceiptLine());
  ++listed_;
}

void TdmPendingReceipts::AfterBatch() {
  TdmBatch::AfterBatch();
  AddResultMessage("Pending receipts: " + std::to_string(listed_));
}

// The short name of a vendor; empty for a vendor the company does not know.
AnsiString TdmPendingReceipts::VendorName(const AnsiString& vendor) {
  vendorParams_.At(0) = Variant(vendor);
  if (!ExecQuery(qryOther, vendorParams_)) throw std::runtime_error("PendingReceipts: vendor look-up unbound");
  AnsiString name = qryOther.Eof() ? AnsiString() : qryOther.FieldByName("MA002").AsString();
  qryOther.Close();
  return name;
}

// "5901-26120000001 20261201 V001 华东精工 NTD 232.00": type-number, date,
// vendor and its name, currency, amount with tax in that currency.
AnsiString TdmPendingReceipts::ReceiptLine() {
  auto text = [this](const char* name) { return qryMain.FieldByName(name).AsString(); };
  auto number = [this](const char* name) {
    orv::db::TField& field = qryMain.FieldByName(name);
    return field.IsNull() ? 0.0 : field.AsFloat();
  };
  const AnsiString vendor = text("TK004");
  return text("TK001") + "-" + text("TK002") + " " + text("TK003") + " " + vendor + " " + VendorName(vendor) + " " +
         text("TK006") + " " + Amount(number("TK017") + number("TK019"));
}

}  // namespace pending
