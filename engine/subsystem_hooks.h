// Calls from the engine's core and the window channels into the target layer that go through a
// slot rather than straight to their owner.
//
// A slot exists here for one of two reasons. Most are test seams: the owner exists and the slot
// holds the owner's own function, so that a test can watch the call (the hang check, the
// background run's pauses, the run keys, the Break window's actions). The trace display fills
// two more (its switch and its stop status), which the engine must not know. The memory window's
// entry holds the memory commands' EnterWindowMemoryValues. The report of a pending access error
// has no owner in this build: its default does what the engine sees without it. Everything else
// calls its owner directly. InstallDefaultServices (system/system_initializer.h) puts every
// slot back.
#pragma once
#include <cstdint>
#include <string>

struct EngineHooks {
  // --- The hang check (coroutine.cpp) ---
  void (*StopTarget)();         // test seam: run control's StopTarget
  bool (*TargetReportsStop)();  // test seam: run control's TargetReportsStop
  void (*ResetTarget)();        // test seam: the target environment's ResetTarget
  void (*PeekKey)();            // test seam: PeekKey (the window side runs once)

  // --- The background run ---
  // Around accesses that need a stopped target (target access, register assignments).
  void (*PauseBackgroundRun)();   // test seam: run control's PauseBackgroundRun
  void (*ResumeBackgroundRun)();  // test seam: run control's ResumeBackgroundRun
  // At every resume of the line editor: 1 when a background run has stopped.
  int (*PollBackgroundRun)(int force);  // test seam: run control's PollBackgroundRun

  // --- The run keys (key functions) ---
  void (*SetStopRequest)();             // test seam: ESC while the target runs
  void (*ExecuteGoCommand)(int flags);  // test seam: 128 the Go key, 129 the Return key
  void (*RepeatStep)(int count, int mode, int quiet);  // test seam: the Trace and Step keys

  // --- Breakpoints ---
  // The breakpoint section of the state file.
  std::string (*BreakpointListText)();  // test seam: BreakpointListText
  // The Break window's actions on the user breakpoints (1-based numbers).
  int (*BreakpointCount)();              // test seam: WindowBreakpointCount
  int (*ToggleBreakpoint)(int number);   // test seam: 0 done; nonzero refused (flag kept)
  void (*DeleteBreakpoint)(int number);  // test seam: unplants, then the entry goes
  void (*RemoveAllBreakpoints)();        // test seam: RemoveAllBreakpoints

  // --- The trace display, and the slots with no owner in this build ---
  // The memory commands' report of a TargetAccessError still pending at the key wait.
  void (*ReportTargetAccessError)();
  // Run-line kind 5: the Memory window's entry of `text` in `radix` at the address and in the
  // unit of its MemoryEntryRecord (engine/window_records.h); the number of bytes written.
  int (*EnterMemoryValues)(const char* text, uint32_t radix, uintptr_t record);
  // The trace display: run-line kind 13 switches the trace on (TG) while trace data can be
  // shown, else off (TS); and its answer whether the trace has stopped by itself (128) or
  // not (0). The defaults: a board without trace hardware, whose trace never stops.
  void (*TraceOnOff)();
  int (*TraceStoppedStatus)();
};

extern EngineHooks Hooks;

// The table with every seam holding its owner, and the trace display's and the unowned slots at
// their defaults (InstallDefaultServices assigns it).
extern const EngineHooks kDefaultEngineHooks;
