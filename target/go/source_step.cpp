// Source-line steps of the go and step commands: instruction steps until the PC stands at the
// start of a line, and the first step after a load, which goes to main.
#include "target/go/go_commands.h"

#include "engine/key_input.h"
#include "engine/messages.h"
#include "symbols/storage/modules_lines.h"
#include "target/breakpoints/breakpoints.h"
#include "target/go/step_support.h"
#include "target/registers/register_table.h"
#include "target/run/run_control.h"
#include "target/run/run_registers.h"

namespace {

uint32_t Pc() { return RegisterValues[kRegisterSlotPc]; }

// The first source step after a load: a run to main. 1 when it stopped anywhere else (a user
// breakpoint, ESC, an error) or main could not get its breakpoint.
int RunToMain(uint32_t main) {
  TemporaryBreakpoint at_main;
  if (at_main.Set(main, false) != 0) {
    PostStatusMessage(kStatusCannotPlant, kStatusKindText);
    return 1;
  }
  BackgroundGoRequest = 0;
  RunUntilStop(kRunGo);
  at_main.Remove();
  if (ReportPendingBusError()) return 1;
  if (Pc() != main) {
    EvaluateBreakpointHit();
    return 1;
  }
  return CheckBreakpointsAfterStep();
}

}  // namespace

bool HaveLineInformation() {
  for (uint32_t i = 0; i < ModuleCount; ++i) {
    const ModuleRecord* module = ModuleRecordByIndex(i);
    if (module && module->line_count > 0) return true;
  }
  return false;
}

bool PcAtLineStart() {
  uint32_t line = 0;
  return AddressToSourceLine(Pc(), &line) != nullptr;
}

int SourceLineStep(int over) {
  if (!HaveLineInformation()) return -1;
  // MainAddress stays set from the load until the first run.
  if (MainAddress != 0 && MainAddress != 0xFFFFFFFFu) {
    const uint32_t main = MainAddress;
    if (Pc() != main && RunToMain(main)) return 1;
    MainAddress = 0;
    if (PcAtLineStart()) return 0;
  }
  uint32_t line = 0;
  if (!AddressToNearestLine(Pc(), &line)) over = 0;  // no line here: into whatever comes
  StepPhase = kStepPhaseFirst;
  int stopped = 0;
  for (;;) {
    if (InstructionStep(over)) {
      stopped = 1;
      break;
    }
    if (PcAtLineStart() || StepPhase == kStepPhaseStopped) break;
    if (CheckBreakKey() || StepAbort) {
      stopped = 1;
      break;
    }
    StepPhase = kStepPhaseLater;
  }
  StepPhase = kStepPhaseNone;
  ReadAllRegisters();
  return stopped;
}
