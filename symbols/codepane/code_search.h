// The text search in the code pane or on the console, and the line texts the window side
// fetches for it.
//
// The engine asks the window side to search (GuiRequest 4, the whole request block); the window
// side fetches the lines one by one with GetCodeLineText, searches them with its find dialog and
// returns the hit. The engine then brings the hit into view and shows it in attribute 32.
#pragma once
#include <cstddef>
#include <cstdint>

#include "engine/gui_request.h"

// The request block's words (SearchBlockWord) and kNoSuchLine: engine/gui_request.h.

// The search: `flags` 3 repeats the last search; with bit 0 set the flags the pane kept from
// its last search are added.
void FindTextInCodePane(uint32_t flags);
// The text of line `line` for the search (at most 1023 characters, also left in
// CommandLineBuffer): the source view's line, the disassembly's next list row, or the
// console's next ring line. 0, or 0xFFFF when there is no such line.
uint16_t GetCodeLineText(char* buffer, size_t size, uint32_t line);
void ResetCodeSearch();
