// TFont: the platform's font object on Qt. Name, height, size, colour, style
// and character set are published properties, so "Font.Charset" and
// "Font.Name" can be set by name. The character set chooses the family that
// covers its script (GB2312 simplified, Big5 traditional Chinese), tried when
// the named family lacks a character; a widget bound to the font follows
// every change.
#pragma once

#include <QFont>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include "orvane/ui/UiTypes.h"

namespace orv {

class TFont : public QObject {
  Q_OBJECT
  Q_PROPERTY(QString Name READ Name WRITE SetName)
  Q_CLASSINFO("enum:Charset", "TFontCharset")
  Q_PROPERTY(int Charset READ CharsetValue WRITE SetCharsetValue)
  ORV_ENUM_ACCESSORS(Charset, TFontCharset)
  Q_PROPERTY(int Height READ Height WRITE SetHeight)
  Q_PROPERTY(int Size READ Size WRITE SetSize)
  Q_CLASSINFO("enum:Color", "TColor")
  Q_PROPERTY(int Color READ ColorValue WRITE SetColorValue)
  ORV_ENUM_ACCESSORS(Color, TColor)
  Q_CLASSINFO("enum:Style", "TFontStyles")
  Q_PROPERTY(int Style READ StyleValue WRITE SetStyleValue)
  ORV_FLAGS_ACCESSORS(Style, TFontStyles)

 public:
  // The platform's default font: "MS Sans Serif", height -11, default set.
  TFont();
  TFont(const QString& name, int height, TColor color = clWindowText);

  QString Name() const { return name_; }
  void SetName(const QString& name);
  TFontCharset Charset() const { return charset_; }
  void SetCharset(TFontCharset charset);
  // Negative: character height in pixels; positive: cell height.
  int Height() const { return height_; }
  void SetHeight(int height);
  // Points at 96 dots per inch (height = -size * 96 / 72).
  int Size() const;
  void SetSize(int size);
  TColor Color() const { return color_; }
  void SetColor(TColor color);
  TFontStyles Style() const { return style_; }
  void SetStyle(TFontStyles style);

  void Assign(const TFont& other);

  // The Qt font: the family by name, then the family of the character set.
  QFont ToQFont() const;
  // Families tried for a character set, in order (empty for sets without a
  // script of their own). DEFAULT_CHARSET follows the system code page.
  static QStringList FamiliesOfCharset(TFontCharset charset);

  // The widget takes the font and its colour now and after every change.
  void Bind(QWidget* widget);

 signals:
  void Changed();

 private:
  void Apply();

  QString name_;
  TFontCharset charset_ = DEFAULT_CHARSET;
  int height_ = -11;
  TColor color_ = clWindowText;
  TFontStyles style_;
  QPointer<QWidget> widget_;
};

}  // namespace orv
