// Calls from the engine's core into components that are built later (target layer, symbol
// tables, screen, macro table, state file, ...).
//
// Each hook names the operation of its owner. Until the owner exists, the default does what the
// engine would see with that component absent: no board, no symbols, no state file. When the
// owner is built it installs its function here (or the call site calls it directly and the hook
// is removed).
#pragma once
#include <cstdint>
#include <string>

struct EngineHooks {
  // Target layer.
  // Default: InitTargetEnvironment and ResetTarget of the target environment.
  void (*InitTargetEnvironment)(int full);  // reconnect, configuration file, PC and SP
  void (*StopTarget)();                     // ask a running target to stop
  bool (*TargetReportsStop)();              // true when the target reports a stop
  void (*ResetTarget)();

  // Screen, keys and interpreter.
  void (*PeekKey)();  // let the window side run once (the hang check)

  // Key files, state file, symbols, source reader, requests.
  void (*InitSymbolStorage)();
  void (*ResetSymbolDatabase)();  // INIT empties the symbol storage
  void (*CloseSourceReaderFile)();
  void (*ShowCodePaneDisassembly)();

  // Interpreter and macro language.
  void (*BeginCommandLine)();  // evaluator mode, dump continuation, source reader mode
  void (*PauseBackgroundRun)();
  void (*ResumeBackgroundRun)();
  // "." command: 0 stored, 1 bad value, 3 table full, -1 no symbol storage.
  int (*SetUserSymbol)(const char* name, uint32_t value, bool remove);
  void (*UpdateSymbolOrder)();
  void (*EndOutputCapture)();
  int (*NextListingLine)();  // paging of long listings: 1 to stop

  // Services the window side asks of the evaluator, the symbol tables, the code pane and the
  // breakpoints.
  // Where the last evaluated value lives: true with a register number, false with an address.
  bool (*LastValueInRegister)(int* register_number, uint32_t* address);
  const char* (*RegisterNameOf)(int register_number);  // null: no register table
  bool (*SourceModuleFileName)(int module, std::string* name);
  // Kind 0 the function, 1 the module holding the PC: its name and range; false: none.
  bool (*PcContextRange)(int kind, std::string* name, uint32_t* start, uint32_t* size);
  uint16_t (*CodePaneScrollPosition)();
  std::string (*BreakpointListText)();

  // Keys, key functions and the line editor: run control (go, step, stop), the code pane's
  // cursor, views and words, source navigation and the symbol search of the completion.
  void (*SetStopRequest)();             // ESC while the target runs: StopRequest = 1
  void (*ExecuteGoCommand)(int flags);  // 128 the Go key, 129 the Return key
  void (*RunToCodeCursor)();
  void (*RepeatStep)(int count, int mode, int quiet);
  int (*SourceModeActive)();  // 0 instruction level, 2 source level
  void (*StopStepLoop)();
  int (*PollBackgroundRun)(int force);   // 1 when a background run has stopped
  void (*ReportTargetAccessError)();     // a pending TargetAccessError is shown
  void (*ClearDumpContinuation)();       // default: the memory dump's
  void (*PlaceCodeCursor)(int in_pane);  // code cursor shown (row clamped) or hidden
  void (*ScrollCodePane)(int how);       // a CodePaneScroll value
  void (*MoveCodeCursor)(int how);       // a CodeCursorMove value (source view)
  void (*KeepSourceColumnVisible)();
  // Caret position of the code-pane cursor; false when there is none.
  bool (*CodeCursorCaret)(uint16_t* column, uint16_t* row);
  // Source view: the expression at the cursor; disassembly view: the instruction text.
  bool (*CodePaneTextAtCursor)(char* out, size_t out_size);
  void (*InspectWordAtCursor)(int new_window);
  void (*AddWatchAtCursor)();
  void (*FindText)();
  void (*FindNext)();
  void (*CycleListDisplaySize)();
  void (*NextSourceFile)();
  void (*ChooseSourceFile)();
  void (*SwitchSourceView)();
  void (*ToggleBreakpointAtCursor)();
  void (*StepCodeJumpHistory)(int forward);
  void (*DrawPaneSeparator)();
  // The symbol walk of the completion: from the symbol after *index (upwards; downwards with
  // `older`; kSymbolBrowseStart starts at the first), the first name that matches the pattern
  // by MatchWildcard (a leading '_' of the name ignored unless the pattern begins with '_') goes
  // to out and *index becomes its position. 0 when none is left.
  int (*SearchSymbolNames)(const char* pattern, char* out, size_t out_size, int older,
                           uint32_t* index);
  bool (*ChildWindowsCreated)();  // the frame has made its windows
};

extern EngineHooks Hooks;

// Puts every hook back to its default (tests, and a new engine).
void ResetEngineHooks();
