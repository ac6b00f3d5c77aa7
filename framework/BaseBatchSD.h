// TdmBatch: the batch data module every job derives from. It holds the
// connection and standard queries, the run state, and the run template
// Execute that calls the job's hooks in a fixed order.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "db/QzADO.h"
#ifdef ORV_EDITION_BDE
#include "db/BDE.h"
#endif
#include "platform/StringList.h"
#include "platform/Variant.h"

namespace orv {

class TfrmStatus;            // ui/StatusForm.h
class TApplicationScope;     // ui/Application.h
class TBTSvr;                // framework/SubBatch.h
class TRunLog;               // framework/RunLog.h
class TOrvaneIniS;           // config/OrvaneINI.h
class TDLLBaseSvrController; // plugin/DLLBaseSvrCtrller.h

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
  virtual void BeforeBatch();
  virtual void AfterBatch();
  virtual void PrepareBatch();
  virtual bool BeforeOneBatch();
  virtual void ExecOneBatch();
  virtual void AfterOneBatch();
  virtual void DoOneBatch();
  virtual void DoSingleBatch();
  virtual bool ExecSingleBatch();
  virtual void SingleBatch();
  virtual bool CheckParams();
  virtual bool SetQuerySQL(TBatchQuery& query, const AnsiString& sql);
  virtual bool ExecQuery(TBatchQuery& query, const Variant& values);
  virtual bool LoadSubBatch(const AnsiString& name, std::unique_ptr<TBTSvr>& plugin);
#ifndef ORV_EDITION_BDE
  virtual void GetDocTypeFields(const AnsiString& docType, const AnsiString& docCode, uint8_t kind,
                                Variant& values);
#endif
  virtual void ReadRunOptions();
  virtual void StartBackends();
  virtual void StartCaseTxnManager();
  virtual bool CheckSession();
#ifndef ORV_EDITION_BDE
  virtual void GetDocTypeSetting(const AnsiString& docType, const AnsiString& docCode, Variant& values);
#endif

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
  // The Qt application the progress window needs, made for the run when the
  // host has none; it outlives the window.
  std::unique_ptr<TApplicationScope> UiApplication;
  std::unique_ptr<TfrmStatus> StatusWindow;
  uint8_t BackendRequest = 0;

 protected:
  // A job registers each query component it adds, in declaration order.
  void RegisterQuery(TBatchQuery& query);

 private:
  // Connects dbBatch with the settings of a server profile reader (edition form).
  void ConnectToProfile(const TOrvaneIniS& profile);
  // True (and the reason recorded) when this run's settings cannot be served
  // safely: a DB2 database, or a database name that is not a plain name.
  bool RefuseRun();
  // Rolls the record's transaction back, keeping the reason; reopens a
  // session that a failed rollback dropped.
  void RollbackRecord(const AnsiString& cause);
  void ReopenSession();
  // The clean-up that ends every run that got past its setup chain.
  void FinishRun(const AnsiString& userFieldNote);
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
