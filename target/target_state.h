// Run state and access words of the target layer, read across the system.
#pragma once
#include <cstdint>

// 0 stopped, bit 0 running in the background, 2 a break being cleaned up, paused for an access.
extern uint16_t TargetRunState;
extern uint16_t TargetAccessError;  // 0 none, 1 failed, 3 outside the memory map

constexpr int kTargetMessageSize = 128;
extern char TargetMessage[kTargetMessageSize];  // last driver error or stop cause text
