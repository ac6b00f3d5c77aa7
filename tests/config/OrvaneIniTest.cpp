#include "orvane/config/OrvaneINI.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "config/PasswordCodec.h"
#include "diagnostics/AlertLog.h"
#include "orvane/platform/Edition.h"
#include "orvane/platform/OleDate.h"
#include "orvane/platform/Paths.h"
#include "orvane/platform/UserName.h"
#include "tests/config/ConfigFixture.h"

namespace orv {
namespace {

using test::ReadAll;

using ClientIniTest = test::ConfigFixture;
using ServerIniTest = test::ConfigFixture;

// ACP lies outside the installation key, so the system code page 950 is still found and decides
// UICodePage and UIConvertMode. The other fields keep their reset values, among them "0" for
// ProfileType and "Default" for ProfileUser.
TEST_F(ClientIniTest, NoRegistryKeyLeavesResetValues) {
  SetRegistry("", "", "", "950", false);
  TOrvaneIniC ini;
  EXPECT_FALSE(ini.Load());
  EXPECT_EQ(ini.ErrorCode, "E;000015");
  EXPECT_EQ(ini.ProfileType, "0");
  EXPECT_EQ(ini.ProfileUser, "Default");
  EXPECT_EQ(ini.SysCodePage, "950");
  EXPECT_EQ(ini.UICodePage, "950");
  EXPECT_EQ(ini.UIConvertMode, 2);
  EXPECT_TRUE(ini.ServerList.IsEmpty());
  EXPECT_TRUE(ini.ClientPath.empty());
  EXPECT_TRUE(ini.WorkDLLPaths.Empty());
}

TEST_F(ClientIniTest, ReloadAfterTheKeyIsGoneForgetsTheFirstRead) {
  std::string inst = Install();
  SetRegistry(inst, "");
  dir_.Write("inst/OrvaneC.ini", "[Client Components]\nLangType=CHT\n[WorkDLLPath]\nA=Jobs\n");
  TOrvaneIniC ini;
  ASSERT_EQ(ini.LangType, "CHT");
  // The same object now meets a registry without the key while the profile is still on disk. The
  // empty LangType below therefore comes from Load() resetting the fields before it fails, not
  // from a profile that has gone.
  SetRegistry("", "", "", "936", false);
  EXPECT_FALSE(ini.Load());
  EXPECT_EQ(ini.ErrorCode, "E;000015");
  EXPECT_EQ(ini.LangType, "");
  EXPECT_EQ(ini.ClientPath, "");
  EXPECT_TRUE(ini.ServerList.IsEmpty());
  EXPECT_TRUE(ini.WorkDLLPaths.Empty());
}

// The key exists but has no ClientPath. Load() fails without setting a code, so a caller that
// looks at ErrorCode alone would take this for success.
TEST_F(ClientIniTest, EmptyInstallationFolderFailsWithoutCode) {
  SetRegistry("", "/srv/orvane");
  TOrvaneIniC ini;
  EXPECT_FALSE(ini.Load());
  EXPECT_EQ(ini.ErrorCode, "");
  EXPECT_EQ(ini.IniFileName, "");
}

TEST_F(ClientIniTest, MissingProfileGivesDefaults) {
  std::string inst = Install();
  SetRegistry(inst.substr(0, inst.size() - 1), "");
  TOrvaneIniC ini;
  EXPECT_EQ(ini.ErrorCode, "");
  EXPECT_TRUE(ini.Load());
  EXPECT_EQ(ini.ClientPath, inst);
  EXPECT_EQ(ini.ProfileDir, inst);
  EXPECT_EQ(ini.IniFileName, inst + "OrvaneC.ini");
  EXPECT_EQ(ini.ProfileType, "");
  EXPECT_EQ(ini.LangType, "ENG");
  EXPECT_EQ(ini.ProductVersion, "");
  EXPECT_EQ(ini.CreateGifBeforeSendEF, "Y");
  EXPECT_EQ(ini.UICodePage, "936");
  EXPECT_EQ(ini.DBCodePage, "936");
  EXPECT_FALSE(ini.SupportCallBack);
  EXPECT_EQ(ini.AutoCheckNewMsg, "1");
  EXPECT_EQ(ini.CheckInterval, "1");
  EXPECT_EQ(ini.PopupMsg, "1");
  EXPECT_EQ(ini.LoginCheck, "0");
  ASSERT_TRUE(ini.ServerList.IsArray());
  EXPECT_EQ(ini.ServerList.HighBound(1), 1);
  EXPECT_EQ(ini.ServerList.HighBound(2), 0);
  EXPECT_EQ(ini.ServerList.At(0, 0).AsString(), "127.0.0.1");
  EXPECT_EQ(ini.ServerList.At(1, 0), Variant(211));
  ASSERT_EQ(ini.WorkDLLPaths.Count(), 1);
  EXPECT_EQ(ini.WorkDLLPaths[0], inst + "C_PKG" + kPathDelim);
}

TEST_F(ClientIniTest, ServerListFromComputerNames) {
  struct Case {
    const char* computerName;
    std::vector<std::string> names;
  };
  const Case kCases[] = {
      {"hostA;hostB;", {"hostA", "hostB"}}, {"  single  ", {"single"}}, {"a;;b", {"a", "", "b"}}, {"a;;", {"a", ""}},
      {"a; b ;c", {"a", " b ", "c"}},
  };
  std::string inst = Install();
  SetRegistry(inst, "");
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.computerName);
    dir_.Write("inst/OrvaneC.ini",
               std::string("[Server Information]\nComputerName=") + c.computerName + "\nServerPort=0411\n");
    TOrvaneIniC ini;
    ASSERT_EQ(ini.ErrorCode, "");
    ASSERT_TRUE(ini.ServerList.IsArray());
    ASSERT_EQ(ini.ServerList.HighBound(2), static_cast<int>(c.names.size()) - 1);
    for (size_t i = 0; i < c.names.size(); ++i) {
      EXPECT_EQ(ini.ServerList.At(0, static_cast<int>(i)).AsString(), c.names[i]);
      EXPECT_EQ(ini.ServerList.At(1, static_cast<int>(i)), Variant(411));
    }
  }
}

// A text that leaves no name at all gives E;000016. The plug-in folders have been read by then but
// not yet resolved, so the entry is still the raw line "P1=Jobs" with its key.
TEST_F(ClientIniTest, EmptyComputerNameIsAnErrorAndLeavesPathsUnresolved) {
  std::string inst = Install();
  SetRegistry(inst, "");
  for (const char* name : {"", "  ", ";", " ; "}) {
    SCOPED_TRACE(name);
    dir_.Write("inst/OrvaneC.ini",
               std::string("[Server Information]\nComputerName=") + name + "\n[WorkDLLPath]\nP1=Jobs\n");
    TOrvaneIniC ini;
    EXPECT_FALSE(ini.Load());
    EXPECT_EQ(ini.ErrorCode, "E;000016");
    EXPECT_TRUE(ini.ServerList.IsEmpty());
    ASSERT_EQ(ini.WorkDLLPaths.Count(), 1);
    EXPECT_EQ(ini.WorkDLLPaths[0], "P1=Jobs");
  }
}

TEST_F(ClientIniTest, PerUserProfileAndFallback) {
  std::string inst = Install();
  std::string user = CurrentUserName();
  ASSERT_FALSE(user.empty());
  SetRegistry(inst, "", "1");
  dir_.Write("inst/OrvaneC.ini", "[Client Components]\nLangType=SHARED\n");
  {
    TOrvaneIniC ini;
    EXPECT_EQ(ini.ProfileUser, user);
    EXPECT_EQ(ini.ProfileDir, inst);
    EXPECT_EQ(ini.LangType, "SHARED");
  }
  dir_.Write("inst/Profile/" + user + "/OrvaneC.ini", "[Client Components]\nLangType=MINE\n");
  {
    TOrvaneIniC ini;
    EXPECT_EQ(ini.ProfileUser, user);
    EXPECT_EQ(ini.ProfileDir, inst + "Profile" + kPathDelim + user + kPathDelim);
    EXPECT_EQ(ini.IniFileName, inst + "Profile" + kPathDelim + user + kPathDelim + "OrvaneC.ini");
    EXPECT_EQ(ini.LangType, "MINE");
  }
  SetRegistry(inst, "", "0");
  TOrvaneIniC shared;
  EXPECT_EQ(shared.ProfileUser, "Default");
  EXPECT_EQ(shared.LangType, "SHARED");
}

// 31 characters is the longest name that fits, as in a buffer of 32 with its closing zero. A
// longer name gives an empty text.
TEST(ProfileUserNameTest, NameThatDoesNotFitTheBufferIsNoName) {
  struct Case {
    std::string system;
    std::string expected;
  };
  const Case kCases[] = {
      {"batch", "batch"},
      {std::string(31, 'u'), std::string(31, 'u')},
      {std::string(32, 'u'), ""},  // not cut to a name another user may have
      {"", ""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.system.size());
    EXPECT_EQ(ProfileUserName(c.system), c.expected);
  }
}

// The rows of the edition this test program is built for (orv_config_tests,
// orv_config_bde_tests).
TEST_F(ClientIniTest, CodePagesAndConversionModesByEdition) {
  struct Case {
    Edition edition;
    const char* acp;
    const char* uiKey;  // nullptr: key absent
    const char* dbKey;
    const char* sys;
    const char* ui;
    int uiMode;
    int dbMode;
  };
  const Case kCases[] = {
      {Edition::Ado, "1252", nullptr, nullptr, "437", "437", 0, 0},
      {Edition::Ado, "936", nullptr, nullptr, "936", "936", 0, 0},
      {Edition::Ado, "950", nullptr, nullptr, "950", "950", 2, 2},
      {Edition::Ado, "950", "936", nullptr, "950", "936", 4, 0},
      {Edition::Ado, "936", "950", "936", "936", "950", 2, 2},
      {Edition::Ado, "936", "936", "950", "936", "936", 0, 1},
      {Edition::Ado, "936", "437", "950", "936", "437", 0, 0},
      // The older edition keeps the code page as it is and defaults the UI page to 936.
      {Edition::Bde, "1252", nullptr, nullptr, "1252", "936", 0, 0},
      {Edition::Bde, "950", nullptr, nullptr, "950", "936", 4, 0},
      {Edition::Bde, "936", "437", nullptr, "936", "437", 2, 0},
  };
  std::string inst = Install();
  int rows = 0;
  for (const Case& c : kCases) {
    if (c.edition != kEdition) continue;
    ++rows;
    SCOPED_TRACE(std::string(c.acp) + " ui=" + (c.uiKey ? c.uiKey : "-") + " db=" + (c.dbKey ? c.dbKey : "-") +
                 (c.edition == Edition::Bde ? " bde" : ""));
    SetRegistry(inst, "", "", c.acp);
    std::string profile = "[CodePage]\n";
    if (c.uiKey) profile += std::string("UICodePage=") + c.uiKey + "\n";
    if (c.dbKey) profile += std::string("DBCodePage=") + c.dbKey + "\n";
    dir_.Write("inst/OrvaneC.ini", profile);
    TOrvaneIniC ini;
    EXPECT_EQ(ini.SysCodePage, c.sys);
    EXPECT_EQ(ini.UICodePage, c.ui);
    EXPECT_EQ(ini.UIConvertMode, c.uiMode);
    EXPECT_EQ(ini.DBConvertMode, c.dbMode);
  }
  EXPECT_GT(rows, 0);
}

// The BDE edition skips keys it does not know; the current one reads them.
TEST_F(ClientIniTest, MissingKeysByEdition) {
  std::string inst = Install();
  SetRegistry(inst, "");
  dir_.Write("inst/OrvaneC.ini", "[UserDefine]\nCreateGifBeforeSendEF=N\n[TaskMessageCenter Setting]\nPopupMsg=0\n");
  TOrvaneIniC ini;
  if (IsBdeEdition()) {
    EXPECT_EQ(ini.CreateGifBeforeSendEF, "");
    EXPECT_EQ(ini.PopupMsg, "");
  } else {
    EXPECT_EQ(ini.CreateGifBeforeSendEF, "N");
    EXPECT_EQ(ini.PopupMsg, "0");
  }
}

// The value is trimmed and compared as a whole word without regard to case, so "YE" is not
// accepted as the start of "Yes". Anything not recognised, "2" included, means false.
TEST_F(ClientIniTest, SupportCallBackFlag) {
  struct Case {
    const char* value;
    bool flag;
  };
  const Case kCases[] = {{"1", true},  {"y", true},  {"Yes", true}, {"tRUE", true}, {" TRUE ", true},
                         {"0", false}, {"N", false}, {"", false},   {"2", false},   {"YE", false}};
  std::string inst = Install();
  SetRegistry(inst, "");
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.value);
    dir_.Write("inst/OrvaneC.ini", std::string("[Server Information]\nSupportCallBack=") + c.value + "\n");
    TOrvaneIniC ini;
    EXPECT_EQ(ini.SupportCallBack, c.flag);
  }
}

TEST_F(ClientIniTest, WorkDLLPathsResolvedAgainstTheInstallation) {
  std::string inst = Install();
  SetRegistry(inst, "");
  dir_.Write("inst/OrvaneC.ini",
             "[WorkDLLPath]\n"
             "Drive=D:\\Jobs\n"
             "Net=\\\\server\\share\\jobs\\\n"
             "Lead=\\Sub\\A\n"
             "Plain=Sub\\B\n"
             "Abs=/opt/jobs/\n"
             "Empty=\n");
  TOrvaneIniC ini;
  ASSERT_EQ(ini.WorkDLLPaths.Count(), 6);
#ifdef _WIN32
  // Windows paths stay as written; a POSIX one too.
  const std::vector<std::string> expected = {
      "D:\\Jobs\\", "\\\\server\\share\\jobs\\", inst + "Sub\\A\\", inst + "Sub\\B\\", "/opt/jobs/", inst};
#else
  const std::vector<std::string> expected = {"D:/Jobs/",      "//server/share/jobs/", inst + "Sub/A/",
                                             inst + "Sub/B/", "/opt/jobs/",           inst};
#endif
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(ini.WorkDLLPaths[i], expected[static_cast<size_t>(i)]);
  }
}

TEST_F(ServerIniTest, DefaultsOnlyAndTheConnectionString) {
  std::string inst = Install();
  SetRegistry("", inst);
  TOrvaneIniS ini;
  EXPECT_TRUE(ini.Load());
  EXPECT_EQ(ini.ErrorCode, "");
  EXPECT_EQ(ini.ServerPath, inst);
  EXPECT_EQ(ini.IniFileName, inst + "OrvaneS.ini");
  ASSERT_TRUE(ini.DBSettings.IsArray());
  EXPECT_EQ(ini.DBSettings.HighBound(1), 3);
  EXPECT_EQ(ini.DBSettings.HighBound(2), 7);
  struct Cell {
    int r, c;
    Variant value;
  };
  const Cell kCells[] = {
      {0, 0, "Vantor"},  {0, 1, "sa"},      {0, 2, ""},   {0, 3, "MSSQL"},      {0, 4, ""},
      {0, 5, ""},        {0, 6, 300},       {0, 7, 3000}, {1, 0, "VantorTemp"}, {1, 1, "sa"},
      {1, 2, ""},        {1, 3, "PARADOX"}, {1, 4, ""},   {1, 5, "PostgreSQL"}, {1, 6, 300},
      {1, 7, 3000},      {2, 0, ""},        {2, 1, 211},  {2, 2, 1024},         {2, 3, "Chinese_Taiwan_Stroke_BIN"},
      {2, 4, Variant()}, {3, 0, "EDIDATA"}, {3, 1, "sa"}, {3, 2, ""},           {3, 3, Variant()},
      {3, 7, Variant()},
  };
  for (const Cell& c : kCells) {
    SCOPED_TRACE(std::to_string(c.r) + "," + std::to_string(c.c));
    EXPECT_EQ(ini.DBSettings.At(c.r, c.c), c.value);
  }
  EXPECT_EQ(ini.DBKind, 0);
  EXPECT_EQ(ini.BuildConnectionString(),
            "Provider=SQLOLEDB.1;Password=;Persist Security Info=True;User ID=sa;Initial Catalog=;Data Source=;"
            "Auto Translate=False;Connect Timeout=300;Extended Properties=\"Command Timeout=3000\"");
  ASSERT_EQ(ini.WorkDLLPaths.Count(), 1);
  EXPECT_EQ(ini.WorkDLLPaths[0], inst + "S_PKG" + kPathDelim);
}

TEST_F(ServerIniTest, ProfileValuesReachTheConnectionString) {
  std::string inst = Install();
  SetRegistry("", inst);
  dir_.Write("inst/OrvaneS.ini",
             "[DBE Setting]\n"
             "MainUserName=batch\n"
             "XXXXXX=" +
                 EncodeSQLSa("pa;ss") +
                 "\n"
                 "MainDBName=COMP01\n"
                 "MainServerName=dbhost\\SQL1\n"
                 "MainConnectionTimeOut=0030\n"
                 "MainCommandTimeOut= 00600 \n"
                 "TempPassword=" +
                 EncodeSQLSa("tmp") +
                 "\n"
                 "EctPassword=" +
                 EncodeSQLSa("ect") +
                 "\n"
                 "[DBPasswordCtrl]\n"
                 "ComputerName=\"  pwhost  \"\n"
                 "ServerPort=abc\n"
                 "SupportCallBack=yes\n");
  TOrvaneIniS ini;
  EXPECT_EQ(ini.DBSettings.At(0, 2).AsString(), "pa;ss");
  EXPECT_EQ(ini.DBSettings.At(1, 2).AsString(), "tmp");
  EXPECT_EQ(ini.DBSettings.At(3, 2).AsString(), EncodeSQLSa("ect"));  // kept as stored
  EXPECT_EQ(ini.DBSettings.At(2, 0).AsString(), "pwhost");
  EXPECT_EQ(ini.DBSettings.At(2, 1), Variant(211));
  EXPECT_TRUE(ini.SupportCallBack);
  EXPECT_EQ(ini.GetMainServerName(), "dbhost\\SQL1");
  EXPECT_EQ(ini.SystemControlAddress, "dbhost\\SQL1");
  EXPECT_EQ(ini.OtherSystemControlAddress, "dbhost\\SQL1");
  EXPECT_EQ(ini.BuildConnectionString(),
            "Provider=SQLOLEDB.1;Password=\"pa;ss\";Persist Security Info=True;User ID=batch;Initial Catalog=COMP01;"
            "Data Source=dbhost\\SQL1;Auto Translate=False;Connect Timeout=30;"
            "Extended Properties=\"Command Timeout=600\"");
}

TEST_F(ServerIniTest, ConnectionValuesCannotAddAttributes) {
  struct Case {
    const char* name;
    std::string password;
    std::string server;
    std::string passwordPart;
    std::string serverPart;
  };
  const Case kCases[] = {
      {"plain", "abc", "db1", "Password=abc;", "Data Source=db1;"},
      {"semicolon", "x;Data Source=evil", "db1", "Password=\"x;Data Source=evil\";", "Data Source=db1;"},
      {"double quote", "a\"b", "db1", "Password=\"a\"\"b\";", "Data Source=db1;"},
      {"single quote", "'q", "db1", "Password=\"'q\";", "Data Source=db1;"},
      {"blank at the end", "p ", "db;Initial Catalog=other", "Password=\"p \";",
       "Data Source=\"db;Initial Catalog=other\";"},
      {"equals sign", "a=b", "db1", "Password=a=b;", "Data Source=db1;"},
  };
  std::string inst = Install();
  SetRegistry("", inst);
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    dir_.Write("inst/OrvaneS.ini",
               "[DBE Setting]\nXXXXXX=" + EncodeSQLSa(c.password) + "\nMainServerName=\"" + c.server + "\"\n");
    TOrvaneIniS ini;
    ASSERT_EQ(ini.DBSettings.At(0, 2).AsString(), c.password);
    std::string cs = ini.BuildConnectionString();
    EXPECT_NE(cs.find(c.passwordPart), std::string::npos) << cs;
    EXPECT_NE(cs.find(c.serverPart), std::string::npos) << cs;
    EXPECT_NE(cs.find(";Initial Catalog=;"), std::string::npos) << cs;
  }
}

// The type is compared as a whole name without regard to case, so "ORACLE8" is not ORACLE and gets
// 0 like any unknown type. The kind does not change the provider in the connection string. A
// control address of blanks counts as missing and takes the main server, not the other control
// address.
TEST_F(ServerIniTest, DatabaseKindAndControlAddresses) {
  struct Case {
    const char* type;
    int kind;
  };
  const Case kCases[] = {{"ORACLE", 1}, {"oracle", 1}, {"Db2", 2}, {"MSSQL", 0}, {"ORACLE8", 0}, {"", 0}};
  std::string inst = Install();
  SetRegistry("", inst);
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.type);
    dir_.Write("inst/OrvaneS.ini", std::string("[DBE Setting]\nMainDBType=") + c.type +
                                       "\nMainServerName=main\nSystemControlAddress=ctl\n"
                                       "OtherSystemControlAddress=   \n");
    TOrvaneIniS ini;
    EXPECT_EQ(ini.DBKind, c.kind);
    EXPECT_EQ(ini.SystemControlAddress, "ctl");
    EXPECT_EQ(ini.OtherSystemControlAddress, "main");
    EXPECT_NE(ini.BuildConnectionString().find("Provider=SQLOLEDB.1;"), std::string::npos);
  }
}

TEST_F(ServerIniTest, StoredPasswordForms) {
  struct Case {
    const char* name;
    std::string stored;
    std::string password;
  };
  // Two hex digits, in either case, stand for one character, so the twelve digits of the last rows
  // give six. A digit left over at the end is dropped: "a" alone gives an empty password, and the
  // extra "f" leaves "abc" intact.
  const Case kCases[] = {
      {"empty key", "", ""},
      {"empty-password marker", EncodeSQLSa(""), ""},
      {"one character", "a", ""},
      {"odd trailing character", EncodeSQLSa("abc") + "f", "abc"},
      {"upper-case hex", "49F9C941F971", "secret"},
      {"lower-case hex", "49f9c941f971", "secret"},
  };
  std::string inst = Install();
  SetRegistry("", inst);
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    dir_.Write("inst/OrvaneS.ini", "[DBE Setting]\nXXXXXX=" + c.stored + "\n");
    TOrvaneIniS ini;
    EXPECT_EQ(ini.DBSettings.At(0, 2), Variant(c.password));
  }
  EXPECT_FALSE(DirectoryExists(inst + "Log"));  // no error report for any of them
}

TEST_F(ServerIniTest, NonHexPasswordGivesTheErrorTextAndAReportWithoutThePassword) {
  std::string inst = Install();
  SetRegistry("", inst);
  const std::string secret = "Tr0ub4dor";
  std::string stored = EncodeSQLSa(secret);
  stored.replace(6, 2, "zq");  // fourth group broken: the first three bytes would decode
  dir_.Write("inst/OrvaneS.ini", "[DBE Setting]\nXXXXXX=" + stored + "\nMainServerName=db\n");
  TOrvaneIniS ini;
  // The fixed text takes the place of the password and travels on into the connection string, so
  // loading itself does not fail. The decoding error is visible only there and in the report.
  EXPECT_EQ(ini.DBSettings.At(0, 2).AsString(), "QZ_Say_Password_Error");
  EXPECT_NE(ini.BuildConnectionString().find("Password=QZ_Say_Password_Error;"), std::string::npos);
  // The report is looked up in the server folder, passed here without its closing "/".
  std::string report = ReadAll(AlertFileName(inst.substr(0, inst.size() - 1), NowOle()));
  ASSERT_FALSE(report.empty());
  // The report names the failing routine in encoded form, so the search text has to be encoded
  // too.
  EXPECT_NE(report.find(" on " + EncodeSQLSa("DecodeSQLSa") + " "), std::string::npos) << report;
  EXPECT_NE(report.find("Exception is EConvertError\r\nMessage 01: "), std::string::npos) << report;
  EXPECT_NE(report.find("ErrorMessage Count: 1"), std::string::npos) << report;
  EXPECT_NE(report.find("Programer Message: " + SysText("解析 Sa 时发生错误!")), std::string::npos) << report;
  // The first three characters and their six digits are searched for as well, because they lie
  // before the broken group: a report quoting a half-decoded result would show them even though
  // the full password is absent.
  for (const std::string& leak : {secret, secret.substr(0, 3), stored, stored.substr(0, 6)}) {
    SCOPED_TRACE(leak);
    EXPECT_EQ(report.find(leak), std::string::npos) << report;
  }
}

TEST_F(ServerIniTest, FailuresBeforeTheProfile) {
  SetRegistry("", "", "", "936", false);
  TOrvaneIniS noKey;
  EXPECT_EQ(noKey.ErrorCode, "E;000015");
  // Without a profile DBSettings is no array at all. The two calls below must cope with that and
  // return empty values instead of indexing it.
  EXPECT_TRUE(noKey.DBSettings.IsEmpty());
  EXPECT_EQ(noKey.GetMainServerName(), "");
  // The first 30 characters are the provider part with 20 and "Password=;" with 10.
  EXPECT_EQ(noKey.BuildConnectionString().substr(0, 30), "Provider=SQLOLEDB.1;Password=;");
  // Only the client path is registered. The server reader does not use it as a substitute and
  // fails without a code, like the client reader without its own path.
  SetRegistry("/client/only", "");
  TOrvaneIniS noPath;
  EXPECT_FALSE(noPath.Load());
  EXPECT_EQ(noPath.ErrorCode, "");
  EXPECT_TRUE(noPath.DBSettings.IsEmpty());
  TStringList paths;
  paths.Add("old");
  noPath.AssignWorkDLLPaths(paths);
  // The caller's list is emptied even when nothing was loaded, so old folders cannot pass for
  // current ones.
  EXPECT_TRUE(paths.Empty());
}

TEST_F(ServerIniTest, WorkDLLPathsCopiedToTheCaller) {
  std::string inst = Install();
  SetRegistry("", inst);
  dir_.Write("inst/OrvaneS.ini", "[WorkDLLPath]\nA=JobsA\nB=\\JobsB\\\n");
  TOrvaneIniS ini;
  TStringList paths;
  paths.Add("stale");
  ini.AssignWorkDLLPaths(paths);
  ASSERT_EQ(paths.Count(), 2);
  EXPECT_EQ(paths[0], inst + "JobsA" + kPathDelim);
  EXPECT_EQ(paths[1], inst + "JobsB" + kPathDelim);
}

// A large plug-in folder section keeps every entry, in order, each resolved
// against the server folder.
TEST_F(ServerIniTest, ManyWorkDLLPathsAllResolvedInOrder) {
  std::string inst = Install();
  SetRegistry("", inst);
  std::string section = "[WorkDLLPath]\r\n";
  const int kEntries = 50000;
  for (int i = 0; i < kEntries; ++i) section += "P" + std::to_string(i) + "=Jobs" + std::to_string(i) + "\r\n";
  dir_.Write("inst/OrvaneS.ini", section);
  // How long this takes is measured by BM_WorkDLLPathSection, not here.
  TOrvaneIniS ini;
  ASSERT_EQ(ini.WorkDLLPaths.Count(), kEntries);
  EXPECT_EQ(ini.WorkDLLPaths[0], inst + "Jobs0" + kPathDelim);
  EXPECT_EQ(ini.WorkDLLPaths[kEntries / 2], inst + "Jobs25000" + kPathDelim);
  EXPECT_EQ(ini.WorkDLLPaths[kEntries - 1], inst + "Jobs49999" + kPathDelim);
}

// A server profile that is a FIFO reads as a missing one: defaults, no hang.
TEST_F(ServerIniTest, ProfileThatIsAFifoGivesTheDefaults) {
  std::string inst = Install();
  SetRegistry("", inst);
  // The pipe offers a user name different from the default. The "sa" expected below therefore
  // proves that its content was not read, and ReaderBlocked() that nobody waited on it.
  test::FifoTrap trap(inst + "OrvaneS.ini", "[DBE Setting]\r\nMainUserName=from the pipe\r\n");
  TOrvaneIniS ini;
  EXPECT_TRUE(ini.ErrorCode.empty());
  EXPECT_EQ(ini.DBSettings.At(0, 1).AsString(), "sa");
  EXPECT_FALSE(trap.ReaderBlocked());
}

TEST_F(ServerIniTest, BdeEditionReadsTheServerNameFromTheOdbcDataSource) {
  std::string inst = Install();
  SetRegistry("", inst);
  dir_.Write("inst/OrvaneS.ini",
             "[DBE Setting]\nMainAlias=CompanyDsn\nMainServerName=not used\nMainConnectionTimeOut=5\n"
             "SystemControlAddress=ctl\n");
  std::string odbc = dir_.Write("odbc.ini", "[Other]\nServer=wrong\n[companydsn]\nDriver=FreeTDS\nSERVER=sqlbox\n");
  test::ScopedEnv env("ODBCINI", odbc);
  TOrvaneIniS ini;
  ASSERT_TRUE(ini.DBSettings.IsArray());
  EXPECT_EQ(ini.DBSettings.HighBound(2), 5);
  EXPECT_EQ(ini.DBSettings.At(0, 5).AsString(), "sqlbox");
  EXPECT_TRUE(ini.DBSettings.At(1, 5).IsEmpty());
  EXPECT_EQ(ini.SystemControlAddress, "");
  EXPECT_EQ(ini.GetMainServerName(), "sqlbox");

  dir_.Write("odbc.ini", "[CompanyDsn]\nServername=tdsname\n");
  TOrvaneIniS second;
  EXPECT_EQ(second.DBSettings.At(0, 5).AsString(), "tdsname");
  dir_.Write("odbc.ini", "[Elsewhere]\nServer=x\n");
  TOrvaneIniS none;
  EXPECT_EQ(none.DBSettings.At(0, 5).AsString(), "");
}

TEST(MakeAbsolutePathTest, Rules) {
  struct Case {
    const char* path;
    const char* expected;
  };
  const Case kCases[] = {
      {"C:\\Jobs\\", "C:\\Jobs\\"},
      {"d:Jobs", "d:Jobs"},
      {"\\\\srv\\share\\", "\\\\srv\\share\\"},
      {"//srv/share/", "//srv/share/"},
      {"/opt/jobs/", "/opt/jobs/"},
      {"\\Sub\\", "/base/Sub\\"},
      {"Sub\\", "/base/Sub\\"},
      {"", "/base/"},
      {"1:x", "/base/1:x"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(MakeAbsolutePath(c.path, "/base/"), c.expected);
  }
}

}  // namespace
}  // namespace orv
