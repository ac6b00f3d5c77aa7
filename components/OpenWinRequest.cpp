/*
 * Sends the open-window request as a Qt event to the component that OwnerOf finds for a control.
 */
#include "components/OpenWinRequest.h"

#include <QCoreApplication>
#include <QVariant>

namespace orv::components {

TOpenWinEvent::TOpenWinEvent(QWidget* control) : QEvent(EventType()), control_(control) {}

QEvent::Type TOpenWinEvent::EventType() {
  static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
  return type;
}

QWidget* OwnerOf(QWidget* control) {
  if (control == nullptr) return nullptr;
  // The search starts at the parent, so a component that owns parts gets its own form and not
  // itself.
  for (QWidget* w = control->parentWidget(); w != nullptr; w = w->parentWidget())
    if (w->isWindow() || w->property("OwnsParts").toBool()) return w;
  return nullptr;
}

void SendOpenWinRequest(QWidget* target, QWidget* control) {
  if (target == nullptr) return;
  // sendEvent is synchronous, so the event can live on the stack.
  TOpenWinEvent request(control);
  QCoreApplication::sendEvent(target, &request);
}

}  // namespace orv::components
