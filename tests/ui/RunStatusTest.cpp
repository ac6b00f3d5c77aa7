// The progress of a run: texts by job kind and language package, and the
// gauge's bounds. The same in the Qt window and in the build without Qt.
#include "orvane/ui/RunStatus.h"

#include <gtest/gtest.h>

#include "orvane/platform/Text.h"
#include "tests/support/Installation.h"
#include "tests/ui/LangFiles.h"

namespace orv::test {
namespace {

TEST(StatusForm, TextsByKind) {
  struct Case {
    const char* kind;
    const char* title;
    const char* caption;  // UTF-8
    const char* label;
  };
  const Case kCases[] = {
      {"B", "Q1", "批处理进度显示", "批处理处理进度-[Q1]"},
      {"b", "Q1", "批处理进度显示", "批处理处理进度-[Q1]"},
      {"r", "Q2", "报表作业进度显示", "报表作业处理进度-[Q2]"},
      {"T", "Q3", "审核作业进度显示", "审核作业处理进度-[Q3]"},
      {"t", "", "审核作业进度显示", "审核作业处理进度-[]"},
      {"x", "Q4", "x作业进度显示", "x作业处理进度-[Q4]"},
      {"", "Q5", "作业进度显示", "作业处理进度-[Q5]"},
      {"BB", "Q6", "BB作业进度显示", "BB作业处理进度-[Q6]"},
  };
  Installation inst;
  TfrmStatus form;
  EXPECT_FALSE(form.Visible());
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.kind);
    form.ShowStatus(c.kind, c.title, 10, 0);
    EXPECT_EQ(form.CaptionText(), Utf8ToAnsi(c.caption));
    EXPECT_EQ(form.LabelText(), Utf8ToAnsi(c.label));
    EXPECT_TRUE(form.Visible());
  }
}

TEST(StatusForm, GaugeStaysWithinItsBounds) {
  Installation inst;
  TfrmStatus form;
  form.ShowStatus("B", "Q", 3, 0);
  EXPECT_EQ(form.Progress(), 0);
  EXPECT_EQ(form.PercentDone(), 0);
  form.StepStatus();
  EXPECT_EQ(form.PercentDone(), 33);
  for (int i = 0; i < 5; ++i) form.StepStatus();
  EXPECT_EQ(form.Progress(), 3);
  EXPECT_EQ(form.PercentDone(), 100);
  form.ShowStatus("B", "Q", 200, 100);  // a further show restarts the gauge
  EXPECT_EQ(form.Progress(), 100);
  EXPECT_EQ(form.MinValue(), 100);
  EXPECT_EQ(form.MaxValue(), 200);
  form.StepStatus();
  EXPECT_EQ(form.PercentDone(), 1);
  form.ShowStatus("B", "Q", 0, 0);  // an empty main query range never divides by zero
  form.StepStatus();
  EXPECT_EQ(form.PercentDone(), 0);
}

TEST(StatusForm, PackageTextsReplaceTheDefaults) {
  Installation::Options options;
  options.clientPath = true;
  Installation inst(options);
  WritePackage(inst.Dir() / "MultiLanguage" / "CHS" / "TfrmStatus.Lng", "UTF-8",
               "<frmStatus><Texts><CaptionB Msg=\"进度\"/><LblO Msg=\"处理\"/></Texts></frmStatus>");
  TfrmStatus form;
  form.ShowStatus("B", "Q1", 1, 0);
  EXPECT_EQ(form.CaptionText(), Utf8ToAnsi("进度"));
  EXPECT_EQ(form.LabelText(), Utf8ToAnsi("批处理处理进度-[Q1]"));
  form.ShowStatus("Z", "Q1", 1, 0);
  EXPECT_EQ(form.CaptionText(), Utf8ToAnsi("Z作业进度显示"));
  EXPECT_EQ(form.LabelText(), Utf8ToAnsi("Z处理-[Q1]"));
}

// The BDE edition has no language packages (its own test program).
TEST(StatusForm, BdeEditionKeepsTheDefaultTexts) {
  Installation::Options options;
  options.clientPath = true;
  Installation inst(options);
  WritePackage(inst.Dir() / "MultiLanguage" / "CHS" / "TfrmStatus.Lng", "UTF-8",
               "<frmStatus><Texts><CaptionB Msg=\"进度\"/><LblO Msg=\"处理\"/></Texts></frmStatus>");
  TfrmStatus form;
  form.ShowStatus("B", "Q1", 1, 0);
  EXPECT_EQ(form.CaptionText(), Utf8ToAnsi("批处理进度显示"));
}

}  // namespace
}  // namespace orv::test
