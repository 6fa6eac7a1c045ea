// The explicit start of the system's extension tables.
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
