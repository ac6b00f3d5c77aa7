// The operator's view of a run's progress on a terminal: one line on
// standard error with the job kind, the queue, done/total, the rate and the
// time left, redrawn in place at most a few times a second and never wider
// than the terminal. When standard error is not a terminal (cron mail, the
// journal) the same figures come as a plain line every 10 seconds instead.
// ORVANE_PROGRESS=off (batchhost run --quiet) writes nothing.
#pragma once

#include <chrono>
#include <string>

namespace orv {

class TTerminalProgress {
 public:
  using Clock = std::chrono::steady_clock;

  TTerminalProgress();
  ~TTerminalProgress();  // ends the line when something was drawn
  TTerminalProgress(const TTerminalProgress&) = delete;
  TTerminalProgress& operator=(const TTerminalProgress&) = delete;

  // A new run of `total` records; title is UTF-8 (caption and queue).
  void Start(const std::string& title, long long total, Clock::time_point started = Clock::now());
  // `done` records so far; redrawn when the last drawing is old enough, and
  // always for the last record.
  void Step(long long done);

  // The line as it would be drawn now for a terminal `columns` wide.
  std::string Line(long long done, Clock::time_point now, int columns) const;

  // Columns a UTF-8 text takes on a terminal (wide East Asian characters two).
  static int DisplayWidth(const std::string& utf8);
  // The longest start of a UTF-8 text that fits in `columns`.
  static std::string FitToWidth(const std::string& utf8, int columns);

  // Where the line goes (tests set a terminal of their own).
  void SetOutput(int fd) { fd_ = fd; }
  // Redrawn in place: the output is a terminal and progress is not off.
  bool Enabled() const;
  // Plain lines: the output is no terminal and progress is not off.
  bool LinesEnabled() const;
  void SetLineInterval(Clock::duration interval) { lineInterval_ = interval; }

 private:
  void Draw(long long done, Clock::time_point now);
  int TerminalColumns() const;

  int fd_;
  std::string title_;
  long long total_ = 0;
  Clock::time_point started_{};
  Clock::time_point lastDraw_{};
  bool drawn_ = false;
  Clock::duration lineInterval_ = std::chrono::seconds(10);
};

}  // namespace orv
