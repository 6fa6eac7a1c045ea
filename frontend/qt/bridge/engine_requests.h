// The engine's requests that the engine screen windows carry out beyond the code windows' twin
// (code_window.h) and the paste and lists (command_window.h).
#pragma once
#include <cstdint>

// Request 10: the Watch window is refreshed and brought forward, and the window that was active
// gets the focus back from the heartbeat later (ReturnWindowIndex); nothing moves when the
// Watch window itself was active.
void RefreshWatchWindowAndReturn();
// Request 13: while an engine window is active the status bar's hint follows the key-input
// mode (0, 1 or 2).
void ShowInputModeHintOf(uint32_t mode);
// Request 26: the PC in the current code window, when a code window is active.
void ShowPcInActiveCodeWindow();
