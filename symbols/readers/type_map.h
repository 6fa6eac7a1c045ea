// The type map of the object readers: from a key that identifies a type in the debugging
// information (here the file offset of a DWARF 2 entry) to the TypeIndex the reader gave it, 0
// while none has been given.
//
// Its entries live in blocks of 8192 taken from the page pool (at most 10P, PoolCapacity). With
// DWARF 2 the key is reduced by the file offset of the compilation unit being read, so that the
// map holds one unit at a time; a key outside the blocks taken has no entry.
#pragma once
#include <cstdint>

inline constexpr uint32_t kTypeMapEntriesPerBlock = 8192;

// The file offset of the compilation unit whose entries the map keys hold.
extern uint32_t TypeMapUnitOffset;

// Forgets the map's blocks (each load starts with none; the pool's reset frees them).
void ResetTypeMap();
// Makes the map hold `entries` reduced keys, every entry 0 (blocks taken before are emptied
// again). 0, or kLoadTableFull when the pool or the map's 10P blocks run out.
int32_t PrepareTypeMap(uint32_t entries);
// The entry of a key: key - TypeMapUnitOffset, in block (reduced >> 13) at (reduced & 0x1FFF).
// Null when the reduced key lies beyond the blocks taken (a key below the unit wraps beyond
// every block).
uint32_t* TypeMapSlot(uint32_t key);
