#include "orvane/framework/BaseBatchSD.h"

#include <exception>
#include <vector>

#include "framework/BaseBatchSDU.h"
#include "framework/RunLog.h"
#include "framework/SubBatch.h"
#include "orvane/config/OrvaneINI.h"
#include "orvane/db/QzADO.h"
#include "orvane/platform/Edition.h"
#include "orvane/platform/Paths.h"
#include "orvane/platform/ProfileFile.h"
#include "orvane/platform/Registry.h"
#include "orvane/platform/Text.h"
#include "orvane/ui/RunStatus.h"

namespace orv {

TdmBatchClass dmBatchClass = nullptr;

TdmBatch::TdmBatch()
    : qryMain("qryMain", &dbBatch),
      qryOther("qryOther", &dbBatch),
      qryTemp("qryTemp", &dbBatch),
      qryMsg("qryMsg", &dbBatch),
      qryGetDay("qryGetDay", &dbBatch) {
  RegisterQuery(qryMain);
  RegisterQuery(qryOther);
  RegisterQuery(qryTemp);
  RegisterQuery(qryMsg);
  RegisterQuery(qryGetDay);
  qryGetDay.SQL().Add("Select TODAY=getdate()");
}

// dmBatchDestroy: the lists go with their owners; the backend objects are
// released explicitly, before any component.
TdmBatch::~TdmBatch() {
  BrivoServer.Clear();
  CheqroServer.Clear();
  TxnManager.Clear();
  StatusWindow.reset();
#if ORV_WITH_QT
  UiApplication.reset();
#endif
  LogLines.reset();
}

void TdmBatch::RegisterQuery(TBatchQuery& query) { queries_.push_back(&query); }

// ---- Run template -----------------------------------------------------------------

namespace {

const char kDb2Refused[] = "DB2 Database Is Not Supported, Batch Not Run !!";
const char kBadDatabaseName[] = "Invalid DataBaseName, Batch Not Run !!";

// The message of a failure and, when `busy` is given, whether it was a lock
// that another session held.
AnsiString MessageOf(const std::exception_ptr& failure, bool* busy = nullptr) {
  if (busy != nullptr) *busy = false;
  try {
    std::rethrow_exception(failure);
  } catch (const db::EDatabaseError& e) {
    if (busy != nullptr) *busy = e.Busy();
    return e.what();
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "unknown exception";
  }
}

// The run's events end with the run, also when it raises.
struct EventsScope {
  TRunEvents& events;
  ~EventsScope() { events.End(); }
};

bool HasControlByte(const AnsiString& text) {
  for (unsigned char c : text)
    if (c < 0x20 || c == 0x7F) return true;
  return false;
}

// The first text in the run options (at any depth) that holds a control
// byte, as a path "[2][1]"; empty when none. A NUL would cut the statement
// text the option is written into, CR and LF split it into lines. The one
// exception: the one-character marker (code 4 or 5) of a range- or
// list-marked array, in its first element. Walked without recursion, so no
// nesting depth can exhaust the stack.
AnsiString ControlBytePath(const Variant& options) {
  struct Item {
    const Variant* value;
    AnsiString path;
    bool first;  // the first element of its array
  };
  std::vector<Item> pending{{&options, "", false}};
  while (!pending.empty()) {
    Item item = std::move(pending.back());
    pending.pop_back();
    const Variant& v = *item.value;
    if (v.IsArray()) {
      if (v.DimCount() != 1) continue;
      for (int i = v.HighBound(1); i >= v.LowBound(1); --i)
        pending.push_back({&v.At(i), item.path + "[" + std::to_string(i) + "]", i == v.LowBound(1)});
      continue;
    }
    if (v.Type() != VarType::String) continue;
    const AnsiString& text = v.AsString();
    if (item.first && (text == "\x04" || text == "\x05")) continue;
    if (HasControlByte(text)) return item.path;
  }
  return {};
}

}  // namespace

// The run template: reset, parameters, setup chain, run mode, clean-up. An
// exception before the run mode leaves at once; one in the run mode passes
// the clean-up first.
void TdmBatch::Execute(const Variant& params) {
  // 1. Reset the run state.
  LanguageCode = "CHT";
  AddAuditColumns = true;
  CountCommits = false;
  CommitCount = 0;
  RollbackCount = 0;
  RecordReason.clear();
  AddResultMessage("");
  LoopMode = true;
  KeyFields.clear();
  LogDir.clear();
  // A run that ended with an exception after OpenLog left its lines behind;
  // they must not become part of this run's page.
  LogLines.reset();

  // 2. The run parameters, in index order.
  SetQueueID(params.At(0).AsString());
  SetCompany(params.At(1).AsString());
  UserID = params.At(2).AsString();
  RunOptions = params.At(3);
  // Trimmed, unlike the other identifiers: it qualifies every table, and a
  // blank at either end would refuse the run or break each statement.
  DatabaseName = Trim(params.At(4).AsString());
  RunTag = params.At(5).AsString();
  Events.Begin(params);
  EventsScope eventsScope{Events};
  Events.SetRunKey(BatchID, QueueID, RunTag);
  if (Events.CheckOnly()) {
    RunSetupCheck();
    return;
  }

  // 3.
  AuditCompany.clear();
  AuditUser.clear();
  AuditGroup.clear();

  if (RefuseRun()) return;

  // 4., 5.
  UserGroup = GetUserGroup();
  ErrorFlag = false;
  AdvanceRecord = true;
  CaseKey.clear();
  CaseProgID.clear();
  SQLVersion.clear();

  // 6. Setup chain.
  ReadRunOptions();
  Events.SetRunKey(BatchID, QueueID, RunTag);
  StartBackends();
  const bool sessionOk = CheckSession();
  const bool paramsOk = sessionOk && CheckParams();
  if (sessionOk && paramsOk) {
    StartCaseTxnManager();
    OpenLog();
    PrepareBatch();
    QualifyQuery("All");
  } else if (!sessionOk) {
    Events.Refused("session (CheckSession)", Trim(ResultText));
  } else if (!Events.WasRefused()) {  // a job that refused the run named its own check
    Events.Refused("run options (CheckParams)", "the job's run options are missing or cannot be read");
  }
  Events.RunStarted(BatchID, HtmlLogOn && LogLines ? LogFileName() : AnsiString());
  dbBatch.SetPreview(Events.Preview());

  // 7. From here on the clean-up always runs.
  AnsiString note;
  try {
#ifndef ORV_EDITION_BDE
    try {
      UDFTimes = CallBrivo("GetUDFTimes", Variant::ArrayOf({Variant(UpperCase(BatchID))})).AsString();
    } catch (...) {
      note = SysText("(Error in Query User Define Data，try to Update BrivoS.exe)") + "\r\n";
    }
#endif
#if ORV_WITH_QT
    if (!UiApplication) UiApplication = std::make_unique<TApplicationScope>();
#endif
    StatusWindow = std::make_unique<TfrmStatus>();
    if (LoopMode)
      RunRecordLoop();
    else
      RunSingleStep();
  } catch (...) {
    FinishRun(note);
    throw;
  }

#ifndef ORV_EDITION_BDE
  // 8. User-defined fields; a preview changes nothing outside its records.
  if (!UDFTimes.empty() && !Events.Preview()) {
    try {
      note = UpdateUserFields() ? AnsiString() : AnsiString("(Error in Deal With User Define Data)\r\n");
    } catch (...) {
      note = "(Error in Deal With User Define Data)\r\n";
    }
  }
#endif
  FinishRun(note);
}

// 9. Clean-up: progress window, summary, the page's last lines and the page.
void TdmBatch::FinishRun(const AnsiString& userFieldNote) {
  StatusWindow.reset();
#if ORV_WITH_QT
  UiApplication.reset();
#endif
  const AnsiString summary =
      "Commits: " + std::to_string(CommitCount) + " Records, RollBacks: " + std::to_string(RollbackCount) + " Records";
#ifdef ORV_EDITION_BDE
  (void)userFieldNote;
  AddResultMessage(summary);
#else
  if (SummaryOn) AddResultMessage(summary + "\r\n" + userFieldNote);
#endif
  WriteLog("=====================================================================");
  WriteLog(ResultText);
  const bool pageWritten = SaveLog();
  if (!pageWritten) {
    AddResultMessage("Write To LogFile Error!! ");
    Events.Warning("the run log page could not be written: " + LogFileName());
  }
  try {
    dbBatch.SetPreview(false);
  } catch (...) {
    // the connection is closed by now; closing undid the preview's work
  }
  Events.RunEnded(CommitCount, RollbackCount);
}

// A run on DB2 has no statement forms; a database name that is not a plain
// name would change what every qualified statement does; a control byte in a
// run option or in the user or company (both written into statements as
// literals) would cut or split the statement text. None reaches a statement:
// the reason is the run's result and the connection is closed.
bool TdmBatch::RefuseRun() {
  AnsiString reason;
  const char* check = "control characters in the run parameters";
  AnsiString optionPath;
  if (DBKind == 2) {
    reason = kDb2Refused;
    check = "database kind (MainDBType)";
  } else if (!IsPlainDatabaseName(DatabaseName)) {
    reason = kBadDatabaseName;
    check = "database name (run parameter 4)";
  } else if (HasControlByte(UserID)) {
    reason = "Control Character In UserID, Batch Not Run !!";
  } else if (HasControlByte(CompanyID)) {
    reason = "Control Character In CompanyID, Batch Not Run !!";
  } else if (!(optionPath = ControlBytePath(RunOptions)).empty()) {
    reason = "Control Character In RunOptions" + optionPath + ", Batch Not Run !!";
  }
  if (reason.empty()) return false;
  AddResultMessage(reason);
  Events.Refused(check, reason);
  try {
    dbBatch.SetConnected(false);
  } catch (...) {
    // closing is best effort: the run is refused either way
  }
  return true;
}

// ---- The set-up check ------------------------------------------------------------

// Registry key, server profile, connection and the company database; then the
// job's own tables and rows (CheckSetup). Every finding is reported; nothing
// is written.
void TdmBatch::RunSetupCheck() {
  const AnsiString key = "HKEY_LOCAL_MACHINE\\Software\\QZR\\Orvane";
  {
    TOrvaneIniS profile;
    if (profile.ErrorCode == "E;000015") {
      ReportProblem("registry", "the key " + key + " is missing (registry file " + RegistryFilePath() + ")");
    } else if (profile.ServerPath.empty()) {
      ReportProblem("registry",
                    "the value ServerPath of " + key + " is empty (registry file " + RegistryFilePath() + ")");
    } else {
      if (!DirectoryExists(profile.ServerPath))
        ReportProblem("server folder", "the folder " + profile.ServerPath + " (ServerPath) does not exist");
      if (!FileExists(profile.IniFileName))
        ReportProblem("OrvaneS.ini", "the server profile " + profile.IniFileName + " does not exist");
      else
        CheckProfileAndFolders(profile.IniFileName);
    }
  }
  if (DBKind == 2) {
    ReportProblem("MainDBType", "DB2 has no statement forms here: every run is refused");
    return;
  }
  try {
    if (!dbBatch.Connected()) dbBatch.SetConnected(true);
  } catch (const std::exception& e) {
    ReportProblem("connection", e.what());
    return;
  }
  if (DatabaseName.empty()) {
    ReportProblem("company database", "no company database given (run parameter 4)");
    return;
  }
  if (!IsPlainDatabaseName(DatabaseName)) {
    ReportProblem("company database", "\"" + DatabaseName + "\" is not a plain database name");
    return;
  }
  try {
    ReadRunOptions();
    if (BackendRequest & (brBrivo1 | brBrivo2)) {
      StartBackends();
      if (!BrivoServer.IsObject())
        ReportProblem("BrivoS.Class1",
                      "the Brivo backend cannot be started (class not registered or its "
                      "library does not load): " +
                          Trim(ResultText));
    }
    CheckTable("MSG" + LanguageCode);
    CheckTable("ADMMF");
    CheckSetup();
  } catch (const std::exception& e) {
    ReportProblem("company database", e.what());
  }
  try {
    qryTemp.Close();
    dbBatch.SetConnected(false);
  } catch (...) {
  }
}

void TdmBatch::CheckSetup() {}

void TdmBatch::RefuseSetup(const AnsiString& check, const AnsiString& message) {
  AddResultMessage(message);
  Events.Refused(check, message);
}

bool TdmBatch::CheckTable(const AnsiString& table) {
  try {
    SetQuerySQL(qryTemp, " SELECT COUNT(*) N FROM $$" + table + " WHERE 1=0 ");
    QualifyQuery("qryTemp");
    qryTemp.Open();
    qryTemp.Close();
    return true;
  } catch (const std::exception& e) {
    ReportProblem(table, e.what());
    return false;
  }
}

bool TdmBatch::CheckRows(const AnsiString& subject, const AnsiString& sql, const Variant& values,
                         const AnsiString& problem) {
  try {
    SetQuerySQL(qryTemp, sql);
    QualifyQuery("qryTemp");
    ExecQuery(qryTemp, values);
    const bool found = !qryTemp.Eof();
    qryTemp.Close();
    if (!found) ReportProblem(subject, problem);
    return found;
  } catch (const std::exception& e) {
    ReportProblem(subject, e.what());
    return false;
  }
}

void TdmBatch::RecordKey(int ordinal, std::vector<AnsiString>& names, std::vector<AnsiString>& values) {
  names.clear();
  values.clear();
  const AnsiString& list = !RecordKeyFields.empty() ? RecordKeyFields : KeyFields;
  size_t start = 0;
  while (!list.empty() && start <= list.size()) {
    size_t comma = list.find(',', start);
    if (comma == AnsiString::npos) comma = list.size();
    const AnsiString name = Trim(list.substr(start, comma - start));
    start = comma + 1;
    db::TField* field = qryMain.FindField(name);
    if (field == nullptr) continue;  // a column the query lacks names nothing
    try {
      values.push_back(field->AsString());
      names.push_back(name);
    } catch (const std::exception&) {
      // nor does one whose value has no text
    }
  }
  if (names.empty()) {
    names.push_back("record");
    values.push_back(std::to_string(ordinal));
  }
}

// ---- Run parameters and startup checks ------------------------------------------

void TdmBatch::SetQueueID(const AnsiString& text) { QueueID = Trim(text); }

void TdmBatch::SetCompany(const AnsiString& text) {
  CompanyID = text;
  WorkDLLPaths = std::make_unique<TStringList>();
  LoadServerProfile();
}

void TdmBatch::SetBatchID(const AnsiString& text) { BatchID = Trim(text); }

AnsiString TdmBatch::ServerProfileFileName() const {
  TOrvaneIniS profile;
  return profile.IniFileName;
}

// Reads the server profile: connection, message query, database kind, plug-in
// folders and log folder. A profile that cannot be read changes nothing and
// says nothing; the next statement fails instead.
void TdmBatch::LoadServerProfile() {
  try {
    AnsiString iniFile;
    bool known = false;
    {
      TOrvaneIniS profile;
      if (profile.ErrorCode.empty()) {
        if (profile.DBSettings.IsArray()) {
          iniFile = profile.IniFileName;
          known = true;
          if (dbBatch.Connected()) {
            while (dbBatch.DataSetCount() > 0) dbBatch.DataSets(0)->Close();
            dbBatch.SetConnected(false);
          }
          ConnectToProfile(profile);
          if (qryMsg.Prepared()) qryMsg.UnPrepare();
          qryMsg.SQL().Clear();
          qryMsg.SQL().Add(" Select TYPE as IDTYPE, ID as IDCODE, MSG as MSG from $$MSG" + LanguageCode);
          qryMsg.SQL().Add(" WHERE TYPE=:IDType and ID=:IDCode");
          QualifyQueryLines("qryMsg", "");
          if (!qryMsg.Prepared()) qryMsg.Prepare();
          DBKind = profile.DBKind;
        }
        profile.AssignWorkDLLPaths(*WorkDLLPaths);
      }
    }
    if (known) {
      AnsiString dir = NativePath(Trim(GetProfileString(iniFile, "BATCH Setting", "BATCHPath", "")));
      if (!dir.empty()) dir = IncludeTrailingPathDelimiter(dir);
      LogDir = dir;
    }
  } catch (...) {
    // swallowed: the run goes on with whatever was set
  }
}

#ifdef ORV_EDITION_BDE
void TdmBatch::ConnectToProfile(const TOrvaneIniS& profile) {
  const Variant& cells = profile.DBSettings;
  dbBatch.SetAliasName(cells.At(0, 0).AsString());
  dbBatch.Params().Clear();
  dbBatch.Params().Add("USER NAME=" + cells.At(0, 1).AsString());
  dbBatch.Params().Add("PASSWORD=" + cells.At(0, 2).AsString());
  dbBatch.Params().Add("DATABASE NAME=" + cells.At(0, 4).AsString());
  dbBatch.SetConnected(true);
}
#else
void TdmBatch::ConnectToProfile(const TOrvaneIniS& profile) {
  dbBatch.SetConnectionString(profile.BuildConnectionString());
  dbBatch.SetConnected(true);
}
#endif

// The user's group from ADMMF; qryMain is left closed and empty.
AnsiString TdmBatch::GetUserGroup() {
  AnsiString group;
  try {
    SetQuerySQL(qryMain, " SELECT MF004 FROM $$ADMMF WHERE MF001=:MF001 ");
    QualifyQuery("qryMain");
    qryMain.ParamByName("MF001").SetAsString(UserID);
    qryMain.Open();
    qryMain.First();
    if (!qryMain.Eof()) group = qryMain.FieldByName("MF004").AsString();
  } catch (...) {
    try {
      qryMain.Close();
      qryMain.SQL().Clear();
    } catch (...) {
    }
    throw;
  }
  qryMain.Close();
  qryMain.SQL().Clear();
  return group;
}

// The second-to-last run option "N" switches the page off; anything that is
// not such an array switches it off too.
void TdmBatch::ReadRunOptions() {
  try {
    const int high = RunOptions.HighBound(1);
    HtmlLogOn = Trim(RunOptions.At(high - 1).AsString()) != "N";
  } catch (...) {
    HtmlLogOn = false;
  }
  BackendRequest = 0;
#ifndef ORV_EDITION_BDE
  SummaryOn = true;
#endif
}

// Every identifier is checked and reported; on SQL Server the server's
// version is detected too. True only while the run has recorded nothing.
bool TdmBatch::CheckSession() {
  auto check = [this](bool failed, const char* message) {
    if (!failed) return;
    AddResultMessage(message);
    WriteLog(message);
  };
  check(UserID.empty(), "No UserID !!");
  check(DatabaseName.empty(), IsBdeEdition() ? "No DataBaseName !!" : "No Connection !!");
  check(CompanyID.empty(), "No CompanyID !!");
  check(BatchID.empty(), "No BatchID !!");
  check(QueueID.empty(), "No QueueID !!");
  if (DBKind == 0) {
    try {
      qryMain.Close();
      qryMain.SQL().SetText(" select SQLVERSION=@@version ");
      qryMain.Open();
      if (!qryMain.Eof()) SQLVersion = SqlVersionOf(qryMain.FieldByName("SQLVERSION").AsString());
    } catch (...) {
      AddResultMessage("Can not find @@version !!");
      WriteLog("Can not find @@version  !!");
    }
  }
  return ResultText.empty();
}

// ---- Hooks with empty defaults ---------------------------------------------------

void TdmBatch::BeforeBatch() {}
void TdmBatch::AfterBatch() {}
void TdmBatch::PrepareBatch() {}
void TdmBatch::AfterOneBatch() {}
void TdmBatch::DoOneBatch() {}
void TdmBatch::DoSingleBatch() {}
void TdmBatch::SingleBatch() {}
bool TdmBatch::CheckParams() { return true; }

bool TdmBatch::BeforeOneBatch() {
  CountCommits = true;
  AdvanceRecord = true;
  return true;
}

// ---- Record loop and transactions ------------------------------------------------

// Walks qryMain with one transaction per record; a failure inside a record's
// hooks costs that record only. The connection is closed at the end.
void TdmBatch::RunRecordLoop() {
  if (qryMain.SQL().Count() == 0) {
    if (IsBdeEdition()) {
      const AnsiString message = GetMessageText("B", "100016", SysText("未指定SQL命令"));
      AddResultMessage(message);
      WriteLog(message);
    } else {
      AddResultMessage(FrameworkText("sNoAssignSQL", "未指定SQL命令"));
      WriteLog(ResultText);
    }
    Events.Refused("main query", "the job gave the record loop no statement");
    return;
  }
  try {
    qryMain.Open();
    qryMain.FetchAll();
    qryMain.First();
    BeforeBatch();
    if (qryMain.IsEmpty()) {
      if (IsBdeEdition()) {
        const AnsiString message = GetMessageText("B", "100017", SysText("无符合的信息!!"));
        AddResultMessage(message);
        WriteLog(message);
      } else {
        AddResultMessage(FrameworkText("sNoValidInfo", "无符合的信息!!"));
        WriteLog(ResultText);
      }
      Events.RecordsSelected(0);
    } else {
      const int selected = qryMain.RecordCount();
      Events.RecordsSelected(selected);
      if (StatusWindow) StatusWindow->ShowStatus("B", QueueID, selected, 0);
      int finished = 0;
      std::vector<AnsiString> keyNames, keyValues;
      while (!qryMain.Eof()) {
        // A stop ends the loop between records, never inside a transaction.
        if (Events.StopRequested()) {
          Events.RunStopped(selected - finished);
          break;
        }
        if (StatusWindow) StatusWindow->StepStatus();
        Events.BeginRecord(CommitCount, RollbackCount);
        RecordKey(finished + 1, keyNames, keyValues);
        if (HasEmptyKey(qryMain, KeyFields)) {
          Events.FinishRecord(keyNames, keyValues, CommitCount, RollbackCount, true,
                              "a key column (" + KeyFields + ") is empty");
          ++finished;
          qryMain.Next();
          continue;
        }
        bool declined = false;
        try {
          if (BeforeOneBatch()) {
            ExecOneBatch();
            AfterOneBatch();
          } else {
            declined = true;
          }
        } catch (...) {
          WriteLog("BeforeOneBatch or AfterOneBatch Error!!");
          bool busy = false;
          const AnsiString reason = MessageOf(std::current_exception(), &busy);
          Events.HookFailed(reason, busy);
        }
        if (AdvanceRecord) {
          Events.FinishRecord(keyNames, keyValues, CommitCount, RollbackCount, declined,
                              "turned away by BeforeOneBatch");
          ++finished;
          qryMain.Next();
        }
      }
      AfterBatch();
    }
  } catch (...) {
    try {
      qryMain.Close();
      dbBatch.SetConnected(false);
    } catch (...) {
    }
    throw;
  }
  qryMain.Close();
  dbBatch.SetConnected(false);
}

// BeforeBatch, SingleBatch, AfterBatch; the connection is closed at the end.
void TdmBatch::RunSingleStep() {
  try {
    BeforeBatch();
    SingleBatch();
    AfterBatch();
  } catch (...) {
    try {
      dbBatch.SetConnected(false);
    } catch (...) {
    }
    throw;
  }
  dbBatch.SetConnected(false);
}

// True when a key column of the current record is null or blank; a name that
// is no column raises.
bool TdmBatch::HasEmptyKey(TBatchQuery& query, const AnsiString& names) {
  if (names.empty()) return false;
  size_t start = 0;
  while (start <= names.size()) {
    size_t comma = names.find(',', start);
    if (comma == AnsiString::npos) comma = names.size();
    const AnsiString name = names.substr(start, comma - start);
    db::TField& field = query.FieldByName(name);
    if (field.IsNull() || Trim(field.AsString()).empty()) return true;
    start = comma + 1;
  }
  return false;
}

// Rolls the record's transaction back and keeps the reason. A rollback that
// fails has dropped the session, so nothing of the record can be committed
// later; the session is opened anew and the loop goes on with the next record
// of its main query, which a dropped session leaves open.
void TdmBatch::RollbackRecord(const AnsiString& cause) {
  RecordReason = cause;
  try {
    dbBatch.Rollback();
  } catch (...) {
    RecordReason +=
        (RecordReason.empty() ? "" : "; ") + AnsiString("the rollback failed: ") + MessageOf(std::current_exception());
  }
  if (!dbBatch.Connected()) ReopenSession();
}

// Connects again and compiles every prepared statement before the next
// transaction begins (a statement naming another database cannot be compiled
// inside one).
void TdmBatch::ReopenSession() {
  try {
    dbBatch.SetConnected(true);
    for (TBatchQuery* query : queries_)
      if (query->Prepared()) query->Prepare();
    RecordReason += "; the session was opened anew";
  } catch (...) {
    RecordReason += "; the session could not be opened anew: " + MessageOf(std::current_exception());
  }
}

// One transaction around DoOneBatch. A failure rolls back and is counted; the
// exception stays here. The job's ErrorFlag rolls back without counting.
// RecordReason tells why the record did not commit (empty after a commit).
void TdmBatch::ExecOneBatch() {
  RecordReason.clear();
  try {
    dbBatch.StartTransaction();
  } catch (...) {
    RecordReason = MessageOf(std::current_exception());  // a lock held elsewhere: "database is locked"
    throw;
  }
  try {
    DoOneBatch();
    if (ErrorFlag) {
      RollbackRecord("ErrorFlag set by the job");
      ErrorFlag = false;
      Events.FlagRolledBack();
    } else {
      dbBatch.Commit();
      Events.Committed();
      if (CountCommits) {
        ++CommitCount;
        WriteLog("Commit !!");
      }
    }
  } catch (...) {
    bool busy = false;
    RollbackRecord(MessageOf(std::current_exception(), &busy));
    ErrorFlag = false;  // a flag set before the failure must not roll back the next record
    ++RollbackCount;
    WriteLog("RollBack !!");
    Events.Failed(RecordReason, busy);
  }
}

// ExecOneBatch for the single step: every commit counts; false after a failure.
bool TdmBatch::ExecSingleBatch() {
  RecordReason.clear();
  try {
    dbBatch.StartTransaction();
  } catch (...) {
    RecordReason = MessageOf(std::current_exception());
    throw;
  }
  try {
    DoSingleBatch();
    if (ErrorFlag) {
      RollbackRecord("ErrorFlag set by the job");
      ErrorFlag = false;
    } else {
      dbBatch.Commit();
      ++CommitCount;
      WriteLog("Commit !!");
    }
  } catch (...) {
    RollbackRecord(MessageOf(std::current_exception()));
    ErrorFlag = false;
    ++RollbackCount;
    WriteLog("RollBack !!");
    return false;
  }
  return true;
}

}  // namespace orv
