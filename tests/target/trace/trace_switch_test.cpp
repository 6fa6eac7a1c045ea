// The trace switch with the runs: the trace starts with a plain G and again when a paused
// background run resumes, TS and TG stop and start it during a background run, and a full trace
// buffer is reported or stops the trace.
#include "target/trace/trace_switch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/gui_request.h"
#include "engine/messages.h"
#include "engine/shell/window_commands.h"
#include "target/access/target_access.h"
#include "target/go/go_commands.h"
#include "target/link/driver_api.h"
#include "target/run/run_control.h"
#include "target/state/target_state.h"
#include "target/trace/trace_history.h"
#include "tests/target/trace/trace_test_support.h"

namespace tracetest {
namespace {

constexpr uint8_t kEsc = 27;
constexpr uint32_t kScratchWord = 0x00101000;
const std::string kFullBufferText = "ﾄﾚｰｽﾊﾞｯﾌｧがいっぱいです";  // status text 733
constexpr uint16_t kFullBufferStatus = 0x4015 + 12;             // status message 12 of kind 5

class TraceSwitchTest : public TraceEngineTest {
 protected:
  void SetUp() override {
    TraceEngineTest::SetUp();
    InstallGoCommands();  // the real G, which asks for the trace
  }
  // The run fixture's endless loop, started with G in the background.
  void StartSpinning() {
    LoadImage("run_prog");
    Poke32(kRunProgScenario, 0);
    SetPc(kRunProgStart);
    Source().switches.clear();
    Run("G");
    ASSERT_EQ(TargetRunState, 1);
    ASSERT_TRUE(board().Running());
  }
  void StopSpinning() {
    host().Type(kEsc);
    ASSERT_TRUE(TickUntilStopped(400));
  }
  size_t FullBufferReports() {
    const auto& messages = host().status_messages();
    return static_cast<size_t>(std::count(messages.begin(), messages.end(), kFullBufferText));
  }
};

using Switches = std::vector<int32_t>;

TEST_F(TraceSwitchTest, PlainGoStartsTheTraceAndAResumedRunStartsItAgain) {
  StartSpinning();
  EXPECT_EQ(Source().switches, Switches{1});
  EXPECT_EQ(NewTraceData, 1);
  EXPECT_EQ(TraceStopMark, kTraceRunning);
  // A memory access pauses the run (its stop switches the trace off) and resumes it.
  WriteTargetByte(kScratchWord, 0x44);
  EXPECT_EQ(TargetRunState, 1);
  EXPECT_EQ(board().memory().Read8(kScratchWord), 0x44);
  EXPECT_EQ(Source().switches, (Switches{1, 0, 1}));
  StopSpinning();
  EXPECT_EQ(Source().switches.back(), 0);

  // A go to an address does not record the trace.
  Source().switches.clear();
  NewTraceData = 0;
  SetPc(kRunProgStart);
  Run("G " + runtest::Hex(kRunProgSpin));
  EXPECT_EQ(TargetRunState, 0);
  EXPECT_EQ(Pc(), kRunProgSpin);
  EXPECT_EQ(std::count(Source().switches.begin(), Source().switches.end(), 1), 0);
  EXPECT_EQ(NewTraceData, 0);
}

TEST_F(TraceSwitchTest, TsAndTgSwitchTheTraceDuringABackgroundRun) {
  StartSpinning();
  Run("TS");
  EXPECT_EQ(Source().switches, (Switches{1, 0}));
  EXPECT_EQ(TraceGoState, 1);
  EXPECT_EQ(TraceStopMark, kTraceStopped);
  // While TS holds, a resumed run leaves the trace off.
  WriteTargetByte(kScratchWord, 1);
  EXPECT_EQ(TargetRunState, 1);
  EXPECT_EQ(Source().switches, (Switches{1, 0, 0}));

  const size_t requests = host().requests().size();
  Run("TG");
  EXPECT_EQ(Source().switches, (Switches{1, 0, 0, 1}));
  EXPECT_EQ(TraceGoState, 0);
  EXPECT_EQ(TraceStopMark, kTraceRunning);
  // The history display is due at the next wait for a command.
  const auto& served = host().requests();
  EXPECT_NE(std::find(served.begin() + static_cast<long>(requests), served.end(), kGuiTraceHistory),
            served.end());
  WriteTargetByte(kScratchWord, 2);
  EXPECT_EQ(Source().switches, (Switches{1, 0, 0, 1, 0, 1}));
  StopSpinning();

  // With the target stopped TS does nothing, and TG only clears TraceGoState.
  Source().switches.clear();
  Run("TS");
  TraceGoState = 1;
  Run("TG");
  EXPECT_TRUE(Source().switches.empty());
  EXPECT_EQ(TraceGoState, 0);
}

TEST_F(TraceSwitchTest, TheHistoryWindowsRunStopRequestSwitchesTheTrace) {
  StartSpinning();
  ASSERT_EQ(HasTraceData(), 0);  // the trace runs: nothing to show yet
  EXPECT_EQ(RunLineRequest("", 13), 0);
  EXPECT_EQ(Source().switches, (Switches{1, 0}));
  EXPECT_EQ(HasTraceData(), 1);
  EXPECT_EQ(RunLineRequest("", 13), 0);
  EXPECT_EQ(Source().switches, (Switches{1, 0, 1}));
  StopSpinning();
}

TEST_F(TraceSwitchTest, FullBufferStatus) {
  struct Case {
    uint16_t mark;
    uint32_t status_bits;
    uint16_t display_mode;
    int result;
    uint16_t mark_after;
    bool reported;
  };
  const Case cases[] = {
      {kTraceRunning, 0, 0, 0, kTraceRunning, false},
      {kTraceRunning, kTvxTraceBufferFull, 0, 0, kTraceFullShown, true},
      {kTraceFullShown, 0, 0, 0, kTraceFullShown, true},  // again, on every later call
      {kTraceFullShown, 0, 0, 0, kTraceFullShown, true},
      {kTraceRunning, kTvxTraceBufferFull, kHistoryDumpForm, 128, kTraceStopped, false},
      {kTraceStopped, 0, 0, 128, kTraceStopped, false},
  };
  const int beeps = host().beeps();
  for (const Case& c : cases) {
    TraceStopMark = c.mark;
    Source().status_bits = c.status_bits;
    HistoryDisplayMode = c.display_mode;
    StatusMessageCode = 0;
    EXPECT_EQ(TraceStoppedStatus(), c.result) << c.mark << " " << c.status_bits;
    EXPECT_EQ(TraceStopMark, c.mark_after);
    EXPECT_EQ(StatusMessageCode == kFullBufferStatus, c.reported) << StatusMessageCode;
  }
  EXPECT_EQ(host().beeps(), beeps) << "the full buffer is reported without a beep";
  StartTrace();
  EXPECT_EQ(TraceStopMark, kTraceRunning);
  HistoryDisplayMode = 0;
}

TEST_F(TraceSwitchTest, FullBufferWhileTheTargetRunsIsReportedOnceAndThenAgain) {
  StartSpinning();
  TraceSampleState = 1;  // the History window samples the trace
  Source().status_bits = kTvxTraceBufferFull;
  Tick(40);
  EXPECT_GE(FullBufferReports(), 2u);
  EXPECT_EQ(TraceStopMark, kTraceFullShown);
  EXPECT_EQ(TraceSampleState, 1) << "the trace goes on";
  EXPECT_EQ(TargetRunState, 1);

  // In the dump form a full buffer stops the trace, and the history display is due.
  HistoryDisplayMode = kHistoryDumpForm;
  TraceStopMark = kTraceRunning;
  Tick(40);
  EXPECT_EQ(TraceStopMark, kTraceStopped);
  EXPECT_NE(TraceSampleState, 1);
  HistoryDisplayMode = 0;
  StopSpinning();
}

}  // namespace
}  // namespace tracetest
