#include "config/PasswordCodec.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

#include "orvane/config/OrvaneINI.h"
#include "orvane/diagnostics/ErrorReport.h"
#include "orvane/platform/HostFolder.h"
#include "orvane/platform/Paths.h"

namespace orv {
namespace {

TEST(PasswordCodecTest, EveryByteSurvivesTheRoundTrip) {
  std::string all;
  for (int b = 0; b < 256; ++b) {
    all += static_cast<char>(b);
    // Holding for 256 values, this makes the scrambling one-to-one, so no two bytes share a stored
    // form.
    EXPECT_EQ(UnscrambleByte(ScrambleByte(static_cast<uint8_t>(b))), b);
  }
  std::string stored = EncodeStoredPassword(all);
  // Two hex digits per byte: 256 bytes become 512 characters.
  EXPECT_EQ(stored.size(), 512u);
  EXPECT_EQ(stored.find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_EQ(DecodeStoredPassword(stored), all);
  // Double-byte passwords (GB bytes) too.
  EXPECT_EQ(DecodeSQLSa(EncodeSQLSa("\xD6\xD0\xCE\xC4pw")), "\xD6\xD0\xCE\xC4pw");
}

TEST(PasswordCodecTest, StoredFormIsNotThePasswordInHex) {
  const std::string password = "secret";
  std::string plainHex;
  char buf[3];
  for (char c : password) {
    std::snprintf(buf, sizeof buf, "%02x", static_cast<unsigned char>(c));
    plainHex += buf;
  }
  EXPECT_NE(EncodeSQLSa(password), plainHex);
  EXPECT_EQ(EncodeSQLSa(""), EncodeStoredPassword(kEmptyPasswordMarker));
  EXPECT_EQ(DecodeSQLSa(EncodeSQLSa("")), "");
  // A password that happens to equal the marker cannot be told from the empty one.
  EXPECT_EQ(DecodeSQLSa(EncodeSQLSa(kEmptyPasswordMarker)), "");
}

TEST(PasswordCodecTest, ErrorNeverQuotesTheStoredText) {
  std::string stored = EncodeStoredPassword("hunter2");
  // Index 4 is the first digit of the third byte, and 'g' is no hex digit. The first four digits
  // stay intact, so the message can be searched for them.
  stored[4] = 'g';
  try {
    DecodeStoredPassword(stored);
    FAIL() << "no error";
  } catch (const EConvertError& e) {
    std::string message = e.what();
    EXPECT_EQ(message.find(stored.substr(0, 4)), std::string::npos) << message;
    EXPECT_EQ(message.find("hun"), std::string::npos) << message;
  }
}

// The command prints what the profile must store; the readers decode it back.
TEST(PasswordCodecTest, EncodeCommandMatchesTheDecoder) {
  // The command is built beside the test executables.
  std::string tool = HostFolder() + "/orvane-encode-password";
  ASSERT_TRUE(FileExists(tool)) << tool;
  struct Case {
    const char* how;
    std::string command;
    std::string password;
  };
  const Case kCases[] = {
      {"argument", "'" + tool + "' 'pa ss;word'", "pa ss;word"},
      {"standard input", "printf 'from stdin\\n' | '" + tool + "'", "from stdin"},
      {"empty on standard input", "printf '' | '" + tool + "' -", ""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.how);
    std::FILE* pipe = ::popen(c.command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    char line[1024] = {0};
    ASSERT_NE(std::fgets(line, sizeof line, pipe), nullptr);
    EXPECT_EQ(::pclose(pipe), 0);
    std::string out(line);
    ASSERT_FALSE(out.empty());
    ASSERT_EQ(out.back(), '\n');
    out.pop_back();
    EXPECT_EQ(out, EncodeSQLSa(c.password));
    EXPECT_EQ(DecodeSQLSa(out), c.password);
  }
}

// Typed at a terminal, the password never appears on the screen.
TEST(PasswordCodecTest, EncodeCommandDoesNotEchoATypedPassword) {
  std::string tool = HostFolder() + "/orvane-encode-password";
  ASSERT_TRUE(FileExists(tool)) << tool;
  const std::string password = "Typed-s3cret";
  int terminal = -1;
  pid_t child = ::forkpty(&terminal, nullptr, nullptr, nullptr);
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::execl(tool.c_str(), tool.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  // Everything the screen would show, until the command ends (or five seconds pass).
  std::string screen;
  bool typed = false;
  for (int waited = 0; waited < 5000;) {
    pollfd p{terminal, POLLIN, 0};
    int ready = ::poll(&p, 1, 50);
    if (ready == 0) {
      // Idle polls alone count: 100 of 50 ms each make up the five seconds.
      waited += 50;
      continue;
    }
    char buf[256];
    ssize_t n = ::read(terminal, buf, sizeof buf);
    if (n <= 0) break;  // EIO once the command has closed its side
    screen.append(buf, static_cast<size_t>(n));
    // The search runs over the whole text so far, since a read may end in the middle of the
    // prompt.
    if (!typed && screen.find("Password: ") != std::string::npos) {
      std::string line = password + "\n";
      ASSERT_EQ(::write(terminal, line.data(), line.size()), static_cast<ssize_t>(line.size()));
      typed = true;
    }
  }
  ::close(terminal);
  // Closing the master side hangs up the terminal, so a command still waiting for input is
  // interrupted before waitpid waits for it.
  int status = 0;
  ::waitpid(child, &status, 0);
  // Without the prompt nothing was typed, and a screen free of the password would prove nothing.
  ASSERT_TRUE(typed) << screen;
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(screen.find(password), std::string::npos) << screen;
  EXPECT_NE(screen.find(EncodeSQLSa(password)), std::string::npos) << screen;
}

}  // namespace
}  // namespace orv
