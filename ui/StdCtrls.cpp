/*
 * Widgets and a string list that carry the properties the forms set, built on Qt's own classes.
 * The setters store a value and then update the Qt side: a repaint, a new size, a palette or an
 * icon. Each control binds its own font object to itself, and the label and the gauge also listen
 * for its changes. The string list reports changes through a signal, and both glyph buttons share
 * one function that cuts their icon from an image strip.
 */
#include "orvane/ui/StdCtrls.h"

#include <QBitmap>
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <algorithm>

namespace orv {

// --- TStrings ---------------------------------------------------------------

void TStrings::Put(int index, const QString& line) {
  // An index out of range is ignored without a signal; the list does not grow.
  if (index < 0 || index >= Count()) return;
  lines_[index] = line;
  emit Changed();
}

void TStrings::Add(const QString& line) {
  lines_.append(line);
  emit Changed();
}

void TStrings::Clear() {
  if (lines_.isEmpty()) return;
  lines_.clear();
  emit Changed();
}

QString TStrings::Text() const {
  QString text;
  // The last line gets a break too, so SetText restores the same lines, an empty last one
  // included, as long as no line holds a break itself.
  for (const QString& line : lines_) text += line + "\r\n";
  return text;
}

// Lines end at CR LF, LF or CR; a final line break adds no empty line.
void TStrings::SetText(const QString& text) {
  QStringList lines;
  QString current;
  // True while characters have been read since the last break. "a\n\n" gives "a" and an empty
  // line, and the final break adds nothing more.
  bool pending = false;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (c == '\r' || c == '\n') {
      lines.append(current);
      current.clear();
      pending = false;
      // Skips the LF of a CR LF pair, which would otherwise count as a second, empty line.
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      current += c;
      pending = true;
    }
  }
  if (pending) lines.append(current);
  // The lines are gathered first, so listeners get one signal for the whole text.
  Assign(lines);
}

void TStrings::Assign(const QStringList& lines) {
  lines_ = lines;
  emit Changed();
}

// --- TLabel -----------------------------------------------------------------

TLabel::TLabel(QWidget* owner) : QLabel(owner), font_(std::make_unique<TFont>()) {
  font_->Bind(this);
  connect(font_.get(), &TFont::Changed, this, [this] {
    if (autoSize_) adjustSize();
  });
  // A label paints its own background, so that it can sit across a frame's
  // edge like a group caption; in its parent's colour unless it has its own.
  setAutoFillBackground(true);
}

void TLabel::SetCaption(const QString& caption) {
  setText(caption);
  if (autoSize_) adjustSize();
}

void TLabel::SetAutoSize(bool on) {
  autoSize_ = on;
  if (on) adjustSize();
}

TColor TLabel::Color() const {
  // The parent's colour is read by property name, so a parent without a "Color" property leaves
  // the label with its own.
  if (parentColor_ && parent() != nullptr) {
    const QVariant inherited = parent()->property("Color");
    if (inherited.isValid()) return static_cast<TColor>(inherited.toInt());
  }
  return color_;
}

void TLabel::SetColor(TColor color) {
  color_ = color;
  // Giving a label a colour ends its tie to the parent's.
  parentColor_ = false;
  QPalette p = palette();
  p.setColor(QPalette::Window, ColorToQColor(color));
  setPalette(p);
}

// Back to the parent's colour: the window role is no longer the label's own,
// so Qt hands it down from the parent again (now and on later changes).
void TLabel::SetParentColor(bool on) {
  parentColor_ = on;
  if (!on) {
    // Writes the stored colour into the palette again, as the window role may have been inherited
    // until now.
    SetColor(color_);
    return;
  }
  QPalette p = palette();
  QPalette::ResolveMask mask = p.resolveMask();
  // The mask has one bit per role in each colour group, and only the window bits are cleared, so
  // other roles set on the label stay. The shift passes 32 bits, hence the cast to the mask's own
  // type.
  for (int group = 0; group < QPalette::NColorGroups; ++group)
    mask &= ~(QPalette::ResolveMask(1) << (group * QPalette::NColorRoles + QPalette::Window));
  p.setResolveMask(mask);
  setPalette(p);
}

// --- TBevel -----------------------------------------------------------------

TBevel::TBevel(QWidget* owner) : QFrame(owner) {}

// The platform's lowered box: shadow on the outer top-left and the inner
// bottom-right, highlight on the other two.
void TBevel::paintEvent(QPaintEvent*) {
  QPainter p(this);
  // A one-pixel pen draws one pixel beyond a rectangle's width. In a bevel 10 wide the shadow box
  // covers columns 0 to 8 and the highlight box 1 to 9, so both stay inside.
  const QRect r = rect().adjusted(0, 0, -1, -1);
  const QColor shadow = ColorToQColor(clBtnShadow);
  const QColor light = ColorToQColor(clBtnHighlight);
  p.setPen(shadow);
  p.drawRect(r.adjusted(0, 0, -1, -1));
  p.setPen(light);
  p.drawRect(r.adjusted(1, 1, 0, 0));
}

// --- TGauge -----------------------------------------------------------------

TGauge::TGauge(QWidget* owner) : QWidget(owner), font_(std::make_unique<TFont>()) {
  font_->Bind(this);
  connect(font_.get(), &TFont::Changed, this, [this] { update(); });
}

// std::clamp needs an upper bound not below the lower one. With a minimum of 10 and a maximum of
// 5, every value becomes 10.
int TGauge::Clamped(int value) const { return std::clamp(value, minValue_, std::max(minValue_, maxValue_)); }

void TGauge::SetMinValue(int value) {
  minValue_ = value;
  // A new bound can move the position, so set the progress after both bounds, as
  // TfrmStatus::ShowStatus does.
  progress_ = Clamped(progress_);
  update();
}

void TGauge::SetMaxValue(int value) {
  maxValue_ = value;
  progress_ = Clamped(progress_);
  update();
}

void TGauge::SetProgress(int value) {
  const int clamped = Clamped(value);
  // Saves a repaint when nothing moves, such as steps past the maximum.
  if (clamped == progress_) return;
  progress_ = clamped;
  update();
}

int TGauge::PercentDone() const {
  // The distance between two ints can exceed an int, and so can the product with 100 below.
  const long long span = static_cast<long long>(maxValue_) - minValue_;
  if (span <= 0) return 0;
  return static_cast<int>((static_cast<long long>(progress_) - minValue_) * 100 / span);
}

void TGauge::SetForeColor(TColor color) {
  foreColor_ = color;
  update();
}

void TGauge::SetBackColor(TColor color) {
  backColor_ = color;
  update();
}

void TGauge::SetShowText(bool on) {
  showText_ = on;
  update();
}

// The bar in the fore colour over the back colour, the percentage centred:
// in the font's colour over the back colour, in the back colour over the bar.
void TGauge::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QRect all = rect();
  p.fillRect(all, ColorToQColor(backColor_));
  // Follows the truncated percentage, so bar and text agree: 389 pixels at 50% fill 194.
  const int filled = all.width() * PercentDone() / 100;
  const QRect bar(all.left(), all.top(), filled, all.height());
  p.fillRect(bar, ColorToQColor(foreColor_));
  if (showText_) {
    const QString text = QString::number(PercentDone()) + "%";
    p.setFont(font_->ToQFont());
    p.setPen(ColorToQColor(font_->Color()));
    // The text is drawn twice at the same place, each time clipped to one side of the bar's edge,
    // so a digit across the edge changes colour there.
    p.setClipRect(QRect(bar.right() + 1, all.top(), all.width() - filled, all.height()));
    p.drawText(all, Qt::AlignCenter, text);
    p.setPen(ColorToQColor(backColor_));
    p.setClipRect(bar);
    p.drawText(all, Qt::AlignCenter, text);
  }
}

// --- glyph buttons ----------------------------------------------------------

QIcon GlyphIcon(const QImage& glyph, int numGlyphs) {
  if (glyph.isNull()) return QIcon();
  // At least 1, because the strip's width is divided by it: a strip 64 wide with 4 images gives 16
  // each.
  const int count = std::max(1, numGlyphs);
  const int w = glyph.width() / count;
  // The bottom-left pixel of the strip names the transparent colour for all its images.
  const QColor transparent(glyph.pixel(0, glyph.height() - 1));
  auto image = [&](int i) {
    QPixmap pixmap = QPixmap::fromImage(glyph.copy(i * w, 0, w, glyph.height()));
    pixmap.setMask(pixmap.createMaskFromColor(transparent, Qt::MaskInColor));
    return pixmap;
  };
  QIcon icon;
  icon.addPixmap(image(0), QIcon::Normal);
  // With a single image Qt derives the disabled look from the normal one.
  if (count >= 2) icon.addPixmap(image(1), QIcon::Disabled);
  return icon;
}

TSpeedButton::TSpeedButton(QWidget* owner) : QToolButton(owner), font_(std::make_unique<TFont>()) {
  font_->Bind(this);
  setAutoRaise(true);
  setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
}

void TSpeedButton::SetGlyph(const QImage& glyph) {
  glyph_ = glyph;
  UpdateIcon();
}

void TSpeedButton::SetNumGlyphs(int count) {
  // The range keeps the count usable as a divisor in UpdateIcon.
  numGlyphs_ = std::clamp(count, 1, 4);
  UpdateIcon();
}

// Runs after either setter, so glyph and count may be set in any order. The icon size is that of
// one image, not of the strip.
void TSpeedButton::UpdateIcon() {
  setIcon(GlyphIcon(glyph_, numGlyphs_));
  if (!glyph_.isNull()) setIconSize(QSize(glyph_.width() / numGlyphs_, glyph_.height()));
}

TBitBtn::TBitBtn(QWidget* owner) : QPushButton(owner), font_(std::make_unique<TFont>()) { font_->Bind(this); }

void TBitBtn::SetGlyph(const QImage& glyph) {
  glyph_ = glyph;
  UpdateIcon();
}

void TBitBtn::SetNumGlyphs(int count) {
  numGlyphs_ = std::clamp(count, 1, 4);
  UpdateIcon();
}

// Same rule as for TSpeedButton: one image's size, and the old size stays when the glyph is null.
void TBitBtn::UpdateIcon() {
  setIcon(GlyphIcon(glyph_, numGlyphs_));
  if (!glyph_.isNull()) setIconSize(QSize(glyph_.width() / numGlyphs_, glyph_.height()));
}

}  // namespace orv
