// TSelectPanel: a composite input for a selection given as a range (begin and
// end value) or as a list of single values; in the user-choice style a check
// box picks one of the two. Each input has a window-open button that asks the
// panel's form to open a selection window for it. When the panel loses the
// focus, a range whose begin lies after its end is put in order.
#pragma once

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QStringList>
#include <functional>

#include "components/BtChkBox.h"
#include "components/F2Button.h"
#include "components/GSpdBtn.h"
#include "components/SelectRange.h"
#include "orvane/ui/ComCtrls.h"
#include "orvane/ui/StdCtrls.h"
#include "orvane/ui/UiTypes.h"

namespace orv::components {

// A masked edit that stays quiet while the panel changes its mask.
class TPellMaskEdit : public TEdit {
  Q_OBJECT
 public:
  explicit TPellMaskEdit(QWidget* owner) : TEdit(owner) {}
  // The mask in the system's form (see EditMask.h); no change signal while it is applied.
  void SetEditMask(const QString& mask);
};

// The base form's list view that takes the focus on a left mouse press and
// passes the press on only when it got the focus.
class TPellListView : public TListView {
  Q_OBJECT

 public:
  explicit TPellListView(QWidget* owner) : TListView(owner) {}

 protected:
  void mousePressEvent(QMouseEvent* event) override;
};

class TSelectPanel : public QGroupBox {
  Q_OBJECT
  Q_PROPERTY(QString Caption READ title WRITE setTitle)
  Q_CLASSINFO("enum:Style", "TSelectStyle")
  Q_PROPERTY(int Style READ StyleValue WRITE SetStyleValue)
  ORV_ENUM_ACCESSORS(Style, TSelectStyle)
  Q_PROPERTY(bool UserChoice READ UserChoice WRITE SetUserChoice)
  Q_PROPERTY(QString Hint READ Hint WRITE SetHint)
  Q_PROPERTY(QObject* Font READ Font)
  Q_PROPERTY(QString HintWord READ HintWord WRITE SetHintWord)
  Q_PROPERTY(QStringList BeginWords READ BeginWords WRITE SetBeginWords)
  Q_PROPERTY(QStringList FinalWords READ FinalWords WRITE SetFinalWords)
  Q_PROPERTY(bool UseVertical READ UseVertical WRITE SetUseVertical)
  Q_PROPERTY(int OtherWidth READ OtherWidth WRITE SetOtherWidth)
  Q_PROPERTY(int OtherHeight READ OtherHeight WRITE SetOtherHeight)
  Q_PROPERTY(bool CanOpenWin READ CanOpenWin WRITE SetCanOpenWin)
  Q_PROPERTY(int GlyphIndex READ GlyphIndex WRITE SetGlyphIndex)
  Q_PROPERTY(QString EditMask READ EditMask WRITE SetEditMask)
  Q_PROPERTY(int ValueType READ ValueTypeNumber WRITE SetValueTypeNumber)
  Q_PROPERTY(int DateType READ DateTypeNumber WRITE SetDateTypeNumber)
  Q_PROPERTY(QString DateSign READ DateSign WRITE SetDateSign)
  Q_PROPERTY(bool AutoChangeDateSite READ AutoChangeDateSite WRITE SetAutoChangeDateSite)
  Q_PROPERTY(QString Discard READ Discard WRITE SetDiscard)
  Q_PROPERTY(bool UseDiscard READ UseDiscard WRITE SetUseDiscard)
  Q_CLASSINFO("enum:CheckDuplicate", "TCheckDuplicate")
  Q_PROPERTY(int CheckDuplicate READ CheckDuplicateValue WRITE SetCheckDuplicateValue)
  ORV_ENUM_ACCESSORS(CheckDuplicate, TCheckDuplicate)
  Q_PROPERTY(bool SortListBox READ SortListBox WRITE SetSortListBox)
  Q_PROPERTY(QStringList ChildHints READ ChildHints WRITE SetChildHints)
  Q_PROPERTY(QObject* Items READ ListItems)
  Q_PROPERTY(QObject* Columns READ ListColumns)
  Q_PROPERTY(QStringList ColumnCaptions READ ColumnCaptions WRITE SetColumnCaptions)
  Q_PROPERTY(bool ShowColumnHeader READ ShowColumnHeader WRITE SetShowColumnHeader)
  Q_PROPERTY(bool HideSelection READ HideSelection WRITE SetHideSelection)
  Q_PROPERTY(QObject* ListView READ ValueList)

 public:
  enum TSelectStyle { sp_Range, sp_Discrete, sp_UserChoice };
  Q_ENUM(TSelectStyle)
  enum TCheckDuplicate { cd_None, cd_CheckCase, cd_CaseInsensitive };
  Q_ENUM(TCheckDuplicate)
  using TItemChange = orv::TItemChange;
  static constexpr TItemChange ctText = orv::ctText;
  static constexpr TItemChange ctImage = orv::ctImage;
  static constexpr TItemChange ctState = orv::ctState;

  explicit TSelectPanel(QWidget* parent = nullptr);
  ~TSelectPanel() override;

  TSelectStyle Style() const { return style_; }
  void SetStyle(TSelectStyle style);
  bool UserChoice() const { return userChoice_; }
  void SetUserChoice(bool on);
  QString Hint() const { return toolTip(); }
  void SetHint(const QString& hint) { setToolTip(hint); }
  TFont* Font() const { return font_.get(); }
  QString HintWord() const { return typeCheck_->Caption(); }
  void SetHintWord(const QString& word);
  // Entry 0 labels the side-by-side range, entry 1 the stacked one; setting
  // them lays the panel out again.
  const QStringList& BeginWords() const { return beginWords_; }
  void SetBeginWords(const QStringList& words);
  const QStringList& FinalWords() const { return finalWords_; }
  void SetFinalWords(const QStringList& words);
  bool UseVertical() const { return useVertical_; }
  void SetUseVertical(bool on);  // only in sp_Range
  int OtherWidth() const { return otherWidth_; }
  void SetOtherWidth(int width) { otherWidth_ = width; }
  int OtherHeight() const { return otherHeight_; }
  void SetOtherHeight(int height) { otherHeight_ = height; }
  bool CanOpenWin() const { return canOpenWin_; }
  void SetCanOpenWin(bool on);
  int GlyphIndex() const { return glyphIndex_; }
  void SetGlyphIndex(int index);
  const QString& EditMask() const { return editMask_; }
  void SetEditMask(const QString& mask);
  TValueType ValueType() const { return rules_.valueType; }
  void SetValueType(TValueType type) { rules_.valueType = type; }
  TDateType DateType() const { return rules_.dateType; }
  void SetDateType(TDateType type) { rules_.dateType = type; }
  const QString& DateSign() const { return rules_.dateSign; }
  void SetDateSign(const QString& sign) { rules_.dateSign = sign; }
  bool AutoChangeDateSite() const { return rules_.autoChangeDateSite; }
  void SetAutoChangeDateSite(bool on) { rules_.autoChangeDateSite = on; }
  const QString& Discard() const { return rules_.discard; }
  void SetDiscard(const QString& text) { rules_.discard = text; }
  bool UseDiscard() const { return rules_.useDiscard; }
  void SetUseDiscard(bool on) { rules_.useDiscard = on; }
  TCheckDuplicate CheckDuplicate() const { return checkDuplicate_; }
  void SetCheckDuplicate(TCheckDuplicate check);
  bool SortListBox() const { return sortListBox_; }
  void SetSortListBox(bool on);
  // The hints of the nine sub-controls, in the order of the sub-controls, as
  // the controls hold them; a shorter list sets the first hints only.
  QStringList ChildHints() const;
  void SetChildHints(const QStringList& hints);
  bool ShowColumnHeader() const { return !valueList_->isHeaderHidden(); }
  void SetShowColumnHeader(bool on) { valueList_->setHeaderHidden(!on); }
  bool HideSelection() const { return hideSelection_; }
  void SetHideSelection(bool on);
  // What an empty begin edit holds under EditMask.
  const QString& BlankText() const { return rules_.blankText; }

  // The value list: one item per value, the caption in column 0 and the
  // sub-items in the columns after it.
  TListItem* AddItem(const QString& caption, const QStringList& subItems = {});
  TListItems* ListItems() const { return valueList_->Items(); }
  TListColumns* ListColumns() const { return valueList_->Columns(); }
  int ItemCount() const { return ListItems()->Count(); }
  TListItem* Item(int index) const { return ListItems()->At(index); }
  QStringList Items() const;  // the captions
  void SetItems(const QStringList& captions);
  void ClearItems();
  // The list's columns; writing the captions makes one column per caption, sized to its content.
  QStringList ColumnCaptions() const;
  void SetColumnCaptions(const QStringList& captions);
  int SortColumn() const { return sortColumn_; }
  bool SortAscending() const { return sortAscending_; }
  // A click on a column header: that column ascending, or the other way round when it already is.
  void ColumnClick(int column);
  void Sort();
  void RemoveDuplicates();

  // Puts begin and end in order and trims them as on leaving the panel; then OnExit.
  void DoExit();
  // Lays the sub-controls out for the current style and size.
  void Layout();

  // Sub-controls, all of them owned by the panel (its direct children); the
  // range and value panels are the backgrounds of their groups.
  TPellCheckBox* TypeCheck() const { return typeCheck_; }
  QWidget* RangePanel() const { return rangePanel_; }
  QWidget* ValuePanel() const { return valuePanel_; }
  QLabel* BeginLabel() const { return beginLabel_; }
  QLabel* EndLabel() const { return endLabel_; }
  TPellMaskEdit* BeginEdit() const { return beginEdit_; }
  TPellMaskEdit* EndEdit() const { return endEdit_; }
  TF2Button* BeginButton() const { return beginButton_; }
  TF2Button* EndButton() const { return endButton_; }
  TPellListView* ValueList() const { return valueList_; }
  TF2Button* ValueButton() const { return valueButton_; }
  TGSpeedButton* DeleteButton() const { return deleteButton_; }
  TGSpeedButton* ClearButton() const { return clearButton_; }
  // True while the value list, not the range, is the input on offer.
  bool ValueListActive() const;

  // Events.
  std::function<void(QObject* senderParent, QObject* sender)> OnOpenWinClick;
  std::function<void(QObject* sender)> OnClearClick;
  std::function<void(QObject* sender, bool& accept)> OnDeleteClick;
  std::function<void(QObject* sender)> OnTypeClick;
  std::function<void(QObject* sender, TSelectStyle nowStyle, TSelectStyle& newStyle, bool& accept)> OnStyleChanging;
  std::function<void(QObject* sender, TSelectStyle oldStyle, TSelectStyle newStyle)> OnStyleChange;
  std::function<void(QObject* sender)> OnExit;
  std::function<void(QObject* sender, TListItem* item, int index, bool selected)> OnItemSelect;
  std::function<void(QObject* sender, TListItem* item, TItemChange change)> OnItemChange;
  std::function<void(QObject* sender, TListItem* item, TItemChange change, bool& allow)> OnItemChanging;
  std::function<void(QObject* sender)> OnClick;
  std::function<void(QObject* sender)> OnDblClick;
  std::function<void(QObject* sender, Qt::MouseButton button, Qt::KeyboardModifiers shift, QPoint pos)> OnMouseDown;
  std::function<void(QObject* sender, Qt::KeyboardModifiers shift, QPoint pos)> OnMouseMove;
  std::function<void(QObject* sender, Qt::MouseButton button, Qt::KeyboardModifiers shift, QPoint pos)> OnMouseUp;
  // Setting the key to 0 swallows it.
  std::function<void(QObject* sender, int& key, Qt::KeyboardModifiers shift)> OnKeyDown;
  std::function<void(QObject* sender, int& key, Qt::KeyboardModifiers shift)> OnKeyUp;
  std::function<void(QObject* sender, QString& key)> OnKeyPress;

 protected:
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  void LayoutFor(TSelectStyle style);
  void LayoutRange(bool stacked);
  void LayoutValues();
  void UpdateVisibility(TSelectStyle style);
  void ExchangeSize();
  void OpenWinClick(QWidget* control);
  void ClearClick();
  void DeleteClick();
  void TypeClick();
  QList<QWidget*> HintTargets() const;
  QList<QWidget*> RangeGroup() const;
  QList<QWidget*> ValueGroup() const;
  void ItemsChanged();
  bool Contains(QObject* object) const;
  void FocusLeft(const QFocusEvent* event);
  bool PassMouse(QObject* watched, QEvent* event);
  bool PassKey(QObject* watched, QEvent* event);

  TSelectStyle style_ = sp_Range;
  bool userChoice_ = true;
  std::unique_ptr<TFont> font_;
  QStringList beginWords_;
  QStringList finalWords_;
  bool useVertical_ = false;
  int otherWidth_ = 200;
  int otherHeight_ = 105;
  bool canOpenWin_ = true;
  int glyphIndex_ = 8;
  QString editMask_;
  TRangeRules rules_;
  TCheckDuplicate checkDuplicate_ = cd_None;
  bool sortListBox_ = false;
  bool hideSelection_ = false;
  int sortColumn_ = 0;
  bool sortAscending_ = true;

  TPellCheckBox* typeCheck_ = nullptr;
  QWidget* rangePanel_ = nullptr;
  QLabel* beginLabel_ = nullptr;
  QLabel* endLabel_ = nullptr;
  TPellMaskEdit* beginEdit_ = nullptr;
  TPellMaskEdit* endEdit_ = nullptr;
  TF2Button* beginButton_ = nullptr;
  TF2Button* endButton_ = nullptr;
  QWidget* valuePanel_ = nullptr;
  TPellListView* valueList_ = nullptr;
  TF2Button* valueButton_ = nullptr;
  TGSpeedButton* deleteButton_ = nullptr;
  TGSpeedButton* clearButton_ = nullptr;
  bool destroying_ = false;

  int ValueTypeNumber() const { return static_cast<int>(rules_.valueType); }
  void SetValueTypeNumber(int type) { rules_.valueType = static_cast<TValueType>(type < 0 || type > 5 ? 0 : type); }
  int DateTypeNumber() const { return static_cast<int>(rules_.dateType); }
  void SetDateTypeNumber(int type) { rules_.dateType = static_cast<TDateType>(type < 0 || type > 5 ? 0 : type); }
};

}  // namespace orv::components
