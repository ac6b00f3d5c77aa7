// Qt's start-up sets the process locale from the environment; numbers must
// still be written and read with a decimal point afterwards. Runs without
// the shared Qt application: the scope under test makes it.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QtGlobal>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "orvane/platform/Environment.h"
#include "orvane/platform/Variant.h"
#include "orvane/ui/Application.h"

namespace orv::test {
namespace {

namespace fs = std::filesystem;

// A comma-decimal locale compiled into a private folder (LOCPATH), so that no
// system locale needs to be installed; empty when it cannot be made.
std::string MakeCommaLocale(const fs::path& folder) {
  const std::string name = "de_DE.UTF-8";
  const std::string command = "localedef -i de_DE -f UTF-8 '" + (folder / name).string() + "' >/dev/null 2>&1";
  if (std::system(command.c_str()) != 0 && !fs::exists(folder / name)) return {};
  SetEnvironmentValue("LOCPATH", folder.string());
  if (std::setlocale(LC_ALL, name.c_str()) == nullptr) return {};
  std::setlocale(LC_ALL, "C");
  return name;
}

std::string Printed(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", value);
  return text;
}

TEST(Locale, NumbersKeepTheirPointAfterQtStarts) {
#ifdef _WIN32
  GTEST_SKIP() << "Qt's start-up sets the C library's locale on POSIX only";
#endif
  const fs::path folder = fs::temp_directory_path() / ("orv-locale-" + std::to_string(getpid()));
  fs::create_directories(folder);
  const std::string locale = MakeCommaLocale(folder);
  if (locale.empty()) {
    fs::remove_all(folder);
    GTEST_SKIP() << "the comma-decimal locale de_DE.UTF-8 cannot be generated here (localedef, locales data)";
  }
  // The environment asks for the comma locale, as a host's may.
  SetEnvironmentValue("LC_ALL", locale);
  ASSERT_NE(std::setlocale(LC_ALL, ""), nullptr);
  EXPECT_EQ(Printed(1.5), "1,50");  // what an unguarded start-up would leave
  std::setlocale(LC_ALL, "C");
  {
    TApplicationScope scope;
    ASSERT_TRUE(scope.Created());
    EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");
    EXPECT_EQ(Printed(1.5), "1.50");
    EXPECT_EQ(std::strtod("2.25", nullptr), 2.25);
    EXPECT_EQ(Variant(1234.5).AsString(), "1234.5");
    EXPECT_EQ(Variant("1234.5").AsDouble(), 1234.5);
    EXPECT_EQ(Variant::FromCurrency(308.7).AsString(), "308.7");
    // A scope inside a running application makes none of its own.
    TApplicationScope inner;
    EXPECT_FALSE(inner.Created());
  }
  EXPECT_EQ(QCoreApplication::instance(), nullptr);  // the scope removed what it made
  EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");
  UnsetEnvironmentValue("LC_ALL");
  fs::remove_all(folder);
}

// Qt's notes about its environment stay off standard error; real warnings
// still reach it.
TEST(ApplicationScope, QtMessagesOnStandardError) {
  TApplicationScope scope;
  ASSERT_TRUE(scope.Created());
  testing::internal::CaptureStderr();
  qWarning("QStandardPaths: XDG_RUNTIME_DIR not set, defaulting to '/tmp/runtime-x'");
  qDebug("a debugging note");
  qWarning("a warning that matters");
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err.find("XDG_RUNTIME_DIR"), std::string::npos) << err;
  EXPECT_EQ(err.find("debugging"), std::string::npos) << err;
  EXPECT_NE(err.find("a warning that matters"), std::string::npos) << err;
}

}  // namespace
}  // namespace orv::test
