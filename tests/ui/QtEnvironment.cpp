/*
 * Keeps one TApplicationScope alive from the set-up to the tear-down of the whole test run, and
 * gives tests the folder, file names and images for their screenshots. Grab processes events
 * before it reads a display, so it may run timers and slots of the test, while ShownPixels reads
 * at once.
 */
#include "tests/ui/QtEnvironment.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPixmap>
#include <QScreen>
#include <QWindow>
#include <cstdlib>
#include <memory>

#include "orvane/ui/Application.h"

namespace orv::test {

namespace {

class QtEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { scope_ = std::make_unique<TApplicationScope>(); }
  // Released here because googletest deletes the environment object only during static
  // destruction, after main has ended.
  void TearDown() override { scope_.reset(); }

 private:
  std::unique_ptr<TApplicationScope> scope_;
};

// Initialising this variable is what registers the environment; googletest then owns the object,
// so nothing here may delete it.
[[maybe_unused]] ::testing::Environment* const kQtEnvironment = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

}  // namespace

std::filesystem::path ArtifactDir() {
  std::filesystem::path dir;
  // A variable set to an empty string counts as unset.
  if (const char* env = std::getenv("ORV_ARTIFACT_DIR"); env != nullptr && *env != '\0')
    dir = env;
  else if (const char* build = std::getenv("ORV_BUILD_DIR"); build != nullptr && *build != '\0')
    dir = std::filesystem::path(build) / "artifacts";
  else
    dir = std::filesystem::temp_directory_path() / "orvane-artifacts";
  // An existing folder is fine; a failure throws.
  std::filesystem::create_directories(dir);
  return dir;
}

// Offscreen the widget draws itself; on a display (Xvfb) the picture is taken
// from the screen once the window is exposed there.
QImage Grab(QWidget& widget) {
  if (TApplicationScope::Offscreen()) return widget.grab().toImage();
  QWindow* window = widget.windowHandle();
  QElapsedTimer waited;
  waited.start();
  // A window not exposed within 3 seconds is grabbed anyway.
  while (window != nullptr && !window->isExposed() && waited.elapsed() < 3000) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  }
  // Exposure can come before painting, so pending events get ten more rounds of at most 20 ms.
  for (int i = 0; i < 10; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  QScreen* screen = widget.screen();
  return screen->grabWindow(widget.winId()).toImage();
}

QImage ShownPixels(QWidget& window) {
  QScreen* screen = window.screen();
  if (screen == nullptr) return {};
  return screen->grabWindow(window.winId()).toImage();
}

std::string ArtifactName(const std::string& name) {
  if (TApplicationScope::Offscreen()) return name;
  const size_t dot = name.rfind('.');
  // Splits at the last dot: "a.b.png" becomes "a.b-xvfb.png".
  return dot == std::string::npos ? name + "-xvfb" : name.substr(0, dot) + "-xvfb" + name.substr(dot);
}

}  // namespace orv::test
