// The Qt application of a batch run. Widgets need one QApplication in the
// thread that uses them; the host may or may not have made one. A scope
// makes it only when none exists (the offscreen platform when there is no
// display) and removes what it made when it ends. Qt's start-up resets the
// process locale from the environment; the scope puts the previous locale
// back, so number formats never change under the caller. While the scope
// lasts, message boxes that no other answerer takes are shown on the display
// (see QtMessageBox.h).
#pragma once

#include <memory>
#include <stdexcept>
#include <string>

class QApplication;

namespace orv {

class TQtMessageBoxScope;

class EApplicationError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Qt cannot be unloaded and loaded again in one process: its global state
// (and the types a plug-in registered with it) would dangle. A library that
// links Qt calls this when it is loaded; the Qt libraries then stay for the
// life of the process, while the library itself can still be unloaded.
void PinQtLibraries();

class TApplicationScope {
 public:
  TApplicationScope();
  ~TApplicationScope();
  TApplicationScope(const TApplicationScope&) = delete;
  TApplicationScope& operator=(const TApplicationScope&) = delete;

  // True when this scope made the application.
  bool Created() const { return app_ != nullptr; }
  // A display to show windows on (X11 or Wayland named in the environment,
  // or a platform chosen through QT_QPA_PLATFORM).
  static bool HasDisplay();
  // True when the application draws offscreen (no window reaches a screen).
  static bool Offscreen();

 private:
  std::unique_ptr<QApplication> app_;
  std::unique_ptr<TQtMessageBoxScope> messages_;
  int argc_ = 0;
  std::string args_[3];
  char* argv_[4] = {};
};

}  // namespace orv
