#include "components/SpeedButton.h"

#include <QIcon>
#include <algorithm>

#include "components/Glyph.h"

namespace orv::components {

TSpeedButton::TSpeedButton(QWidget* parent) : QToolButton(parent) {
  setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  setFocusPolicy(Qt::NoFocus);  // a speed button never takes the focus
  resize(23, 22);
  connect(this, &QAbstractButton::clicked, this, [this] { Click(); });
}

void TSpeedButton::SetGlyph(const QImage& glyph) {
  glyph_ = glyph;
  UpdateIcon();
}

void TSpeedButton::SetNumGlyphs(int count) {
  numGlyphs_ = std::clamp(count, 1, 4);
  UpdateIcon();
}

void TSpeedButton::Click() {
  if (OnClick) OnClick(this);
}

QSize TSpeedButton::sizeHint() const { return size(); }

// The normal image and, from a strip of two or more, the disabled one; the
// glyph's transparent colour is left out of both.
void TSpeedButton::UpdateIcon() {
  QIcon icon;
  if (!glyph_.isNull()) {
    const QColor transparent = TransparentColour(glyph_);
    const QImage normal = StripImage(glyph_, 0, numGlyphs_);
    icon.addPixmap(WithoutColour(normal, transparent), QIcon::Normal);
    if (numGlyphs_ >= 2)
      icon.addPixmap(WithoutColour(StripImage(glyph_, 1, numGlyphs_), transparent), QIcon::Disabled);
    if (numGlyphs_ >= 4)  // the fourth image shows the button held down
      icon.addPixmap(WithoutColour(StripImage(glyph_, 3, numGlyphs_), transparent), QIcon::Normal, QIcon::On);
    setIconSize(normal.size());
  }
  setIcon(icon);
  update();
}

}  // namespace orv::components
