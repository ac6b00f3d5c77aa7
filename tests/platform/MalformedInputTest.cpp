// Random garbage in front of a good section: both readers must get through it
// without crashing and still read what follows it.
#include <gtest/gtest.h>

#include <random>

#include "orvane/platform/ProfileFile.h"
#include "orvane/platform/Registry.h"
#include "tests/platform/TestFiles.h"

namespace orv {
namespace {

// Garbage made of the pieces that confuse line parsers, mixed with random bytes.
std::string Garbage(std::mt19937& rng) {
  // Holds 19 entries, indexes 0 to 18. Adding one means raising the upper bound of pick and the
  // number compared with p below, or the new entry displaces the NUL case.
  static const char* const kPieces[] = {"[",
                                        "]",
                                        "\"",
                                        "\\",
                                        "=",
                                        "@",
                                        "\n",
                                        "\r",
                                        "\r\n",
                                        ";",
                                        "dword:",
                                        "hex:",
                                        "[HKEY_LOCAL_MACHINE\\",
                                        "\"x\"=",
                                        "\\\n",
                                        " ",
                                        "\t",
                                        "\xff\xfe",
                                        "\xEF\xBB\xBF"};
  // The count may be 0, so a round can also run with no garbage at all.
  std::uniform_int_distribution<int> count(0, 400), pick(0, 19), byte(0, 255), mode(0, 3);
  std::string out;
  for (int i = count(rng); i > 0; --i) {
    // One step in four adds a random byte, the others a piece. Index 19 stands for a NUL byte,
    // added as a char because appending it as a C string would add nothing.
    if (mode(rng) == 0)
      out += static_cast<char>(byte(rng));
    else if (int p = pick(rng); p == 19)
      out += '\0';
    else
      out += kPieces[p];
  }
  return out;
}

TEST(MalformedInputTest, RegistryRecoversAtTheNextGoodSection) {
  test::ScratchDir dir;
  // The fixed seed repeats the same rounds on every run with the same standard library, so the
  // traced round number is enough to find a failing input.
  std::mt19937 rng(20040305);
  for (int round = 0; round < 200; ++round) {
    SCOPED_TRACE(round);
    // The signature stays in front so that the garbage is read as registry content. Garbage can
    // end in a backslash, which makes the added newline look like a continued line; the section
    // after it must still be recognised.
    std::string file =
        dir.Write("fuzz" + std::to_string(round) + ".reg",
                  "REGEDIT4\n" + Garbage(rng) + "\n[HKEY_LOCAL_MACHINE\\Software\\Good]\n\"Value\"=\"ok\"\n");
    test::ScopedEnv env("ORVANE_REGISTRY", file);
    EXPECT_EQ(ReadRegistryString(RegistryRoot::LocalMachine, "Software\\Good", "Value"), "ok");
  }
}

TEST(MalformedInputTest, ProfileRecoversAtTheNextGoodSection) {
  test::ScratchDir dir;
  std::mt19937 rng(19111010);
  for (int round = 0; round < 200; ++round) {
    SCOPED_TRACE(round);
    std::string file = dir.Write("fuzz.ini", Garbage(rng) + "\n[Good Section]\nKey = ok\n");
    // The reader is built anew after each write, since every round reuses the same file name.
    TProfileFile ini(file);
    EXPECT_EQ(ini.ReadString("Good Section", "Key", "missing"), "ok");
  }
}

}  // namespace
}  // namespace orv
