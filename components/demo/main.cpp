// orvane-components [--demo-dir DIR] [--screenshot FILE.png]
//
// Shows the demonstration form of the component library. The labelled edits
// are bound to the demo company of `batchhost demo` in DIR (written there when
// missing; a new temporary folder when no DIR is given). With --screenshot the
// form is shown, captured from the screen into FILE.png, and the program ends.
#include <QAbstractButton>
#include <QApplication>
#include <QScreen>
#include <QTimer>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>

#include "components/demo/DemoForm.h"
#include "host/Demo.h"

namespace fs = std::filesystem;

namespace {

int Usage() {
  std::cerr << "usage: orvane-components [--demo-dir DIR] [--screenshot FILE.png]\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  fs::path dir;
  std::string screenshot;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--demo-dir" && i + 1 < argc)
      dir = argv[++i];
    else if (arg == "--screenshot" && i + 1 < argc)
      screenshot = argv[++i];
    else
      return Usage();
  }
  if (dir.empty()) {
    dir = fs::temp_directory_path() / ("orvane-components-" + std::to_string(::getpid()));
  }
  try {
    fs::create_directories(dir);
    orv::host::DemoOptions options;
    options.dir = fs::absolute(dir);
    options.receipts = 4;
    orv::host::WriteDemoInstallation(options);
    setenv("ORVANE_REGISTRY", (options.dir / "registry.reg").c_str(), 1);
  } catch (const std::exception& e) {
    std::cerr << "orvane-components: cannot write the demo company in " << dir.string() << ": " << e.what() << "\n";
    return 2;
  }

  QApplication app(argc, argv);
  try {
    orv::components::demo::TfrmComponentsDemo form(fs::absolute(dir) / "data");
    // The base form centres itself at its design size; the demo is larger.
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
      QRect frame = form.geometry();
      frame.moveCenter(screen->availableGeometry().center());
      form.move(std::max(0, frame.left()), std::max(0, frame.top()));
    }
    form.show();
    if (screenshot.empty()) return app.exec();

    int result = 1;
    // The picture shows a request on its way: the begin button of the date range asks the form for a window.
    QTimer::singleShot(200, &form, [&] {
      if (auto* panel = form.findChild<QWidget*>("spnDate"))
        if (auto* button = panel->findChild<QAbstractButton*>("BeginButton")) button->click();
    });
    QTimer::singleShot(500, &form, [&] {
      // What the screen shows of the window; the widget's own rendering where the platform has no screen image.
      QPixmap picture = form.screen() ? form.screen()->grabWindow(form.winId()) : QPixmap();
      if (picture.isNull()) picture = form.grab();
      result = picture.save(QString::fromStdString(screenshot), "PNG") ? 0 : 1;
      if (result != 0) std::cerr << "orvane-components: cannot write " << screenshot << "\n";
      app.quit();
    });
    app.exec();
    return result;
  } catch (const std::exception& e) {
    std::cerr << "orvane-components: " << e.what() << "\n";
    return 1;
  }
}
