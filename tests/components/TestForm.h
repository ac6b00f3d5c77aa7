// A form that records the open-window requests it receives, and helpers to
// show a form as the active window of the offscreen platform.
#pragma once

#include <QApplication>
#include <QPointer>
#include <QTest>
#include <QWidget>
#include <vector>

#include "components/OpenWinRequest.h"

namespace orv::components::testing {

class TRequestForm : public QWidget {
 public:
  struct Request {
    int msg;
    int wParam;
    QPointer<QWidget> control;
  };
  std::vector<Request> requests;

  TRequestForm() { resize(500, 300); }

  // Shows the form as the active window, so that controls can take the focus.
  void ShowActive() {
    show();
    activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(this));
  }

 protected:
  bool event(QEvent* event) override {
    if (event->type() == TOpenWinEvent::EventType()) {
      auto* request = static_cast<TOpenWinEvent*>(event);
      requests.push_back({request->Msg(), request->WParam(), request->LParam()});
      return true;
    }
    return QWidget::event(event);
  }
};

// Delivers posted events (focus and layout changes).
inline void Deliver() { QCoreApplication::processEvents(); }

}  // namespace orv::components::testing
