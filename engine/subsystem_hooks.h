// Calls from the engine's core into components that are built later (target layer, symbol
// tables, screen, macro table, state file, ...).
//
// Each hook names the operation of its owner. Until the owner exists, the default does what the
// engine would see with that component absent: no board, no symbols, no state file. When the
// owner is built it installs its function here (or the call site calls it directly and the hook
// is removed).
#pragma once
#include <cstdint>

struct EngineHooks {
  // Target layer.
  void (*InitTargetEnvironment)(int full);  // reconnect, configuration file, PC and SP
  void (*StopTarget)();                     // ask a running target to stop
  bool (*TargetReportsStop)();              // true when the target reports a stop
  void (*ResetTarget)();
  void (*ShowMonitorIdentity)();            // the banner's second line
  void (*FinishBackgroundRun)();            // command loop: report a finished background run

  // Screen, keys and interpreter.
  void (*SetScreenLayout)(int kind);
  void (*InitScreen)();
  void (*SelectConsoleRegion)();
  void (*StartConsoleLayout)();             // start-up: console region and cursor placement
  void (*InitMacroTable)();
  void (*ResetMacroState)();
  void (*RunCommandLoop)();                 // the command interpreter's loop; never returns
  void (*PeekKey)();                        // let the window side run once

  // Key files, state file, symbols, source reader, requests.
  void (*OpenKeyFiles)();
  void (*LoadStateFile)();
  void (*InitSymbolStorage)();
  void (*CloseSourceReaderFile)();
  void (*RunDeferredRequest)();
  void (*ShowCodePaneDisassembly)();
  void (*PostInputModeStatus)();
};

extern EngineHooks Hooks;

// Puts every hook back to its default (tests, and a new engine).
void ResetEngineHooks();
