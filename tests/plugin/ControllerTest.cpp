// The controller as a host sees it: through the export and the five
// operations of the public header, with the plug-in loaded at run time.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "orvane/platform/Text.h"
#include "orvane/plugin/DLLBaseSvrCtrller.h"
#include "tests/plugin/PluginHost.h"
#include "tests/support/Installation.h"

namespace orv {
namespace {

using test::TPluginLibrary;

Variant RunParams() {
  return Variant::ArrayOf({Variant("Q1"), Variant("CO1"), Variant("USER1"),
                           Variant::ArrayOf({Variant(""), Variant("N"), Variant("")}), Variant("DEMO"), Variant("T1")});
}

std::string MessageOf(const std::function<void()>& call) {
  try {
    call();
  } catch (const std::exception& e) {
    return e.what();
  }
  return "<no exception>";
}

class ControllerTest : public ::testing::Test {
 protected:
  test::Installation inst_;
  TPluginLibrary lib_{ORV_LCFULL_SO};
  // Counts since the test began (the library may stay loaded between tests).
  int Created() const { return lib_.Function<int (*)()>("LifeCycleCreated")() - created0_; }
  int Live() const { return lib_.Function<int (*)()>("LifeCycleLive")() - live0_; }

 private:
  int created0_ = lib_.Function<int (*)()>("LifeCycleCreated")();
  int live0_ = lib_.Function<int (*)()>("LifeCycleLive")();
};

TEST_F(ControllerTest, DefaultsBeforeAnyRun) {
  std::unique_ptr<TDLLBaseSvrController> ctrl(lib_.NewController());
  ctrl->Reserved0();
  EXPECT_EQ(ctrl->GetResultCode(), u"-1");
  EXPECT_EQ(ctrl->GetResultText(), u"Com Does not Execute!");
  EXPECT_EQ(Created(), 0);
}

TEST_F(ControllerTest, OneDataModuleServesEveryRun) {
  std::unique_ptr<TDLLBaseSvrController> ctrl(lib_.NewController());
  const Variant params = RunParams();
  ctrl->Execute(params);
  const std::u16string first = ctrl->GetResultText();
  ctrl->Execute(params);
  EXPECT_EQ(Created(), 1);
  EXPECT_EQ(Live(), 1);
  // The only row of the main query is the server-version row the session check left there.
  EXPECT_EQ(WideToAnsi(first), "Commits: 1 Records, RollBacks: 0 Records; ");
  EXPECT_EQ(ctrl->GetResultText(), first);
  EXPECT_EQ(ctrl->GetResultCode(), u"E;-1; ");
  EXPECT_EQ(params, RunParams());  // the host's copy is untouched
}

TEST_F(ControllerTest, ReleaseFreesTheModuleAndRestoresTheDefaults) {
  std::unique_ptr<TDLLBaseSvrController> ctrl(lib_.NewController());
  ctrl->Execute(RunParams());
  ctrl->ReleaseBatch();
  EXPECT_EQ(Live(), 0);
  EXPECT_EQ(ctrl->GetResultCode(), u"-1");
  EXPECT_EQ(ctrl->GetResultText(), u"Com Does not Execute!");
  ctrl->ReleaseBatch();  // nothing left to free
  EXPECT_EQ(Live(), 0);
  ctrl->Execute(RunParams());
  EXPECT_EQ(Created(), 2);
  EXPECT_EQ(Live(), 1);
  ctrl.reset();  // destroying the controller releases its module
  EXPECT_EQ(Live(), 0);
}

TEST_F(ControllerTest, SeparateControllersHaveSeparateModules) {
  std::unique_ptr<TDLLBaseSvrController> a(lib_.NewController());
  std::unique_ptr<TDLLBaseSvrController> b(lib_.NewController());
  a->Execute(RunParams());
  EXPECT_EQ(b->GetResultText(), u"Com Does not Execute!");
  b->Execute(RunParams());
  EXPECT_EQ(Created(), 2);
  a.reset();
  EXPECT_EQ(Live(), 1);
}

TEST_F(ControllerTest, TextsTheCodePageCannotConvertStillReachTheHost) {
  std::unique_ptr<TDLLBaseSvrController> ctrl(lib_.NewController());
  Variant params = RunParams();
  params.At(3).At(1) = Variant("badbyte");
  ctrl->Execute(params);
  EXPECT_EQ(ctrl->GetResultText(), u"\uFFFD; Commits: 1 Records, RollBacks: 0 Records; ");
}

// Two plug-ins in one process must not share class variables: nothing but the
// named exports leaves a plug-in library.
TEST_F(ControllerTest, OnlyTheExportsAreVisible) {
  EXPECT_NE(GetProcAddress(lib_.Handle(), "GetSvrController"), nullptr);
  for (const char* internal :
       {"_ZN3orv12dmBatchClassE", "_ZN3orv21DLLSvrControllerClassE", "_ZN3orv23RegisterBTSvrControllerEv"}) {
    SCOPED_TRACE(internal);
    EXPECT_EQ(GetProcAddress(lib_.Handle(), internal), nullptr);
  }
}

TEST(ControllerRegistration, MissingDataModuleClassRaisesTheExactText) {
  test::Installation inst;
  TPluginLibrary lib(ORV_LCNOMODULE_SO);
  std::unique_ptr<TDLLBaseSvrController> ctrl(lib.NewController());
  EXPECT_EQ(MessageOf([&] { ctrl->Execute(RunParams()); }),
            "QZR DLL Internal Error :\rNot Assign \"dmBatchClass\" varible");
  EXPECT_EQ(ctrl->GetResultCode(), u"-1");
  EXPECT_EQ(ctrl->GetResultText(), u"Com Does not Execute!");
}

TEST(ControllerRegistration, MissingControllerClassRaisesTheExactText) {
  TPluginLibrary lib(ORV_LCNOCTRL_SO);
#ifdef _WIN32
  // No exception crosses the binary contract: the text goes to standard
  // error and the host gets no controller.
  testing::internal::CaptureStderr();
  EXPECT_THROW(delete lib.NewController(), std::runtime_error);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "QZR DLL Internal Error :\rNot Assign \"DLLSvrControllerClass\" varible\n");
#else
  EXPECT_EQ(MessageOf([&] { delete lib.NewController(); }),
            "QZR DLL Internal Error :\rNot Assign \"DLLSvrControllerClass\" varible");
#endif
}

}  // namespace
}  // namespace orv
