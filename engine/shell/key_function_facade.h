// What a window runs of the command shell's key functions: the move of the input cursor between
// the command line and the code pane. The key functions implement it; the window side includes it
// through engine/window_side.h.
#pragma once

// Moves the input cursor between the command line and the code pane: the key function a window
// runs (under RunUnderWindowTrap) when it gets the focus with the cursor in the other pane.
void ToggleCodeCursor();
