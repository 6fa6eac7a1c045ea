// The composition root: the one place above the engine, the target layer and the symbol side
// that installs every component's services and resets every component's state.
//
// The engine never includes a component in order to install it; each program's start and each
// test fixture call these instead. Every extension table (CodePaneServices, SymbolServices,
// EngineHooks, the scope table's frame slots, the symbol reset hooks, the readers' file,
// download and progress services, the disassembler's services, the register engine's driver
// calls, the formatter's target reader and the command handlers) is filled here and nowhere
// else; no static constructor fills a table. The window side's own tables (WindowSide,
// messages.h; the register dialog's access) are the window side's to fill and are left alone.
#pragma once

#include <string>

// Puts every table to its installed state: first every slot to the default of its owner's
// absence, then each component's installer in turn. An installer may fill only a slot that still
// holds its default: the install ends the program with the list of slots filled twice.
void InstallDefaultServices();

// What InstallDefaultServices does, without the ending: the slots filled twice, one line each
// ("Symbols slot 27: InstallCodePane, then InstallEvaluator"); empty when every slot has one
// owner.
std::string InstallComponentServices();

// Puts the module state of every engine, target and symbol component back to its start: each
// component's record or words by its own reset (settings, screen and scroll-back, keys, key
// replay, line editor, history, macro language, define macros, the evaluator, the code pane, the
// loader, the watches, run control, breakpoints, system calls, the unwinder, the memory map and
// the target's access words), the '<', '>' and key files closed. What the window side prepared
// before the engine starts stays: the connection (the link's state, the driver handle, the
// monitor's identity), the option text and the words shared with the window side.
void ResetModuleState();

// The engine's start for a program: the services installed, the module state reset, then
// EngineMain. The window side creates the engine coroutine with it.
void SystemEngineMain();
