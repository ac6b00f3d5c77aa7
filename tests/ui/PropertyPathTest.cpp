// Properties by name and by path through the meta-object system.
#include "ui/PropertyPath.h"

#include <gtest/gtest.h>

#include <QWidget>

#include "orvane/ui/ComCtrls.h"
#include "orvane/ui/StdCtrls.h"

namespace orv::test {
namespace {

TEST(PropertyPath, SetsByNameAndPath) {
  QWidget owner;
  TLabel label(&owner);
  struct Case {
    const char* path;
    Variant value;
    bool ok;
  };
  // The rows run in order on one label, so a later write replaces an earlier one: Caption ends as
  // "Lower" and Charset as 134, which is GB2312_CHARSET. The failing rows for Font.Style and
  // Font.Height come after good ones, so the checks below also show that a refused value leaves
  // the old one in place.
  const Case kCases[] = {
      {"Caption", Variant("Hello"), true},
      {"caption", Variant("Lower"), true},  // names ignore case
      {"Font.Name", Variant("Tahoma"), true},
      {"Font.Charset", Variant("CHINESEBIG5_CHARSET"), true},
      {"Font.Charset", Variant(static_cast<int32_t>(134)), true},
      {"Font.Height", Variant("-15"), true},
      {"Color", Variant("clRed"), true},
      {"Font.Color", Variant(static_cast<int32_t>(0x00FF00)), true},
      {"Font.Style", Variant("[fsBold, fsItalic]"), true},
      {"AutoSize", Variant("False"), true},
      {"NoSuchProperty", Variant("x"), true},  // nothing to set: no failure
      {"Nothing.Name", Variant("x"), false},   // no object on the way
      {"Font", Variant("x"), false},           // an object takes no text
      {"Font.Style", Variant("[fsHeavy]"), false},
      {"Font.Height", Variant("high"), false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(TrySetPropertyPath(&label, c.path, c.value), c.ok);
  }
  EXPECT_EQ(label.Caption(), "Lower");
  EXPECT_EQ(label.Font()->Name(), "Tahoma");
  EXPECT_EQ(label.Font()->Charset(), GB2312_CHARSET);
  EXPECT_EQ(label.Font()->Height(), -15);
  EXPECT_EQ(label.Color(), clRed);
  EXPECT_EQ(label.Font()->Color(), clLime);
  EXPECT_EQ(label.Font()->Style(), TFontStyles(fsBold) | fsItalic);
  EXPECT_FALSE(label.AutoSize());
  // The same path made TrySetPropertyPath return false; this variant reports the failure by
  // throwing.
  EXPECT_THROW(SetPropertyPath(&label, "Nothing.Name", Variant("x")), EPropertyError);

  // An empty set is a valid value, not a failure, and clears the bold and italic set by the table.
  EXPECT_TRUE(TrySetPropertyPath(&label, "Font.Style", Variant("[]")));
  EXPECT_EQ(label.Font()->Style(), TFontStyles());
  // A colour that is no identifier is set as its number.
  EXPECT_TRUE(TrySetPropertyPath(&label, "Color", Variant("255")));
  EXPECT_EQ(label.Color(), clRed);
}

// The extended colour names and the later system colours are identifiers too.
TEST(PropertyPath, ExtendedColourIdentifiers) {
  QWidget owner;
  TLabel label(&owner);
  // System colours have the top bit set and do not fit a signed int as literals, hence the
  // unsigned literal and the cast; the label's colour is cast the same way before comparing.
  const std::pair<const char*, int> kColours[] = {
      {"clMoneyGreen", 0xC0DCC0},
      {"clSkyBlue", 0xF0CAA6},
      {"clCream", 0xF0FBFF},
      {"clMedGray", 0xA4A0A0},
      {"clLtGray", 0xC0C0C0},
      {"clDkGray", 0x808080},
      {"clMenuBar", static_cast<int>(0x8000001Eu)},
      {"clAppWorkSpace", static_cast<int>(0x8000000Cu)},
  };
  for (const auto& [name, value] : kColours) {
    SCOPED_TRACE(name);
    // ASSERT, because the label is shared and a failed write would leave the previous row's colour
    // to be compared.
    ASSERT_TRUE(TrySetPropertyPath(&label, "Color", Variant(name)));
    EXPECT_EQ(static_cast<int>(label.Color()), value);
    EXPECT_FALSE(label.ParentColor());
  }
  // The lowest byte is red: 0xF0CAA6 splits into blue F0, green CA and red A6, the reverse of
  // QColor's argument order.
  EXPECT_EQ(ColorToQColor(clSkyBlue), QColor(0xA6, 0xCA, 0xF0));
  EXPECT_EQ(ColorToQColor(clCream), QColor(0xFF, 0xFB, 0xF0));
}

TEST(PropertyPath, ObjectPropertiesAndOwnedComponents) {
  QWidget owner;
  auto* combo = new TComboBox(&owner);
  combo->setObjectName("cbo");
  auto* label = new TLabel(&owner);
  EXPECT_EQ(GetObjectProperty(combo, "Items"), combo->Items());
  EXPECT_EQ(GetObjectProperty(combo, "ITEMS"), combo->Items());
  // A property that exists but holds no object gives the same null as a missing one, so the result
  // alone cannot tell them apart.
  EXPECT_EQ(GetObjectProperty(combo, "ItemIndex"), nullptr);  // not a class
  EXPECT_EQ(GetObjectProperty(combo, "Missing"), nullptr);
  // Both the name and the declared type must match; the same property asked for as "QStringList"
  // is refused below.
  EXPECT_TRUE(HasProperty(combo, "Items", "QObject*"));
  EXPECT_STREQ(PropertyEnumName(combo, "Style"), "TComboBoxStyle");
  EXPECT_STREQ(PropertyEnumName(combo, "Items"), "");
  EXPECT_FALSE(HasProperty(combo, "Items", "QStringList"));
  // The comparison includes order, which is that of creation. The label is listed although this
  // test gives it no object name.
  EXPECT_EQ(OwnedComponents(&owner), (QObjectList{combo, label}));
}

}  // namespace
}  // namespace orv::test
