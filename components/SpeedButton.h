// The platform's speed button on Qt: a flat-capable tool button that draws a
// glyph strip (image 1 normal, image 2 disabled, image 4 held down, where the
// strip holds them) and a caption. Published properties keep the platform's
// names, so that they are set and read by name through the meta-object system.
#pragma once

#include <QImage>
#include <QToolButton>
#include <functional>

namespace orv::components {

class TSpeedButton : public QToolButton {
  Q_OBJECT
  Q_PROPERTY(QImage Glyph READ Glyph WRITE SetGlyph)
  Q_PROPERTY(int NumGlyphs READ NumGlyphs WRITE SetNumGlyphs)
  Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
  Q_PROPERTY(bool Flat READ Flat WRITE SetFlat)
  Q_PROPERTY(QString Hint READ Hint WRITE SetHint)

 public:
  explicit TSpeedButton(QWidget* parent = nullptr);

  const QImage& Glyph() const { return glyph_; }
  void SetGlyph(const QImage& glyph);  // a copy; an empty image clears it
  int NumGlyphs() const { return numGlyphs_; }
  void SetNumGlyphs(int count);        // clamped to 1..4
  QString Caption() const { return text(); }
  void SetCaption(const QString& caption) { setText(caption); }
  bool Flat() const { return autoRaise(); }
  void SetFlat(bool flat) { setAutoRaise(flat); }
  QString Hint() const { return toolTip(); }
  void SetHint(const QString& hint) { setToolTip(hint); }

  // Fired by Click, before anything a derived button does on a click.
  std::function<void(QObject* sender)> OnClick;
  // A press and release of the button; also what a mouse click ends in.
  virtual void Click();

  QSize sizeHint() const override;

 private:
  void UpdateIcon();

  QImage glyph_;
  int numGlyphs_ = 1;
};

}  // namespace orv::components
