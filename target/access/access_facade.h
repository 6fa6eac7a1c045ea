// What a window side does with the target access layer: the connection around the engine's
// life, the plug-in's block accesses and the running read cache. The target access layer
// implements it; the window side includes it through engine/window_side.h.
#pragma once
#include <cstdint>

// Called by the window side before the engine starts: connection options, TvxOpen, TvxInit and
// the monitor's identity. 0 connected; 1 failed, after a "VANTREL ERROR" box whose text ends
// with "\nExit VANTREL".
int OpenTarget();

// At shut-down.
void CloseTarget();

// Nonzero once the driver reported memory that cannot be read. A block access that fails on the
// link does not abort: the driver's error is posted as a status message and left in CommandError
// (engine/messages.h), and a read also sets this word (cleared again by the next access that
// succeeds).
extern uint16_t TargetReadFailed;

// Blocks (no map check). A background run is paused for the engine; the window side gets
// 0xFF bytes instead while the target runs, unless the block lies in the running-read window.
void ReadTargetBlock(uint8_t* buffer, uint32_t address, uint16_t length);
void WriteTargetBlock(const uint8_t* data, uint32_t address, uint16_t length);
// True when every byte of the range lies in the memory map (the block accesses above do not
// look at it; the commands' accesses do); the engine's words are left as they were.
bool TargetRangeInMemoryMap(uint32_t address, uint32_t size);

// While the target runs, memory is read a line at a time through a one-line cache; this empties
// it (every write through this layer, the end of every command). The Watch window's refresh
// empties it too, so that the windows refreshed after it read what the running program holds now.
void InvalidateTargetReadCache();
