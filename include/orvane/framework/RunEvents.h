// TRunEvents: what a run tells its operator beyond the result text. Every
// record ends with one outcome (committed, rolled back, skipped) and, when it
// was not committed, the reason; refusals name their check. Reasons go to the
// daily log in every case, and everything to the host's event sink when the
// host handed one over (orvane/platform/HostEvents.h).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "orvane/platform/Variant.h"

namespace orv {

// One document a record wrote (for this system a voucher), as read back
// inside the record's transaction.
struct TDocumentFigures {
  AnsiString kind;  // "voucher"
  AnsiString type;
  AnsiString number;
  int lines = 0;
  double debit = 0;
  double credit = 0;
  std::vector<double> headerTotals;
};

// A daily log text with its control bytes escaped (\n, \r, \t, \xHH).
AnsiString EscapedLogText(const AnsiString& text);

class TRunEvents {
 public:
  enum class Outcome { Committed, RolledBack, Skipped };

  // The sink of this run: element 6 of the run parameters when it holds an
  // object; otherwise the run has none. Clears the previous run's state.
  void Begin(const Variant& params);
  // Drops the sink (the host's object must not outlive its run here).
  void End();

  bool HasSink() const { return sink_.IsObject(); }
  // The host's answers, asked once per run in Begin: "run" without a sink.
  const AnsiString& Mode() const { return mode_; }
  bool Preview() const { return mode_ == "preview"; }
  bool CheckOnly() const { return mode_ == "check"; }
  bool WantsDetails() const { return wantsDetails_; }
  bool StopRequested();

  // Told to the host only.
  void RunStarted(const AnsiString& batchId, const AnsiString& runLogFile);
  void RecordsSelected(int count);
  void RunStopped(int recordsLeft);
  void RunEnded(int commitCount, int rollbackCount);
  void Problem(const AnsiString& subject, const AnsiString& message);
  // Told to the host and written to the daily log.
  void Refused(const AnsiString& check, const AnsiString& message);
  // Some check refused this run.
  bool WasRefused() const { return refused_; }
  void Warning(const AnsiString& message);

  // ---- The current record ----------------------------------------------------
  void BeginRecord(int commitCount, int rollbackCount);
  void Committed() { state_ = State::Committed; }
  void Failed(const AnsiString& reason, bool busy);
  void FlagRolledBack() { state_ = State::FlagRolledBack; }
  // A hook around the transaction raised; a commit before it stands.
  void HookFailed(const AnsiString& reason, bool busy);
  // The job's own reason for a record it turns away.
  void SetReason(const AnsiString& reason) { reason_ = reason; }
  void AddDocument(TDocumentFigures figures);
  // Decides the record's outcome (the counts tell it when the hooks left no
  // state; a record handled without any transaction counts as committed, a
  // declined one as skipped), writes the reason to the daily log and tells
  // the host. `declinedReason` is read only for a declined record (a view, so
  // the loop builds no text for the records that are not).
  Outcome FinishRecord(const std::vector<AnsiString>& keyNames, const std::vector<AnsiString>& keyValues,
                       int commitCount, int rollbackCount, bool declined, std::string_view declinedReason);

  // What starts each daily log line of this run: job, queue and run tag.
  void SetRunKey(const AnsiString& batchId, const AnsiString& queueId, const AnsiString& runTag);
  // Today's daily log file of the framework (one for every job, "TdmBatch").
  static AnsiString DailyLogFile();

 private:
  enum class State { None, Committed, Failed, FlagRolledBack };
  Variant Ask(const char* method);
  void Tell(const char* method, std::vector<Variant> args);
  void DailyLog(const AnsiString& text);

  Variant sink_;
  AnsiString mode_ = "run";
  bool wantsDetails_ = false;
  bool refused_ = false;
  AnsiString runKey_;

  State state_ = State::None;
  bool busy_ = false;
  AnsiString failure_;
  AnsiString reason_;
  AnsiString hookFailure_;
  bool hookBusy_ = false;
  int commitsBefore_ = 0;
  int rollbacksBefore_ = 0;
  std::vector<TDocumentFigures> documents_;
};

}  // namespace orv
