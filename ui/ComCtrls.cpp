#include "ui/ComCtrls.h"

#include <QHeaderView>
#include <functional>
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

void TListColumn::SetCaption(const QString& caption) {
  caption_ = caption;
  view_->Refresh();
}

void TListColumn::SetWidth(int width) {
  width_ = width;
  view_->Refresh();
}

QObject* TListColumns::Item(int index) const {
  if (index < 0 || index >= Count()) return nullptr;
  return columns_[static_cast<size_t>(index)].get();
}

TListColumn* TListColumns::Add() {
  columns_.push_back(std::make_unique<TListColumn>(view_));
  view_->Refresh();
  return columns_.back().get();
}

TListItem::TListItem(TListView* view) : view_(view), subItems_(std::make_unique<TStrings>()) {
  connect(subItems_.get(), &TStrings::Changed, view_, &TListView::Refresh);
}

void TListItem::SetCaption(const QString& caption) {
  caption_ = caption;
  view_->Refresh();
}

TListItem* TListItems::At(int index) const {
  if (index < 0 || index >= Count()) return nullptr;
  return items_[static_cast<size_t>(index)].get();
}

TListItem* TListItems::Add() {
  items_.push_back(std::make_unique<TListItem>(view_));
  view_->Refresh();
  return items_.back().get();
}

TListView::TListView(QWidget* owner)
    : QTreeWidget(owner),
      columns_(std::make_unique<TListColumns>(this)),
      items_(std::make_unique<TListItems>(this)),
      font_(std::make_unique<TFont>()) {
  font_->Bind(this);
  setRootIsDecorated(false);
}

void TListView::Refresh() {
  if (!columns_ || !items_) return;
  QStringList headers;
  for (int c = 0; c < columns_->Count(); ++c) headers << columns_->At(c)->Caption();
  setColumnCount(std::max(1, columns_->Count()));
  setHeaderLabels(headers);
  for (int c = 0; c < columns_->Count(); ++c) setColumnWidth(c, columns_->At(c)->Width());
  clear();
  for (int i = 0; i < items_->Count(); ++i) {
    const TListItem* item = items_->At(i);
    QStringList texts{item->Caption()};
    texts += item->SubItems()->Lines();
    addTopLevelItem(new QTreeWidgetItem(texts));
  }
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

TStringGrid::TStringGrid(QWidget* owner) : QTableWidget(owner), font_(std::make_unique<TFont>()) {
  font_->Bind(this);
}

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
