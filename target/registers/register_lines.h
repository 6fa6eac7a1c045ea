// The Register window's side of the register engine: its layout, the text of each line and the
// edits on a line.
#pragma once
#include <cstddef>

// The line count; sets RegisterWindowSections from RegisterWindowOptions.
int LayoutRegisterWindow();
// The text of line `line` into buffer (at most size - 1 characters).
void FormatRegisterWindowLine(char* buffer, size_t size, int line);
// operation 0 the register dialog, 3 clear, 4 increment, 5 decrement the register on the line; a
// nonzero flag does nothing. Returns the register engine's result (0 for lines without a
// register).
int EditRegisterAtLine(int flag, int operation, int line);
