// The window side's interface to the engine: what a window side must serve and what it may call.
//
// A window side drives the engine coroutine and carries out its requests; the console host
// (frontend/console/headless_host.h) is one, the window front end will be the other. Neither
// reaches into the engine past what this header gathers. It declares nothing of its own but
// the list of request codes and the answers a window side gives when it cannot show what a
// request asks for; everything else is forwarded from the header that owns it:
//
// Start, resume and end (engine/coroutine.h, engine/engine_main.h, target_environment.h):
//   CreateEngineCoroutine(EngineMain), ResumeEngine, EngineCoroutineAlive,
//   DestroyEngineCoroutine; OpenTarget and CloseTarget around the engine's life.
// The hand-over record (engine/coroutine.h): KeyEventRecord with the key or WindowCommandCode,
//   EngineWaitState (bit 0: the engine waits; 1 at the command line, 9 busy, 5 finished) and
//   PendingErrorId (a string id the window side shows in a box); RunUnderWindowTrap around
//   engine code the window side runs itself.
// What it must serve after every resume:
//   - GuiRequest with GuiRequestBlock (engine/gui_request.h): every code of kGuiRequestCodes
//     below is answered and the code set to 0;
//   - StatusMessageCode, read with DecodeStatusMessage, PendingErrorId, BeepPending, and the
//     services it installs in WindowSide: the message box and the beep (engine/messages.h).
// What it may send (engine/window_commands.h): window commands (a WindowCommandCode in
//   KeyEventRecord), RunLineRequest for one engine operation on a text, DeferredRequest for the
//   plug-in's requests; MouseCell and StopRequest.
// The small window services (engine/host_services.h): FormatValueLocation,
//   GetSourceModuleName, GetPcContext, GetCodeScrollPosition, BreakpointSectionText,
//   SetPendingInput.
// What it shows: the engine screen (engine/screen.h: ScreenBuffer, the panes and their dirty
//   rectangles, CodePaneHidden when no code pane is shown; SetScreenLayout after it wrote
//   PaneHeights for a new window size, then RedrawConsoleAfterLayout of engine/scrollback.h to
//   fill the console's rows anew from the scroll-back ring, and RunLineRequest kind 11 to fill
//   the code pane's) with the text
//   caret at EngineCaret (engine/line_editor.h), or, for a text console, the console stream
//   (engine/console_output.h: TakeConsoleStream, with ConsoleListingsUnpaged set where the
//   stream has no pages); texts are CP932 (TextExchangeBuffer and
//   CopyText: shared_buffers.h).
// Whether the target runs (target/target_state.h: TargetRunState bit 0, kRunStateRunning), for
//   what the window side enables and shows while it runs.
// While a key replay runs (engine/key_replay.h: KeyReplayRunning) the engine takes no typed
//   keys: a window side keeps them until the replay has ended.
// The code windows (symbols/codepane/code_pane.h, code_search.h): PendingCodeTitle (the title
//   for the current code window), SaveRestoreCodeView with the CodeViewState each code window
//   keeps, GetCodeLineText for the text search of GuiRequest 4 (kGuiTextSearch, its block words
//   in code_search.h), GetCodeScrollPosition.
// The data windows' line providers, asked again at every paint (the window keeps no copy):
//   the Register window (target/registers/register_window.h: LayoutRegisterWindow,
//   FormatRegisterWindowLine, EditRegisterAtLine), the Break window
//   (target/breakpoints/breakpoints.h: FormatBreakpointLine) and the Memory window
//   (target/memory_commands/dump_command.h: FormatMemoryWindowLine); the Watch window
//   (symbols/watch_list.h: RefreshWatchLines, GetWatchLineText, SetWatchItemExpand) and the
//   Local window (symbols/local_lines.h: RefreshLocalLines, GetLocalLineText,
//   SetLocalItemExpand, LocalWindowOptions), whose lines are rebuilt by their refresh and read
//   between engine steps; the inspector's checks (symbols/ins_command.h: CheckScalarExpression,
//   CheckExpression, ParseAddressRangeText).
#pragma once
#include <cstddef>
#include <cstdint>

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
#include "engine/shared_buffers.h"
#include "engine/window_commands.h"
#include "symbols/codepane/code_pane.h"
#include "symbols/codepane/code_search.h"
#include "symbols/ins_command.h"
#include "symbols/local_lines.h"
#include "symbols/watch_list.h"
#include "target/access/target_environment.h"
#include "target/breakpoints/breakpoints.h"
#include "target/memory_commands/dump_command.h"
#include "target/registers/register_window.h"
#include "target/target_state.h"

// Every code the engine raises in GuiRequest, in order. A window side answers each one: it does
// what the request asks, or, when it has no window or dialog for it, gives the answer below
// (or does nothing where the request only asks for a window to be refreshed or shown). Codes 3,
// 25 and any other are never raised and need nothing.
inline constexpr uint16_t kGuiRequestCodes[] = {
    kGuiInspect,
    kGuiChooseModule,
    kGuiTextSearch,
    kGuiScrollRegion,
    kGuiRefreshDataWindows,
    kGuiRefreshBreakWindow,
    kGuiCodeWindowForward,
    kGuiCodeWindowChoose,
    kGuiRefreshWatchWindow,
    kGuiErrorBox,
    kGuiListDialog,
    kGuiInputModeHint,
    kGuiHelp,
    kGuiPaste,
    kGuiCopyPage,
    kGuiCycleWindow,
    kGuiOptionDialog,
    kGuiCopyText,
    kGuiZoom,
    kGuiLoaded,
    kGuiScrollPosition,
    kGuiGoToLine,
    kGuiProjectAction,
    kGuiShowPc,
    kGuiTraceHistory,
    kGuiActivateWindow,
    kGuiEngineFinished,
};
inline constexpr size_t kGuiRequestCodeCount = sizeof kGuiRequestCodes / sizeof kGuiRequestCodes[0];

// The defined answers of a window side that cannot show a request.
// kGuiChooseModule, cancelled: argument 0 says no module was chosen.
inline constexpr uintptr_t kGuiNoModuleChosen = ~uintptr_t{0};
// kGuiTextSearch, cancelled: the found word of the block is 0 (nothing found).
inline constexpr int kGuiSearchFoundWord = 12;
// kGuiCodeWindowChoose: the reply word 0 keeps the position in the current code window.
inline constexpr int kGuiReplyWord = 3;
inline constexpr uintptr_t kGuiStayInCodeWindow = 0;
// kGuiListDialog, cancelled: argument 2 (the line buffer) becomes null.
inline constexpr int kGuiListDialogLineWord = 2;
