// The fixture's files must read back through the platform's own readers, or
// every test built on it tests the wrong installation.
#include "tests/support/Installation.h"

#include <gtest/gtest.h>

#include "orvane/platform/Paths.h"
#include "orvane/platform/ProfileFile.h"
#include "orvane/platform/Registry.h"

namespace orv::test {
namespace {

TEST(Installation, RegistryAndServerProfileReadBackThroughThePlatformReaders) {
  // Company and code page differ from the defaults DEMO and 936, so a value that ignored the
  // options would show up.
  Installation::Options options;
  options.company = "TEST01";
  options.codePage = 950;
  options.clientPath = true;
  // Outlives the fixture's block, so the folder can be checked after the destructor has run.
  std::filesystem::path dir;
  {
    Installation inst(options);
    dir = inst.Dir();
    const std::string folder = inst.Dir().string() + kPathDelim;
    // The root is passed separately here, while kOrvaneKey includes HKEY_LOCAL_MACHINE in its
    // path.
    EXPECT_EQ(ReadRegistryString(RegistryRoot::LocalMachine, "Software\\QZR\\Orvane", "ServerPath"), folder);
    EXPECT_EQ(ReadRegistryString(RegistryRoot::LocalMachine, "Software\\QZR\\Orvane", "ClientPath"), folder);
    EXPECT_EQ(ReadRegistryString(RegistryRoot::LocalMachine, "Software\\QZR\\Orvane", "ProfileType"), "0");
    EXPECT_EQ(
        ReadRegistryString(RegistryRoot::LocalMachine, "SYSTEM\\CurrentControlSet\\Control\\Nls\\CodePage", "ACP"),
        "950");

    const std::string ini = inst.ServerProfile().string();
    EXPECT_EQ(GetProfileString(ini, "DBE Setting", "MainServerName", ""), "sqlite:" + inst.DataDir().string());
    EXPECT_EQ(GetProfileString(ini, "DBE Setting", "MainDBName", ""), "TEST01");
    EXPECT_EQ(GetProfileString(ini, "BATCH Setting", "BATCHPath", ""), inst.LogDir().string() + kPathDelim);
    EXPECT_EQ(GetProfileString(inst.ClientProfile().string(), "CodePage", "DBCodePage", ""), "950");

    // Changes are written at once; a value with a backslash or quote survives.
    inst.SetRegistryValue(kOrvaneKey, "OdbcDriver", "Dir\\Name \"x\"");
    EXPECT_EQ(ReadRegistryString(RegistryRoot::LocalMachine, "Software\\QZR\\Orvane", "OdbcDriver"), "Dir\\Name \"x\"");
    // The section is spelled differently from the constructor's "BATCH Setting", yet the entry
    // must be found under that spelling.
    inst.SetServerProfileValue("batch setting", "WEBPAGE", "http://example.test/");
    // Replaces the constructor's path; a second BATCHPath line could let the reader return the old
    // one.
    inst.SetServerProfileValue("BATCH Setting", "BATCHPath", "elsewhere");
    EXPECT_EQ(GetProfileString(ini, "BATCH Setting", "WEBPAGE", ""), "http://example.test/");
    EXPECT_EQ(GetProfileString(ini, "BATCH Setting", "BATCHPath", ""), "elsewhere");
    inst.RemoveServerProfileValue("BATCH Setting", "BATCHPath");
    // The default "none" tells a removed key from one that is present but empty.
    EXPECT_EQ(GetProfileString(ini, "BATCH Setting", "BATCHPath", "none"), "none");

    // The company database holds the schema; another database can join it.
    EXPECT_EQ(inst.Count("MOCTK"), 0);
    inst.CreateDatabase("SECOND");
    inst.Exec("INSERT INTO FILELIST(FILENAME, PATH) VALUES('a.so', NULL)", "SECOND");
    // Comparing whole rows checks that there is exactly one, and that NULL comes back as nullopt,
    // not as empty text.
    EXPECT_EQ(inst.Query("SELECT FILENAME, PATH FROM FILELIST", "SECOND"), (Rows{{"a.so", std::nullopt}}));
    EXPECT_THROW(inst.CreateDatabase("SECOND"), std::runtime_error);
    // No database name is given, so this runs on TEST01 and shows that SQLite errors reach the
    // test as exceptions.
    EXPECT_THROW(inst.Exec("SELECT * FROM NOSUCHTABLE"), std::runtime_error);
  }
  // The destructor ignores removal errors, so a folder left behind is noticed only here.
  EXPECT_FALSE(std::filesystem::exists(dir));
}

}  // namespace
}  // namespace orv::test
