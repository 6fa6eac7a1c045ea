// What the go commands and the source-line steps share: the temporary breakpoint of a go or a
// step over a call, the report of an access error that kept a run from starting, and the check
// of the user breakpoints after a step.
#pragma once
#include <cstdint>

// A go or step to `address` needs a breakpoint there: an enabled user breakpoint serves, else a
// temporary one is planted. With `record` it counts as a record after the user breakpoints
// until the run is over.
struct TemporaryBreakpoint {
  bool planted = false;
  bool recorded = false;
  uint32_t address = 0;

  TemporaryBreakpoint() = default;
  TemporaryBreakpoint(const TemporaryBreakpoint&) = delete;
  TemporaryBreakpoint& operator=(const TemporaryBreakpoint&) = delete;
  // A run that is abandoned (ESC, an error) still takes its breakpoint away.
  ~TemporaryBreakpoint() { Remove(); }

  // 0 ready, nonzero: the driver refused it (its message is posted).
  int32_t Set(uint32_t at, bool record);
  void Remove();
};

// A failed access left TargetAccessError set, so the run did not start: the error is reported
// as a bus error and cleared (else every later run would silently not start). 1 when it was.
int ReportPendingBusError();
// The user breakpoints after a step, first to last: 1 when one of them stops the target.
int CheckBreakpointsAfterStep();
