// The Brivo backend BrivoS.so ("BrivoS.Class1"), driven through automation as
// the framework drives it: system values per company and the user-defined
// field services, from BrivoS.ini in the server folder.
#include <gtest/gtest.h>

#include <fstream>

#include "orvane/platform/Automation.h"
#include "tests/backends/Servers.h"

namespace orv::test {
namespace {

class BrivoService : public ::testing::Test {
 protected:
  // Registration has to precede creation, because CreateOleObject finds the library through the
  // class name.
  BrivoService() : inst_(Options()) {
    RegisterClass(inst_, "BrivoS.Class1", kBrivoLibrary);
    brivo_ = CreateOleObject("BrivoS.Class1");
  }

  static Installation::Options Options() {
    Installation::Options options;
    options.createDatabase = false;
    return options;
  }
  void WriteConfig(const std::string& text) {
    std::ofstream(inst_.Dir() / "BrivoS.ini", std::ios::binary | std::ios::trunc) << text;
  }
  // GetSysInfo's answer as "key=value" texts, checking its shape on the way.
  std::vector<std::string> SysInfo(const std::string& company) {
    Variant answer = OleInvoke(brivo_, "GetSysInfo", {OleArg::ByVal(Variant(company))});
    EXPECT_EQ(answer.DimCount(), 2);
    EXPECT_EQ(answer.LowBound(1), 0);
    EXPECT_EQ(answer.HighBound(1), 1);
    EXPECT_EQ(answer.LowBound(2), 0);
    std::vector<std::string> out;
    for (int i = 0; i <= answer.HighBound(2); ++i)
      out.push_back(answer.At(0, i).AsString() + "=" + answer.At(1, i).AsString());
    return out;
  }
  Variant GetBrivo(const std::string& service, const Variant& args) {
    Variant name(service);
    Variant serviceArgs(args);
    return OleInvoke(brivo_, "GetBrivo",
                     {OleArg::ByRef(name), OleArg::ByRef(serviceArgs),
                      OleArg::ByVal(Variant::ArrayOf({Variant("C01"), Variant("DEMO")}))});
  }

  // Declared before brivo_, so the object is released before the installation is torn down.
  Installation inst_;
  Variant brivo_;
};

const char* const kConfig =
    "; system values of every company\r\n"
    "[SysInfo]\r\n"
    "Sys001=3\r\n"
    "Sys002=-\r\n"
    "SYS174=N\r\n"
    "Sys001=9\r\n"
    "\r\n"
    "[SysInfo.C02]\r\n"
    "sys002=.\r\n"
    "SYS020=Y\r\n"
    "\r\n"
    "[UDFTimes]\r\n"
    "KPVX42=2\r\n";

TEST_F(BrivoService, SystemValuesPerCompany) {
  WriteConfig(kConfig);
  struct Case {
    const char* company;
    std::vector<std::string> expected;
  };
  const Case kCases[] = {
      // The first of repeated keys counts, as profile look-ups do.
      {"C01", {"Sys001=3", "Sys002=-", "SYS174=N"}},
      // The company's own section replaces keys whatever their letter case and adds new ones.
      {"C02", {"Sys001=3", "Sys002=.", "SYS174=N", "SYS020=Y"}},
      {"", {"Sys001=3", "Sys002=-", "SYS174=N"}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.company);
    EXPECT_EQ(SysInfo(c.company), c.expected);
  }
}

// The file exists but has no [SysInfo] section, which must give a two-dimensional array with zero
// entries, not an error.
TEST_F(BrivoService, NoSystemValuesGiveAnArrayWithoutEntries) {
  WriteConfig("[UDFTimes]\r\nKPVX42=1\r\n");
  EXPECT_TRUE(SysInfo("C01").empty());
}

TEST_F(BrivoService, ServerFolderWithBackslashesAndWithoutFinalSeparator) {
  WriteConfig(kConfig);
  std::string folder = inst_.Dir().string();
  for (char& c : folder)
    if (c == '/') c = '\\';
  inst_.SetRegistryValue(kOrvaneKey, "ServerPath", folder);
  // C01 has no section of its own, so the count is that of the distinct general keys: Sys001,
  // Sys002 and SYS174.
  EXPECT_EQ(SysInfo("C01").size(), 3u);
}

// Both calls go to the same object, so a configuration kept from the first call would show up as a
// second "Sys001=1".
TEST_F(BrivoService, ConfigurationIsReadOnEveryCall) {
  WriteConfig("[SysInfo]\r\nSys001=1\r\n");
  EXPECT_EQ(SysInfo("C01"), std::vector<std::string>{"Sys001=1"});
  WriteConfig("[SysInfo]\r\nSys001=2\r\n");
  EXPECT_EQ(SysInfo("C01"), std::vector<std::string>{"Sys001=2"});
}

// Field names match in any letter case, and an unlisted field gives an empty string instead of an
// error.
TEST_F(BrivoService, UserDefinedFieldServices) {
  WriteConfig(kConfig);
  struct Case {
    const char* service;
    Variant args;
    Variant expected;
  };
  const Case kCases[] = {
      {"GetUDFTimes", Variant::ArrayOf({Variant("KPVX42")}), Variant("2")},
      {"GetUDFTimes", Variant::ArrayOf({Variant("kpvx42")}), Variant("2")},
      {"GetUDFTimes", Variant::ArrayOf({Variant("OTHER")}), Variant("")},
      // Nothing is updated by this backend, and it does not claim otherwise.
      {"DoUpdateUDFFields", Variant::ArrayOf({Variant("6F9619FF-8B86-D011-B42D-00C04FC964FF")}), Variant(false)},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.service);
    EXPECT_EQ(GetBrivo(c.service, c.args), c.expected);
  }
}

// No configuration is written here, so the unknown service and the absent argument must be
// reported ahead of any complaint about the missing file.
TEST_F(BrivoService, FailuresRaiseWithClearMessages) {
  struct Case {
    const char* name;
    std::function<void()> action;
    std::string expected;
  };
  const std::string file = (inst_.Dir() / "BrivoS.ini").string();
  const Case kCases[] = {
      {"missing file", [&] { SysInfo("C01"); }, "BrivoS: configuration file " + file + " not found"},
      {"missing file, udf", [&] { GetBrivo("GetUDFTimes", Variant::ArrayOf({Variant("KPVX42")})); },
       "BrivoS: configuration file " + file + " not found"},
      {"unknown service", [&] { GetBrivo("DropTables", Variant::ArrayOf({Variant("x")})); },
       "BrivoS: unknown service 'DropTables'"},
      {"no batch identifier", [&] { GetBrivo("DoUpdateUDFFields", Variant()); },
       "BrivoS: service DoUpdateUDFFields needs an argument"},
      {"wrong argument count", [&] { OleInvoke(brivo_, "GetSysInfo"); },
       "Method 'GetSysInfo' takes 1 argument(s), 0 given"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    try {
      c.action();
      // Records a failure without throwing, so the remaining cases still run.
      ADD_FAILURE() << "no exception";
    } catch (const EOleError& e) {
      EXPECT_EQ(std::string(e.what()), c.expected);
    }
  }
  // Removed only after the loop, since the missing-file cases need the folder to build the path in
  // their message.
  inst_.RemoveRegistryValue(kOrvaneKey, "ServerPath");
  try {
    SysInfo("C01");
    ADD_FAILURE() << "no exception";
  } catch (const EOleError& e) {
    EXPECT_NE(std::string(e.what()).find("ServerPath"), std::string::npos) << e.what();
  }
}

TEST_F(BrivoService, ServesOnlyItsOwnClass) {
  // The second name points to the same library, so the lookup succeeds and the refusal concerns
  // the class name itself.
  RegisterClass(inst_, "BrivoS.Class2", kBrivoLibrary);
  try {
    CreateOleObject("BrivoS.Class2");
    ADD_FAILURE() << "no exception";
  } catch (const EOleError& e) {
    EXPECT_NE(std::string(e.what()).find("does not serve class 'BrivoS.Class2'"), std::string::npos) << e.what();
  }
}

}  // namespace
}  // namespace orv::test
