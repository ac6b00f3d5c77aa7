/*
 * Reports the progress of a long run on standard error. Start sets the title, total and start
 * time; Step then either redraws one line in place on a terminal or, when the output goes
 * elsewhere, writes whole lines at longer intervals. Both forms take their text from Line, which
 * fits title, counts, rate and time left into the given columns.
 */
#include "orvane/ui/TerminalProgress.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "orvane/platform/Console.h"

namespace orv {

namespace {

constexpr auto kDrawInterval = std::chrono::milliseconds(250);

// Decodes one UTF-8 sequence at i; returns its length.
size_t NextCodePoint(const std::string& s, size_t i, char32_t* cp) {
  const auto b = static_cast<unsigned char>(s[i]);
  size_t n = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
  // A sequence cut off at the end of the string is shortened, so nothing past the end is read.
  n = std::min(n, s.size() - i);
  // Drops the length bits of the lead byte. E6 89 B9 gives 6, then 09 and 39 hex in six-bit steps:
  // U+6279.
  char32_t value = n == 1 ? b : b & (0x7F >> n);
  for (size_t k = 1; k < n; ++k) value = (value << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
  *cp = value;
  return n;
}

bool IsWide(char32_t cp) {
  return (cp >= 0x1100 && cp <= 0x115F) || (cp >= 0x2E80 && cp <= 0xA4CF) || (cp >= 0xAC00 && cp <= 0xD7A3) ||
         (cp >= 0xF900 && cp <= 0xFAFF) || (cp >= 0xFE30 && cp <= 0xFE4F) || (cp >= 0xFF00 && cp <= 0xFF60) ||
         (cp >= 0xFFE0 && cp <= 0xFFE6) || (cp >= 0x20000 && cp <= 0x3FFFD);
}

std::string Duration(long long seconds) {
  char text[32];
  // 3725 seconds read 1:02:05, 65 seconds 1:05.
  if (seconds >= 3600)
    snprintf(text, sizeof text, "%lld:%02lld:%02lld", seconds / 3600, seconds / 60 % 60, seconds % 60);
  else
    snprintf(text, sizeof text, "%lld:%02lld", seconds / 60, seconds % 60);
  return text;
}

}  // namespace

TTerminalProgress::TTerminalProgress() : fd_(StderrDescriptor()) {}

TTerminalProgress::~TTerminalProgress() {
  // Ends the line that was redrawn in place, so later output starts on a fresh one.
  if (drawn_) WriteTerminal(fd_, "\n");
}

namespace {
bool ProgressOff() {
  const char* value = std::getenv("ORVANE_PROGRESS");
  return value && std::string(value) == "off";
}
}  // namespace

bool TTerminalProgress::Enabled() const { return !ProgressOff() && IsTerminal(fd_); }

// Never true together with Enabled; with progress switched off both are false.
bool TTerminalProgress::LinesEnabled() const { return !ProgressOff() && !IsTerminal(fd_); }

int TTerminalProgress::TerminalColumns() const {
  const int width = TerminalWidth(fd_);
  return width > 0 ? width : 80;
}

int TTerminalProgress::DisplayWidth(const std::string& utf8) {
  int width = 0;
  for (size_t i = 0; i < utf8.size();) {
    char32_t cp = 0;
    i += NextCodePoint(utf8, i, &cp);
    width += IsWide(cp) ? 2 : 1;
  }
  return width;
}

std::string TTerminalProgress::FitToWidth(const std::string& utf8, int columns) {
  int width = 0;
  size_t i = 0;
  while (i < utf8.size()) {
    char32_t cp = 0;
    const size_t n = NextCodePoint(utf8, i, &cp);
    const int w = IsWide(cp) ? 2 : 1;
    // A wide character is kept whole or left out, so three of them in 5 columns leave two, 4
    // columns wide.
    if (width + w > columns) break;
    width += w;
    i += n;
  }
  return utf8.substr(0, i);
}

void TTerminalProgress::Start(const std::string& title, long long total, Clock::time_point started) {
  title_ = title;
  total_ = total;
  started_ = started;
  if (Enabled()) Draw(0, started_);
}

void TTerminalProgress::Step(long long done) {
  if (!Enabled()) {
    if (!LinesEnabled()) return;
    const auto now = Clock::now();
    // Until something has been drawn, the interval counts from the start of the run.
    if (now - (lastDraw_ == Clock::time_point{} ? started_ : lastDraw_) < lineInterval_) return;
    lastDraw_ = now;
    const std::string text = Line(done, now, 1000) + "\n";
    WriteTerminal(fd_, text);
    return;
  }
  const auto now = Clock::now();
  // The final step skips the interval, so the line does not stop short of the total.
  if (done < total_ && now - lastDraw_ < kDrawInterval) return;
  Draw(done, now);
}

std::string TTerminalProgress::Line(long long done, Clock::time_point now, int columns) const {
  const long long shown = std::clamp(done, 0LL, std::max(total_, 0LL));
  const int percent = total_ > 0 ? static_cast<int>(shown * 100 / total_) : 0;
  const double seconds = std::chrono::duration<double>(now - started_).count();
  char numbers[96];
  int n = snprintf(numbers, sizeof numbers, " %lld/%lld %3d%%", shown, total_, percent);
  // Rate and time left need both a step and elapsed time to divide by. After 10 seconds at 50 of
  // 200 the rate is 5/s and 150 / 5 gives 0:30 left.
  if (shown > 0 && seconds > 0) {
    const double rate = shown / seconds;
    const long long left = static_cast<long long>((total_ - shown) / rate + 0.5);
    snprintf(numbers + n, sizeof numbers - static_cast<size_t>(n), " %.0f/s %s left", rate, Duration(left).c_str());
  }
  // The numbers matter most: the title gives way first.
  const std::string tail = numbers;
  // One column stays free, since a full line could wrap and the carriage return would then reach
  // only its last row.
  const int room = columns - 1 - DisplayWidth(tail);
  if (room <= 0) {
    // No room for any title: the leading space goes and the numbers themselves are cut.
    std::string numbersOnly = FitToWidth(tail.substr(1), columns - 1);
    while (!numbersOnly.empty() && numbersOnly.back() == ' ') numbersOnly.pop_back();
    return numbersOnly;
  }
  return FitToWidth(title_, room) + tail;
}

void TTerminalProgress::Draw(long long done, Clock::time_point now) {
  lastDraw_ = now;
  // The carriage return overwrites the old line and the escape sequence erases what a longer one
  // left behind.
  const std::string text = "\r" + Line(done, now, TerminalColumns()) + "\x1b[K";
  WriteTerminal(fd_, text);
  drawn_ = true;
}

}  // namespace orv
