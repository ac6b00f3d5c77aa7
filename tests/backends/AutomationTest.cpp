// Automation objects: creation by class name through the registry file,
// late-bound calls with arguments by value and by reference, reference
// counting, unloading of the server library, and the failures.
#include "orvane/platform/Automation.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <fstream>

#include "tests/backends/Servers.h"

namespace orv::test {
namespace {

Installation::Options NoDatabase() {
  Installation::Options options;
  options.createDatabase = false;
  return options;
}

// True while the dynamic linker has the library loaded.
bool IsLoaded(const std::string& path) {
  // RTLD_NOLOAD yields a handle only when the library is already loaded, but that handle counts as
  // a reference. Without the dlclose the probe itself would keep the library loaded, and the
  // unloading checks below would fail.
  void* handle = dlopen(path.c_str(), RTLD_LAZY | RTLD_NOLOAD);
  if (!handle) return false;
  dlclose(handle);
  return true;
}

// Turns the outcome into text that can be compared. A type other than EOleError gets a prefix, so
// a test for equality fails on the wrong type even when the message is right; an action that
// raises nothing gives "no exception".
std::string MessageOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const EOleError& e) {
    return e.what();
  } catch (const std::exception& e) {
    return std::string("unexpected exception type: ") + e.what();
  }
  return "no exception";
}

TEST(Automation, ArgumentsGoByValueOrByReference) {
  Installation inst(NoDatabase());
  Recorder recorder(inst);
  RegisterClass(inst, "OrvTest.Echo", kRecorderLibrary);
  // The server is told to change both arguments, although only the second is passed by reference.
  // That "changed 0" never shows up in byValue is what proves the passing by value.
  recorder.SetArg("Swap", 0, Variant("changed 0"));
  recorder.SetArg("Swap", 1, Variant("changed 1"));
  recorder.Answer("Swap", Variant(static_cast<int32_t>(7)));

  Variant echo = CreateOleObject("OrvTest.Echo");
  Variant byValue("kept");
  Variant byReference("original");
  Variant answer = OleInvoke(echo, "Swap",
                             {OleArg::ByVal(byValue), OleArg::ByRef(byReference),
                              OleArg::ByVal(Variant::ArrayOf({Variant("C01"), Variant("DEMO")}))});

  EXPECT_EQ(answer.AsInteger(), 7);
  EXPECT_EQ(recorder.Passing(), "val,ref,val");
  EXPECT_EQ(byValue.AsString(), "kept");
  EXPECT_EQ(byReference.AsString(), "changed 1");
  const std::vector<std::string> expected = {"create OrvTest.Echo",
                                             "OrvTest.Echo.Swap(\"kept\", \"original\", [\"C01\", \"DEMO\"])"};
  EXPECT_EQ(recorder.Log(), expected);
}

TEST(Automation, ObjectIsReleasedWithTheLastVariantHoldingIt) {
  Installation inst(NoDatabase());
  Recorder recorder(inst);
  RegisterClass(inst, "OrvTest.Shared", kRecorderLibrary);

  Variant first = CreateOleObject("OrvTest.Shared");
  ASSERT_TRUE(first.IsObject());
  // The copy shares the object instead of creating another, so the count stays 1 and the log below
  // holds a single "create". Clearing `first` must not release it while `second` still holds it.
  Variant second = first;
  EXPECT_EQ(recorder.Live(), 1);
  first.Clear();
  EXPECT_EQ(recorder.Live(), 1);
  OleInvoke(second, "Ping");
  // Assigning other content has to release the old object just as Clear does; this was the last
  // holder, so the count drops to 0.
  second = Variant("no longer an object");
  EXPECT_EQ(recorder.Live(), 0);
  const std::vector<std::string> expected = {"create OrvTest.Shared", "OrvTest.Shared.Ping()",
                                             "release OrvTest.Shared"};
  EXPECT_EQ(recorder.Log(), expected);
}

TEST(Automation, ServerLibraryStaysLoadedWhileItsObjectsLive) {
  Installation inst(NoDatabase());
  RegisterClass(inst, "OrvTest.Alone", kRecorderLibrary);
  // Must hold before anything is created: with the library already loaded, the checks that follow
  // would prove nothing.
  ASSERT_FALSE(IsLoaded(kRecorderLibrary));

  Variant object = CreateOleObject("OrvTest.Alone");
  Variant other = CreateOleObject("OrvTest.Alone");
  EXPECT_TRUE(IsLoaded(kRecorderLibrary));
  // Two objects come from one library, so releasing the first must not unload code that the second
  // still runs; the Ping shows that it can still be called.
  object.Clear();
  EXPECT_TRUE(IsLoaded(kRecorderLibrary));
  OleInvoke(other, "Ping");
  other.Clear();
  EXPECT_FALSE(IsLoaded(kRecorderLibrary));
}

TEST(Automation, WindowsStyleLibraryPathIsMapped) {
  Installation inst(NoDatabase());
  // Drops the last three characters, the ".so", and adds ".DLL"; the loop then turns the slashes,
  // so "/x/Lib.so" is registered as "\x\Lib.DLL". Creation succeeds only if that spelling is
  // mapped back to the real file.
  std::string path = kRecorderLibrary.substr(0, kRecorderLibrary.size() - 3) + ".DLL";
  for (char& c : path)
    if (c == '/') c = '\\';
  RegisterClass(inst, "OrvTest.Mapped", path);
  Variant object = CreateOleObject("OrvTest.Mapped");
  EXPECT_TRUE(object.IsObject());
}

TEST(Automation, FailuresRaiseWithClearMessages) {
  Installation inst(NoDatabase());
  const std::string notALibrary = (inst.Dir() / "NotALibrary.so").string();
  // The stream is a temporary, closed at the end of this statement, so the text is on disk before
  // the loader tries the file.
  std::ofstream(notALibrary) << "plain text, not a shared object\n";
  RegisterClass(inst, "OrvTest.Missing", (inst.Dir() / "Nowhere.so").string());
  RegisterClass(inst, "OrvTest.Text", notALibrary);
  RegisterClass(inst, "OrvTest.NoFactory", kNoFactoryLibrary);
  RegisterClass(inst, "OrvTest.Unknown", kRecorderLibrary);  // the factory answers nothing for it
  // A path of blanks counts as no registration: the table expects the same message as for a class
  // that was never registered.
  RegisterClass(inst, "OrvTest.Blank", "   ");

  struct Case {
    const char* progId;
    const char* expected;
  };
  const Case kCases[] = {
      {"Not.Registered", "Invalid class string 'Not.Registered': the class is not registered"},
      {"OrvTest.Blank", "Invalid class string 'OrvTest.Blank': the class is not registered"},
      {"", "Invalid class string ''"},
      {"OrvTest.Control\\InprocServer32", "Invalid class string 'OrvTest.Control\\InprocServer32'"},
      {"OrvTest.Missing", "Cannot load the server of class 'OrvTest.Missing'"},
      {"OrvTest.Text", "Cannot load the server of class 'OrvTest.Text'"},
      {"OrvTest.NoFactory", "does not export OrvaneCreateObject"},
      {"OrvTest.Unknown", "does not serve class 'OrvTest.Unknown'"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.progId);
    // The expected text may be any part of the message. The action runs a second time only when
    // the check fails, to print what was raised.
    EXPECT_NE(MessageOf([&] { CreateOleObject(c.progId); }).find(c.expected), std::string::npos)
        << MessageOf([&] { CreateOleObject(c.progId); });
  }
  // Both libraries have to be opened before their failure can show, so a failed creation must also
  // let go of the library.
  EXPECT_FALSE(IsLoaded(kNoFactoryLibrary));
  EXPECT_FALSE(IsLoaded(kRecorderLibrary));
}

TEST(Automation, FactoryAndMethodFailuresReachTheCaller) {
  Installation inst(NoDatabase());
  Recorder recorder(inst);
  RegisterClass(inst, "OrvTest.Refused", kRecorderLibrary);
  RegisterClass(inst, "OrvTest.Worker", kRecorderLibrary);
  recorder.Refuse("OrvTest.Refused");
  recorder.Fail("Work", "work failed");
  // The part after the colon selects the call by its argument: "plain" gets the general failure of
  // Work, "special" its own.
  recorder.Fail("Work:special", "special work failed");

  // A refusal by the factory is reported with the class name put in front of the server's reason,
  // whereas the failure of a method below arrives as the server's text alone.
  EXPECT_EQ(MessageOf([] { CreateOleObject("OrvTest.Refused"); }),
            "Cannot create an object of class 'OrvTest.Refused': class OrvTest.Refused refused by the test");
  Variant worker = CreateOleObject("OrvTest.Worker");
  EXPECT_EQ(MessageOf([&] { OleInvoke(worker, "Work", {OleArg::ByVal(Variant("plain"))}); }), "work failed");
  EXPECT_EQ(MessageOf([&] { OleInvoke(worker, "Work", {OleArg::ByVal(Variant("special"))}); }), "special work failed");
  worker.Clear();
  // Neither the refused creation nor the two failed calls may leave an object behind.
  EXPECT_EQ(recorder.Live(), 0);
}

TEST(Automation, UnknownMethodAndMissingObjectRaise) {
  Installation inst(NoDatabase());
  RegisterClass(inst, "OrvTest.Control", kRecorderLibrary);
  Variant control = CreateOleObject("OrvTest.Control");
  EXPECT_EQ(MessageOf([&] { OleInvoke(control, "NoSuchMethod"); }),
            "Method 'NoSuchMethod' not supported by automation object");
  EXPECT_EQ(MessageOf([&] { OleInvoke(control, "Log", {OleArg::ByVal(Variant("surplus"))}); }),
            "Method 'Log' takes 0 argument(s), 1 given");
  // Method names ignore letter case, as late binding does.
  EXPECT_EQ(OleInvoke(control, "lIvE").AsInteger(), 0);

  struct Case {
    const char* name;
    Variant holder;
  };
  // Three contents that are not objects must give the same message. The text case looks like a
  // class name, and the call must not create an object from it.
  const Case kCases[] = {{"empty", Variant()}, {"text", Variant("BrivoS.Class1")}, {"null", Variant::Null()}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(MessageOf([&] { OleInvoke(c.holder, "GetSysInfo"); }),
              "Cannot call method 'GetSysInfo': the variant holds no automation object");
  }
}

}  // namespace
}  // namespace orv::test
