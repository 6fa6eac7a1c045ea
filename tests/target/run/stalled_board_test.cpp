// The engine on the board program, started as a process on a Unix socket and stopped with
// SIGSTOP as a board that stalls: while the link waits for its answer the engine gives the
// window side its turn as a busy command does (wait state 9), nothing the window side runs
// meanwhile reaches the line, the keys typed meanwhile are kept, and ESC still ends a run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "engine/coroutine.h"
#include "engine/window_side.h"
#include "platform/clock.h"
#include "target/access/target_access.h"
#include "target/link/link_primitives.h"
#include "target/link/link_state.h"
#include "target/state/target_state.h"
#include "tests/support/board_process.h"
#include "tests/support/run_test_support.h"
#include "tests/support/scratch_directory.h"

namespace runtest {
namespace {

constexpr uint32_t kLoop = 0x00100000;
constexpr uint16_t kBranchToItself = 0x0585;  // "br ."
constexpr uint8_t kEsc = 27;

class StalledBoardTest : public EngineTest {
 protected:
  StalledBoardTest() : board_({"--unix", socket_dir_.PathOf("board.sock")}) {
    board_setting_ = "unix:" + socket_dir_.PathOf("board.sock");
  }
  void SetUp() override {
    ASSERT_EQ(board_.line().rfind("unix ", 0), 0u) << board_.line();
    EngineTest::SetUp();
  }

  // One heartbeat: the engine resumed until it yields again. True when it yielded from inside
  // a wait of the link, as a busy command (the window side's turn).
  bool Heartbeat() {
    Tick(1);
    return host().Busy() && LinkWaitTurnActive();
  }
  // Heartbeats until `turns` of them were the window side's turns inside the link's wait, or the
  // engine is back at its prompt (at most `limit` heartbeats); the turns counted.
  int HeartbeatsUntilTurns(int turns, int limit) {
    int seen = 0;
    for (int i = 0; i < limit && seen < turns && !host().AtCommandLine(); ++i)
      if (Heartbeat()) ++seen;
    return seen;
  }
  // Heartbeats until the engine waits at its prompt (at most `limit`).
  void HeartbeatsUntilPrompt(int limit) {
    for (int i = 0; i < limit && !host().AtCommandLine(); ++i) Tick(1);
  }

  vtest::ScratchDirectory socket_dir_{vtest::ScratchDirectory::kStayHere, "vantrel-stall-"};
  vtest::BoardProcess board_;
  vplatform::ScopedClock real_clock_{nullptr};
};

// A dump while the board is stopped: the engine's wait for the reply gives the window side its
// turns; a read the window side makes in a turn (a data window's refresh) gets no byte from the
// line and sends none into it, so the dump's own reply, once the board goes on, is read whole.
TEST_F(StalledBoardTest, TheWaitForAReplyGivesTheWindowSideItsTurns) {
  WriteTargetHalf(kLoop, kBranchToItself);
  ASSERT_NE(Run("D 100000,10000f").find("00100000  85 05"), std::string::npos);
  board_.Stop();
  host().TypeText("D 100000,10000f\n");
  int turns = 0;
  for (int i = 0; i < 200 && turns < 5 && !host().AtCommandLine(); ++i) {
    if (!Heartbeat()) continue;
    ++turns;
    // The window side's own read, as a data window makes it under its trap.
    uint8_t bytes[16] = {};
    RunUnderWindowTrap([&] { ReadTargetBlock(bytes, kLoop, sizeof bytes); });
    EXPECT_EQ(bytes[0], 0xFF) << "the window side's read reached no board";
    EXPECT_EQ(LinkError, 0) << "nor did it fail the link";
  }
  ASSERT_EQ(turns, 5) << "the dump's wait for the stopped board gave no turns";
  ASSERT_FALSE(host().AtCommandLine());
  board_.Continue();
  HeartbeatsUntilPrompt(1000);
  const std::string out = host().TakeOutput();
  EXPECT_NE(out.find("00100000  85 05"), std::string::npos) << out;
  EXPECT_EQ(out.find("????"), std::string::npos) << out;
  EXPECT_EQ(LinkError, 0);
}

// A key typed in the middle of the wait is kept: an ESC ends the dump once its line is read.
TEST_F(StalledBoardTest, AKeyTypedWhileTheLinkWaitsIsKept) {
  WriteTargetHalf(kLoop, kBranchToItself);
  board_.Stop();
  host().TypeText("D 100000,1000ff\n");
  ASSERT_GE(HeartbeatsUntilTurns(1, 200), 1);
  host().Type(kEsc);
  ASSERT_FALSE(host().AtCommandLine());
  board_.Continue();
  HeartbeatsUntilPrompt(1000);
  const std::string out = host().TakeOutput();
  // The line whose reply the engine waited for, and then no other: the ESC ended the dump.
  EXPECT_NE(out.find("00100000  85 05"), std::string::npos) << out;
  EXPECT_EQ(out.find("001000F0"), std::string::npos) << out;
}

// A request the plug-in posts in the wait's turn is not carried out inside the exchange (its
// refresh would read the target in the middle of it): it stays posted through the wait's turns
// and is taken at the first poll after the wait.
TEST_F(StalledBoardTest, ARequestPostedWhileTheLinkWaitsIsTakenAfterTheWait) {
  WriteTargetHalf(kLoop, kBranchToItself);
  board_.Stop();
  host().TypeText("D 100000,1000ff\n");
  ASSERT_GE(HeartbeatsUntilTurns(1, 200), 1);
  DeferredRequest = static_cast<uint32_t>(DeferredRequestCode::kRefreshWindows);
  EXPECT_EQ(HeartbeatsUntilTurns(3, 200), 3);
  EXPECT_EQ(DeferredRequest, static_cast<uint32_t>(DeferredRequestCode::kRefreshWindows))
      << "the request was carried out inside the wait";
  board_.Continue();
  for (int i = 0; i < 1000 && DeferredRequest != 0; ++i) Tick(1);
  EXPECT_EQ(DeferredRequest, 0u) << "the request was not taken after the wait";
  host().Type(kEsc);
  HeartbeatsUntilPrompt(1000);
  EXPECT_TRUE(host().AtCommandLine());
}

// The engine ended in the wait's turn (the window program closed meanwhile): the turn is over
// with it, and what the window side asks of the target afterwards reaches the board again.
TEST_F(StalledBoardTest, AnEngineEndedInTheWaitsTurnLeavesNoTurnBehind) {
  WriteTargetHalf(kLoop, kBranchToItself);
  board_.Stop();
  host().TypeText("D 100000,1000ff\n");
  ASSERT_GE(HeartbeatsUntilTurns(1, 200), 1);
  ASSERT_TRUE(LinkWaitTurnActive());
  DestroyEngineCoroutine();
  EXPECT_FALSE(LinkWaitTurnActive());
  board_.Continue();
  // The dump's reply is still on its way: the link is synchronised again first, as a reset does.
  ASSERT_EQ(ZvnConnect(0), 0);
  uint8_t bytes[2] = {};
  RunUnderWindowTrap([&] { ReadTargetBlock(bytes, kLoop, sizeof bytes); });
  EXPECT_EQ(bytes[0], 0x85);
  EXPECT_EQ(bytes[1], 0x05);
}

// ESC during a background run on a stopped board: the break gets no answer, and from the tenth
// check on the link is reset; the reset's sync waits give the window side its turns as well,
// and the run ends with the link's error and the box that says the CPU was reset.
TEST_F(StalledBoardTest, EscDuringABackgroundRunOnAStoppedBoardEndsTheRun) {
  WriteTargetHalf(kLoop, kBranchToItself);
  SetPc(kLoop);
  Run("G");
  ASSERT_EQ(TargetRunState, kRunStateRunning);
  board_.Stop();
  host().Type(kEsc);
  int turns = 0;
  for (int i = 0; i < 2000 && TargetRunState != kRunStateStopped; ++i)
    if (Heartbeat()) ++turns;
  EXPECT_EQ(TargetRunState, kRunStateStopped);
  EXPECT_GT(turns, 0) << "the reset's waits for the stopped board gave no turns";
  const auto& status = host().status_messages();
  EXPECT_NE(std::find(status.begin(), status.end(), "モニタプログラムに接続できません"),
            status.end())
      << ::testing::PrintToString(status);
  Tick(5);  // the heartbeat shows the pending error
  const auto& boxes = host().error_boxes();
  EXPECT_NE(std::find(boxes.begin(), boxes.end(),
                      "プログラムが正しく実行できませんでした\nCPUをリセットします"),
            boxes.end())
      << ::testing::PrintToString(boxes);
  // The board goes on: the next RESET reconnects.
  board_.Continue();
  Run("RESET");
  EXPECT_EQ(LinkError, 0);
}

}  // namespace
}  // namespace runtest
