/*
 * Reports the course of a run to two places: a sink object that the host may pass in the run
 * parameters, and the daily log. Begin picks out the sink and asks for its mode; later events go
 * to it through Tell, which keeps back anything it raises. For each record, BeginRecord resets the
 * state and notes the transaction counters, Failed, HookFailed and AddDocument collect what
 * happens, and FinishRecord turns that into one outcome. FinishRecord compares counters, so it
 * needs a BeginRecord call for the same record first.
 */
#include "orvane/framework/RunEvents.h"

#include <exception>

#include "orvane/diagnostics/QZDownLoadNewFileU.h"
#include "orvane/platform/Automation.h"
#include "orvane/platform/HostEvents.h"
#include "orvane/platform/HostFolder.h"
#include "orvane/platform/OleDate.h"

namespace orv {

namespace ev = host_events;

namespace {

Variant TextArray(const std::vector<AnsiString>& texts) {
  std::vector<Variant> items;
  items.reserve(texts.size());
  for (const AnsiString& t : texts) items.emplace_back(t);
  return Variant::ArrayOf(items);
}

// Each document becomes an array of seven elements, the last one a nested array of its header
// totals. The receiver has only positions to go by, so the order must stay as it is.
Variant DocumentArray(const std::vector<TDocumentFigures>& documents) {
  std::vector<Variant> items;
  items.reserve(documents.size());
  for (const TDocumentFigures& d : documents) {
    std::vector<Variant> totals;
    for (double t : d.headerTotals) totals.emplace_back(t);
    items.push_back(
        Variant::ArrayOf({Variant(d.kind), Variant(d.type), Variant(d.number), Variant(static_cast<int32_t>(d.lines)),
                          Variant(d.debit), Variant(d.credit), Variant::ArrayOf(totals)}));
  }
  return Variant::ArrayOf(items);
}

AnsiString Joined(const std::vector<AnsiString>& values) {
  AnsiString out;
  // The dash depends on what is already in the result: "A", "7" gives "A-7", while a leading empty
  // value leaves no dash.
  for (const AnsiString& v : values) out += (out.empty() ? "" : "-") + v;
  return out;
}

}  // namespace

namespace {
const char kDailyLogName[] = "TdmBatch";
}  // namespace

void TRunEvents::Begin(const Variant& params) {
  // Clears what an earlier run left, so that a call without a sink still starts in mode "run" with
  // no refusal.
  End();
  try {
    if (params.IsArray() && params.HighBound(1) >= ev::kSinkParamIndex) {
      const Variant& sink = params.At(ev::kSinkParamIndex);
      if (sink.IsObject()) sink_ = sink;
    }
  } catch (const std::exception&) {
    sink_ = Variant();
  }
  if (!HasSink()) return;
  try {
    const AnsiString mode = Ask(ev::kMode).AsString();
    // Any other answer keeps the "run" set by End. The mode is stored before the next question, so
    // a sink that fails on that one keeps its preview or check mode and merely gets no details.
    if (mode == ev::kModePreview || mode == ev::kModeCheck) mode_ = mode;
    wantsDetails_ = Ask(ev::kWantsDetails).AsBoolean();
  } catch (const std::exception&) {
    // a sink that cannot answer gets a plain run
  }
}

void TRunEvents::End() {
  sink_ = Variant();
  mode_ = "run";
  wantsDetails_ = false;
  refused_ = false;
  documents_.clear();
}

// Lets exceptions through, unlike Tell; Begin and StopRequested catch them and choose their own
// fallback.
Variant TRunEvents::Ask(const char* method) { return OleInvoke(sink_, method); }

// The host's sink never changes the course of a run: what it raises stays here.
void TRunEvents::Tell(const char* method, std::vector<Variant> args) {
  if (!HasSink()) return;
  try {
    std::vector<OleArg> oleArgs;
    oleArgs.reserve(args.size());
    for (Variant& a : args) oleArgs.push_back(OleArg::ByVal(std::move(a)));
    OleInvoke(sink_, method, std::move(oleArgs));
  } catch (...) {
  }
}

bool TRunEvents::StopRequested() {
  if (!HasSink()) return false;
  try {
    return Ask(ev::kStopRequested).AsBoolean();
  } catch (...) {
    // A sink that raises counts as not asking for a stop, so the run goes on.
    return false;
  }
}

void TRunEvents::SetRunKey(const AnsiString& batchId, const AnsiString& queueId, const AnsiString& runTag) {
  // An empty batch ID becomes "-" to keep the fields in place: queue 7 with tag A gives "- 7/A".
  runKey_ = (batchId.empty() ? AnsiString("-") : batchId) + " " + queueId + "/" + runTag;
}

AnsiString TRunEvents::DailyLogFile() {
  const std::string folder = DailyLogFolder();
  if (folder.empty()) return {};
  // Uses the same name and "D" as DailyLog; change them together, because RunStarted tells the
  // host this path.
  return folder + "/" + DailyLogFileName(kDailyLogName, "D", NowOle());
}

// One line is one event: a control byte in a reason (a database message
// with a line break, a receipt key) is written escaped.
AnsiString EscapedLogText(const AnsiString& text) {
  AnsiString out;
  out.reserve(text.size());
  static const char kHex[] = "0123456789ABCDEF";
  // The bytes must be unsigned: as negative values, those from 0x80 up would fail the 0x20 test
  // and give a wrong index into kHex.
  for (unsigned char c : text) {
    if (c >= 0x20 && c != 0x7F) {
      out += static_cast<char>(c);
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\t') {
      out += "\\t";
    } else {
      out += "\\x";
      // High half first, always two digits: 0x1F is written as \x1F.
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

void TRunEvents::DailyLog(const AnsiString& text) {
  // The set-up check writes nothing.
  if (CheckOnly()) return;
  // Escaping comes after joining, so control bytes in the run key are covered too.
  WriteDailyLog(kDailyLogName, EscapedLogText(runKey_ + " " + (Preview() ? "(preview) " : "") + text), "D");
}

void TRunEvents::RunStarted(const AnsiString& batchId, const AnsiString& runLogFile) {
  Tell(ev::kRunStarted, {Variant(batchId), Variant(runLogFile), Variant(DailyLogFile())});
}

void TRunEvents::RecordsSelected(int count) { Tell(ev::kRecordsSelected, {Variant(static_cast<int32_t>(count))}); }

void TRunEvents::RunStopped(int recordsLeft) {
  DailyLog("stopped on request; records left: " + std::to_string(recordsLeft));
  Tell(ev::kRunStopped, {Variant(static_cast<int32_t>(recordsLeft))});
}

void TRunEvents::RunEnded(int commitCount, int rollbackCount) {
  Tell(ev::kRunEnded, {Variant(static_cast<int32_t>(commitCount)), Variant(static_cast<int32_t>(rollbackCount))});
}

void TRunEvents::Problem(const AnsiString& subject, const AnsiString& message) {
  Tell(ev::kProblem, {Variant(subject), Variant(message)});
}

void TRunEvents::Refused(const AnsiString& check, const AnsiString& message) {
  // Holds for the whole run: BeginRecord leaves it alone and End clears it.
  refused_ = true;
  DailyLog("run refused by the check " + check + ": " + message);
  Tell(ev::kRunRefused, {Variant(check), Variant(message)});
}

void TRunEvents::Warning(const AnsiString& message) {
  DailyLog("warning: " + message);
  Tell(ev::kWarning, {Variant(message)});
}

void TRunEvents::BeginRecord(int commitCount, int rollbackCount) {
  state_ = State::None;
  busy_ = hookBusy_ = false;
  failure_.clear();
  reason_.clear();
  hookFailure_.clear();
  documents_.clear();
  // Starting values for FinishRecord, which takes a higher counter as proof that the record had a
  // transaction of its own.
  commitsBefore_ = commitCount;
  rollbacksBefore_ = rollbackCount;
}

void TRunEvents::Failed(const AnsiString& reason, bool busy) {
  // With busy set, FinishRecord reports the record as skipped instead of rolled back.
  state_ = State::Failed;
  failure_ = reason;
  busy_ = busy;
}

void TRunEvents::HookFailed(const AnsiString& reason, bool busy) {
  // Leaves state_ alone: a hook failure decides the outcome only if neither a state nor a counter
  // does, and after a commit it becomes a warning.
  hookFailure_ = reason;
  hookBusy_ = busy;
}

void TRunEvents::AddDocument(TDocumentFigures figures) {
  if (wantsDetails_) documents_.push_back(std::move(figures));
}

TRunEvents::Outcome TRunEvents::FinishRecord(const std::vector<AnsiString>& keyNames,
                                             const std::vector<AnsiString>& keyValues, int commitCount,
                                             int rollbackCount, bool declined, std::string_view declinedReason) {
  // The flag and declined branches below set only a reason and rely on this default.
  Outcome outcome = Outcome::Skipped;
  AnsiString reason;
  switch (state_) {
    case State::Committed: outcome = Outcome::Committed; break;
    case State::Failed:
      outcome = busy_ ? Outcome::Skipped : Outcome::RolledBack;
      reason = failure_;
      break;
    case State::FlagRolledBack:
      reason = !reason_.empty() ? reason_ : AnsiString("the job turned the record back (ErrorFlag)");
      break;
    // The order of the tests matters, and a commit wins: with counters 4 and 1 before and 5 and 2
    // after, the record counts as committed despite the rollback.
    case State::None:
      // A job's own ExecOneBatch, or no transaction at all.
      if (commitCount > commitsBefore_) {
        outcome = Outcome::Committed;
      } else if (rollbackCount > rollbacksBefore_) {
        outcome = Outcome::RolledBack;
        reason = "rolled back by the job's own transaction";
      } else if (!hookFailure_.empty()) {
        outcome = hookBusy_ ? Outcome::Skipped : Outcome::RolledBack;
        reason = hookFailure_;
      } else if (!declined) {
        outcome = Outcome::Committed;  // handled without a transaction of its own (a listing)
      } else {
        reason = !reason_.empty() ? reason_ : AnsiString(declinedReason);
      }
      break;
  }
  if (outcome == Outcome::Committed && !hookFailure_.empty())
    Warning(Joined(keyValues) + ": committed, then " + hookFailure_);

  const char* name = outcome == Outcome::Committed    ? ev::kCommitted
                     : outcome == Outcome::RolledBack ? ev::kRolledBack
                                                      : ev::kSkipped;
  // Committed records get no line here; the log names those not posted, with the reason.
  if (outcome != Outcome::Committed) DailyLog(Joined(keyValues) + " " + name + ": " + reason);
  // Tell tests for a sink as well, but testing here saves building the arrays. A record that was
  // not committed sends an empty document array, which keeps the argument count the same.
  if (HasSink())
    Tell(ev::kRecordDone, {TextArray(keyNames), TextArray(keyValues), Variant(name), Variant(reason),
                           outcome == Outcome::Committed ? DocumentArray(documents_) : Variant::ArrayOf({})});
  documents_.clear();
  return outcome;
}

}  // namespace orv
