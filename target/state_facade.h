// What a window reads of the target layer's own words: whether the target runs, the last driver
// text, and the memory map's ranges. The target layer implements it; the window side includes it
// through engine/window_side.h.
#pragma once
#include <cstdint>

// 0 stopped, bit 0 running in the background, 2 a break being cleaned up, paused for an access.
extern uint16_t TargetRunState;

constexpr int kTargetMessageSize = 128;
extern char TargetMessage[kTargetMessageSize];  // last driver error or stop cause text

// The pair whose range holds `address`, or null. 0xFFFFFFFF returns the table itself (an empty
// table first becomes the single range 0 to 0xFFFFFFFF).
const uint32_t* FindMemoryMapRange(uint32_t address);
