// A data module for the backend tests: a job derived from TdmBatch whose
// setup asks for chosen backends and whose single step records what the job
// sees, on the embedded company database of a test installation.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "orvane/framework/BaseBatchSD.h"
#include "orvane/platform/Text.h"
#include "tests/backends/Servers.h"

namespace orv::test {

class BackendJob : public TdmBatch {
 public:
  uint8_t request = 0;                 // BackendRequest of the run
  AnsiString caseKey;                  // CaseKey set during the setup chain
  std::vector<AnsiString> seenSys001;  // GetSysValue("Sys001") of each run's step

  void ReadRunOptions() override {
    TdmBatch::ReadRunOptions();
    SetBatchID("Kpvx42");
    BackendRequest = request;
    CaseKey = caseKey;
  }
  void PrepareBatch() override { LoopMode = false; }
  void SingleBatch() override { seenSys001.push_back(GetSysValue("Sys001")); }

  // Connects the module straight to the installation's company database, for
  // tests that call the services without a run.
  void ConnectTo(const Installation& inst, const AnsiString& company = "C01") {
    dbBatch.SetConnectionString(inst.ConnectionString());
    dbBatch.Open();
    DatabaseName = inst.Company();
    CompanyID = company;
  }
};

class BackendModuleTest : public ::testing::Test {
 protected:
  // Run parameters: queue, company, user, run options (no HTML page), database, run tag.
  Variant Params(const AnsiString& company = "C01") const {
    return Variant::ArrayOf({Variant("Q0001"), Variant(company), Variant("DS"),
                             Variant::ArrayOf({Variant(""), Variant("N"), Variant("")}), Variant(inst_.Company()),
                             Variant("T1")});
  }
  void WriteBrivoConfig(const std::string& text) {
    std::ofstream(inst_.Dir() / "BrivoS.ini", std::ios::binary | std::ios::trunc) << text;
  }
  static AnsiString Summary() { return "Commits: 0 Records, RollBacks: 0 Records"; }

  Installation inst_;
};

}  // namespace orv::test
