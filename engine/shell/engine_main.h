// The engine coroutine's entry and its banner.
#pragma once

#include "engine/shell/engine_main_facade.h"

// The engine's entry: options, connection, tables, banner, state file, command loop. Never
// returns. A program starts it through SystemEngineMain (system/system_initializer.h), which
// installs the services and resets the module state first.
void EngineMain();
void PrintBanner();
// EngineShutdownHook, called when the frame closes: engine/shell/engine_main_facade.h.
