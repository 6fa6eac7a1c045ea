// The settings hooks behind BH, TRG, TRC, ENV and token 0xE8, which run control calls before
// each go and the trace switch and the Break window call too. This board has no hardware-break,
// trace or emulation-ROM settings: the hooks refuse when a command calls them (engine error 34)
// and do nothing otherwise. A unit of their own, using only the error message, so that what
// calls them is not tied to the run commands (run_commands.h includes this header).
#pragma once

#include "target/run/run_facade.h"

// Hook kinds.
inline constexpr int kHookFromCommand = 3;      // the command: engine error 34
// kHookBreakWindowKey (4, the Break window's hardware-break key): target/run/run_facade.h.
inline constexpr int kHookBreakWindowLine = 5;  // a Break window line after the user breakpoints
inline constexpr int kHookBeforeGo = 6;         // before each go

// The settings hooks. Return 1; kind 3 reports engine error 34 (and aborts the command).
// HardwareBreakHook, which the Break window's key calls: target/run/run_facade.h.
int TraceAddressHook(int kind);
int TraceModeHook(int kind);
int CpuEnvironmentHook(int kind);
int EmulationRomHook(int kind);
