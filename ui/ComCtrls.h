// List, tree, grid, tab, status-bar and menu controls with the platform's
// published properties, and the collections they hold (columns, items,
// panels, nodes) as objects reachable by property path.
#pragma once

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QTabBar>
#include <QTableWidget>
#include <QTreeWidget>
#include <memory>
#include <vector>

#include "ui/Font.h"
#include "ui/StdCtrls.h"
#include "ui/UiTypes.h"

namespace orv {

// A collection: items by index, each an object with published properties.
class TCollection : public QObject {
  Q_OBJECT
  Q_PROPERTY(int Count READ Count)

 public:
  // The exclusive upper bound for Item, so a caller checks an index against it before asking for
  // an object.
  virtual int Count() const = 0;
  virtual QObject* Item(int index) const = 0;  // null outside [0, Count)
};

// One-line edit.
class TEdit : public QLineEdit {
  Q_OBJECT
  Q_PROPERTY(QString Text READ Text WRITE SetText)
  Q_PROPERTY(QString Hint READ Hint WRITE SetHint)
  Q_PROPERTY(QString ImeName READ ImeName WRITE SetImeName)
  Q_PROPERTY(QObject* Font READ Font)

 public:
  explicit TEdit(QWidget* owner);
  // Text lives in the QLineEdit itself; no second copy is kept that could fall out of step.
  QString Text() const { return text(); }
  void SetText(const QString& t) { setText(t); }
  QString Hint() const { return toolTip(); }
  // Hint is Qt's tooltip under another name, so a hint set here and one set through setToolTip are
  // the same value.
  void SetHint(const QString& hint) { setToolTip(hint); }
  QString ImeName() const { return imeName_; }
  // Only records the name; Qt's input method is not touched by this call.
  void SetImeName(const QString& name) { imeName_ = name; }
  // The control keeps ownership: the pointer is valid only as long as the control, and a caller
  // must not delete it.
  TFont* Font() const { return font_.get(); }

 private:
  std::unique_ptr<TFont> font_;
  QString imeName_;
};

// Multi-line edit whose lines are an object property, so a language package can reach one line by
// path. The attribute "Lines_2" on a memo is split into the property Lines and the index 2, and
// the third line is replaced.
class TMemo : public QPlainTextEdit {
  Q_OBJECT
  Q_PROPERTY(QObject* Lines READ Lines)
  Q_PROPERTY(QString Hint READ Hint WRITE SetHint)
  Q_PROPERTY(QString ImeName READ ImeName WRITE SetImeName)
  Q_PROPERTY(QObject* Font READ Font)

 public:
  explicit TMemo(QWidget* owner);
  // Owned by the memo, like Font; callers change the list's contents and never replace the object
  // itself.
  TStrings* Lines() const { return lines_.get(); }
  QString Hint() const { return toolTip(); }
  void SetHint(const QString& hint) { setToolTip(hint); }
  QString ImeName() const { return imeName_; }
  void SetImeName(const QString& name) { imeName_ = name; }
  TFont* Font() const { return font_.get(); }

 private:
  std::unique_ptr<TStrings> lines_;
  std::unique_ptr<TFont> font_;
  QString imeName_;
};

// Combo box: assigning its items leaves none selected, as the platform's does.
class TComboBox : public QComboBox {
  Q_OBJECT
  Q_PROPERTY(QObject* Items READ Items)
  Q_PROPERTY(int ItemIndex READ ItemIndex WRITE SetItemIndex)
  Q_CLASSINFO("enum:Style", "TComboBoxStyle")
  Q_PROPERTY(int Style READ StyleValue WRITE SetStyleValue)
  ORV_ENUM_ACCESSORS(Style, TComboBoxStyle)
  Q_PROPERTY(QString Text READ Text WRITE SetText)
  Q_PROPERTY(QString Hint READ Hint WRITE SetHint)
  Q_PROPERTY(QString ImeName READ ImeName WRITE SetImeName)
  Q_PROPERTY(QObject* Font READ Font)

 public:
  explicit TComboBox(QWidget* owner);
  TStrings* Items() const { return items_.get(); }
  // Qt's current index, counted from 0, with -1 when nothing is selected.
  int ItemIndex() const { return currentIndex(); }
  // Passing -1 clears the selection, which lets a caller save ItemIndex, refill Items and put the
  // old state back even when nothing was selected.
  void SetItemIndex(int index) { setCurrentIndex(index); }
  TComboBoxStyle Style() const { return style_; }
  void SetStyle(TComboBoxStyle style);
  QString Text() const { return currentText(); }
  void SetText(const QString& t);
  QString Hint() const { return toolTip(); }
  void SetHint(const QString& hint) { setToolTip(hint); }
  QString ImeName() const { return imeName_; }
  void SetImeName(const QString& name) { imeName_ = name; }
  TFont* Font() const { return font_.get(); }

 private:
  std::unique_ptr<TStrings> items_;
  std::unique_ptr<TFont> font_;
  // Kept in a field of its own, so Style returns the platform value last stored and not one
  // derived from Qt's combo box state.
  TComboBoxStyle style_ = csDropDown;
  QString imeName_;
};

// List box with its entries as a string list. Items is not a TCollection: the path "Items_1" on a
// list box ends at the TStrings and names its second line, not an object with properties.
class TListBox : public QListWidget {
  Q_OBJECT
  Q_PROPERTY(QObject* Items READ Items)
  Q_PROPERTY(int ItemIndex READ ItemIndex WRITE SetItemIndex)
  Q_CLASSINFO("enum:Style", "TListBoxStyle")
  Q_PROPERTY(int Style READ StyleValue WRITE SetStyleValue)
  ORV_ENUM_ACCESSORS(Style, TListBoxStyle)
  Q_PROPERTY(QString Hint READ Hint WRITE SetHint)
  Q_PROPERTY(QObject* Font READ Font)

 public:
  explicit TListBox(QWidget* owner);
  TStrings* Items() const { return items_.get(); }
  // Counted from 0; -1 means that no row is current.
  int ItemIndex() const { return currentRow(); }
  void SetItemIndex(int index) { setCurrentRow(index); }
  TListBoxStyle Style() const { return style_; }
  // Only stores the value for Style to return; the widget is neither redrawn nor rebuilt here.
  void SetStyle(TListBoxStyle style) { style_ = style; }
  QString Hint() const { return toolTip(); }
  void SetHint(const QString& hint) { setToolTip(hint); }
  TFont* Font() const { return font_.get(); }

 private:
  std::unique_ptr<TStrings> items_;
  std::unique_ptr<TFont> font_;
  TListBoxStyle style_ = lbStandard;
};

// --- list view --------------------------------------------------------------

class TListView;

// One column of a list view, holding the caption and width itself. TListView::Refresh draws from
// these objects, so they are the source and the widget's header is the copy.
class TListColumn : public QObject {
  Q_OBJECT
  Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
  Q_PROPERTY(int Width READ Width WRITE SetWidth)

 public:
  explicit TListColumn(TListView* view) : view_(view) {}
  QString Caption() const { return caption_; }
  void SetCaption(const QString& caption);
  int Width() const { return width_; }
  void SetWidth(int width);

 private:
  // Not owned. The view owns the collection that owns this column, so the pointer lasts as long as
  // the column stays in that collection.
  TListView* view_;
  QString caption_;
  // The width a column has until SetWidth is called.
  int width_ = 50;
};

// The columns of a list view. Being a TCollection, it can be indexed in a path:
// "Columns.Items_1.Caption" goes from the view to this object, then to column 1, then to its
// caption.
class TListColumns : public TCollection {
  Q_OBJECT

 public:
  explicit TListColumns(TListView* view) : view_(view) {}
  int Count() const override { return static_cast<int>(columns_.size()); }
  QObject* Item(int index) const override;
  // The collection owns the new column; the returned pointer is for use, not for deletion.
  TListColumn* Add();
  // The downcast holds because columns_ can contain nothing but TListColumn objects; a null from
  // Item stays null through it.
  TListColumn* At(int index) const { return static_cast<TListColumn*>(Item(index)); }

 private:
  TListView* view_;
  // Holds pointers, not values, so a column keeps its address when the vector grows and earlier
  // results of Add stay usable.
  std::vector<std::unique_ptr<TListColumn>> columns_;
};

// One row of a list view: Caption is the row's own text and SubItems holds further texts as a
// string list. The path "Items_0.SubItems.Strings_1" on the view therefore ends at the second
// sub-item of the first row.
class TListItem : public QObject {
  Q_OBJECT
  Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
  Q_PROPERTY(QObject* SubItems READ SubItems)

 public:
  explicit TListItem(TListView* view);
  QString Caption() const { return caption_; }
  void SetCaption(const QString& caption);
  TStrings* SubItems() const { return subItems_.get(); }

 private:
  TListView* view_;
  QString caption_;
  // Created for and owned by this item alone, so the list goes away with the row.
  std::unique_ptr<TStrings> subItems_;
};

// A list view's items (not a collection: a path "Items_n" on it stays).
class TListItems : public QObject {
  Q_OBJECT
  Q_PROPERTY(int Count READ Count)

 public:
  explicit TListItems(TListView* view) : view_(view) {}
  int Count() const { return static_cast<int>(items_.size()); }
  // Callers compare the index with Count first, as the language reader does before it follows
  // "Items_n" on a list view.
  TListItem* At(int index) const;
  TListItem* Add();

 private:
  TListView* view_;
  // Rows are held by pointer, so adding one does not move those handed out before.
  std::vector<std::unique_ptr<TListItem>> items_;
};

// List view drawn by a QTreeWidget. Columns and items live in the two collections, which have
// pointers back to this view, and Refresh carries their contents into the widget.
class TListView : public QTreeWidget {
  Q_OBJECT
  Q_PROPERTY(QObject* Columns READ Columns)
  Q_PROPERTY(QObject* Items READ Items)
  Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
  Q_PROPERTY(QString Hint READ Hint WRITE SetHint)
  Q_PROPERTY(QObject* Font READ Font)

 public:
  explicit TListView(QWidget* owner);
  TListColumns* Columns() const { return columns_.get(); }
  TListItems* Items() const { return items_.get(); }
  // The platform's list view has no caption of its own; kept as text.
  QString Caption() const { return caption_; }
  // Only stores the text; nothing is redrawn.
  void SetCaption(const QString& caption) { caption_ = caption; }
  QString Hint() const { return toolTip(); }
  void SetHint(const QString& hint) { setToolTip(hint); }
  TFont* Font() const { return font_.get(); }
  void Refresh();  // redraws columns and items from the collections

 private:
  // Members are destroyed before the QTreeWidget base, so the columns and items are gone before
  // the widget part they refer to.
  std::unique_ptr<TListColumns> columns_;
  std::unique_ptr<TListItems> items_;
  std::unique_ptr<TFont> font_;
  QString caption_;
};

// --- tree view --------------------------------------------------------------

class TTreeNode : public QObject {
  Q_OBJECT
  Q_PROPERTY(QString Text READ Text WRITE SetText)

 public:
  // The item must not be null: Text and SetText use it unchecked.
  explicit TTreeNode(QTreeWidgetItem* item) : item_(item) {}
  QString Text() const { return item_->text(0); }
  // Writes straight into column 0 of the tree item, so there is no separate text to refresh
  // afterwards.
  void SetText(const QString& text) { item_->setText(0, text); }
  QTreeWidgetItem* Item() const { return item_; }

 private:
  // Not owned. Deleting the tree item by other means, such as clearing the QTreeWidget, leaves
  // this pointer dangling.
  QTreeWidgetItem* item_;
};

// Nodes by absolute index: depth first, each node before its children.
class TTreeNodes : public QObject {
  Q_OBJECT
  Q_PROPERTY(int Count READ Count)

 public:
  explicit TTreeNodes(QTreeWidget* tree) : tree_(tree) {}
  int Count() const { return static_cast<int>(nodes_.size()); }
  // The index counts through all levels. With A holding child B, followed by a top-level C, the
  // order is A 0, B 1, C 2; another child under A takes 2 and moves C to 3, so an index must not
  // be kept across Add.
  TTreeNode* At(int absoluteIndex) const;
  // Appends a node under parent (a top-level node for null).
  TTreeNode* Add(TTreeNode* parent, const QString& text);

 private:
  // Needed because a node added under an earlier parent shifts the index of the nodes after it.
  void Reindex();

  QTreeWidget* tree_;
  // Carries ownership only; its order says nothing about a node's absolute index.
  std::vector<std::unique_ptr<TTreeNode>> owned_;
  // The same nodes in index order, not owned. Count reads this list, so a node is not counted
  // until it has been entered here.
  std::vector<TTreeNode*> nodes_;
};

// Tree view whose nodes are reached by absolute index. The language reader handles "Items_n" on
// this class itself, because TTreeNodes is not a TCollection: "Items_3.Text" sets the text of the
// node with absolute index 3, at whatever depth it lies.
class TTreeView : public QTreeWidget {
  Q_OBJECT
  Q_PROPERTY(QObject* Items READ Items)
  Q_PROPERTY(QString Hint READ Hint WRITE SetHint)
  Q_PROPERTY(QObject* Font READ Font)

 public:
  explicit TTreeView(QWidget* owner);
  TTreeNodes* Items() const { return nodes_.get(); }
  QString Hint() const { return toolTip(); }
  void SetHint(const QString& hint) { setToolTip(hint); }
  TFont* Font() const { return font_.get(); }

 private:
  std::unique_ptr<TTreeNodes> nodes_;
  std::unique_ptr<TFont> font_;
};

// --- status bar -------------------------------------------------------------

class TStatusPanel : public QObject {
  Q_OBJECT
  Q_PROPERTY(QString Text READ Text WRITE SetText)
  Q_PROPERTY(int Width READ Width WRITE SetWidth)

 public:
  // The label must not be null, since the accessors use it unchecked.
  explicit TStatusPanel(QLabel* label) : label_(label) {}
  QString Text() const { return label_->text(); }
  void SetText(const QString& text) { label_->setText(text); }
  int Width() const { return label_->minimumWidth(); }
  // Sets a lower limit, not a fixed size: the layout may still make the label wider, and Width
  // goes on returning the limit.
  void SetWidth(int width) { label_->setMinimumWidth(width); }

 private:
  // Not owned; the panel has to be dropped no later than the label.
  QLabel* label_;
};

// The panels of a status bar as an indexed collection. In "Panels.Items_1.Text" the first segment
// yields this object, the second picks panel 1 and the last sets its text.
class TStatusPanels : public TCollection {
  Q_OBJECT

 public:
  explicit TStatusPanels(QStatusBar* bar) : bar_(bar) {}
  int Count() const override { return static_cast<int>(panels_.size()); }
  QObject* Item(int index) const override;
  TStatusPanel* Add();
  // The downcast relies on panels_ holding only TStatusPanel objects.
  TStatusPanel* At(int index) const { return static_cast<TStatusPanel*>(Item(index)); }

 private:
  QStatusBar* bar_;
  std::vector<std::unique_ptr<TStatusPanel>> panels_;
};

class TStatusBar : public QStatusBar {
  Q_OBJECT
  Q_PROPERTY(QObject* Panels READ Panels)
  Q_PROPERTY(QString Hint READ Hint WRITE SetHint)
  Q_PROPERTY(QObject* Font READ Font)

 public:
  explicit TStatusBar(QWidget* owner);
  TStatusPanels* Panels() const { return panels_.get(); }
  QString Hint() const { return toolTip(); }
  void SetHint(const QString& hint) { setToolTip(hint); }
  TFont* Font() const { return font_.get(); }

 private:
  // Released before the QStatusBar base deletes its child widgets.
  std::unique_ptr<TStatusPanels> panels_;
  std::unique_ptr<TFont> font_;
};

// --- grid, tabs, menus ------------------------------------------------------

class TStringGrid : public QTableWidget {
  Q_OBJECT
  Q_PROPERTY(int ColCount READ ColCount WRITE SetColCount)
  Q_PROPERTY(int RowCount READ RowCount WRITE SetRowCount)
  Q_PROPERTY(QString Hint READ Hint WRITE SetHint)
  Q_PROPERTY(QObject* Font READ Font)

 public:
  explicit TStringGrid(QWidget* owner);
  int ColCount() const { return columnCount(); }
  // Shrinking discards the contents of the columns cut off; growing again brings back empty ones.
  void SetColCount(int n) { setColumnCount(n); }
  int RowCount() const { return rowCount(); }
  void SetRowCount(int n) { setRowCount(n); }
  // Column first, then row, the reverse of QTableWidget's own item(row, column).
  QString Cell(int col, int row) const;
  void SetCell(int col, int row, const QString& text);
  QString Hint() const { return toolTip(); }
  void SetHint(const QString& hint) { setToolTip(hint); }
  TFont* Font() const { return font_.get(); }

 private:
  std::unique_ptr<TFont> font_;
};

class TTabSet : public QTabBar {
  Q_OBJECT
  Q_PROPERTY(QObject* Tabs READ Tabs)
  Q_PROPERTY(int TabIndex READ TabIndex WRITE SetTabIndex)
  Q_PROPERTY(QString Hint READ Hint WRITE SetHint)
  Q_PROPERTY(QObject* Font READ Font)

 public:
  explicit TTabSet(QWidget* owner);
  TStrings* Tabs() const { return tabs_.get(); }
  // -1 when the bar has no current tab.
  int TabIndex() const { return currentIndex(); }
  void SetTabIndex(int index) { setCurrentIndex(index); }
  QString Hint() const { return toolTip(); }
  void SetHint(const QString& hint) { setToolTip(hint); }
  TFont* Font() const { return font_.get(); }

 private:
  std::unique_ptr<TStrings> tabs_;
  std::unique_ptr<TFont> font_;
};

// Popup menu. As a QMenu it is a window to Qt, but of type Popup, so the language reader does not
// take it for a form and does not apply the package's root element to it.
class TPopupMenu : public QMenu {
  Q_OBJECT
  Q_PROPERTY(bool OwnerDraw READ OwnerDraw WRITE SetOwnerDraw)

 public:
  explicit TPopupMenu(QWidget* owner) : QMenu(owner) {}
  bool OwnerDraw() const { return ownerDraw_; }
  // Only remembered for OwnerDraw to return; Qt goes on painting the menu as before.
  void SetOwnerDraw(bool on) { ownerDraw_ = on; }

 private:
  bool ownerDraw_ = false;
};

// Menu bar of a form. Like TPopupMenu it records OwnerDraw without changing how Qt paints.
class TMainMenu : public QMenuBar {
  Q_OBJECT
  Q_PROPERTY(bool OwnerDraw READ OwnerDraw WRITE SetOwnerDraw)

 public:
  // The owner becomes the Qt parent, which deletes the menu bar along with itself.
  explicit TMainMenu(QWidget* owner) : QMenuBar(owner) {}
  bool OwnerDraw() const { return ownerDraw_; }
  void SetOwnerDraw(bool on) { ownerDraw_ = on; }

 private:
  bool ownerDraw_ = false;
};

}  // namespace orv
