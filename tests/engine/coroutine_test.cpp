// The engine coroutine: hand-over, restart point, window-side traps, key wait, hang check.
#include "engine/coroutine.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include <algorithm>
#include <string>

#include "engine/gui_request.h"
#include "engine/messages.h"
#include "system/system_initializer.h"
#include "engine/subsystem_hooks.h"
#include "tests/support/recording_host.h"
#include "platform/clock.h"
#include "target/state/target_state.h"

namespace {

// What the test engines below record.
int g_body_runs = 0;
int g_commands_done = 0;
int g_yields_seen = 0;
std::string g_log;

class CoroutineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallDefaultServices();
    ResetModuleState();
    g_body_runs = g_commands_done = g_yields_seen = 0;
    g_log.clear();
    PendingErrorId = 0;
    CommandError = 0;
    ExitRequest = 0;
    GuiRequest = 0;
  }
  void TearDown() override { DestroyEngineCoroutine(); }
  vplatform::VirtualClock clock_;
  vplatform::ScopedClock scoped_{&clock_};
};

// A command loop in miniature: each key is a command; 'f' fails, 'w' runs engine code the way
// the window side would (EngineActive 0) under a trap, anything else succeeds.
void LoopEngine() {
  SetRetmainPoint([] {
    ++g_body_runs;
    for (;;) {
      while (!GetGuiEvent(1)) {
      }
      ArmRetmainPoint();
      char c = static_cast<char>(EngineKeyEvent.character);
      if (c == 'f') {
        PrintErrorMessage(34);
        AbortToRetmain();
      }
      ++g_commands_done;
    }
  });
}

TEST_F(CoroutineTest, YieldWhileTheWindowSideRunsSwitchesNothing) {
  // On the window side EngineActive is 0: the yield returns at once.
  EXPECT_EQ(EngineActive, 0u);
  YieldToGui();
  EXPECT_EQ(EngineActive, 0u);

  // Engine code run with EngineActive cleared does not switch either.
  RecordingHost host;
  host.Start({}, [] {
    EngineActive = 0;
    YieldToGui();  // must not return control to the window side
    g_log += "still-engine;";
    EngineActive = 1;
    while (true) GetGuiEvent(1);
  });
  EXPECT_EQ(g_log, "still-engine;");
  EXPECT_TRUE(host.AtCommandLine());
}

// A call the engine hands to the window side runs on the window side's thread, while the
// engine waits for it without yielding; a resume inside it does not wake the engine.
pthread_t g_window_thread{};
bool g_call_on_window_thread = false;
bool g_in_call_seen = false;
int g_engine_steps = 0;

TEST_F(CoroutineTest, CallOnWindowStackRunsOnTheWindowSidesThreadWithoutAYield) {
  g_window_thread = pthread_self();
  g_call_on_window_thread = g_in_call_seen = false;
  g_engine_steps = 0;
  RecordingHost host;
  host.Start({}, [] {
    ++g_engine_steps;
    CallOnWindowStack(
        [](void*) {
          g_call_on_window_thread = pthread_equal(pthread_self(), g_window_thread) != 0;
          g_in_call_seen = InWindowStackCall();
          ResumeEngine();  // the engine is not parked: nothing happens
        },
        nullptr);
    ++g_engine_steps;
    while (true) GetGuiEvent(1);
  });
  ASSERT_TRUE(host.AtCommandLine());
  EXPECT_TRUE(g_call_on_window_thread);
  EXPECT_TRUE(g_in_call_seen);
  EXPECT_FALSE(InWindowStackCall());
  // Both steps ran in the one resume that reached the command line.
  EXPECT_EQ(g_engine_steps, 2);

  // Off the engine's stack the call is made at once.
  int calls = 0;
  CallOnWindowStack([](void* count) { ++*static_cast<int*>(count); }, &calls);
  EXPECT_EQ(calls, 1);
}

// The stack the engine's own code runs on. Sanitizer builds (whichever compiler made them; the
// build tells this test through VANTREL_ASAN_BUILD) need a far larger one for the same frames.
size_t g_engine_stack_bytes = 0;

TEST_F(CoroutineTest, EngineStackFitsTheBuildsFrames) {
  RecordingHost host;
  host.Start({}, [] {
    pthread_attr_t attr;
    if (pthread_getattr_np(pthread_self(), &attr) == 0) {
      pthread_attr_getstacksize(&attr, &g_engine_stack_bytes);
      pthread_attr_destroy(&attr);
    }
    while (true) GetGuiEvent(1);
  });
  ASSERT_TRUE(host.AtCommandLine());
  ASSERT_GT(g_engine_stack_bytes, 0u);
#if VANTREL_ASAN_BUILD
  EXPECT_GE(g_engine_stack_bytes, size_t{16} << 20);
#else
  EXPECT_GE(g_engine_stack_bytes, size_t{128} << 10);
#endif
}

TEST_F(CoroutineTest, FailingCommandReturnsToTheLoopAndTheNextRuns) {
  RecordingHost host;
  host.Start({}, LoopEngine);
  EXPECT_EQ(g_body_runs, 1);
  host.Type('a');
  EXPECT_EQ(g_commands_done, 1);
  host.Type('f');
  EXPECT_EQ(g_body_runs, 2);
  EXPECT_EQ(CommandError, 1);
  EXPECT_NE(host.all_output().find("コマンド エラー"), std::string::npos);
  host.Type('b');
  EXPECT_EQ(g_commands_done, 2);
  EXPECT_TRUE(host.AtCommandLine());
  EXPECT_TRUE(host.error_boxes().empty());
}

TEST_F(CoroutineTest, WindowSideTrapPostsTheErrorAndKeepsTheEnginesRestartPoint) {
  RecordingHost host;
  host.Start({}, LoopEngine);
  host.TakeOutput();

  // Window-side code runs engine code that fails with error 34.
  bool work_finished = false;
  RunUnderWindowTrap([&] {
    PrintErrorMessage(34);
    AbortToRetmain();
    work_finished = true;
  });
  EXPECT_FALSE(work_finished);
  EXPECT_EQ(PendingErrorId, 35);
  EXPECT_FALSE(IsRetmainTrapSaved());
  EXPECT_TRUE(host.TakeOutput().empty());

  // With an error pending, trapped work is skipped.
  bool ran = false;
  RunUnderWindowTrap([&] { ran = true; });
  EXPECT_FALSE(ran);
  PendingErrorId = 0;

  // The engine's own restart point still works.
  host.Type('f');
  EXPECT_EQ(g_body_runs, 2);
  host.Type('x');
  EXPECT_EQ(g_commands_done, 1);
  EXPECT_TRUE(host.error_boxes().empty());
}

TEST_F(CoroutineTest, AbortWithoutTrapOnTheWindowSideShowsRetmain1) {
  RecordingHost host;
  host.Start({}, LoopEngine);
  bool caught = false;
  try {
    AbortToRetmain();
  } catch (const RetmainAbort&) {
    caught = true;
  }
  EXPECT_TRUE(caught);
  ASSERT_EQ(host.error_boxes().size(), 1u);
  EXPECT_EQ(host.error_boxes()[0], "ABORT(RETMAIN1)");
  // A nested save keeps one level: the restore clears the held flag.
  SaveRetmainTrap();
  SaveRetmainTrap();
  EXPECT_TRUE(IsRetmainTrapSaved());
  RestoreRetmainTrap();
  EXPECT_FALSE(IsRetmainTrapSaved());
}

TEST_F(CoroutineTest, AbortBeforeAnyRestartPointEndsTheEngine) {
  RecordingHost host;
  host.Start({}, [] {
    g_log += "start;";
    AbortToRetmain();
  });
  ASSERT_EQ(host.error_boxes().size(), 1u);
  EXPECT_EQ(host.error_boxes()[0], "ABORT(RETMAIN0)");
  EXPECT_TRUE(host.Finished());
  EXPECT_FALSE(EngineCoroutineAlive());
  // Resuming an engine that has ended does nothing.
  ResumeEngine();
  EXPECT_EQ(g_log, "start;");
}

// A second engine in the same process starts from no wait state: the first one's "finished"
// must not be what the window side sees at the second one's first yield (a request it raises
// before it ever waits).
TEST_F(CoroutineTest, ASecondEngineStartsWithoutTheFirstOnesFinishedState) {
  CreateEngineCoroutine(EngineParkLoop);
  ResumeEngine();
  ASSERT_EQ(EngineWaitState, kEngineWaitFinished);
  CreateEngineCoroutine([] {
    RaiseGuiRequest(kGuiRefreshDataWindows);
    EngineParkLoop();
  });
  EXPECT_EQ(EngineWaitState, 0);
  ResumeEngine();
  EXPECT_EQ(GuiRequest, kGuiRefreshDataWindows);
  EXPECT_EQ(EngineWaitState, 0);
  EXPECT_TRUE(EngineCoroutineAlive());
  GuiRequest = 0;
}

TEST_F(CoroutineTest, AbortAfterThePointIsSetButBeforeItIsArmedShowsRetmain0AndContinues) {
  RecordingHost host;
  host.Start({}, [] {
    SetRetmainPoint([] {
      if (++g_body_runs == 1) AbortToRetmain();
      while (true) GetGuiEvent(1);
    });
  });
  EXPECT_EQ(g_body_runs, 2);
  ASSERT_EQ(host.error_boxes().size(), 1u);
  EXPECT_EQ(host.error_boxes()[0], "ABORT(RETMAIN0)");
  EXPECT_TRUE(host.AtCommandLine());
}

TEST_F(CoroutineTest, WindowCommandAtABusyPollStaysForTheCommandLineWait) {
  static uint16_t busy_answer;
  static uint16_t key_after_busy;
  busy_answer = key_after_busy = 0;
  RecordingHost host;
  host.Start({}, [] {
    while (!GetGuiEvent(9)) {
    }
    busy_answer = 1;
    key_after_busy = KeyEventRecord.KeyCode;
    while (true) GetGuiEvent(1);
  });
  EXPECT_TRUE(host.Busy());
  host.SendWindowCommand(0x8001);
  EXPECT_EQ(busy_answer, 1);
  EXPECT_EQ(key_after_busy, 0x8001);
  EXPECT_EQ(KeyEventRecord.KeyCode, 0x8001);  // left for the window-command handler
  EXPECT_EQ(EngineKeyEvent.character, 0);
  KeyEventRecord.KeyCode = 0;
}

vplatform::VirtualClock* g_engine_clock = nullptr;
int16_t g_answers[4];

TEST_F(CoroutineTest, KeyAvailableYieldsAtMostOncePer100Ms) {
  g_engine_clock = &clock_;
  RecordingHost host;
  host.Start({}, [] {
    ResetKeyPollClock();
    g_answers[0] = KeyAvailable();  // within 300 ms of the key wait: no poll
    g_log += "a;";
    g_engine_clock->Advance(301);
    g_answers[1] = KeyAvailable();  // polls: yields once
    g_log += "b;";
    g_engine_clock->Advance(100);
    g_answers[2] = KeyAvailable();  // within 100 ms: the cached answer, no yield
    g_log += "c;";
    g_engine_clock->Advance(1);
    g_answers[3] = KeyAvailable();  // 101 ms: polls again
    g_log += "d;";
    while (true) GetGuiEvent(1);
  });
  // Start stopped at the first real poll.
  EXPECT_EQ(g_log, "a;");
  EXPECT_TRUE(host.Busy());
  host.Type('k');
  // The second call did not yield; the third did.
  EXPECT_EQ(g_log, "a;b;c;");
  EXPECT_EQ(g_answers[1], 1);
  EXPECT_EQ(g_answers[2], 1);
  host.Tick();
  EXPECT_EQ(g_log, "a;b;c;d;");
  EXPECT_EQ(g_answers[3], 0);
  EXPECT_TRUE(host.AtCommandLine());
}

// A fake target for the hang check.
bool g_fake_stops = false;
int g_stop_calls = 0;
int g_reset_calls = 0;

struct HangCase {
  const char* name;
  uint32_t first_advance;  // time from the clock's start to the call
  uint16_t link_check_state;
  bool target_stops;
  int16_t result;
  uint16_t pending_error;
  int stop_calls;
  int reset_calls;
};

class HangCheckTest : public CoroutineTest, public ::testing::WithParamInterface<HangCase> {};

int16_t g_hang_result;
uint16_t g_hang_pending;
uint32_t g_hang_advance;
uint16_t g_hang_link_state;

TEST_P(HangCheckTest, Outcome) {
  const HangCase& c = GetParam();
  g_fake_stops = c.target_stops;
  g_stop_calls = g_reset_calls = 0;
  g_hang_advance = c.first_advance;
  g_hang_link_state = c.link_check_state;
  Hooks.StopTarget = [] { ++g_stop_calls; };
  Hooks.TargetReportsStop = [] { return g_fake_stops; };
  Hooks.ResetTarget = [] { ++g_reset_calls; };
  Hooks.PeekKey = [] {};
  static vplatform::VirtualClock* clock;
  clock = &clock_;
  RecordingHost host;
  host.Start({}, [] {
    ResetTimeoutClock();
    SetTimeoutInterval(1000);
    CheckTargetHang();  // starts the clock
    clock->Advance(g_hang_advance);
    KeyEventRecord.LinkCheckState = g_hang_link_state;
    g_hang_result = CheckTargetHang();
    g_hang_pending = PendingErrorId;
    PendingErrorId = 0;
    while (true) GetGuiEvent(1);
  });
  EXPECT_EQ(g_hang_result, c.result);
  EXPECT_EQ(g_hang_pending, c.pending_error);
  EXPECT_EQ(g_stop_calls, c.stop_calls);
  EXPECT_EQ(g_reset_calls, c.reset_calls);
}

INSTANTIATE_TEST_SUITE_P(
    Table, HangCheckTest,
    ::testing::Values(HangCase{"BelowTheInterval", 999, 0, false, 0, 0, 0, 0},
                      HangCase{"BeyondIntervalPlus2000RestartsTheClock", 3001, 0, false, 0, 0, 0,
                               0},
                      HangCase{"StopsWhenAsked", 1500, 0, true, 1, 808, 1, 0},
                      HangCase{"DoesNotStopAndIsReset", 1500, 0, false, 1, 0, 1, 1},
                      HangCase{"HeartbeatAlreadyStoppedIt", 1500, 1, true, 1, 0, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CoroutineTest, HangCheckReports809WhenTheStopFailsButTheTargetStopsLater) {
  // 809 is posted while the target does not report the stop; a stop seen after the peek keeps
  // the message and skips the reset.
  static int peeks;
  peeks = 0;
  g_stop_calls = g_reset_calls = 0;
  g_fake_stops = false;
  Hooks.StopTarget = [] { ++g_stop_calls; };
  Hooks.TargetReportsStop = [] { return g_fake_stops; };
  Hooks.ResetTarget = [] { ++g_reset_calls; };
  Hooks.PeekKey = [] {
    ++peeks;
    g_fake_stops = true;
  };
  static vplatform::VirtualClock* clock;
  clock = &clock_;
  RecordingHost host;
  host.Start({}, [] {
    CheckTargetHang();
    clock->Advance(1200);
    g_hang_result = CheckTargetHang();
    g_hang_pending = PendingErrorId;
    PendingErrorId = 0;
    while (true) GetGuiEvent(1);
  });
  EXPECT_EQ(g_hang_result, 1);
  EXPECT_EQ(g_hang_pending, 809);
  EXPECT_EQ(peeks, 1);
  EXPECT_EQ(g_reset_calls, 0);
}

TEST_F(CoroutineTest, HangCheckOnTheWindowSideAbortsWith800) {
  RecordingHost host;
  host.Start({}, LoopEngine);
  ResetTimeoutClock();
  CheckTargetHang();
  clock_.Advance(1500);
  RunUnderWindowTrap([] { CheckTargetHang(); });
  EXPECT_EQ(PendingErrorId, 800);
  PendingErrorId = 0;
}

TEST_F(CoroutineTest, KeyWaitTakesTheKeyAndRequestsTheTraceHistory) {
  RecordingHost host;
  TraceSampleState = 2;
  host.Start({}, [] {
    GetGuiEvent(1);
    while (true) GetGuiEvent(1);
  });
  // The first command-line wait asked for the trace-history refresh.
  ASSERT_FALSE(host.requests().empty());
  EXPECT_EQ(host.requests()[0], kGuiTraceHistory);
  EXPECT_EQ(TraceSampleState, 0);
  KeyEventRecord.ShiftBits = 16;
  host.PressKey(kKeyF1, 16, 0);
  EXPECT_EQ(EngineKeyEvent.key_code, kKeyF1);
  EXPECT_EQ(EngineKeyEvent.shift, 16);
  EXPECT_EQ(KeyEventRecord.KeyCode, 0);
}

}  // namespace
