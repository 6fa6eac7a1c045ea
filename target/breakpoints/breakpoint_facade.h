// What the Break window and the project file read of the breakpoints: the window's lines and
// the saved breakpoint text. The breakpoint table implements it; the window side includes it
// through engine/window_side.h.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>

extern uint32_t SavedBreakpointText;  // nonzero while a BS text is kept

// The project file's breakpoint section. Keeps `text` as the saved text that BL restores (an
// empty text changes nothing); 1 when it cannot be kept (longer than the saved text holds, or
// with a NUL byte): nothing changes then.
int KeepSavedBreakpointText(std::string_view text);

// What the project file saves: the saved text, first built quietly from the breakpoints as they
// are (as BS does); with no breakpoints the saved text stays as it was. "" when there is none.
const char* BreakpointSectionForSave();

// The Break window's line n (0 the header). `buffer` holds at least `size` bytes.
void FormatBreakpointLine(char* buffer, size_t size, int n);

int BreakpointLineCount();
