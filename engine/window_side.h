// The window side's interface to the engine: what a window side must serve and what it may call.
//
// A window side drives the engine coroutine and carries out its requests; the console host
// (frontend/console/headless_host.h) is one, the window front end will be the other. Neither
// reaches into the engine past this header. The engine's own words come with the engine headers
// it includes; what the target layer and the symbol side offer a window comes with the facades
// it includes, each declared once by its owner (target/*_facade.h, symbols/*_facade.h,
// iowin/*_facade.h) and included by the owner's own headers, so that the compiler checks every
// definition against the declaration a window side sees and a window side never includes the
// owners' headers (the records a window keeps: engine/window_records.h,
// iowin/defs/io_records.h).
//
// Start, resume and end (engine/coroutine_facade.h): CreateEngineCoroutine (with the
//   program's engine main), ResumeEngine, EngineCoroutineAlive, DestroyEngineCoroutine;
//   EngineShutdownHook (engine/shell/engine_main_facade.h) when the frame closes; OpenTarget and
//   CloseTarget (target/access/access_facade.h) around the engine's life.
// The hand-over record (engine/coroutine_facade.h): KeyEventRecord with the key or WindowCommandCode,
//   EngineWaitState (bit 0: the engine waits; 1 at the command line, 9 busy, 5 finished) and
//   PendingErrorId (a string id the window side shows in a box); RunUnderWindowTrap around
//   engine code the window side runs itself.
// What it must serve after every resume:
//   - GuiRequest with GuiRequestBlock (engine/gui_request.h): every code is answered and the
//     code set to 0 (frontend/window_side/window_side_host.h: ServeGuiRequest, the decoded
//     requests and the answers of a window side that cannot show one);
//   - StatusMessageCode, read with DecodeStatusMessage, PendingErrorId, BeepPending, and the
//     services it installs in WindowSide: the message box, the beep and the plug-in's status
//     notices (engine/messages_facade.h, PluginStatus in engine/gui_request.h).
// What it may send (engine/shell/window_command_facade.h, engine/gui_request.h): window commands (a WindowCommandCode in
//   KeyEventRecord, the sender's ChildWindowKind in SenderKind), RunLineRequest for one engine
//   operation on a text (LineRequestKind), DeferredRequest for the plug-in's requests
//   (DeferredRequestCode); MouseCell and StopRequest.
// The program's version texts (engine/settings/version.h: VersionTexts, filled at the engine's
// start).
// The small window services (engine/host_services_facade.h): FormatValueLocation,
//   GetSourceModuleName, GetPcContext, GetCodeScrollPosition, BreakpointSectionText,
//   SetPendingInput.
// What it shows: the engine screen (engine/screen.h: ScreenBuffer, the panes and their dirty
//   rectangles, CodePaneHidden when no code pane is shown; SetScreenLayout after it wrote
//   PaneHeights for a new window size, then RedrawConsoleAfterLayout of
//   engine/scrollback_facade.h to fill the console's rows anew from the scroll-back ring, and
//   RunLineRequest kind 11 to fill the code pane's) with the text caret at EngineCaret
//   (engine/screen.h), or, for a text
//   console, the console stream (engine/console_output_facade.h: TakeConsoleStream, with
//   ConsoleListingsUnpaged set where the stream has no pages); texts are CP932
//   (TextExchangeBuffer and CopyText: engine/settings/shared_buffers_facade.h).
// Whether the target runs (TargetRunState, target/state_facade.h: bit 0, kRunStateRunning in
//   engine/window_records.h), for what the window side enables and shows while it runs.
// While a key replay runs (engine/key_replay_facade.h: KeyReplayRunning) the engine takes no
//   typed keys: a window side keeps them until the replay has ended.
// The list windows' lines: the providers of the facades, asked again at every paint (the window
//   keeps no copy), one LineSource per kind in frontend/window_side/line_sources.h.
// The facades: the target's state, access, registers, stack and back-trace, breakpoints, Memory
//   window and trace history (target/); the code windows, the Watch and Local windows, the
//   inspectors, a load's progress and the project directory, and the symbol look-ups
//   (symbols/); the I/O register database (iowin/); the option dialogs' keyword matcher and
//   value parsers (target/registers/option_parser_facade.h) and value texts
//   (target/memory_commands/value_text_facade.h); the Break window's hardware-break hook and the
//   plug-in's run state (target/run/run_facade.h); the key function that moves the input cursor
//   between the command line and the code pane (engine/shell/key_function_facade.h).
// The plug-in's services: its service table reaches target memory (an access error aborts to the
//   restart point: run under RunUnderWindowTrap and test PendingErrorId), the register cache
//   (r0-r31, the PC at 32, then system register n at 33 + n), the symbol and source-line
//   look-ups (symbols/storage/lookup_facade.h), and whether a run the plug-in was told of is in
//   progress. Its requests go to DeferredRequest with its argument and TextExchangeBuffer (the
//   file name), a stop to StopRequest, and the status notices come through
//   WindowSide.NotifyPluginStatus (PluginStatus).
#pragma once
#include <cstdint>

#include "engine/console_output_facade.h"
#include "engine/coroutine_facade.h"
#include "engine/shell/engine_main_facade.h"
#include "engine/gui_request.h"
#include "engine/host_services_facade.h"
#include "engine/shell/key_function_facade.h"
#include "engine/shell/window_command_facade.h"
#include "engine/key_replay_facade.h"
#include "engine/messages_facade.h"
#include "engine/screen.h"
#include "engine/scrollback_facade.h"
#include "engine/settings/settings_facade.h"
#include "engine/settings/shared_buffers_facade.h"
#include "engine/settings/version.h"
#include "engine/window_records.h"
#include "iowin/defs/io_definitions_facade.h"
#include "iowin/defs/io_records.h"
#include "iowin/io_database_facade.h"
#include "symbols/codepane/code_pane_facade.h"
#include "symbols/data_facade.h"
#include "symbols/ins_facade.h"
#include "symbols/load_facade.h"
#include "symbols/readers/progress_facade.h"
#include "symbols/storage/lookup_facade.h"
#include "target/access/access_facade.h"
#include "target/breakpoints/breakpoint_facade.h"
#include "target/link/link_facade.h"
#include "target/memory_commands/memory_facade.h"
#include "target/memory_commands/value_text_facade.h"
#include "target/registers/option_parser_facade.h"
#include "target/registers/register_facade.h"
#include "target/run/run_facade.h"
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
