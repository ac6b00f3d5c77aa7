// TBitCheckBox: a check box drawn entirely by the component, one bitmap per
// state and the caption beside it. TPellCheckBox is the selection panel's type
// check box, the same control under its own class name.
#pragma once

#include <QColor>
#include <QImage>
#include <QRect>
#include <QWidget>
#include <functional>
#include <memory>

#include "orvane/ui/Font.h"

namespace orv::components {

class TBitCheckBox : public QWidget {
  Q_OBJECT
  Q_PROPERTY(int State READ StateNumber WRITE SetStateNumber)
  Q_PROPERTY(bool Checked READ Checked WRITE SetChecked)
  Q_PROPERTY(bool AllowGrayed READ AllowGrayed WRITE SetAllowGrayed)
  Q_PROPERTY(int Alignment READ AlignmentNumber WRITE SetAlignmentNumber)
  Q_PROPERTY(QImage CheckedGlyph READ CheckedGlyph WRITE SetCheckedGlyph)
  Q_PROPERTY(QImage UncheckedGlyph READ UncheckedGlyph WRITE SetUncheckedGlyph)
  Q_PROPERTY(QImage GrayedGlyph READ GrayedGlyph WRITE SetGrayedGlyph)
  Q_PROPERTY(int CheckedNumGlyphs READ CheckedNumGlyphs WRITE SetCheckedNumGlyphs)
  Q_PROPERTY(int UncheckedNumGlyphs READ UncheckedNumGlyphs WRITE SetUncheckedNumGlyphs)
  Q_PROPERTY(int GrayedNumGlyphs READ GrayedNumGlyphs WRITE SetGrayedNumGlyphs)
  Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
  Q_PROPERTY(QColor Color READ Color WRITE SetColor)
  Q_PROPERTY(bool Ctl3D READ Ctl3D WRITE SetCtl3D)
  Q_PROPERTY(bool ParentCtl3D READ ParentCtl3D WRITE SetParentCtl3D)
  Q_PROPERTY(QString Hint READ Hint WRITE SetHint)
  Q_PROPERTY(QObject* Font READ Font)

 public:
  enum class TCheckBoxState { cbUnchecked, cbChecked, cbGrayed };
  enum class TLeftRight { taLeftJustify, taRightJustify };

  explicit TBitCheckBox(QWidget* parent = nullptr);

  TCheckBoxState State() const { return state_; }
  void SetState(TCheckBoxState state);
  bool Checked() const { return state_ == TCheckBoxState::cbChecked; }
  void SetChecked(bool checked);
  bool AllowGrayed() const { return allowGrayed_; }
  void SetAllowGrayed(bool allow) { allowGrayed_ = allow; }
  TLeftRight Alignment() const { return alignment_; }
  void SetAlignment(TLeftRight alignment);

  // Assigning copies the bitmap; an empty image brings back the built-in one.
  const QImage& CheckedGlyph() const { return glyphs_[1]; }
  void SetCheckedGlyph(const QImage& glyph) { SetGlyph(TCheckBoxState::cbChecked, glyph); }
  const QImage& UncheckedGlyph() const { return glyphs_[0]; }
  void SetUncheckedGlyph(const QImage& glyph) { SetGlyph(TCheckBoxState::cbUnchecked, glyph); }
  const QImage& GrayedGlyph() const { return glyphs_[2]; }
  void SetGrayedGlyph(const QImage& glyph) { SetGlyph(TCheckBoxState::cbGrayed, glyph); }
  // Images in each bitmap, 1 or 2 (the second shows the disabled look).
  int CheckedNumGlyphs() const { return numGlyphs_[1]; }
  void SetCheckedNumGlyphs(int count) { SetNumGlyphs(TCheckBoxState::cbChecked, count); }
  int UncheckedNumGlyphs() const { return numGlyphs_[0]; }
  void SetUncheckedNumGlyphs(int count) { SetNumGlyphs(TCheckBoxState::cbUnchecked, count); }
  int GrayedNumGlyphs() const { return numGlyphs_[2]; }
  void SetGrayedNumGlyphs(int count) { SetNumGlyphs(TCheckBoxState::cbGrayed, count); }

  const QString& Caption() const { return caption_; }
  void SetCaption(const QString& caption);
  QColor Color() const;
  void SetColor(const QColor& color);
  bool Ctl3D() const;
  void SetCtl3D(bool on);
  bool ParentCtl3D() const { return parentCtl3D_; }
  void SetParentCtl3D(bool on);
  QString Hint() const { return toolTip(); }
  void SetHint(const QString& hint) { setToolTip(hint); }
  TFont* Font() const { return font_.get(); }

  // The next state of a click: unchecked -> grayed (with AllowGrayed) or
  // checked, checked -> unchecked, grayed -> checked.
  void Toggle();
  // Toggle, the click event, then the focus when the control can take it.
  virtual void Click();
  std::function<void(QObject* sender)> OnClick;

  // Where the caption is drawn, for the current caption, font and size.
  QRect CaptionRect() const;
  // The built-in bitmaps "CHECKED", "UNCHECKED", "GRAYED": 19 x 14, 16 colours.
  static QImage BuiltInGlyph(TCheckBoxState state);

  QSize sizeHint() const override { return {97, 17}; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void changeEvent(QEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  bool event(QEvent* event) override;

 private:
  int StateNumber() const { return static_cast<int>(state_); }
  void SetStateNumber(int state);
  int AlignmentNumber() const { return static_cast<int>(alignment_); }
  void SetAlignmentNumber(int alignment);
  void SetGlyph(TCheckBoxState state, const QImage& glyph);
  void SetNumGlyphs(TCheckBoxState state, int count);
  void UpdateMnemonic();

  TCheckBoxState state_ = TCheckBoxState::cbUnchecked;
  bool allowGrayed_ = false;
  TLeftRight alignment_ = TLeftRight::taRightJustify;
  QImage glyphs_[3];  // by state: unchecked, checked, grayed
  int numGlyphs_[3] = {1, 1, 1};
  QString caption_;
  QColor color_;  // invalid: the button face of the palette
  bool ctl3D_ = true;
  bool parentCtl3D_ = true;
  int shortcutId_ = 0;
  bool pressed_ = false;
  std::unique_ptr<TFont> font_;
};

class TPellCheckBox : public TBitCheckBox {
  Q_OBJECT
 public:
  using TBitCheckBox::TBitCheckBox;
};

}  // namespace orv::components
