/*
 * Builds a group box in which values are entered either as a begin and end text or as a list; the
 * style and the check box decide which group shows. UpdateVisibility shows one group, and Layout
 * places both from the panel's size and font. An event filter on the parts forwards mouse and key
 * events to the panel's handlers and watches the focus. When the focus moves to another control of
 * the window, DoExit tidies the two texts and fires OnExit. Items added through the panel pass
 * through ItemsChanged, which sorts before it drops duplicates.
 */
#include "components/SelectPnl.h"

#include <QApplication>
#include <QCollator>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QSignalBlocker>
#include <algorithm>

#include "components/EditMask.h"
#include "components/OpenWinRequest.h"

namespace orv::components {
namespace {

constexpr int kEditHeight = 24;
// Used for the buttons beside the value list; the begin and end buttons take the height of their
// edits through Align.
constexpr int kButtonSide = 23;

// The platform's Trim: every character up to the blank off both ends.
QString TrimBlanks(const QString& text) {
  // Control characters go as well as spaces, since the test is on the code: a tab, "ab" and a
  // space become "ab". A text of blanks alone gives an empty string, because from meets to.
  qsizetype from = 0;
  qsizetype to = text.size();
  while (from < to && text[from].unicode() <= ' ') ++from;
  while (to > from && text[to - 1].unicode() <= ' ') --to;
  return text.mid(from, to - from);
}

// A word list shorter than expected gives an empty label instead of an access past its end.
QString Entry(const QStringList& words, int index) { return index < words.size() ? words[index] : QString(); }

}  // namespace

void TPellMaskEdit::SetEditMask(const QString& mask) {
  // Setting a mask can rewrite the text; blocked signals keep that from looking like an input.
  const QSignalBlocker quiet(this);
  setInputMask(QtInputMask(mask));
}

void TPellListView::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    setFocus(Qt::MouseFocusReason);
    // The focus is taken before the press is handled. If it does not arrive, for instance because
    // another control's focus handler took it back, the press is dropped and the selection stays
    // as it was.
    if (!hasFocus()) return;
  }
  TListView::mousePressEvent(event);
}

TSelectPanel::TSelectPanel(QWidget* parent)
    : QGroupBox(parent),
      font_(std::make_unique<TFont>()),
      beginWords_({QString::fromUtf8("起"), QString::fromUtf8("起")}),
      finalWords_({QString::fromUtf8("止"), QString::fromUtf8("止")}) {
  // The panel owns its parts: open-window requests of its own buttons stop here.
  setProperty("OwnsParts", true);
  resize(353, 45);

  // Every part is a child of the panel itself, as the panel owns them all; the
  // range and value panels come first, so that they lie behind their groups.
  rangePanel_ = new QWidget(this);
  rangePanel_->setObjectName("RangePanel");
  valuePanel_ = new QWidget(this);
  valuePanel_->setObjectName("ValuePanel");
  // The three window-open buttons are the panel's first speed buttons.
  beginButton_ = new TF2Button(this);
  endButton_ = new TF2Button(this);
  valueButton_ = new TF2Button(this);
  beginButton_->setObjectName("BeginButton");
  endButton_->setObjectName("EndButton");
  valueButton_->setObjectName("ValueButton");

  typeCheck_ = new TPellCheckBox(this);
  typeCheck_->setObjectName("TypeCheck");
  typeCheck_->move(16, 17);
  typeCheck_->SetCaption(QString::fromUtf8("区间选择"));
  // Set before OnClick is assigned, so the initial state cannot end up in TypeClick.
  typeCheck_->SetChecked(userChoice_);
  typeCheck_->OnClick = [this](QObject*) { TypeClick(); };

  beginLabel_ = new QLabel(this);
  endLabel_ = new QLabel(this);
  beginLabel_->setObjectName("BeginLabel");
  endLabel_->setObjectName("EndLabel");
  beginEdit_ = new TPellMaskEdit(this);
  endEdit_ = new TPellMaskEdit(this);
  beginEdit_->setObjectName("BeginEdit");
  endEdit_->setObjectName("EndEdit");
  for (TPellMaskEdit* edit : {beginEdit_, endEdit_}) edit->resize(edit->width(), kEditHeight);
  // Linking installs the button's filter on the edit, so the edits must exist by now.
  beginButton_->SetF2Control(beginEdit_);
  endButton_->SetF2Control(endEdit_);
  // OnClick runs first and sends the panel's request to the form. TF2Button::Click then sends its
  // own for the edit, which reaches the panel as the edit's owner and ends in event().
  beginButton_->OnClick = [this](QObject*) { OpenWinClick(beginEdit_); };
  endButton_->OnClick = [this](QObject*) { OpenWinClick(endEdit_); };

  valueList_ = new TPellListView(this);
  valueList_->setObjectName("ValueList");
  valueList_->setRootIsDecorated(false);
  valueList_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  valueList_->setSelectionBehavior(QAbstractItemView::SelectRows);
  valueList_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  valueList_->setCursor(Qt::PointingHandCursor);
  valueList_->setHeaderHidden(true);
  valueList_->header()->setSectionsClickable(true);
  connect(valueList_->header(), &QHeaderView::sectionClicked, this, [this](int column) { ColumnClick(column); });
  // The list's events are the panel's own.
  valueList_->OnSelectItem = [this](QObject*, TListItem* item, bool selected) {
    if (OnItemSelect) OnItemSelect(this, item, item->Index(), selected);
  };
  valueList_->OnChange = [this](QObject*, TListItem* item, TItemChange change) {
    if (OnItemChange) OnItemChange(this, item, change);
  };
  valueList_->OnChanging = [this](QObject*, TListItem* item, TItemChange change, bool& allow) {
    if (OnItemChanging) OnItemChanging(this, item, change, allow);
  };

  // Switched off before the link is made: Align would make the button as high as the whole list.
  // LayoutValues places this one.
  valueButton_->SetAutoAlign(false);
  valueButton_->SetF2Control(valueList_);
  valueButton_->OnClick = [this](QObject*) { OpenWinClick(valueList_); };
  deleteButton_ = new TGSpeedButton(this);
  deleteButton_->setObjectName("DeleteButton");
  deleteButton_->SetGlyphIndex(47);
  deleteButton_->OnClick = [this](QObject*) { DeleteClick(); };
  clearButton_ = new TGSpeedButton(this);
  clearButton_->setObjectName("ClearButton");
  clearButton_->SetGlyphIndex(4);
  clearButton_->OnClick = [this](QObject*) { ClearClick(); };
  // The casts give the list one element type, as the buttons are of two classes.
  for (TGSpeedButton* button : {static_cast<TGSpeedButton*>(beginButton_), static_cast<TGSpeedButton*>(endButton_),
                                static_cast<TGSpeedButton*>(valueButton_), deleteButton_, clearButton_}) {
    button->SetFlat(true);
    button->resize(kButtonSide, kButtonSide);
  }
  SetGlyphIndex(8);

  SetChildHints({QString::fromUtf8("用户自定输入方式"), QString::fromUtf8("区间选择-起始信息"),
                 QString::fromUtf8("区间选择-起始信息开窗"), QString::fromUtf8("区间选择-截止信息"),
                 QString::fromUtf8("区间选择-截止信息开窗"), QString::fromUtf8("多选-己选择的信息"),
                 QString::fromUtf8("多选-信息开窗"), QString::fromUtf8("多选-删除一笔信息"),
                 QString::fromUtf8("多选-删除己选信息")});
  // Even an empty mask goes through the setter, because it also fills rules_.blankText, which
  // DoExit passes on with the rules.
  SetEditMask(QString());

  // The filter also watches the parts' focus: leaving the panel is seen there.
  for (QWidget* child : findChildren<QWidget*>()) child->installEventFilter(this);

  font_->Bind(this);  // lays the panel out: its parts exist now
  UpdateVisibility(style_);
  Layout();
}

TSelectPanel::~TSelectPanel() {
  // The parts outlive this body (Qt deletes them later): they report to no one now.
  destroying_ = true;
  for (QWidget* child : findChildren<QWidget*>()) child->removeEventFilter(this);
}

bool TSelectPanel::Contains(QObject* object) const {
  // The walk starts at the object itself, so the panel counts as containing itself, and it reaches
  // nested parts such as the list's viewport.
  for (QObject* o = object; o != nullptr; o = o->parent())
    if (o == this) return true;
  return false;
}

bool TSelectPanel::ValueListActive() const {
  // userChoice_ true means the range group, false the list; it counts under sp_UserChoice alone.
  return style_ == sp_Discrete || (style_ == sp_UserChoice && !userChoice_);
}

// ---- Style and layout ----

void TSelectPanel::SetStyle(TSelectStyle style) {
  // Setting the present style fires no events. A real change asks OnStyleChanging first, and a
  // refusal leaves visibility, size and style_ untouched.
  if (style == style_) return;
  TSelectStyle next = style;
  if (OnStyleChanging) {
    bool accept = true;
    OnStyleChanging(this, style_, next, accept);
    if (!accept) return;
  }
  const TSelectStyle old = style_;
  UpdateVisibility(next);
  // The size is exchanged when the change enters or leaves sp_Range. From sp_Discrete to sp_Range
  // it is, from sp_Discrete to sp_UserChoice it is not; with the vertical layout in use the size
  // stays.
  if ((old == sp_Range) != (next == sp_Range) && !useVertical_) ExchangeSize();
  // style_ still holds the old style, and a resize just above may have laid the parts out by it,
  // so the new style is passed explicitly.
  LayoutFor(next);
  if (OnStyleChange) OnStyleChange(this, old, next);
  style_ = next;
  // A setter called from the OnStyleChange handler still worked with the old style_, so the
  // visibility is set once more.
  UpdateVisibility(style_);
}

void TSelectPanel::SetUseVertical(bool on) {
  // The setting can be changed under sp_Range alone; under another style the call has no effect.
  if (on == useVertical_ || style_ != sp_Range) return;
  useVertical_ = on;
  ExchangeSize();
  Layout();
}

// The size the panel leaves is kept for the way back.
void TSelectPanel::ExchangeSize() {
  // The present size is read before the resize and stored after it. A panel of 353 by 45 leaves
  // 353 and 45 in the two fields, so a second call brings that size back.
  const QSize now = size();
  resize(otherWidth_, otherHeight_);
  otherWidth_ = now.width();
  otherHeight_ = now.height();
}

QList<QWidget*> TSelectPanel::RangeGroup() const {
  // The controls are siblings of rangePanel_, not its children, so hiding that panel would leave
  // them on view; each has to be listed.
  return {rangePanel_, beginLabel_, endLabel_, beginEdit_, endEdit_, beginButton_, endButton_};
}

QList<QWidget*> TSelectPanel::ValueGroup() const {
  // As in RangeGroup, the controls only lie on valuePanel_ and must be shown and hidden one by
  // one.
  return {valuePanel_, valueList_, valueButton_, deleteButton_, clearButton_};
}

void TSelectPanel::UpdateVisibility(TSelectStyle style) {
  // The style is a parameter because SetStyle calls this before style_ changes.
  const bool range = style == sp_Range || (style == sp_UserChoice && userChoice_);
  typeCheck_->setVisible(style == sp_UserChoice);
  for (QWidget* w : ValueGroup()) w->setVisible(!range);
  for (QWidget* w : RangeGroup()) w->setVisible(range);
  // The loops above showed the whole group; the open-window buttons are then taken back when
  // canOpenWin_ is off. This order matters, as a loop run later would show them again.
  beginButton_->setVisible(range && canOpenWin_);
  endButton_->setVisible(range && canOpenWin_);
  valueButton_->setVisible(!range && canOpenWin_);
  setFocusProxy(range ? nullptr : valueList_);
}

void TSelectPanel::Layout() { LayoutFor(style_); }

void TSelectPanel::LayoutFor(TSelectStyle style) {
  const QFontMetrics metrics(font());
  const int captionHeight = metrics.height();
  typeCheck_->resize(QFontMetrics(typeCheck_->font()).horizontalAdvance(typeCheck_->Caption()) + 24,
                     QFontMetrics(typeCheck_->font()).height() + 2);
  // The area below the caption: a panel of 353 by 45 with a caption height of 15 gives x 2, y 18,
  // width 349 and height 45 - 15 - 3 - 2 = 25.
  QRect inner(2, captionHeight + 3, width() - 4, height() - captionHeight - 3 - 2);
  bool stacked = useVertical_;
  // This style puts the check box in a row of its own, starts the area below it and stacks the two
  // edits whatever useVertical_ says.
  if (style == sp_UserChoice) {
    typeCheck_->move(16, captionHeight + 1);
    const int top = typeCheck_->y() + typeCheck_->height() + 1;
    inner = QRect(2, top, width() - 4, height() - top - 2);
    stacked = true;
  }
  // Both panels get their bounds first, since LayoutRange and LayoutValues read size and position
  // from them. The hidden group is laid out too, so switching finds it in place.
  rangePanel_->setGeometry(inner);
  valuePanel_->setGeometry(inner);
  LayoutRange(stacked);
  LayoutValues();
}

void TSelectPanel::LayoutRange(bool stacked) {
  const int w = rangePanel_->width();
  const int h = rangePanel_->height();
  const QPoint at = rangePanel_->pos();  // the group's controls lie on the range panel
  // Each word list holds the text for the single row at 0 and for the stacked rows at 1.
  const int entry = stacked ? 1 : 0;
  beginLabel_->setText(Entry(beginWords_, entry));
  endLabel_->setText(Entry(finalWords_, entry));
  beginLabel_->adjustSize();
  endLabel_->adjustSize();
  // The width a button takes beside an edit: 24 plus a gap of 2 makes 26, or 0 without buttons.
  const int buttons = canOpenWin_ ? kEditHeight + beginButton_->Gap() : 0;

  if (!stacked) {
    // label edit [button] label edit [button], the edits sharing what is left.
    const int gaps = canOpenWin_ ? 2 + 2 + 2 + 2 : 2 + 4 + 2;
    // With w 349, labels of 12 each and buttons of 26, fixed is 24 + 52 + 8 + 2 = 86, and each
    // edit gets (349 - 86) / 2 = 131. In a narrow panel the minimum of 10 holds and the row may
    // run past the edge.
    const int fixed = beginLabel_->width() + endLabel_->width() + 2 * buttons + gaps + 2;
    const int editWidth = std::max(10, (w - fixed) / 2);
    const int top = (h - kEditHeight) / 2;
    int x = 1;
    beginLabel_->move(at + QPoint(x, (h - beginLabel_->height()) / 2));
    x += beginLabel_->width() + 2;
    beginEdit_->setGeometry(QRect(at + QPoint(x, top), QSize(editWidth, kEditHeight)));
    // Steps over the edit and, when there is one, the button that Align will put behind it.
    x += editWidth + (canOpenWin_ ? buttons + 2 : 4);
    endLabel_->move(at + QPoint(x, (h - endLabel_->height()) / 2));
    x += endLabel_->width() + 2;
    endEdit_->setGeometry(QRect(at + QPoint(x, top), QSize(editWidth, kEditHeight)));
  } else {
    // Begin row above end row, the free height in three equal gaps.
    const int gap = std::max(0, (h - 2 * kEditHeight) / 3);
    // The wider label sets the start of both edits, so they line up.
    const int labels = std::max(beginLabel_->width(), endLabel_->width());
    const int x = 1 + labels + 2;
    const int editWidth = std::max(10, w - x - buttons - 2);
    beginLabel_->move(at + QPoint(1, gap + (kEditHeight - beginLabel_->height()) / 2));
    beginEdit_->setGeometry(QRect(at + QPoint(x, gap), QSize(editWidth, kEditHeight)));
    endLabel_->move(at + QPoint(1, 2 * gap + kEditHeight + (kEditHeight - endLabel_->height()) / 2));
    endEdit_->setGeometry(QRect(at + QPoint(x, 2 * gap + kEditHeight), QSize(editWidth, kEditHeight)));
  }
  // Called directly, because an edit whose bounds did not change sends no event, and Qt holds back
  // the move and resize events of a hidden one.
  beginButton_->Align();
  endButton_->Align();
}

void TSelectPanel::LayoutValues() {
  const int w = valuePanel_->width();
  const int h = valuePanel_->height();
  const QPoint at = valuePanel_->pos();  // the group's controls lie on the value panel
  // For a width of 349 the buttons start at 326 and the list is 324 wide, leaving 2 pixels between
  // them. With the open button shown, delete sits at 23 and clear at 46; without it they move up
  // to 0 and 23.
  const int x = w - kButtonSide;
  int y = 0;
  if (canOpenWin_) {
    valueButton_->setGeometry(QRect(at + QPoint(x, y), QSize(kButtonSide, kButtonSide)));
    y += kButtonSide;
  }
  deleteButton_->setGeometry(QRect(at + QPoint(x, y), QSize(kButtonSide, kButtonSide)));
  clearButton_->setGeometry(QRect(at + QPoint(x, y + kButtonSide), QSize(kButtonSide, kButtonSide)));
  valueList_->setGeometry(QRect(at, QSize(std::max(0, x - 2), h)));
}

void TSelectPanel::resizeEvent(QResizeEvent* event) {
  QGroupBox::resizeEvent(event);
  Layout();
}

void TSelectPanel::SetUserChoice(bool on) {
  // Stored under whatever style is set, but it changes the view under sp_UserChoice alone.
  // OnTypeClick is not fired from here.
  userChoice_ = on;
  typeCheck_->SetChecked(on);
  UpdateVisibility(style_);
  Layout();
}

void TSelectPanel::SetHintWord(const QString& word) {
  typeCheck_->SetCaption(word);
  // The check box is sized from its caption, so a new word needs a new layout.
  Layout();
}

void TSelectPanel::SetCanOpenWin(bool on) {
  canOpenWin_ = on;
  UpdateVisibility(style_);
  // The edits give up or gain the width of the buttons, so visibility alone is not enough.
  Layout();
}

void TSelectPanel::SetGlyphIndex(int index) {
  glyphIndex_ = index;
  for (TF2Button* button : {beginButton_, endButton_, valueButton_}) button->SetGlyphIndex(index);
}

void TSelectPanel::SetEditMask(const QString& mask) {
  editMask_ = mask;
  beginEdit_->SetEditMask(mask);
  endEdit_->SetEditMask(mask);
  // What an empty edit holds under the mask, as the edit itself answers it.
  const QString kept = beginEdit_->text();
  {
    // Fixed characters of a mask stay in a cleared edit: 00.00 leaves a single point. That text is
    // recorded as blank and the former content put back, with signals blocked so that no one sees
    // the edit empty. One edit is enough, as both have the same mask.
    const QSignalBlocker quiet(beginEdit_);
    beginEdit_->clear();
    rules_.blankText = beginEdit_->text();
    beginEdit_->setText(kept);
  }
}

QList<QWidget*> TSelectPanel::HintTargets() const {
  // The order is the contract of SetChildHints and ChildHints: hint number i belongs to part
  // number i, so a reordering would move hints to other parts.
  return {typeCheck_, beginEdit_,   beginButton_,  endEdit_,    endButton_,
          valueList_, valueButton_, deleteButton_, clearButton_};
}

void TSelectPanel::SetChildHints(const QStringList& hints) {
  const QList<QWidget*> targets = HintTargets();
  // A short list leaves the remaining parts with the hints they have, and surplus hints are
  // ignored.
  for (int i = 0; i < std::min<int>(hints.size(), targets.size()); ++i) targets[i]->setToolTip(hints[i]);
}

QStringList TSelectPanel::ChildHints() const {
  QStringList hints;
  for (QWidget* target : HintTargets()) hints << target->toolTip();
  return hints;
}

void TSelectPanel::SetBeginWords(const QStringList& words) {
  beginWords_ = words;
  Layout();
}

void TSelectPanel::SetFinalWords(const QStringList& words) {
  finalWords_ = words;
  Layout();
}

void TSelectPanel::SetHideSelection(bool on) {
  hideSelection_ = on;
  QPalette palette = valueList_->palette();
  const QPalette standard = valueList_->style()->standardPalette();
  // The inactive colours alone are changed, so a list with the focus looks the same either way.
  // When on, selected rows take the plain background and text colours; when off, they take the
  // standard active ones and stay visible without the focus.
  palette.setColor(
      QPalette::Inactive, QPalette::Highlight,
      on ? palette.color(QPalette::Inactive, QPalette::Base) : standard.color(QPalette::Active, QPalette::Highlight));
  palette.setColor(QPalette::Inactive, QPalette::HighlightedText,
                   on ? palette.color(QPalette::Inactive, QPalette::Text)
                      : standard.color(QPalette::Active, QPalette::HighlightedText));
  valueList_->setPalette(palette);
}

// ---- Buttons ----

void TSelectPanel::OpenWinClick(QWidget* control) {
  // The focus moves first, so the form finds the control focused when the request arrives.
  control->setFocus(Qt::OtherFocusReason);
  // OwnerOf starts above the panel, so the request goes to the panel's owner and not to the panel.
  // It has been handled by the time OnOpenWinClick runs.
  SendOpenWinRequest(OwnerOf(this), control);
  if (OnOpenWinClick) OnOpenWinClick(this, control);
}

void TSelectPanel::ClearClick() {
  ListItems()->Clear();
  valueList_->setFocus(Qt::OtherFocusReason);
  // Fired after the list is empty, so a handler cannot prevent the clearing, unlike OnDeleteClick.
  if (OnClearClick) OnClearClick(clearButton_);
}

void TSelectPanel::DeleteClick() {
  // Without a handler the deletion goes ahead; a handler is asked before an item is removed.
  bool accept = true;
  if (OnDeleteClick) OnDeleteClick(deleteButton_, accept);
  if (!accept) return;
  for (TListItem* item : valueList_->SelectedItems()) item->Delete();
}

void TSelectPanel::TypeClick() {
  if (style_ != sp_UserChoice) return;
  // The check box has already changed, so its state is taken over before the view is rebuilt and
  // OnTypeClick tells the outside.
  userChoice_ = typeCheck_->Checked();
  Layout();
  UpdateVisibility(style_);
  if (OnTypeClick) OnTypeClick(typeCheck_);
}

// ---- Value list ----

// The item may be gone afterwards, when it was a duplicate.
TListItem* TSelectPanel::AddItem(const QString& caption, const QStringList& subItems) {
  // ItemsChanged may delete this very item; the QPointer then turns null, and so does the result.
  QPointer<TListItem> item = ListItems()->Add(caption, subItems);
  ItemsChanged();
  return item.data();
}

QStringList TSelectPanel::Items() const {
  QStringList captions;
  for (int i = 0; i < ItemCount(); ++i) captions << Item(i)->Caption();
  return captions;
}

void TSelectPanel::SetItems(const QStringList& captions) {
  ListItems()->Clear();
  // Items are added straight to the list, so sorting and the search for duplicates run once at the
  // end and not per caption.
  for (const QString& caption : captions) ListItems()->Add(caption, {});
  ItemsChanged();
}

void TSelectPanel::ClearItems() { ListItems()->Clear(); }

// New values keep the list sorted and, when asked for, free of duplicates.
void TSelectPanel::ItemsChanged() {
  // Sorting comes first because RemoveDuplicates compares neighbours only.
  if (sortListBox_) Sort();
  if (checkDuplicate_ != cd_None && ValueListActive()) RemoveDuplicates();
}

QStringList TSelectPanel::ColumnCaptions() const {
  QStringList captions;
  for (int c = 0; c < ListColumns()->Count(); ++c) captions << ListColumns()->At(c)->Caption();
  return captions;
}

void TSelectPanel::SetColumnCaptions(const QStringList& captions) {
  ListColumns()->Clear();
  for (const QString& caption : captions) ListColumns()->Add()->SetCaption(caption);
  // Widths are set once all the columns are there.
  for (int c = 0; c < ListColumns()->Count(); ++c) ListColumns()->At(c)->SetWidth(TListColumn::ColumnTextWidth);
}

void TSelectPanel::SetCheckDuplicate(TCheckDuplicate check) {
  checkDuplicate_ = check;
  if (check == cd_None) return;
  // The search needs equal captions side by side, so sorting by column 0 is switched on with it.
  // Choosing cd_None leaves the sorting as it is.
  SetSortListBox(true);
  if (ValueListActive()) RemoveDuplicates();
}

void TSelectPanel::SetSortListBox(bool on) {
  sortListBox_ = on;
  // Switching off keeps the present order of the items; switching on starts again with column 0,
  // ascending.
  if (on) {
    sortColumn_ = 0;
    sortAscending_ = true;
    Sort();
  }
}

void TSelectPanel::ColumnClick(int column) {
  // A second click on the same column turns the direction round; another column starts ascending.
  if (column == sortColumn_)
    sortAscending_ = !sortAscending_;
  else {
    sortColumn_ = column;
    sortAscending_ = true;
  }
  Sort();
}

// By the sort column, locale-aware and ignoring case; ties by column 0, then column 1.
void TSelectPanel::Sort() {
  QCollator collator;
  collator.setCaseSensitivity(Qt::CaseInsensitive);
  const int s = sortColumn_;
  valueList_->CustomSort([&](const TListItem* a, const TListItem* b) {
    int r = collator.compare(a->ColumnText(s), b->ColumnText(s));
    if (r == 0) {
      if (s == 0)
        r = collator.compare(a->ColumnText(1), b->ColumnText(1));
      else if (s == 1)
        r = collator.compare(a->ColumnText(0), b->ColumnText(0));
      else {
        r = collator.compare(a->ColumnText(0), b->ColumnText(0));
        if (r == 0) r = collator.compare(a->ColumnText(1), b->ColumnText(1));
      }
    }
    // The sign is turned after the ties are settled, so a descending order reverses the tie-breaks
    // too.
    return sortAscending_ ? r : -r;
  });
}

void TSelectPanel::RemoveDuplicates() {
  // Running from the end keeps the indexes still to visit valid after a deletion. Of equal
  // neighbours the first stays: "AB", "ab" becomes "AB" under cd_CaseInsensitive, while the exact
  // comparison keeps both. Lists of fewer than two items skip the loop.
  for (int i = ItemCount() - 1; i >= 1; --i) {
    const QString now = Item(i)->Caption();
    const QString before = Item(i - 1)->Caption();
    const bool same = checkDuplicate_ == cd_CaseInsensitive ? now.toUpper() == before.toUpper() : now == before;
    if (same) ListItems()->Delete(i);
  }
}

// ---- Leaving the panel ----

// The panel or one of its parts lost the focus. It is left only when the focus
// went to another control of the same window that is shown: a window that goes
// (closed, destroyed) or another window taking the focus (it comes back here
// later) is no exit.
void TSelectPanel::FocusLeft(const QFocusEvent* event) {
  if (destroying_) return;
  const Qt::FocusReason reason = event->reason();
  if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason) return;
  QWidget* now = QApplication::focusWidget();  // Qt has moved the focus already
  // A move from one part to another, or to nothing at all, is not an exit.
  if (now == nullptr || Contains(now)) return;
  QWidget* form = window();
  if (now->window() != form || !form->isVisible()) return;
  DoExit();
}

void TSelectPanel::DoExit() {
  // A mask that begins with '!' keeps its leading and trailing blanks.
  if (!editMask_.startsWith(QLatin1Char('!'))) {
    for (TPellMaskEdit* edit : {beginEdit_, endEdit_}) {
      const QString trimmed = TrimBlanks(edit->text());
      // Written back only when something was cut, so an unchanged edit raises no signal.
      if (trimmed != edit->text()) edit->setText(trimmed);
    }
  }
  // Both texts are read before either edit is written; otherwise the exchange would lose one of
  // them.
  const QString begin = beginEdit_->text();
  const QString end = endEdit_->text();
  if (RangeNeedsExchange(begin, end, rules_)) {
    beginEdit_->setText(end);
    endEdit_->setText(begin);
  }
  // Last, so that a handler reads the trimmed and exchanged texts.
  if (OnExit) OnExit(this);
}

// ---- Events of the sub-controls, passed on as the panel's own ----

bool TSelectPanel::event(QEvent* event) {
  // A button's request for one of the panel's own controls goes no further:
  // the panel has already sent its own to its form.
  if (event->type() == TOpenWinEvent::EventType()) return true;
  return QGroupBox::event(event);
}

void TSelectPanel::changeEvent(QEvent* event) {
  QGroupBox::changeEvent(event);
  if (event->type() == QEvent::EnabledChange) {
    const bool on = isEnabled();
    // The state is set on each part directly, nested ones included, so a part disabled on its own
    // is enabled again together with the panel.
    for (QWidget* child : findChildren<QWidget*>()) child->setEnabled(on);
  } else if (event->type() == QEvent::FontChange && typeCheck_ != nullptr) {
    // Caption height, labels and the check box are measured with the font.
    Layout();
  }
}

void TSelectPanel::focusInEvent(QFocusEvent* event) {
  QGroupBox::focusInEvent(event);
  // The original reason is handed on, so the list can tell a tab from a click.
  if (ValueListActive()) valueList_->setFocus(event->reason());
}

void TSelectPanel::focusOutEvent(QFocusEvent* event) {
  QGroupBox::focusOutEvent(event);
  FocusLeft(event);
}

bool TSelectPanel::PassMouse(QObject* watched, QEvent* event) {
  auto* mouse = static_cast<QMouseEvent*>(event);
  QWidget* widget = qobject_cast<QWidget*>(watched);
  // The list and the edits report themselves; the other parts speak as the panel.
  const bool own =
      watched == valueList_ || watched == valueList_->viewport() || watched == beginEdit_ || watched == endEdit_;
  // The viewport is an inner part of the list, so the list stands in as the sender.
  QObject* sender = own ? (watched == valueList_->viewport() ? valueList_ : watched) : this;
  QPoint pos = mouse->position().toPoint();
  // Positions are relative to the sender: a press at (5, 5) on a button at (330, 40) is reported
  // as (335, 45) of the panel.
  if (!own && widget != nullptr) pos = widget->mapTo(this, pos);
  if (watched == valueList_->viewport()) pos = valueList_->viewport()->mapTo(valueList_, pos);
  switch (event->type()) {
    case QEvent::MouseButtonPress:
      if (OnMouseDown) OnMouseDown(sender, mouse->button(), mouse->modifiers(), pos);
      break;
    case QEvent::MouseMove:
      if (OnMouseMove) OnMouseMove(sender, mouse->modifiers(), pos);
      break;
    // A click counts on release of the left button inside the same part, so dragging off it
    // cancels the click. OnMouseUp comes before OnClick.
    case QEvent::MouseButtonRelease:
      if (OnMouseUp) OnMouseUp(sender, mouse->button(), mouse->modifiers(), pos);
      // The buttons and the check box have clicks of their own.
      if (mouse->button() == Qt::LeftButton && OnClick && qobject_cast<TSpeedButton*>(watched) == nullptr &&
          watched != typeCheck_ && (widget == nullptr || widget->rect().contains(mouse->position().toPoint())))
        OnClick(sender);
      break;
    case QEvent::MouseButtonDblClick:
      if (OnDblClick) OnDblClick(sender);
      break;
    default: break;
  }
  // Mouse events are reported and then still reach the part.
  return false;
}

bool TSelectPanel::PassKey(QObject* watched, QEvent* event) {
  auto* key = static_cast<QKeyEvent*>(event);
  int code = key->key();
  if (event->type() == QEvent::KeyPress) {
    if (OnKeyDown) OnKeyDown(watched, code, key->modifiers());
    // A code of 0 at this point stops the key before OnKeyPress and the part see it.
    if (code == 0) return true;
    // Keys without text, such as the arrows, skip this step; a text that is empty afterwards
    // swallows the key.
    if (OnKeyPress && !key->text().isEmpty()) {
      QString text = key->text();
      OnKeyPress(watched, text);
      if (text.isEmpty()) return true;
    }
  } else {
    if (OnKeyUp) OnKeyUp(watched, code, key->modifiers());
    if (code == 0) return true;
  }
  return false;
}

bool TSelectPanel::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
      if (PassMouse(watched, event)) return true;
      break;
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
      if (PassKey(watched, event)) return true;
      break;
    // The focus change is observed, not stopped: the part still gets its event.
    case QEvent::FocusOut: FocusLeft(static_cast<QFocusEvent*>(event)); break;
    // A widget created later inside a watched part gets the filter too, so its keys, mouse and
    // focus are not missed.
    case QEvent::ChildAdded:
      if (auto* added = qobject_cast<QWidget*>(static_cast<QChildEvent*>(event)->child()))
        added->installEventFilter(this);
      break;
    default: break;
  }
  return QGroupBox::eventFilter(watched, event);
}

}  // namespace orv::components
