// What a window side calls of the engine's entry: the hook of the frame's close. The engine's
// entry implements it; the window side includes it through engine/window_side.h (the entry itself
// a program starts through SystemEngineMain, system/system_initializer.h).
#pragma once

// Called when the frame closes; nothing to do.
void EngineShutdownHook();
