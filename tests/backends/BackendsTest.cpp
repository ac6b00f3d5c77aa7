// The data module's backend services: starting the backend objects, the
// system values, the per-case transaction manager and the user-defined field
// services, alone and within runs of the template.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <utility>

#include "tests/backends/ModuleFixture.h"

namespace orv::test {
namespace {

// A GetSysInfo answer: [0, i] key, [1, i] value.
Variant SysInfoAnswer(const std::vector<std::pair<std::string, std::string>>& entries) {
  // Each pair gives the lower and upper bound of one dimension. Two entries make bounds 0..1 by
  // 0..1; an empty list gives 0..-1 in the second dimension, an array without columns.
  Variant answer = Variant::CreateArray({{0, 1}, {0, static_cast<int>(entries.size()) - 1}});
  for (size_t i = 0; i < entries.size(); ++i) {
    answer.At(0, static_cast<int>(i)) = Variant(entries[i].first);
    answer.At(1, static_cast<int>(i)) = Variant(entries[i].second);
  }
  return answer;
}

// Log lines that record the creation or release of an object.
std::vector<std::string> Lifecycle(const std::vector<std::string>& log) {
  std::vector<std::string> out;
  // rfind with position 0 can match only at the start of the line, so a call whose arguments
  // contain "create " is not picked up.
  for (const std::string& line : log)
    if (line.rfind("create ", 0) == 0 || line.rfind("release ", 0) == 0) out.push_back(line);
  return out;
}

// The texts reported when no language package supplies its own; MessagesComeFromTheLanguagePackage
// covers the other case.
const AnsiString kBrivoFailed = SysText("无法启动后端柜台(Brivo)");
const AnsiString kTessalyFailed = SysText("无法启动后端审核员(Tessaly)");
const AnsiString kCheqroFailed = SysText("无法启动后端检查员(Cheqro)");

class Backends : public BackendModuleTest {};

// All three classes are registered, so only the absent request keeps them from starting. The
// services must then answer quietly: empty values, format 1 and separator "/", an empty variant
// from CallBrivo, and true from UpdateUserFields because there is nothing to update.
TEST_F(Backends, NothingRequestedStartsNothing) {
  Recorder recorder(inst_);
  for (const char* progId : {"BrivoS.Class1", "Tessaly.TxnManager", "CheqroS.Class1"})
    RegisterClass(inst_, progId, kRecorderLibrary);
  BackendJob job;
  job.ConnectTo(inst_);
  job.StartBackends();

  EXPECT_TRUE(recorder.Log().empty());
  EXPECT_TRUE(job.BrivoServer.IsEmpty());
  EXPECT_TRUE(job.TxnManager.IsEmpty());
  EXPECT_TRUE(job.CheqroServer.IsEmpty());
  EXPECT_EQ(job.GetSysValue("Sys001"), "");
  EXPECT_EQ(job.GetDateFormatCode(), 1);
  EXPECT_EQ(job.GetDateSeparator(), "/");
  EXPECT_TRUE(job.CallBrivo("GetUDFTimes", Variant::ArrayOf({Variant("KPVX42")})).IsEmpty());
  EXPECT_TRUE(job.UpdateUserFields());
  EXPECT_EQ(job.ResultText, "");
}

// Bits 1 and 2 both lead to Brivo, which is created once even when both are set; 4 stands for
// Cheqro and 8 for Tessaly. With 15 the order is Brivo, Tessaly, Cheqro, which is not the order of
// the bits.
TEST_F(Backends, EachRequestBitStartsItsService) {
  struct Case {
    uint8_t request;
    std::vector<std::string> created;
  };
  const Case kCases[] = {
      {1, {"create BrivoS.Class1"}},
      {2, {"create BrivoS.Class1"}},
      {3, {"create BrivoS.Class1"}},
      {4, {"create CheqroS.Class1"}},
      {8, {"create Tessaly.TxnManager"}},
      {15, {"create BrivoS.Class1", "create Tessaly.TxnManager", "create CheqroS.Class1"}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(static_cast<int>(c.request));
    Recorder recorder(inst_);
    for (const char* progId : {"BrivoS.Class1", "Tessaly.TxnManager", "CheqroS.Class1"})
      RegisterClass(inst_, progId, kRecorderLibrary);
    {
      // The job lives in an inner block so that it is destroyed while the recorder still exists
      // and can count the live objects.
      BackendJob job;
      job.ConnectTo(inst_);
      job.BackendRequest = c.request;
      job.StartBackends();
      EXPECT_EQ(Lifecycle(recorder.Log()), c.created);
      EXPECT_EQ(job.BrivoServer.IsObject(), (c.request & 3) != 0);
      EXPECT_EQ(job.CheqroServer.IsObject(), (c.request & 4) != 0);
      EXPECT_EQ(job.TxnManager.IsObject(), (c.request & 8) != 0);
      EXPECT_EQ(job.ResultText, "");
      if (c.request & 3) {
        const std::vector<std::string> log = recorder.Log();
        // Entry 0 is the creation, so the system values must be the very first thing asked of a
        // new Brivo object, with the company as argument.
        EXPECT_EQ(log.at(1), "BrivoS.Class1.GetSysInfo(\"C01\")");
      }
    }
    // Destroying the data module releases every backend object.
    EXPECT_EQ(recorder.Live(), 0);
  }
}

// Goes through three starts of one module: two classes missing, then all present, then only
// Tessaly failing. A failing service must neither stop the ones after it nor prevent a later start
// from succeeding.
TEST_F(Backends, ServicesThatCannotStartAreReportedAndTheOthersRun) {
  Recorder recorder(inst_);
  RegisterClass(inst_, "Tessaly.TxnManager", kRecorderLibrary);
  BackendJob job;
  job.ConnectTo(inst_);
  job.BackendRequest = 15;
  job.StartBackends();

  EXPECT_TRUE(job.BrivoServer.IsEmpty());
  EXPECT_TRUE(job.CheqroServer.IsEmpty());
  EXPECT_TRUE(job.TxnManager.IsObject());
  EXPECT_EQ(job.ResultText, kBrivoFailed + "; " + kCheqroFailed + "; ");
  // Each failure adds one "E;-1; ", so two failed services give two codes to match the two
  // messages.
  EXPECT_EQ(job.ResultCode, "E;-1; E;-1; ");

  RegisterClass(inst_, "BrivoS.Class1", kRecorderLibrary);
  RegisterClass(inst_, "CheqroS.Class1", kRecorderLibrary);
  // Clearing the manager makes the next start create it again. The empty message resets the
  // collected text; otherwise the old failures would still be in ResultText below.
  job.TxnManager.Clear();
  job.AddResultMessage("");
  job.StartBackends();
  EXPECT_TRUE(job.BrivoServer.IsObject());
  EXPECT_TRUE(job.CheqroServer.IsObject());
  EXPECT_EQ(job.ResultText, "");
  job.TxnManager.Clear();
  job.AddResultMessage("");
  // The registration now points to a file that does not exist, while Brivo and Cheqro are already
  // running, so a single message is expected.
  RegisterClass(inst_, "Tessaly.TxnManager", (inst_.Dir() / "missing.so").string());
  job.StartBackends();
  EXPECT_EQ(job.ResultText, kTessalyFailed + "; ");
}

// Here the object is created, but its system values are unusable: the call raises, or the answer
// is not a two-dimensional array. The module must let the object go, report the same message as
// for a failed creation and keep no values.
TEST_F(Backends, BrivoThatCannotAnswerIsReleased) {
  struct Case {
    const char* name;
    std::function<void(Recorder&)> script;
  };
  const Case kCases[] = {
      {"GetSysInfo raises", [](Recorder& r) { r.Fail("GetSysInfo", "no system values"); }},
      {"one-dimensional answer", [](Recorder& r) { r.Answer("GetSysInfo", Variant::ArrayOf({Variant("Sys001")})); }},
      {"text answer", [](Recorder& r) { r.Answer("GetSysInfo", Variant("Sys001=3")); }},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Recorder recorder(inst_);
    RegisterClass(inst_, "BrivoS.Class1", kRecorderLibrary);
    c.script(recorder);
    BackendJob job;
    job.ConnectTo(inst_);
    job.BackendRequest = 3;
    job.StartBackends();
    EXPECT_TRUE(job.BrivoServer.IsEmpty());
    EXPECT_EQ(job.ResultText, kBrivoFailed + "; ");
    EXPECT_EQ(recorder.Live(), 0);
    EXPECT_EQ(job.GetSysValue("Sys001"), "");
  }
}

// One module and one Brivo object serve all cases; only the scripted answer changes between
// starts. This also shows that nothing carries over: the second case sets the separator ".", the
// third has no Sys002 and gets "/" again.
TEST_F(Backends, SystemValuesIgnoreLetterCaseAndDateSettingsFallBack) {
  Recorder recorder(inst_);
  RegisterClass(inst_, "BrivoS.Class1", kRecorderLibrary);
  BackendJob job;
  job.ConnectTo(inst_);
  job.BackendRequest = 3;

  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> values;
    int formatCode;
    const char* separator;
  };
  // The number may have blanks around it, but it must be whole and fit the integer: 99999999999
  // exceeds the 32-bit maximum of 2147483647 and falls back to 1. An empty separator falls back to
  // "/".
  const Case kCases[] = {
      {"both set", {{"Sys001", "3"}, {"Sys002", "-"}}, 3, "-"},
      {"keys in other case", {{"SYS001", "12"}, {"sys002", "."}}, 12, "."},
      {"blanks around the number", {{"Sys001", " 4 "}}, 4, "/"},
      {"not a whole number", {{"Sys001", "3.5"}, {"Sys002", ""}}, 1, "/"},
      {"not a number", {{"Sys001", "YMD"}}, 1, "/"},
      {"too large", {{"Sys001", "99999999999"}}, 1, "/"},
      {"nothing", {}, 1, "/"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    recorder.Answer("GetSysInfo", SysInfoAnswer(c.values));
    job.StartBackends();
    EXPECT_EQ(job.GetDateFormatCode(), c.formatCode);
    // The public field has to agree with the getter after each start.
    EXPECT_EQ(job.DateFormatCode, c.formatCode);
    EXPECT_EQ(job.GetDateSeparator(), c.separator);
    EXPECT_EQ(job.DateSeparator, c.separator);
  }
  recorder.Answer("GetSysInfo", SysInfoAnswer({{"SYS174", "Y"}, {"Sys003", "abc"}}));
  job.StartBackends();
  EXPECT_EQ(job.GetSysValue("sys174"), "Y");
  EXPECT_EQ(job.GetSysValue("SYS003"), "abc");
  EXPECT_EQ(job.GetSysValue("Sys001"), "");  // the list is rebuilt on every start
  // The object was created once for all of these starts.
  EXPECT_EQ(Lifecycle(recorder.Log()), std::vector<std::string>{"create BrivoS.Class1"});
}

TEST_F(Backends, CallBrivoPassesServiceArgumentsAndCompany) {
  Recorder recorder(inst_);
  RegisterClass(inst_, "BrivoS.Class1", kRecorderLibrary);
  // The key joins the method with its first argument, so this answer applies only to the
  // GetUDFTimes service and not to other calls of GetBrivo.
  recorder.Answer("GetBrivo:GetUDFTimes", Variant("2"));
  // The service may change its by-reference arguments; the caller's stay as they were.
  recorder.SetArg("GetBrivo", 0, Variant("changed"));
  recorder.SetArg("GetBrivo", 1, Variant("changed"));
  BackendJob job;
  job.ConnectTo(inst_);
  job.BackendRequest = 3;
  job.StartBackends();

  const Variant args = Variant::ArrayOf({Variant("KPVX42")});
  EXPECT_EQ(job.CallBrivo("GetUDFTimes", args).AsString(), "2");
  // The argument array went by reference and the server overwrote it, so an unchanged element
  // proves that CallBrivo passed on a copy.
  EXPECT_EQ(args.At(0).AsString(), "KPVX42");
  EXPECT_EQ(recorder.Log().back(), "BrivoS.Class1.GetBrivo(\"GetUDFTimes\", [\"KPVX42\"], [\"C01\", \"DEMO\"])");
  // Service name and argument array by reference, company and database by value.
  EXPECT_EQ(recorder.Passing(), "ref,ref,val");

  recorder.Fail("GetBrivo:Broken", "service broken");
  try {
    // A failure inside the service must reach the caller with its message unaltered, not turn into
    // an empty answer.
    job.CallBrivo("Broken", args);
    ADD_FAILURE() << "no exception";
  } catch (const std::exception& e) {
    EXPECT_EQ(std::string(e.what()), "service broken");
  }
}

TEST_F(Backends, UserFieldUpdateAnswers) {
  struct Case {
    const char* name;
    const char* udfTimes;
    std::function<void(Recorder&)> script;
    bool expected;
    bool raises;
    bool called;
  };
  const Case kCases[] = {
      {"nothing to update", "", [](Recorder&) {}, true, false, false},
      {"true", "2", [](Recorder& r) { r.Answer("GetBrivo:DoUpdateUDFFields", Variant(true)); }, true, false, true},
      {"false", "2", [](Recorder& r) { r.Answer("GetBrivo:DoUpdateUDFFields", Variant(false)); }, false, false, true},
      {"unassigned", "2", [](Recorder&) {}, false, false, true},
      {"number", "2", [](Recorder& r) { r.Answer("GetBrivo:DoUpdateUDFFields", Variant(int32_t{1})); }, true, false,
       true},
      {"raises", "2", [](Recorder& r) { r.Fail("GetBrivo:DoUpdateUDFFields", "update failed"); }, false, true, true},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Recorder recorder(inst_);
    RegisterClass(inst_, "BrivoS.Class1", kRecorderLibrary);
    c.script(recorder);
    BackendJob job;
    job.ConnectTo(inst_);
    job.BackendRequest = 3;
    job.StartBackends();
    job.UDFTimes = c.udfTimes;
    if (c.raises) {
      EXPECT_THROW(job.UpdateUserFields(), std::exception);
    } else {
      EXPECT_EQ(job.UpdateUserFields(), c.expected);
    }
    const std::string call =
        "BrivoS.Class1.GetBrivo(\"DoUpdateUDFFields\", [\"" + job.GetUDFKey() + "\"], [\"C01\", \"DEMO\"])";
    EXPECT_EQ(recorder.Log().back() == call, c.called) << recorder.Log().back();
  }
}

// The key is a GUID in text form without braces: 8-4-4-4-12 hexadecimal digits, so 32 digits and 4
// hyphens make 36 characters, with the hyphens at 8, 13, 18 and 23. A second module must get a
// different one.
TEST_F(Backends, UserFieldKeyIsOneIdentifierForTheModulesLife) {
  BackendJob job;
  const AnsiString key = job.GetUDFKey();
  ASSERT_EQ(key.size(), 36u);
  for (size_t i = 0; i < key.size(); ++i) {
    SCOPED_TRACE(i);
    if (i == 8 || i == 13 || i == 18 || i == 23)
      EXPECT_EQ(key[i], '-');
    else
      EXPECT_TRUE(isxdigit(static_cast<unsigned char>(key[i])));
  }
  EXPECT_EQ(job.GetUDFKey(), key);
  EXPECT_EQ(job.UDFKey, key);
  BackendJob other;
  EXPECT_NE(other.GetUDFKey(), key);
}

TEST_F(Backends, MessagesComeFromTheLanguagePackage) {
  const auto folder = inst_.Dir() / "MultiLanguage" / "CHS";
  std::filesystem::create_directories(folder);
  std::ofstream(folder / "TdmBatch.Lng") << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<TdmBatch>\n"
                                            "  <sRunBrivoFailed Msg=\"Brivo is down\"/>\n"
                                            "  <sRunModiTransFailed Msg=\"Case manager %s is down\"/>\n</TdmBatch>\n";
  BackendJob job;
  job.ConnectTo(inst_);
  job.BackendRequest = 3;
  job.StartBackends();
  job.CaseProgID = "Orv.Missing";
  job.StartCaseTxnManager();
  EXPECT_EQ(job.ResultText, "Brivo is down; Case manager Orv.Missing is down; ");
}

// ---- Per-case transaction manager ---------------------------------------------

class CaseManager : public BackendModuleTest {
 protected:
  // A look-up matches the case key with MC005 and takes the class from MC003 and the new key from
  // MC004: CASE1 leads to Orv.CaseManager and K2. The doubled quote in the fourth row is SQL
  // escaping and stores O'Brien.
  CaseManager() {
    inst_.Exec(
        "INSERT INTO QZRMC(MC001,MC002,MC003,MC004,MC005,FLAG) VALUES"
        "('01','case one','Orv.CaseManager','K2','CASE1',1),"
        "('02','padded','Orv.CaseManager   ','K3','CASE2',1),"
        "('03','missing class','Orv.Missing','K4','CASE3',1),"
        "('04','quoted key','Orv.CaseManager','K5','O''Brien',1),"
        "('05','no class','','K6','CASE5',1)");
    RegisterClass(inst_, "Orv.CaseManager", kRecorderLibrary);
    RegisterClass(inst_, "Tessaly.TxnManager", kRecorderLibrary);
  }
};

// The standard manager is released before the per-case one is created, so a class that cannot
// start (CASE3) leaves the module with no manager at all. Where no class is found, the standard
// manager stays.
TEST_F(CaseManager, LookUpReplacesTheStandardManager) {
  struct Case {
    const char* caseKey;
    const char* progId;  // CaseProgID afterwards
    const char* newKey;  // CaseKey afterwards
    bool replaced;       // the standard manager was let go for a per-case one
    bool failed;
  };
  // CASE2 keeps the trailing blanks in CaseProgID, although the object is created under the
  // trimmed name. CASE5 has a row without a class: the key still changes to K6. An unknown key is
  // left as it was, and the quote in O'Brien must not break the query.
  const Case kCases[] = {
      {"CASE1", "Orv.CaseManager", "K2", true, false},
      {"CASE2", "Orv.CaseManager   ", "K3", true, false},
      {"O'Brien", "Orv.CaseManager", "K5", true, false},
      {"CASE3", "Orv.Missing", "K4", false, true},
      {"CASE5", "", "K6", false, false},
      {"NOSUCH", "", "NOSUCH", false, false},
      {"", "", "", false, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.caseKey);
    Recorder recorder(inst_);
    BackendJob job;
    job.ConnectTo(inst_);
    job.BackendRequest = 8;
    job.StartBackends();
    job.CaseKey = c.caseKey;
    job.StartCaseTxnManager();

    EXPECT_EQ(job.CaseProgID, c.progId);
    EXPECT_EQ(job.CaseKey, c.newKey);
    // The look-up borrows the main query and has to hand it back closed and without SQL text.
    EXPECT_FALSE(job.qryMain.Active());
    EXPECT_EQ(job.qryMain.SQL().Count(), 0);
    std::vector<std::string> expected = {"create Tessaly.TxnManager"};
    // The order matters in this comparison: the release comes first, the creation second.
    if (c.replaced || c.failed) expected.push_back("release Tessaly.TxnManager");
    if (c.replaced) expected.push_back("create Orv.CaseManager");
    EXPECT_EQ(Lifecycle(recorder.Log()), expected);
    EXPECT_EQ(job.TxnManager.IsObject(), !c.failed);
    EXPECT_EQ(job.ResultText, c.failed ? SysText("无法启动个案后端审核员(Orv.Missing)") + "; " : AnsiString());
  }
}

// With no case key there is nothing to look up, and the given class is used as it stands. No
// standard manager was started, so no release appears in the log.
TEST_F(CaseManager, ClassNamedWithoutKeyIsStarted) {
  Recorder recorder(inst_);
  BackendJob job;
  job.ConnectTo(inst_);
  job.CaseProgID = "Orv.CaseManager";
  job.StartCaseTxnManager();
  EXPECT_TRUE(job.TxnManager.IsObject());
  EXPECT_EQ(Lifecycle(recorder.Log()), std::vector<std::string>{"create Orv.CaseManager"});
}

// Dropping the table makes the look-up itself raise. Unlike a class that cannot start, this is not
// turned into a message, but the main query must be cleaned up all the same.
TEST_F(CaseManager, FailingLookUpRaisesAndLeavesTheMainQueryEmpty) {
  inst_.Exec("DROP TABLE QZRMC");
  BackendJob job;
  job.ConnectTo(inst_);
  job.CaseKey = "CASE1";
  EXPECT_THROW(job.StartCaseTxnManager(), std::exception);
  EXPECT_FALSE(job.qryMain.Active());
  EXPECT_EQ(job.qryMain.SQL().Count(), 0);
  EXPECT_TRUE(job.TxnManager.IsEmpty());
}

// ---- Within runs of the template --------------------------------------------------

class BackendRuns : public BackendModuleTest {};

// Three runs share one object while the values change. C01 has no section of its own and gets the
// general 3; C02 finds 5 in its own section; after the file is rewritten without that section, C02
// gets the general 7.
TEST_F(BackendRuns, BrivoObjectServesEveryRunAndValuesFollowTheCompany) {
  RegisterClass(inst_, "BrivoS.Class1", kBrivoLibrary);
  WriteBrivoConfig("[SysInfo]\r\nSys001=3\r\nSys002=-\r\n[SysInfo.C02]\r\nSYS001=5\r\n");
  BackendJob job;
  job.request = 3;

  job.Execute(Params("C01"));
  ASSERT_TRUE(job.BrivoServer.IsObject()) << job.ResultText;
  // Kept only to compare addresses: the second run must reuse the object and not create another.
  const AutomationObject* first = job.BrivoServer.AsObject().get();
  EXPECT_EQ(job.ResultText, Summary() + "; ");
  job.Execute(Params("C02"));
  ASSERT_TRUE(job.BrivoServer.IsObject()) << job.ResultText;
  EXPECT_EQ(job.BrivoServer.AsObject().get(), first);
  WriteBrivoConfig("[SysInfo]\r\nSys001=7\r\n");
  job.Execute(Params("C02"));

  EXPECT_EQ(job.seenSys001, (std::vector<AnsiString>{"3", "5", "7"}));
  // Only one summary is expected after three runs, so each run starts with an empty result text.
  EXPECT_EQ(job.ResultText, Summary() + "; ");
}

// A missing backend does not abort Execute: the run still reaches its summary, though with other
// counts and a second error code.
TEST_F(BackendRuns, UnregisteredBrivoIsReportedAndTheRunGoesOn) {
  BackendJob job;
  job.request = 3;
  job.Execute(Params());
  // The message makes the session check fail: the job's preparation is skipped
  // and the record loop walks the single row of the version query.
  EXPECT_EQ(job.ResultText, kBrivoFailed + "; Commits: 1 Records, RollBacks: 0 Records; ");
  EXPECT_EQ(job.ResultCode, "E;-1; E;-1; ");
  EXPECT_TRUE(job.seenSys001.empty());
  EXPECT_TRUE(job.BrivoServer.IsEmpty());
  EXPECT_EQ(job.GetSysValue("Sys001"), "");
}

// Follows the two Brivo calls of a run: first the query for the number of updates, then the update
// itself. If the first query raises, there is no earlier answer to fall back on, so no update
// follows. An update that raises and one that answers false give the same note.
TEST_F(BackendRuns, UserDefinedFieldNotes) {
  const AnsiString queryNote = SysText("(Error in Query User Define Data，try to Update BrivoS.exe)");
  const AnsiString updateNote = "(Error in Deal With User Define Data)";
  struct Case {
    const char* name;
    std::function<void(Recorder&)> script;
    AnsiString note;
    bool updateCalled;
  };
  const Case kCases[] = {
      {"query raises", [](Recorder& r) { r.Fail("GetBrivo:GetUDFTimes", "no such service"); }, queryNote, false},
      {"nothing to update", [](Recorder& r) { r.Answer("GetBrivo:GetUDFTimes", Variant("")); }, "", false},
      {"update answers false",
       [](Recorder& r) {
         r.Answer("GetBrivo:GetUDFTimes", Variant("2"));
         r.Answer("GetBrivo:DoUpdateUDFFields", Variant(false));
       },
       updateNote, true},
      {"update raises",
       [](Recorder& r) {
         r.Answer("GetBrivo:GetUDFTimes", Variant("2"));
         r.Fail("GetBrivo:DoUpdateUDFFields", "update failed");
       },
       updateNote, true},
      {"clean pass",
       [](Recorder& r) {
         r.Answer("GetBrivo:GetUDFTimes", Variant("2"));
         r.Answer("GetBrivo:DoUpdateUDFFields", Variant(true));
       },
       "", true},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Recorder recorder(inst_);
    RegisterClass(inst_, "BrivoS.Class1", kRecorderLibrary);
    c.script(recorder);
    BackendJob job;
    job.request = 3;
    job.Execute(Params());

    // A note follows the summary on a new line, inside the same message, so the closing "; " comes
    // after the note.
    EXPECT_EQ(job.ResultText, Summary() + (c.note.empty() ? AnsiString() : "\r\n" + c.note) + "; ");
    // The whole log is compared, so an additional or reordered call fails the test too. The query
    // passes the program name, the update the module's key.
    std::vector<std::string> expected = {"create BrivoS.Class1", "BrivoS.Class1.GetSysInfo(\"C01\")",
                                         "BrivoS.Class1.GetBrivo(\"GetUDFTimes\", [\"KPVX42\"], [\"C01\", \"DEMO\"])"};
    if (c.updateCalled)
      expected.push_back("BrivoS.Class1.GetBrivo(\"DoUpdateUDFFields\", [\"" + job.GetUDFKey() +
                         "\"], [\"C01\", \"DEMO\"])");
    EXPECT_EQ(recorder.Log(), expected);
  }
}

// A failed query keeps the answer of the earlier run, so the update still
// runs, and its outcome decides the note.
TEST_F(BackendRuns, FailedUserFieldQueryKeepsTheEarlierAnswer) {
  const AnsiString updateNote = "(Error in Deal With User Define Data)";
  Recorder recorder(inst_);
  RegisterClass(inst_, "BrivoS.Class1", kRecorderLibrary);
  recorder.Answer("GetBrivo:GetUDFTimes", Variant("2"));
  recorder.Answer("GetBrivo:DoUpdateUDFFields", Variant(true));
  BackendJob job;
  job.request = 3;
  // A first good run leaves "2" in UDFTimes, the answer that the failing queries below must not
  // wipe out.
  job.Execute(Params());
  EXPECT_EQ(job.ResultText, Summary() + "; ");

  recorder.Fail("GetBrivo:GetUDFTimes", "no such service");
  struct Case {
    const char* name;
    bool updated;
    AnsiString note;
  };
  const Case kCases[] = {
      {"update answers false", false, "\r\n" + updateNote},
      {"update answers true", true, ""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    recorder.Answer("GetBrivo:DoUpdateUDFFields", Variant(c.updated));
    // The log grows over all runs, so the calls of one run are counted as a difference. The object
    // already exists, which is why no creation is included.
    const size_t calls = recorder.Log().size();
    job.Execute(Params());
    EXPECT_EQ(job.UDFTimes, "2");
    // The failed query leaves no trace of its own: with a successful update the result text has no
    // note at all.
    EXPECT_EQ(job.ResultText, Summary() + c.note + "; ");
    EXPECT_EQ(recorder.Log().back(),
              "BrivoS.Class1.GetBrivo(\"DoUpdateUDFFields\", [\"" + job.GetUDFKey() + "\"], [\"C01\", \"DEMO\"])");
    EXPECT_EQ(recorder.Log().size(), calls + 3);  // system values, query, update
  }
}

TEST_F(BackendRuns, PerCaseManagerOfTheRun) {
  inst_.Exec(
      "INSERT INTO QZRMC(MC001,MC002,MC003,MC004,MC005,FLAG) VALUES"
      "('01','good','Orv.CaseManager','K2','CASE1',1),('02','bad','Orv.Missing','K3','CASE2',1)");
  Recorder recorder(inst_);
  RegisterClass(inst_, "Orv.CaseManager", kRecorderLibrary);
  BackendJob job;

  job.caseKey = "CASE1";
  job.Execute(Params());
  EXPECT_TRUE(job.TxnManager.IsObject());
  EXPECT_EQ(job.ResultText, Summary() + "; ");
  EXPECT_EQ(job.CaseProgID, "Orv.CaseManager");

  job.caseKey = "CASE2";
  job.Execute(Params());
  EXPECT_TRUE(job.TxnManager.IsEmpty());
  EXPECT_EQ(job.ResultText, SysText("无法启动个案后端审核员(Orv.Missing)") + "; " + Summary() + "; ");
  EXPECT_EQ(Lifecycle(recorder.Log()), (std::vector<std::string>{"create Orv.CaseManager", "release Orv.CaseManager"}));
}

}  // namespace
}  // namespace orv::test
