// The operator's terminal line: its content, its width, when it is drawn.
#include "orvane/ui/TerminalProgress.h"

#include <gtest/gtest.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

namespace orv::test {
namespace {

using Clock = TTerminalProgress::Clock;
using std::chrono::seconds;

TEST(TerminalProgress, Line) {
  TTerminalProgress progress;
  progress.SetOutput(-1);  // nowhere: nothing is drawn
  const auto t0 = Clock::now();
  progress.Start("批处理进度显示 [Q1]", 1000, t0);
  struct Case {
    long long done;
    int elapsed;
    int columns;
    const char* line;
  };
  const Case kCases[] = {
      {0, 0, 80, "批处理进度显示 [Q1] 0/1000   0%"},
      {250, 5, 80, "批处理进度显示 [Q1] 250/1000  25% 50/s 0:15 left"},
      {1000, 20, 80, "批处理进度显示 [Q1] 1000/1000 100% 50/s 0:00 left"},
      {1200, 20, 80, "批处理进度显示 [Q1] 1000/1000 100% 50/s 0:00 left"},  // never beyond the total
      {1, 10, 80, "批处理进度显示 [Q1] 1/1000   0% 0/s 2:46:30 left"},
      // Narrow terminals: the title gives way first, a wide character whole.
      {250, 5, 43, "批处理进度显 250/1000  25% 50/s 0:15 left"},
      {250, 5, 20, "250/1000  25% 50/s"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.line);
    const std::string line = progress.Line(c.done, t0 + seconds(c.elapsed), c.columns);
    EXPECT_EQ(line, c.line);
    EXPECT_LT(TTerminalProgress::DisplayWidth(line), c.columns);
  }
  EXPECT_EQ(TTerminalProgress::DisplayWidth("ab批"), 4);
  EXPECT_EQ(TTerminalProgress::FitToWidth("ab批处", 5), "ab批");
}

std::string ReadAll(int fd) {
  std::string out;
  char buffer[4096];
  for (;;) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n <= 0) break;
    out.append(buffer, static_cast<size_t>(n));
    if (n < static_cast<ssize_t>(sizeof buffer)) break;
  }
  return out;
}

size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// On a terminal: drawn at the start, redrawn in place at most a few times a
// second however fast the steps come, always for the last one.
TEST(TerminalProgress, DrawsOnATerminalOnly) {
  int master = -1, slave = -1;
  winsize size{};
  size.ws_col = 60;
  size.ws_row = 10;
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, &size), 0);
  {
    TTerminalProgress progress;
    progress.SetOutput(slave);
    EXPECT_TRUE(progress.Enabled());
    progress.Start("Q", 100000);
    for (long long i = 1; i <= 100000; ++i) progress.Step(i);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const std::string out = ReadAll(master);
    EXPECT_GE(Count(out, "\r"), 2u);
    EXPECT_LE(Count(out, "\r"), 12u);
    EXPECT_NE(out.find("100000/100000 100%"), std::string::npos);
    EXPECT_NE(out.find("\x1b[K"), std::string::npos);
  }
  close(master);
  close(slave);

  int pipeFds[2];
  ASSERT_EQ(pipe(pipeFds), 0);
  {
    TTerminalProgress progress;
    progress.SetOutput(pipeFds[1]);
    EXPECT_FALSE(progress.Enabled());
    progress.Start("Q", 10);
    for (int i = 1; i <= 10; ++i) progress.Step(i);
  }
  close(pipeFds[1]);
  EXPECT_EQ(ReadAll(pipeFds[0]), "");
  close(pipeFds[0]);
}

// Not a terminal (cron mail, the journal): a plain line per interval with the
// figures, no carriage return, no escape; nothing at all when progress is off.
TEST(TerminalProgress, PlainLinesWhenNotATerminal) {
  for (const bool off : {false, true}) {
    SCOPED_TRACE(off ? "ORVANE_PROGRESS=off" : "default");
    if (off) setenv("ORVANE_PROGRESS", "off", 1);
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    {
      TTerminalProgress progress;
      progress.SetOutput(pipeFds[1]);
      progress.SetLineInterval(std::chrono::milliseconds(20));
      progress.Start("Q", 3);
      progress.Step(1);  // sooner than the interval: nothing
      std::this_thread::sleep_for(std::chrono::milliseconds(40));
      progress.Step(2);
    }
    close(pipeFds[1]);
    const std::string out = ReadAll(pipeFds[0]);
    close(pipeFds[0]);
    unsetenv("ORVANE_PROGRESS");
    if (off) {
      EXPECT_EQ(out, "");
      continue;
    }
    EXPECT_EQ(Count(out, "\n"), 1u) << out;
    EXPECT_NE(out.find("Q 2/3  66%"), std::string::npos) << out;
    EXPECT_NE(out.find("left"), std::string::npos) << out;
    EXPECT_EQ(out.find("\r"), std::string::npos);
    EXPECT_EQ(out.find("\x1b"), std::string::npos);
  }
}

}  // namespace
}  // namespace orv::test
