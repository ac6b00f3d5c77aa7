// orvane-components [--demo-dir DIR] [--ui-code-page CP] [--screenshot FILE.png]
//                   [--message-screenshot FILE.png]
//
// Shows the demonstration form of the component library. The labelled edits
// are bound to the demo company of `batchhost demo` in DIR (written there when
// missing; a new temporary folder when no DIR is given). --ui-code-page 950
// shows the form converted to Big5 (a client profile naming that UI code
// page). Message boxes (a value that cannot be written back, the components'
// own) are shown as boxes on the display. With --screenshot the form is
// shown, captured from the screen into FILE.png, and the program ends; with
// --message-screenshot also a write-back error's message box, captured and
// answered.
#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QScreen>
#include <QTimer>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <string>

#include "components/demo/DemoForm.h"
#include "host/Demo.h"
#include "orvane/platform/Environment.h"
#include "ui/QtMessageBox.h"

namespace fs = std::filesystem;

namespace {

int Usage() {
  std::cerr << "usage: orvane-components [--demo-dir DIR] [--ui-code-page CP] [--screenshot FILE.png]"
               " [--message-screenshot FILE.png]\n";
  return 2;
}

// A client installation beside the demo's server one: the client profile
// names the UI code page, the registry file the client folder.
void WriteClientProfile(const fs::path& dir, const std::string& codePage) {
  std::ofstream(dir / "OrvaneC.ini", std::ios::binary) << "[CodePage]\r\nUICodePage=" << codePage << "\r\n";
  const fs::path registry = dir / "registry.reg";
  std::ifstream in(registry, std::ios::binary);
  std::stringstream content;
  content << in.rdbuf();
  in.close();
  std::string text = content.str();
  if (text.find("\"ClientPath\"") != std::string::npos) return;
  const std::string key = "[HKEY_LOCAL_MACHINE\\Software\\QZR\\Orvane]\r\n";
  const size_t at = text.find(key);
  if (at == std::string::npos) throw std::runtime_error("the demo registry file has no installation key");
  std::string path;
  for (char c : dir.string()) {
    if (c == '\\' || c == '"') path += '\\';
    path += c;
  }
  text.insert(at + key.size(), "\"ClientPath\"=\"" + path + "\"\r\n");
  std::ofstream(registry, std::ios::binary) << text;
}

// Grabs what the screen shows of a window; the widget's own rendering where
// the platform has no screen image.
bool SaveScreenshot(QWidget& window, const std::string& file) {
  QPixmap picture = window.screen() ? window.screen()->grabWindow(window.winId()) : QPixmap();
  if (picture.isNull()) picture = window.grab();
  if (picture.save(QString::fromStdString(file), "PNG")) return true;
  std::cerr << "orvane-components: cannot write " << file << "\n";
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  fs::path dir;
  std::string screenshot;
  std::string messageScreenshot;
  std::string uiCodePage;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--demo-dir" && i + 1 < argc)
      dir = argv[++i];
    else if (arg == "--screenshot" && i + 1 < argc)
      screenshot = argv[++i];
    else if (arg == "--message-screenshot" && i + 1 < argc)
      messageScreenshot = argv[++i];
    else if (arg == "--ui-code-page" && i + 1 < argc)
      uiCodePage = argv[++i];
    else
      return Usage();
  }
  if (!messageScreenshot.empty() && screenshot.empty()) return Usage();
  if (!uiCodePage.empty() && uiCodePage != "936" && uiCodePage != "950" && uiCodePage != "437") return Usage();
  if (dir.empty()) {
    dir = fs::temp_directory_path() / ("orvane-components-" + std::to_string(::getpid()));
  }
  try {
    fs::create_directories(dir);
    orv::host::DemoOptions options;
    options.dir = fs::absolute(dir);
    options.receipts = 4;
    orv::host::WriteDemoInstallation(options);
    if (!uiCodePage.empty()) WriteClientProfile(options.dir, uiCodePage);
    orv::SetEnvironmentValue("ORVANE_REGISTRY", (options.dir / "registry.reg").string());
  } catch (const std::exception& e) {
    std::cerr << "orvane-components: cannot write the demo company in " << dir.string() << ": " << e.what() << "\n";
    return 2;
  }

  QApplication app(argc, argv);
  // Write-back errors and the components' own messages appear as boxes.
  orv::TQtMessageBoxScope messageBoxes;
  try {
    orv::components::demo::TfrmComponentsDemo form(fs::absolute(dir) / "data");
    // The base form centres itself at its design size; the demo is larger.
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
      QRect frame = form.geometry();
      frame.moveCenter(screen->availableGeometry().center());
      form.move(std::max(0, frame.left()), std::max(0, frame.top()));
    }
    form.ConvertForm();  // GB to Big5 when the UI code page asks for it
    form.show();
    if (screenshot.empty()) return app.exec();

    int result = 1;
    // The picture shows a request on its way: the begin button of the date range asks the form for a window.
    QTimer::singleShot(200, &form, [&] {
      if (auto* panel = form.findChild<QWidget*>("spnDate"))
        if (auto* button = panel->findChild<QAbstractButton*>("BeginButton")) button->click();
    });
    QTimer::singleShot(500, &form, [&] {
      result = SaveScreenshot(form, screenshot) ? 0 : 1;
      if (messageScreenshot.empty() || result != 0) {
        app.quit();
        return;
      }
      // A vendor name with a character the system code page lacks cannot be
      // written back: the edit's error comes up as a message box, which is
      // captured and answered once it is on the screen.
      auto* poll = new QTimer(&form);
      poll->setInterval(100);
      int waited = 0;
      QObject::connect(poll, &QTimer::timeout, &form, [&, poll, waited]() mutable {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr || !box->isVisible()) {
          if (++waited > 50) {
            std::cerr << "orvane-components: no message box came up\n";
            result = 1;
            poll->stop();
            app.quit();
          }
          return;
        }
        if (++waited < 5) return;  // let it be drawn
        poll->stop();
        if (!SaveScreenshot(*box, messageScreenshot)) result = 1;
        if (QAbstractButton* ok = box->buttons().value(0)) ok->click();
        QTimer::singleShot(100, &app, [&] { app.quit(); });
      });
      poll->start();
      if (auto* name = form.findChild<QLineEdit*>("edtVendorName")) {
        name->setFocus();
        name->setText(name->text() + QString::fromUtf8("한"));
        name->setModified(true);
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QCoreApplication::sendEvent(name, &enter);  // runs the box's own event loop
      }
    });
    app.exec();
    return result;
  } catch (const std::exception& e) {
    std::cerr << "orvane-components: " << e.what() << "\n";
    return 1;
  }
}
