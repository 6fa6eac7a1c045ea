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
#include "symbols/codepane/code_pane_facade.h"

// The request block's words (SearchBlockWord) and kNoSuchLine: engine/gui_request.h.

// The search: `flags` 3 repeats the last search; with bit 0 set the flags the pane kept from
// its last search are added.
void FindTextInCodePane(uint32_t flags);
// GetCodeLineText, the text of a line for the search: symbols/codepane/code_pane_facade.h.
void ResetCodeSearch();
