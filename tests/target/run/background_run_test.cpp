// The background run: ESC and the ESC command stop it with one break signal, a target that
// ignores the break is reset from the tenth check on, memory accesses pause and resume it, and
// a stop it made on its own is not lost by a pause. Foreground runs wait and report.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "board/transcript.h"
#include "engine/coroutine.h"
#include "engine/gui_request.h"
#include "engine/messages.h"
#include "engine/subsystem_hooks.h"
#include "target/access/target_access.h"
#include "target/breakpoints/breakpoints.h"
#include "target/link/driver_api.h"
#include "target/link/link_state.h"
#include "target/run/run_commands.h"
#include "target/run/run_control.h"
#include "target/state/target_state.h"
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

// The poll counter is a 16-bit count that wraps: a run that has been polled 65535 times and
// more still takes ESC, and still reports a stop the target made by itself.
struct PollWrapCase {
  const char* name;
  bool by_escape;  // stopped by ESC; else by a TRAP the program reaches by itself
};

class PollCounterWrapTest : public SpinningTargetTest,
                            public ::testing::WithParamInterface<PollWrapCase> {};

TEST_P(PollCounterWrapTest, RunPolledPastTheWrapStillStops) {
  StartSpinning();
  // As if the run had been polled for about an hour: a few checks before the wrap.
  BackgroundPollCount = 0xFFF0;
  for (int i = 0; i < 200 && BackgroundPollCount >= 0xFFF0; ++i) host().Tick();
  EXPECT_LT(BackgroundPollCount, 0xFFF0) << "the count did not pass 0xFFFF";
  ASSERT_EQ(TargetRunState, 1);
  ASSERT_TRUE(board().Running());

  if (GetParam().by_escape) {
    host().Type(kEsc);
  } else {
    // "trap 5" over the spin loop's branch: the program stops with an exception trap.
    for (uint32_t i = 0; i < 4; ++i)
      board().memory().Write8(kRunProgSpin + i, static_cast<uint8_t>(0x010007E5u >> (8 * i)));
  }
  ASSERT_TRUE(TickUntilStopped(400));
  EXPECT_FALSE(board().Running());
  EXPECT_EQ(BreakSignals(board()), GetParam().by_escape ? 1u : 0u);
  ASSERT_FALSE(host().status_messages().empty());
  EXPECT_EQ(host().status_messages().back().rfind(
                GetParam().by_escape ? "強制ブレーク" : "エクセプション・トラップ発生", 0),
            0u)
      << host().status_messages().back();
}

INSTANTIATE_TEST_SUITE_P(Stops, PollCounterWrapTest,
                         ::testing::Values(PollWrapCase{"Escape", true},
                                           PollWrapCase{"StopOfItsOwn", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The reset after an ignored break is said: the user learns why the PC now reads as the start.
TEST_F(SpinningTargetTest, ResetAfterAnIgnoredBreakIsReported) {
  const std::string reset_text = "プログラムが正しく実行できませんでした\nCPUをリセットします";
  board().faults().ignore_break = true;
  StartSpinning();
  host().Type(kEsc);
  ASSERT_TRUE(TickUntilStopped(200));
  Tick(3);
  ASSERT_GT(SyncsAfterBreak(board()), 0u);  // the link was reset
  const auto& boxes = host().error_boxes();
  EXPECT_EQ(std::count(boxes.begin(), boxes.end(), reset_text), 1)
      << ::testing::PrintToString(boxes);
  // A target that stops when asked is not reset, and nothing is said.
  board().faults().ignore_break = false;
  SetPc(kRunProgSpin);
  Run("G");
  Tick(20);
  ASSERT_EQ(TargetRunState, 1);
  host().Type(kEsc);
  ASSERT_TRUE(TickUntilStopped(200));
  Tick(3);
  EXPECT_EQ(std::count(boxes.begin(), boxes.end(), reset_text), 1);
}

// EXIT while the target runs: the program keeps running, with its own code. The break
// instructions are taken out first (new traffic before the closing byte of the link), so the
// next session finds the program as it was loaded.
TEST_F(BackgroundRunTest, ExitLeavesTheRunningTargetRunningItsOwnCode) {
  LoadImage("run_prog");
  Poke32(kRunProgScenario, 0);
  std::vector<uint8_t> loaded;
  for (uint32_t i = 0; i < 0x48; ++i) loaded.push_back(board().memory().Read8(kRunProgStart + i));
  SetPc(kRunProgStart);
  Run("BP " + Hex(kRunProgMarker));  // never reached: the program spins
  Run("G");
  Tick(20);
  ASSERT_EQ(TargetRunState, 1);
  ASSERT_EQ(board().memory().Read16(kRunProgMarker), 0xC840);  // planted while it runs
  ClearTranscript();
  Run("EXIT");
  ASSERT_TRUE(host().Finished());
  host().ShutDown();

  EXPECT_TRUE(board().Running());
  for (int i = 0; i < 10; ++i) board().Poll();
  EXPECT_TRUE(board().Running());
  const uint32_t pc = board().cpu().regs().pc;
  EXPECT_TRUE(pc == kRunProgSpin || pc == kRunProgSpin + 2) << std::hex << pc;
  const std::vector<uint8_t> sent = HostBytes();
  ASSERT_FALSE(sent.empty());
  EXPECT_EQ(sent.back(), '{');  // the link's own closing byte comes last, as always
  EXPECT_EQ(BreakSignals(board()), 1u);

  // A new session (a new program: every word at its start) dumps the program: the code at
  // the breakpoint is the program's own.
  DestroyEngineCoroutine();
  ResetLinkState();
  ResetRunControl();
  ResetBreakpoints();
  TargetRunState = 0;
  RecordingHost second;
  HeadlessHost::StartOptions options;
  options.open_target = true;
  second.Start(options);
  ASSERT_TRUE(second.AtCommandLine());
  second.TakeOutput();
  second.TypeText("DB 10002E,10002F\n");
  const std::string dump = second.TakeOutput();
  EXPECT_NE(dump.find("0010002E  00 00 41 62"), std::string::npos) << dump;
  for (uint32_t i = 0; i < loaded.size(); ++i)
    EXPECT_EQ(board().memory().Read8(kRunProgStart + i), loaded[i]) << i;
  second.ShutDown();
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
  const EngineHooks installed = Hooks;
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
  Hooks = installed;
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
