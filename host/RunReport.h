// The run report: a JSON file written while the run goes on, one record at a
// time, so that its size never shows in the host's memory. Opened before the
// run (a file that cannot be made is a usage error), finished after it.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "orvane/platform/Variant.h"

namespace orv::host {
using Json = nlohmann::ordered_json;
}

namespace orv::host {

// A voucher as the job read it back inside its record's transaction.
struct VoucherFigures {
  std::string type, number;  // UTF-8
  int lines = 0;
  double debit = 0, credit = 0;
  std::vector<double> headerTotals;
  // Debit equals credit, and every header total equals the line sums (a
  // return's totals carry the minus sign, so they are compared by amount).
  bool Balanced() const;
  bool DebitEqualsCredit() const;
  // Every header total (by amount) equals the line sums.
  bool HeaderMatchesLines() const;
};

// The figures of a whole run, as the report's end states them.
struct RunTotals {
  long long vouchers = 0, lines = 0, unbalanced = 0;
  double debit = 0, credit = 0;
  void Add(const VoucherFigures& v);
};

// A Variant as JSON: texts UTF-8 (bytes that do not convert are replaced),
// arrays as arrays, the range- and list-marked arrays in their object forms.
Json VariantToJson(const Variant& value);

// A JSON value as one line of text; invalid UTF-8 is replaced, never raised.
std::string JsonText(const Json& value);

// Local time now as "YYYY-MM-DDTHH:MM:SS.mmm+HH:MM".
std::string IsoNow();

class ReportWriter {
 public:
  // Creates (or replaces) the file; raises std::runtime_error naming it.
  explicit ReportWriter(const std::string& path);
  ~ReportWriter();
  ReportWriter(const ReportWriter&) = delete;
  ReportWriter& operator=(const ReportWriter&) = delete;

  // The members before the records, in order; then the records, one by one;
  // then the closing members. Each call writes through to the file.
  void Head(const Json& members);
  void Record(const Json& record);
  void Tail(const Json& members);
  // False when a write failed (a full disk); the report is then incomplete.
  bool Ok() const { return ok_; }
  const std::string& Path() const { return path_; }

 private:
  void Write(const std::string& text);
  void Members(const Json& members, bool& first);

  std::string path_;
  FILE* file_ = nullptr;
  bool ok_ = true;
  bool firstRecord_ = true;
  bool inRecords_ = false;
  bool firstMember_ = true;
};

}  // namespace orv::host
