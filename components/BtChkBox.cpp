/*
 * Runs a three-state check box whose state selects one of three bitmaps and that bitmap's image
 * count. Mouse release and the space key go through Click, which toggles, raises OnClick and may
 * take the focus, while the caption's accelerator only focuses and toggles. Setters store a value
 * and ask for a repaint, so drawing happens in paintEvent from the stored fields. CaptionRect
 * supplies the geometry for both the text and the focus frame, and it depends on the current
 * state's bitmap width.
 */
#include "components/BtChkBox.h"

#include <QKeyEvent>
#include <QKeySequence>
#include <QMouseEvent>
#include <QPainter>
#include <QShortcutEvent>
#include <algorithm>
#include <array>

#include "components/Glyph.h"
#include "orvane/ui/Glyphs.h"

namespace orv::components {
namespace {

// The built-in bitmaps as character pictures, 19 x 14: a sunken box with the
// mark of the state; the bottom row is the transparent background.
//   . background  k black  d grey  s silver  w white
constexpr std::array<const char*, 14> kUnchecked = {
    ".ddddddddddddw.....", ".dkkkkkkkkkksw.....", ".dkwwwwwwwwwsw.....", ".dkwwwwwwwwwsw.....", ".dkwwwwwwwwwsw.....",
    ".dkwwwwwwwwwsw.....", ".dkwwwwwwwwwsw.....", ".dkwwwwwwwwwsw.....", ".dkwwwwwwwwwsw.....", ".dkwwwwwwwwwsw.....",
    ".dkwwwwwwwwwsw.....", ".dkssssssssssw.....", ".wwwwwwwwwwwww.....", "..................."};
// The check mark inside the 9 x 9 interior of the box (x 3..11, y 2..10).
constexpr std::array<const char*, 9> kMark = {".........", ".......x.", "......xx.", ".x...xxx.", ".xx.xxx..",
                                              ".xxxxx...", "..xxx....", "...x.....", "........."};

// Each colour returned here must also stand in DrawBox's colour table, because the pixel index is
// found by searching that table for the exact value.
QRgb ArtColour(char letter) {
  switch (letter) {
    case 'k': return qRgb(0, 0, 0);
    case 'd': return qRgb(128, 128, 128);
    case 's': return qRgb(192, 192, 192);
    case 'w': return qRgb(255, 255, 255);
    default: return qRgb(255, 0, 255);  // the background
  }
}

// The 16-colour form of a built-in bitmap: interior colour and mark colour
// (0 for no mark).
QImage DrawBox(char interior, char mark) {
  QImage image(19, 14, QImage::Format_Indexed8);
  QList<QRgb> table = {qRgb(0, 0, 0),       qRgb(128, 0, 0),   qRgb(0, 128, 0),   qRgb(128, 128, 0),
                       qRgb(0, 0, 128),     qRgb(128, 0, 128), qRgb(0, 128, 128), qRgb(128, 128, 128),
                       qRgb(192, 192, 192), qRgb(255, 0, 0),   qRgb(0, 255, 0),   qRgb(255, 255, 0),
                       qRgb(0, 0, 255),     qRgb(255, 0, 255), qRgb(0, 255, 255), qRgb(255, 255, 255)};
  image.setColorTable(table);
  // Turns a picture letter into a palette position: 'k' gives 0, 'd' 7, 's' 8, 'w' 15 and the
  // background 13.
  auto index = [&table](char letter) { return static_cast<uint>(table.indexOf(ArtColour(letter))); };
  for (int y = 0; y < 14; ++y) {
    for (int x = 0; x < 19; ++x) {
      char letter = kUnchecked[y][x];
      // Only white pixels of the 9 x 9 interior are recoloured, so the white right and bottom
      // edges of the frame (x 13 and y 12) keep their colour in every state.
      if (letter == 'w' && y >= 2 && y <= 10 && x >= 3 && x <= 11) {
        letter = interior;
        // The mark picture is offset by the interior's corner: the 'x' at row 1, column 7 of kMark
        // lands on pixel (10, 3).
        if (mark != 0 && kMark[y - 2][x - 3] == 'x') letter = mark;
      }
      image.setPixel(x, y, index(letter));
    }
  }
  return image;
}

// The enum values double as indexes into glyphs_ and numGlyphs_, so their order must match those
// arrays.
int StateIndex(TBitCheckBox::TCheckBoxState state) { return static_cast<int>(state); }

}  // namespace

TBitCheckBox::TBitCheckBox(QWidget* parent) : QWidget(parent), font_(std::make_unique<TFont>()) {
  font_->Bind(this);
  resize(97, 17);
  setFocusPolicy(Qt::StrongFocus);
  // All three bitmaps are filled here because CaptionRect and paintEvent read the one of the
  // current state without waiting for a glyph to be assigned.
  for (auto state : {TCheckBoxState::cbUnchecked, TCheckBoxState::cbChecked, TCheckBoxState::cbGrayed})
    glyphs_[StateIndex(state)] = BuiltInGlyph(state);
}

QImage TBitCheckBox::BuiltInGlyph(TCheckBoxState state) {
  switch (state) {
    case TCheckBoxState::cbChecked: return DrawBox('w', 'k');
    case TCheckBoxState::cbGrayed: return DrawBox('s', 'd');
    default: return DrawBox('w', 0);
  }
}

// Does not raise OnClick; that happens in Click alone, so code can set the state without
// triggering the handler.
void TBitCheckBox::SetState(TCheckBoxState state) {
  if (state == state_) return;
  state_ = state;
  update();
}

// Clamping comes before the cast because the state later indexes three-element arrays: 7 becomes 2
// (grayed) and -1 becomes 0 (unchecked).
void TBitCheckBox::SetStateNumber(int state) { SetState(static_cast<TCheckBoxState>(std::clamp(state, 0, 2))); }

void TBitCheckBox::SetChecked(bool checked) {
  SetState(checked ? TCheckBoxState::cbChecked : TCheckBoxState::cbUnchecked);
}

void TBitCheckBox::SetAlignment(TLeftRight alignment) {
  alignment_ = alignment;
  update();
}

void TBitCheckBox::SetAlignmentNumber(int alignment) {
  SetAlignment(alignment == 0 ? TLeftRight::taLeftJustify : TLeftRight::taRightJustify);
}

void TBitCheckBox::SetGlyph(TCheckBoxState state, const QImage& glyph) {
  const int i = StateIndex(state);
  glyphs_[i] = glyph.isNull() ? BuiltInGlyph(state) : glyph.copy();
  const QImage& now = glyphs_[i];
  // A bitmap whose width is a whole multiple of its height is taken as a strip of square images:
  // 32 x 16 sets the count to 2, and 48 x 16 gives 3, which SetNumGlyphs limits to 2. For other
  // shapes, such as 20 x 14, the count is left alone.
  if (now.height() > 0 && now.width() % now.height() == 0) SetNumGlyphs(state, now.width() / now.height());
  update();
}

void TBitCheckBox::SetNumGlyphs(TCheckBoxState state, int count) {
  // The lower limit of 1 matters because CaptionRect divides the bitmap width by this count.
  numGlyphs_[StateIndex(state)] = std::clamp(count, 1, 2);
  update();
}

void TBitCheckBox::SetCaption(const QString& caption) {
  caption_ = caption;
  UpdateMnemonic();
  update();
}

// The palette is asked on each call, so a control without a colour of its own follows palette
// changes; setting an invalid colour returns it to that behaviour.
QColor TBitCheckBox::Color() const { return color_.isValid() ? color_ : palette().color(QPalette::Button); }

void TBitCheckBox::SetColor(const QColor& color) {
  color_ = color;
  update();
}

// With ParentCtl3D the look follows a parent that has one; a parent without it counts as 3-D.
bool TBitCheckBox::Ctl3D() const {
  if (parentCtl3D_ && parentWidget() != nullptr) {
    const QVariant parent3D = parentWidget()->property("Ctl3D");
    if (parent3D.isValid()) return parent3D.toBool();
    return true;
  }
  return ctl3D_;
}

void TBitCheckBox::SetCtl3D(bool on) {
  ctl3D_ = on;
  // The control's own setting is ignored while it follows a parent, so assigning it also ends the
  // following.
  parentCtl3D_ = false;
  update();
}

void TBitCheckBox::SetParentCtl3D(bool on) {
  parentCtl3D_ = on;
  update();
}

void TBitCheckBox::Toggle() {
  switch (state_) {
    case TCheckBoxState::cbUnchecked:
      SetState(allowGrayed_ ? TCheckBoxState::cbGrayed : TCheckBoxState::cbChecked);
      break;
    case TCheckBoxState::cbChecked: SetState(TCheckBoxState::cbUnchecked); break;
    case TCheckBoxState::cbGrayed: SetState(TCheckBoxState::cbChecked); break;
  }
}

// The handler runs after the toggle and therefore sees the new state. Visibility and enabling are
// tested after it, since the handler may have changed them.
void TBitCheckBox::Click() {
  Toggle();
  if (OnClick) OnClick(this);
  if (isVisible() && isEnabled() && focusPolicy() != Qt::NoFocus) setFocus(Qt::MouseFocusReason);
}

QRect TBitCheckBox::CaptionRect() const {
  const QImage& glyph = glyphs_[StateIndex(state_)];
  // A strip takes only the width of one image: 32 pixels with a count of 2 leaves 16.
  const int imageWidth = glyph.width() / numGlyphs_[StateIndex(state_)];
  const QFontMetrics metrics(font());
  int textWidth = metrics.horizontalAdvance(caption_);
  // One ampersand marks the accelerator and is not drawn, so its width is taken off.
  if (caption_.contains(QLatin1Char('&'))) textWidth -= metrics.horizontalAdvance(QLatin1Char('&'));
  const int textHeight = metrics.height();
  // Right-justified text starts four pixels after the image, at x 23 for the built-in 19-pixel
  // bitmap. Otherwise it starts at 1, which leaves a column for the focus frame.
  const int left = alignment_ == TLeftRight::taRightJustify ? imageWidth + 4 : 1;
  // With a control height of 17 and a text height of 13, the top is (17 - 13) / 2 - 2 = 0 and the
  // height 16.
  const QRect caption(left, (height() - textHeight) / 2 - 2, textWidth, textHeight + 3);
  return caption.intersected(rect());
}

void TBitCheckBox::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), Color());
  const int i = StateIndex(state_);
  const QImage& glyph = glyphs_[i];
  const int count = numGlyphs_[i];

  const QRect caption = CaptionRect();
  constexpr int kTextFlags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextShowMnemonic;
  painter.setFont(font());
  if (isEnabled()) {
    painter.setPen(palette().color(QPalette::Active, QPalette::WindowText));
    painter.drawText(caption, kTextFlags, caption_);
  } else {
    if (Ctl3D()) {
      // The light copy, one pixel down and right, must be drawn first so that the disabled text
      // lies over it and looks engraved.
      painter.setPen(palette().color(QPalette::Active, QPalette::Light));
      painter.drawText(caption.translated(1, 1), kTextFlags, caption_);
    }
    painter.setPen(palette().color(QPalette::Disabled, QPalette::WindowText));
    painter.drawText(caption, kTextFlags, caption_);
  }

  if (hasFocus()) {
    // A dotted frame one pixel outside the caption, where that stays inside the control.
    const QRect frame = caption.adjusted(-1, -1, 1, 1).intersected(rect());
    painter.setPen(palette().color(QPalette::Active, QPalette::WindowText));
    // Points are set where x + y is even, so the dots continue evenly round the corners. The
    // horizontal runs include the corners, which is why the vertical ones leave out both ends.
    for (int x = frame.left(); x <= frame.right(); ++x) {
      if ((x + frame.top()) % 2 == 0) painter.drawPoint(x, frame.top());
      if ((x + frame.bottom()) % 2 == 0) painter.drawPoint(x, frame.bottom());
    }
    for (int y = frame.top() + 1; y < frame.bottom(); ++y) {
      if ((frame.left() + y) % 2 == 0) painter.drawPoint(frame.left(), y);
      if ((frame.right() + y) % 2 == 0) painter.drawPoint(frame.right(), y);
    }
  }

  if (glyph.isNull()) return;
  // The second image is used only for a disabled control whose strip has two; otherwise the first
  // one serves.
  const int index = (!isEnabled() && count == 2) ? 1 : 0;
  const QImage image = StripImage(glyph, index, count);
  // The image sits opposite the caption: at the left edge for right-justified text, else flush
  // right, at x 78 for a 97-pixel control and a 19-pixel image.
  const int x = alignment_ == TLeftRight::taRightJustify ? 0 : width() - image.width();
  const int y = (height() - glyph.height()) / 2;
  // The transparent colour is taken from the whole strip, not from the image cut out of it, so
  // both images of a strip use the same one.
  painter.drawPixmap(x, y, WithoutColour(image, GlyphTransparentColor(glyph)));
}

void TBitCheckBox::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) pressed_ = true;
  QWidget::mousePressEvent(event);
}

void TBitCheckBox::mouseReleaseEvent(QMouseEvent* event) {
  // A click needs a left press that began on this control and a release still inside it, so
  // dragging off cancels it.
  const bool click = pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
  // Cleared on the release of any button, and before Click, so a handler that processes events
  // does not find a press still pending.
  pressed_ = false;
  if (click) Click();
  QWidget::mouseReleaseEvent(event);
}

void TBitCheckBox::keyPressEvent(QKeyEvent* event) {
  // The press is only consumed here; the click follows in keyReleaseEvent. Auto-repeats are left
  // to the base class in both, so holding the key down gives one click.
  if (event->key() == Qt::Key_Space && !event->isAutoRepeat()) {
    event->accept();
    return;
  }
  QWidget::keyPressEvent(event);
}

// The space key clicks, as on the platform's buttons: when it is let go.
void TBitCheckBox::keyReleaseEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Space && !event->isAutoRepeat()) {
    Click();
    event->accept();
    return;
  }
  QWidget::keyReleaseEvent(event);
}

void TBitCheckBox::changeEvent(QEvent* event) {
  switch (event->type()) {
    case QEvent::EnabledChange:
    case QEvent::FontChange:
    case QEvent::PaletteChange:
    case QEvent::StyleChange:
    // A new parent can change the result of Ctl3D, and a new font moves CaptionRect, so these
    // changes need a repaint too.
    case QEvent::ParentChange: update(); break;
    default: break;
  }
  QWidget::changeEvent(event);
}

void TBitCheckBox::focusInEvent(QFocusEvent* event) {
  // The focus frame is part of paintEvent, so gaining or losing the focus has to repaint.
  update();
  QWidget::focusInEvent(event);
}

void TBitCheckBox::focusOutEvent(QFocusEvent* event) {
  update();
  QWidget::focusOutEvent(event);
}

// The caption's accelerator focuses the control and toggles it, without a click event.
bool TBitCheckBox::event(QEvent* event) {
  if (event->type() == QEvent::Shortcut && static_cast<QShortcutEvent*>(event)->shortcutId() == shortcutId_) {
    if (focusPolicy() != Qt::NoFocus) setFocus(Qt::ShortcutFocusReason);
    // The state changes only if the focus was really obtained, so a control that refuses it is not
    // toggled.
    if (hasFocus()) Toggle();
    return true;
  }
  return QWidget::event(event);
}

void TBitCheckBox::UpdateMnemonic() {
  // The old accelerator is released before the new one is grabbed, so the control holds at most
  // one. "&Print" grabs Alt+P; a caption without a mnemonic leaves the id at 0.
  if (shortcutId_ != 0) releaseShortcut(shortcutId_);
  shortcutId_ = 0;
  const QKeySequence key = QKeySequence::mnemonic(caption_);
  if (!key.isEmpty()) shortcutId_ = grabShortcut(key);
}

}  // namespace orv::components
