// The Local window's lines: one line per variable of the function at the PC, from the innermost
// scope outward, each expandable like a watch ("  name = value", the second column the
// expansion mark). For the last five functions shown, what was expanded and where the window
// stood is kept, so that coming back to a function shows it as it was left.
#pragma once
#include <cstddef>
#include <cstdint>

#include "symbols/data_lines.h"

// Bit 0 of LocalWindowOptions (kept in the project file, set by the Local window): each line
// shows the variable's place before its name, "[FP-0008] ", "[     R6] " or "[100838   ] ".
constexpr uint16_t kLocalShowPlace = 0x0001;
extern uint16_t LocalWindowOptions;

constexpr int kLocalHistoryFunctions = 5;
constexpr int kLocalHistoryItems = 10;

extern DataLineList LocalLines;

// Rebuilds the lines; returns their count (0 while the target runs). When the function at the PC
// is another one than last time, *top_line and *cursor_row (the window's view) are saved for the
// old function and come back as the new function's saved view (0 and 0 for one not seen lately).
uint32_t RefreshLocalLines(uint32_t* top_line, uint32_t* cursor_row);
void GetLocalLineText(char* out, size_t size, uint32_t n);
int SetLocalItemExpand(int flag, uint32_t n);
