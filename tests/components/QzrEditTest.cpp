// TQzDBEdit / TQzBtnDBEdit: label and button placement, and the field of a
// real query on the embedded engine.
#include "components/QzrEdit.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>

#include <QTest>
#include <memory>

#include "orvane/platform/MessageBox.h"
#include "orvane/platform/Text.h"
#include "tests/components/TestForm.h"
#include "tests/support/Installation.h"

namespace orv::components {
namespace {

using testing::Deliver;
using testing::TRequestForm;

TEST(QzDBEdit, LabelPlacementByPosition) {
  // With the edit at x 100 to 220 and y 50 to 71, lpLeft gives x = 100 - 4 - 40 = 56 and y = 50 +
  // (21 - 13) / 2 = 54. lpAbove gives y = 50 - 4 - 13 = 33, lpBelow y = 71 + 4 = 75, and lpRight x
  // = 220 + 4 = 224.
  struct Case {
    TQzDBEdit::TLabelPosition position;
    int spacing;
    QPoint label;
  };
  // Edit at (100, 50), 120 x 21; label 40 x 13.
  const Case kCases[] = {
      {TQzDBEdit::lpLeft, 4, {56, 54}},   {TQzDBEdit::lpAbove, 4, {100, 33}}, {TQzDBEdit::lpBelow, 4, {100, 75}},
      {TQzDBEdit::lpRight, 4, {224, 54}}, {TQzDBEdit::lpLeft, 0, {60, 54}},   {TQzDBEdit::lpAbove, -1, {100, 33}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.position * 100 + c.spacing);
    QWidget form;
    TQzDBEdit edit(&form);
    form.show();
    edit.setGeometry(100, 50, 120, 21);
    EXPECT_EQ(edit.LabelSpacing(), 4);
    EXPECT_EQ(edit.LabelPosition(), TQzDBEdit::lpLeft);
    edit.SetCaption("Vendor");
    // SetCaption sizes the label to its text, so the fixed size comes after it and keeps the
    // expected positions free of the font. In the first case both setters below repeat the present
    // values, yet the label must stand where its new size puts it.
    edit.EditLabel()->resize(40, 13);
    edit.SetLabelPosition(c.position);
    edit.SetLabelSpacing(c.spacing);
    // A negative spacing is refused and the default of 4 stays; 0 is valid and puts the label
    // right against the edit.
    EXPECT_EQ(edit.LabelSpacing(), c.spacing < 0 ? 4 : c.spacing);
    EXPECT_EQ(edit.EditLabel()->pos(), c.label);
    EXPECT_EQ(edit.EditLabel()->objectName(), "EditLabel");
  }
}

TEST(QzDBEdit, LabelFollowsTheEditAndItsCaption) {
  QWidget other;
  QWidget form;
  // On the heap because its parent deletes it: first the form, and after the change of parent
  // below the other widget.
  auto* owned = new TQzDBEdit(&form);
  TQzDBEdit& edit = *owned;
  form.show();
  edit.setGeometry(100, 50, 120, 21);
  edit.SetCaption("Vendor");
  QLabel* label = edit.EditLabel();
  EXPECT_EQ(label->parentWidget(), &form);
  EXPECT_EQ(label->buddy(), &edit);
  EXPECT_EQ(label->x() + label->width() + 4, 100);  // sized to its caption, left of the edit

  edit.move(200, 80);
  EXPECT_EQ(label->x() + label->width() + 4, 200);
  // Centred on the edit's height of 21, whatever height the font gives the label.
  EXPECT_EQ(label->y(), 80 + (21 - label->height()) / 2);
  const int narrow = label->width();
  edit.SetCaption("A much longer caption");
  EXPECT_GT(label->width(), narrow);
  EXPECT_EQ(label->x() + label->width() + 4, 200);

  // The label is a sibling of the edit, not its child, so Qt does not hand the enabled state down;
  // the edit has to pass it on. The same holds for hiding and showing below.
  edit.setEnabled(false);
  EXPECT_FALSE(label->isEnabled());
  edit.setEnabled(true);
  EXPECT_TRUE(label->isEnabled());
  form.show();
  EXPECT_TRUE(label->isVisible());
  edit.hide();
  EXPECT_FALSE(label->isVisible());
  edit.show();
  EXPECT_TRUE(label->isVisible());

  // The label must move along, or it would stay behind on the old form.
  edit.setParent(&other);
  EXPECT_EQ(label->parentWidget(), &other);

  delete label;  // the edit learns that its label is gone
  EXPECT_EQ(edit.EditLabel(), nullptr);
  EXPECT_EQ(edit.Caption(), "");
  // With the label gone, setting a caption and moving must do without it; these two calls have no
  // expectation and simply must not crash.
  edit.SetCaption("x");
  edit.move(1, 1);
}

// Made without a parent, the edit keeps label and button as its own hidden
// children (a parentless label would be a window of its own); once placed,
// they are children of its parent; they go with the edit.
TEST(QzBtnDBEdit, LabelAndButtonAlwaysHaveAQtParent) {
  QWidget form;
  // QPointers turn null when their object dies, which lets the test ask about the parts after the
  // edit is gone.
  QPointer<QLabel> label;
  QPointer<TGSpeedButton> button;
  {
    // The edit lives in a block of its own, so that it dies while the form still exists; the parts
    // must go with the edit and not wait for the form.
    TQzBtnDBEdit edit;
    edit.SetCaption("Vendor");
    label = edit.EditLabel();
    button = edit.Button();
    for (QWidget* part : {static_cast<QWidget*>(label), static_cast<QWidget*>(button)}) {
      EXPECT_EQ(part->parentWidget(), &edit);
      EXPECT_FALSE(part->isWindow());
    }
    // Even as a shown window of its own, the edit keeps the parts hidden.
    edit.show();
    EXPECT_FALSE(label->isVisible());
    EXPECT_FALSE(button->isVisible());
    // Qt hides a widget when its parent changes, so the edit has to be shown again below before
    // its parts can be visible.
    edit.setParent(&form);
    form.show();
    edit.show();
    EXPECT_EQ(label->parentWidget(), &form);
    EXPECT_EQ(button->parentWidget(), &form);
    EXPECT_TRUE(label->isVisible());
    EXPECT_TRUE(button->isVisible());
    edit.setParent(nullptr);  // taken off again: back under the edit, hidden
    EXPECT_EQ(label->parentWidget(), &edit);
    EXPECT_FALSE(label->isWindow());
  }
  EXPECT_TRUE(label.isNull());
  EXPECT_TRUE(button.isNull());
  // A label left behind without a parent would turn up among the top-level widgets.
  for (QWidget* w : QApplication::topLevelWidgets()) EXPECT_EQ(qobject_cast<QLabel*>(w), nullptr);
}

TEST(QzBtnDBEdit, ButtonRightOfTheEditAsHighAsTheEdit) {
  QWidget form;
  TQzBtnDBEdit edit(&form);
  form.show();
  edit.setGeometry(100, 50, 120, 21);
  TGSpeedButton* button = edit.Button();
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->objectName(), "F2Button");
  EXPECT_EQ(button->parentWidget(), &form);
  EXPECT_TRUE(button->Flat());
  EXPECT_EQ(button->GlyphIndex(), 8);
  EXPECT_EQ(edit.GlyphIndex(), 8);
  EXPECT_EQ(edit.ButtonSpacing(), 2);
  // x = 100 + 120 + 2 = 222, and the side of the square is the edit's height of 21.
  EXPECT_EQ(button->geometry(), QRect(222, 50, 21, 21));
  edit.SetButtonSpacing(6);
  EXPECT_EQ(button->geometry(), QRect(226, 50, 21, 21));
  edit.setGeometry(10, 10, 50, 30);
  // The spacing of 6 set above still counts: x = 10 + 50 + 6 = 66, and the square grows to the new
  // height of 30.
  EXPECT_EQ(button->geometry(), QRect(66, 10, 30, 30));
  edit.SetGlyphIndex(47);
  EXPECT_EQ(button->GlyphIndex(), 47);
  edit.SetButtonHint("Pick a vendor");
  EXPECT_EQ(button->toolTip(), "Pick a vendor");
  edit.setEnabled(false);
  EXPECT_FALSE(button->isEnabled());
  delete button;
  EXPECT_EQ(edit.Button(), nullptr);
  // Moving the edit must not reach for the deleted button.
  edit.move(3, 3);
}

TEST(QzBtnDBEdit, ButtonAsksTheFormOrCallsOnDialog) {
  TRequestForm form;
  auto* edit = new TQzBtnDBEdit(&form);
  edit->setGeometry(100, 50, 120, 21);
  auto* other = new QLineEdit(&form);
  form.ShowActive();
  // The focus starts elsewhere, so that the click has to bring it to the edit.
  other->setFocus();

  QTest::mouseClick(edit->Button(), Qt::LeftButton);
  Deliver();
  EXPECT_TRUE(edit->hasFocus());
  ASSERT_EQ(form.requests.size(), 1u);
  EXPECT_EQ(form.requests[0].msg, 1034);
  // The request names the edit, not the button that was clicked.
  EXPECT_EQ(form.requests[0].control, edit);

  QObject* dialogSender = nullptr;
  // A handler takes the place of the request: the count stays at 1 and the focus stays on the
  // other edit. The sender is again the edit.
  edit->OnDialog = [&](QObject* sender) { dialogSender = sender; };
  other->setFocus();
  QTest::mouseClick(edit->Button(), Qt::LeftButton);
  Deliver();
  EXPECT_EQ(dialogSender, edit);
  EXPECT_EQ(form.requests.size(), 1u);
  EXPECT_TRUE(other->hasFocus());
}

// ---- The field of a real query ----

struct Bound : ::testing::Test {
  // Members die in reverse order, so the query goes before its connection and the connection
  // before the installation whose database it uses.
  test::Installation inst;
  std::unique_ptr<db::TQzADOConnection> connection;
  std::unique_ptr<db::TQzADOQuery> query;
  TDataSource source;
  // Takes the messages that would otherwise be shown; a count of 0 in a test means nothing was
  // reported.
  TScriptedAnswerer answers;

  void SetUp() override {
    ResetSystemCodePageCache();
    inst.Exec(
        "INSERT INTO PURMA(MA001,MA002,MA003) VALUES('V01','East','East Works Ltd'),"
        "('V02','华东','华东精工有限公司');");
    connection = std::make_unique<db::TQzADOConnection>("dbTest");
    connection->SetConnectionString(inst.ConnectionString());
    query = std::make_unique<db::TQzADOQuery>("qryVendors", connection.get());
    // The order makes V01 the current record after opening and V02 the next, which the tests rely
    // on.
    query->SQL().Add("SELECT MA001, MA002, MA003 FROM PURMA ORDER BY MA001");
    query->Open();
    source.SetDataSet(query.get());
  }
  // Detaches the source while the query still exists.
  void TearDown() override { source.SetDataSet(nullptr); }

  std::string Stored(const std::string& vendor) {
    // Asks the database and not the open query, so it sees what was really written. The text
    // <null> stands for a missing value.
    return inst.QueryValue("SELECT MA002 FROM PURMA WHERE MA001='" + vendor + "'").value_or("<null>");
  }
};

TEST_F(Bound, ShowsTheFieldOfTheCurrentRecordAndFollowsTheQuery) {
  TQzDBEdit edit;
  ASSERT_TRUE(edit.setProperty("DataSource", QVariant::fromValue(&source)));
  ASSERT_TRUE(edit.setProperty("DataField", "MA002"));
  EXPECT_EQ(edit.DataSource(), &source);
  EXPECT_EQ(edit.text(), "East");
  EXPECT_TRUE(edit.isReadOnly());  // no table to write to yet
  query->Next();
  // The tests call this after moving the query, to have the bound edits read the current record.
  source.DataChanged();
  EXPECT_EQ(edit.text(), QString::fromUtf8("华东"));
  // An unknown field leaves the edit empty and read-only, and raises no message (the count at the
  // end is 0).
  edit.SetDataField("NOSUCH");
  EXPECT_EQ(edit.text(), "");
  EXPECT_TRUE(edit.isReadOnly());
  query->Close();
  edit.SetDataField("MA002");
  source.DataChanged();
  EXPECT_EQ(edit.text(), "");
  EXPECT_EQ(answers.Count(), 0);
}

TEST_F(Bound, AnEditedValueIsWrittenToTheRecordAndReadBack) {
  // The table and its key column are what make the bound edits writable.
  source.SetUpdateTable("PURMA", {"MA001"});
  TQzDBEdit name;
  name.SetDataSource(&source);
  name.SetDataField("MA002");
  TQzDBEdit full;
  full.SetDataSource(&source);
  full.SetDataField("MA003");
  query->Next();
  source.DataChanged();
  ASSERT_FALSE(name.isReadOnly());

  name.setText(QString::fromUtf8("华东二厂"));
  // QLineEdit::setText clears the modified flag, and an edit that is not modified writes nothing,
  // so the flag is set by hand to stand for typing.
  name.setModified(true);
  emit name.editingFinished();
  EXPECT_EQ(answers.Count(), 0);
  EXPECT_EQ(Stored("V02"), "华东二厂");
  // The key value picks the one row to update; the other vendor must keep its name.
  EXPECT_EQ(Stored("V01"), "East");
  // The query was read again and stands on the same record.
  EXPECT_EQ(query->FieldByName("MA001").AsString(), "V02");
  EXPECT_EQ(name.text(), QString::fromUtf8("华东二厂"));
  // The second edit on the same source must still show V02 after the query was read again.
  EXPECT_EQ(full.text(), QString::fromUtf8("华东精工有限公司"));

  // Nothing edited: nothing written.
  inst.Exec("UPDATE PURMA SET MA002='outside' WHERE MA001='V02'");
  // The write above ended the edit's modified state. Were it still set, this would put the old
  // text over the value changed from outside.
  emit name.editingFinished();
  EXPECT_EQ(Stored("V02"), "outside");
}

TEST_F(Bound, ARecordThatIsGoneIsReportedAndTheEditShowsTheRecordAgain) {
  source.SetUpdateTable("PURMA", {"MA001"});
  TQzDBEdit name;
  name.SetDataSource(&source);
  name.SetDataField("MA002");
  // The row goes from the table while the query still holds it, so the update meets no row.
  inst.Exec("DELETE FROM PURMA WHERE MA001='V01'");
  name.setText("Lost");
  name.setModified(true);
  emit name.editingFinished();
  ASSERT_EQ(answers.Count(), 1);
  EXPECT_NE(answers.Messages()[0].text.find("finds 0 rows"), std::string::npos);
  EXPECT_EQ(name.text(), "East");  // what the query still holds
  // A failed write must not leave its transaction open.
  EXPECT_FALSE(connection->InTransaction());
  EXPECT_EQ(inst.Count("PURMA"), 1);
}

TEST_F(Bound, OnlyPlainNamesReachTheStatement) {
  // A second statement, an empty name, a blank inside a name and an empty first part are refused.
  for (const char* table : {"PURMA;DROP TABLE PURMA", "", "P URMA", ".PURMA"}) {
    SCOPED_TRACE(table);
    EXPECT_THROW(source.SetUpdateTable(table, {"MA001"}), db::EDatabaseError);
  }
  // Without a key column no single record could be picked out; key names are checked like table
  // names.
  EXPECT_THROW(source.SetUpdateTable("PURMA", {}), db::EDatabaseError);
  EXPECT_THROW(source.SetUpdateTable("PURMA", {"MA001=MA001"}), db::EDatabaseError);
  // An empty part between two dots is accepted, unlike one at the start. With the table valid, the
  // refusal below is down to the field name.
  source.SetUpdateTable("DEMO..PURMA", {"MA001"});
  EXPECT_THROW(source.PostField("MA002 = 'x', MA003", Variant(AnsiString("y"))), db::EDatabaseError);
  EXPECT_EQ(Stored("V01"), "East");
}

}  // namespace
}  // namespace orv::components
