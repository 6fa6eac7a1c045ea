// The code pane as text rows, for a window side without code windows: the rows of the engine
// screen from the pane's first row down to its split row, as a code window would show them.
#pragma once
#include <string>
#include <vector>

// One text per pane row (UTF-8, trailing blanks removed), behind a gutter of two characters:
// "=>" on the PC line, "* " on a breakpoint line, two blanks on every other row. With
// `reverse` the PC line is also shown in reverse video (ANSI escapes), as a window inverts it.
std::vector<std::string> CodePaneRowTexts(bool reverse);
