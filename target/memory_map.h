// The board's memory map: up to 20 inclusive address ranges from the configuration file.
#pragma once
#include <cstdint>

constexpr int kMemoryMapWords = 40;
extern uint32_t MemoryMapTable[kMemoryMapWords];  // {start, end} pairs, 0/0 ends the list
extern uint16_t MemoryMapCount;                   // words in use (2 per range)

// Every address valid: the single pair {0, 0xFFFFFFFF}, count 0.
void ResetMemoryMap();
// The pair whose range holds `address`, or null. 0xFFFFFFFF returns the table itself (an empty
// table first becomes the single range 0 to 0xFFFFFFFF).
const uint32_t* FindMemoryMapRange(uint32_t address);
