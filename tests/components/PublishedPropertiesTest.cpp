// The components' published properties set by name, as language packages and
// the code-page converter set them: enumerations by their identifiers, fonts
// and data sources as objects.
#include <gtest/gtest.h>

#include <QWidget>
#include <functional>

#include "components/BtChkBox.h"
#include "components/DataLink.h"
#include "components/QzrEdit.h"
#include "components/SelectPnl.h"
#include "orvane/ui/Font.h"
#include "ui/PropertyPath.h"

namespace orv::components {
namespace {

TEST(PublishedProperties, EnumerationsTakeTheirIdentifiers) {
  // Declared before its children: they leave the stack first and unhook themselves, so the form
  // does not delete them again.
  QWidget form;
  TSelectPanel panel(&form);
  TQzDBEdit edit(&form);
  struct Case {
    QObject* component;
    const char* path;
    const char* ident;
    std::function<int()> read;
    int want;
  };
  // Each read closure asks the component itself, so the check does not rest on the property system
  // that did the writing.
  const Case kCases[] = {
      {&panel, "Style", "sp_Discrete", [&] { return static_cast<int>(panel.Style()); }, TSelectPanel::sp_Discrete},
      {&panel, "CheckDuplicate", "cd_CaseInsensitive", [&] { return static_cast<int>(panel.CheckDuplicate()); },
       TSelectPanel::cd_CaseInsensitive},
      {&edit, "LabelPosition", "lpRight", [&] { return static_cast<int>(edit.LabelPosition()); }, TQzDBEdit::lpRight},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.path);
    SetPropertyPath(c.component, c.path, Variant(c.ident));
    EXPECT_EQ(c.read(), c.want);
    // An unknown identifier must be reported by the return value and leave the earlier value in
    // place.
    EXPECT_FALSE(TrySetPropertyPath(c.component, c.path, Variant("NoSuchIdentifier")));
    EXPECT_EQ(c.read(), c.want);
  }
  // The name returned is that of the enumeration type, not of the current value.
  EXPECT_STREQ(PropertyEnumName(&panel, "Style"), "TSelectStyle");
}

TEST(PublishedProperties, FontsAndDataSourcesAreObjects) {
  QWidget form;
  TBitCheckBox box(&form);
  TSelectPanel panel(&form);
  for (QObject* component : {static_cast<QObject*>(&box), static_cast<QObject*>(&panel)}) {
    SCOPED_TRACE(component->metaObject()->className());
    // The path goes through the Font object to its Charset, and the identifier arrives there as
    // the number 136.
    SetPropertyPath(component, "Font.Charset", Variant("CHINESEBIG5_CHARSET"));
    auto* font = qobject_cast<TFont*>(component->property("Font").value<QObject*>());
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->Charset(), 136);
  }
  TQzDBEdit edit(&form);
  TDataSource source(&form);
  // The source goes in as a plain QObject pointer; the typed getter and the property must both
  // give back that same object.
  EXPECT_TRUE(edit.setProperty("DataSource", QVariant::fromValue(static_cast<QObject*>(&source))));
  EXPECT_EQ(edit.DataSource(), &source);
  EXPECT_EQ(edit.property("DataSource").value<QObject*>(), &source);
}

}  // namespace
}  // namespace orv::components
