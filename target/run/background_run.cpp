// The background run: the target runs while the engine waits at the prompt. The engine polls it
// at every resume, notices its stop, restarts it while a breakpoint's pass count lets it go on,
// shows the stop before the next prompt, and pauses and resumes it around memory accesses.
#include <cstdint>

#include "engine/coroutine.h"
#include "engine/gui_request.h"
#include "engine/host_services.h"
#include "engine/key_input.h"
#include "engine/macro_state.h"
#include "engine/messages.h"
#include "engine/subsystem_hooks.h"
#include "target/breakpoints/breakpoints.h"
#include "target/go/go_commands.h"
#include "target/link/driver_api.h"
#include "target/link/link_primitives.h"
#include "target/run/run_control.h"
#include "target/access/target_environment.h"
#include "target/state/target_state.h"
#include "target/trace/trace_display.h"

namespace {

// How long a pause waits for the board's answer between two checks of its stop request: the
// link's receive wait shared out over the checks, so that a target is reset only when it has
// not stopped within that wait.
constexpr uint32_t kPauseCheckWaitMs = kLinkByteTimeoutMs / kStopWaitResetChecks;

// A stop found while PauseBackgroundRun waits for it: the window side is not told (the run goes
// on right after the access).
bool g_pausing = false;
// The stop that CheckBackgroundStop found last came after a stop request of the user.
bool g_stop_was_aborted = false;

}  // namespace

int CheckBackgroundStop() {
  if (CheckRunAbortKey()) {
    if (StopTarget()) RunStopAborted = 1;
  } else if (BackgroundPollCount > kBackgroundStatusPolls &&
             RunStatusShown != kRunStatusBackground && StatusMessageCode == 0 &&
             TargetRunMode != kRunModeStep && TargetRunMode != kRunModeSyscallRestart &&
             !g_pausing) {
    // Once per run, whenever the status line is free: a RunStatusShown of 1 may still tell of
    // the stop message of an earlier run (or of a pause) that is no longer on the line, since
    // a load or the next command cleared it, and the run would then never say that it runs.
    ShowRunStatusText(kMessageTargetRunning, kStatusStyleRunning);
    RunStatusShown = kRunStatusBackground;
  }
  if (PollTargetStop()) {
    g_stop_was_aborted = RunStopAborted != 0;
    if (g_pausing) {
      RunStatusShown = kRunStatusNone;
    } else {
      ReportRunEnd(kRunGo, RunStopAborted);
    }
    StopWaitCount = 0;
    BackgroundPollCount = 0;
    RunStopAborted = 0;
    TargetRunState = kRunStateStopSeen;
    if (!g_pausing) {
      ClearRunStatusText();
      RefreshAfterKey();
      RunStatusShown = kRunStatusNone;
    }
    return 1;
  }
  if (StopRequested) {
    if (StopWaitCount < 0xFFFF) ++StopWaitCount;
    // The target does not stop when asked: from the tenth check on, every check resets it.
    if (StopWaitCount >= kStopWaitResetChecks) {
      ResetTarget();
      // Said once: the run ended by a reset of the link, not by a stop, and the PC now reads
      // as the start address (the words the hang check uses for the same case of a go).
      if (StopWaitCount == kStopWaitResetChecks) PendingErrorId = kStringRunFailedCpuReset;
    }
  }
  return 0;
}

int PollBackgroundRun(int force) {
  bool restarted = false;
  uint32_t restart_time = 0;
  bool forced = force != 0;
  while (TargetRunState == kRunStateRunning) {
    // A 16-bit count that wraps: a count held at 0xFFFF would never again be a multiple of 4,
    // and the run could then neither be stopped with ESC nor report a stop of its own.
    BackgroundPollCount = static_cast<uint16_t>(BackgroundPollCount + 1);
    bool check = RunStopAborted || forced ||
                 ((LineEditActive == 1 || MacroDepth != 0) && BackgroundPollCount % 4 == 0);
    if (!check) break;
    if (CheckBackgroundStop()) {
      // A stop the user asked for is no pass of a breakpoint, nor a breakpoint's stop: the
      // number of an earlier hit does not stay behind.
      if (g_stop_was_aborted) HitBreakpointNumber = 0;
      if (!g_stop_was_aborted && EvaluateBreakpointHit()) {
        // The restart is a background go again.
        TargetRunState = kRunStateStopped;
        BackgroundGoRequest = kBackgroundGo;
        RunWithPassCounts();
        if (!restarted) {
          restarted = true;
          restart_time = TickCount();
        }
        forced = true;
        if (TickCount() - restart_time >= kPassRestartPollMs) return 0;
        continue;
      }
      CommandPhase = kCommandPhaseIdle;
      StopEvaluated = 1;
      SavedCodeCursorMode = CodeCursorMode;
      return 1;
    }
    if (!restarted || TickCount() - restart_time >= kPassRestartPollMs) return 0;
  }
  return 0;
}

void FinishBackgroundRun() {
  if (TargetRunState != kRunStateStopSeen) return;
  if (!StopEvaluated) EvaluateBreakpointHit();
  ClearTraceBrowserMarks();
  StopEvaluated = 0;
  // A run the link lost has no stop position: the registers are those from before it ran. The
  // link's error is its message.
  if (!RunLostOnLink) ShowStopPosition(0);
  RunLostOnLink = 0;
  ShowStopMessage(0);
  if (SavedCodeCursorMode) CodeCursorMode = SavedCodeCursorMode;
  SavedCodeCursorMode = 0;
  TargetRunState = kRunStateStopped;
}

void FinishBackgroundRunIfStopped() {
  if (TargetRunState == kRunStateRunning) PollBackgroundRun(0);
  if (TargetRunState == kRunStateStopSeen) FinishBackgroundRun();
}

void PauseBackgroundRun() {
  if (TargetRunState != kRunStateRunning) return;
  g_pausing = true;
  int sent = StopTarget();
  if (sent) RunStopAborted = 1;
  // Each check that finds the target still running waits for the board's answer first: a
  // board on a socket needs a few milliseconds to send the break byte.
  while (!CheckBackgroundStop()) WaitForLinkReply(kPauseCheckWaitMs);
  g_pausing = false;
  if (!sent) {
    // The target had stopped on its own (a breakpoint, an exception) before the pause asked
    // it to: that stop stays for the user, and the access finds the target stopped.
    ReportRunEnd(kRunGo, 0);
    return;
  }
  TargetRunState = kRunStatePaused;
  ClearRunStatusText();
  RunStatusShown = kRunStatusForeground;
}

void ResumeBackgroundRun() {
  if (TargetRunState != kRunStatePaused) return;
  // A background run is a plain go, which records the trace: the resumed run starts it again,
  // unless TS stopped it meanwhile (TraceGoState).
  TargetRunState = kRunStateResuming | kRunStateStartTrace;
  BackgroundGoRequest = kBackgroundGo;
  RunUntilStop(kRunGo | kRunResumeFlag);
  BackgroundGoRequest = 0;
  TargetRunState = kRunStateRunning;
}
