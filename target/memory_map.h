// The board's memory map: up to 20 inclusive address ranges from the configuration file.
#pragma once
#include <cstdint>

#include "target/state_facade.h"

constexpr int kMemoryMapWords = 40;
extern uint32_t MemoryMapTable[kMemoryMapWords];  // {start, end} pairs, 0/0 ends the list
extern uint16_t MemoryMapCount;                   // words in use (2 per range)

// Every address valid: the single pair {0, 0xFFFFFFFF}, count 0.
void ResetMemoryMap();
