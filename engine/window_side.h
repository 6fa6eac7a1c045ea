// The window side's interface to the engine: what a window side must serve and what it may call.
//
// A window side drives the engine coroutine and carries out its requests; the console host
// (frontend/console/headless_host.h) is one, the window front end will be the other. Neither
// reaches into the engine past this header. The engine's own words come with the engine headers
// it includes; what the target layer and the symbol side offer a window comes with the facades
// it includes, each declared once by its owner (target/*_facade.h, symbols/*_facade.h) and
// included by the owner's own headers, so that the compiler checks every definition against
// the declaration a window side sees and a window side never includes the owners' headers (the
// records a window keeps: engine/window_records.h). What iowin/ offers is declared here.
//
// Start, resume and end (engine/coroutine.h, engine/engine_main.h): CreateEngineCoroutine
//   (EngineMain), ResumeEngine, EngineCoroutineAlive, DestroyEngineCoroutine; OpenTarget and
//   CloseTarget (below) around the engine's life.
// The hand-over record (engine/coroutine.h): KeyEventRecord with the key or WindowCommandCode,
//   EngineWaitState (bit 0: the engine waits; 1 at the command line, 9 busy, 5 finished) and
//   PendingErrorId (a string id the window side shows in a box); RunUnderWindowTrap around
//   engine code the window side runs itself.
// What it must serve after every resume:
//   - GuiRequest with GuiRequestBlock (engine/gui_request.h): every code is answered and the
//     code set to 0 (frontend/window_side/window_side_host.h: ServeGuiRequest, the decoded
//     requests and the answers of a window side that cannot show one);
//   - StatusMessageCode, read with DecodeStatusMessage, PendingErrorId, BeepPending, and the
//     services it installs in WindowSide: the message box, the beep and the plug-in's status
//     notices (engine/messages.h, PluginStatus in engine/gui_request.h).
// What it may send (engine/window_commands.h): window commands (a WindowCommandCode in
//   KeyEventRecord, the sender's ChildWindowKind in SenderKind), RunLineRequest for one engine
//   operation on a text (LineRequestKind), DeferredRequest for the plug-in's requests
//   (DeferredRequestCode); MouseCell and StopRequest.
// The program's version texts (engine/version.h: VersionTexts, filled at the engine's start).
// The small window services (engine/host_services.h): FormatValueLocation,
//   GetSourceModuleName, GetPcContext, GetCodeScrollPosition, BreakpointSectionText,
//   SetPendingInput.
// What it shows: the engine screen (engine/screen.h: ScreenBuffer, the panes and their dirty
//   rectangles, CodePaneHidden when no code pane is shown; SetScreenLayout after it wrote
//   PaneHeights for a new window size, then RedrawConsoleAfterLayout of engine/scrollback.h to
//   fill the console's rows anew from the scroll-back ring, and RunLineRequest kind 11 to fill
//   the code pane's) with the text caret at EngineCaret (engine/line_editor.h), or, for a text
//   console, the console stream (engine/console_output.h: TakeConsoleStream, with
//   ConsoleListingsUnpaged set where the stream has no pages); texts are CP932
//   (TextExchangeBuffer and CopyText: shared_buffers.h).
// Whether the target runs (TargetRunState bit 0, kRunStateRunning: below), for what the window
//   side enables and shows while it runs.
// While a key replay runs (engine/key_replay.h: KeyReplayRunning) the engine takes no typed
//   keys: a window side keeps them until the replay has ended.
// The list windows' lines: the providers of the facades, asked again at every paint (the window
//   keeps no copy), one LineSource per kind in frontend/window_side/line_sources.h.
// The facades: the target's state, access, registers, stack and back-trace, breakpoints, Memory
//   window and trace history (target/); the code windows, the Watch and Local windows, the
//   inspectors, a load's progress and the project directory, and the symbol look-ups
//   (symbols/).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/console_output.h"
#include "engine/coroutine.h"
#include "engine/engine_main.h"
#include "engine/gui_request.h"
#include "engine/host_services.h"
#include "engine/key_replay.h"
#include "engine/line_editor.h"
#include "engine/messages.h"
#include "engine/screen.h"
#include "engine/scrollback.h"
#include "engine/settings.h"
#include "engine/shared_buffers.h"
#include "engine/version.h"
#include "engine/window_commands.h"
#include "engine/window_records.h"
#include "iowin/defs/io_records.h"
#include "symbols/codepane/code_pane_facade.h"
#include "symbols/data_facade.h"
#include "symbols/inspect_facade.h"
#include "symbols/load_facade.h"
#include "symbols/readers/progress_facade.h"
#include "symbols/storage/lookup_facade.h"
#include "target/access/access_facade.h"
#include "target/breakpoints/breakpoint_facade.h"
#include "target/memory_commands/memory_facade.h"
#include "target/registers/register_facade.h"
#include "target/state_facade.h"
#include "target/trace/trace_facade.h"
#include "target/unwind/unwind_facade.h"

// The answers of a window side that cannot show a request, as words of the block; the dispatch
// of frontend/window_side/window_side_host.h gives them through the decoded requests, which a
// window side uses instead.
inline constexpr uintptr_t kGuiNoModuleChosen = ~uintptr_t{0};  // kGuiChooseModule, argument 0
inline constexpr int kGuiSearchFoundWord = kSearchFound;        // kGuiTextSearch: 0 not found
inline constexpr int kGuiReplyWord = 3;                         // kGuiCodeWindowChoose
inline constexpr uintptr_t kGuiStayInCodeWindow = 0;
inline constexpr int kGuiListDialogLineWord = 2;                // kGuiListDialog: null cancels

// --- The engine's input cursor (engine/keys.h) ---
// Moves the input cursor between the command line and the code pane: the key function a window
// runs (under RunUnderWindowTrap) when it gets the focus with the cursor in the other pane.
void ToggleCodeCursor();

// --- The option dialogs' values (target/registers/option_parsers.h, target/memory_commands/
// masked_values.h and float_format.h, target/target_state.h), read at CommandCursor ---
int MatchOptionKeyword(const char* keyword);
int ParseHex64Argument(uint32_t* high, uint32_t* low);
int ParseMaskedWord64(uint32_t* value, uint32_t* mask);
uint32_t ParseMaskedWord(uint32_t* mask);
uint16_t ParseMaskedHalf(uint16_t* mask);
void FormatMaskedValue(char* buffer, size_t size, uint32_t value, uint32_t mask, int digits);
void FormatDouble(double value, char* buffer, size_t size, int digits);

// --- The hardware-break settings (target/run/run_commands.h) ---
// The Break window's F7 asks the hook with kind kHardwareBreakWindowKey; this board has no
// hardware breaks, and the hook does nothing and answers 1.
inline constexpr int kHardwareBreakWindowKey = 4;
int HardwareBreakHook(int kind, int index);

// --- The I/O window (iowin/io_database.h, iowin/io_register_access.h, iowin/defs/io_tree.h,
//     io_parser.h, io_store.h, io_help.h; its records: iowin/defs/io_records.h) ---
// The database opens with the window (the visible line count, 0 on an error) and closes with it.
uint16_t OpenIoDatabase();
void CloseIoDatabase();
// The item lines: the visible line count, the item on a visible line (1-based; null when none),
// the line an item is shown on once its groups are opened, and a group's expansion; the
// number of items, shown or not (indexes 1 to the count).
uint16_t CountIoLines();
uint16_t CountIoItems();
IoItemNode* IoItemAtLine(uint16_t line, uint16_t* index);
uint16_t RevealIoItem(uint16_t item, uint16_t* line);
uint16_t ExpandIoItem(uint16_t line);
uint16_t CollapseIoItem(uint16_t line);
// The current item: its body (fields and value names) loaded from the definition file, and the
// database's strings.
int LoadIoItemBody(uint16_t item_or_line, int item_switch);
char* GetIoString(IoStringId id, char* buffer, size_t size);
// The help strings at an item's or a field's help position, a line at a time (1: the last one).
void SeekIoHelp(uint32_t position);
int NextIoHelpLine(char* buffer, size_t max_length);
// The register read and write of the current item (an IoAccessResult), and a typed number.
int ReadIoItemValue(IoItemNode* node, bool now);
int WriteIoItemValue(IoItemNode* node);
int EvaluateIoNumber(const char* text, int radix, uint32_t* value);
// What the detail pane draws: the nodes, the current body's field records and value names (null
// past the end), the error record, the definition file's name, a value through a field's
// display format (the database's own formatter, never printf), and the layout elements' text.
IoItemNode* GetIoItemNode(uint16_t index);
IoFieldRecord* GetIoFieldRecord(uint16_t index);
IoValueName* GetIoValueName(uint16_t index);
IoErrorRecord GetIoError();
const char* IoDefinitionFileName();
size_t FormatIoValue(std::string_view format, uint32_t value, char* out, size_t size);
int ReadIoLayoutText(uint16_t element, char* buffer, size_t size);
int WriteIoLayoutText(uint16_t element, const char* text);

// --- The plug-in's services ---
// What the plug-in host's service table reaches: target memory (target/access/access_facade.h;
// an access error aborts to the restart point: run under RunUnderWindowTrap and test
// PendingErrorId), the register cache (target/registers/register_facade.h: r0-r31, the PC at 32,
// then system register n at 33 + n), the symbol and source-line look-ups
// (symbols/storage/lookup_facade.h), and whether a run the plug-in was told of is in progress.
// Its requests go to DeferredRequest with its argument and TextExchangeBuffer (the file name), a
// stop to StopRequest, and the status notices come through WindowSide.NotifyPluginStatus
// (PluginStatus).
// From a run's start until its stop has been processed (target/run/run_control.h).
bool PluginTargetRuns();
