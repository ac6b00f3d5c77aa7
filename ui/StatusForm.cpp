#include "ui/StatusForm.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include "platform/Edition.h"
#include "platform/Text.h"
#include "ui/LanguageController.h"

namespace orv {

namespace {

struct KindTexts {
  const char* kind;  // upper case; nullptr for any other kind
  const char* captionKey;
  const char* captionDefault;
  const char* labelKey;
  const char* labelDefault;
};

const KindTexts kKinds[] = {
    {"B", "CaptionB", "批处理进度显示", "LblB", "批处理处理进度"},
    {"R", "CaptionR", "报表作业进度显示", "LblR", "报表作业处理进度"},
    {"T", "CaptionT", "审核作业进度显示", "LblT", "审核作业处理进度"},
    {nullptr, "CaptionO", "作业进度显示", "LblO", "作业处理进度"},
};

constexpr auto kPaintInterval = std::chrono::milliseconds(250);
constexpr int kBarWidth = 40;

}  // namespace

TfrmStatus::TfrmStatus() : caption_(SysText("批处理进度显示")), label_(SysText("批处理处理进度")) {}

TfrmStatus::~TfrmStatus() {
  if (drawn_) fputc('\n', stderr);
}

AnsiString TfrmStatus::GetLangText(const char* key, const char* defaultUtf8) {
  const AnsiString& fallback = SysText(defaultUtf8);
  if (IsBdeEdition()) return fallback;
  return GetLangMessage(TDesignType::dtClient, "TfrmStatus", key, fallback);
}

void TfrmStatus::ShowStatus(const AnsiString& kind, const AnsiString& title, int maxValue, int minValue) {
  const AnsiString upper = UpperCase(kind);
  const KindTexts* texts = &kKinds[3];
  for (const KindTexts& k : kKinds)
    if (k.kind != nullptr && upper == k.kind) texts = &k;
  const AnsiString captionText = GetLangText(texts->captionKey, texts->captionDefault);
  const AnsiString labelText = GetLangText(texts->labelKey, texts->labelDefault);
  const AnsiString prefix = texts->kind == nullptr ? kind : AnsiString();
  caption_ = prefix + captionText;
  label_ = prefix + labelText + "-[" + title + "]";
  minValue_ = minValue;
  maxValue_ = maxValue;
  SetProgress(0);
  visible_ = true;
  PaintThrottled(true);
}

void TfrmStatus::SetProgress(int value) { progress_ = std::clamp(value, minValue_, std::max(minValue_, maxValue_)); }

int TfrmStatus::PercentDone() const {
  const long long span = static_cast<long long>(maxValue_) - minValue_;
  if (span <= 0) return 0;
  return static_cast<int>((static_cast<long long>(progress_) - minValue_) * 100 / span);
}

// The BDE edition's window only advances its gauge: it is not repainted
// between records.
void TfrmStatus::StepStatus() {
  if (progress_ < maxValue_) SetProgress(progress_ + 1);
  if (visible_ && !IsBdeEdition()) PaintThrottled();
}

// Repaints when asked to, else only for a new position: at most a few times
// a second, and once more when the bar becomes full.
void TfrmStatus::PaintThrottled(bool force) {
  const auto now = std::chrono::steady_clock::now();
  if (!force) {
    if (progress_ == paintedProgress_) return;
    if (progress_ < maxValue_ && now - lastPaint_ < kPaintInterval) return;
  }
  lastPaint_ = now;
  paintedProgress_ = progress_;
  Paint();
}

std::string TfrmStatus::TerminalLine() const {
  const int percent = PercentDone();
  const int filled = percent * kBarWidth / 100;
  std::string bar(static_cast<size_t>(filled), '#');
  bar.append(static_cast<size_t>(kBarWidth - filled), '-');
  std::string caption, label;
  try {
    caption = AnsiToUtf8(caption_);
    label = AnsiToUtf8(label_);
  } catch (...) {
    caption = caption_;
    label = label_;
  }
  char number[8];
  snprintf(number, sizeof number, "%3d%%", percent);
  return caption + "  " + label + " [" + bar + "] " + number;
}

// The line is redrawn in place.
void TfrmStatus::Paint() {
  if (!isatty(STDERR_FILENO)) return;
  fprintf(stderr, "\r%s\x1b[K", TerminalLine().c_str());
  fflush(stderr);
  drawn_ = true;
}

}  // namespace orv
