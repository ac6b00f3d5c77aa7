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
#include <QPointer>
#include <QStatusBar>
#include <QTabBar>
#include <QTableWidget>
#include <QTreeWidget>
#include <functional>
#include <memory>
#include <vector>

#include "orvane/ui/Font.h"
#include "orvane/ui/StdCtrls.h"
#include "orvane/ui/UiTypes.h"

namespace orv {

// A collection: items by index, each an object with published properties.
class TCollection : public QObject {
  Q_OBJECT
  Q_PROPERTY(int Count READ Count)

 public:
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
  QString Text() const { return text(); }
  void SetText(const QString& t) { setText(t); }
  QString Hint() const { return toolTip(); }
  void SetHint(const QString& hint) { setToolTip(hint); }
  QString ImeName() const { return imeName_; }
  void SetImeName(const QString& name) { imeName_ = name; }
  TFont* Font() const { return font_.get(); }

 private:
  std::unique_ptr<TFont> font_;
  QString imeName_;
};

class TMemo : public QPlainTextEdit {
  Q_OBJECT
  Q_PROPERTY(QObject* Lines READ Lines)
  Q_PROPERTY(QString Hint READ Hint WRITE SetHint)
  Q_PROPERTY(QString ImeName READ ImeName WRITE SetImeName)
  Q_PROPERTY(QObject* Font READ Font)

 public:
  explicit TMemo(QWidget* owner);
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
  int ItemIndex() const { return currentIndex(); }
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
  TComboBoxStyle style_ = csDropDown;
  QString imeName_;
};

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
  int ItemIndex() const { return currentRow(); }
  void SetItemIndex(int index) { setCurrentRow(index); }
  TListBoxStyle Style() const { return style_; }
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
//
// The rows of a list view are the Qt rows of its tree widget; each row owns
// its list item, so an item lives exactly as long as its row: deleting,
// clearing and sorting go through Qt's model, which keeps the selection.

class TListView;
class TListSelectionGate;

// What changes about an item (the platform's TItemChange).
enum TItemChange : int { ctText, ctImage, ctState };

class TListColumn : public QObject {
  Q_OBJECT
  Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
  Q_PROPERTY(int Width READ Width WRITE SetWidth)

 public:
  // Widths that size the column: to its values, or to its caption.
  static constexpr int ColumnTextWidth = -1;
  static constexpr int ColumnHeaderWidth = -2;

  explicit TListColumn(TListView* view) : view_(view) {}
  QString Caption() const { return caption_; }
  void SetCaption(const QString& caption);
  // The column's width as the view shows it.
  int Width() const;
  // A width of ColumnTextWidth or ColumnHeaderWidth sizes the column now; the width it gets is kept.
  void SetWidth(int width);
  int Index() const;

 private:
  TListView* view_;
  QString caption_;
};

class TListColumns : public TCollection {
  Q_OBJECT

 public:
  explicit TListColumns(TListView* view) : view_(view) {}
  int Count() const override { return static_cast<int>(columns_.size()); }
  QObject* Item(int index) const override;
  TListColumn* Add();
  TListColumn* At(int index) const { return static_cast<TListColumn*>(Item(index)); }
  int IndexOf(const TListColumn* column) const;
  void Clear();

 private:
  TListView* view_;
  std::vector<std::unique_ptr<TListColumn>> columns_;
};

class TListItem : public QObject {
  Q_OBJECT
  Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
  Q_PROPERTY(QObject* SubItems READ SubItems)
  Q_PROPERTY(bool Selected READ Selected WRITE SetSelected)
  Q_PROPERTY(int Index READ Index)

 public:
  // Made by the view's items for the row that owns it.
  TListItem(TListView* view, QTreeWidgetItem* row);
  QString Caption() const { return row_->text(0); }
  void SetCaption(const QString& caption) { row_->setText(0, caption); }
  // Shown in the columns after the caption; sub-items beyond the columns are kept, not shown.
  TStrings* SubItems() const { return subItems_.get(); }
  // Column c of the item: 0 the caption, c > 0 sub-item c - 1; a missing one is empty.
  QString ColumnText(int column) const;
  // The item's position in the list, -1 while it is in none.
  int Index() const;
  bool Selected() const;
  // Asks the view's OnChanging first; a refusal leaves the selection as it is.
  void SetSelected(bool on);
  // Removes the item from its list and frees it.
  void Delete();
  TListView* ListView() const { return view_; }
  QTreeWidgetItem* Row() const { return row_; }

 private:
  void ShowSubItems();

  TListView* view_;
  QTreeWidgetItem* row_;
  std::unique_ptr<TStrings> subItems_;
};

// A list view's items (not a collection: a path "Items_n" on it stays).
class TListItems : public QObject {
  Q_OBJECT
  Q_PROPERTY(int Count READ Count)

 public:
  explicit TListItems(TListView* view) : view_(view) {}
  int Count() const;
  // Null outside [0, Count) and for a row placed on the tree widget other than through these items.
  TListItem* At(int index) const;
  TListItem* Add();
  // A new item with its texts, placed in the list whole: no change of its texts is reported.
  TListItem* Add(const QString& caption, const QStringList& subItems);
  // A new item at index (appended when index is outside [0, Count]).
  TListItem* Insert(int index);
  void Delete(int index);  // an index outside [0, Count) is ignored
  void Clear();
  int IndexOf(const TListItem* item) const;

 private:
  TListView* view_;
};

class TListView : public QTreeWidget {
  Q_OBJECT
  Q_PROPERTY(QObject* Columns READ Columns)
  Q_PROPERTY(QObject* Items READ Items)
  Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
  Q_PROPERTY(QString Hint READ Hint WRITE SetHint)
  Q_PROPERTY(QObject* Font READ Font)
  Q_PROPERTY(int SelCount READ SelCount)

 public:
  explicit TListView(QWidget* owner);
  ~TListView() override;
  TListColumns* Columns() const { return columns_.get(); }
  TListItems* Items() const { return items_.get(); }
  // The platform's list view has no caption of its own; kept as text.
  QString Caption() const { return caption_; }
  void SetCaption(const QString& caption) { caption_ = caption; }
  QString Hint() const { return toolTip(); }
  void SetHint(const QString& hint) { setToolTip(hint); }
  TFont* Font() const { return font_.get(); }
  void Refresh();  // shows the columns' captions and widths; the rows stay as they are

  // The first selected item in list order, or null; the number of selected items.
  TListItem* Selected() const;
  int SelCount() const;
  QList<TListItem*> SelectedItems() const;  // in list order
  // Puts the items in the order of compare (negative: first before second), keeping
  // the order of equal ones, the selection and the current item.
  void CustomSort(const std::function<int(const TListItem*, const TListItem*)>& compare);
  // The item a row of this kind of view holds; null for any other row.
  static TListItem* ItemOf(const QTreeWidgetItem* row);

  // An item became selected or not.
  std::function<void(QObject* sender, TListItem* item, bool selected)> OnSelectItem;
  std::function<void(QObject* sender, TListItem* item, TItemChange change)> OnChange;
  // Asked before the selection state of an item changes; allow false keeps it.
  std::function<void(QObject* sender, TListItem* item, TItemChange change, bool& allow)> OnChanging;

  // A selection model set from outside is watched too; it does not ask OnChanging.
  void setSelectionModel(QItemSelectionModel* selectionModel) override;

 private:
  friend class TListRow;
  friend class TListItem;
  friend class TListItems;
  friend class TListSelectionGate;
  bool AskChanging(TListItem* item, TItemChange change);
  bool RowSelected(int row) const;
  void ReportSelection(const QItemSelection& selected, const QItemSelection& deselected);

  std::unique_ptr<TListColumns> columns_;
  std::unique_ptr<TListItems> items_;
  std::unique_ptr<TFont> font_;
  QString caption_;
  const std::function<int(const TListItem*, const TListItem*)>* sortCompare_ = nullptr;
  int removing_ = 0;                                // items being removed: no change to ask about
  const QItemSelection* shownSelection_ = nullptr;  // what the items report while they are asked
  QPointer<TListSelectionGate> gate_;
  QMetaObject::Connection selectionWatch_;
};

// --- tree view --------------------------------------------------------------

class TTreeNode : public QObject {
  Q_OBJECT
  Q_PROPERTY(QString Text READ Text WRITE SetText)

 public:
  explicit TTreeNode(QTreeWidgetItem* item) : item_(item) {}
  QString Text() const { return item_->text(0); }
  void SetText(const QString& text) { item_->setText(0, text); }
  QTreeWidgetItem* Item() const { return item_; }

 private:
  QTreeWidgetItem* item_;
};

// Nodes by absolute index: depth first, each node before its children.
class TTreeNodes : public QObject {
  Q_OBJECT
  Q_PROPERTY(int Count READ Count)

 public:
  explicit TTreeNodes(QTreeWidget* tree) : tree_(tree) {}
  int Count() const { return static_cast<int>(nodes_.size()); }
  TTreeNode* At(int absoluteIndex) const;
  // Appends a node under parent (a top-level node for null).
  TTreeNode* Add(TTreeNode* parent, const QString& text);

 private:
  void Reindex();

  QTreeWidget* tree_;
  std::vector<std::unique_ptr<TTreeNode>> owned_;
  std::vector<TTreeNode*> nodes_;
};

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
  explicit TStatusPanel(QLabel* label) : label_(label) {}
  QString Text() const { return label_->text(); }
  void SetText(const QString& text) { label_->setText(text); }
  int Width() const { return label_->minimumWidth(); }
  void SetWidth(int width) { label_->setMinimumWidth(width); }

 private:
  QLabel* label_;
};

class TStatusPanels : public TCollection {
  Q_OBJECT

 public:
  explicit TStatusPanels(QStatusBar* bar) : bar_(bar) {}
  int Count() const override { return static_cast<int>(panels_.size()); }
  QObject* Item(int index) const override;
  TStatusPanel* Add();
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
  void SetColCount(int n) { setColumnCount(n); }
  int RowCount() const { return rowCount(); }
  void SetRowCount(int n) { setRowCount(n); }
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
  int TabIndex() const { return currentIndex(); }
  void SetTabIndex(int index) { setCurrentIndex(index); }
  QString Hint() const { return toolTip(); }
  void SetHint(const QString& hint) { setToolTip(hint); }
  TFont* Font() const { return font_.get(); }

 private:
  std::unique_ptr<TStrings> tabs_;
  std::unique_ptr<TFont> font_;
};

class TPopupMenu : public QMenu {
  Q_OBJECT
  Q_PROPERTY(bool OwnerDraw READ OwnerDraw WRITE SetOwnerDraw)

 public:
  explicit TPopupMenu(QWidget* owner) : QMenu(owner) {}
  bool OwnerDraw() const { return ownerDraw_; }
  void SetOwnerDraw(bool on) { ownerDraw_ = on; }

 private:
  bool ownerDraw_ = false;
};

class TMainMenu : public QMenuBar {
  Q_OBJECT
  Q_PROPERTY(bool OwnerDraw READ OwnerDraw WRITE SetOwnerDraw)

 public:
  explicit TMainMenu(QWidget* owner) : QMenuBar(owner) {}
  bool OwnerDraw() const { return ownerDraw_; }
  void SetOwnerDraw(bool on) { ownerDraw_ = on; }

 private:
  bool ownerDraw_ = false;
};

}  // namespace orv
