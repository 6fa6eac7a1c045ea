// What a window side asks of the key replay: whether the keys come from the replay file, during
// which the engine takes no typed keys. The key replay implements it; the window side includes it
// through engine/window_side.h.
#pragma once

// True while keys come from the replay file.
bool KeyReplayRunning();
