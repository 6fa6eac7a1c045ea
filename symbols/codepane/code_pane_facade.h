// What a code window does with the code pane: its own copy of the pane's state, swapped in when
// it becomes current, the PC highlight, the title and the text search's lines. The code pane
// implements it; the window side includes it through engine/window_side.h.
#pragma once
#include <cstddef>
#include <cstdint>

// A code window's copy of the pane's state (one per code window; its fields:
// symbols/codepane/code_pane.h).
struct CodeViewState;

// The window side takes the title for the current code window: PendingCodeTitle, which becomes
// null (null when there is no new title).
const char* TakePendingCodeTitle();

// The PC row's highlight taken off the pane (before its cells go into a snapshot).
void ClearPcHighlight();

void SaveRestoreCodeView(CodeViewState* state, bool restore);
// A code window's own state record (never saved yet), and its end.
CodeViewState* NewCodeViewState();
void DeleteCodeViewState(CodeViewState* state);

// The text of line `line` for the search (at most 1023 characters, also left in
// CommandLineBuffer): the source view's line, the disassembly's next list row, or the
// console's next ring line. 0, or 0xFFFF (kNoSuchLine: engine/gui_request.h) when there is no
// such line.
uint16_t GetCodeLineText(char* buffer, size_t size, uint32_t line);
