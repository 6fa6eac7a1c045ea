// Run control: starting the target, waiting for its stop, reading the stop cause and the
// registers, serving system-call stops and asking a running target to stop.
#include "target/run/run_control.h"

#include "target/go/go_commands.h"

#include <cstdio>
#include <cstring>

#include "engine/code_pane_services.h"
#include "engine/coroutine.h"
#include "engine/gui_request.h"
#include "engine/command_table.h"
#include "engine/key_input.h"
#include "engine/messages.h"
#include "engine/screen.h"
#include "engine/settings/shared_buffers.h"
#include "engine/subsystem_hooks.h"
#include "target/access/target_access.h"
#include "target/breakpoints/breakpoints.h"
#include "target/link/driver_api.h"
#include "target/run/run_registers.h"
#include "target/run/settings_hooks.h"
#include "target/syscall/system_call.h"
#include "target/state/target_state.h"
#include "target/trace/trace_switch.h"

RunControlState RunControl;

namespace {

constexpr uint32_t kStopCauseMask = 0xFFFC00;
constexpr int kFirstCauseBit = 10;
constexpr int kLastCauseBit = 23;

// The record's own words, by the names this file uses.
bool& g_timeout_armed = RunControl.timeout_armed;
bool& g_partial_registers = RunControl.partial_registers;
uint16_t& g_posted_status = RunControl.posted_status;
bool& g_end_of_run_pending = RunControl.end_of_run_pending;

bool InSourceLineStep() { return StepPhase == kStepPhaseFirst || StepPhase == kStepPhaseLater; }

void ClearAlertStatus() {
  if ((StatusMessageCode & kStatusCodeHint) == 0 &&
      (StatusMessageCode & (kStatusCodeMessageText | kStatusCodeAlert)) != 0)
    StatusMessageCode = 0;
}

void NotifyPlugin(PluginStatus status) { WindowSide.NotifyPluginStatus(static_cast<int>(status)); }

// A start or a stop poll that the link refused: the target counts as stopped, and the link's
// text (already in TargetMessage through CheckTvxResult) is the stop cause.
void TreatAsStoppedAfterLinkFailure() {
  TargetStarted = 0;
  g_end_of_run_pending = false;
  if (PluginTargetBusy) {
    PluginTargetBusy = 0;
    NotifyPlugin(PluginStatus::kStopProcessed);
  }
  StopMessagePending = TargetMessage[0] != '\0';
  if (InSourceLineStep()) StepPhase = kStepPhaseStopped;
}

bool AtSyscallEntry() {
  return SyscallEntryPoint != 0 && RunRegister(kRunRowPc) == SyscallEntryPoint;
}

// The end of a run for the trace and the plug-in: the trace is switched off and the plug-in
// learns that the target is free again.
void EndRunForPlugin() {
  g_end_of_run_pending = false;
  CheckTvxResult(TvxTrace(TvxHandle, 0));
  PluginTargetBusy = 0;
  NotifyPlugin(PluginStatus::kStopProcessed);
}

// A stop that the user sees: the end of the run that a stop at the entry left out is done now.
void FinishEndOfRun() {
  if (g_end_of_run_pending) EndRunForPlugin();
}

}  // namespace

void ShowRunStatusText(int message, int style) {
  if (style == kStatusStyleStop) {
    // ShowStopMessage has put the text into MessageText.
    PostStatusMessage(0, kStatusKindWaitBusy);
  } else {
    PostStatusMessage(static_cast<uint16_t>(message), kStatusKindAlert);
  }
  g_posted_status = StatusMessageCode;
}

void ClearRunStatusText() {
  if (g_posted_status != 0 && StatusMessageCode == g_posted_status) StatusMessageCode = 0;
  g_posted_status = 0;
}

void ResetRunControl() {
  RunControl = RunControlState{};
  StopRequest = 0;
}

int StopCauseCode(uint32_t status) {
  uint32_t masked = status & kStopCauseMask;
  for (int bit = kFirstCauseBit; bit <= kLastCauseBit; ++bit) {
    if (masked & (uint32_t{1} << bit)) return kStopCodeBase + bit;
  }
  return 0;
}

bool IsSilentStopCode(int code) {
  return code == kStopCodeHardwareBreak || code == kStopCodeSoftwareBreak ||
         code == kStopCodeStepDone;
}

int RunUntilStop(int mode) {
  ClearAlertStatus();
  const int base = mode & 0xFF;
  g_timeout_armed = MainAddress == 0xFFFFFFFFu || mode != kRunGo;
  if (g_timeout_armed) ResetTimeoutClock();
  MainAddress = 0;
  if (TargetAccessError) {
    // Nothing starts. The trace request of this go goes with it: left in the run state, it
    // would make a later background poll (or a 1 put into bit 0) see a run that never began.
    TargetRunState &= static_cast<uint16_t>(~kRunStateStartTrace);
    return mode;
  }

  if (base == kRunGo) {
    HardwareBreakHook(kHookBeforeGo, 0);
    TraceAddressHook(kHookBeforeGo);
    if (TraceGoState == 0 && (TargetRunState & kRunStateStartTrace)) {
      StartTrace();
      TraceSampleState = 2;
      NewTraceData = 1;
    }
  }
  if ((mode & kRunResumeFlag) == 0) TraceGoState = 0;

  StartTarget(mode);
  TargetRunState = kRunStateRunning;
  if (base == kRunGo && BackgroundGoRequest == kBackgroundGo) return mode;

  TargetRunMode = base == kRunStep ? kRunModeStep : kRunModeGo;
  int aborted = 0;
  int polls = 0;
  while (!PollTargetStop()) {
    if (polls < 0x7FFFFFFF) ++polls;
    if (CheckRunAbortKey() || CommandPhase == kCommandPhaseClosing) {
      TargetRunMode = kRunModeStopRequested;
      CommandPhase = kCommandPhaseBreakRequested;
      if (!g_timeout_armed) {
        g_timeout_armed = true;
        ResetTimeoutClock();
      }
      if (StopTarget()) aborted = 1;
    }
    if (g_timeout_armed) {
      if (CheckTargetHang()) {
        // The hang check stopped or reset the target: the run is over, whatever it left.
        SetTimeoutInterval(kRunTimeoutMs);
        TargetRunState = kRunStateStopped;
        TargetRunMode = kRunModeIdle;
        TargetStarted = 0;
        PluginTargetBusy = 0;
        AbortToRetmain();
      }
    } else if (polls > kForegroundStatusPolls && RunStatusShown == kRunStatusNone &&
               TargetRunMode != kRunModeStep && TargetRunMode != kRunModeSyscallRestart) {
      ShowRunStatusText(kMessageTargetRunning, kStatusStyleRunning);
      RunStatusShown = kRunStatusForeground;
    }
  }
  SetTimeoutInterval(kRunTimeoutMs);
  TargetRunState = kRunStateStopped;
  return ReportRunEnd(mode, aborted);
}

int32_t StartTarget(int mode) {
  TargetStarted = 1;
  RunLostOnLink = 0;
  const bool syscall_restart = TargetRunMode == kRunModeSyscallRestart;
  if (syscall_restart) {
    WriteSyscallRegisters();
  } else {
    CheckSyscallEntryBeforeRun();
    if (StepPhase != kStepPhaseLater) WriteChangedRegisters();
    PluginTargetBusy = 1;
    NotifyPlugin(PluginStatus::kRunStarted);
  }
  int32_t result;
  EnterGuiStack();
  if ((mode & 0xFF) == kRunStep) {
    result = TvxStep(TvxHandle);
  } else {
    result = TvxRun(TvxHandle);
  }
  LeaveGuiStack();
  if ((mode & 0xFF) == kRunStep && result == kTvxTextForceBreak) {
    TvxGetErrorString(TvxHandle, result, TargetMessage, kTargetMessageSize);
  } else if (result != 0) {
    CheckTvxResult(result);
  }
  if (result != 0 && result != kTvxTextForceBreak) {
    TreatAsStoppedAfterLinkFailure();
    // A paused run that cannot go on has run before: its stop was never seen either.
    if (mode & kRunResumeFlag) RunLostOnLink = 1;
  }
  return result;
}

int ReadStopCause() {
  if (!TargetStarted) return 1;
  uint16_t state = 0;
  int32_t result = TvxInfo(TvxHandle, &state);
  if (result != 0) {
    CheckTvxResult(result);
    TreatAsStoppedAfterLinkFailure();
    RunLostOnLink = 1;
    return 1;
  }
  if (state & kTvxInfoCpuHung) {
    PostStatusMessage(kStatusCpuHung, kStatusKindText);
    PendingErrorId = kStringTargetHung;
    TargetStarted = 0;
    PluginTargetBusy = 0;
    g_end_of_run_pending = false;
    return 1;
  }
  if (state & kTvxInfoRunning) return 0;

  uint32_t status = 0;
  result = TvxGetBreakStatus(TvxHandle, &status);
  if (result != 0) {
    CheckTvxResult(result);
    TreatAsStoppedAfterLinkFailure();
    RunLostOnLink = 1;
    return 1;
  }
  if (InSourceLineStep()) {
    ReadPcRegister();
    g_partial_registers = true;
    if (AtSyscallEntry()) ReloadRegisters();
  } else {
    ReloadRegisters();
  }
  if (!(AtSyscallEntry() && CommandPhase != kCommandPhaseBreakRequested)) {
    EndRunForPlugin();
  } else {
    g_end_of_run_pending = true;
  }
  TargetStarted = 0;
  int code = StopCauseCode(status);
  if (code != 0) {
    if (IsSilentStopCode(code)) {
      StopMessagePending = 0;
    } else {
      TvxGetErrorString(TvxHandle, code, TargetMessage, kTargetMessageSize);
      TargetMessage[kTargetMessageSize - 1] = '\0';
      StopMessagePending = 1;
      if (InSourceLineStep()) StepPhase = kStepPhaseStopped;
    }
  } else if (StatusMessageCode == 0) {
    TargetMessage[0] = '\0';
  }
  return 1;
}

void ReloadRegisters() {
  ReadPcRegister();
  if (TargetRunMode == kRunModeSyscallRestart && AtSyscallEntry()) {
    ReadSyscallRegisters();
    g_partial_registers = true;
  } else {
    ReadAllRegisters();
    g_partial_registers = false;
  }
}

int CheckTargetStopped() {
  if (!ReadStopCause()) return 0;
  if (TargetRunMode == kRunModeIdle || TargetRunMode == kRunModeStopRequested) {
    FinishEndOfRun();
    StopRequested = 0;
    return 1;
  }
  if (!StopRequested && TargetRunMode != kRunModeStep && SystemCallService()) {
    TargetRunMode = kRunModeSyscallRestart;
    StartTarget(kRunGo);
    return 0;
  }
  // A stop the user sees: the registers must all be current, also after a system-call restart
  // that read only r1 and r2.
  if (g_partial_registers && !InSourceLineStep()) {
    ReadAllRegisters();
    g_partial_registers = false;
  }
  // Not served (a step onto the entry, an untagged request, a user breakpoint there): the run
  // ends here like at any other stop.
  FinishEndOfRun();
  TargetRunMode = kRunModeIdle;
  ClearAlertStatus();
  StopRequested = 0;
  return 1;
}

int PollTargetStop() {
  // AfterStopHook: nothing to do on this system.
  if (CheckTargetStopped()) return 1;
  // A trace that stopped by itself while the target goes on (a full buffer): the history
  // display is due.
  if (TraceSampleState == 1 && Hooks.TraceStoppedStatus() != 0) TraceSampleState = 2;
  return 0;
}

int StopTarget() {
  if (TargetRunMode == kRunModeSyscallRestart || TargetRunMode == kRunModeStopRequested) {
    EnterGuiStack();
    int32_t result = TvxBreak(TvxHandle);
    LeaveGuiStack();
    CheckTvxResult(result);
  }
  StopRequested = 1;
  if (PollTargetStop()) return 0;
  if (TargetStarted) {
    EnterGuiStack();
    int32_t result = TvxBreak(TvxHandle);
    LeaveGuiStack();
    CheckTvxResult(result);
  }
  return 1;
}

bool TargetReportsStop() { return PollTargetStop() != 0; }

int CheckRunAbortKey() {
  // Keys reach the engine only while it runs; the window side (a pause for one of its reads)
  // sees only a StopRequest already set. ESC is looked for without taking the other keys typed
  // meanwhile: they stay for the program's get-character call and for the command line.
  if (EngineActive && EscapeTypedAhead()) StopRequest = 1;
  if (!StopRequest) return 0;
  StopRequest = 0;
  // A stop was asked for: the ESC that asked is taken. The other keys typed meanwhile stay for
  // the command line (dropping them would lose the lines typed while the target ran).
  if (EngineActive) {
    EscapeTypedAhead();  // a key that came just now is kept first
    if (TakeEscapeTypedAhead()) CommandPhase = kCommandPhaseBreakRequested;
  }
  return 1;
}

void SetStopRequest() { StopRequest = 1; }

int ReportRunEnd(int mode, int aborted) {
  if (RunStatusShown & 1) {
    ClearRunStatusText();
    RefreshAfterKey();
    RunStatusShown = kRunStatusNone;
  }
  // The window side repaints its data windows from the stopped target.
  if (EngineActive && GuiRequest == 0) RaiseGuiRequest(kGuiRefreshDataWindows);
  if (TraceSampleState == 1 && (mode & 0xFF) == kRunGo) TraceSampleState = 2;
  return mode | aborted;
}

int RefuseWhileRunning() {
  if ((TargetRunState & kRunStateRunning) == 0) return 0;
  PostStatusMessage(kStatusTargetRuns, kStatusKindText);
  return 1;
}

void AbortWhileRunning() {
  if (TargetRunState & kRunStateRunning) AbortWithError(kErrorTargetRuns);
}

void ShowStopMessage(int flag) {
  char text[kTargetMessageSize + 32] = "";
  if (HitBreakpointNumber != 0) {
    CopyText(text, sizeof text, LoadMessageText(kMessageBreakNumber));
    size_t n = std::strlen(text);
    std::snprintf(text + n, sizeof text - n, "%u", static_cast<unsigned>(HitBreakpointNumber));
  }
  if (StopMessagePending && TargetMessage[0]) CopyText(text, sizeof text, TargetMessage);
  if (text[0]) {
    CopyText(MessageText, sizeof MessageText, text);
    ShowRunStatusText(0, kStatusStyleStop);
    RunStatusShown = kRunStatusForeground;
  }
  if (flag) HitBreakpointNumber = 0;
}

bool PluginTargetRuns() { return PluginTargetBusy != 0; }

void RefreshAfterKey() {
  uint16_t region = CurrentRegion;
  uint16_t column = CursorColumn;
  uint16_t row = CursorRow;
  CodePane.DrawPaneSeparator();
  // The redrawn status line no longer shows a run's text.
  RunStatusShown = kRunStatusNone;
  if (CurrentRegion != region) SwitchScreenRegion(CurrentRegion, region);
  SetConsoleCursor(column, row);
}
