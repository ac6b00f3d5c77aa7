// The list view's items as the rows of its Qt tree: adding, inserting,
// deleting, clearing and sorting them, and a selection that is kept, reported
// and can be refused.
#include <gtest/gtest.h>

#include <QPointer>
#include <QTest>
#include <string>
#include <vector>

#include "orvane/ui/ComCtrls.h"
#include "tests/ui/QtEnvironment.h"

namespace orv::test {
namespace {

QStringList Captions(const TListView& view) {
  QStringList captions;
  for (int i = 0; i < view.Items()->Count(); ++i) captions << view.Items()->At(i)->Caption();
  return captions;
}

QStringList RowTexts(const TListView& view, int row) {
  QStringList texts;
  const QTreeWidgetItem* item = view.topLevelItem(row);
  for (int c = 0; c < item->columnCount(); ++c) texts << item->text(c);
  return texts;
}

QStringList SelectedCaptions(const TListView& view) {
  QStringList captions;
  for (const TListItem* item : view.SelectedItems()) captions << item->Caption();
  return captions;
}

// A list view as the forms use it: report view, several rows selectable, whole rows.
struct ListView : ::testing::Test {
  TListView view{nullptr};
  std::vector<std::string> seen;

  void SetUp() override {
    view.setSelectionMode(QAbstractItemView::ExtendedSelection);
    view.setSelectionBehavior(QAbstractItemView::SelectRows);
    for (const char* caption : {"Code", "Name"}) view.Columns()->Add()->SetCaption(caption);
  }
  void Fill(const QStringList& captions) {
    for (const QString& caption : captions) view.Items()->Add(caption, {caption + " name"});
  }
  void Watch() {
    view.OnSelectItem = [this](QObject* sender, TListItem* item, bool on) {
      EXPECT_EQ(sender, &view);
      seen.push_back((on ? "+" : "-") + item->Caption().toStdString());
    };
    view.OnChange = [this](QObject*, TListItem* item, TItemChange change) {
      if (change == ctText) seen.push_back("text " + item->Caption().toStdString());
    };
  }
  // Refuses the selection change of the named items; records every question
  // with the item's state at the time it is asked.
  void Refuse(const QStringList& refused) {
    view.OnChanging = [this, refused](QObject* sender, TListItem* item, TItemChange change, bool& allow) {
      EXPECT_EQ(sender, &view);
      EXPECT_EQ(change, ctState);
      seen.push_back("?" + item->Caption().toStdString() + (item->Selected() ? " on" : " off"));
      allow = !refused.contains(item->Caption());
    };
  }
  void Click(int row, Qt::KeyboardModifiers modifiers = {}) {
    const QRect rect = view.visualItemRect(view.topLevelItem(row));
    QTest::mouseClick(view.viewport(), Qt::LeftButton, modifiers, rect.center());
  }
};

TEST_F(ListView, ItemsAreTheRowsOfTheTree) {
  TListItems* items = view.Items();
  TListItem* b = items->Add("b", {"bee", "extra"});
  TListItem* a = items->Insert(0);
  a->SetCaption("a");
  items->Insert(99)->SetCaption("d");  // outside the list: appended
  items->Insert(2)->SetCaption("c");
  EXPECT_EQ(Captions(view), QStringList({"a", "b", "c", "d"}));
  EXPECT_EQ(view.topLevelItemCount(), 4);
  EXPECT_EQ(items->IndexOf(b), 1);
  EXPECT_EQ(b->Index(), 1);
  EXPECT_EQ(TListView::ItemOf(view.topLevelItem(1)), b);
  // Sub-items beyond the columns stay with the row; later changes show at once.
  EXPECT_EQ(RowTexts(view, 1), QStringList({"b", "bee", "extra"}));
  b->SubItems()->Put(0, "bumble");
  EXPECT_EQ(view.topLevelItem(1)->text(1), "bumble");
  EXPECT_EQ(b->ColumnText(1), "bumble");
  EXPECT_EQ(b->ColumnText(5), "");

  // Deleting by index, by the item itself, and clearing free the items.
  QPointer<TListItem> gone = items->At(2);
  items->Delete(2);
  EXPECT_TRUE(gone.isNull());
  items->Delete(7);
  items->Delete(-1);
  EXPECT_EQ(Captions(view), QStringList({"a", "b", "d"}));
  QPointer<TListItem> first = a;
  a->Delete();
  EXPECT_TRUE(first.isNull());
  EXPECT_EQ(Captions(view), QStringList({"b", "d"}));
  QPointer<TListItem> last = items->At(1);
  items->Clear();
  EXPECT_EQ(items->Count(), 0);
  EXPECT_EQ(view.topLevelItemCount(), 0);
  EXPECT_TRUE(last.isNull());
  EXPECT_EQ(items->At(0), nullptr);

  // A row placed on the tree by hand is counted but holds no item.
  view.addTopLevelItem(new QTreeWidgetItem(QStringList{"by hand"}));
  EXPECT_EQ(items->Count(), 1);
  EXPECT_EQ(items->At(0), nullptr);
  items->Delete(0);
  EXPECT_EQ(view.topLevelItemCount(), 0);
}

TEST_F(ListView, ColumnsChangeWithoutTouchingTheRows) {
  Fill({"a", "b", "c"});
  TListItem* b = view.Items()->At(1);
  b->SetSelected(true);
  view.Columns()->At(0)->SetCaption("Number");
  view.Columns()->Add()->SetCaption("Town");
  EXPECT_EQ(view.headerItem()->text(0), "Number");
  EXPECT_EQ(view.headerItem()->text(2), "Town");
  EXPECT_EQ(view.Items()->At(1), b);
  EXPECT_TRUE(b->Selected());
  EXPECT_EQ(view.Selected(), b);

  TListColumn* name = view.Columns()->At(1);
  EXPECT_EQ(name->Index(), 1);
  name->SetWidth(80);
  EXPECT_EQ(name->Width(), 80);
  b->SubItems()->Put(0, "a name much longer than eighty pixels are wide");
  name->SetWidth(TListColumn::ColumnTextWidth);
  EXPECT_GE(name->Width(), QFontMetrics(view.font()).horizontalAdvance(b->SubItems()->Get(0)));

  view.Columns()->Clear();
  EXPECT_EQ(view.Columns()->Count(), 0);
  EXPECT_EQ(view.columnCount(), 1);
  EXPECT_EQ(view.headerItem()->text(0), "");
  EXPECT_EQ(Captions(view), QStringList({"a", "b", "c"}));
  EXPECT_TRUE(b->Selected());
}

TEST_F(ListView, CustomSortMovesRowsWithTheirItemsSelectionAndCurrentRow) {
  Fill({"b1", "a1", "c1", "b2", "a2"});
  TListItem* b2 = view.Items()->At(3);
  TListItem* c1 = view.Items()->At(2);
  b2->SetSelected(true);
  c1->SetSelected(true);
  view.selectionModel()->setCurrentIndex(view.model()->index(1, 0), QItemSelectionModel::NoUpdate);  // a1
  ASSERT_EQ(SelectedCaptions(view), QStringList({"c1", "b2"}));
  Watch();
  // By the first letter only: equal ones keep their order.
  const auto byLetter = [](const TListItem* x, const TListItem* y) {
    return x->Caption()[0].unicode() - y->Caption()[0].unicode();
  };
  view.CustomSort(byLetter);
  EXPECT_EQ(Captions(view), QStringList({"a1", "a2", "b1", "b2", "c1"}));
  EXPECT_EQ(SelectedCaptions(view), QStringList({"b2", "c1"}));
  EXPECT_EQ(view.SelCount(), 2);
  EXPECT_EQ(view.Items()->At(3), b2);
  EXPECT_EQ(RowTexts(view, 3), QStringList({"b2", "b2 name"}));
  EXPECT_EQ(TListView::ItemOf(view.currentItem())->Caption(), "a1");
  EXPECT_TRUE(seen.empty());  // a sort moves the selection, it changes none

  view.CustomSort([&](const TListItem* x, const TListItem* y) { return -byLetter(x, y); });
  EXPECT_EQ(Captions(view), QStringList({"c1", "b1", "b2", "a1", "a2"}));
  EXPECT_EQ(SelectedCaptions(view), QStringList({"c1", "b2"}));
}

TEST_F(ListView, SelectionChangesAreAskedForAndReported) {
  Fill({"a", "b", "c"});
  Watch();
  Refuse({"c"});
  view.Items()->At(1)->SetSelected(true);
  EXPECT_EQ(seen, (std::vector<std::string>{"?b off", "+b"}));
  seen.clear();
  view.Items()->At(2)->SetSelected(true);  // refused
  EXPECT_EQ(seen, std::vector<std::string>{"?c off"});
  EXPECT_FALSE(view.Items()->At(2)->Selected());
  EXPECT_EQ(SelectedCaptions(view), QStringList({"b"}));
  seen.clear();
  view.Items()->At(1)->SetSelected(false);
  EXPECT_EQ(seen, (std::vector<std::string>{"?b on", "-b"}));
  EXPECT_EQ(view.Selected(), nullptr);

  // A caption change is reported as a text change; a selection change is not one.
  seen.clear();
  view.Items()->At(0)->SetCaption("A");
  EXPECT_EQ(seen, std::vector<std::string>{"text A"});
}

TEST_F(ListView, MouseSelectionIsAskedRowByRow) {
  Fill({"a", "b", "c", "d"});
  view.resize(300, 200);
  view.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
  Watch();
  Refuse({"d"});
  struct Step {
    int row;
    Qt::KeyboardModifiers modifiers;
    std::vector<std::string> events;  // questions with the state the item reports, then reports
    QStringList selected;
  };
  const Step kSteps[] = {
      {0, {}, {"?a off", "+a"}, {"a"}},
      {2, Qt::ShiftModifier, {"?b off", "?c off", "+b", "+c"}, {"a", "b", "c"}},  // a range from the anchor
      {1, Qt::ShiftModifier, {"?c on", "-c"}, {"a", "b"}},                        // the range shrinks again
      {3, Qt::ControlModifier, {"?d off"}, {"a", "b"}},                           // d refuses
      // From the new anchor d to d alone: a and b agree, d refuses, nothing changes.
      {3, Qt::ShiftModifier, {"?a on", "?b on", "?d off"}, {"a", "b"}},
      {2, Qt::ControlModifier, {"?c off", "+c"}, {"a", "b", "c"}},
      {1, {}, {"?a on", "?c on", "-a", "-c"}, {"b"}},
  };
  for (const Step& s : kSteps) {
    SCOPED_TRACE(s.row);
    seen.clear();
    Click(s.row, s.modifiers);
    EXPECT_EQ(seen, s.events);
    EXPECT_EQ(SelectedCaptions(view), s.selected);
  }
}

TEST_F(ListView, RemovedItemsLeaveTheSelectionWithoutBeingAsked) {
  Fill({"a", "b", "c", "d"});
  for (int i : {1, 2, 3}) view.Items()->At(i)->SetSelected(true);
  Watch();
  Refuse({"a", "b", "c", "d"});
  view.Items()->At(2)->Delete();
  EXPECT_EQ(seen, std::vector<std::string>{"-c"});  // reported while the item is still whole
  EXPECT_EQ(SelectedCaptions(view), QStringList({"b", "d"}));
  seen.clear();
  view.Items()->Delete(0);
  EXPECT_TRUE(seen.empty());
  EXPECT_EQ(SelectedCaptions(view), QStringList({"b", "d"}));
  view.Items()->Clear();
  EXPECT_EQ(view.Items()->Count(), 0);
  EXPECT_EQ(view.SelCount(), 0);
  for (const std::string& s : seen) EXPECT_NE(s[0], '?') << s;
}

}  // namespace
}  // namespace orv::test
