#include "orvane/ui/Application.h"

#include <QApplication>
#include <QGuiApplication>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "orvane/platform/Console.h"
#include "orvane/platform/Library.h"
#include "orvane/platform/MessageBox.h"
#include "ui/QtMessageBox.h"

namespace orv {

namespace {

bool EnvSet(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0';
}

// Qt's notes about its environment (a missing runtime folder, fonts
// substituted) are not the run's business; its warnings about our own use
// of it go on to the previous handler.
QtMessageHandler previousHandler = nullptr;

void FilterQtMessages(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (type == QtDebugMsg || type == QtInfoMsg) return;
  if (message.startsWith("QStandardPaths:") || message.contains("XDG_RUNTIME_DIR")) return;
  if (context.category != nullptr && std::strncmp(context.category, "qt.qpa.", 7) == 0 && type == QtWarningMsg) return;
#ifdef _WIN32
  // Qt's own handler writes to the debugger when standard error is no console
  // (a pipe, the batch server's log file): the warning would be lost.
  const bool toStderr = !IsTerminal(StderrDescriptor());
#else
  const bool toStderr = false;
#endif
  if (previousHandler != nullptr && !toStderr) {
    previousHandler(type, context, message);
    return;
  }
  // Qt's own output, as its default handler writes it.
  std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
  std::fflush(stderr);
}

}  // namespace

void PinQtLibraries() {
  static const bool pinned = [] {
    PinLibraryOfAddress(reinterpret_cast<const void*>(&qVersion));
    PinLibraryOfAddress(reinterpret_cast<const void*>(&QGuiApplication::platformName));
    PinLibraryOfAddress(reinterpret_cast<const void*>(&QApplication::style));
    return true;
  }();
  (void)pinned;
}

bool TApplicationScope::HasDisplay() {
  return InteractiveDesktop() ||
         (EnvSet("QT_QPA_PLATFORM") && std::strcmp(std::getenv("QT_QPA_PLATFORM"), "offscreen") != 0 &&
          std::strcmp(std::getenv("QT_QPA_PLATFORM"), "minimal") != 0);
}

bool TApplicationScope::Offscreen() {
  const QString platform = QGuiApplication::platformName();
  return platform == "offscreen" || platform == "minimal";
}

TApplicationScope::TApplicationScope() {
  PinQtLibraries();
  if (QCoreApplication::instance() != nullptr) {
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr)
      throw EApplicationError("The process's Qt application cannot show widgets");
    messages_ = std::make_unique<TQtMessageBoxScope>();
    return;
  }
  args_[0] = "orvane";
  argc_ = 1;
  if (!EnvSet("QT_QPA_PLATFORM")) {
    // The display the environment names, and offscreen when it cannot be
    // reached (a server's stale DISPLAY must not end the run).
    std::string platforms;
#ifdef _WIN32
    // A service's desktop is seen by no one.
    if (InteractiveDesktop()) platforms += "windows;";
#else
    if (EnvSet("WAYLAND_DISPLAY")) platforms += "wayland;";
    if (EnvSet("DISPLAY")) platforms += "xcb;";
#endif
    args_[1] = "-platform";
    args_[2] = platforms + "offscreen";
    argc_ = 3;
  }
  for (int i = 0; i < argc_; ++i) argv_[i] = args_[i].data();
  argv_[argc_] = nullptr;

  const char* current = std::setlocale(LC_ALL, nullptr);
  const std::string locale = current != nullptr ? current : "C";
  previousHandler = qInstallMessageHandler(FilterQtMessages);
  app_ = std::make_unique<QApplication>(argc_, argv_);
  std::setlocale(LC_ALL, locale.c_str());
  messages_ = std::make_unique<TQtMessageBoxScope>();
}

TApplicationScope::~TApplicationScope() {
  messages_.reset();
  if (!app_) return;
  app_.reset();
  qInstallMessageHandler(previousHandler);
  previousHandler = nullptr;
}

}  // namespace orv
