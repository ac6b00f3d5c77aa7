// A test job inside a test plug-in: one data module whose behaviour the tests
// choose through the run options and the rows of table FWREC, so that one
// plug-in covers every path of the run template. It records the hooks it
// sees, in order, for the tests to read through an extra export.
//
// Run options: [1] batch name, [2] mode (loop, empty, nosql, keep, single),
// [3] key fields, [4] flags (comma list), [5] the log switch, [6] unused.
// FWREC(SEQ, K, ACT): one record per row; ACT tells the per-record hooks what
// to do (ok, skip, errflag, raise, raise-before, raise-after, again,
// errflag-raise, locked: a lock held elsewhere met inside the transaction,
// rollback-fails: raise, and the database refuses the rollback that follows).
// Flag "reasons" writes RecordReason to the page after each record.
#include <sqlite3.h>

#include <set>
#include <stdexcept>
#include <string>

#include "orvane/framework/BaseBatchSD.h"
#include "orvane/platform/Edition.h"
#include "orvane/platform/Paths.h"
#include "orvane/plugin/DLLBTSvrCtrller.h"
#include "orvane/ui/RunStatus.h"

namespace orv {
namespace {

std::string gEvents;

// The next ROLLBACK statement on any embedded-engine session is refused, as
// on a session that lost its server. An authorizer installed on every SQLite
// connection of the process does it.
bool gRefuseRollback = false;

int RefusingAuthorizer(void*, int action, const char* detail, const char*, const char*, const char*) {
  if (action == SQLITE_TRANSACTION && gRefuseRollback && detail && std::string(detail) == "ROLLBACK") {
    gRefuseRollback = false;
    return SQLITE_DENY;
  }
  return SQLITE_OK;
}

int InstallAuthorizer(sqlite3* db, char**, const sqlite3_api_routines*) {
  sqlite3_set_authorizer(db, RefusingAuthorizer, nullptr);
  return SQLITE_OK;
}

void Event(const std::string& e) {
  gEvents += e;
  gEvents += ';';
}

class TdmFwTest : public TdmBatch {
 public:
  void ReadRunOptions() override {
    TdmBatch::ReadRunOptions();
    Event("ReadRunOptions");
    SetBatchID(Option(1));
    mode_ = Option(2);
    KeyFields = Option(3);
    flags_ = "," + Option(4) + ",";
    if (Has("brivo")) BackendRequest = 3;
  }

  bool CheckParams() override {
    Event("CheckParams");
    return !Has("badparams");
  }

  void PrepareBatch() override {
    Event("PrepareBatch");
    if (mode_ == "single") {
      LoopMode = false;
    } else if (mode_ == "loop") {
      SetQuerySQL(qryMain, "SELECT SEQ, K, ACT FROM $$FWREC ORDER BY SEQ");
    } else if (mode_ == "empty") {
      SetQuerySQL(qryMain, "SELECT SEQ, K, ACT FROM $$FWREC WHERE SEQ < 0");
    } else if (mode_ == "nosql") {
      qryMain.Close();
      qryMain.SQL().Clear();
    }
    if (Has("own-logdir")) LogDir = IncludeTrailingPathDelimiter(LogDir + "own");  // after OpenLog
    if (Has("raise-prepare")) throw std::runtime_error("prepare failed");
  }

  void BeforeBatch() override {
    Event("BeforeBatch");
#ifndef ORV_EDITION_BDE
    if (Has("brivo")) WriteLog("Sys002=" + GetSysValue("Sys002") + " UDFTimes=" + UDFTimes);
#endif
    if (Has("raise-before-batch")) throw std::runtime_error("before batch failed");
  }

  void AfterBatch() override { Event("AfterBatch"); }

  bool BeforeOneBatch() override {
    Event("Before:" + Key());
    if (Has("window")) Window();
    bool go = true;
    if (Has("nocount"))
      AdvanceRecord = true;  // a job that does not call the default
    else
      go = TdmBatch::BeforeOneBatch();
    act_ = Act();
    if (act_ == "skip") return false;
    if (act_ == "raise-before") throw std::runtime_error("before one failed");
    if (act_ == "again" && repeated_.insert(Key()).second) AdvanceRecord = false;
    return go;
  }

  void DoOneBatch() override {
    Event("Do:" + Key());
    Insert(Key());
    if (act_ == "errflag") ErrorFlag = true;
    if (act_ == "raise") throw std::runtime_error("record failed");
    if (act_ == "errflag-raise") {
      ErrorFlag = true;
      throw std::runtime_error("record failed after setting ErrorFlag");
    }
    // A lock met inside the transaction, after it began (a statement that waited in vain).
    if (act_ == "locked") throw db::EDatabaseError("database is locked", true);
    if (act_ == "rollback-fails") {
      gRefuseRollback = true;
      throw std::runtime_error("record failed");
    }
  }

  void ExecOneBatch() override {
    if (!Has("reasons")) return TdmBatch::ExecOneBatch();
    try {
      TdmBatch::ExecOneBatch();
    } catch (...) {
      WriteLog("reason: " + RecordReason);
      throw;
    }
    WriteLog("reason: " + RecordReason);
  }

  void AfterOneBatch() override {
    Event("After:" + Key());
    if (act_ == "raise-after") throw std::runtime_error("after one failed");
  }

  void SingleBatch() override {
    Event("SingleBatch");
    if (Has("window")) Window();
    Event(ExecSingleBatch() ? "single-ok" : "single-failed");
  }

  void DoSingleBatch() override {
    Event("DoSingleBatch");
    Insert("single");
    if (Has("errflag-single")) ErrorFlag = true;
    if (Has("raise-single")) throw std::runtime_error("single failed");
  }

 private:
  // The progress window as the job sees it: shown?, progress/maximum.
  void Window() {
    if (!StatusWindow) {
      Event("NoWindow");
      return;
    }
    Event("Window:" + std::to_string(StatusWindow->Visible()) + ":" + std::to_string(StatusWindow->Progress()) + "/" +
          std::to_string(StatusWindow->MaxValue()));
  }

  AnsiString Option(int i) const {
    try {
      return RunOptions.At(i).AsString();
    } catch (...) {
      return {};
    }
  }
  bool Has(const char* flag) const { return flags_.find("," + std::string(flag) + ",") != std::string::npos; }
  AnsiString Key() {
    db::TField* field = qryMain.FindField("K");
    return field ? field->AsString() : AnsiString("-");
  }
  AnsiString Act() {
    db::TField* field = qryMain.FindField("ACT");
    return field ? field->AsString() : AnsiString();
  }
  // One row of FWOUT inside the record's transaction (audit columns added).
  void Insert(const AnsiString& key) {
    SetQuerySQL(qryOther, "INSERT INTO $$FWOUT (K) VALUES (:K)");
    QualifyQuery("qryOther");
    ExecQuery(qryOther, Variant::ArrayOf({Variant(key)}));
  }

  AnsiString mode_;
  AnsiString flags_;
  AnsiString act_;
  std::set<std::string> repeated_;
};

struct Registration {
  Registration() {
    RegisterBTSvrController();
    dmBatchClass = &CreateDataModule<TdmFwTest>;
    sqlite3_auto_extension(reinterpret_cast<void (*)()>(&InstallAuthorizer));
  }
  ~Registration() { sqlite3_cancel_auto_extension(reinterpret_cast<void (*)()>(&InstallAuthorizer)); }
} gRegistration;

}  // namespace
}  // namespace orv

extern "C" __attribute__((visibility("default"))) const char* FwTestEvents() { return orv::gEvents.c_str(); }
extern "C" __attribute__((visibility("default"))) void FwTestResetEvents() { orv::gEvents.clear(); }
