// The explicit start of the system's extension tables and of its module state.
//
// Every slot table (CodePaneServices, SymbolServices, EngineHooks, DisassemblerServices, the
// register engine's driver calls, the formatter's target reader and the command handlers) is
// filled here and nowhere else; no static constructor fills a table. The engine's start calls
// it, and so does every test fixture before it swaps a slot. The window side's own table
// (WindowSide, messages.h) is the window side's to fill and is left alone.
#pragma once

// Puts every table to its installed state: each slot whose owner exists holds the owner, every
// other slot the default of its owner's absence. A component that is built later installs its
// slots from here.
void InstallDefaultServices();

// Puts the module state of every engine, target and symbol component back to its start: each
// component's record or words by its own reset (settings, screen and scroll-back, keys, key
// replay, line editor, history, macro language, define macros, run control, breakpoints,
// system calls, the memory map and the target's access words), the '<', '>' and key files
// closed. The engine's start calls it, and every test fixture. What the window side prepared
// before the engine starts stays: the connection (the link's state, the driver handle, the
// monitor's identity), the option text and the words shared with the window side.
void ResetModuleState();
