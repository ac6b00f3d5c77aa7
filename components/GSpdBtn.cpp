#include "components/GSpdBtn.h"

#include <exception>

#include "components/Glyph.h"
#include "orvane/platform/MessageBox.h"
#include "orvane/platform/Text.h"

namespace orv::components {

TGSpeedButton::TGSpeedButton(QWidget* owner) : TSpeedButton(owner) {
  SetFlat(true);
  setFocusPolicy(Qt::NoFocus);  // a speed button never takes the focus
  resize(23, 22);
  connect(this, &QAbstractButton::clicked, this, [this] { Click(); });
}

void TGSpeedButton::Click() {
  if (OnClick) OnClick(this);
}

// The caption shows the number until a glyph is loaded for it, so a number the
// library lacks stays visible on the form instead of leaving a blank button.
void TGSpeedButton::SetGlyphIndex(int index) {
  if (index == glyphIndex_) return;
  try {
    glyphIndex_ = index;
    SetCaption(QString::number(index));
    if (index == 0 || index > MaxGlyphNumber()) {
      SetGlyph(QImage());
      return;
    }
    QImage glyph;
    if (LoadLibraryGlyph(index, glyph)) {
      SetCaption(QString());
      SetNumGlyphs(glyph.width() / glyph.height());
    }
    // A number the library cannot load leaves no image of an earlier number behind.
    SetGlyph(glyph);
  } catch (const std::exception&) {
    MessageBox(SysText("读取 BMP 发生错误"), "Error", MsgButtons::Ok, MsgIcon::Error);
  }
}

}  // namespace orv::components
