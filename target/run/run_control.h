// Run control: starting the target program, finding out when and why it stopped, and the
// background run that the engine polls while it waits at the prompt.
//
// A go runs in the background (the engine returns to the prompt and polls the target at every
// resume) or in the foreground (the engine waits, with ESC as the way out); a single step always
// runs in the foreground. At every stop the registers are read back and the stop cause becomes
// TargetMessage. Stops at the system-call entry are served (system_call.h) and the target is
// restarted without the user seeing them. Accesses to memory during a background run pause and
// resume it (target_access.h).
//
// The run states (TargetRunState, target_state.h): 0 stopped, 1 running in the background,
// 2 its stop has been seen and awaits FinishBackgroundRun, 4 paused for an access, 8 being
// resumed; bit 7 asks RunUntilStop to start the trace with the run.
#pragma once
#include <cstdint>

#include "target/run/run_facade.h"
#include "target/state/target_state.h"

// ---- Run words ----

// TargetRunMode values.
inline constexpr uint16_t kRunModeIdle = 0;
inline constexpr uint16_t kRunModeGo = 1;
inline constexpr uint16_t kRunModeStep = 2;
inline constexpr uint16_t kRunModeSyscallRestart = 3;  // restarted after a served system call
inline constexpr uint16_t kRunModeStopRequested = 4;   // ESC, a plug-in request or closing

// StepPhase values (source-line steps of the go and step commands).
inline constexpr uint16_t kStepPhaseNone = 0;
inline constexpr uint16_t kStepPhaseFirst = 1;
inline constexpr uint16_t kStepPhaseLater = 2;
inline constexpr uint16_t kStepPhaseStopped = 16;  // the step ended with a stop cause

// RunStatusShown values.
inline constexpr uint16_t kRunStatusNone = 0;
inline constexpr uint16_t kRunStatusForeground = 1;  // a stop message or a foreground go's text
inline constexpr uint16_t kRunStatusBackground = 2;  // the target-running text of a background run

// BackgroundGoRequest: a go that returns at once and leaves the target running.
inline constexpr uint16_t kBackgroundGo = 2;

// RunUntilStop modes.
inline constexpr int kRunGo = 0;
inline constexpr int kRunStep = 1;
inline constexpr int kRunResumeFlag = 0x100;  // the resume of a paused background run

// Run control's one state record. Its words are reached through the references below, by the
// names the code uses throughout; ResetRunControl puts the whole record back with one
// assignment.
struct RunControlState {
  uint16_t TargetRunMode = kRunModeIdle;
  uint16_t TargetStarted = 0;  // set at a start, cleared when its stop has been read
  uint16_t StepPhase = kStepPhaseNone;
  uint16_t StopMessagePending = 0;  // TargetMessage holds a stop-cause text to show
  uint16_t StopRequested = 0;       // StopTarget ran during this run: a system-call stop is kept
  uint16_t BackgroundGoRequest = 0;
  uint8_t RunStopAborted = 0;        // the user asked the background run to stop
  uint16_t BackgroundPollCount = 0;  // background poll calls since the run started
  uint16_t StopWaitCount = 0;        // checks since a stop request that found the target running
  uint16_t StopEvaluated = 0;        // the background poll already evaluated the pass counts
  uint32_t SavedCodeCursorMode = 0;  // the code-pane cursor mode at that moment
  uint16_t RunStatusShown = kRunStatusNone;
  uint16_t PluginTargetBusy = 0;  // 1 from a start until its stop is read
  // The loader's address of main; all ones asks the next go to arm the hang check.
  uint32_t MainAddress = 0;
  // The run ended because the link failed while the target ran (or while a paused run was
  // resumed): where the target is, nobody knows, so its end shows no stop position.
  uint16_t RunLostOnLink = 0;

  // Words of run_control.cpp alone.
  // The hang check watches this run (a step, a resume, a requested stop, or the first go after
  // a load).
  bool timeout_armed = false;
  // The last register read after a stop took only r1 and r2 (a system-call stop in mode 3).
  bool partial_registers = false;
  // The code of the status message the run control posted last (to clear only its own).
  uint16_t posted_status = 0;
  // The last stop was at the system-call entry, so ReadStopCause left the trace on and the
  // plug-in waiting: a served call goes on at once. When the stop is not served after all, the
  // run ends there and CheckTargetStopped does that part.
  bool end_of_run_pending = false;
};

extern RunControlState RunControl;

inline uint16_t& TargetRunMode = RunControl.TargetRunMode;
inline uint16_t& TargetStarted = RunControl.TargetStarted;
inline uint16_t& StepPhase = RunControl.StepPhase;
inline uint16_t& StopMessagePending = RunControl.StopMessagePending;
inline uint16_t& StopRequested = RunControl.StopRequested;
inline uint16_t& BackgroundGoRequest = RunControl.BackgroundGoRequest;
inline uint8_t& RunStopAborted = RunControl.RunStopAborted;
inline uint16_t& BackgroundPollCount = RunControl.BackgroundPollCount;
inline uint16_t& StopWaitCount = RunControl.StopWaitCount;
inline uint16_t& StopEvaluated = RunControl.StopEvaluated;
inline uint32_t& SavedCodeCursorMode = RunControl.SavedCodeCursorMode;
inline uint16_t& RunStatusShown = RunControl.RunStatusShown;
inline uint16_t& PluginTargetBusy = RunControl.PluginTargetBusy;
// PluginTargetBusy as the plug-in's services ask it: PluginTargetRuns, target/run/run_facade.h.
inline uint32_t& MainAddress = RunControl.MainAddress;
inline uint16_t& RunLostOnLink = RunControl.RunLostOnLink;

// Polls of a foreground run before the target-running text appears, polls of a background run
// before it appears there, and failed checks after a stop request before the target is reset.
inline constexpr int kForegroundStatusPolls = 400;
inline constexpr int kBackgroundStatusPolls = 10;
inline constexpr int kStopWaitResetChecks = 10;
// How long the background poll goes on after a pass-count restart.
inline constexpr uint32_t kPassRestartPollMs = 100;

// The hang check's interval outside a requested stop.
inline constexpr uint32_t kRunTimeoutMs = 1000;

// ---- Starting and stopping ----

// Starts the target (mode kRunGo or kRunStep, | kRunResumeFlag when a paused background run is
// resumed) and waits for the stop, unless it is a go with BackgroundGoRequest set. Returns what
// ReportRunEnd returned (mode | aborted flag), or the mode when nothing was started.
int RunUntilStop(int mode);
// Writes the registers and starts the target: TvxStep for kRunStep, else TvxRun. Returns the
// driver's result; after a failure the target counts as stopped with the link's text.
int32_t StartTarget(int mode);
// 1 stopped (also when nothing was started, and when the link failed), 0 still running.
int ReadStopCause();
// Reads the PC, then r1 and r2 after a served system call at the entry, else all registers.
void ReloadRegisters();
// ReadStopCause, serving a system call and restarting the target. 1 stopped, 0 running.
int CheckTargetStopped();
// CheckTargetStopped and the after-stop hook. 1 stopped, 0 running.
int PollTargetStop();
// Asks a running target to stop. 1 when a break signal had to be sent.
int StopTarget();
// Takes a stop request (ESC typed, or StopRequest set by the plug-in). 1 when there was one.
int CheckRunAbortKey();
// Sets StopRequest (an ESC typed while the target runs).
void SetStopRequest();
// The end of a run: status line, the window side told, the trace sample state. Returns
// mode | aborted.
int ReportRunEnd(int mode, int aborted);
// While the target runs in the background: status message 5 and 1. Else 0.
int RefuseWhileRunning();
// Engine error 125 while the target runs in the background (commands that need it stopped).
void AbortWhileRunning();
// True when the target reports a stop (the hang check).
bool TargetReportsStop();

// The text of stop-cause `status` (the masked status word): the code 160 + the lowest set bit
// among bits 10 to 23, or 0 when none is set.
int StopCauseCode(uint32_t status);
// True for the codes whose stop shows no text (hardware break, breakpoint, step finished).
bool IsSilentStopCode(int code);

// ---- The background run ----

// Called at every resume of the engine at the prompt and by the G command. 1 when the
// background run has stopped (the caller returns to the command loop), else 0.
int PollBackgroundRun(int force);
// One check of the background run. 1 when its stop was found.
int CheckBackgroundStop();
// Command loop, before each prompt: shows a background run's stop.
void FinishBackgroundRun();
// The macro language, before each body line: the same when a background run has stopped.
void FinishBackgroundRunIfStopped();
// Around accesses that need a stopped target: only act on TargetRunState 1 and 4.
void PauseBackgroundRun();
void ResumeBackgroundRun();

// ---- Stop display ----

// The status text of the last stop: "ﾌﾞﾚｰｸ No.= n", or the pending stop-cause text. With `flag`
// set HitBreakpointNumber is cleared.
void ShowStopMessage(int flag);

// The run's text on the status line (a status message): the target-running text (message,
// kStatusStyleRunning), or with kStatusStyleStop the stop text ShowStopMessage left in
// MessageText. Clearing takes away only the text run control posted itself.
void ShowRunStatusText(int message, int style);
void ClearRunStatusText();
// After a command that changed the layout: the code pane's separator, the status line without a
// run's text, and the console cursor where it was.
void RefreshAfterKey();

// Status line styles.
inline constexpr int kStatusStyleRunning = 7;
inline constexpr int kStatusStyleStop = 32;

// ---- State ----

// The whole record back to its start values, and the stop request of the window side cleared
// (ResetModuleState).
void ResetRunControl();
