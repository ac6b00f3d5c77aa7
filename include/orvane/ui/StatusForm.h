// TfrmStatus: the progress window of a batch run, a base form with a bevel,
// a gauge and a label. The framework creates it per run, shows it when the
// record loop starts and steps it once per record. Without a display it is
// drawn offscreen (texts and gauge stay real); the operator then sees a
// terminal line on standard error when that is a terminal.
#pragma once

#include <chrono>
#include <string>

#include "orvane/platform/Variant.h"
#include "orvane/ui/QZForm.h"
#include "orvane/ui/StdCtrls.h"
#include "orvane/ui/TerminalProgress.h"

namespace orv {

class TfrmStatus : public TQZForm {
  Q_OBJECT

 public:
  // Built hidden, with the base form's create work. Raises when the
  // converter needs the translation library and cannot load it.
  explicit TfrmStatus(QWidget* parent = nullptr);
  ~TfrmStatus() override;

  // Caption and label for the job kind ("B", "R", "T" or any other text),
  // gauge restarted at 0 between the two bounds, form converted once, shown.
  void ShowStatus(const AnsiString& kind, const AnsiString& title, int maxValue, int minValue);
  // One step of the gauge; pending window events are processed at most a
  // few times a second, in both editions.
  void StepStatus();

  TBevel* Bevel1() const { return bevel_; }
  TGauge* StatusBar() const { return gauge_; }
  TLabel* Label1() const { return label_; }

  // The texts in the system code page.
  AnsiString CaptionText() const;
  AnsiString LabelText() const;
  bool Visible() const { return isVisible(); }
  int MinValue() const { return gauge_->MinValue(); }
  int MaxValue() const { return gauge_->MaxValue(); }
  int Progress() const { return gauge_->Progress(); }
  int PercentDone() const { return gauge_->PercentDone(); }

  TTerminalProgress& Terminal() { return terminal_; }

 private:
  void FormDestroy() {}
  void ProcessPendingEvents(bool force);
  void DrawShown();

  TBevel* bevel_ = nullptr;
  TGauge* gauge_ = nullptr;
  TLabel* label_ = nullptr;
  TTerminalProgress terminal_;
  long long steps_ = 0;
  std::chrono::steady_clock::time_point lastEvents_{};
};

}  // namespace orv
