// Message boxes as QMessageBox: the box built for each set, the answer of a
// clicked button, and who answers when.
#include "ui/QtMessageBox.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QGuiApplication>
#include <QPushButton>
#include <QTimer>
#include <QtTest/QTest>
#include <iostream>

#include "orvane/platform/Text.h"
#include "orvane/ui/Application.h"
#include "tests/support/Installation.h"
#include "tests/ui/QtEnvironment.h"
#include "tests/ui/UiFixtures.h"

namespace orv::test {
namespace {

using SB = QMessageBox::StandardButton;

struct SetCase {
  MsgButtons set;
  QList<SB> buttons;  // shown, the first being the default
};

const SetCase kSets[] = {
    {MsgButtons::Ok, {SB::Ok}},
    {MsgButtons::OkCancel, {SB::Ok, SB::Cancel}},
    {MsgButtons::AbortRetryIgnore, {SB::Abort, SB::Retry, SB::Ignore}},
    {MsgButtons::YesNoCancel, {SB::Yes, SB::No, SB::Cancel}},
    {MsgButtons::YesNo, {SB::Yes, SB::No}},
    {MsgButtons::RetryCancel, {SB::Retry, SB::Cancel}},
    {MsgButtons::AbortRetry, {SB::Abort, SB::Retry}},
};

// The buttons as shown, left to right.
QList<SB> ShownButtons(QMessageBox& box) {
  box.show();
  QList<QAbstractButton*> buttons = box.buttons();
  std::sort(buttons.begin(), buttons.end(), [](QAbstractButton* a, QAbstractButton* b) {
    return a->mapToGlobal(QPoint()).x() < b->mapToGlobal(QPoint()).x();
  });
  QList<SB> shown;
  for (QAbstractButton* b : buttons) shown << StandardButtonOf(b);
  box.hide();
  return shown;
}

TEST(QtMessageBox, ButtonSetsAndDefaults) {
  for (const SetCase& c : kSets) {
    SCOPED_TRACE(static_cast<int>(c.set));
    const auto box = BuildMessageBox("text", "Caption", c.set, MsgIcon::None);
    EXPECT_EQ(ShownButtons(*box), c.buttons);  // in the set's order: Abort before Retry
    ASSERT_NE(box->defaultButton(), nullptr);
    EXPECT_EQ(StandardButtonOf(box->defaultButton()), c.buttons.front());
    // The default button answers what an unattended run takes.
    box->show();
    QTest::mouseClick(box->defaultButton(), Qt::LeftButton);
    EXPECT_EQ(AnswerOf(*box, c.set), DefaultAnswer(c.set));
    EXPECT_TRUE(box->isModal());
  }
}

TEST(QtMessageBox, IconsAndTexts) {
  const std::pair<MsgIcon, QMessageBox::Icon> kIcons[] = {{MsgIcon::None, QMessageBox::NoIcon},
                                                          {MsgIcon::Error, QMessageBox::Critical},
                                                          {MsgIcon::Question, QMessageBox::Question},
                                                          {MsgIcon::Warning, QMessageBox::Warning},
                                                          {MsgIcon::Information, QMessageBox::Information}};
  for (const auto& [icon, expected] : kIcons) {
    SCOPED_TRACE(static_cast<int>(icon));
    const auto box = BuildMessageBox("text", "Caption", MsgButtons::Ok, icon);
    EXPECT_EQ(box->icon(), expected);
  }
  // Texts in the system code page (GB here); markup stays text.
  auto inst = ClientInstallation("936", 936);
  ResetSystemCodePageCache();
  {
    const auto box = BuildMessageBox(Utf8ToAnsi("凭证生成失败:\n<b>单号</b> 1"), Utf8ToAnsi("批处理"),
                                     MsgButtons::YesNo, MsgIcon::Question);
    EXPECT_EQ(box->windowTitle(), QString::fromUtf8("批处理"));
    EXPECT_EQ(box->text(), QString::fromUtf8("凭证生成失败:\n<b>单号</b> 1"));
    EXPECT_EQ(box->textFormat(), Qt::PlainText);
  }
  ResetSystemCodePageCache();
}

// Every button of every set answers its own answer when clicked.
TEST(QtMessageBox, ClickedButtonAnswers) {
  const std::pair<SB, MsgAnswer> kAnswers[] = {{SB::Ok, MsgAnswer::Ok},         {SB::Cancel, MsgAnswer::Cancel},
                                               {SB::Abort, MsgAnswer::Abort},   {SB::Retry, MsgAnswer::Retry},
                                               {SB::Ignore, MsgAnswer::Ignore}, {SB::Yes, MsgAnswer::Yes},
                                               {SB::No, MsgAnswer::No}};
  int clicks = 0;
  for (const SetCase& c : kSets) {
    for (SB button : c.buttons) {
      SCOPED_TRACE(testing::Message() << static_cast<int>(c.set) << "/" << button);
      const auto box = BuildMessageBox("text", "Caption", c.set, MsgIcon::Warning);
      box->show();
      ASSERT_TRUE(QTest::qWaitForWindowExposed(box.get()));
      QAbstractButton* widget = ButtonFor(*box, button);
      ASSERT_NE(widget, nullptr);
      QTest::mouseClick(widget, Qt::LeftButton);
      EXPECT_FALSE(box->isVisible());
      const auto expected =
          std::find_if(std::begin(kAnswers), std::end(kAnswers), [&](const auto& a) { return a.first == button; });
      ASSERT_NE(expected, std::end(kAnswers));
      EXPECT_EQ(AnswerOf(*box, c.set), expected->second);
      ++clicks;
    }
  }
  EXPECT_EQ(clicks, 15);
}

// Escape answers Cancel where the set has it; a box closed without any button
// answers the default of the set.
TEST(QtMessageBox, ClosedWithoutAButton) {
  {
    const auto box = BuildMessageBox("text", "Caption", MsgButtons::YesNoCancel, MsgIcon::Question);
    box->show();
    QTest::keyClick(box.get(), Qt::Key_Escape);
    EXPECT_FALSE(box->isVisible());
    EXPECT_EQ(AnswerOf(*box, MsgButtons::YesNoCancel), MsgAnswer::Cancel);
  }
  {
    const auto box = BuildMessageBox("text", "Caption", MsgButtons::AbortRetryIgnore, MsgIcon::Error);
    EXPECT_EQ(AnswerOf(*box, MsgButtons::AbortRetryIgnore), MsgAnswer::Abort);
  }
}

// Offscreen nobody sees a box: the application's answerer keeps the
// platform's one, the text on standard error and the default answer.
TEST(QtMessageBox, OffscreenKeepsStandardError) {
  if (!TApplicationScope::Offscreen()) GTEST_SKIP() << "runs offscreen only";
  for (const SetCase& c : kSets) {
    SCOPED_TRACE(static_cast<int>(c.set));
    testing::internal::CaptureStderr();
    EXPECT_EQ(MessageBox("unattended", "Server", c.set, MsgIcon::Warning), DefaultAnswer(c.set));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "[Server] unattended\n");
    for (QWidget* w : QApplication::topLevelWidgets()) EXPECT_EQ(qobject_cast<QMessageBox*>(w), nullptr);
  }
}

// An answerer installed by a test wins over the application's, also one
// installed before an application scope starts; the scope then leaves it.
TEST(QtMessageBox, TestAnswererWins) {
  {
    TScriptedAnswerer answerer({MsgAnswer::No});
    testing::internal::CaptureStderr();
    EXPECT_EQ(MessageBox("asked", "Cap", MsgButtons::YesNo), MsgAnswer::No);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    ASSERT_EQ(answerer.Count(), 1);
    {
      TQtMessageBoxScope scope;
      EXPECT_FALSE(scope.Installed());
      TApplicationScope app;  // the running application, borrowed
      EXPECT_FALSE(app.Created());
      EXPECT_EQ(MessageBox("again", "Cap", MsgButtons::RetryCancel), MsgAnswer::Retry);
    }
    EXPECT_EQ(MessageBox("after", "Cap", MsgButtons::OkCancel), MsgAnswer::Ok);
    EXPECT_EQ(answerer.Count(), 3);
  }
  // Alone, a scope installs itself and removes itself again.
  MessageAnswerer outer = SetMessageAnswerer({});
  {
    TQtMessageBoxScope scope;
    EXPECT_TRUE(scope.Installed());
  }
  EXPECT_FALSE(SetMessageAnswerer(std::move(outer)));
}

// On a display (Xvfb) the box is modal and its clicked button answers; the
// picture lands among the artefacts.
TEST(QtMessageBox, ModalOnDisplay) {
  if (TApplicationScope::Offscreen()) GTEST_SKIP() << "needs a display (run under xvfb-run)";
  bool clicked = false;
  QTimer answer;
  answer.setInterval(20);
  QObject::connect(&answer, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr || clicked) return;
    answer.stop();
    const QImage shot = Grab(*box);
    const auto file = ArtifactDir() / ArtifactName("message-box.png");
    if (shot.save(QString::fromStdString(file.string()))) std::cout << "screenshot: " << file.string() << "\n";
    QTest::mouseClick(ButtonFor(*box, SB::No), Qt::LeftButton);
    clicked = true;
  });
  answer.start();
  auto inst = ClientInstallation("936", 936);
  ResetSystemCodePageCache();
  EXPECT_EQ(MessageBox(Utf8ToAnsi("收货单 R-1001 已过账，仍要生成凭证吗？"), Utf8ToAnsi("批处理"),
                       MsgButtons::YesNoCancel, MsgIcon::Question),
            MsgAnswer::No);
  ResetSystemCodePageCache();
  EXPECT_TRUE(clicked);
}

}  // namespace
}  // namespace orv::test
