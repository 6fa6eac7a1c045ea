// What a window side sends the engine besides keys: window commands (key codes with bit 15 set)
// with their argument and the mouse cell, and one-line requests run synchronously under a
// window-side trap. The window commands implement it; the window side includes it through
// engine/window_side.h.
#pragma once
#include <cstdint>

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

// Runs one engine operation of `kind` on `text` for the window side; 0 success, 1 failure (also
// for a kind the engine does not serve).
int RunLineRequest(const char* text, int kind);
int RunLineRequest(const char* text, LineRequestKind kind);
