/*
 * Keeps the progress of a batch run as plain values and reports it to the terminal, with no
 * window: ShowStatus resets everything for a run, then StepStatus is called once per step.
 */
#include "orvane/ui/StatusFormHeadless.h"

#include <algorithm>

#include "orvane/platform/Edition.h"
#include "orvane/platform/Text.h"
#include "orvane/ui/StatusTexts.h"

namespace orv {

void TfrmStatus::ShowStatus(const AnsiString& kind, const AnsiString& title, int maxValue, int minValue) {
  const TStatusTexts texts = StatusTextsFor(kind, title);
  caption_ = texts.Caption;
  label_ = texts.Label;
  min_ = minValue;
  max_ = maxValue;
  // Needs both bounds set first: between 5 and 10 the gauge starts at 5.
  progress_ = Clamped(0);
  // Counts steps from 0 whatever the lower bound is, to match the span given to the terminal.
  steps_ = 0;
  shown_ = true;
  terminal_.Start(AnsiToUtf8(caption_ + " [" + title + "]"), static_cast<long long>(maxValue) - minValue);
}

void TfrmStatus::StepStatus() {
  progress_ = Clamped(progress_ + 1);
  ++steps_;
  if (IsBdeEdition()) return;
  terminal_.Step(steps_);
}

// The gauge's rule: the position stays between the bounds, the lower one
// winning when they cross.
int TfrmStatus::Clamped(int value) const { return std::clamp(value, min_, std::max(min_, max_)); }

int TfrmStatus::PercentDone() const {
  const long long span = static_cast<long long>(max_) - min_;
  if (span <= 0) return 0;
  // Position 7 between 5 and 10 gives 2 * 100 / 5 = 40.
  return static_cast<int>((static_cast<long long>(progress_) - min_) * 100 / span);
}

}  // namespace orv
