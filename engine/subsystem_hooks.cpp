// The engine's slots into the target layer and the key input, at the answers of their owners'
// absence; each owner's installer fills its own (InstallDefaultServices).
#include "engine/subsystem_hooks.h"

namespace {

// Standing in for an empty slot, it lets callers call through the table without a null test.
void Nothing() {}
bool NoStop() { return false; }
int NoBackgroundStop(int) { return 0; }
int NoTargetStop() { return 0; }
void NoGo(int) {}
void NoStep(int, int, int) {}
std::string NoBreakpointText() { return std::string(); }
// With a count of 0, BreakpointWindowAction's check line >= 1 && line <= 0 fails for every line,
// so it calls neither ToggleBreakpoint nor DeleteBreakpoint.
int NoBreakpoints() { return 0; }
// Nonzero means refused; 0 would report a toggle that never happened.
int RefuseToggle(int) { return 1; }
void NoDelete(int) {}
int NoMemoryEntry(const char*, uint32_t, uintptr_t) { return 0; }
int NoTraceStop() { return 0; }
void NoTargetEnvironment(int) {}

}  // namespace

extern const EngineHooks kDefaultEngineHooks;
// Designated initializers must keep the member order of EngineHooks, and a slot left out here
// would be null.
constexpr EngineHooks kDefaultEngineHooks = {
    .StopTarget = Nothing,
    .TargetReportsStop = NoStop,
    .ResetTarget = Nothing,
    .PeekKey = Nothing,
    .PauseBackgroundRun = Nothing,
    .ResumeBackgroundRun = Nothing,
    .PollBackgroundRun = NoBackgroundStop,
    .PollTargetStop = NoTargetStop,
    .SetStopRequest = Nothing,
    .ExecuteGoCommand = NoGo,
    .RepeatStep = NoStep,
    .BreakpointListText = NoBreakpointText,
    .BreakpointCount = NoBreakpoints,
    .ToggleBreakpoint = RefuseToggle,
    .DeleteBreakpoint = NoDelete,
    .RemoveAllBreakpoints = Nothing,
    .ReportTargetAccessError = Nothing,
    .EnterMemoryValues = NoMemoryEntry,
    .TraceOnOff = Nothing,
    .TraceStoppedStatus = NoTraceStop,
    .InitTargetEnvironment = NoTargetEnvironment,
    .RunDeferredRequest = Nothing,
};

// A writable copy: installers change this one, while the defaults stay intact for a reset.
EngineHooks Hooks = kDefaultEngineHooks;
