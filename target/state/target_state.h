// Run state and access words of the target layer, read across the system.
#pragma once
#include <cstdint>

#include "engine/window_records.h"
#include "target/state_facade.h"

// TargetRunState values. Tests for a running target look at kRunStateRunning (bit 0) only; the
// pause and resume of a background run test for exactly kRunStateRunning and kRunStatePaused.
inline constexpr uint16_t kRunStateStopped = 0;
// kRunStateRunning (1, running in the background): engine/window_records.h, which the window
// side reads.
inline constexpr uint16_t kRunStateStopSeen = 2;       // its stop seen, FinishBackgroundRun pending
inline constexpr uint16_t kRunStatePaused = 4;         // paused for an access
inline constexpr uint16_t kRunStateResuming = 8;       // being resumed after the pause
inline constexpr uint16_t kRunStateStartTrace = 0x80;  // the run starts the trace (G)

extern uint16_t TargetAccessError;  // 0 none, 1 failed, 3 outside the memory map
