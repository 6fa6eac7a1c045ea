// What the engine, the key functions, the window channels and the target commands ask of the
// code pane: the upper part of the character screen that shows source or disassembly, its
// cursor, its scrolling, and the source navigation and word selection behind its keys.
//
// This is the code pane's one extension table, for the engine and the target layer, which must
// not know the code pane (symbols/codepane/, which fills it). Its defaults do what the engine
// does with no code pane at all: nothing is shown, the cursor has no position, and the words
// under it cannot be inspected or watched. InstallDefaultServices (system/system_initializer.h)
// puts the table to these defaults and then installs the code pane.
#pragma once
#include <cstddef>
#include <cstdint>

// Values of CodePane.ScrollCodePane (the page and line keys, and the window's scroll commands).
enum CodePaneScroll : int {
  kCodePanePageUp,
  kCodePanePageDown,
  kCodePaneLineUp,
  kCodePaneLineDown,
  kCodePaneTop,
  kCodePaneBottom,
};
// Values of CodePane.MoveCodeCursor (source view).
enum CodeCursorMove : int {
  kCodeCursorCharLeft,
  kCodeCursorCharRight,
  kCodeCursorLineStart,
  kCodeCursorLineEnd,
  kCodeCursorWordLeft,
  kCodeCursorWordRight,
};

struct CodePaneServices {
  // --- The view ---
  // 0 instruction level, 2 source level: the pane's SourceModeActive, from which the step
  // commands and the breakpoints take their mode.
  int (*SourceModeActive)();
  bool (*InSourceView)();
  // The scroll position of the pane in per mille (the window side's scroll bar).
  uint16_t (*ScrollPosition)();
  // The first fill at engine start: disassembly from CodeViewAddress.
  void (*ShowDisassembly)();
  // Brings the PC into view after a stop or a step, or for the window side (run-line kind 7);
  // `stop_kind` is 0x1000 after a go has stopped and 0 otherwise. 0 when the pane showed it.
  int (*ShowCodeAtPc)(int stop_kind);
  void (*RedrawCodePane)();
  void (*LeaveSourceMode)();
  void (*SwitchCodeView)(int source);  // 1 source, 0 disassembly
  // Deferred requests 1 and 2 of the plug-in.
  void (*ShowSourceLine)(const char* file, uint32_t line);
  void (*ShowAddress)(uint32_t address);
  // Back-trace jump: a source line a third down the pane and marked, or an address in
  // disassembly view.
  void (*ShowBacktraceSource)(const char* file, uint32_t line);
  void (*ShowBacktraceAddress)(uint32_t address);
  // Run-line kind 8: a line number (source view) or an address (disassembly); 0 done.
  int (*CodeJump)(const char* text);

  // --- The code cursor ---
  void (*HideCodeCursor)();
  void (*ShowCodeCursor)();
  uint16_t (*CodeCursorRow)();
  void (*SetCodeCursorRow)(uint16_t row);
  // The input cursor moves into the pane (1: the cursor shown, its row clamped) or out of it.
  void (*PlaceCodeCursor)(int in_pane);
  // A new layout leaves `highest_row` as the pane's last row: the cursor row is clamped to it.
  void (*ClampCodeCursorRow)(uint16_t highest_row);
  // Caret position of the code cursor; false when there is none.
  bool (*CodeCursorCaret)(uint16_t* column, uint16_t* row);
  void (*MoveCodeCursor)(int how);  // a CodeCursorMove value

  // --- Scrolling and the mouse ---
  void (*ScrollCodePane)(int how);  // a CodePaneScroll value
  void (*ScrollCodePaneToThumb)(uint16_t per_mille);
  void (*ReportScrollPosition)();
  void (*KeepSourceColumnVisible)();
  void (*MouseDown)(uint16_t column, uint16_t row);
  void (*MouseUp)(uint16_t column, uint16_t row);
  void (*MarkCodeLine)(int mark);

  // --- Source navigation and word selection (the pane's keys) ---
  // Source view: the expression at the cursor; disassembly view: the instruction text.
  bool (*TextAtCursor)(char* out, size_t out_size);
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
  // The run key that runs to the cursor's address.
  void (*RunToCodeCursor)();
  void (*DrawPaneSeparator)();
};

extern CodePaneServices CodePane;

// The table as it is with no code pane (InstallDefaultServices assigns it).
extern const CodePaneServices kNoCodePane;
