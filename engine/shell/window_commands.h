// The window side's channels into the engine: window commands (key codes with bit 15 set),
// one-line requests run synchronously under a window-side trap, and the plug-in's deferred
// requests taken at the next key wait. Also the scroll-position and thumb computations and the
// small accessors the window side uses.
#pragma once
#include <cstdint>
#include <string>

#include "engine/gui_request.h"

struct MouseCellType {
  uint16_t column;
  uint16_t row;
};
extern MouseCellType MouseCell;

// Window command codes.
enum WindowCommandCode : uint16_t {
  kWindowPageDown = 0x8001,
  kWindowLineDown = 0x8002,
  kWindowPageUp = 0x8003,
  kWindowLineUp = 0x8004,
  kWindowTop = 0x8005,
  kWindowBottom = 0x8006,
  kWindowThumb = 0x8007,
  kWindowThumbTrack = 0x8008,
  kWindowReportScroll = 0x8009,
  kWindowMouseDown = 0x8010,
  kWindowMouseUp = 0x8011,
  kWindowInspect = 0x8100,
  kWindowAddWatch = 0x8101,
  kWindowWriteLine = 0x8102,
  kWindowSourceView = 0x8200,
  kWindowDisassemblyView = 0x8201,
  kWindowChooseSource = 0x8202,
  kWindowMarkLine = 0x8203,
  kWindowUnmarkLine = 0x8204,
  kWindowBreakAction = 0x8300,
  kWindowBacktraceJump = 0x8400,
  kWindowShutDown = 0xFFFF,
};

// The argument of the window command waiting in KeyEventRecord (the Break window's action): a
// word of its own, which no request overwrites between the window's command and the engine's
// taking it. The engine clears it when it takes the command.
extern uint32_t WindowCommandArgument;

// Serves the WindowCommandCode waiting in KeyEventRecord (only while the command-line editor
// waits) and clears it.
void HandleWindowCommand();

// Runs one engine operation of `kind` on `text` for the window side; 0 success, 1 failure (also
// for a kind the engine does not serve).
int RunLineRequest(const char* text, int kind);
int RunLineRequest(const char* text, LineRequestKind kind);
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
