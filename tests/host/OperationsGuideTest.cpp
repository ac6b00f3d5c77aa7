// The operator's guide as a newcomer follows it: its marked code blocks (a
// file's content after "<!-- file: PATH -->", commands after "<!-- run: NAME
// -->") are taken from docs/operations.md itself, its paths moved into a
// folder of the test and the build, and run in order. If the guide drifts
// from the program, this fails.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/host/HostTestSupport.h"
#include "tests/support/Installation.h"

namespace orv::test {
namespace {

struct Block {
  std::string kind;  // "file" or "run"
  std::string name;  // the path, or the run's name
  std::string text;
};

// Every marked block in order: the indented lines after the marker, blank
// lines inside kept, the four blanks of indentation removed.
std::vector<Block> MarkedBlocks(const std::string& guide) {
  std::vector<Block> blocks;
  std::istringstream in(guide);
  std::string line;
  Block* open = nullptr;
  std::string pendingBlank;
  while (std::getline(in, line)) {
    if (line.rfind("<!-- ", 0) == 0 && line.size() > 9 && line.compare(line.size() - 4, 4, " -->") == 0) {
      const std::string inner = line.substr(5, line.size() - 9);
      const size_t colon = inner.find(": ");
      if (colon != std::string::npos) {
        blocks.push_back({inner.substr(0, colon), inner.substr(colon + 2), ""});
        open = &blocks.back();
        pendingBlank.clear();
        continue;
      }
    }
    if (!open) continue;
    if (line.empty()) {
      if (!open->text.empty()) pendingBlank += "\n";
      continue;
    }
    if (line.rfind("    ", 0) != 0) {
      open = nullptr;
      continue;
    }
    open->text += pendingBlank + line.substr(4) + "\n";
    pendingBlank.clear();
  }
  return blocks;
}

std::string Replaced(std::string text, const std::vector<std::pair<std::string, std::string>>& moves) {
  for (const auto& [from, to] : moves)
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
      text.replace(at, from.size(), to);
  return text;
}

TEST(OperationsGuide, ACompanySetUpFromTheGuidesOwnBlocksPostsItsReceipts) {
  ASSERT_TRUE(fs::exists(BatchhostPath())) << BatchhostPath().string();
  const fs::path guideFile = Installation::SchemaFile().parent_path().parent_path() / "docs" / "operations.md";
  const std::string guide = ReadText(guideFile);
  ASSERT_FALSE(guide.empty()) << guideFile;
  const std::vector<Block> blocks = MarkedBlocks(guide);

  char pattern[] = "/tmp/orv-guide-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const fs::path root = pattern;
  // Longest first: the schema's installed path before the installation folder.
  const std::vector<std::pair<std::string, std::string>> moves = {
      {"/opt/orvane/share/orvane/schema/company.sql", Installation::SchemaFile().string()},
      {"/opt/orvane", BuildDir().string()},
      {"/srv/orvane", (root / "srv").string()},
      {"/var/log/orvane", (root / "log").string()},
      {"/etc/orvane", (root / "etc").string()},
  };

  std::map<std::string, int> seen;
  for (const Block& b : blocks) {
    SCOPED_TRACE(b.kind + ": " + b.name);
    ++seen[b.kind + ":" + b.name];
    const std::string text = Replaced(b.text, moves);
    if (b.kind == "file") {
      const fs::path file = Replaced(b.name, moves);
      fs::create_directories(file.parent_path());
      std::ofstream(file, std::ios::binary) << text;
    } else if (b.kind == "run") {
      const std::string script = root / ("step-" + b.name + ".sh");
      std::ofstream(script) << "set -e\n" << text;
      FILE* pipe = popen(("/bin/sh " + Quote(script) + " 2>&1").c_str(), "r");
      ASSERT_NE(pipe, nullptr);
      std::string output;
      char buf[4096];
      size_t n;
      while ((n = fread(buf, 1, sizeof buf, pipe)) > 0) output.append(buf, n);
      const int status = pclose(pipe);
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << text << "\n" << output;
    } else {
      ADD_FAILURE() << "unknown marker kind " << b.kind;
    }
  }
  // The steps this test depends on are all in the guide.
  for (const char* needed :
       {"file:/etc/orvane/registry.reg", "file:/srv/orvane/OrvaneS.ini", "file:/srv/orvane/BrivoS.ini",
        "file:/srv/orvane/c01-master.sql", "run:setup", "run:check", "run:preview", "run:first"})
    EXPECT_EQ(seen[needed], 1) << needed;

  // The guide's two receipts became two dated, balanced vouchers.
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open_v2((root / "srv" / "data" / "C01.db").c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  auto count = [&](const char* sql) {
    sqlite3_stmt* stmt = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    long long v = -1;
    if (sqlite3_step(stmt) == SQLITE_ROW) v = sqlite3_column_int64(stmt, 0);
    sqlite3_finalize(stmt);
    return v;
  };
  EXPECT_EQ(count("SELECT COUNT(*) FROM MOCTK WHERE TK025='Y'"), 2);
  EXPECT_EQ(count("SELECT COUNT(*) FROM AJSTA"), 2);
  EXPECT_EQ(count("SELECT COUNT(*) FROM AJSTA WHERE TA006 IS NULL OR TA006=''"), 0);
  EXPECT_EQ(count("SELECT COUNT(*) FROM AJSTB WHERE TB012 IS NOT NULL AND TB012<>''"), 0);  // every account known
  EXPECT_EQ(count("SELECT COUNT(*) FROM AJSTA WHERE ABS((SELECT TOTAL(TB007*TB004) FROM AJSTB WHERE "
                  "TB001=TA001 AND TB002=TA002)) > 0.000001"),
            0);
  sqlite3_close(db);
  fs::remove_all(root);
}

}  // namespace
}  // namespace orv::test
