// TdmBatch: the batch data module every job derives from. It holds the
// connection and standard queries, the run state, and the run template
// Execute that calls the job's hooks in a fixed order.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "orvane/db/QzADO.h"
#ifdef ORV_EDITION_BDE
#include "orvane/db/BDE.h"
#endif
#include "orvane/framework/RunEvents.h"
#include "orvane/platform/StringList.h"
#include "orvane/platform/Variant.h"

namespace orv {

class TfrmStatus;             // orvane/ui/RunStatus.h
class TApplicationScope;      // orvane/ui/Application.h
class TBTSvr;                 // framework/SubBatch.h
class TRunLog;                // framework/RunLog.h
class TOrvaneIniS;            // orvane/config/OrvaneINI.h
class TDLLBaseSvrController;  // orvane/platform/PluginInterface.h

// BackendRequest bits.
enum : uint8_t {
  brBrivo1 = 1,
  brBrivo2 = 2,
  brCheqro = 4,
  brTessaly = 8,
};

#ifdef ORV_EDITION_BDE
using TBatchConnection = db::TDatabase;  // alias form
using TBatchQuery = db::TQuery;
#else
using TBatchConnection = db::TQzADOConnection;
using TBatchQuery = db::TQzADOQuery;
#endif

class TdmBatch {
 public:
  TdmBatch();
  virtual ~TdmBatch();  // the destroy handler dmBatchDestroy
  TdmBatch(const TdmBatch&) = delete;
  TdmBatch& operator=(const TdmBatch&) = delete;

  // The run template; called by the controller once per run.
  void Execute(const Variant& params);

  // ---- Hooks, in slot order -------------------------------------------------
  // Execute calls them in a fixed order: the setup chain ReadRunOptions,
  // StartBackends, CheckSession, CheckParams, then (both checks passed)
  // StartCaseTxnManager, PrepareBatch; then the run mode (LoopMode: the
  // record loop over qryMain, else SingleBatch). A job's override calls the
  // inherited hook first unless it replaces it. An exception from a per-record
  // hook costs that record only; from any other hook it ends the run (after
  // the clean-up once the run mode has begun) and reaches the host.

  // Record loop, after qryMain is open and on its first record (a job may
  // read it here). Called also when qryMain is empty. Default: nothing.
  virtual void BeforeBatch();
  // After the last record; not called when qryMain had no records (nor in
  // single-step mode when SingleBatch raised). Default: nothing.
  virtual void AfterBatch();
  // Last step of the setup chain, after OpenLog: read settings, set LoopMode
  // and KeyFields, put the main statement on qryMain (SetQuerySQL) and prepare
  // the job's statements; "$$" markers are qualified right after it returns.
  // No transaction is open. Default: nothing.
  virtual void PrepareBatch();
  // Once per record (skipped for a record with an empty key), outside any
  // transaction: false skips ExecOneBatch and AfterOneBatch for this record.
  // May set AdvanceRecord false to get the same record again. Default: sets
  // CountCommits and AdvanceRecord true, returns true.
  virtual bool BeforeOneBatch();
  // The record's transaction around DoOneBatch. Default: commits (counted
  // and logged when CountCommits), or rolls back on ErrorFlag (uncounted) or
  // on an exception (counted, "RollBack !!", RecordReason); never lets the
  // record's exception out. A StartTransaction that fails raises (nothing
  // began, nothing is counted; RecordReason holds its message). A failed
  // rollback reopens the session.
  virtual void ExecOneBatch();
  // After ExecOneBatch, outside the transaction (its work is committed or
  // undone by now). Default: nothing.
  virtual void AfterOneBatch();
  // The record's work, inside its transaction, on the current record of
  // qryMain: raise to roll back and count it, or set ErrorFlag to roll back
  // without counting. Must not move qryMain. Default: nothing.
  virtual void DoOneBatch();
  // Single-step mode: the work inside the transaction of ExecSingleBatch;
  // raise or set ErrorFlag as in DoOneBatch. Default: nothing.
  virtual void DoSingleBatch();
  // Single-step mode: the transaction around DoSingleBatch, called by the
  // job's SingleBatch (never by the framework). Every commit counts; false
  // only after an exception (rolled back and counted).
  virtual bool ExecSingleBatch();
  // Single-step mode (LoopMode false): the whole run's work, between
  // BeforeBatch and AfterBatch, outside any transaction. Default: nothing.
  virtual void SingleBatch();
  // Setup chain, after CheckSession: check the job's run options. False (or
  // a failed CheckSession) skips StartCaseTxnManager, OpenLog and
  // PrepareBatch; the run mode still runs on whatever qryMain holds (on SQL
  // Server the version query of CheckSession). Default: true.
  virtual bool CheckParams();
  // Stores a statement text in a query and prepares it; INSERT and UPDATE
  // texts get the audit columns (when AddAuditColumns). Values belong in
  // parameters (":NAME"), never in the text. Raises when the text does not
  // compile. Returns true.
  virtual bool SetQuerySQL(TBatchQuery& query, const AnsiString& sql);
  // Binds values to the query's parameters by position and runs it (a
  // SELECT is opened on its first row). Too few values: the operator is told
  // and false comes back, nothing runs. Raises when the statement fails.
  virtual bool ExecQuery(TBatchQuery& query, const Variant& values);
  // Loads the sub-batch plug-in `name` from the folder FindSubBatch gives
  // into `plugin`, which the job then owns; false (plugin unchanged) when
  // none is found or it does not load.
  virtual bool LoadSubBatch(const AnsiString& name, std::unique_ptr<TBTSvr>& plugin);
#ifndef ORV_EDITION_BDE
  // A document type's setting of kind 0..3 and its companion column, cached
  // for the data module's life: values := [setting or "N", companion]. Kind
  // outside 0..3 leaves values untouched. Raises when the tables cannot be read.
  virtual void GetDocTypeFields(const AnsiString& docType, const AnsiString& docCode, uint8_t kind, Variant& values);
#endif
  // First in the setup chain, with the run parameters set: read RunOptions,
  // name the job (SetBatchID), ask for backends (BackendRequest). Default:
  // HtmlLogOn from the second-to-last option, BackendRequest empty.
  virtual void ReadRunOptions();
  // Setup chain: starts the backends BackendRequest asks for and fills
  // SysInfo; a backend that fails is reported in the result, the run goes on.
  virtual void StartBackends();
  // After both checks passed, before OpenLog: replaces TxnManager by the
  // per-case manager of CaseKey (set by an earlier hook). A failed start is
  // reported; a failing look-up raises.
  virtual void StartCaseTxnManager();
  // Setup chain, after StartBackends: checks the run's identifiers and reads
  // the server version (SQL Server). Each failure is a result message; true
  // only while the run has recorded no message at all.
  virtual bool CheckSession();
#ifndef ORV_EDITION_BDE
  // One setting of a document type, read afresh on a query of its own:
  // values := ["0", setting] when a row exists, else ["N", empty].
  virtual void GetDocTypeSetting(const AnsiString& docType, const AnsiString& docCode, Variant& values);
#endif

  // Not a hook of the run template: the set-up check (host mode "check")
  // calls it after the framework's own findings, for the job to look at the
  // tables and master rows it needs (ReportProblem for each finding).
  virtual void CheckSetup();

  // ---- Run parameters and startup checks -----------------------------------
  void SetQueueID(const AnsiString& text);
  void SetCompany(const AnsiString& text);
  void SetBatchID(const AnsiString& text);
  AnsiString GetUserGroup();
  void LoadServerProfile();

  // ---- Record loop ----------------------------------------------------------
  void RunRecordLoop();
  void RunSingleStep();
  bool HasEmptyKey(TBatchQuery& query, const AnsiString& names);

  // ---- What the run tells its operator (see orvane/framework/RunEvents.h) ------------
  // The job's reason for the current record when it turns it away
  // (BeforeOneBatch false, or ErrorFlag).
  void SetRecordReason(const AnsiString& reason) { Events.SetReason(reason); }
  // True when the host wants the documents each record writes.
  bool ReportsDocuments() const { return Events.WantsDetails(); }
  void ReportDocument(TDocumentFigures figures) { Events.AddDocument(std::move(figures)); }
  void ReportWarning(const AnsiString& message) { Events.Warning(message); }
  void ReportProblem(const AnsiString& subject, const AnsiString& message) { Events.Problem(subject, message); }
  // The job turns the whole run away from CheckParams (which then returns
  // false): the reason is the run's result and the refusal names its check.
  void RefuseSetup(const AnsiString& check, const AnsiString& message);
  // Set-up check helpers: a finding each when the table cannot be read, or
  // when the condition (with $$ before table names, bound values) has no row.
  bool CheckTable(const AnsiString& table);
  bool CheckRows(const AnsiString& subject, const AnsiString& sql, const Variant& values, const AnsiString& problem);
  // A finding when a profile value read by the system carries a "; ..." after
  // blanks: the profile format keeps such a comment as part of the value.
  bool CheckProfileValue(const AnsiString& subject, const AnsiString& value);
  // Every record's work is undone at the end of this run.
  bool Previewing() const { return Events.Preview(); }

  // ---- Messages and result text --------------------------------------------
  void AddResultMessage(const AnsiString& text);
  AnsiString LookupMessage(const AnsiString& type, const AnsiString& code);
  AnsiString GetMessageText(const AnsiString& type, const AnsiString& code, const AnsiString& defaultText);
  // A framework text of language package "TdmBatch" (key, built-in UTF-8 default).
  AnsiString FrameworkText(const char* key, const char* defaultUtf8);

  // ---- HTML run log ---------------------------------------------------------
  void OpenLog();
  void WriteLog(const AnsiString& line);
  bool SaveLog();
  // LogDir + QueueID + RunTag + ".htm", with the two run texts made safe as
  // parts of one file name (they come from the host).
  AnsiString LogFileName() const;

  // ---- Statement services ---------------------------------------------------
  AnsiString GetServerTime();
  void QualifyQuery(const AnsiString& name);
  void QualifyQueryLines(const AnsiString& name, const AnsiString& qualifier);
  // The audit-column rewrite of an INSERT or UPDATE text with this run's values.
  AnsiString AuditColumnsFor(const AnsiString& sql);

  // Where the sub-batch plug-in `name` (file name + "S" + the library suffix)
  // is found in WorkDLLPaths, brought up to date from the central share first.
  // The current edition takes the first folder holding a file that is current
  // or was updated; otherwise the first folder whose name holds "S_PKG" (any
  // case), else the first folder, when the file there is current or could be
  // fetched. The BDE edition takes the first folder holding the file. Errors
  // of the update's FILELIST query reach the caller.
  bool FindSubBatch(const AnsiString& name, AnsiString& path);

  // ---- Backend services -----------------------------------------------------
  AnsiString GetSysValue(const AnsiString& key);
  int GetDateFormatCode();
  AnsiString GetDateSeparator();
  Variant CallBrivo(const AnsiString& service, const Variant& args);
  AnsiString GetUDFKey();
  bool UpdateUserFields();

  // Query components of the data module in declaration order (the inherited
  // ones first, then those a job registers in its constructor).
  const std::vector<TBatchQuery*>& Queries() const { return queries_; }
  TBatchQuery* FindQuery(const AnsiString& name) const;  // name compared ignoring case

  // ---- Components -----------------------------------------------------------
  TBatchConnection dbBatch;
  TBatchQuery qryMain;
  TBatchQuery qryOther;
  TBatchQuery qryTemp;
  TBatchQuery qryMsg;
  TBatchQuery qryGetDay;

  // ---- Fields, in declaration order -------------------------------------------
#ifndef ORV_EDITION_BDE
  std::unique_ptr<TStringList> DocTypeCache;
  AnsiString DocTypeRulesFlag;
#endif
  uint8_t DBKind = 0;
  bool AddAuditColumns = true;
  bool CountCommits = false;
  std::unique_ptr<TStringList> SysInfo;
  AnsiString ResultCode;
  AnsiString ResultText;
  AnsiString QueueID;
  AnsiString UserID;
  AnsiString UserGroup;
  AnsiString CompanyID;
  AnsiString DatabaseName;
  AnsiString RunTag;
  AnsiString BatchID;
  int DateFormatCode = 1;
  AnsiString DateSeparator;
  AnsiString LanguageCode = "CHT";
  Variant RunOptions;
  int CommitCount = 0;
  int RollbackCount = 0;
  bool LoopMode = true;
  Variant BrivoServer;
  Variant CheqroServer;
  Variant TxnManager;
  bool HtmlLogOn = false;
  // The page's lines; exists only between OpenLog and SaveLog. Streams to a
  // temporary file beside the page once it grows, so memory stays flat.
  std::unique_ptr<TRunLog> LogLines;
  AnsiString LogDir;
  AnsiString AuditCompany;
  AnsiString AuditUser;
  AnsiString AuditGroup;
  std::unique_ptr<TStringList> WorkDLLPaths;
  bool ErrorFlag = false;
  bool AdvanceRecord = true;
  AnsiString CaseKey;
  AnsiString CaseProgID;
  AnsiString SQLVersion;
  AnsiString AuditDate;
#ifndef ORV_EDITION_BDE
  bool SummaryOn = false;
  AnsiString UDFKey;
  AnsiString UDFTimes;
#endif
  AnsiString KeyFields;
  // Why the last record (or single step) did not commit: the failure's
  // message as the database or the job raised it ("database is locked" for a
  // lock held elsewhere), with a failed rollback and the reopened session
  // noted after it; empty after a commit.
  AnsiString RecordReason;
#if ORV_WITH_QT
  // The Qt application the progress window needs, made for the run when the
  // host has none; it outlives the window.
  std::unique_ptr<TApplicationScope> UiApplication;
#endif
  std::unique_ptr<TfrmStatus> StatusWindow;
  uint8_t BackendRequest = 0;

  // Comma list of the columns of qryMain that name a record in its outcome
  // (daily log, host); empty: KeyFields, else the record's ordinal.
  AnsiString RecordKeyFields;
  TRunEvents Events;

 protected:
  // A job registers each query component it adds, in declaration order.
  void RegisterQuery(TBatchQuery& query);

 private:
  // Connects dbBatch with the settings of a server profile reader (edition form).
  void ConnectToProfile(const TOrvaneIniS& profile);
  // True (and the reason recorded) when this run's settings cannot be served
  // safely: a DB2 database, a database name that is not a plain name, or a
  // control byte in the user, the company or a text of the run options.
  bool RefuseRun();
  // Rolls the record's transaction back, keeping the reason; reopens a
  // session that a failed rollback dropped.
  void RollbackRecord(const AnsiString& cause);
  void ReopenSession();
  // The clean-up that ends every run that got past its setup chain.
  void FinishRun(const AnsiString& userFieldNote);
  // The set-up check that host mode "check" runs instead of a run.
  void RunSetupCheck();
  // Its part about the server profile's keys and the folders a run writes
  // into (framework/SetupCheck.cpp).
  void CheckProfileAndFolders(const AnsiString& iniFileName);
  // The record's name in its outcome: the RecordKeyFields columns.
  void RecordKey(int ordinal, std::vector<AnsiString>& names, std::vector<AnsiString>& values);
  // The server profile file as a fresh reader names it; empty when none.
  AnsiString ServerProfileFileName() const;
  // Shows a text to the operator in a message box.
  static void ShowOperatorMessage(const AnsiString& text);

  std::vector<TBatchQuery*> queries_;
};

// The registered data-module class: a factory, or nothing.
using TdmBatchClass = TdmBatch* (*)();
extern TdmBatchClass dmBatchClass;

template <class T>
TdmBatch* CreateDataModule() {
  return new T();
}

}  // namespace orv
