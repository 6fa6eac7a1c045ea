// The engine on a board served on a Unix socket (a thread of the test, on the real clock), where
// the board's answers take the line's time: a dump during a background run pauses the run and
// resumes it without resetting the board.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "board/transcript.h"
#include "platform/clock.h"
#include "target/access/target_access.h"
#include "target/link/link_primitives.h"
#include "target/link/link_state.h"
#include "target/run/run_control.h"
#include "target/state/target_state.h"
#include "tests/platform/driver/board_peer.h"
#include "tests/support/run_test_support.h"

namespace runtest {
namespace {

constexpr uint32_t kLoop = 0x00100000;
constexpr uint16_t kBranchToItself = 0x0585;  // "br ."
constexpr char kResetText[] = "プログラムが正しく実行できませんでした\nCPUをリセットします";

class SocketBoardTest : public EngineTest {
 protected:
  SocketBoardTest() : peer_(vdriver_test::PeerKind::kUnix) {
    board_setting_ = peer_.setting();
    peer_.board().transcript().Enable(true);
    peer_.Start();
  }
  void TearDown() override { EndSession(); }
  // Ends the engine's session and stops serving; the served board may be looked at afterwards.
  void EndSession() {
    if (ended_) return;
    ended_ = true;
    EngineTest::TearDown();
    peer_.Stop();
  }

  // The served board's sync bytes after its first break signal: a reset of the link sends them.
  size_t SyncsAfterBreak() {
    bool after = false;
    size_t n = 0;
    for (const auto& e : peer_.board().transcript().entries()) {
      if (e.direction == vboard::WireDirection::kBreakSignal) after = true;
      if (after && e.direction == vboard::WireDirection::kFromHost && e.byte == 0xAA) ++n;
    }
    return n;
  }
  size_t ResetBoxes() {
    const auto& boxes = host().error_boxes();
    return static_cast<size_t>(std::count(boxes.begin(), boxes.end(), kResetText));
  }
  // Heartbeats as the console program gives them (one every 55 ms) until the run has ended.
  bool HeartbeatsUntilStopped(int limit) {
    for (int i = 0; i < limit && TargetRunState != kRunStateStopped; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(55));
      Tick(1);
    }
    return TargetRunState == kRunStateStopped;
  }
  // A program that branches to itself, running in the background.
  void StartLoop() {
    WriteTargetHalf(kLoop, kBranchToItself);
    ASSERT_EQ(ReadTargetHalf(kLoop), kBranchToItself);
    SetPc(kLoop);
    Run("G");
    ASSERT_EQ(TargetRunState, kRunStateRunning);
  }

  vdriver_test::BoardPeer peer_;
  vplatform::ScopedClock real_clock_{nullptr};
  bool ended_ = false;
};

TEST_F(SocketBoardTest, DumpsDuringABackgroundRunPauseItWithoutAReset) {
  StartLoop();
  for (int i = 0; i < 20; ++i) {
    const std::string out = Run("D 100000,10000f");
    ASSERT_NE(out.find("00100000  85 05"), std::string::npos) << i << ": " << out;
    ASSERT_EQ(TargetRunState, kRunStateRunning) << i;
    ASSERT_EQ(ResetBoxes(), 0u) << i;
  }
  // Stopped, the program is where it always was: in its loop, not at a reset's start address.
  Run("ESC");
  ASSERT_TRUE(HeartbeatsUntilStopped(200));
  EXPECT_EQ(Pc(), kLoop);
  EXPECT_EQ(ResetBoxes(), 0u);
  EndSession();
  EXPECT_EQ(SyncsAfterBreak(), 0u);
}

// The board is killed while the target runs in the background and nothing is typed: the poll
// that finds the board's end of the line closed ends the run with the link's error on the status
// line, as a command that reaches the dead line does, and shows no stop position.
TEST_F(SocketBoardTest, ABoardKilledDuringABackgroundRunIsFoundByThePoll) {
  StartLoop();
  // The run goes on while the board lives.
  Tick(20);
  ASSERT_EQ(TargetRunState, kRunStateRunning);
  const size_t messages = host().status_messages().size();
  host().TakeOutput();
  peer_.Stop();
  for (int i = 0; i < 100 && TargetRunState != kRunStateStopped; ++i) Tick(1);
  EXPECT_EQ(TargetRunState, kRunStateStopped);
  const auto& status = host().status_messages();
  EXPECT_NE(std::find(status.begin() + static_cast<long>(messages), status.end(),
                      "通信異常が発生しました"),
            status.end())
      << ::testing::PrintToString(status);
  const std::string out = host().TakeOutput();
  EXPECT_EQ(out.find("PC:"), std::string::npos) << out;
  EXPECT_TRUE(host().AtCommandLine());
}

// The board is killed (its connection closed), stopped or during a background run: a dump,
// a value or an inspection shows "????" and the link's error, never the all-ones or zeros that
// the failed reads returned, and a run the link lost reports no stop position.
struct KilledBoardCase {
  const char* name;
  bool running;
  const char* command;
  const char* shown_alive;  // what the command shows while the board lives
  const char* not_shown;    // what the failed reads would show
};

const KilledBoardCase kKilledBoardCases[] = {
    {"DumpStopped", false, "D 100000,10001f", "00100000  85 05", "FF FF"},
    {"DumpRunning", true, "D 100000,10001f", "00100000  85 05", "FF FF"},
    {"ValueStopped", false, "? values", "{8,3,D,1,5,2}", "{0,0"},
    {"ValueRunning", true, "? values", "{8,3,D,1,5,2}", "{FFFFFFFF"},
    {"ElementStopped", false, "? values[1]", "3 (0x3)", "0 (0x0)"},
    {"ComputedStopped", false, "? values[1]+1", "4 (0x4)", "1 (0x1)"},
    {"InspectStopped", false, "INS values", "{8,3,D,1,5,2}", "{0,0"},
};

class KilledBoardTest : public SocketBoardTest,
                        public ::testing::WithParamInterface<KilledBoardCase> {};

TEST_P(KilledBoardTest, ShowsNoMemoryAndTheLinksError) {
  const KilledBoardCase& c = GetParam();
  const std::string loaded = Run(std::string("L ") + VANTREL_SOURCE_DIR "/run/demo/demo.elf");
  ASSERT_NE(loaded.find("Complete"), std::string::npos) << loaded;
  if (c.running) {
    StartLoop();
  } else {
    WriteTargetHalf(kLoop, kBranchToItself);
  }
  const std::string alive = Run(c.command);
  ASSERT_NE(alive.find(c.shown_alive), std::string::npos) << alive;
  const size_t messages = host().status_messages().size();
  peer_.Stop();
  if (c.running) {
    // The run's poll finds the closed line by itself and ends the run (with no stop position),
    // before the command comes.
    for (int i = 0; i < 100 && TargetRunState != kRunStateStopped; ++i) Tick(1);
    ASSERT_EQ(TargetRunState, kRunStateStopped);
  }
  // The link's line cache would serve the stopped target's bytes read a moment ago again.
  InvalidateLinkReadCache();
  std::string out = host().TakeOutput();
  out += Run(c.command);
  Tick(20);  // the polls that end a run the link lost
  // A failing command returns through the restart point, which shows the end of a run whose
  // stop a pause found.
  out += Run("D @");
  out += host().TakeOutput();
  EXPECT_NE(out.find("????"), std::string::npos) << out;
  EXPECT_EQ(out.find(c.not_shown), std::string::npos) << out;
  EXPECT_EQ(out.find(c.shown_alive), std::string::npos) << out;
  EXPECT_EQ(out.find("PC:"), std::string::npos) << out;
  const auto& status = host().status_messages();
  EXPECT_NE(std::find(status.begin() + static_cast<long>(messages), status.end(),
                      "通信異常が発生しました"),
            status.end())
      << ::testing::PrintToString(status);
  EXPECT_EQ(TargetRunState, kRunStateStopped);
}

// The board is replaced while the debugger is idle (its connection closes, a new board takes
// the socket): the first RESET opens the line afresh and reconnects, on a Unix socket, where
// the first byte sent already fails, and on TCP, where the first byte still goes out.
class ReplacedBoardTest : public EngineTest,
                          public ::testing::WithParamInterface<vdriver_test::PeerKind> {
 protected:
  ReplacedBoardTest() : peer_(GetParam()) {
    board_setting_ = peer_.setting();
    peer_.Start();
  }
  void TearDown() override {
    EngineTest::TearDown();
    peer_.Stop();
  }

  vdriver_test::BoardPeer peer_;
  vplatform::ScopedClock real_clock_{nullptr};
};

TEST_P(ReplacedBoardTest, TheFirstResetReconnects) {
  WriteTargetHalf(kLoop, kBranchToItself);
  ASSERT_NE(Run("D 100000,10000f").find("00100000  85 05"), std::string::npos);
  peer_.Stop();
  peer_.Start();
  const size_t messages = host().status_messages().size();
  Run("RESET");
  const std::vector<std::string> after(host().status_messages().begin() +
                                           static_cast<long>(messages),
                                       host().status_messages().end());
  EXPECT_EQ(std::count(after.begin(), after.end(), "モニタプログラムに接続できません"), 0)
      << ::testing::PrintToString(after);
  EXPECT_EQ(LinkError, 0);
  // The new connection carries the next command.
  const std::string out = Run("D 100000,10000f");
  EXPECT_NE(out.find("00100000  85 05"), std::string::npos) << out;
}

INSTANTIATE_TEST_SUITE_P(Sockets, ReplacedBoardTest,
                         ::testing::Values(vdriver_test::PeerKind::kUnix,
                                           vdriver_test::PeerKind::kTcp),
                         [](const auto& info) { return vdriver_test::PeerName(info.param); });

// WR while the board is killed in the middle of the transfer: the command stops with the link's
// error and leaves no image of memory it never read, and an earlier file of the name stays.
class WrOnAKilledBoardTest : public SocketBoardTest, public ::testing::WithParamInterface<bool> {};

TEST_P(WrOnAKilledBoardTest, StopsWithTheErrorAndLeavesNoImage) {
  const bool earlier_file = GetParam();
  const std::string earlier = "S0030000FC\r\nS9030000FC\r\n";
  if (earlier_file) std::ofstream("OUT.S", std::ios::binary) << earlier;
  std::vector<std::string> before;
  for (const auto& entry : std::filesystem::directory_iterator("."))
    before.push_back(entry.path().filename().string());
  // The board is killed once the new image holds 64 KB of records (about a fifth of them).
  const size_t messages = host().status_messages().size();
  std::atomic<bool> killed{false};
  std::thread killer([&] {
    for (int i = 0; i < 20000 && !killed; ++i) {
      for (const auto& entry : std::filesystem::directory_iterator(".")) {
        std::error_code error;
        if (entry.path().extension() == ".tmp" && entry.file_size(error) > 0x10000 && !error) {
          peer_.Stop();
          killed = true;
        }
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });
  host().TypeText("WR out.s,100000,1fffff\n");
  for (int i = 0; i < 1000 && !host().AtCommandLine(); ++i) Tick(1);
  killer.join();
  ASSERT_TRUE(killed) << host().TakeOutput();
  ASSERT_TRUE(host().AtCommandLine());
  const std::string out = host().TakeOutput();
  EXPECT_EQ(out.find("Complete"), std::string::npos) << out;
  const auto& status = host().status_messages();
  EXPECT_NE(std::find(status.begin() + static_cast<long>(messages), status.end(),
                      "通信異常が発生しました"),
            status.end())
      << ::testing::PrintToString(status);
  // The directory holds what it held before: the earlier file as it was, or nothing of WR's.
  std::vector<std::string> after;
  for (const auto& entry : std::filesystem::directory_iterator("."))
    after.push_back(entry.path().filename().string());
  EXPECT_EQ(after, before);
  EXPECT_EQ(std::count(after.begin(), after.end(), "OUT.S"), earlier_file ? 1 : 0);
  if (earlier_file) {
    std::ifstream in("OUT.S", std::ios::binary);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), {}), earlier);
  }
}

INSTANTIATE_TEST_SUITE_P(EarlierFile, WrOnAKilledBoardTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Kept" : "None"; });

INSTANTIATE_TEST_SUITE_P(Commands, KilledBoardTest, ::testing::ValuesIn(kKilledBoardCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace runtest
