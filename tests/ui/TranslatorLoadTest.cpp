// The translation library's two load errors, each in an executable whose
// library search finds no Dezuruvero.so (missing) or one without BIG5toGB
// (half).
#include <gtest/gtest.h>

#include <memory>

#include "orvane/ui/QZForm.h"
#include "orvane/ui/StatusForm.h"
#include "orvane/ui/TranslatorU.h"
#include "tests/support/Installation.h"

namespace orv::test {
namespace {

#if defined(ORV_LIBRARY_KIND_missing)
// With ORV_LIBRARY_KIND_missing defined the library is not found at all; otherwise it loads but
// lacks a procedure. EXPECT_STREQ compares the whole text, so any change of wording in the bridge
// fails these tests.
constexpr const char* kMessage = "Load Library Dezuruvero.dll Error!";
#else
constexpr const char* kMessage = "Get Library Procedure Address Error!";
#endif

// The installation goes back through inst, so the caller decides how long it lives; both tests
// declare it before the form, which is therefore destroyed first.
Installation::Options ClientWithCodePage(const char* uiCodePage, std::unique_ptr<Installation>* inst) {
  Installation::Options options;
  options.clientPath = true;
  *inst = std::make_unique<Installation>(options);
  (*inst)->SetClientProfileValue("CodePage", "UICodePage", uiCodePage);
  return options;
}

TEST(TranslatorLoad, TheBridgeIsNotCreated) {
  try {
    TTranslator translator;
    // Reached only if the constructor did not throw; without it a successful load would pass
    // unnoticed.
    FAIL() << "created without a usable library";
  } catch (const ETranslatorError& e) {
    EXPECT_STREQ(e.what(), kMessage);
  }
}

TEST(TranslatorLoad, AFormThatNeedsTheLibraryIsNotCreated) {
  std::unique_ptr<Installation> inst;
  ClientWithCodePage("950", &inst);  // mode 2: GB -> Big5
  try {
    TfrmStatus form;
    FAIL() << "created without a usable library";
  } catch (const ETranslatorError& e) {
    EXPECT_STREQ(e.what(), kMessage);
  }
}

TEST(TranslatorLoad, ModeZeroNeverLoadsTheLibrary) {
  std::unique_ptr<Installation> inst;
  ClientWithCodePage("936", &inst);
  TQZForm form;
  EXPECT_EQ(form.GetUIConvertMode(), 0);
  // A null translator shows that no load was tried; a try would have thrown from the form's
  // constructor.
  EXPECT_EQ(form.QzConverter()->Translator(), nullptr);
}

}  // namespace
}  // namespace orv::test
