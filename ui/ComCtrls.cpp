#include "orvane/ui/ComCtrls.h"

#include <QHeaderView>
#include <QSignalBlocker>
#include <algorithm>
#include <functional>
#include <set>
#include <unordered_map>

namespace orv {

TEdit::TEdit(QWidget* owner) : QLineEdit(owner), font_(std::make_unique<TFont>()) { font_->Bind(this); }

TMemo::TMemo(QWidget* owner)
    : QPlainTextEdit(owner), lines_(std::make_unique<TStrings>()), font_(std::make_unique<TFont>()) {
  font_->Bind(this);
  connect(lines_.get(), &TStrings::Changed, this, [this] { setPlainText(lines_->Lines().join('\n')); });
}

TComboBox::TComboBox(QWidget* owner)
    : QComboBox(owner), items_(std::make_unique<TStrings>()), font_(std::make_unique<TFont>()) {
  font_->Bind(this);
  connect(items_.get(), &TStrings::Changed, this, [this] {
    clear();
    addItems(items_->Lines());
    setCurrentIndex(-1);
  });
}

void TComboBox::SetStyle(TComboBoxStyle style) {
  style_ = style;
  setEditable(style == csDropDown || style == csSimple);
}

void TComboBox::SetText(const QString& t) {
  if (isEditable())
    setEditText(t);
  else
    setCurrentIndex(findText(t));
}

TListBox::TListBox(QWidget* owner)
    : QListWidget(owner), items_(std::make_unique<TStrings>()), font_(std::make_unique<TFont>()) {
  font_->Bind(this);
  connect(items_.get(), &TStrings::Changed, this, [this] {
    clear();
    addItems(items_->Lines());
  });
}

// --- list view --------------------------------------------------------------

// A row of a list view. It owns its item, so an item goes with its row however
// Qt removes it (clear, delete), and a row moved by a sort keeps its item.
class TListRow : public QTreeWidgetItem {
 public:
  static constexpr int kType = QTreeWidgetItem::UserType + 0x4c49;

  explicit TListRow(TListView* view) : QTreeWidgetItem(kType), item_(std::make_unique<TListItem>(view, this)) {}
  ~TListRow() override {
    // Off the list while the row is still whole: the view reports its item's
    // deselection from here, not from the base destructor.
    if (QTreeWidget* tree = treeWidget()) tree->takeTopLevelItem(tree->indexOfTopLevelItem(this));
  }
  TListItem* Item() const { return item_.get(); }

  bool operator<(const QTreeWidgetItem& other) const override {
    const auto* view = qobject_cast<const TListView*>(treeWidget());
    const TListItem* theirs = TListView::ItemOf(&other);
    if (view == nullptr || view->sortCompare_ == nullptr || theirs == nullptr) return QTreeWidgetItem::operator<(other);
    return (*view->sortCompare_)(item_.get(), theirs) < 0;
  }

 private:
  std::unique_ptr<TListItem> item_;
};

// Asks the view's OnChanging before the selection state of an item changes; a
// refusal keeps the whole selection as it was. Removing items is no change
// that can be refused: deleted rows leave the selection without asking.
class TListSelectionGate : public QItemSelectionModel {
 public:
  TListSelectionGate(QAbstractItemModel* model, TListView* view) : QItemSelectionModel(model, view), view_(view) {}
  void Detach() { view_ = nullptr; }

  void select(const QItemSelection& selection, QItemSelectionModel::SelectionFlags command) override {
    // A model reset clears the selection with the signals blocked.
    if (view_ == nullptr || !view_->OnChanging || view_->removing_ > 0 || signalsBlocked()) {
      QItemSelectionModel::select(selection, command);
      return;
    }
    // The change is made quietly, so that its outcome is exactly what Qt
    // makes of the command (row expansion, toggles, the current selection of
    // a drag); the items are asked while they still report the state before.
    const QItemSelection before = this->selection();
    {
      const QSignalBlocker quiet(this);
      QItemSelectionModel::select(selection, command);
    }
    const QItemSelection after = this->selection();
    bool allowed = true;
    {
      const TShownSelection shown(view_, before);
      for (int row : ChangedRows(before, after)) {
        allowed = view_->AskChanging(TListView::ItemOf(view_->topLevelItem(row)), ctState);
        if (!allowed) break;
      }
    }
    if (!allowed) {
      // Back to the selection before, as one plain selection.
      const QSignalBlocker quiet(this);
      QItemSelectionModel::select(before, ClearAndSelect);
      return;
    }
    emitSelectionChanged(after, before);
  }
  using QItemSelectionModel::select;

 private:
  // Rows whose first column is selected in one selection and not in the other.
  std::vector<int> ChangedRows(const QItemSelection& before, const QItemSelection& after) const {
    std::set<int> rows;
    for (const QItemSelection* selection : {&before, &after})
      for (const QItemSelectionRange& range : *selection)
        if (range.isValid() && !range.parent().isValid())
          for (int row = range.top(); row <= range.bottom(); ++row) rows.insert(row);
    std::vector<int> changed;
    for (int row : rows) {
      const QModelIndex index = model()->index(row, 0);
      if (before.contains(index) != after.contains(index)) changed.push_back(row);
    }
    return changed;
  }

  // While the items are asked, they report the selection before the change.
  struct TShownSelection {
    TShownSelection(TListView* view, const QItemSelection& selection) : view(view) {
      view->shownSelection_ = &selection;
    }
    ~TShownSelection() { view->shownSelection_ = nullptr; }
    TListView* view;
  };

  TListView* view_;
};

void TListColumn::SetCaption(const QString& caption) {
  caption_ = caption;
  view_->Refresh();
}

int TListColumn::Index() const { return view_->Columns()->IndexOf(this); }

int TListColumn::Width() const {
  const int index = Index();
  return index < 0 ? 0 : view_->columnWidth(index);
}

void TListColumn::SetWidth(int width) {
  const int index = Index();
  if (index < 0) return;
  if (width == ColumnTextWidth)
    view_->resizeColumnToContents(index);
  else if (width == ColumnHeaderWidth)
    view_->setColumnWidth(index, view_->header()->sectionSizeHint(index));
  else
    view_->setColumnWidth(index, std::max(0, width));
}

QObject* TListColumns::Item(int index) const {
  if (index < 0 || index >= Count()) return nullptr;
  return columns_[static_cast<size_t>(index)].get();
}

TListColumn* TListColumns::Add() {
  columns_.push_back(std::make_unique<TListColumn>(view_));
  view_->Refresh();
  TListColumn* column = columns_.back().get();
  column->SetWidth(50);
  return column;
}

int TListColumns::IndexOf(const TListColumn* column) const {
  for (size_t i = 0; i < columns_.size(); ++i)
    if (columns_[i].get() == column) return static_cast<int>(i);
  return -1;
}

void TListColumns::Clear() {
  columns_.clear();
  view_->Refresh();
}

TListItem::TListItem(TListView* view, QTreeWidgetItem* row)
    : view_(view), row_(row), subItems_(std::make_unique<TStrings>()) {
  connect(subItems_.get(), &TStrings::Changed, this, &TListItem::ShowSubItems);
}

QString TListItem::ColumnText(int column) const { return column == 0 ? Caption() : subItems_->Get(column - 1); }

int TListItem::Index() const {
  QTreeWidget* tree = row_->treeWidget();
  return tree == nullptr ? -1 : tree->indexOfTopLevelItem(row_);
}

bool TListItem::Selected() const {
  const int index = Index();
  return index >= 0 && view_->RowSelected(index);
}

void TListItem::SetSelected(bool on) {
  const int index = Index();
  if (index < 0) return;
  view_->selectionModel()->select(
      view_->model()->index(index, 0),
      (on ? QItemSelectionModel::Select : QItemSelectionModel::Deselect) | QItemSelectionModel::Rows);
}

void TListItem::Delete() { delete row_; }

// Only the columns whose text changed are written, so a change is reported once per column.
void TListItem::ShowSubItems() {
  const int shown = std::max(subItems_->Count(), row_->columnCount() - 1);
  for (int c = 1; c <= shown; ++c) {
    const QString text = subItems_->Get(c - 1);
    if (row_->text(c) != text) row_->setText(c, text);
  }
}

int TListItems::Count() const { return view_->topLevelItemCount(); }

TListItem* TListItems::At(int index) const { return TListView::ItemOf(view_->topLevelItem(index)); }

TListItem* TListItems::Add() { return Insert(Count()); }

TListItem* TListItems::Add(const QString& caption, const QStringList& subItems) {
  auto* row = new TListRow(view_);
  row->Item()->SetCaption(caption);
  row->Item()->SubItems()->Assign(subItems);
  view_->addTopLevelItem(row);
  return row->Item();
}

TListItem* TListItems::Insert(int index) {
  auto* row = new TListRow(view_);
  view_->insertTopLevelItem(index < 0 || index > Count() ? Count() : index, row);
  return row->Item();
}

void TListItems::Delete(int index) {
  if (index < 0 || index >= Count()) return;
  delete view_->topLevelItem(index);
}

void TListItems::Clear() {
  ++view_->removing_;
  view_->clear();
  --view_->removing_;
}

int TListItems::IndexOf(const TListItem* item) const {
  return item == nullptr || item->ListView() != view_ ? -1 : item->Index();
}

TListView::TListView(QWidget* owner)
    : QTreeWidget(owner),
      columns_(std::make_unique<TListColumns>(this)),
      items_(std::make_unique<TListItems>(this)),
      font_(std::make_unique<TFont>()) {
  font_->Bind(this);
  setRootIsDecorated(false);
  QItemSelectionModel* standard = selectionModel();
  gate_ = new TListSelectionGate(model(), this);
  setSelectionModel(gate_);
  delete standard;
  connect(this, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* row, int) {
    if (TListItem* item = ItemOf(row); item != nullptr && OnChange) OnChange(this, item, ctText);
  });
}

TListView::~TListView() {
  // Qt deletes the rows after this object is gone: nothing may call back.
  if (gate_) gate_->Detach();
  disconnect(selectionWatch_);
  OnSelectItem = nullptr;
  OnChange = nullptr;
  OnChanging = nullptr;
}

void TListView::setSelectionModel(QItemSelectionModel* selection) {
  QTreeWidget::setSelectionModel(selection);
  if (selectionModel() != selection) return;  // refused by Qt (another model)
  disconnect(selectionWatch_);
  selectionWatch_ = connect(selection, &QItemSelectionModel::selectionChanged, this, &TListView::ReportSelection);
}

void TListView::Refresh() {
  if (!columns_ || !items_) return;
  const int count = columns_->Count();
  setColumnCount(std::max(1, count));
  QTreeWidgetItem* header = headerItem();
  for (int c = 0; c < std::max(1, count); ++c) header->setText(c, c < count ? columns_->At(c)->Caption() : QString());
}

TListItem* TListView::ItemOf(const QTreeWidgetItem* row) {
  if (row == nullptr || row->type() != TListRow::kType) return nullptr;
  return static_cast<const TListRow*>(row)->Item();
}

// The selection model is asked, not the row: Qt's own flag on a tree widget
// row follows only the selection model the widget was made with.
bool TListView::RowSelected(int row) const {
  const QModelIndex index = model()->index(row, 0);
  return shownSelection_ != nullptr ? shownSelection_->contains(index) : selectionModel()->isSelected(index);
}

QList<TListItem*> TListView::SelectedItems() const {
  QList<TListItem*> selected;
  for (int i = 0; i < topLevelItemCount(); ++i)
    if (RowSelected(i))
      if (TListItem* item = ItemOf(topLevelItem(i))) selected << item;
  return selected;
}

TListItem* TListView::Selected() const {
  for (int i = 0; i < topLevelItemCount(); ++i)
    if (RowSelected(i))
      if (TListItem* item = ItemOf(topLevelItem(i))) return item;
  return nullptr;
}

int TListView::SelCount() const { return static_cast<int>(SelectedItems().size()); }

void TListView::CustomSort(const std::function<int(const TListItem*, const TListItem*)>& compare) {
  // Qt's sort is stable and moves the rows in the model, so the selection,
  // the current row and every item stay with their rows.
  struct Using {
    TListView* view;
    ~Using() { view->sortCompare_ = nullptr; }
  } using_{this};
  sortCompare_ = &compare;
  sortItems(0, Qt::AscendingOrder);
}

bool TListView::AskChanging(TListItem* item, TItemChange change) {
  if (item == nullptr || !OnChanging) return true;
  bool allow = true;
  OnChanging(this, item, change, allow);
  return allow;
}

// Deselected items first, then the selected ones, each in list order; an
// item counts by its first column.
void TListView::ReportSelection(const QItemSelection& selected, const QItemSelection& deselected) {
  auto report = [this](const QItemSelection& selection, bool on) {
    std::set<int> rows;
    for (const QItemSelectionRange& range : selection)
      if (range.isValid() && !range.parent().isValid())
        for (int row = range.top(); row <= range.bottom(); ++row) rows.insert(row);
    for (int row : rows) {
      TListItem* item = ItemOf(topLevelItem(row));
      if (item == nullptr || RowSelected(row) != on) continue;
      if (OnSelectItem) OnSelectItem(this, item, on);
      if (OnChange) OnChange(this, item, ctState);
    }
  };
  report(deselected, false);
  report(selected, true);
}

// --- tree view --------------------------------------------------------------

TTreeNode* TTreeNodes::At(int absoluteIndex) const {
  if (absoluteIndex < 0 || absoluteIndex >= Count()) return nullptr;
  return nodes_[static_cast<size_t>(absoluteIndex)];
}

TTreeNode* TTreeNodes::Add(TTreeNode* parent, const QString& text) {
  auto* item = new QTreeWidgetItem(QStringList{text});
  if (parent != nullptr)
    parent->Item()->addChild(item);
  else
    tree_->addTopLevelItem(item);
  owned_.push_back(std::make_unique<TTreeNode>(item));
  Reindex();
  return owned_.back().get();
}

void TTreeNodes::Reindex() {
  std::unordered_map<QTreeWidgetItem*, TTreeNode*> byItem;
  for (const auto& node : owned_) byItem[node->Item()] = node.get();
  nodes_.clear();
  std::function<void(QTreeWidgetItem*)> walk = [&](QTreeWidgetItem* item) {
    if (auto it = byItem.find(item); it != byItem.end()) nodes_.push_back(it->second);
    for (int i = 0; i < item->childCount(); ++i) walk(item->child(i));
  };
  for (int i = 0; i < tree_->topLevelItemCount(); ++i) walk(tree_->topLevelItem(i));
}

TTreeView::TTreeView(QWidget* owner)
    : QTreeWidget(owner), nodes_(std::make_unique<TTreeNodes>(this)), font_(std::make_unique<TFont>()) {
  font_->Bind(this);
  setHeaderHidden(true);
}

// --- status bar -------------------------------------------------------------

QObject* TStatusPanels::Item(int index) const {
  if (index < 0 || index >= Count()) return nullptr;
  return panels_[static_cast<size_t>(index)].get();
}

TStatusPanel* TStatusPanels::Add() {
  auto* label = new QLabel(bar_);
  bar_->addWidget(label);
  panels_.push_back(std::make_unique<TStatusPanel>(label));
  return panels_.back().get();
}

TStatusBar::TStatusBar(QWidget* owner)
    : QStatusBar(owner), panels_(std::make_unique<TStatusPanels>(this)), font_(std::make_unique<TFont>()) {
  font_->Bind(this);
}

// --- grid, tabs -------------------------------------------------------------

TStringGrid::TStringGrid(QWidget* owner) : QTableWidget(owner), font_(std::make_unique<TFont>()) { font_->Bind(this); }

QString TStringGrid::Cell(int col, int row) const {
  const QTableWidgetItem* cell = item(row, col);
  return cell == nullptr ? QString() : cell->text();
}

void TStringGrid::SetCell(int col, int row, const QString& text) {
  if (col < 0 || row < 0 || col >= columnCount() || row >= rowCount()) return;
  QTableWidgetItem* cell = item(row, col);
  if (cell == nullptr)
    setItem(row, col, new QTableWidgetItem(text));
  else
    cell->setText(text);
}

TTabSet::TTabSet(QWidget* owner)
    : QTabBar(owner), tabs_(std::make_unique<TStrings>()), font_(std::make_unique<TFont>()) {
  font_->Bind(this);
  connect(tabs_.get(), &TStrings::Changed, this, [this] {
    const QSignalBlocker block(this);
    while (count() > 0) removeTab(0);
    for (const QString& tab : tabs_->Lines()) addTab(tab);
    setCurrentIndex(-1);
  });
}

}  // namespace orv
