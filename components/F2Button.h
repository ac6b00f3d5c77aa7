// TF2Button: a glyph button beside an edit that asks the edit's form to open a
// selection window for it (the open-window request, message 1034).
#pragma once

#include <QPointer>

#include "components/GSpdBtn.h"

namespace orv::components {

class TF2Button : public TGSpeedButton {
  Q_OBJECT
  Q_PROPERTY(bool AutoAlign READ AutoAlign WRITE SetAutoAlign)
  Q_PROPERTY(QWidget* F2Control READ F2Control WRITE SetF2Control)
  Q_PROPERTY(int Gap READ Gap WRITE SetGap)

 public:
  explicit TF2Button(QWidget* parent = nullptr);
  ~TF2Button() override;

  bool AutoAlign() const { return autoAlign_; }
  void SetAutoAlign(bool on);
  QWidget* F2Control() const { return control_; }
  // Refused with a message box when another TF2Button of the same parent
  // already serves the control; null clears the link.
  void SetF2Control(QWidget* control);
  int Gap() const { return gap_; }
  void SetGap(int gap);  // a byte: 0..255

  // Puts the button right of its control, as high and as wide as the control is high.
  void Align();

  // The own click event, then the control takes the focus and the request is sent for it.
  void Click() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool autoAlign_ = true;
  QPointer<QWidget> control_;
  unsigned char gap_ = 2;
};

}  // namespace orv::components
