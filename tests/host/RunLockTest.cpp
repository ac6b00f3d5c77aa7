// One run of a plug-in per company at a time: the lock file in the server
// folder, held here by the test process as another run would hold it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "host/Cli.h"
#include "host/RunLock.h"
#include "tests/host/HostTestSupport.h"

namespace orv::test {
namespace {

using host::RunLock;
using host::RunLockOptions;

// Checks that a lock file lets one run per plug-in and company proceed, and what the wait and
// concurrent options change. The first test covers option parsing and the file name alone. The
// fixture then builds a demo installation, and the test process holds the lock through RunLock
// while batchhost, started as a separate program, meets it. The lock lives as long as the RunLock
// object, so scopes and resets decide when a run may go on.
TEST(RunLockOptions, AreTakenOutOfTheCommandLine) {
  std::vector<std::string> args = {"--plugin", "P", "--wait=2.5", "--company", "C"};
  RunLockOptions o = host::TakeRunLockOptions(args);
  EXPECT_EQ(args, (std::vector<std::string>{"--plugin", "P", "--company", "C"}));
  EXPECT_TRUE(o.wait);
  EXPECT_EQ(o.waitSeconds, 2.5);
  args = {"--wait"};
  o = host::TakeRunLockOptions(args);
  EXPECT_TRUE(o.wait);
  EXPECT_FALSE(o.waitSeconds);
  args = {"--concurrent"};
  EXPECT_TRUE(host::TakeRunLockOptions(args).concurrent);
  // Refused are negative, non-numeric and empty waits, a value on a flag that takes none, and
  // waiting combined with running concurrently.
  for (std::vector<std::string> bad : {std::vector<std::string>{"--wait=-1"},
                                       {"--wait=x"},
                                       {"--wait="},
                                       {"--concurrent=1"},
                                       {"--wait", "--concurrent"}})
    EXPECT_THROW(host::TakeRunLockOptions(bad), host::EUsageError) << bad[0];
  // The folder and extension of the plug-in path are dropped, and the blank and slash in the
  // company become underscores.
  EXPECT_EQ(RunLock::FileName("/x/lib/KPVX42S.so", "DE MO/1"), "KPVX42S.DE_MO_1.runlock");
}

class RunLockRun : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes running at the same time out of each other's folders.
    dir_ = fs::temp_directory_path() / ("orv-runlock-" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    Outcome made = RunBatchhost("demo --dir " + Quote(dir_.string()) + " --receipts 4 --no-run");
    ASSERT_EQ(made.exitCode, 0) << made.output;
  }
  void TearDown() override { fs::remove_all(dir_); }
  Outcome Run(const std::string& extra) {
    return RunBatchhost("run --plugin " + Quote(Plugin().string()) +
                            " --company DEMO --queue Q1 --user DS --voucher-type JV --voucher-date 20261231 " + extra,
                        {{"ORVANE_REGISTRY", (dir_ / "registry.reg").string()}});
  }
  fs::path dir_;
};

TEST_F(RunLockRun, ASecondRunNamesTheHolderWaitsOrRunsBeside) {
  {
    RunLock held = RunLock::Acquire(dir_.string(), "KPVX42S.so", "DEMO", RunLockOptions());
    // The holder is this process, so its own id must appear in the message of the refused run.
    const std::string holder = "pid " + std::to_string(::getpid()) + " started ";
    Outcome refused = Run("");
    EXPECT_EQ(refused.exitCode, 2) << refused.output;
    EXPECT_NE(refused.output.find(holder), std::string::npos) << refused.output;
    EXPECT_NE(refused.output.find("KPVX42S.DEMO.runlock"), std::string::npos) << refused.output;

    const auto start = std::chrono::steady_clock::now();
    Outcome waited = Run("--wait=0.5");
    EXPECT_EQ(waited.exitCode, 2) << waited.output;
    // Only the lower bound is checked, because starting the program adds time of its own.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
    EXPECT_NE(waited.output.find(holder), std::string::npos) << waited.output;

    // Another company's runs are not held back.
    EXPECT_EQ(RunLock::Acquire(dir_.string(), "KPVX42S.so", "OTHER", RunLockOptions()).Held(), true);

    // Restricted to one receipt type, so that the unrestricted run at the end still finds receipts
    // to commit.
    Outcome beside = Run("--concurrent --receipt-types 5901..5901");
    EXPECT_EQ(beside.exitCode, 0) << beside.output;
  }
  // A waiting run goes on once the holder ends.
  std::optional<RunLock> held = RunLock::Acquire(dir_.string(), "KPVX42S.so", "DEMO", RunLockOptions());
  // The lock is released from a second thread because Run blocks this one until batchhost ends. If
  // batchhost needs more than 300 ms to start, it finds the lock free and the test still passes.
  std::thread release([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    held.reset();
  });
  Outcome after = Run("--wait");
  // Joined before held and the thread go out of scope; destroying a joinable std::thread would
  // terminate the process.
  release.join();
  EXPECT_EQ(after.exitCode, 0) << after.output;
  EXPECT_NE(after.output.find("committed 2"), std::string::npos) << after.output;
}

}  // namespace
}  // namespace orv::test
