// The engine's requests to the window side and the words the two sides share for them.
//
// The engine sets GuiRequest and its block, then yields; the window side carries the request
// out after repainting and sets the code to 0. The block's words are wide enough for a host
// pointer, so a buffer address handed over is never cut to 32 bits.
#pragma once
#include <cstdint>

enum GuiRequestCode : uint16_t {
  kGuiInspect = 1,
  kGuiChooseModule = 2,
  kGuiTextSearch = 4,
  kGuiScrollRegion = 5,
  kGuiRefreshDataWindows = 6,
  kGuiRefreshBreakWindow = 7,
  kGuiCodeWindowForward = 8,
  kGuiCodeWindowChoose = 9,
  kGuiRefreshWatchWindow = 10,
  kGuiErrorBox = 11,
  kGuiListDialog = 12,
  kGuiInputModeHint = 13,
  kGuiHelp = 14,
  kGuiPaste = 15,
  kGuiCopyPage = 16,
  kGuiCycleWindow = 17,
  kGuiOptionDialog = 18,
  kGuiCopyText = 19,
  kGuiZoom = 20,
  kGuiLoaded = 21,
  kGuiScrollPosition = 22,
  kGuiGoToLine = 23,
  kGuiProjectAction = 24,
  kGuiShowPc = 26,
  kGuiTraceHistory = 27,
  kGuiActivateWindow = 28,
  kGuiEngineFinished = 100,
};

constexpr int kGuiRequestBlockWords = 16;

// Words of the text search's request block (kGuiTextSearch).
enum SearchBlockWord : int {
  kSearchPaneKind = 0,  // 1 console, 2 source view, 4 disassembly (+4096 a repeat)
  kSearchFlags = 1,     // bit 0 repeat, bit 1 backwards, bit 15 disassembly; back: direction
  kSearchStartLine = 2,
  kSearchStartColumn = 3,
  kSearchPreviousHit = 4,  // the previous hit's line + 1, 0 none
  kSearchFreshStart = 5,   // console: the fetches start afresh from the start line
  kSearchRingLine = 6,     // console: where the fetches stand in the ring
  kSearchListEnd = 7,      // disassembly: the code region's bottom row
  kSearchListStatus = 8,   // disassembly: 0xFFFF once the listing crossed a 64 KB boundary
  kSearchListRow = 9,      // disassembly: the list row of the next fetch
  kSearchEntryCopy = 10,   // disassembly: the copy of the row entries the fetches format
  kSearchMarkCopy = 11,    // disassembly: the copy of the row marks
  kSearchFound = 12,       // back: 1 found
  kSearchHitLine = 13,     // back: the hit's line, numbered as the start line
  kSearchHitColumn = 14,   // back: its first column in the line text
  kSearchHitEnd = 15,      // back: the column after its last character
};
constexpr int kSearchPaneConsole = 1;
constexpr int kSearchPaneSource = 2;
constexpr int kSearchPaneDisassembly = 4;
constexpr uint32_t kSearchRepeatKind = 4096;
constexpr uint32_t kSearchRepeat = 1;
constexpr uint32_t kSearchBackwards = 2;
constexpr uint32_t kSearchInDisassembly = 0x8000;
// GetCodeLineText's answer past the last line.
constexpr uint16_t kNoSuchLine = 0xFFFF;

// The window side's child windows, by their index in its child-window table. A window command
// carries the kind of the window that sent it (KeyEventRecord.SenderKind), and kGuiActivateWindow
// names the window to bring forward by it.
enum class ChildWindowKind : uint16_t {
  kWatch = 0,
  kMemory = 1,
  kRegister = 2,
  kStack = 3,
  kLocal = 4,
  kBacktrace = 5,
  kBreak = 6,
  kMemo = 7,
  kHistory = 8,
  kInspect = 9,
  kIo = 10,
  kCommand = 11,
  kCode = 12,        // the Code window
  kSecondCode = 13,  // its twin, Code-1
};
constexpr int kChildWindowKindCount = 14;

// The kinds of RunLineRequest the engine serves; any other kind fails.
enum class LineRequestKind : int {
  kSetBreakpoint = 0,        // BP on the text
  kLoad = 2,                 // a load command line ("L " or "LP " and a name)
  kDeleteWatches = 3,        // Y on the text
  kAddressAndCount = 4,      // an address, a comma and a count: arguments 0 and 1
  kEnterMemory = 5,          // memory entry from the request block's arguments
  kShowPc = 7,               // the code at the PC
  kCodeJump = 8,             // a line (source view) or an address (disassembly)
  kRestoreBreakpoints = 9,   // BL from the saved breakpoint text
  kSaveBreakpoints = 10,     // BS without messages
  kRedrawCodePane = 11,
  kTraceOnOff = 13,
};

// The plug-in's requests, left in DeferredRequest for the engine's next key wait.
enum class DeferredRequestCode : uint32_t {
  kNone = 0,
  kShowSourceLine = 1,      // the file in TextExchangeBuffer, the line in the argument
  kShowAddress = 2,         // the argument in the disassembly
  kShowMemory = 3,          // the argument in the Memory window
  kGo = 4,
  kTrace = 5,               // leaves source mode first
  kStop = 6,
  kSetBreakpoint = 7,       // at the argument
  kClearBreakpoint = 8,     // at the argument
  kRefreshWindows = 9,
  kRedrawAndRefresh = 10,   // the code pane and the windows
  kRunning = 0xFF,          // the engine carries a request out
};

// What the plug-in host is told (WindowSide.NotifyPluginStatus).
enum class PluginStatus : int {
  kRunStarted = 4,
  kProgramLoaded = 80,
  kStopProcessed = 104,
};

extern uint16_t GuiRequest;
extern uintptr_t GuiRequestBlock[kGuiRequestBlockWords];  // 0..2 arguments, 3 reply

extern uint32_t CodeCursorMode;    // 1 while the cursor is in the code pane
extern uint16_t TraceSampleState;  // 0, 1 sampling, 2 stopped (history refresh pending)
extern uint32_t InLineRequest;     // 1 while RunLineRequest runs
// 1 when a line request's operation asked for the window refresh, which cannot be served
// inside the request: the engine's next wait at the command line raises it.
extern uint16_t RefreshAfterLineRequest;
extern uint32_t DeferredRequest;   // 0 none, 1..10 a plug-in request, 0xFF while it runs
extern uint32_t DeferredRequestArgument;
extern uint16_t BeepPending;  // beeps the window side plays at its next paint
extern uint16_t StopRequest;     // a stop was asked for by ESC or the plug-in
extern uint16_t RunSetupAtExit;  // start the board set-up tool at exit
extern uint16_t WasRunning;      // the heartbeat saw the target running

// Sets the request and yields, so the window side serves it at once.
void RaiseGuiRequest(uint16_t code);
// Asks the window side to refresh every data window.
void RequestWindowRefresh();
