// The engine's small services for a window side: typed input handed to the engine, and the
// texts and positions the windows show (a value's place, a module's name, what holds the PC, the
// code pane's scroll position, the breakpoints' project text). The engine's host services
// implement it; the window side includes it through engine/window_side.h.
#pragma once
#include <cstddef>
#include <cstdint>

// Copies at most 1023 characters into PendingInputBuffer; with `activate` the engine then reads
// them as typed keys.
void SetPendingInput(const char* text, int activate);

// Small services for the window side.
// "(name)" for a value in a register, else "(@%08lx)" with its address.
void FormatValueLocation(char* buffer, size_t size);
// The file name of source module n, its last path component with -XGX; "" when none.
void GetSourceModuleName(int module, char* buffer, size_t size);
// Kind 0 the function, 1 the module holding the PC: the name goes into MessageText and
// range receives {start, size}. 1, or 0 when nothing holds the PC.
int GetPcContext(int kind, uint32_t range[2]);
// The code pane's scroll position in per mille.
uint16_t GetCodeScrollPosition();
// With a text: keeps a copy as the saved breakpoint text and returns it. Without: the saved
// text, built from the breakpoint list.
const char* BreakpointSectionText(const char* text);
