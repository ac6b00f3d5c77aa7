// TSelectPanel: styles and layouts, buttons, the value list, leaving the panel.
#include "components/SelectPnl.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <memory>
#include <string>
#include <vector>

#include "tests/components/TestForm.h"

namespace orv::components {
namespace {

using testing::Deliver;
using testing::TRequestForm;
using Style = TSelectPanel::TSelectStyle;

QString U(const char* utf8) { return QString::fromUtf8(utf8); }

TEST(SelectPanel, CreatedAsARangePanelWithItsParts) {
  TSelectPanel panel;
  EXPECT_EQ(panel.size(), QSize(353, 45));
  EXPECT_EQ(panel.Style(), TSelectPanel::sp_Range);
  EXPECT_TRUE(panel.UserChoice());
  EXPECT_EQ(panel.HintWord(), U("区间选择"));
  // Entry 0 labels the side-by-side layout and entry 1 the stacked one, so each list holds two
  // words.
  EXPECT_EQ(panel.BeginWords(), QStringList({U("起"), U("起")}));
  EXPECT_EQ(panel.FinalWords(), QStringList({U("止"), U("止")}));
  // The size kept for the other kind of layout; it changes places with the current size when the
  // layout kind changes.
  EXPECT_EQ(panel.OtherWidth(), 200);
  EXPECT_EQ(panel.OtherHeight(), 105);
  EXPECT_TRUE(panel.CanOpenWin());
  EXPECT_EQ(panel.DateSign(), "/");
  EXPECT_TRUE(panel.AutoChangeDateSite());
  EXPECT_EQ(panel.CheckDuplicate(), TSelectPanel::cd_None);
  EXPECT_FALSE(panel.ShowColumnHeader());
  for (TF2Button* b : {panel.BeginButton(), panel.EndButton(), panel.ValueButton()}) EXPECT_EQ(b->GlyphIndex(), 8);
  EXPECT_EQ(panel.DeleteButton()->GlyphIndex(), 47);
  EXPECT_EQ(panel.ClearButton()->GlyphIndex(), 4);
  EXPECT_EQ(panel.ClearButton()->NumGlyphs(), 2);
  // The button works for this control: it is what a request from the button names.
  EXPECT_EQ(panel.BeginButton()->F2Control(), panel.BeginEdit());
  EXPECT_EQ(panel.TypeCheck()->Caption(), U("区间选择"));
  EXPECT_TRUE(panel.ValueList()->selectionMode() == QAbstractItemView::ExtendedSelection);

  // The pairs stand in the order of ChildHints: index 0 is the check box, 5 the value list and 8
  // the clear button.
  const std::vector<std::pair<QWidget*, const char*>> hints = {
      {panel.TypeCheck(), "用户自定输入方式"},        {panel.BeginEdit(), "区间选择-起始信息"},
      {panel.BeginButton(), "区间选择-起始信息开窗"}, {panel.EndEdit(), "区间选择-截止信息"},
      {panel.EndButton(), "区间选择-截止信息开窗"},   {panel.ValueList(), "多选-己选择的信息"},
      {panel.ValueButton(), "多选-信息开窗"},         {panel.DeleteButton(), "多选-删除一笔信息"},
      {panel.ClearButton(), "多选-删除己选信息"}};
  for (auto [control, hint] : hints) EXPECT_EQ(control->toolTip(), U(hint)) << hint;
  // A shorter list sets the first hints only.
  ASSERT_TRUE(panel.setProperty("ChildHints", QStringList({"check", "begin"})));
  EXPECT_EQ(panel.TypeCheck()->toolTip(), "check");
  EXPECT_EQ(panel.BeginEdit()->toolTip(), "begin");
  EXPECT_EQ(panel.ClearButton()->toolTip(), U("多选-删除己选信息"));
  // Reading gives the full list of nine, however short the list that was set.
  EXPECT_EQ(panel.property("ChildHints").toStringList().size(), 9);
  // A hint changed on a control shows in the list.
  panel.ValueList()->setToolTip("values");
  EXPECT_EQ(panel.ChildHints()[5], "values");
  // Setting the words lays the panel out again.
  ASSERT_TRUE(panel.setProperty("BeginWords", QStringList({"From here on", "From"})));
  EXPECT_EQ(panel.BeginLabel()->text(), "From here on");
  // The longer word must push the edit to the right instead of running under it.
  EXPECT_GT(panel.BeginEdit()->x(), panel.BeginLabel()->geometry().right());
}

TEST(SelectPanel, StyleChangesExchangeTheSizeInAndOutOfTheRange) {
  // One change of style with what it must leave: the panel's own size, and the size kept in
  // OtherWidth and OtherHeight.
  struct Step {
    Style to;
    bool vertical;  // UseVertical set before the change (only takes in sp_Range)
    QSize size;
    QSize other;
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
  };
  const Case kCases[] = {
      {"range-discrete-range",
       {{TSelectPanel::sp_Discrete, false, {200, 105}, {353, 45}},
        {TSelectPanel::sp_Range, false, {353, 45}, {200, 105}}}},
      {"range-choice-discrete",
       {{TSelectPanel::sp_UserChoice, false, {200, 105}, {353, 45}},
        {TSelectPanel::sp_Discrete, false, {200, 105}, {353, 45}}}},
      {"vertical range keeps its size",
       {{TSelectPanel::sp_Range, true, {200, 105}, {353, 45}},
        {TSelectPanel::sp_Discrete, true, {200, 105}, {353, 45}}}},
  };
  // A new panel for each case; within a case the steps build on each other.
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    TSelectPanel panel;
    for (const Step& s : c.steps) {
      // This comes before SetStyle because UseVertical takes effect only in sp_Range. In the last
      // case it already exchanges 353 x 45 for 200 x 105, so the later change to sp_Discrete finds
      // the tall size in use and exchanges nothing.
      panel.SetUseVertical(s.vertical);
      panel.SetStyle(s.to);
      EXPECT_EQ(panel.Style(), s.to);
      EXPECT_EQ(panel.size(), s.size);
      // The two sizes must swap as a pair: whichever the panel does not have is the one kept.
      EXPECT_EQ(QSize(panel.OtherWidth(), panel.OtherHeight()), s.other);
    }
  }
}

TEST(SelectPanel, StyleChangingMayRefuseOrRedirectTheChange) {
  TSelectPanel panel;
  std::vector<std::string> seen;
  bool accept = false;
  Style redirect = TSelectPanel::sp_Discrete;
  // The handler gets the present style by value, and the wanted style and the permission by
  // reference, so it can alter both.
  panel.OnStyleChanging = [&](QObject* sender, Style now, Style& next, bool& ok) {
    EXPECT_EQ(sender, &panel);
    // The question comes before anything changes, so the panel still reports the old style.
    EXPECT_EQ(now, panel.Style());
    // Set even while the change is refused, to show that the refusal outweighs the redirection.
    next = redirect;
    ok = accept;
  };
  panel.OnStyleChange = [&](QObject*, Style old, Style next) {
    // Notes the style the panel reports during the event: "0>1 during 0" means OnStyleChange fires
    // while Style() still gives the old value.
    seen.push_back(std::to_string(old) + ">" + std::to_string(next) + " during " + std::to_string(panel.Style()));
  };
  const QRect editBefore = panel.BeginEdit()->geometry();
  panel.SetStyle(TSelectPanel::sp_UserChoice);
  EXPECT_EQ(panel.Style(), TSelectPanel::sp_Range);
  EXPECT_EQ(panel.size(), QSize(353, 45));
  // A refused change must leave no trace: not in the size, the layout or the visible part, and
  // without an OnStyleChange.
  EXPECT_EQ(panel.BeginEdit()->geometry(), editBefore);
  // The panel is not shown in this test, so isVisible() would be false for both parts; isHidden()
  // tells what the panel itself decided.
  EXPECT_FALSE(panel.RangePanel()->isHidden());
  EXPECT_TRUE(panel.ValuePanel()->isHidden());
  EXPECT_TRUE(seen.empty());

  accept = true;
  panel.SetStyle(TSelectPanel::sp_UserChoice);  // redirected to sp_Discrete
  EXPECT_EQ(panel.Style(), TSelectPanel::sp_Discrete);
  EXPECT_EQ(seen, std::vector<std::string>{"0>1 during 0"});
  EXPECT_TRUE(panel.RangePanel()->isHidden());
  EXPECT_FALSE(panel.ValuePanel()->isHidden());
  // UseVertical changes only in the range style.
  panel.SetUseVertical(true);
  EXPECT_FALSE(panel.UseVertical());
}

TEST(SelectPanel, SideBySideAndStackedRangeLayouts) {
  TSelectPanel panel;
  panel.SetBeginWords({"From", "Begin"});
  panel.SetFinalWords({"To", "End"});
  // Taken from the font in use, so that the expectations hold with whatever font the machine
  // offers.
  const int captionHeight = QFontMetrics(panel.font()).height();
  // Two pixels stay free at the left, right and bottom: 353 - 4 = 349 wide, and with a caption 13
  // high the area runs from y 16 for 27 pixels, ending at 43 of 45.
  EXPECT_EQ(panel.RangePanel()->geometry(), QRect(2, captionHeight + 3, 349, 45 - captionHeight - 5));
  EXPECT_EQ(panel.ValuePanel()->geometry(), panel.RangePanel()->geometry());
  EXPECT_TRUE(panel.TypeCheck()->isHidden());

  // One row: label, edit, button, label, edit, button; the edits equally wide and centred.
  auto* b = panel.BeginEdit();
  auto* e = panel.EndEdit();
  EXPECT_EQ(panel.BeginLabel()->text(), "From");
  EXPECT_EQ(panel.EndLabel()->text(), "To");
  EXPECT_EQ(b->height(), 24);
  EXPECT_EQ(b->width(), e->width());
  EXPECT_EQ(b->y(), e->y());
  const QRect area = panel.RangePanel()->geometry();  // the range controls lie on it
  // Centred in the area: in one 27 high, an edit of 24 starts (27 - 24) / 2 = 1 pixel down.
  EXPECT_EQ(b->y(), area.y() + (area.height() - 24) / 2);
  EXPECT_LT(panel.BeginLabel()->geometry().right(), b->x());
  // QRect::right() is the last pixel inside, so 1 leads to the first one outside and 2 is the gap
  // to the button.
  EXPECT_EQ(panel.BeginButton()->x(), b->geometry().right() + 1 + 2);
  EXPECT_EQ(panel.BeginButton()->y(), b->y());
  EXPECT_LT(panel.BeginButton()->geometry().right(), panel.EndLabel()->x());
  EXPECT_LT(panel.EndLabel()->geometry().right(), e->x());
  EXPECT_LE(panel.EndButton()->geometry().right(), area.right());

  // Without buttons the edits share the room they leave.
  const int withButtons = b->width();
  // The setter lays the panel out at once; b points to the live edit, so its width below is
  // already the new one.
  panel.SetCanOpenWin(false);
  EXPECT_TRUE(panel.BeginButton()->isHidden());
  EXPECT_GT(b->width(), withButtons);
  // With the button gone, the end label follows the edit after a gap of 4.
  EXPECT_EQ(panel.EndLabel()->x(), b->geometry().right() + 1 + 4);
  // Brought back because the stacked layout below is checked with its buttons.
  panel.SetCanOpenWin(true);

  // Stacked: begin row above end row in three equal gaps, labels from entry 1.
  panel.SetUseVertical(true);
  // Turning to the stacked layout exchanges the size with the one kept for it.
  EXPECT_EQ(panel.size(), QSize(200, 105));
  EXPECT_EQ(panel.BeginLabel()->text(), "Begin");
  EXPECT_EQ(panel.EndLabel()->text(), "End");
  const QRect stackedArea = panel.RangePanel()->geometry();
  // Two edits of 24 take 48 and the rest is split in three. In an area 84 high the gap is 12, so
  // the edits start 12 and 2 * 12 + 24 = 48 below its top.
  const int gap = (stackedArea.height() - 48) / 3;
  EXPECT_EQ(b->y(), stackedArea.y() + gap);
  EXPECT_EQ(e->y(), stackedArea.y() + 2 * gap + 24);
  EXPECT_EQ(b->x(), e->x());
  EXPECT_EQ(panel.EndButton()->y(), e->y());
  EXPECT_LE(panel.EndButton()->geometry().right(), stackedArea.right());
}

TEST(SelectPanel, ValueAndUserChoiceLayouts) {
  TSelectPanel panel;
  panel.SetStyle(TSelectPanel::sp_Discrete);
  const QRect area = panel.ValuePanel()->geometry();  // the value controls lie on it
  const QPoint at = area.topLeft();
  // Three square buttons of 23 stand one below the other at the right edge. The list gets the rest
  // less a gap of 2: in an area 196 wide, the buttons start at x = 173 and the list is 171 wide.
  EXPECT_EQ(panel.ValueButton()->geometry(), QRect(at + QPoint(area.width() - 23, 0), QSize(23, 23)));
  EXPECT_EQ(panel.DeleteButton()->geometry(), QRect(at + QPoint(area.width() - 23, 23), QSize(23, 23)));
  EXPECT_EQ(panel.ClearButton()->geometry(), QRect(at + QPoint(area.width() - 23, 46), QSize(23, 23)));
  EXPECT_EQ(panel.ValueList()->geometry(), QRect(at, QSize(area.width() - 25, area.height())));

  panel.SetStyle(TSelectPanel::sp_UserChoice);
  const int captionHeight = QFontMetrics(panel.font()).height();
  TPellCheckBox* check = panel.TypeCheck();
  EXPECT_FALSE(check->isHidden());
  EXPECT_EQ(check->pos(), QPoint(16, captionHeight + 1));
  // Room for the text plus 24 pixels; the text is measured in the check box's own font, which need
  // not be the panel's.
  EXPECT_EQ(check->width(), QFontMetrics(check->font()).horizontalAdvance(panel.HintWord()) + 24);
  EXPECT_EQ(check->height(), QFontMetrics(check->font()).height() + 2);
  // Checked means the range is the active input, unchecked the value list; UserChoice starts as
  // true.
  EXPECT_TRUE(check->Checked());
  EXPECT_FALSE(panel.RangePanel()->isHidden());
  EXPECT_GT(panel.RangePanel()->y(), check->geometry().bottom());
  EXPECT_GE(panel.BeginEdit()->y(), panel.RangePanel()->y());
  EXPECT_EQ(panel.BeginLabel()->text(), U("起"));
  EXPECT_GT(panel.EndEdit()->y(), panel.BeginEdit()->y());  // stacked

  int typeClicks = 0;
  panel.OnTypeClick = [&](QObject* sender) {
    // The sender is the check box itself, not the panel.
    EXPECT_EQ(sender, check);
    ++typeClicks;
  };
  // One click must turn UserChoice off, swap the visible part and fire OnTypeClick once.
  check->Click();
  EXPECT_FALSE(panel.UserChoice());
  EXPECT_TRUE(panel.RangePanel()->isHidden());
  EXPECT_FALSE(panel.ValuePanel()->isHidden());
  EXPECT_TRUE(panel.ValueListActive());
  EXPECT_EQ(typeClicks, 1);
  // Setting the property from code swaps the parts as well.
  panel.SetUserChoice(true);
  EXPECT_FALSE(panel.RangePanel()->isHidden());
}

// ---- Buttons ----

struct OnForm : ::testing::Test {
  // Declared first because the two widgets below take it as their parent; it deletes them, hence
  // the plain pointers.
  TRequestForm form;
  TSelectPanel* panel = new TSelectPanel(&form);
  // A place outside the panel for the focus to go to.
  QLineEdit* outside = new QLineEdit(&form);
  void SetUp() override {
    panel->move(10, 10);
    outside->setGeometry(10, 200, 100, 21);
    // Focus changes reach the widgets only in an active window.
    form.ShowActive();
  }
};

// The request is sent: the form has handled it when OnOpenWinClick fires.
TEST_F(OnForm, WindowOpenButtonsAskThePanelsFormOnceForTheirControl) {
  // This style offers both inputs in turn, so one test can reach a range button and the list's
  // button.
  panel->SetStyle(TSelectPanel::sp_UserChoice);
  std::vector<QObject*> opened;
  std::vector<size_t> requestsSeen;
  panel->OnOpenWinClick = [&](QObject* senderParent, QObject* sender) {
    EXPECT_EQ(senderParent, panel);
    opened.push_back(sender);
    // The number of requests the form has at this moment tells whether the request came before the
    // event.
    requestsSeen.push_back(form.requests.size());
  };
  QTest::mouseClick(panel->EndButton(), Qt::LeftButton);
  // Checked before Deliver(), because request and event must both be done within the click.
  EXPECT_EQ(requestsSeen, std::vector<size_t>{1});
  Deliver();
  EXPECT_TRUE(panel->EndEdit()->hasFocus());
  ASSERT_EQ(form.requests.size(), 1u);
  EXPECT_EQ(form.requests[0].msg, 1034);
  EXPECT_EQ(form.requests[0].control, panel->EndEdit());

  // Turns to the value list, whose button must behave like those of the range.
  panel->SetUserChoice(false);
  QTest::mouseClick(panel->ValueButton(), Qt::LeftButton);
  EXPECT_EQ(requestsSeen, (std::vector<size_t>{1, 2}));
  Deliver();
  EXPECT_TRUE(panel->ValueList()->hasFocus());
  ASSERT_EQ(form.requests.size(), 2u);
  EXPECT_EQ(form.requests[1].control, panel->ValueList());
  // The event names the control the button works for, not the button.
  EXPECT_EQ(opened, (std::vector<QObject*>{panel->EndEdit(), panel->ValueList()}));
}

TEST_F(OnForm, DeleteAndClearButtons) {
  panel->SetStyle(TSelectPanel::sp_Discrete);
  panel->SetItems({"a", "b", "c", "d"});
  panel->Item(1)->SetSelected(true);
  panel->Item(3)->SetSelected(true);
  bool accept = false;
  int deletes = 0;
  panel->OnDeleteClick = [&](QObject* sender, bool& ok) {
    EXPECT_EQ(sender, panel->DeleteButton());
    // The permission arrives as true, so a handler that leaves it alone lets the deletion happen.
    EXPECT_TRUE(ok);
    ok = accept;
    ++deletes;
  };
  QTest::mouseClick(panel->DeleteButton(), Qt::LeftButton);
  EXPECT_EQ(panel->Items(), QStringList({"a", "b", "c", "d"}));
  accept = true;
  QTest::mouseClick(panel->DeleteButton(), Qt::LeftButton);
  // Both selected values, at positions 1 and 3, go in one step; taking out the first must not
  // shift the second out of reach.
  EXPECT_EQ(panel->Items(), QStringList({"a", "c"}));
  // The handler is asked on both clicks, the refused one included.
  EXPECT_EQ(deletes, 2);

  int clears = 0;
  panel->OnClearClick = [&](QObject* sender) {
    EXPECT_EQ(sender, panel->ClearButton());
    ++clears;
  };
  // The focus is moved away first, so that finding it on the list below is the clear button's
  // doing.
  outside->setFocus();
  QTest::mouseClick(panel->ClearButton(), Qt::LeftButton);
  EXPECT_EQ(panel->ItemCount(), 0);
  EXPECT_TRUE(panel->ValueList()->hasFocus());
  EXPECT_EQ(clears, 1);
}

TEST_F(OnForm, LeavingThePanelTrimsAndOrdersTheRange) {
  struct Case {
    TValueType type;
    QString mask;
    QString begin, end;
    QString wantBegin, wantEnd;
  };
  // The value type decides the order: as numbers 3 comes before 20 and the ends change places,
  // while as text "20" comes before "3" and they stay. Blanks around the 20 go in both cases.
  const Case kCases[] = {
      {TValueType::vt_Number, "", " 20 ", "3", "3", "20"},
      {TValueType::vt_String, "", " 20 ", "3", "20", "3"},
      {TValueType::vt_Date, "", "2001/12/31", "2001/1/5", "2001/1/5", "2001/12/31"},
      {TValueType::vt_String, "cccc;1;_", " B", "A", "A", "B"},
      {TValueType::vt_String, "!cccc;1;_", " B", "A", " B", "A"},  // "!" keeps the blanks: " B" < "A"
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.begin.toStdString());
    panel->SetValueType(c.type);
    panel->SetDateType(TDateType::dt_YYYYMMDD);
    // Set before the texts, because Qt fits what an edit holds to its mask. The panel is used for
    // all cases, so an empty mask also clears the one before.
    panel->SetEditMask(c.mask);
    panel->BeginEdit()->setText(c.begin);
    panel->EndEdit()->setText(c.end);
    int exits = 0;
    panel->OnExit = [&](QObject* sender) {
      EXPECT_EQ(sender, panel);
      ++exits;
    };
    panel->BeginEdit()->setFocus();
    panel->EndEdit()->setFocus();  // moving inside the panel is no exit
    // Moving from one edit to the other must not order the range, or it would change under the
    // user's hands.
    EXPECT_EQ(exits, 0);
    outside->setFocus();
    EXPECT_EQ(exits, 1);
    // Trimming and ordering are already done when setFocus() returns.
    EXPECT_EQ(panel->BeginEdit()->text(), c.wantBegin);
    EXPECT_EQ(panel->EndEdit()->text(), c.wantEnd);
  }
}

// Another window taking the focus (the selection window a button asks for)
// and giving it back is no exit; the panel is left only for another control
// of its own window.
TEST_F(OnForm, AnotherWindowTakingTheFocusIsNoExit) {
  int exits = 0;
  panel->OnExit = [&](QObject*) { ++exits; };
  panel->BeginEdit()->setFocus();
  ASSERT_TRUE(panel->BeginEdit()->hasFocus());
  {
    QWidget other;
    auto* otherEdit = new QLineEdit(&other);
    other.show();
    other.activateWindow();
    // Activation goes through the window system and takes time, so the test waits for it before it
    // trusts the focus.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    otherEdit->setFocus();
    ASSERT_TRUE(otherEdit->hasFocus());
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    EXPECT_TRUE(panel->BeginEdit()->hasFocus());  // the panel regains it
    // Activated a second time, so that the window is destroyed while it is the active one.
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
  }  // the other window goes while it has the focus
  form.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
  // Losing the focus twice to another window and getting it back must count for nothing.
  EXPECT_EQ(exits, 0);
  // Shows that the panel still notices a real exit after all this.
  outside->setFocus();
  EXPECT_EQ(exits, 1);
}

// A form destroyed while its panel holds the focus is no exit. The handler is
// bound to an object that the form destroys first: a call would touch freed
// memory (ASan reports it) and is counted.
TEST(SelectPanelExit, DestroyingTheFormWithAFocusedPanelIsNoExit) {
  struct Recorder {
    int exits = 0;
  };
  // Members of a derived class go before its base class deletes the child widgets, so the panel
  // with the focus is still there when the recorder is already gone.
  struct Form : TRequestForm {
    std::unique_ptr<Recorder> recorder = std::make_unique<Recorder>();  // goes before the widgets
    TSelectPanel* panel = new TSelectPanel(this);
    QLineEdit* outside = new QLineEdit(this);
  };
  // The two styles put the focus on different kinds of control, an edit and the value list.
  for (Style style : {TSelectPanel::sp_Range, TSelectPanel::sp_Discrete}) {
    SCOPED_TRACE(static_cast<int>(style));
    auto* form = new Form;
    form->panel->SetStyle(style);
    form->outside->move(10, 200);
    form->ShowActive();
    // A plain pointer, so that the handler does not keep the recorder alive.
    Recorder* recorder = form->recorder.get();
    int calls = 0;
    bool destroying = false;
    int callsWhileDestroyed = 0;
    // The counters belong to the test and outlive the form, so they can be read after it is
    // deleted.
    form->panel->OnExit = [&calls, &destroying, &callsWhileDestroyed, recorder](QObject*) {
      ++calls;
      // Counted before the recorder is touched, so that a forbidden call shows in the count even
      // without a sanitizer.
      if (destroying) ++callsWhileDestroyed;
      ++recorder->exits;
    };
    form->panel->setFocus();
    form->panel->BeginEdit()->setFocus();
    form->outside->setFocus();  // a real exit while all is alive
    // Proves that the handler is connected; without this, the zero at the end would say nothing.
    EXPECT_EQ(calls, 1);
    form->panel->setFocus();
    if (style == TSelectPanel::sp_Range) form->panel->EndEdit()->setFocus();
    // Deleting the form tests the case only if the focus really is inside the panel.
    ASSERT_TRUE(form->panel->isAncestorOf(QApplication::focusWidget()));
    destroying = true;
    delete form;
    // Runs what the deletion may have left in the event queue, so that a late call is counted too.
    QCoreApplication::processEvents();
    EXPECT_EQ(callsWhileDestroyed, 0);
  }
}

TEST_F(OnForm, EnablingReachesEveryControlAndFocusGoesToTheActiveList) {
  // Qt by itself leaves a child disabled that was disabled on its own. The panel must enable this
  // edit again along with the rest.
  panel->BeginEdit()->setEnabled(false);
  panel->setEnabled(false);
  for (QWidget* child : panel->findChildren<QWidget*>()) EXPECT_FALSE(child->isEnabled());
  panel->setEnabled(true);
  for (QWidget* child : panel->findChildren<QWidget*>())
    EXPECT_TRUE(child->isEnabled()) << child->objectName().toStdString();

  panel->SetStyle(TSelectPanel::sp_Discrete);
  outside->setFocus();
  panel->setFocus();
  // Focus given to the panel itself is passed on to the active input, here the value list.
  EXPECT_TRUE(panel->ValueList()->hasFocus());
}

TEST_F(OnForm, EventsOfThePartsArriveAsThePanelsOwn) {
  std::vector<std::string> seen;
  // The panel gets a fixed name and other senders their object name, so the log tells who each
  // event claims to come from.
  auto name = [&](QObject* o) { return o == panel ? std::string("panel") : o->objectName().toStdString(); };
  panel->OnClick = [&](QObject* sender) { seen.push_back("click " + name(sender)); };
  panel->OnMouseDown = [&](QObject* sender, Qt::MouseButton, Qt::KeyboardModifiers, QPoint pos) {
    seen.push_back("down " + name(sender) + " " + std::to_string(pos.x()) + "," + std::to_string(pos.y()));
  };
  panel->OnKeyDown = [&](QObject* sender, int& key, Qt::KeyboardModifiers) {
    seen.push_back("key " + name(sender));
    // The key comes by reference, and 0 keeps it from the edit: both presses are logged, but only
    // the "a" arrives in the text.
    if (key == Qt::Key_X) key = 0;  // swallowed
  };
  QWidget* range = panel->RangePanel();
  QTest::mouseClick(range, Qt::LeftButton, {}, QPoint(1, 1));
  QTest::mouseClick(panel->BeginEdit(), Qt::LeftButton, {}, QPoint(3, 4));
  QTest::keyClick(panel->BeginEdit(), Qt::Key_A);
  QTest::keyClick(panel->BeginEdit(), Qt::Key_X);
  // A press on the inner range panel is reported as the panel's own, in the panel's coordinates:
  // with the inner panel at (2, 16), a press at (1, 1) reads "3,17". The edit's press keeps its
  // own name and coordinates.
  const std::string rangeAt = std::to_string(range->x() + 1) + "," + std::to_string(range->y() + 1);
  EXPECT_EQ(seen, (std::vector<std::string>{"down panel " + rangeAt, "click panel", "down BeginEdit 3,4",
                                            "click BeginEdit", "key BeginEdit", "key BeginEdit"}));
  EXPECT_EQ(panel->BeginEdit()->text(), "a");
}

TEST_F(OnForm, TheValueListPassesAPressOnOnlyWhenItGotTheFocus) {
  panel->SetStyle(TSelectPanel::sp_Discrete);
  panel->SetItems({"a", "b"});
  outside->setFocus();
  TPellListView* list = panel->ValueList();
  // Item views take the mouse on their viewport, and visualItemRect() gives its place in those
  // coordinates.
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->topLevelItem(1)).center());
  EXPECT_TRUE(list->hasFocus());
  // The press that brings the focus must also select the value under it.
  EXPECT_EQ(list->SelectedItems(), QList<TListItem*>({panel->Item(1)}));

  // A list in a window that is not the active one gets no focus: the press goes no further.
  TPellListView other(nullptr);
  other.Items()->Add("x", {});
  other.show();
  // Takes the activation back from the new window. The click below goes straight to the widget and
  // does not activate its window, so the list there gets no focus.
  form.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
  QTest::mouseClick(other.viewport(), Qt::LeftButton, {}, other.visualItemRect(other.topLevelItem(0)).center());
  EXPECT_FALSE(other.hasFocus());
  EXPECT_EQ(other.SelCount(), 0);
  EXPECT_TRUE(list->hasFocus());
}

// ---- The value list ----

TEST(SelectPanelValues, DuplicatesGoWhenTheListIsTheActiveInput) {
  // The case gives the check, the style, the values as set and the values that must be left.
  struct Case {
    TSelectPanel::TCheckDuplicate check;
    Style style;
    QStringList values;
    QStringList left;
  };
  const Case kCases[] = {
      {TSelectPanel::cd_CaseInsensitive, TSelectPanel::sp_Discrete, {"ab", "AB", "c"}, {"ab", "c"}},
      {TSelectPanel::cd_CheckCase, TSelectPanel::sp_Discrete, {"b", "a", "b", "A"}, {"a", "A", "b"}},
      {TSelectPanel::cd_CaseInsensitive, TSelectPanel::sp_Discrete, {"b", "a", "B", "A", "a"}, {"a", "b"}},
      {TSelectPanel::cd_CaseInsensitive, TSelectPanel::sp_Range, {"b", "a", "B"}, {"a", "b", "B"}},  // sorted only
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.values.join(",").toStdString());
    TSelectPanel panel;
    panel.SetStyle(c.style);
    panel.SetItems(c.values);
    panel.SetCheckDuplicate(c.check);
    // Sorting was not asked for; choosing a duplicate check turns it on.
    EXPECT_TRUE(panel.SortListBox());
    // Sorting ignores case and equal values keep their order: b, a, B, A, a becomes a, A, a, b, B,
    // and without regard to case the first of each run stays, leaving a and b. With cd_CheckCase,
    // "a" and "A" are different values and both stay.
    EXPECT_EQ(panel.Items(), c.left);
  }
  // Values added later keep the list sorted and without duplicates.
  TSelectPanel panel;
  panel.SetStyle(TSelectPanel::sp_Discrete);
  panel.SetCheckDuplicate(TSelectPanel::cd_CaseInsensitive);
  // "M" finds "m" already there and is dropped, so three of the four values are left.
  for (const char* v : {"m", "b", "M", "a"}) panel.AddItem(v);
  EXPECT_EQ(panel.Items(), QStringList({"a", "b", "m"}));
}

TEST(SelectPanelValues, ColumnClicksSortByColumnWithTies) {
  TSelectPanel panel;
  panel.SetStyle(TSelectPanel::sp_Discrete);
  // Column 0 is the caption of a value, and the sub-items fill the columns after it.
  panel.SetColumnCaptions({"Code", "Name", "Town"});
  EXPECT_EQ(panel.ColumnCaptions(), QStringList({"Code", "Name", "Town"}));
  panel.AddItem("V3", {"beta", "x"});
  panel.AddItem("v1", {"Alpha", "y"});
  panel.AddItem("V2", {"alpha", "x"});
  panel.AddItem("V1", {"Gamma", "x"});
  struct Click {
    int column;
    QStringList order;
    bool ascending;
  };
  const Click kClicks[] = {
      {0, {"V3", "V2", "V1", "v1"}, false},  // column 0 is already the sort column: descending
      {0, {"v1", "V1", "V2", "V3"}, true},   // ties on the caption go by column 1: Alpha before Gamma
      {1, {"v1", "V2", "V3", "V1"}, true},   // Alpha and alpha tie: by column 0
      {2, {"V1", "V2", "V3", "v1"}, true},   // ties by column 0, then column 1
      {2, {"v1", "V3", "V2", "V1"}, false},
  };
  for (const Click& c : kClicks) {
    SCOPED_TRACE(c.column);
    // A click on the current sort column turns the direction round, and a click on another starts
    // ascending. Descending is the exact reverse, ties included, as the last two clicks show.
    panel.ColumnClick(c.column);
    EXPECT_EQ(panel.SortColumn(), c.column);
    EXPECT_EQ(panel.SortAscending(), c.ascending);
    EXPECT_EQ(panel.Items(), c.order);
  }
}

TEST(SelectPanelValues, SelectionEventsAndARefusedChange) {
  TSelectPanel panel;
  panel.SetStyle(TSelectPanel::sp_Discrete);
  panel.SetItems({"a", "b", "c"});
  std::vector<std::string> seen;
  bool allow = true;
  panel.OnItemSelect = [&](QObject*, TListItem* item, int index, bool on) {
    // An entry such as "+b1" stands for value b at index 1 becoming selected; "?b" below is the
    // question asked beforehand.
    seen.push_back((on ? "+" : "-") + item->Caption().toStdString() + std::to_string(index));
  };
  panel.OnItemChanging = [&](QObject*, TListItem* item, TSelectPanel::TItemChange change, bool& ok) {
    EXPECT_EQ(change, TSelectPanel::ctState);
    seen.push_back("?" + item->Caption().toStdString());
    // With false the change must not take place.
    ok = allow;
  };
  panel.Item(1)->SetSelected(true);
  EXPECT_EQ(seen, (std::vector<std::string>{"?b", "+b1"}));
  seen.clear();
  allow = false;
  panel.Item(2)->SetSelected(true);
  // The refused row stays unselected, the earlier selection is kept, and no OnItemSelect follows
  // the question.
  EXPECT_FALSE(panel.ValueList()->selectionModel()->isRowSelected(2, {}));
  EXPECT_TRUE(panel.ValueList()->selectionModel()->isRowSelected(1, {}));
  EXPECT_EQ(seen, std::vector<std::string>{"?c"});
}

// Sorting, new values and column clicks move the selected values; the delete
// button then removes exactly those.
TEST(SelectPanelValues, TheSelectionStaysWithItsValues) {
  TSelectPanel panel;
  panel.SetStyle(TSelectPanel::sp_Discrete);
  panel.SetColumnCaptions({"Code", "Name"});
  // Keeps the list ordered by caption while values are added: m, z, and later a, m, z.
  panel.SetSortListBox(true);
  panel.AddItem("m", {"Mid"});
  panel.AddItem("z", {"Alpha"});
  panel.Item(1)->SetSelected(true);  // z
  panel.AddItem("a", {"Zulu"});
  // A new column sorts ascending by its own texts: Alpha, Mid, Zulu, which puts z first.
  panel.ColumnClick(1);
  EXPECT_EQ(panel.Items(), QStringList({"z", "m", "a"}));
  // The selected z was at index 1, then 2, and is now at 0; a selection kept by row number would
  // have ended on another value.
  EXPECT_EQ(panel.ValueList()->SelectedItems(), QList<TListItem*>({panel.Item(0)}));
  panel.DeleteButton()->Click();
  EXPECT_EQ(panel.Items(), QStringList({"m", "a"}));
  // The sub-items travel with their value, so "a" still has "Zulu".
  EXPECT_EQ(panel.Item(1)->SubItems()->Lines(), QStringList({"Zulu"}));
}

TEST(SelectPanelValues, EditMaskAndBlankText) {
  TSelectPanel panel;
  panel.SetEditMask("9999/99/99;1;_");
  // The mask's 9 becomes Qt's 0, a digit that may be left out, and the middle part of the mask has
  // no place in Qt's form.
  EXPECT_EQ(panel.BeginEdit()->inputMask(), "0000/00/00;_");
  EXPECT_EQ(panel.EndEdit()->inputMask(), "0000/00/00;_");
  // With nothing typed, the mask's fixed characters remain; this is the text that counts as empty.
  EXPECT_EQ(panel.BlankText(), "//");
  // The digits alone are enough; the mask puts the slashes in.
  panel.BeginEdit()->setText("20011231");
  EXPECT_EQ(panel.BeginEdit()->text(), "2001/12/31");
  // A blank range is left as it is on leaving.
  panel.SetValueType(TValueType::vt_Date);
  panel.SetDateType(TDateType::dt_YYYYMMDD);
  panel.EndEdit()->clear();
  // Called directly, so no window or focus is needed. A blank end would sort before the date, but
  // the two must not change places.
  panel.DoExit();
  EXPECT_EQ(panel.BeginEdit()->text(), "2001/12/31");
  EXPECT_EQ(panel.EndEdit()->text(), "//");
}

}  // namespace
}  // namespace orv::components
