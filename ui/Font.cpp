/*
 * Holds a font's name, charset, height, colour and style and puts them on a bound widget. The
 * setters skip an unchanged value and otherwise end in Apply, which sets the widget's font and
 * text colours and then emits Changed. Before Bind there is no widget to update, but Changed is
 * still emitted.
 */
#include "orvane/ui/Font.h"

#include <QPalette>

#include "orvane/platform/Text.h"

namespace orv {

TFont::TFont() : name_("MS Sans Serif") {}

TFont::TFont(const QString& name, int height, TColor color) : name_(name), height_(height), color_(color) {}

void TFont::SetName(const QString& name) {
  if (name == name_) return;
  name_ = name;
  Apply();
}

void TFont::SetCharset(TFontCharset charset) {
  if (charset == charset_) return;
  charset_ = charset;
  Apply();
}

void TFont::SetHeight(int height) {
  if (height == height_) return;
  height_ = height;
  Apply();
}

int TFont::Size() const { return -height_ * 72 / 96; }

// Rounds to the nearest pixel at 96 per inch: size 8 gives -(768 + 36) / 72 = -11, and Size turns
// -11 back into 792 / 96 = 8.
void TFont::SetSize(int size) { SetHeight(-(size * 96 + 36) / 72); }

void TFont::SetColor(TColor color) {
  if (color == color_) return;
  color_ = color;
  Apply();
}

void TFont::SetStyle(TFontStyles style) {
  if (style == style_) return;
  style_ = style;
  Apply();
}

void TFont::Assign(const TFont& other) {
  name_ = other.name_;
  charset_ = other.charset_;
  height_ = other.height_;
  color_ = other.color_;
  style_ = other.style_;
  Apply();
}

QStringList TFont::FamiliesOfCharset(TFontCharset charset) {
  int codePage = 0;
  if (charset == GB2312_CHARSET) codePage = 936;
  if (charset == CHINESEBIG5_CHARSET) codePage = 950;
  // The default charset follows the system code page, with 936 standing in when that call throws.
  if (charset == DEFAULT_CHARSET) {
    try {
      codePage = SystemCodePage();
    } catch (...) {
      codePage = 936;
    }
  }
  if (codePage == 936) return {"Noto Serif CJK SC", "Noto Sans CJK SC"};
  if (codePage == 950) return {"Noto Serif CJK TC", "Noto Sans CJK TC"};
  return {};
}

QFont TFont::ToQFont() const {
  QFont font;
  QStringList families{name_};
  families += FamiliesOfCharset(charset_);
  font.setFamilies(families);
  // A negative height is the pixel size itself; a positive one is scaled by 4/5, so 20 becomes 16.
  // Zero leaves Qt's default size.
  if (height_ < 0)
    font.setPixelSize(-height_);
  else if (height_ > 0)
    font.setPixelSize(std::max(1, height_ * 4 / 5));
  font.setBold(style_.testFlag(fsBold));
  font.setItalic(style_.testFlag(fsItalic));
  font.setUnderline(style_.testFlag(fsUnderline));
  font.setStrikeOut(style_.testFlag(fsStrikeOut));
  return font;
}

void TFont::Bind(QWidget* widget) {
  widget_ = widget;
  Apply();
}

void TFont::Apply() {
  if (widget_) {
    widget_->setFont(ToQFont());
    QPalette palette = widget_->palette();
    const QColor colour = ColorToQColor(color_);
    palette.setColor(QPalette::WindowText, colour);
    palette.setColor(QPalette::Text, colour);
    palette.setColor(QPalette::ButtonText, colour);
    widget_->setPalette(palette);
  }
  emit Changed();
}

}  // namespace orv
