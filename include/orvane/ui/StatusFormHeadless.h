// TfrmStatus of the build without Qt: the progress window's state (texts,
// bounds, position) without a window; the operator sees the terminal line
// on standard error when that is a terminal. Same calls as the window's.
#pragma once

#include <string>

#include "orvane/platform/Variant.h"
#include "orvane/ui/TerminalProgress.h"

namespace orv {

class TfrmStatus {
 public:
  TfrmStatus() = default;
  TfrmStatus(const TfrmStatus&) = delete;
  TfrmStatus& operator=(const TfrmStatus&) = delete;

  // Texts for the job kind, progress restarted at 0 between the bounds, the
  // terminal line started.
  void ShowStatus(const AnsiString& kind, const AnsiString& title, int maxValue, int minValue);
  void StepStatus();

  AnsiString CaptionText() const { return caption_; }
  AnsiString LabelText() const { return label_; }
  bool Visible() const { return shown_; }
  int MinValue() const { return min_; }
  int MaxValue() const { return max_; }
  int Progress() const { return progress_; }
  int PercentDone() const;

  TTerminalProgress& Terminal() { return terminal_; }

 private:
  int Clamped(int value) const;

  AnsiString caption_;
  AnsiString label_;
  bool shown_ = false;
  int min_ = 0;
  int max_ = 100;
  int progress_ = 0;
  long long steps_ = 0;
  TTerminalProgress terminal_;
};

}  // namespace orv
