// Helpers that every object reader shares: the type map from the debugging information's type
// keys to TypeIndex values, the typing of global symbols, and the program's code range while a
// reader runs.
#pragma once
#include <cstdint>

#include "symbols/storage/type_records.h"

inline constexpr uint32_t kTypeMapEntriesPerBlock = 8192;

// The file offset of the compilation unit whose type entries the map keys hold (ELF with DWARF 2
// sections: keys are offsets inside the unit).
extern uint32_t TypeMapUnitOffset;

// Forgets the map's blocks (each load starts with none; the pool's reset frees them).
void ResetTypeMap();
// Makes the map hold `entries` reduced keys, every entry 0 (blocks taken before are emptied
// again). 0, or kLoadTableFull when the pool or the map's 10P blocks run out.
int32_t PrepareTypeMap(uint32_t entries);
// The entry of a key: the key reduced by the object format (-XN key / 16, COFF key / 2, ELF
// without DWARF 2 key / 10, ELF with DWARF 2 key minus TypeMapUnitOffset), in block
// (reduced >> 13) at (reduced & 0x1FFF). Null when the reduced key lies beyond the blocks taken
// (a reference into another unit, a corrupt offset).
uint32_t* TypeMapSlot(uint32_t key);

// The named form: the global symbol `name` (FindSymbolByName mode 0) gets `type` when its
// address is `address`, when `address` is 0xFFFFFFFF, or always for -XN; a missing symbol is
// created for -XCW. 0, or kLoadTableFull when that symbol could not be added.
int32_t AttachSymbolTypeByName(TypeIndex type, uint32_t address, const char* name);
// The form by address: the global symbol at exactly `address` gets `type`. Several symbols can
// share an address (the linker's own symbols such as "__bss_start" or "_edata" stand at the first
// .bss variable): the one that a search for `name` finds (FindSymbolByName's mode 0 rule, so
// "count" finds "_count") is taken; without such a one, or without a name, the one that
// FindSymbolBelow finds (the last of them in the order). Returns `type`, or 0 when no symbol has
// that address. The symbols must be sorted.
TypeIndex AttachSymbolTypeAt(TypeIndex type, uint32_t address, const char* name = nullptr);
// Only the global symbol at exactly `address` that a search for `name` finds gets `type`;
// returns `type`, or 0 when no symbol of that name stands there.
TypeIndex AttachNamedSymbolTypeAt(TypeIndex type, uint32_t address, const char* name);

// The code range kept in CodeRangeStart and CodeRangeSize, as a start and an end while a reader
// runs: the lowest start and the highest end of the program's code. A range that starts at
// address 0 is a range like any other, and one kept from before (LA, LP) is widened, not
// replaced.
// Writes `size` bytes of the object file from `offset` to the target at `destination`, in pieces
// of `piece_bytes` (each piece counted as progress). A cancel ends it at once as a success (the
// load reports the cancel); a piece the file cannot give is a bad format and is never written.
int32_t DownloadObjectBytes(uint32_t offset, uint32_t size, uint32_t destination,
                            uint32_t piece_bytes);

void BeginCodeRange();  // from the range kept so far
bool CodeRangeKnown();  // some reader has set the range
void WidenCodeRange(uint32_t start, uint32_t end);
void EndCodeRange();  // back into CodeRangeStart and CodeRangeSize (end - start)
