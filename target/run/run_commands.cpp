// The run-control command ESC and the commands of the hardware-break, CPU-environment and
// emulation-ROM settings, which call their settings hooks (settings_hooks.cpp).
#include "target/run/run_commands.h"

#include "engine/command_table.h"
#include "engine/subsystem_hooks.h"
#include "target/run/run_control.h"
#include "target/state/target_state.h"

void EscCommand() {
  if ((TargetRunState & kRunStateRunning) == 0) return;
  if (StopTarget()) RunStopAborted = 1;
}

void HardwareBreakCommand() { HardwareBreakHook(kHookFromCommand, 0); }

void EnvironmentCommand() { CpuEnvironmentHook(kHookFromCommand); }

void EmulationRomCommand() { EmulationRomHook(kHookFromCommand); }

void InstallRunCommands() {
  // The engine base's hang check, the background run's pauses and ESC while the target runs.
  Hooks.StopTarget = [] { StopTarget(); };
  Hooks.TargetReportsStop = TargetReportsStop;
  Hooks.SetStopRequest = SetStopRequest;
  Hooks.PauseBackgroundRun = PauseBackgroundRun;
  Hooks.ResumeBackgroundRun = ResumeBackgroundRun;
  Hooks.PollBackgroundRun = PollBackgroundRun;
  Hooks.PollTargetStop = PollTargetStop;
  SetCommandHandler(0xDF, EscCommand);
  SetCommandHandler(0xC0, HardwareBreakCommand);
  SetCommandHandler(0xE9, EnvironmentCommand);
  SetCommandHandler(0xE8, EmulationRomCommand);
}
