// The command shell's key input: the line editor's waits and the key functions over the key input
// of the engine's base (engine/key_input.h).
#pragma once
#include <cstdint>

#include "engine/key_input.h"
#include "engine/shell/key_function_facade.h"

// The next input character: from the '<' input file while one is open, else ReadKey.
uint8_t PollInputKey();
// The next character for the line editor, waiting until one other than ^C comes.
uint8_t WaitInputKey();

// --- Key functions ---

// Runs slot `slot` of KeyFunctionTable: 0 when the key was consumed, or 27 with an escape letter
// in EngineKeyEvent for the line editor.
uint8_t RunKeyFunction(int slot);
// The run keys: 0 Go, 1 Return, 2 run to the code-pane cursor, 3 Trace, 4 Step.
void RunFunctionKeyCommand(int n);
// ToggleCodeCursor, the move of the input cursor between the command line and the code pane:
// engine/shell/key_function_facade.h.
// Fills the key input's slot of the key functions (Shell, InstallDefaultServices).
void InstallKeyFunctions();
