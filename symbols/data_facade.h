// What the Watch and Local windows read and do of their lines: the lines' texts and item texts,
// the expansion toggles and the Local window's options. The watch list and the local lines
// implement it; the window side includes it through engine/window_side.h.
#pragma once
#include <cstddef>
#include <cstdint>

// With this bit in n, the line getters give the expression text of item n instead of its line.
constexpr uint32_t kItemTextRequest = 0x8000;
// The window side's name for it.
inline constexpr uint32_t kLineItemText = kItemTextRequest;

// Rebuilds the Watch lines; returns their count. While the target runs: one line, the message
// that the target is running.
uint32_t RefreshWatchLines();
// The number of watches (at most 16).
int WatchCount();
void GetWatchLineText(char* out, size_t size, uint32_t n);
int SetWatchItemExpand(int flag, uint32_t n);

// Bit 0 of LocalWindowOptions (kept in the project file, set by the Local window): each line
// shows the variable's place before its name, "[FP-0008] ", "[     R6] " or "[100838   ] ".
constexpr uint16_t kLocalShowPlace = 0x0001;
extern uint16_t LocalWindowOptions;

// Rebuilds the Local lines; returns their count (0 while the target runs). When the function at
// the PC is another one than last time, *top_line and *cursor_row (the window's view) are saved
// for the old function and come back as the new function's saved view (0 and 0 for one not seen
// lately).
uint32_t RefreshLocalLines(uint32_t* top_line, uint32_t* cursor_row);
void GetLocalLineText(char* out, size_t size, uint32_t n);
int SetLocalItemExpand(int flag, uint32_t n);
