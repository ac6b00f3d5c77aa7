// The platform's standard controls on Qt Widgets, with their published
// properties under the platform's names (Caption, Hint, Font, Glyph,
// NumGlyphs, Items, ...), so that the converter, the language packages and
// the base form reach them by name. A control's owner is its Qt parent.
#pragma once

#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QObject>
#include <QPushButton>
#include <QStringList>
#include <QToolButton>
#include <QWidget>
#include <memory>

#include "orvane/ui/Font.h"
#include "orvane/ui/UiTypes.h"

namespace orv {

// A string list: lines by index, the whole list as one text (lines joined
// by CR LF). Controls that show a list follow its changes.
class TStrings : public QObject {
  Q_OBJECT
  Q_PROPERTY(QString Text READ Text WRITE SetText)
  Q_PROPERTY(int Count READ Count)

 public:
  TStrings() = default;
  int Count() const { return static_cast<int>(lines_.size()); }
  QString Get(int index) const { return lines_.value(index); }
  void Put(int index, const QString& line);  // index in [0, Count)
  void Add(const QString& line);
  void Clear();
  QString Text() const;
  void SetText(const QString& text);
  const QStringList& Lines() const { return lines_; }
  void Assign(const QStringList& lines);

 signals:
  void Changed();

 private:
  QStringList lines_;
};

class TLabel : public QLabel {
  Q_OBJECT
  Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
  Q_PROPERTY(QString Hint READ Hint WRITE SetHint)
  Q_PROPERTY(QObject* Font READ Font)
  Q_PROPERTY(bool AutoSize READ AutoSize WRITE SetAutoSize)
  Q_CLASSINFO("enum:Color", "TColor")
  Q_PROPERTY(int Color READ ColorValue WRITE SetColorValue)
  ORV_ENUM_ACCESSORS(Color, TColor)
  Q_PROPERTY(bool ParentColor READ ParentColor WRITE SetParentColor)

 public:
  explicit TLabel(QWidget* owner);
  QString Caption() const { return text(); }
  void SetCaption(const QString& caption);
  QString Hint() const { return toolTip(); }
  void SetHint(const QString& hint) { setToolTip(hint); }
  TFont* Font() const { return font_.get(); }
  bool AutoSize() const { return autoSize_; }
  void SetAutoSize(bool on);
  // The parent's colour while ParentColor is on (the default); setting a
  // colour of its own turns ParentColor off.
  TColor Color() const;
  void SetColor(TColor color);
  bool ParentColor() const { return parentColor_; }
  void SetParentColor(bool on);

 private:
  std::unique_ptr<TFont> font_;
  bool autoSize_ = true;
  bool parentColor_ = true;
  TColor color_ = clBtnFace;
};

// A bevel frame: a lowered box.
class TBevel : public QFrame {
  Q_OBJECT
  Q_PROPERTY(QString Hint READ Hint WRITE SetHint)

 public:
  explicit TBevel(QWidget* owner);
  QString Hint() const { return toolTip(); }
  void SetHint(const QString& hint) { setToolTip(hint); }

 protected:
  void paintEvent(QPaintEvent* event) override;
};

// The gauge: a horizontal bar between MinValue and MaxValue that shows the
// percentage done as text. Progress never leaves the bounds.
class TGauge : public QWidget {
  Q_OBJECT
  Q_PROPERTY(int MinValue READ MinValue WRITE SetMinValue)
  Q_PROPERTY(int MaxValue READ MaxValue WRITE SetMaxValue)
  Q_PROPERTY(int Progress READ Progress WRITE SetProgress)
  Q_PROPERTY(int PercentDone READ PercentDone)
  Q_CLASSINFO("enum:ForeColor", "TColor")
  Q_PROPERTY(int ForeColor READ ForeColorValue WRITE SetForeColorValue)
  ORV_ENUM_ACCESSORS(ForeColor, TColor)
  Q_CLASSINFO("enum:BackColor", "TColor")
  Q_PROPERTY(int BackColor READ BackColorValue WRITE SetBackColorValue)
  ORV_ENUM_ACCESSORS(BackColor, TColor)
  Q_PROPERTY(bool ShowText READ ShowText WRITE SetShowText)
  Q_PROPERTY(QString Hint READ Hint WRITE SetHint)
  Q_PROPERTY(QObject* Font READ Font)

 public:
  explicit TGauge(QWidget* owner);
  int MinValue() const { return minValue_; }
  void SetMinValue(int value);
  int MaxValue() const { return maxValue_; }
  void SetMaxValue(int value);
  int Progress() const { return progress_; }
  void SetProgress(int value);
  int PercentDone() const;  // 0..100, truncated
  TColor ForeColor() const { return foreColor_; }
  void SetForeColor(TColor color);
  TColor BackColor() const { return backColor_; }
  void SetBackColor(TColor color);
  bool ShowText() const { return showText_; }
  void SetShowText(bool on);
  QString Hint() const { return toolTip(); }
  void SetHint(const QString& hint) { setToolTip(hint); }
  TFont* Font() const { return font_.get(); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  int Clamped(int value) const;

  int minValue_ = 0;
  int maxValue_ = 100;
  int progress_ = 0;
  TColor foreColor_ = clBlack;
  TColor backColor_ = clWhite;
  bool showText_ = true;
  std::unique_ptr<TFont> font_;
};

// The icon of a glyph strip: image 0 normal, image 1 (when there are two or
// more) disabled; the transparent colour left out.
QIcon GlyphIcon(const QImage& glyph, int numGlyphs);

// Speed button: a flat tool button with a glyph strip.
class TSpeedButton : public QToolButton {
  Q_OBJECT
  Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
  Q_PROPERTY(QString Hint READ Hint WRITE SetHint)
  Q_PROPERTY(QObject* Font READ Font)
  Q_PROPERTY(QImage Glyph READ Glyph WRITE SetGlyph)
  Q_PROPERTY(int NumGlyphs READ NumGlyphs WRITE SetNumGlyphs)

 public:
  explicit TSpeedButton(QWidget* owner);
  QString Caption() const { return text(); }
  void SetCaption(const QString& caption) { setText(caption); }
  QString Hint() const { return toolTip(); }
  void SetHint(const QString& hint) { setToolTip(hint); }
  TFont* Font() const { return font_.get(); }
  QImage Glyph() const { return glyph_; }
  void SetGlyph(const QImage& glyph);
  int NumGlyphs() const { return numGlyphs_; }
  void SetNumGlyphs(int count);

 private:
  void UpdateIcon();

  std::unique_ptr<TFont> font_;
  QImage glyph_;
  int numGlyphs_ = 1;
};

// Button with a glyph strip and a caption.
class TBitBtn : public QPushButton {
  Q_OBJECT
  Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
  Q_PROPERTY(QString Hint READ Hint WRITE SetHint)
  Q_PROPERTY(QObject* Font READ Font)
  Q_PROPERTY(QImage Glyph READ Glyph WRITE SetGlyph)
  Q_PROPERTY(int NumGlyphs READ NumGlyphs WRITE SetNumGlyphs)

 public:
  explicit TBitBtn(QWidget* owner);
  QString Caption() const { return text(); }
  void SetCaption(const QString& caption) { setText(caption); }
  QString Hint() const { return toolTip(); }
  void SetHint(const QString& hint) { setToolTip(hint); }
  TFont* Font() const { return font_.get(); }
  QImage Glyph() const { return glyph_; }
  void SetGlyph(const QImage& glyph);
  int NumGlyphs() const { return numGlyphs_; }
  void SetNumGlyphs(int count);

 private:
  void UpdateIcon();

  std::unique_ptr<TFont> font_;
  QImage glyph_;
  int numGlyphs_ = 1;
};

}  // namespace orv
