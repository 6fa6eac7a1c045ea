// The temporary breakpoint of the go and step commands, the pending access error and the user
// breakpoints after a step.
#include "target/go/step_support.h"

#include "engine/messages.h"
#include "target/breakpoints/breakpoints.h"
#include "target/registers/register_table.h"
#include "target/run/run_control.h"
#include "target/state/target_state.h"

// Plants the stop that a go or a step over a call runs to, and settles what the run left behind.
// Set and Remove are a pair whose planted and recorded flags ensure that only what Set added is
// undone, and the destructor repeats Remove without harm. The two functions after them are asked
// once the target has stopped; each returns 1 for a stop to report.
int32_t TemporaryBreakpoint::Set(uint32_t at, bool record) {
  address = at;
  if (FindEnabledBreakpoint(at) >= 0) return 0;
  int32_t result = PlantBreakpoint(at);
  if (result != 0) return result;
  planted = true;
  if (record && BreakpointCount < kBreakpointRecords) {
    BreakpointRecord& r = BreakpointTable[BreakpointCount];
    r = {};
    r.address = at;
    r.module = kNoModule;
    r.pass_count = 1;
    r.enabled = kBreakpointEnabled;
    ++BreakpointCount;
    recorded = true;
  }
  return 0;
}

void TemporaryBreakpoint::Remove() {
  if (recorded) {
    --BreakpointCount;
    recorded = false;
  }
  if (planted) {
    int16_t saved_error = CommandError;
    UnplantBreakpoint(address);
    CommandError = saved_error;
    planted = false;
  }
}

int ReportPendingBusError() {
  if (!TargetAccessError) return 0;
  TargetAccessError = 0;
  PostStatusMessage(kErrorBusAddressMap, kStatusKindError);
  return 1;
}

int CheckBreakpointsAfterStep() {
  const uint32_t pc = RegisterValues[kRegisterSlotPc];
  for (int i = 0; i < BreakpointCount; ++i) {
    BreakpointRecord& r = BreakpointTable[i];
    if (r.enabled != kBreakpointEnabled || r.address != pc) continue;
    // With a pass count of 3, two arrivals lower it to 2 and then 1, and the third arrival stops
    // here.
    if (r.pass_count < 2) {
      HitBreakpointNumber = static_cast<uint16_t>(i + 1);
      return 1;
    }
    --r.pass_count;
    if (CheckRunAbortKey()) {
      HitBreakpointNumber = 0;
      return 1;
    }
  }
  return 0;
}
