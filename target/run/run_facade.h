// What a window asks of run control: the hardware-break settings hook the Break window's key
// calls, and whether a run the plug-in was told of is in progress. Run control implements it;
// the window side includes it through engine/window_side.h.
#pragma once

// The Break window's hardware-break key: HardwareBreakHook's kind.
inline constexpr int kHookBreakWindowKey = 4;
// The window side's name for it.
inline constexpr int kHardwareBreakWindowKey = kHookBreakWindowKey;

// The hardware-break settings hook (this board has none). Returns 1; kind 3 (the BH command)
// reports engine error 34 (and aborts the command), the Break window's key does nothing.
int HardwareBreakHook(int kind, int index);

// From a run's start until its stop has been processed (PluginTargetBusy, as the plug-in's
// services ask it).
bool PluginTargetRuns();
