// The run-control commands ESC, TG and TS and the settings hooks of the hardware-break, trace,
// CPU-environment and emulation-ROM settings, which this board does not have.
#include "target/run/run_commands.h"

#include "engine/gui_request.h"
#include "engine/interpreter.h"
#include "engine/messages.h"
#include "target/access/target_access.h"
#include "target/link/driver_api.h"
#include "target/run/run_control.h"
#include "target/target_state.h"

namespace {

constexpr int kErrorNotAvailable = 34;

// Every settings hook: a command asking for the setting is told it does not exist here.
int RefuseFromCommand(int kind) {
  if (kind == kHookFromCommand) PrintErrorMessage(kErrorNotAvailable);
  return 1;
}

bool TraceCommandsRefused() {
  if ((TraceFeature & kTraceFeatureOff) == 0) return false;
  CommandNotSupported();
  return true;
}

}  // namespace

int HardwareBreakHook(int kind, int index) { return RefuseFromCommand(kind); }
int TraceAddressHook(int kind) { return RefuseFromCommand(kind); }
int TraceModeHook(int kind) { return RefuseFromCommand(kind); }
int CpuEnvironmentHook(int kind) { return RefuseFromCommand(kind); }
int EmulationRomHook(int kind) { return RefuseFromCommand(kind); }

void StartTrace() { CheckTvxResult(TvxTrace(TvxHandle, 1)); }
void StopTrace() { CheckTvxResult(TvxTrace(TvxHandle, 0)); }

void EscCommand() {
  if ((TargetRunState & 1) == 0) return;
  if (StopTarget()) RunStopAborted = 1;
}

void TraceGoCommand() {
  if (TraceCommandsRefused()) return;
  TraceGoState = 0;
  if (TargetRunState & 1) {
    StartTrace();
    TraceSampleState = 2;
  }
}

void TraceStopCommand() {
  if (TraceCommandsRefused()) return;
  if ((TargetRunState & 1) == 0) return;
  StopTrace();
  TraceGoState = 1;
}

void HardwareBreakCommand() { HardwareBreakHook(kHookFromCommand, 0); }

void TraceTriggerCommand() {
  if (TraceCommandsRefused()) return;
  TraceAddressHook(kHookFromCommand);
}

void TraceConditionCommand() {
  if (TraceCommandsRefused()) return;
  TraceModeHook(kHookFromCommand);
}

void EnvironmentCommand() { CpuEnvironmentHook(kHookFromCommand); }

void EmulationRomCommand() { EmulationRomHook(kHookFromCommand); }

void InstallRunCommands() {
  SetCommandHandler(0xDF, EscCommand);
  SetCommandHandler(0xDC, TraceGoCommand);
  SetCommandHandler(0xDB, TraceStopCommand);
  SetCommandHandler(0xC0, HardwareBreakCommand);
  SetCommandHandler(0xE6, TraceTriggerCommand);
  SetCommandHandler(0xE5, TraceConditionCommand);
  SetCommandHandler(0xE9, EnvironmentCommand);
  SetCommandHandler(0xE8, EmulationRomCommand);
}
