// The progress window's texts and gauge.
#include "orvane/ui/StatusForm.h"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <unistd.h>
#endif

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <chrono>
#include <cmath>
#include <iostream>
#include <thread>

#include "orvane/platform/Edition.h"
#include "orvane/platform/Text.h"
#include "tests/support/Installation.h"
#include "tests/ui/LangFiles.h"
#include "tests/ui/QtEnvironment.h"
#include "tests/ui/UiFixtures.h"
#include "ui/PropertyPath.h"

namespace orv::test {
namespace {

// The window as designed: client area, components, fonts and colours.
TEST(StatusForm, Design) {
  Installation inst;
  TfrmStatus form;
  EXPECT_EQ(form.objectName(), "frmStatus");
  EXPECT_EQ(form.size(), QSize(424, 55));
  EXPECT_EQ(form.minimumSize(), form.maximumSize());  // a fixed border
  EXPECT_FALSE(form.windowFlags() & Qt::WindowMaximizeButtonHint);
  EXPECT_FALSE(form.windowFlags() & Qt::WindowMinimizeButtonHint);
  EXPECT_TRUE(form.windowFlags() & Qt::WindowSystemMenuHint);
  EXPECT_EQ(form.Caption(), QString::fromUtf8("批处理进度显示"));
  EXPECT_EQ(form.Font()->Name(), QString::fromUtf8("宋体"));
  EXPECT_EQ(form.Font()->Height(), -11);
  EXPECT_EQ(form.Color(), clBtnFace);
  EXPECT_EQ(form.Bevel1()->geometry(), QRect(10, 10, 405, 37));
  EXPECT_EQ(form.StatusBar()->geometry(), QRect(17, 22, 389, 18));
  EXPECT_EQ(form.StatusBar()->BackColor(), clWindow);
  EXPECT_EQ(form.StatusBar()->ForeColor(), clBlue);
  EXPECT_EQ(form.StatusBar()->Font()->Color(), clBlue);
  EXPECT_EQ(form.StatusBar()->Font()->Height(), -13);
  EXPECT_EQ(form.StatusBar()->Progress(), 0);
  EXPECT_TRUE(form.StatusBar()->ShowText());
  EXPECT_EQ(form.Label1()->pos(), QPoint(17, 3));
  EXPECT_EQ(form.Label1()->Caption(), QString::fromUtf8("批处理处理进度"));
  EXPECT_EQ(form.Label1()->Font()->Height(), -13);
  EXPECT_TRUE(form.Label1()->AutoSize());
  // Owned in design order: the two of the base form, then bevel, gauge, label.
  QStringList names;
  for (QObject* c : OwnedComponents(&form)) names << c->objectName();
  EXPECT_EQ(names, QStringList({"QzConverter", "LangController", "Bevel1", "StatusBar", "Label1"}));
  EXPECT_FALSE(form.Visible());
}

// The window at 50 %, drawn and kept as a picture for a person to look at.
TEST(StatusForm, ScreenshotAtHalfWay) {
  Installation inst;
  TfrmStatus form;
  form.ShowStatus("B", "Q20261222", 10, 0);
  for (int i = 0; i < 5; ++i) form.StepStatus();
  EXPECT_EQ(form.PercentDone(), 50);
  QCoreApplication::processEvents();
  const QImage shot = Grab(form);
  ASSERT_EQ(shot.size(), QSize(424, 55));
  const auto file = ArtifactDir() / ArtifactName("progress-window-50.png");
  ASSERT_TRUE(shot.save(QString::fromStdString(file.string())));
  std::cout << "screenshot (" << QGuiApplication::platformName().toStdString() << "): " << file.string() << "\n";
  // The gauge: the bar up to the middle, the window colour after it.
  const QPoint gauge = form.StatusBar()->pos();
  EXPECT_EQ(shot.pixelColor(gauge + QPoint(20, 2)), QColor(Qt::blue));
  EXPECT_EQ(shot.pixelColor(gauge + QPoint(370, 2)), ColorToQColor(clWindow));
  EXPECT_EQ(shot.pixelColor(gauge + QPoint(192, 16)), QColor(Qt::blue));
  EXPECT_EQ(shot.pixelColor(gauge + QPoint(197, 16)), ColorToQColor(clWindow));
}

// A recoloured window: the label, sitting across the bevel's edge, takes the
// form's colour (its own background is the parent's unless it has a colour).
TEST(StatusForm, RecolouredFormRecoloursTheLabelsBackground) {
  Installation inst;
  TfrmStatus form;
  EXPECT_TRUE(form.Label1()->ParentColor());
  form.SetColor(clSkyBlue);
  form.ShowStatus("B", "Q", 10, 0);
  QCoreApplication::processEvents();
  const QImage shot = Grab(form);
  const QRect label = form.Label1()->geometry();
  int face = 0, sky = 0;
  for (int y = label.top(); y <= label.bottom(); ++y) {
    for (int x = label.left(); x <= label.right(); ++x) {
      const QColor c = shot.pixelColor(x, y);
      if (c == ColorToQColor(clBtnFace)) ++face;
      if (c == ColorToQColor(clSkyBlue)) ++sky;
    }
  }
  EXPECT_EQ(face, 0);
  EXPECT_GT(sky, label.width() * label.height() / 2);
  EXPECT_EQ(form.Label1()->Color(), clSkyBlue);
  form.Label1()->SetColor(clCream);  // a colour of its own
  form.SetColor(clMoneyGreen);
  QCoreApplication::processEvents();
  EXPECT_EQ(Grab(form).pixelColor(label.topLeft()), ColorToQColor(clCream));
  form.Label1()->SetParentColor(true);
  EXPECT_EQ(Grab(form).pixelColor(label.topLeft()), ColorToQColor(clMoneyGreen));
}

// A window converted before converts only its new caption and label.
TEST(StatusForm, SecondShowOnAConvertedWindow) {
  auto inst = ClientInstallation("950", 950);
  ResetSystemCodePageCache();
  {
    TfrmStatus form;
    form.ShowStatus("B", "Q1", 3, 0);
    EXPECT_TRUE(form.Converted());
    EXPECT_EQ(form.Caption(), QString::fromUtf8("批處理進度顯示"));
    EXPECT_EQ(form.Label1()->Caption(), QString::fromUtf8("批處理處理進度-[Q1]"));
    form.Bevel1()->SetHint(QString::fromUtf8("进度"));  // not converted again
    form.ShowStatus("r", "Q2", 3, 0);
    EXPECT_EQ(form.Caption(), QString::fromUtf8("報表作業進度顯示"));
    EXPECT_EQ(form.Label1()->Caption(), QString::fromUtf8("報表作業處理進度-[Q2]"));
    EXPECT_EQ(form.Bevel1()->Hint(), QString::fromUtf8("进度"));
  }
  ResetSystemCodePageCache();
}

// Closed by the user, the window only hides: steps go on, a further show
// restarts it.
TEST(StatusForm, ClosedWindowKeepsCounting) {
  Installation inst;
  TfrmStatus form;
  form.ShowStatus("B", "Q", 4, 0);
  form.close();
  EXPECT_FALSE(form.Visible());
  form.StepStatus();
  form.StepStatus();
  EXPECT_EQ(form.Progress(), 2);
  form.ShowStatus("B", "Q", 4, 0);
  EXPECT_TRUE(form.Visible());
  EXPECT_EQ(form.Progress(), 0);
}

// Counts the paint events a widget receives.
class PaintCounter : public QObject {
 public:
  explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
  int paints = 0;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    return false;
  }
};

// However fast the records go, the gauge is repainted a few times a second,
// and once more when it is full.
TEST(StatusForm, StepStatusRepaintsAFewTimesASecond) {
  Installation inst;
  TfrmStatus form;
  const int kRecords = 20000;
  form.ShowStatus("B", "Q", kRecords, 0);
  QCoreApplication::processEvents();
  PaintCounter counter(form.StatusBar());
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < kRecords; ++i) form.StepStatus();
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_EQ(form.PercentDone(), 100);
  EXPECT_GE(counter.paints, 1);  // the full bar was drawn
  EXPECT_LE(counter.paints, 2 + 4 * static_cast<int>(std::ceil(seconds)));
}

#ifndef _WIN32
// A pseudo-terminal of 100 columns for the window's terminal line (Windows
// has no such thing a test can make; there the line is not looked at).
class PseudoTerminal {
 public:
  PseudoTerminal() {
    winsize size{};
    size.ws_col = 100;
    size.ws_row = 10;
    if (openpty(&master_, &slave_, nullptr, nullptr, &size) == 0)
      fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
  }
  ~PseudoTerminal() {
    if (master_ >= 0) close(master_);
    if (slave_ >= 0) close(slave_);
  }
  PseudoTerminal(const PseudoTerminal&) = delete;
  PseudoTerminal& operator=(const PseudoTerminal&) = delete;

  bool Opened() const { return master_ >= 0; }
  int Slave() const { return slave_; }
  // What it has received so far (until it stays silent a moment).
  std::string Read() {
    std::string out;
    pollfd fd{master_, POLLIN, 0};
    while (poll(&fd, 1, 100) > 0) {
      char buffer[4096];
      const ssize_t n = read(master_, buffer, sizeof buffer);
      if (n <= 0) break;
      out.append(buffer, static_cast<size_t>(n));
    }
    return out;
  }

 private:
  int master_ = -1;
  int slave_ = -1;
};
#endif

// Mid-run, with no event processing of its own, the test looks at what the
// platform shows of the window (its backing store offscreen, the X server's
// pixels on Xvfb): this program's edition draws its window and moves its gauge,
// and its terminal line counts.
TEST(StatusForm, DrawsTheWindowAndMovesTheGaugeMidRunByEdition) {
  Installation inst;
  {
    const Edition edition = kEdition;
    const std::string name = edition == Edition::Bde ? "bde" : "ado";
    SCOPED_TRACE(name);
#ifndef _WIN32
    PseudoTerminal terminal;
    ASSERT_TRUE(terminal.Opened());
#endif
    {
      TfrmStatus form;
#ifndef _WIN32
      form.Terminal().SetOutput(terminal.Slave());
#endif
      form.ShowStatus("B", "Q20270103", 10, 0);
      const QImage first = ShownPixels(form);
      ASSERT_EQ(first.size(), QSize(424, 55));
      const QPoint gauge = form.StatusBar()->pos();
      EXPECT_EQ(first.pixelColor(gauge + QPoint(20, 2)), ColorToQColor(clWindow));  // drawn, at 0 %
      EXPECT_EQ(first.pixelColor(2, 2), ColorToQColor(clBtnFace));
      for (int i = 0; i < 4; ++i) form.StepStatus();
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      form.StepStatus();  // the fifth: events are due again
#ifndef _WIN32
      const std::string line = terminal.Read();
      EXPECT_NE(line.find("5/10  50%"), std::string::npos) << line;
#endif
      const QImage mid = ShownPixels(form);
      const auto file = ArtifactDir() / ArtifactName("progress-window-" + name + "-mid-run.png");
      ASSERT_TRUE(mid.save(QString::fromStdString(file.string())));
      std::cout << "screenshot (" << QGuiApplication::platformName().toStdString() << "): " << file.string() << "\n";
      EXPECT_EQ(mid.pixelColor(gauge + QPoint(20, 2)), QColor(Qt::blue));
      EXPECT_EQ(mid.pixelColor(gauge + QPoint(370, 2)), ColorToQColor(clWindow));
      EXPECT_EQ(mid.pixelColor(gauge + QPoint(192, 16)), QColor(Qt::blue));
      EXPECT_EQ(mid.pixelColor(gauge + QPoint(197, 16)), ColorToQColor(clWindow));
      EXPECT_EQ(mid.pixelColor(2, 2), ColorToQColor(clBtnFace));
    }
  }
}

}  // namespace
}  // namespace orv::test
