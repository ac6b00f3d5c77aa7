// The batch server's event sink: an automation object a host may hand a run
// as element 6 of the run parameter array (elements 0 to 5 keep their
// meaning). The framework calls its methods late-bound, in the thread of the
// run; a run without a sink behaves exactly as before. Texts travel in the
// system code page; numbers as integers or floating point.
//
// Asked by the framework (answers):
//   Mode()                 "run", "preview" (every record's work is undone at
//                          the end, see TQzADOConnection::SetPreview) or
//                          "check" (the set-up check instead of a run)
//   WantsDetails()         true: the job reports the documents it writes
//   StopRequested()        true: end the record loop after the current record
// Told by the framework (answers ignored):
//   RunRefused(check, message)        a check that turned the run down
//   Warning(message)                  something the operator should know
//   RunStarted(batchId, runLogFile, dailyLogFile)
//   RecordsSelected(count)            the main query's record count
//   RecordDone(keyNames, keyValues, outcome, reason, documents)
//                          outcome "committed", "rolled back" or "skipped";
//                          documents: an array of document arrays
//                          [kind, type, number, lines, debit, credit,
//                          header totals (an array)]
//   RunStopped(recordsLeft)           the loop ended early on StopRequested
//   RunEnded(commitCount, rollbackCount)  the framework's own counts, at the
//                          clean-up (also of a single-step job)
//   Problem(subject, message)         one finding of the set-up check
#pragma once

namespace orv::host_events {

inline constexpr int kSinkParamIndex = 6;

inline constexpr const char* kMode = "Mode";
inline constexpr const char* kWantsDetails = "WantsDetails";
inline constexpr const char* kStopRequested = "StopRequested";
inline constexpr const char* kRunRefused = "RunRefused";
inline constexpr const char* kWarning = "Warning";
inline constexpr const char* kRunStarted = "RunStarted";
inline constexpr const char* kRecordsSelected = "RecordsSelected";
inline constexpr const char* kRecordDone = "RecordDone";
inline constexpr const char* kRunStopped = "RunStopped";
inline constexpr const char* kRunEnded = "RunEnded";
inline constexpr const char* kProblem = "Problem";

inline constexpr const char* kModeRun = "run";
inline constexpr const char* kModePreview = "preview";
inline constexpr const char* kModeCheck = "check";

inline constexpr const char* kCommitted = "committed";
inline constexpr const char* kRolledBack = "rolled back";
inline constexpr const char* kSkipped = "skipped";

}  // namespace orv::host_events
