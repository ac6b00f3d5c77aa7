/*
 * Writes small registry export files into a scratch folder, points the ORVANE_REGISTRY variable at
 * them and checks what key objects and the free lookup functions then return. A file must be in
 * place, and the variable set, before the lookup that should see it. The tests cover value types,
 * the spelling of key paths, damaged lines, encodings and line endings. They also cover when the
 * file is read again, and what an already opened key keeps. The variable belongs to the whole
 * process, so it is set through scoped objects that put the old value back.
 */
#include "orvane/platform/Registry.h"

#include <gtest/gtest.h>

#include "tests/platform/TestFiles.h"

namespace orv {
namespace {

const char* const kOrvane = "Software\\QZR\\Orvane";

class RegistryTest : public ::testing::Test {
 protected:
  // Writes the registry file and points ORVANE_REGISTRY at it.
  void UseRegistry(const std::string& content, const std::string& name = "registry.reg") {
    path_ = dir_.Write(name, content);
    env_.reset();  // restore before saving again, so the outermost value comes back at the end
    // If the old object were still alive here, the new one would be built first and the old
    // destructor would then put the outer value back over the new path.
    env_ = std::make_unique<test::ScopedEnv>("ORVANE_REGISTRY", path_);
  }
  test::ScratchDir dir_;
  std::string path_;
  // Declared after dir_ and therefore destroyed before it: the variable has its old value again by
  // the time the folder is removed.
  std::unique_ptr<test::ScopedEnv> env_;
};

TEST_F(RegistryTest, ReadsStringsDwordsAndDefaults) {
  UseRegistry(
      "Windows Registry Editor Version 5.00\r\n"
      "\r\n"
      "[HKEY_LOCAL_MACHINE\\Software\\QZR\\Orvane]\r\n"
      "\"ServerPath\"=\"D:\\\\Orvane\\\\Server\"\r\n"
      "\"Quoted\"=\"say \\\"hi\\\"\"\r\n"
      "\"Count\"=dword:0000001f\r\n"
      "@=\"the default\"\r\n"
      "\"Empty\"=\"\"\r\n"
      "\"Binary\"=hex:01,02,\\\r\n"
      "  03,04\r\n"
      "\"After\"=\"still read\"\r\n");
  TRegistryKey key;
  ASSERT_TRUE(key.Open(RegistryRoot::LocalMachine, kOrvane));
  struct Case {
    const char* name;
    bool found;
    const char* value;
  };
  // Count is stored as hexadecimal 1f and read as decimal text, 1 * 16 + 15 = 31. The empty name
  // stands for the "@" line. Binary is not readable as a string, but its continued second line
  // must be consumed so that After is still found.
  const Case kCases[] = {
      {"ServerPath", true, "D:\\Orvane\\Server"},
      {"serverpath", true, "D:\\Orvane\\Server"},
      {"Quoted", true, "say \"hi\""},
      {"Count", true, "31"},
      {"", true, "the default"},
      {"Empty", true, ""},
      {"Binary", false, ""},
      {"After", true, "still read"},
      {"Missing", false, ""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // Starting from junk shows that a failed read also empties the output; the value is compared
    // in the not-found cases too.
    AnsiString value = "junk";
    EXPECT_EQ(key.ReadString(c.name, value), c.found);
    EXPECT_EQ(value, c.value);
  }
  EXPECT_EQ(key.ReadDword("COUNT"), 31u);
  // A string value gives no number here, neither zero nor an exception.
  EXPECT_FALSE(key.ReadDword("ServerPath").has_value());
  key.Close();
  EXPECT_FALSE(key.IsOpen());
  EXPECT_EQ(key.ReadString("ServerPath"), "");
}

TEST_F(RegistryTest, KeyPathsIgnoreCaseAndParentsExist) {
  // The file names only the deepest keys, in mixed case, and uses the short root HKCR for one of
  // them.
  UseRegistry(
      "REGEDIT4\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\qzr\\ORVANE]\n\"A\"=\"1\"\n[HKCR\\My.Prog\\InprocServer32]\n@=\"lib."
      "so\"\n");
  struct Case {
    RegistryRoot root;
    const char* path;
    bool exists;
  };
  // Leading, doubled and trailing backslashes make no difference. Software\QZR has no header of
  // its own and exists only as the parent of a listed key. The same path under another root does
  // not exist.
  const Case kCases[] = {
      {RegistryRoot::LocalMachine, "software\\QZR\\Orvane", true},
      {RegistryRoot::LocalMachine, "\\Software\\\\QZR\\Orvane\\", true},
      {RegistryRoot::LocalMachine, "Software\\QZR", true},
      {RegistryRoot::LocalMachine, "Software\\QZR\\Orvane\\Sub", false},
      {RegistryRoot::CurrentUser, kOrvane, false},
      {RegistryRoot::ClassesRoot, "my.prog\\InprocServer32", true},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(RegistryKeyExists(c.root, c.path), c.exists);
  }
  EXPECT_EQ(ReadRegistryString(RegistryRoot::ClassesRoot, "My.Prog\\InprocServer32", ""), "lib.so");
}

TEST_F(RegistryTest, MissingFileIsAnEmptyRegistry) {
  // Sets the variable directly, since UseRegistry would create the file whose absence is tested.
  test::ScopedEnv env("ORVANE_REGISTRY", dir_.File("nothing-here.reg"));
  EXPECT_FALSE(RegistryKeyExists(RegistryRoot::LocalMachine, kOrvane));
  EXPECT_EQ(ReadRegistryString(RegistryRoot::LocalMachine, kOrvane, "ServerPath"), "");
}

TEST_F(RegistryTest, FileIsReadAgainWhenPathOrContentChanges) {
  UseRegistry("REGEDIT4\n[HKEY_LOCAL_MACHINE\\Software\\QZR\\Orvane]\n\"V\"=\"first\"\n", "a.reg");
  EXPECT_EQ(ReadRegistryString(RegistryRoot::LocalMachine, kOrvane, "V"), "first");
  UseRegistry("REGEDIT4\n[HKEY_LOCAL_MACHINE\\Software\\QZR\\Orvane]\n\"V\"=\"second\"\n", "b.reg");
  EXPECT_EQ(ReadRegistryString(RegistryRoot::LocalMachine, kOrvane, "V"), "second");
  // Same path, new content of another length.
  UseRegistry("REGEDIT4\n[HKEY_LOCAL_MACHINE\\Software\\QZR\\Orvane]\n\"V\"=\"3rd value\"\n", "b.reg");
  EXPECT_EQ(ReadRegistryString(RegistryRoot::LocalMachine, kOrvane, "V"), "3rd value");
}

TEST_F(RegistryTest, MalformedInputIsReadAsFarAsItMakesSense) {
  // Two MiB, used once as a quoted value and once as a bare line, so that long lines are covered
  // in both places.
  std::string huge(2 * 1024 * 1024, 'x');
  // Good is opened twice, and values from both sections must end up in one key. The header without
  // its bracket and the unknown root must each end the section before them, or Lost and Lost2
  // would land in Good. Bin ends in a continuation mark directly before a header, which must still
  // count as a header. The zero byte is added as a std::string because a plain literal would be
  // cut off there.
  UseRegistry(std::string("REGEDIT4\n") +
              "[HKEY_LOCAL_MACHINE\\Software\\Good]\n"
              "\"Before\"=\"ok\"\n"
              "\"Unclosed=\"value\n"
              "\"NoValue\"\n"
              "\"BadDword\"=dword:xyz\n"
              "garbage line\n" +
              "\"Stray\"=\"a\xff\x01" + std::string(1, '\0') + "b\"\n" + "\"Huge\"=\"" + huge + "\"\n" + huge +
              "\n"
              "[HKEY_LOCAL_MACHINE\\Software\\Broken\n"
              "\"Lost\"=\"must not land in Good\"\n"
              "[NOT_A_ROOT\\Software\\X]\n"
              "\"Lost2\"=\"nowhere\"\n"
              "\"Bin\"=hex:01,02,\\\n"
              "[HKEY_LOCAL_MACHINE\\Software\\Good]\n"
              "\"After\"=\"ok too\"\n"
              "\"Tail\"=\"no newline at end");
  TRegistryKey key;
  ASSERT_TRUE(key.Open(RegistryRoot::LocalMachine, "Software\\Good"));
  EXPECT_EQ(key.ReadString("Before"), "ok");
  EXPECT_EQ(key.ReadString("After"), "ok too");
  // The length 3 is given explicitly, and the zero byte is added separately: five bytes in all
  // must come back unchanged.
  EXPECT_EQ(key.ReadString("Stray"), std::string("a\xff\x01", 3) + std::string(1, '\0') + "b");
  EXPECT_EQ(key.ReadString("Huge").size(), huge.size());
  for (const char* name : {"Unclosed", "NoValue", "BadDword", "Lost", "Lost2", "Tail"}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(key.ValueExists(name));
  }
  EXPECT_FALSE(RegistryKeyExists(RegistryRoot::LocalMachine, "Software\\Broken"));
}

TEST_F(RegistryTest, Utf16FileWithByteOrderMark) {
  std::string text =
      "Windows Registry Editor Version 5.00\r\n[HKEY_LOCAL_MACHINE\\Software\\U]\r\n\"P\"=\"/opt/x\"\r\n";
  // FF FE marks little-endian UTF-16. The text is plain ASCII, so a zero byte after each character
  // is the whole conversion: "P" becomes 50 00.
  std::string utf16 = "\xff\xfe";
  for (char c : text) {
    utf16 += c;
    utf16 += '\0';
  }
  UseRegistry(utf16);
  EXPECT_EQ(ReadRegistryString(RegistryRoot::LocalMachine, "Software\\U", "P"), "/opt/x");
}

TEST_F(RegistryTest, AnyLineEnding) {
  const char* const kEndings[] = {"\n", "\r\n", "\r"};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    std::string e(kEndings[i]);
    UseRegistry("REGEDIT4" + e + "[HKEY_LOCAL_MACHINE\\Software\\E]" + e + "\"A\"=\"1\"" + e + "\"B\"=\"2\"" + e,
                "eol" + std::to_string(i) + ".reg");
    EXPECT_EQ(ReadRegistryString(RegistryRoot::LocalMachine, "Software\\E", "A"), "1");
    EXPECT_EQ(ReadRegistryString(RegistryRoot::LocalMachine, "Software\\E", "B"), "2");
  }
}

TEST_F(RegistryTest, OpenedKeyKeepsItsSnapshot) {
  UseRegistry("REGEDIT4\n[HKEY_LOCAL_MACHINE\\Software\\S]\n\"V\"=\"old\"\n", "s.reg");
  TRegistryKey key;
  ASSERT_TRUE(key.Open(RegistryRoot::LocalMachine, "Software\\S"));
  // The new file lacks the key, yet the open key still answers from the old content, while a fresh
  // lookup sees the new file.
  UseRegistry("REGEDIT4\n", "t.reg");
  EXPECT_EQ(key.ReadString("V"), "old");
  EXPECT_FALSE(RegistryKeyExists(RegistryRoot::LocalMachine, "Software\\S"));
}

}  // namespace
}  // namespace orv
