// The background run: ESC and the ESC command stop it with one break signal, a target that
// ignores the break is reset from the tenth check on, memory accesses pause and resume it, and
// a stop it made on its own is not lost by a pause. Foreground runs wait and report.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "board/transcript.h"
#include "engine/gui_request.h"
#include "engine/messages.h"
#include "engine/subsystem_hooks.h"
#include "target/access/target_access.h"
#include "target/breakpoints/breakpoints.h"
#include "target/link/driver_api.h"
#include "target/run/run_commands.h"
#include "target/run/run_control.h"
#include "target/target_state.h"
#include "target/trace/trace_switch.h"
#include "tests/support/run_test_support.h"

namespace runtest {
namespace {

constexpr uint8_t kEsc = 27;

using BackgroundRunTest = EngineTest;
using PauseTest = BoardTest;

size_t BreakSignals(vboard::Board& board) {
  size_t n = 0;
  for (const auto& e : board.transcript().entries())
    n += e.direction == vboard::WireDirection::kBreakSignal;
  return n;
}

// The host's sync bytes sent after the (first) break signal.
size_t SyncsAfterBreak(vboard::Board& board) {
  bool after = false;
  size_t n = 0;
  for (const auto& e : board.transcript().entries()) {
    if (e.direction == vboard::WireDirection::kBreakSignal) after = true;
    if (after && e.direction == vboard::WireDirection::kFromHost && e.byte == 0xAA) ++n;
  }
  return n;
}

class SpinningTargetTest : public BackgroundRunTest {
 protected:
  void StartSpinning() {
    LoadImage("run_prog");
    Poke32(kRunProgScenario, 0);
    SetPc(kRunProgStart);
    Run("G");
    ASSERT_EQ(TargetRunState, 1);
    ASSERT_TRUE(board().Running());
    Tick(20);
    ASSERT_EQ(TargetRunState, 1) << "the spinning target stopped by itself";
    ClearTranscript();
  }
};

TEST_F(SpinningTargetTest, EscStopsTheBackgroundRunWithOneBreak) {
  StartSpinning();
  host().Type(kEsc);
  ASSERT_TRUE(TickUntilStopped(200));
  EXPECT_EQ(BreakSignals(board()), 1u);
  EXPECT_EQ(SyncsAfterBreak(board()), 0u);  // it stopped: no reset
  EXPECT_FALSE(board().Running());
  EXPECT_EQ(TargetRunMode, kRunModeIdle);
  // The forced break is the stop cause; the registers are those of the stopped program.
  EXPECT_EQ(StopMessagePending, 1);
  EXPECT_TRUE(Pc() == kRunProgSpin || Pc() == kRunProgSpin + 2) << std::hex << Pc();
  EXPECT_TRUE(host().AtCommandLine());
}

TEST_F(SpinningTargetTest, EscCommandStopsTheBackgroundRun) {
  StartSpinning();
  Run("ESC");
  ASSERT_TRUE(TickUntilStopped(200));
  EXPECT_EQ(BreakSignals(board()), 1u);
  EXPECT_FALSE(board().Running());
}

TEST_F(SpinningTargetTest, TargetIgnoringTheBreakIsResetFromTheTenthCheck) {
  board().faults().ignore_break = true;
  StartSpinning();
  host().Type(kEsc);
  // Before ten checks have failed there is no reset.
  for (int i = 0; i < 400 && StopWaitCount < kStopWaitResetChecks - 1 && TargetRunState == 1; ++i)
    host().Tick();
  ASSERT_EQ(StopWaitCount, kStopWaitResetChecks - 1);
  EXPECT_EQ(SyncsAfterBreak(board()), 0u);
  EXPECT_TRUE(board().Running());
  ASSERT_TRUE(TickUntilStopped(200));
  EXPECT_EQ(BreakSignals(board()), 1u);
  EXPECT_GT(SyncsAfterBreak(board()), 0u);
  EXPECT_FALSE(board().Running());
  EXPECT_EQ(StopWaitCount, 0);
}

TEST_F(SpinningTargetTest, CommandsThatNeedAStoppedTargetAreRefused) {
  StartSpinning();
  std::string out = Run("BP 100400");
  EXPECT_NE(out.find("ターゲット実行中は使用できません"), std::string::npos) << out;
  EXPECT_EQ(BreakpointCount, 0);
  out = Run("SYSC");
  EXPECT_NE(out.find("ターゲット実行中は使用できません"), std::string::npos) << out;
  EXPECT_EQ(RefuseWhileRunning(), 1);
  Run("ESC");
  ASSERT_TRUE(TickUntilStopped(200));
  EXPECT_EQ(RefuseWhileRunning(), 0);
}

// A stop the user forced is no breakpoint's: the number of an earlier breakpoint stop does not
// stay behind.
TEST_F(SpinningTargetTest, StopByEscClearsTheEarlierBreakpointNumber) {
  LoadImage("run_prog");
  Poke32(kRunProgScenario, 0);
  SetPc(kRunProgStart);
  Run("BP " + Hex(kRunProgSpin));
  Run("G");
  ASSERT_TRUE(TickUntilStopped(400));
  Tick(3);
  ASSERT_EQ(HitBreakpointNumber, 1);
  Run("BD *");
  Run("G");
  Tick(20);
  ASSERT_EQ(TargetRunState, 1);
  host().Type(kEsc);
  ASSERT_TRUE(TickUntilStopped(200));
  Tick(3);
  EXPECT_EQ(HitBreakpointNumber, 0);
  ASSERT_FALSE(host().status_messages().empty());
  EXPECT_EQ(host().status_messages().back(), "強制ブレーク");
}

// ESC during a foreground go: one break signal, the run ends, the forced break is shown.
TEST_F(BackgroundRunTest, EscEndsAForegroundGo) {
  LoadImage("run_prog");
  Poke32(kRunProgScenario, 0);
  SetPc(kRunProgStart);
  host().TypeText("G W\n");
  Tick(20);
  ASSERT_TRUE(host().Busy());
  ASSERT_EQ(TargetRunState, 1);
  ClearTranscript();
  host().Type(kEsc);
  for (int i = 0; i < 200 && !host().AtCommandLine(); ++i) host().Tick();
  ASSERT_TRUE(host().AtCommandLine());
  EXPECT_EQ(TargetRunState, 0);
  EXPECT_EQ(BreakSignals(board()), 1u);
  EXPECT_FALSE(board().Running());
  const auto& messages = host().status_messages();
  ASSERT_GE(messages.size(), 2u);
  // The target-running text while it ran, then the stop cause.
  EXPECT_NE(std::find(messages.begin(), messages.end(), "ターゲット実行中   "), messages.end());
  EXPECT_EQ(messages.back(), "強制ブレーク");
}

// ESC during a foreground go on a target that ignores the break: the hang check resets the
// target after its interval and the command ends through the restart point.
TEST_F(BackgroundRunTest, ForegroundGoOnATargetThatIgnoresTheBreakEndsWithAReset) {
  board().faults().ignore_break = true;
  LoadImage("run_prog");
  Poke32(kRunProgScenario, 0);
  SetPc(kRunProgStart);
  host().TypeText("G W\n");
  Tick(20);
  ASSERT_TRUE(host().Busy());
  ClearTranscript();
  host().Type(kEsc);
  for (int i = 0; i < 5000 && !host().AtCommandLine(); ++i) host().Tick();
  ASSERT_TRUE(host().AtCommandLine());
  EXPECT_EQ(TargetRunState, 0);
  EXPECT_EQ(TargetRunMode, kRunModeIdle);
  EXPECT_FALSE(board().Running());
  EXPECT_EQ(BreakSignals(board()), 1u);
  EXPECT_GT(SyncsAfterBreak(board()), 0u);
}

TEST_F(BackgroundRunTest, ForegroundGoWaitsForTheBreakpoint) {
  LoadImage("run_prog");
  Poke32(kRunProgScenario, 1);
  SetPc(kRunProgStart);
  Run("BP " + Hex(kRunProgDone));
  ASSERT_EQ(BreakpointCount, 1);
  Run("G W");
  EXPECT_EQ(TargetRunState, 0);
  EXPECT_EQ(Pc(), kRunProgDone);
  EXPECT_EQ(Peek32(kRunProgMarkerCalls), 5u);
  EXPECT_EQ(HitBreakpointNumber, 1);
  ASSERT_FALSE(host().status_messages().empty());
  EXPECT_EQ(host().status_messages().back(), "ﾌﾞﾚｰｸ No.= 1");
}

TEST_F(BackgroundRunTest, TraceGoAndStopFollowTheRun) {
  TraceGoState = 1;
  Run("TG");
  EXPECT_EQ(TraceGoState, 0);
  Run("TS");
  EXPECT_EQ(TraceGoState, 0);  // stopped target: TS does nothing
  // The trace feature's bit 4.
  HistoryDisplayMode = kHistoryUnavailable;
  std::string out = Run("TG");
  EXPECT_NE(out.find("コマンド エラー"), std::string::npos) << out;
  out = Run("BH");
  EXPECT_NE(out.find("コマンド エラー"), std::string::npos) << out;
}

// While the trace samples (state 1), each poll of a running target asks whether the trace has
// stopped by itself (a full buffer); when it has, the history display is due (state 2).
int g_trace_stopped = 0;

TEST_F(PauseTest, PollNoticesTheTraceStoppingWhileTheTargetRuns) {
  LoadImage("run_prog");
  Poke32(kRunProgScenario, 0);
  SetPc(kRunProgStart);
  BackgroundGoRequest = kBackgroundGo;
  RunUntilStop(kRunGo);
  BackgroundGoRequest = 0;
  ASSERT_EQ(TargetRunState, 1);
  Hooks.TraceStoppedStatus = [] { return g_trace_stopped; };
  TraceSampleState = 1;
  g_trace_stopped = 0;
  EXPECT_EQ(PollTargetStop(), 0);
  EXPECT_EQ(TraceSampleState, 1);
  g_trace_stopped = 128;
  EXPECT_EQ(PollTargetStop(), 0);
  EXPECT_EQ(TraceSampleState, 2);
  TraceSampleState = 0;
  EXPECT_EQ(RunHandler(EscCommand, ""), -1);
  Hooks = kDefaultEngineHooks;
}

// A word written while the target runs pauses and resumes it around each byte.
TEST_F(PauseTest, WriteDuringABackgroundRunPausesAndResumes) {
  LoadImage("run_prog");
  Poke32(kRunProgScenario, 0);
  SetPc(kRunProgStart);
  BackgroundGoRequest = kBackgroundGo;
  RunUntilStop(kRunGo);
  BackgroundGoRequest = 0;
  ASSERT_EQ(TargetRunState, 1);
  ClearTranscript();
  WriteTargetWord(0x00101000, 0xA1B2C3D4);
  EXPECT_EQ(TargetRunState, 1);
  EXPECT_TRUE(board().Running());
  EXPECT_EQ(Peek32(0x00101000), 0xA1B2C3D4u);
  EXPECT_EQ(BreakSignals(board()), 4u);
}

// The target stopped at a breakpoint before the pause asked it to: the access finds it
// stopped, and the stop stays for the prompt instead of being run over by the resume.
TEST_F(PauseTest, StopThatCameBeforeThePauseIsKept) {
  LoadImage("run_prog");
  Poke32(kRunProgScenario, 1);
  SetPc(kRunProgStart);
  ASSERT_EQ(AddBreakpoint(kRunProgMarker, 1, 0), 0);
  BackgroundGoRequest = kBackgroundGo;
  RunUntilStop(kRunGo);
  BackgroundGoRequest = 0;
  ASSERT_EQ(TargetRunState, 1);
  for (int i = 0; i < 50 && board().Running(); ++i) board().Poll();
  ASSERT_FALSE(board().Running());
  ClearTranscript();
  WriteTargetByte(0x00101000, 0x5A);
  EXPECT_EQ(BreakSignals(board()), 0u);
  EXPECT_EQ(TargetRunState, kRunStateStopSeen);
  EXPECT_FALSE(board().Running());
  EXPECT_EQ(board().memory().Read8(0x00101000), 0x5A);
  FinishBackgroundRun();
  EXPECT_EQ(TargetRunState, 0);
  EXPECT_EQ(HitBreakpointNumber, 1);
  EXPECT_EQ(Pc(), kRunProgMarker);
}

}  // namespace
}  // namespace runtest
