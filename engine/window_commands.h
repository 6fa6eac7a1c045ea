// The window side's channels into the engine: window commands (key codes with bit 15 set),
// one-line requests run synchronously under a window-side trap, and the plug-in's deferred
// requests taken at the next key wait. Also the scroll-position and thumb computations and the
// small accessors the window side uses.
#pragma once
#include <cstdint>
#include <string>

struct MouseCellType {
  uint16_t column;
  uint16_t row;
};
extern MouseCellType MouseCell;
extern uint16_t StopRequest;     // a stop was asked for by ESC or the plug-in
extern uint16_t RunSetupAtExit;  // start the board set-up tool at exit
extern uint16_t WasRunning;      // the heartbeat saw the target running

// Window command codes.
enum WindowCommandCode : uint16_t {
  kWindowPageDown = 0x8001,
  kWindowLineDown = 0x8002,
  kWindowPageUp = 0x8003,
  kWindowLineUp = 0x8004,
  kWindowTop = 0x8005,
  kWindowBottom = 0x8006,
  kWindowThumb = 0x8007,
  kWindowThumbTrack = 0x8008,
  kWindowReportScroll = 0x8009,
  kWindowMouseDown = 0x8010,
  kWindowMouseUp = 0x8011,
  kWindowInspect = 0x8100,
  kWindowAddWatch = 0x8101,
  kWindowWriteLine = 0x8102,
  kWindowSourceView = 0x8200,
  kWindowDisassemblyView = 0x8201,
  kWindowChooseSource = 0x8202,
  kWindowMarkLine = 0x8203,
  kWindowUnmarkLine = 0x8204,
  kWindowBreakAction = 0x8300,
  kWindowBacktraceJump = 0x8400,
  kWindowShutDown = 0xFFFF,
};

// Serves the WindowCommandCode waiting in KeyEventRecord (only while the command-line editor
// waits) and clears it.
void HandleWindowCommand();

// Runs one engine operation of `kind` on `text` for the window side; 0 success, 1 failure.
int RunLineRequest(const char* text, int kind);
// Carries out DeferredRequest (called by the key wait after a resume).
void RunDeferredRequest();
// Asks the window side to refresh every data window.
void RequestWindowRefresh();

// Operations of the code pane, breakpoints, watches and the loader that the window channels
// reach. Each default does what the engine does with that component absent.
struct WindowRequestHooks {
  // Code pane.
  bool (*CodePaneInSourceView)();
  void (*HideCodeCursor)();
  void (*ShowCodeCursor)();
  uint16_t (*CodeCursorRow)();
  void (*SetCodeCursorRow)(uint16_t row);
  void (*ScrollCodePane)(uint16_t code);      // window commands 0x8001..0x8006
  void (*CodePaneThumb)(uint16_t per_mille);  // 0x8007 in the code pane
  void (*ReportCodeScrollPosition)();
  void (*CodePaneMouseDown)(uint16_t column, uint16_t row);
  void (*CodePaneMouseUp)(uint16_t column, uint16_t row);
  void (*SwitchCodeView)(int source);  // 1 source, 0 disassembly
  void (*ChooseSourceFile)();
  void (*MarkCodeLine)(int mark);
  // Back-trace jump: a source line a third down the pane and marked, or an address in
  // disassembly view.
  void (*ShowBacktraceSource)(const char* file, uint32_t line);
  void (*ShowBacktraceAddress)(uint32_t address);
  void (*RedrawCodePane)();
  int (*ShowCodeAtPc)();                                    // run-line kind 7; 0 done
  int (*CodeJump)(const char* text);                        // run-line kind 8
  void (*ShowSourceLine)(const char* file, uint32_t line);  // deferred 1
  void (*ShowAddress)(uint32_t address);                    // deferred 2
  void (*LeaveSourceMode)();
  // Inspect, watch, breakpoints, load, memory entry, trace.
  void (*InspectText)(const char* text);        // 0x8100
  int (*AddWatchText)(const char* text);        // 0x8101: 0 added
  void (*DeleteWatches)();                      // run-line kind 3
  void (*BreakpointCommand)(const char* text);  // run-line kind 0 (BP)
  // Breakpoint-window actions on the user breakpoints (1-based numbers).
  int (*BreakpointCount)();
  int (*ToggleBreakpoint)(int number);   // 0 done; nonzero: refused (the flag is kept)
  void (*DeleteBreakpoint)(int number);  // unplants it; the system-call entry is planted again
  void (*RemoveAllBreakpoints)();
  void (*SetBreakpointAt)(uint32_t address);
  void (*ClearBreakpointAt)(uint32_t address);
  void (*RestoreBreakpoints)();                                                  // run-line kind 9
  void (*SaveBreakpoints)();                                                     // run-line kind 10
  void (*LoadProgram)(const char* command);                                      // run-line kind 2
  int (*EnterMemoryValues)(const char* text, uint32_t radix, uintptr_t record);  // kind 5
  void (*TraceOnOff)();                                                          // run-line kind 13
};
extern WindowRequestHooks WindowHooks;
void ResetWindowRequestHooks();

// --- Scroll positions and thumbs (per mille) ---

// Source view: 1000 when the last line is visible.
uint16_t SourceScrollPosition(uint32_t first_line, uint32_t line_count, uint32_t pane_height);
// Disassembly view: where the first shown address lies in its memory-map range; 0 when none.
uint16_t DisassemblyScrollPosition(uint32_t address);
// The first line to show for a thumb position in source view.
uint32_t SourceThumbLine(uint16_t thumb, uint32_t line_count, uint32_t pane_height);
// The address to show for a thumb position in disassembly view, within the range that holds
// `current`; false when no range holds it.
bool DisassemblyThumbAddress(uint16_t thumb, uint32_t current, uint32_t* address);

// The breakpoint-window action of window command 0x8300 on `argument` (flags in the high four
// bits, a 1-based Break window line in the low eight).
void BreakpointWindowAction(uint32_t argument);
// The back-trace jump of window command 0x8400 on a back-trace line.
void BacktraceJump(const char* line);
