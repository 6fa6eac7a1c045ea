// What the Memory window reads of the memory commands: its view and its lines. The dump command
// implements it; the window side includes it through engine/window_side.h.
#pragma once
#include <cstddef>
#include <cstdint>

#include "engine/window_records.h"

extern DumpViewState MemoryViewState;  // the Memory window's and the watch's view

// Bytes of one unit of the letter; T is an 80-bit real (10 bytes) in windows, else like L.
int DumpUnitBytes(uint16_t letter, bool window);

// The units of one line of `view`: its own, or the table's when it gives none (one unit for S,
// L and T).
uint16_t DumpViewUnits(const DumpViewState& view);

// The Memory window's line `line` of `view` into buffer (at most size - 1 characters); mark 0
// none, else 1 + the mark number.
void FormatMemoryWindowLine(char* buffer, size_t size, int line, const DumpViewState& view,
                            int mark);
