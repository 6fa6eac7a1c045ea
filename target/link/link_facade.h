// What a window reads of the monitor link: whether a wait of the link for the board has given
// the window side its turn. The link implements it; the window side includes it through
// engine/window_side.h.
#pragma once

// True while a wait of the link for the board, in the middle of an exchange, has given the window
// side its turn (the engine is busy, wait state 9): no driver API entry reaches the line then
// (each does nothing, as while the target runs: a read gets 0xFF bytes, a write is dropped), so
// that nothing run meanwhile comes between a command and its reply.
bool LinkWaitTurnActive();
