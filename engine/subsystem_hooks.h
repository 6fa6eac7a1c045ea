// Calls from the engine's base and the window channels into the target layer and the key input
// that go through a slot rather than straight to their owner.
//
// The engine's base is below the target layer and the command shell: it calls neither by name.
// Each slot starts at the answer of its owner's absence (no target: nothing runs, stops or
// breaks; no key input: nothing to peek) and is filled by its owner's installer, which
// InstallDefaultServices (system/system_initializer.h) runs after putting every slot back: run
// control (InstallRunControlHooks), the target environment (InstallTargetCommands), the go
// commands (InstallGoCommands), the breakpoints (InstallBreakpointCommands), the memory commands
// (InstallMemoryCommands), the trace display (InstallTraceDisplay), the key input
// (InstallKeyInput) and the window commands (InstallWindowCommands). The slots are also test
// seams: a test puts its own function in one to watch the call. The report of a pending access
// error has no owner in this build.
#pragma once
#include <cstdint>
#include <string>

struct EngineHooks {
  // --- The hang check (coroutine.cpp) ---
  void (*StopTarget)();         // run control's StopTarget
  bool (*TargetReportsStop)();  // run control's TargetReportsStop
  void (*ResetTarget)();        // the target environment's ResetTarget
  void (*PeekKey)();            // PeekKey (the window side runs once)

  // --- The background run ---
  // Around accesses that need a stopped target (target access, register assignments).
  void (*PauseBackgroundRun)();   // run control's PauseBackgroundRun
  void (*ResumeBackgroundRun)();  // run control's ResumeBackgroundRun
  // At every resume of the line editor: 1 when a background run has stopped.
  int (*PollBackgroundRun)(int force);  // run control's PollBackgroundRun
  // SetEngineCaret while the engine runs: run control's PollTargetStop.
  int (*PollTargetStop)();

  // --- The run keys (key functions) ---
  void (*SetStopRequest)();             // ESC while the target runs
  void (*ExecuteGoCommand)(int flags);  // 128 the Go key, 129 the Return key
  void (*RepeatStep)(int count, int mode, int quiet);  // the Trace and Step keys

  // --- Breakpoints ---
  // The breakpoint section of the state file.
  std::string (*BreakpointListText)();  // BreakpointListText
  // The Break window's actions on the user breakpoints (1-based numbers).
  int (*BreakpointCount)();              // WindowBreakpointCount
  int (*ToggleBreakpoint)(int number);   // 0 done; nonzero refused (flag kept)
  void (*DeleteBreakpoint)(int number);  // unplants, then the entry goes
  void (*RemoveAllBreakpoints)();        // RemoveAllBreakpoints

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

  // --- The engine's restart of the target and the plug-in's deferred request ---
  // ReinitializeEnvironment: the target environment's InitTargetEnvironment.
  void (*InitTargetEnvironment)(int mode);
  // After every yield with a DeferredRequest waiting: the window commands' RunDeferredRequest.
  void (*RunDeferredRequest)();
};

extern EngineHooks Hooks;

// The table with every slot at the answer of its owner's absence (InstallDefaultServices assigns
// it before the owners' installers run).
extern const EngineHooks kDefaultEngineHooks;
