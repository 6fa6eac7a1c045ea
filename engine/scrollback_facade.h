// What a window side asks of the scroll-back ring: the console drawn anew from it after the
// window side gave the screen a new layout. The scroll-back ring implements it; the window side
// includes it through engine/window_side.h.
#pragma once

// After a new layout of the screen (SetScreenLayout, which leaves the console's rows as they
// were): the console is drawn again as RedrawConsolePane draws it, and a line being edited goes
// on on its bottom row, the caret with it. For the window side; nothing yields.
void RedrawConsoleAfterLayout();
