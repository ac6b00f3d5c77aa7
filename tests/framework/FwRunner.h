// Runs the test job of FWTESTJOB.so the way the host does, on a temporary
// installation whose company database has the test job's two tables.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "orvane/platform/Text.h"
#include "orvane/platform/Variant.h"
#include "tests/plugin/PluginHost.h"
#include "tests/support/Installation.h"

namespace orv::test {

struct RunResult {
  AnsiString code;  // system code page
  AnsiString text;
};

struct RunSpec {
  std::string queue = "Q1";
  std::string company = "CO1";
  std::string user = "USER1";
  std::string database = "DEMO";
  std::string tag = "T1";
  std::string batch = "FwTest";
  std::string mode = "loop";
  std::string keyFields;
  std::string flags;
  std::string log = "Y";
};

class TFwRunner {
 public:
  explicit TFwRunner(Installation& inst, const char* plugin = ORV_FWTESTJOB_SO) : inst_(inst), lib_(plugin) {
    inst_.Exec(
        "CREATE TABLE FWREC (SEQ INTEGER, K TEXT, ACT TEXT);"
        "CREATE TABLE FWOUT (K TEXT, COMPANY TEXT, CREATOR TEXT, USR_GROUP TEXT, CREATE_DATE TEXT,"
        " MODIFIER TEXT, MODI_DATE TEXT, FLAG INTEGER);");
    Events();  // starts the record of hooks afresh
  }

  // Rows of FWREC: pairs of key and action, in order. A key "<null>" is NULL.
  void SetRecords(const std::vector<std::pair<std::string, std::string>>& rows) {
    inst_.Exec("DELETE FROM FWREC");
    int seq = 1;
    for (const auto& [key, act] : rows) {
      std::string k = key == "<null>" ? "NULL" : "'" + key + "'";
      inst_.Exec("INSERT INTO FWREC (SEQ, K, ACT) VALUES (" + std::to_string(seq++) + ", " + k + ", '" + act + "')");
    }
  }

  static Variant Params(const RunSpec& spec) {
    Variant options = Variant::ArrayOf({Variant(""), Variant(spec.batch), Variant(spec.mode), Variant(spec.keyFields),
                                        Variant(spec.flags), Variant(spec.log), Variant("")});
    return Variant::ArrayOf({Variant(spec.queue), Variant(spec.company), Variant(spec.user), options,
                             Variant(spec.database), Variant(spec.tag)});
  }

  // One run on the runner's controller; exceptions reach the caller.
  RunResult Run(const RunSpec& spec) {
    if (!controller_) controller_.reset(lib_.NewController());
    controller_->Execute(Params(spec));
    return Result();
  }
  RunResult Result() const {
    return {WideToAnsi(controller_->GetResultCode()), WideToAnsi(controller_->GetResultText())};
  }

  // The hooks seen since the last call, each followed by ";".
  std::string Events() {
    std::string events = lib_.Function<const char* (*)()>("FwTestEvents")();
    lib_.Function<void (*)()>("FwTestResetEvents")();
    return events;
  }

  // Keys of the rows that the runs committed, in insertion order.
  std::string Committed() const {
    std::string keys;
    for (const auto& row : inst_.Query("SELECT K FROM FWOUT ORDER BY rowid")) {
      if (!keys.empty()) keys += ",";
      keys += row[0].value_or("<null>");
    }
    return keys;
  }

  TDLLBaseSvrController& Controller() { return *controller_; }

 private:
  Installation& inst_;
  TPluginLibrary lib_;
  std::unique_ptr<TDLLBaseSvrController> controller_;
};

// Reads a whole file; empty when it cannot be read.
std::string ReadFileBytes(const std::filesystem::path& file);

// "<line>\r\n" for every line.
inline std::string CrLfLines(const std::vector<std::string>& lines) {
  std::string out;
  for (const auto& l : lines) out += l + "\r\n";
  return out;
}

}  // namespace orv::test
