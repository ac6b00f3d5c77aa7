// The unpacker refuses every archive that holds more than the expected files
// or a name that could leave the target folder, and replaces a file only as a
// whole.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <random>
#include <set>

#include "orvane/platform/Text.h"
#include "services/qzdownload/SafeUnzip.h"
#include "tests/platform/TestFiles.h"
#include "tests/support/ZipArchive.h"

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
      out.insert(fs::relative(e.path(), dir_.Path()).generic_string());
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

// A set of files is replaced whole or not at all.
TEST_F(Unpacker, SeveralFilesAllOrNone) {
  dir_.Write("target/B.so", "old b");
  std::string payload(50000, '\0');
  std::mt19937 rng(3);
  for (char& c : payload) c = static_cast<char>(rng());
  WriteZip(Zip(), {{"A.so", "new a"}, {"B.so", payload}});
  // The second entry damaged (its data changed; the CRC no longer matches).
  std::string bytes = ReadAll(Zip());
  const size_t at = bytes.find(payload.substr(0, 64));
  ASSERT_NE(at, std::string::npos);  // stored uncompressed: random bytes do not shrink
  bytes[at + 30000] ^= 0x5A;
  dir_.Write("A.so.zip", bytes);
  EXPECT_THROW(UnpackArchive(Zip(), Target(), {"A.so", "B.so"}), std::runtime_error);
  EXPECT_EQ(Old(), "old");
  EXPECT_EQ(ReadAll(dir_.File("target/B.so")), "old b");
  EXPECT_EQ(Tree(), (std::set<std::string>{"A.so.zip", "target", "target/A.so", "target/B.so"}));

  // Both entries sound, but the second cannot take its place (a folder
  // stands there): the first gets its old file back.
  WriteZip(Zip(), {{"A.so", "new a"}, {"C.so", "new c"}});
  fs::create_directories(dir_.File("target/C.so"));
  EXPECT_THROW(UnpackArchive(Zip(), Target(), {"A.so", "C.so"}), std::runtime_error);
  EXPECT_EQ(Old(), "old");
  EXPECT_EQ(Tree(), (std::set<std::string>{"A.so.zip", "target", "target/A.so", "target/B.so", "target/C.so"}));
  // ... and a first file that was new is taken away again.
  fs::remove(dir_.File("target/A.so"));
  EXPECT_THROW(UnpackArchive(Zip(), Target(), {"A.so", "C.so"}), std::runtime_error);
  EXPECT_FALSE(fs::exists(dir_.File("target/A.so")));
  EXPECT_EQ(Tree(), (std::set<std::string>{"A.so.zip", "target", "target/B.so", "target/C.so"}));
}

TEST_F(Unpacker, ReplacedFilesKeepTheirMode) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows files have no POSIX mode";
#endif
  const mode_t mask = ::umask(022);
  ::umask(mask);
  WriteZip(Zip(), {{"A.so", "new a"}, {"B.so", "new b"}, {"C.so", "new c"}});
  dir_.Write("target/B.so", "old b");
  ASSERT_EQ(::chmod(dir_.File("target/A.so").c_str(), 0750), 0);
  ASSERT_EQ(::chmod(dir_.File("target/B.so").c_str(), 0604), 0);
  UnpackArchive(Zip(), Target(), {"A.so", "B.so", "C.so"});
  auto mode = [&](const char* name) {
    struct stat st {};
    EXPECT_EQ(::stat(dir_.File(std::string("target/") + name).c_str(), &st), 0);
    return st.st_mode & 07777;
  };
  EXPECT_EQ(mode("A.so"), 0750u);
  EXPECT_EQ(mode("B.so"), 0604u);
  EXPECT_EQ(mode("C.so"), 0644u & ~mask);  // a new file
  EXPECT_EQ(ReadAll(dir_.File("target/C.so")), "new c");
  // The single-file path too.
  WriteZip(Zip(), {{"A.so", "newer a"}});
  UnpackArchive(Zip(), Target(), {"A.so"});
  EXPECT_EQ(mode("A.so"), 0750u);
}

// A zip written byte by byte: one stored entry per name, with the name
// fields exactly as given and, when set, a Unicode path extra field (0x7075)
// in the central and local headers, which libzip reports in place of the
// stored name.
struct HandEntry {
  std::string stored;
  std::string unicodePath;  // empty: none
  std::string content;
};

uint32_t Crc32(const std::string& bytes) {
  uint32_t crc = 0xFFFFFFFFu;
  for (unsigned char c : bytes) {
    crc ^= c;
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

std::string HandZip(const std::vector<HandEntry>& entries) {
  auto u16 = [](std::string& out, uint32_t v) {
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>(v >> 8 & 0xFF);
  };
  auto u32 = [&](std::string& out, uint32_t v) {
    u16(out, v & 0xFFFF);
    u16(out, v >> 16);
  };
  std::string body, directory;
  for (const HandEntry& e : entries) {
    std::string extra;
    if (!e.unicodePath.empty()) {
      u16(extra, 0x7075);
      u16(extra, static_cast<uint32_t>(5 + e.unicodePath.size()));
      extra += '\x01';
      u32(extra, Crc32(e.stored));
      extra += e.unicodePath;
    }
    const uint32_t offset = static_cast<uint32_t>(body.size());
    const uint32_t crc = Crc32(e.content);
    const uint32_t size = static_cast<uint32_t>(e.content.size());
    u32(body, 0x04034b50);
    for (uint32_t v : {20u, 0u, 0u, 0u, 0x21u}) u16(body, v);  // version, flags, stored, time, date
    for (uint32_t v : {crc, size, size}) u32(body, v);
    u16(body, static_cast<uint32_t>(e.stored.size()));
    u16(body, static_cast<uint32_t>(extra.size()));
    body += e.stored + extra + e.content;
    u32(directory, 0x02014b50);
    for (uint32_t v : {20u, 20u, 0u, 0u, 0u, 0x21u}) u16(directory, v);  // versions, flags, stored, time, date
    for (uint32_t v : {crc, size, size}) u32(directory, v);
    u16(directory, static_cast<uint32_t>(e.stored.size()));
    u16(directory, static_cast<uint32_t>(extra.size()));
    for (uint32_t v : {0u, 0u, 0u}) u16(directory, v);  // comment, disk, internal attributes
    u32(directory, 0);                                  // external attributes
    u32(directory, offset);
    directory += e.stored + extra;
  }
  std::string end;
  u32(end, 0x06054b50);
  u16(end, 0);  // this disk
  u16(end, 0);  // the directory's disk
  u16(end, static_cast<uint32_t>(entries.size()));
  u16(end, static_cast<uint32_t>(entries.size()));
  u32(end, static_cast<uint32_t>(directory.size()));
  u32(end, static_cast<uint32_t>(body.size()));
  u16(end, 0);  // comment
  return body + directory + end;
}

TEST_F(Unpacker, StoredAndDecodedNamesBothPassTheRules) {
  // The fixture itself: a sound hand-made archive unpacks.
  dir_.Write("A.so.zip", HandZip({{"A.so", "", "hand made"}}));
  UnpackArchive(Zip(), Target(), {"A.so"});
  EXPECT_EQ(Old(), "hand made");
  dir_.Write("target/A.so", "old");
  // "\xB3\x5C" is one character in code page 936 whose second byte is "\".
  const std::string trail = "\xB3\x5C.so";
  struct Case {
    const char* name;
    HandEntry entry;
    const char* reason;
  };
  const Case kCases[] = {
      {"unsafe stored name behind a harmless Unicode path", {"../evil.so", "A.so", "evil"}, "'..' segment"},
      {"absolute stored name behind a Unicode path", {"/tmp/A.so", "A.so", "evil"}, "absolute path"},
      {"backslash stored behind a Unicode path", {"..\\A.so", "A.so", "evil"}, "backslash"},
      {"unsafe Unicode path behind a harmless stored name", {"A.so", "../A.so", "evil"}, "'..' segment"},
      {"trail byte that is a backslash", {trail, "", "evil"}, "backslash"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    dir_.Write("A.so.zip", HandZip({c.entry}));
    try {
      UnpackArchive(Zip(), Target() + "/", {"A.so"});
      ADD_FAILURE() << "not refused";
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << e.what();
    }
    EXPECT_TRUE(Old() == "old") << "replaced";
    EXPECT_EQ(Tree(), (std::set<std::string>{"A.so.zip", "target", "target/A.so"}));
  }
  // Expected under its own name, the trail-byte name is still refused.
  dir_.Write(trail + ".zip", HandZip({{trail, "", "evil"}}));
  EXPECT_THROW(UnpackArchive(dir_.File(trail + ".zip"), Target(), {trail}), std::runtime_error);
  EXPECT_FALSE(fs::exists(dir_.File("target/" + trail)));
}

TEST_F(Unpacker, ArchivesLargerThanTheCapAreNotOpened) {
  WriteZip(Zip(), {{"A.so", "new"}});
  const uintmax_t own = fs::file_size(Zip());
  // Grown past the cap by a sparse tail: refused by its size alone, also a
  // size whose low 32 bits are the archive's own.
  for (const uintmax_t size : {uintmax_t{qzd::kMaxArchiveSize} + 1, (uintmax_t{1} << 32) + own}) {
    SCOPED_TRACE(size);
    if (const auto why = GrowWithoutWriting(Zip(), size)) GTEST_SKIP() << *why;
    try {
      UnpackArchive(Zip(), Target(), {"A.so"});
      ADD_FAILURE() << "not refused";
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find("larger than any plug-in archive"), std::string::npos) << e.what();
    }
    EXPECT_EQ(Old(), "old");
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
      tree.insert(fs::relative(e.path(), dir.Path()).generic_string());
    ASSERT_EQ(tree, (std::set<std::string>{"sandbox", "sandbox/A.so.zip", "sandbox/target", "sandbox/target/A.so"}))
        << "round " << round;
    const std::string now = ReadAll(target + "/A.so");
    ASSERT_TRUE(now == "old" || now == payload || now == "tiny") << "round " << round;
  }
  EXPECT_LT(unpacked, 3000);  // most mutations break the archive
}

}  // namespace
}  // namespace orv::test
