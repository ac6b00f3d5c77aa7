// TGSpeedButton: a flat speed button whose glyph comes from the glyph resource
// library by number. While the number has no glyph the button shows the number
// as its caption.
#pragma once

#include <functional>

#include "orvane/ui/StdCtrls.h"

namespace orv::components {

class TGSpeedButton : public TSpeedButton {
  Q_OBJECT
  Q_PROPERTY(int GlyphIndex READ GlyphIndex WRITE SetGlyphIndex)
  // Comes from the library, so a form never stores it.
  Q_PROPERTY(QImage Glyph READ Glyph WRITE SetGlyph STORED false)
  Q_PROPERTY(bool Flat READ Flat WRITE SetFlat)

 public:
  explicit TGSpeedButton(QWidget* owner = nullptr);

  int GlyphIndex() const { return glyphIndex_; }
  void SetGlyphIndex(int index);
  bool Flat() const { return autoRaise(); }
  void SetFlat(bool flat) { setAutoRaise(flat); }

  // Fired by Click before anything a derived button does on a click.
  std::function<void(QObject* sender)> OnClick;
  // What a mouse click on the button ends in.
  virtual void Click();

 private:
  int glyphIndex_ = 0;
};

}  // namespace orv::components
