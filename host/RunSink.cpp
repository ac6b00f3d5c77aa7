#include "host/RunSink.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <ostream>

#include "orvane/platform/HostEvents.h"
#include "orvane/platform/Text.h"

namespace orv::host {

namespace ev = host_events;

namespace {

// Texts come back without JSON quotes; other values take their JSON text, so 12 gives "12" and
// Null gives "null".
std::string Utf8(const Variant& value) {
  const Json j = VariantToJson(value);
  return j.is_string() ? j.get<std::string>() : JsonText(j);
}

// An argument that does not convert counts as 0 instead of raising into the plug-in's call.
int Int(const Variant& value) {
  try {
    return value.AsInteger();
  } catch (const std::exception&) {
    return 0;
  }
}

double Number(const Variant& value) {
  try {
    return value.IsEmptyOrNull() ? 0.0 : value.AsDouble();
  } catch (const std::exception&) {
    return 0.0;
  }
}

// [kind, type, number, lines, debit, credit, [header totals]]
bool ReadVoucher(const Variant& document, VoucherFigures& v) {
  // Seven elements are needed: bounds 0..6 pass, 0..5 are refused, and further elements are
  // ignored.
  if (!document.IsArray() || document.HighBound(1) - document.LowBound(1) < 6) return false;
  const int low = document.LowBound(1);
  v.type = Utf8(document.At(low + 1));
  v.number = Utf8(document.At(low + 2));
  v.lines = Int(document.At(low + 3));
  v.debit = Number(document.At(low + 4));
  v.credit = Number(document.At(low + 5));
  // Totals that are no array leave headerTotals empty, and Balanced then compares debit with
  // credit alone.
  const Variant& totals = document.At(low + 6);
  if (totals.IsArray())
    for (int i = totals.LowBound(1); i <= totals.HighBound(1); ++i) v.headerTotals.push_back(Number(totals.At(i)));
  return true;
}

Json VoucherJson(const VoucherFigures& v) {
  return Json{{"type", v.type},          {"number", v.number}, {"lines", v.lines},
              {"debit", v.debit},        {"credit", v.credit}, {"header_totals", v.headerTotals},
              {"balanced", v.Balanced()}};
}

}  // namespace

RunSink::RunSink(SinkOptions options) : options_(std::move(options)) {
  auto heard = [this] { tally_.heard = true; };
  AddMethod(ev::kMode, [this, heard](std::vector<Variant*>&) {
    heard();
    return Variant(AnsiString(options_.mode));
  });
  AddMethod(ev::kWantsDetails, [this](std::vector<Variant*>&) { return Variant(options_.details); });
  AddMethod(ev::kStopRequested, [this](std::vector<Variant*>&) {
    return Variant(options_.stopSignal != nullptr && options_.stopSignal->load() != 0);
  });
  AddMethod(ev::kRunRefused, [this](std::vector<Variant*>& args) {
    CheckArgCount(ev::kRunRefused, args, 2);
    tally_.refusals.emplace_back(Utf8(*args[0]), Utf8(*args[1]));
    return Variant();
  });
  AddMethod(ev::kWarning, [this](std::vector<Variant*>& args) {
    CheckArgCount(ev::kWarning, args, 1);
    if (tally_.warnings.size() < 1000) tally_.warnings.push_back(Utf8(*args[0]));
    return Variant();
  });
  AddMethod(ev::kRunStarted, [this](std::vector<Variant*>& args) {
    CheckArgCount(ev::kRunStarted, args, 3);
    tally_.runLogFile = Utf8(*args[1]);
    tally_.dailyLogFile = Utf8(*args[2]);
    DailyLogAtStart();
    return Variant();
  });
  AddMethod(ev::kRecordsSelected, [this](std::vector<Variant*>& args) {
    CheckArgCount(ev::kRecordsSelected, args, 1);
    tally_.selected = Int(*args[0]);
    return Variant();
  });
  AddMethod(ev::kRecordDone, [this](std::vector<Variant*>& args) {
    CheckArgCount(ev::kRecordDone, args, 5);
    RecordDone(args);
    return Variant();
  });
  AddMethod(ev::kRunStopped, [this](std::vector<Variant*>& args) {
    CheckArgCount(ev::kRunStopped, args, 1);
    tally_.stopped = true;
    tally_.left = Int(*args[0]);
    return Variant();
  });
  AddMethod(ev::kRunEnded, [this](std::vector<Variant*>& args) {
    CheckArgCount(ev::kRunEnded, args, 2);
    tally_.frameworkCommits = Int(*args[0]);
    tally_.frameworkRollbacks = Int(*args[1]);
    return Variant();
  });
  AddMethod(ev::kProblem, [this](std::vector<Variant*>& args) {
    CheckArgCount(ev::kProblem, args, 2);
    tally_.problems.emplace_back(Utf8(*args[0]), Utf8(*args[1]));
    return Variant();
  });
}

// Said once, at the start: a run whose reasons would be lost without a word
// is the worst kind of unattended run.
void RunSink::DailyLogAtStart() {
  if (options_.mode == "check") return;
  std::string why = "no folder for it";
  if (!tally_.dailyLogFile.empty() && CanAppendTo(tally_.dailyLogFile, why)) return;
  tally_.dailyLogWritable = false;
  tally_.dailyLogProblem = why;
  tally_.reasonsOnStderr = options_.report == nullptr && options_.err != nullptr;
  if (!options_.err) return;
  *options_.err << "batchhost: warning: the daily log " << (tally_.dailyLogFile.empty() ? "-" : tally_.dailyLogFile)
                << " cannot be written (" << why << "); the reasons of records not posted go to "
                << (options_.report ? "the report " + options_.report->Path() : std::string("standard error"))
                << " (name a writable folder with --log-dir DIR or ORVANE_LOG_DIR)\n";
}

bool CanAppendTo(const std::string& file, std::string& why) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path path(file);
  if (path.has_parent_path() && !fs::is_directory(path.parent_path(), ec)) {
    fs::create_directories(path.parent_path(), ec);
    if (ec) {
      why = "cannot create the folder " + path.parent_path().string() + ": " + ec.message();
      return false;
    }
  }
  const bool existed = fs::exists(path, ec);
  FILE* f = std::fopen(file.c_str(), "ab");
  if (!f) {
    why = std::strerror(errno);
    return false;
  }
  std::fclose(f);
  if (!existed) fs::remove(path, ec);
  return true;
}

// The tally and the vouchers are kept in every case; the record's JSON is
// made only for a report.
void RunSink::RecordDone(std::vector<Variant*>& args) {
  const Variant& names = *args[0];
  const Variant& values = *args[1];
  const std::string outcome = Utf8(*args[2]);
  if (outcome == ev::kCommitted)
    ++tally_.committed;
  else if (outcome == ev::kRolledBack)
    ++tally_.rolledBack;
  else
    ++tally_.skipped;

  const Variant& documents = *args[4];
  const bool anyDocument = documents.IsArray() && documents.HighBound(1) >= documents.LowBound(1);
  Json vouchers = Json::array();
  if (anyDocument) {
    for (int i = documents.LowBound(1); i <= documents.HighBound(1); ++i) {
      VoucherFigures v;
      if (!ReadVoucher(documents.At(i), v)) continue;
      tally_.totals.Add(v);
      if (options_.report) vouchers.push_back(VoucherJson(v));
      if (options_.vouchers) options_.vouchers->push_back(std::move(v));
    }
  }
  if (tally_.reasonsOnStderr && outcome != ev::kCommitted) {
    std::string key;
    if (values.IsArray())
      for (int i = values.LowBound(1); i <= values.HighBound(1); ++i)
        key += (key.empty() ? "" : "-") + Utf8(values.At(i));
    *options_.err << "batchhost: " << key << " " << outcome << ": " << Utf8(*args[3]) << "\n";
  }
  if (!options_.report) return;

  Json record = Json::object();
  Json key = Json::object();
  if (names.IsArray() && values.IsArray())
    for (int i = names.LowBound(1); i <= names.HighBound(1) && i <= values.HighBound(1); ++i)
      key[Utf8(names.At(i))] = Utf8(values.At(i));
  record["key"] = key;
  record["outcome"] = outcome;
  if (outcome != ev::kCommitted) record["reason"] = Utf8(*args[3]);
  if (anyDocument) record["vouchers"] = vouchers;
  options_.report->Record(record);
}

}  // namespace orv::host
