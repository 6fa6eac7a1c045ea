// The window side's channels into the engine: window commands (key codes with bit 15 set),
// one-line requests run synchronously under a window-side trap, and the plug-in's deferred
// requests taken at the next key wait. Also the scroll-position and thumb computations and the
// small accessors the window side uses.
#pragma once
#include <cstdint>
#include <string>

#include "engine/gui_request.h"
#include "engine/shell/window_command_facade.h"

// MouseCell, the window command codes (WindowCommandCode) and WindowCommandArgument:
// engine/shell/window_command_facade.h.

// Serves the WindowCommandCode waiting in KeyEventRecord (only while the command-line editor
// waits) and clears it.
void HandleWindowCommand();

// RunLineRequest, one engine operation on a text for the window side:
// engine/shell/window_command_facade.h.
bool IsServedLineRequestKind(int kind);
// Carries out DeferredRequest (called by the key wait after a resume).
void RunDeferredRequest();
// Fills the engine base's slots of the deferred request and the window commands
// (InstallDefaultServices).
void InstallWindowCommands();

// The breakpoint-window action of window command 0x8300 on `argument` (WindowCommandArgument:
// flags in the high four bits, a 1-based Break window line in the low eight).
void BreakpointWindowAction(uint32_t argument);
// The back-trace jump of window command 0x8400 on a back-trace line.
void BacktraceJump(const char* line);
