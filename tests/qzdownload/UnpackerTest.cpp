// The unpacker refuses every archive that holds more than the expected files
// or a name that could leave the target folder, and replaces a file only as a
// whole.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <random>
#include <set>

#include "platform/TestFiles.h"
#include "platform/Text.h"
#include "services/qzdownload/SafeUnzip.h"
#include "support/ZipArchive.h"

namespace orv::test {
namespace {

namespace fs = std::filesystem;
using qzd::UnpackArchive;
using Kind = ZipEntry::Kind;

// A target folder holding the old plug-in, and the archive beside it.
class Unpacker : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(Target());
    dir_.Write("target/A.so", "old");
  }
  std::string Target() const { return dir_.File("target"); }
  std::string Zip() const { return dir_.File("A.so.zip"); }
  std::string Old() const { return ReadAll(dir_.File("target/A.so")); }
  // Every path under the scratch folder, relative to it.
  std::set<std::string> Tree() const {
    std::set<std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(dir_.Path()))
      out.insert(fs::relative(e.path(), dir_.Path()).string());
    return out;
  }
  ScratchDir dir_;
};

TEST_F(Unpacker, ExpectedFileReplacesTheOldOneAsAWhole) {
  WriteZip(Zip(), {{"a.so", "new"}});  // the share's lower-case name
  struct stat before {};
  ASSERT_EQ(::stat(dir_.File("target/A.so").c_str(), &before), 0);
#ifdef _WIN32
  // Windows replaces no file that a stream holds open without delete sharing
  // (a library the loader holds is moved aside): the old bytes are read first.
  std::string kept;
  {
    std::ifstream old(dir_.File("target/A.so"), std::ios::binary);
    kept.assign(std::istreambuf_iterator<char>(old), std::istreambuf_iterator<char>());
  }
  UnpackArchive(Zip(), Target() + "/", {"A.so"});
#else
  // A process that has the old library open keeps reading the old bytes.
  std::ifstream held(dir_.File("target/A.so"), std::ios::binary);
  UnpackArchive(Zip(), Target() + "/", {"A.so"});
#endif
  EXPECT_EQ(Old(), "new");  // written under the local spelling
  struct stat after {};
  ASSERT_EQ(::stat(dir_.File("target/A.so").c_str(), &after), 0);
#ifndef _WIN32
  EXPECT_NE(before.st_ino, after.st_ino);  // a new file, not the old one rewritten
  std::string kept((std::istreambuf_iterator<char>(held)), std::istreambuf_iterator<char>());
#endif
  EXPECT_EQ(kept, "old");
  EXPECT_EQ(Tree(), (std::set<std::string>{"A.so.zip", "target", "target/A.so"}));
}

TEST_F(Unpacker, NewFileAndAFolderWithoutTrailingSeparator) {
  fs::remove(dir_.File("target/A.so"));
  WriteZip(Zip(), {{"A.so", "new"}});
  UnpackArchive(Zip(), Target(), {"A.so"});
  EXPECT_EQ(Old(), "new");
}

TEST_F(Unpacker, RefusedArchivesLeaveTheFolderAsItWas) {
  struct Case {
    const char* name;
    std::vector<ZipEntry> entries;
    const char* reason;
  };
  const std::string big(200000, 'x');
  const Case kCases[] = {
      {"absolute", {{"/A.so", "new"}}, "absolute path"},
      {"absolute outside", {{"/tmp/A.so", "new"}}, "absolute path"},
      {"backslash", {{"sub\\A.so", "new"}}, "backslash"},
      {"backslash parent", {{"..\\A.so", "new"}}, "backslash"},
      {"drive letter", {{"C:A.so", "new"}}, "drive letter"},
      {"drive letter lower", {{"c:/A.so", "new"}}, "drive letter"},
      {"parent segment", {{"../A.so", "new"}}, "'..' segment"},
      {"inner parent segment", {{"x/../../A.so", "new"}}, "'..' segment"},
      {"trailing parent segment", {{"x/..", "new"}}, "'..' segment"},
      {"link", {{"A.so", "/etc/passwd", Kind::Link}}, "link"},
      {"folder", {{"A.so/", "", Kind::Folder}}, "folder"},
      {"other file", {{"B.so", "new"}}, "not an expected file"},
      {"extra file", {{"A.so", "new"}, {"README", "x"}}, "not an expected file"},
      {"file in a sub-folder", {{"sub/A.so", "new"}}, "not an expected file"},
      {"twice", {{"A.so", "new"}, {"a.so", big}}, "more than once"},
      {"empty archive", {}, "holds no files"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    if (c.entries.empty()) {
      // libzip writes no file for an archive without entries: the smallest
      // valid one is the end record alone.
      dir_.Write("A.so.zip", std::string("PK\x05\x06", 4) + std::string(18, '\0'));
    } else {
      WriteZip(Zip(), c.entries);
    }
    try {
      UnpackArchive(Zip(), Target() + "/", {"A.so"});
      ADD_FAILURE() << "not refused";
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << e.what();
    }
    EXPECT_TRUE(Old() == "old") << "replaced";
    EXPECT_EQ(Tree(), (std::set<std::string>{"A.so.zip", "target", "target/A.so"}));
  }
}

TEST_F(Unpacker, DamagedArchivesLeaveTheOldFile) {
  // Bytes that do not compress, so that the middle of the archive is entry data.
  std::string payload(100000, '\0');
  std::mt19937 rng(7);
  for (char& c : payload) c = static_cast<char>(rng());
  WriteZip(Zip(), {{"A.so", payload}});
  const std::string good = ReadAll(Zip());
  struct Case {
    const char* name;
    std::string bytes;
  };
  std::string flipped = good;
  flipped[flipped.size() / 2] ^= 0x55;
  const Case kCases[] = {
      {"truncated in the data", good.substr(0, good.size() / 2)},
      {"truncated end record", good.substr(0, good.size() - 5)},
      {"data changed", flipped},
      {"not a zip", "plain text"},
      {"empty file", ""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    dir_.Write("A.so.zip", c.bytes);
    dir_.Write("target/A.so", "old");
    EXPECT_THROW(UnpackArchive(Zip(), Target(), {"A.so"}), std::runtime_error);
    EXPECT_TRUE(Old() == "old") << "replaced";
    EXPECT_EQ(Tree(), (std::set<std::string>{"A.so.zip", "target", "target/A.so"}));
  }
  EXPECT_THROW(UnpackArchive(dir_.File("missing.zip"), Target(), {"A.so"}), std::runtime_error);
}

TEST_F(Unpacker, ListOfFilesMustAllBeThere) {
  WriteZip(Zip(), {{"A.so", "new a"}, {"B.so", "new b"}});
  EXPECT_THROW(UnpackArchive(Zip(), Target(), {"A.so", "B.so", "C.so"}), std::runtime_error);
  EXPECT_EQ(Old(), "old");
  UnpackArchive(Zip(), Target(), {"A.so", "B.so"});
  EXPECT_EQ(Old(), "new a");
  EXPECT_EQ(ReadAll(dir_.File("target/B.so")), "new b");
  EXPECT_EQ(qzd::ListArchive(Zip()), (std::vector<std::string>{"A.so", "B.so"}));
}

TEST_F(Unpacker, NamesStoredInTheSystemCodePage) {
  // "报表.so" in code page 936, stored raw without the UTF-8 flag, and as UTF-8.
  const std::string gb = Utf8ToAnsi("\xE6\x8A\xA5\xE8\xA1\xA8.so", 936);
  for (bool raw : {true, false}) {
    SCOPED_TRACE(raw ? "raw" : "utf-8");
    WriteZip(dir_.File(gb + ".zip"), {{raw ? gb : AnsiToUtf8(gb, 936), "cp936", Kind::File, raw}});
    UnpackArchive(dir_.File(gb + ".zip"), Target(), {gb});
    EXPECT_EQ(ReadAll(dir_.File("target/" + gb)), "cp936");
  }
}

TEST(UnpackerNames, ArchiveNamedAfterItsFile) {
  EXPECT_EQ(qzd::ExpectedNameOfArchive("/tmp/KPVX42S.so.zip"), "KPVX42S.so");
  EXPECT_EQ(qzd::ExpectedNameOfArchive("X.ZIP"), "X");
  for (const char* bad : {"/tmp/x.so", "/tmp/.zip", "zip"}) {
    SCOPED_TRACE(bad);
    EXPECT_THROW(qzd::ExpectedNameOfArchive(bad), std::runtime_error);
  }
  EXPECT_EQ(qzd::UnsafeEntryReason("A.so"), "");
  EXPECT_EQ(qzd::UnsafeEntryReason("a..b.so"), "");  // dots inside a name are no segment
}

// Malformed archives, made by mutating good ones at random (fixed seed): the
// unpacker never crashes, never writes outside the target folder, never leaves
// a temporary file, and the plug-in is either the old or the archive's file.
TEST(UnpackerFuzz, MalformedArchivesNeverEscapeTheTarget) {
  ScratchDir dir;
  const std::string target = dir.File("sandbox/target");
  fs::create_directories(target);
  const std::string zip = dir.File("sandbox/A.so.zip");
  const std::string payload(3000, 'n');
  const std::vector<std::string> seeds = {
      ZipBytes({{"A.so", payload}}),
      ZipBytes({{"A.so", "tiny"}}),
      ZipBytes({{"../A.so", payload}}),
      ZipBytes({{"A.so", payload}, {"/etc/A.so", "x"}}),
      ZipBytes({{"A.so", "/etc/passwd", Kind::Link}}),
  };
  std::mt19937 rng(20261222);
  int unpacked = 0;
  for (int round = 0; round < 3000; ++round) {
    std::string bytes = seeds[rng() % seeds.size()];
    const int edits = 1 + static_cast<int>(rng() % 8);
    for (int e = 0; e < edits && !bytes.empty(); ++e) {
      const size_t at = rng() % bytes.size();
      switch (rng() % 4) {
        case 0: bytes[at] = static_cast<char>(rng()); break;
        case 1: bytes.resize(at); break;
        case 2: bytes.insert(at, 1, static_cast<char>(rng())); break;
        default: bytes[at] ^= static_cast<char>(1u << (rng() % 8)); break;
      }
    }
    {
      std::ofstream out(zip, std::ios::binary | std::ios::trunc);
      out << bytes;
    }
    {
      std::ofstream old(target + "/A.so", std::ios::binary | std::ios::trunc);
      old << "old";
    }
    try {
      UnpackArchive(zip, target, {"A.so"});
      ++unpacked;
    } catch (const std::runtime_error&) {
    }
    std::set<std::string> tree;
    for (const auto& e : fs::recursive_directory_iterator(dir.Path()))
      tree.insert(fs::relative(e.path(), dir.Path()).string());
    ASSERT_EQ(tree, (std::set<std::string>{"sandbox", "sandbox/A.so.zip", "sandbox/target", "sandbox/target/A.so"}))
        << "round " << round;
    const std::string now = ReadAll(target + "/A.so");
    ASSERT_TRUE(now == "old" || now == payload || now == "tiny") << "round " << round;
  }
  EXPECT_LT(unpacked, 3000);  // most mutations break the archive
}

}  // namespace
}  // namespace orv::test
