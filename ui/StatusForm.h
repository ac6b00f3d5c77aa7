// TfrmStatus: the progress window of a batch run. On a server without a
// desktop it is drawn on the terminal (standard error, only when that is a
// terminal): caption, label and a bar with the percentage done.
#pragma once

#include <chrono>
#include <string>

#include "platform/Variant.h"

namespace orv {

class TfrmStatus {
 public:
  TfrmStatus();
  virtual ~TfrmStatus();
  TfrmStatus(const TfrmStatus&) = delete;
  TfrmStatus& operator=(const TfrmStatus&) = delete;

  // Caption and label for the job kind ("B", "R", "T" or any other text),
  // gauge restarted at 0 between the two bounds, window shown.
  void ShowStatus(const AnsiString& kind, const AnsiString& title, int maxValue, int minValue);
  // One step of the gauge; the bar is redrawn at most a few times a second.
  void StepStatus();

  const AnsiString& Caption() const { return caption_; }
  const AnsiString& LabelText() const { return label_; }
  bool Visible() const { return visible_; }

  // The gauge: progress never leaves [MinValue, MaxValue].
  int MinValue() const { return minValue_; }
  int MaxValue() const { return maxValue_; }
  int Progress() const { return progress_; }
  void SetProgress(int value);
  int PercentDone() const;  // 0..100, truncated

  // What the terminal shows: caption, label, bar and percentage, in UTF-8.
  std::string TerminalLine() const;

  // A text of language package "TfrmStatus" (the BDE edition has none).
  static AnsiString GetLangText(const char* key, const char* defaultUtf8);

 protected:
  // Draws the window on the terminal; nothing when standard error is not one.
  virtual void Paint();

 private:
  void PaintThrottled(bool force = false);

  AnsiString caption_;
  AnsiString label_;
  bool visible_ = false;
  int minValue_ = 0;
  int maxValue_ = 100;
  int progress_ = 0;
  bool drawn_ = false;  // something is on the terminal's current line
  std::chrono::steady_clock::time_point lastPaint_{};
  int paintedProgress_ = -1;
};

}  // namespace orv
