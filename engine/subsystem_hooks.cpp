// The engine's slots into the target layer: test seams filled with their owners, and the
// defaults of the trace display's slots and of the one with no owner in this build.
#include "engine/subsystem_hooks.h"

#include "engine/keys.h"
#include "target/access/target_environment.h"
#include "target/breakpoints/breakpoints.h"
#include "target/go/go_commands.h"
#include "target/memory_commands/entry_command.h"
#include "target/run/run_control.h"

namespace {

void Nothing() {}
// The hang check stops the target through run control (StopTarget's answer is not needed).
void StopTargetNow() { StopTarget(); }
void PeekOnce() { PeekKey(); }
int NoTraceStop() { return 0; }

}  // namespace

extern const EngineHooks kDefaultEngineHooks;
constexpr EngineHooks kDefaultEngineHooks = {
    .StopTarget = StopTargetNow,
    .TargetReportsStop = TargetReportsStop,
    .ResetTarget = ResetTarget,
    .PeekKey = PeekOnce,
    .PauseBackgroundRun = PauseBackgroundRun,
    .ResumeBackgroundRun = ResumeBackgroundRun,
    .PollBackgroundRun = PollBackgroundRun,
    .SetStopRequest = SetStopRequest,
    .ExecuteGoCommand = ExecuteGoCommand,
    .RepeatStep = RepeatStep,
    .BreakpointListText = BreakpointListText,
    .BreakpointCount = WindowBreakpointCount,
    .ToggleBreakpoint = WindowToggleBreakpoint,
    .DeleteBreakpoint = WindowDeleteBreakpoint,
    .RemoveAllBreakpoints = RemoveAllBreakpoints,
    .ReportTargetAccessError = Nothing,
    .EnterMemoryValues = EnterWindowMemoryValues,
    .TraceOnOff = Nothing,
    .TraceStoppedStatus = NoTraceStop,
};

EngineHooks Hooks = kDefaultEngineHooks;
