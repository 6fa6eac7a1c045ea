// The memory map table and its range lookup.
#include "target/memory_map.h"

// Holds the ranges as flat {start, end} pairs and scans them in order, so where ranges overlap the
// first one wins.
uint32_t MemoryMapTable[kMemoryMapWords] = {0, 0xFFFFFFFFu};
uint16_t MemoryMapCount = 0;

void ResetMemoryMap() {
  for (uint32_t& w : MemoryMapTable) w = 0;
  MemoryMapTable[1] = 0xFFFFFFFFu;
  MemoryMapCount = 0;
}

const uint32_t* FindMemoryMapRange(uint32_t address) {
  // 0xFFFFFFFF returns the start of the table, not a lookup; a 0/0 first pair is made the full
  // range beforehand.
  if (address == 0xFFFFFFFFu) {
    if (MemoryMapTable[0] == 0 && MemoryMapTable[1] == 0) MemoryMapTable[1] = 0xFFFFFFFFu;
    return MemoryMapTable;
  }
  for (int i = 0; i < kMemoryMapWords; i += 2) {
    uint32_t start = MemoryMapTable[i];
    uint32_t end = MemoryMapTable[i + 1];
    if (start == 0 && end == 0) break;
    if (address >= start && address <= end) return &MemoryMapTable[i];
  }
  return nullptr;
}
