// The settings hooks of the hardware-break, trace, CPU-environment and emulation-ROM settings,
// which this board does not have.
#include "target/run/settings_hooks.h"

#include "engine/messages.h"

namespace {

// Every settings hook: a command asking for the setting is told it does not exist here.
int RefuseFromCommand(int kind) {
  if (kind == kHookFromCommand) PrintErrorMessage(kErrorCommand);
  return 1;
}

}  // namespace

int HardwareBreakHook(int kind, int index) { return RefuseFromCommand(kind); }
int TraceAddressHook(int kind) { return RefuseFromCommand(kind); }
int TraceModeHook(int kind) { return RefuseFromCommand(kind); }
int CpuEnvironmentHook(int kind) { return RefuseFromCommand(kind); }
int EmulationRomHook(int kind) { return RefuseFromCommand(kind); }
