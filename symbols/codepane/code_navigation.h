// Source navigation on the code pane's cursor line and the positions others ask the pane to
// show. These work while a code window uses the pane (CodeCursorMode).
#pragma once
#include <cstdint>

constexpr uint32_t kMaxChoiceModules = 16384;  // modules the source-file choice lists

// The address of the cursor line: the instruction row's address in disassembly, the address of
// the cursor's source line (exactly that line with `exact_line`). 0 (and a beep with `beep`)
// when it has none.
int CursorAddress(uint32_t* address, bool exact_line, bool beep);
// Runs the target to the cursor line's address (status message 3 when it has none).
void RunToCursor();
// Adds a breakpoint at the cursor line's address, or removes the one there.
void ToggleBreakpointAtCursor();
// In the source view: the next module's file.
void NextSourceFile();
// The module dialog (GuiRequest 2) with the modules sorted by file name.
void ChooseSourceFile();
// The module's file in the source view at its saved position (unless shown there already).
void ShowModuleSource(uint32_t module);
// A text in the status bar (MessageText), waiting until the window side took it: kind 2 with
// the engine busy, SetStatusTextState kind 6 at a key wait.
void SetStatusText(const char* text);
void SetStatusTextState(const char* text);

// The plug-in's deferred requests 1 and 2 and the back-trace jump: a source line a third down
// the pane, or an address's instruction row, marked as a jump target.
void ShowSourceLineRequest(const char* file, uint32_t line);
void ShowAddressRequest(uint32_t address);
void BacktraceSource(const char* file, uint32_t line);
// Run-line kind 8: a line number in the source view, an address in disassembly. 0 shown;
// errors leave for the restart point.
int CodeJump(const char* text);
// The window's clicks on pane rows.
void MouseDownAt(uint16_t column, uint16_t row);
void MouseUpAt(uint16_t column, uint16_t row);
// Window commands 0x8203 and 0x8204: the cursor mark back on, or off for a text selection.
void MarkCodeLine(int mark);
