// TGSpeedButton: a flat speed button whose glyph comes from the glyph resource
// library by number. While the number has no glyph the button shows the number
// as its caption.
#pragma once

#include "components/SpeedButton.h"

namespace orv::components {

class TGSpeedButton : public TSpeedButton {
  Q_OBJECT
  Q_PROPERTY(int GlyphIndex READ GlyphIndex WRITE SetGlyphIndex)
  // Comes from the library, so a form never stores it.
  Q_PROPERTY(QImage Glyph READ Glyph WRITE SetGlyph STORED false)

 public:
  explicit TGSpeedButton(QWidget* parent = nullptr);

  int GlyphIndex() const { return glyphIndex_; }
  void SetGlyphIndex(int index);

 private:
  int glyphIndex_ = 0;
};

}  // namespace orv::components
