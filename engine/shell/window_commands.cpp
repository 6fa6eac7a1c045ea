// Window commands, one-line requests and deferred requests: the window side's ways into the
// engine.
#include "engine/shell/window_commands.h"

#include <cstring>
#include <string>

#include "engine/argument_lexer.h"
#include "engine/code_pane_services.h"
#include "engine/console_output.h"
#include "engine/coroutine.h"
#include "engine/gui_request.h"
#include "engine/key_replay.h"
#include "engine/shell/keys.h"
#include "engine/shell/line_editor.h"
#include "engine/messages.h"
#include "engine/screen.h"
#include "engine/scrollback.h"
#include "engine/settings/settings.h"
#include "engine/settings/shared_buffers.h"
#include "engine/shell_services.h"
#include "engine/shell/state_file.h"
#include "engine/subsystem_hooks.h"
#include "engine/symbol_services.h"
#include "target/breakpoints/breakpoints.h"
#include "target/run/run_control.h"
#include "target/state/target_state.h"

MouseCellType MouseCell = {0, 0};
uint32_t WindowCommandArgument = 0;

namespace {

bool SenderIsCodeWindow() {
  const auto sender = static_cast<ChildWindowKind>(KeyEventRecord.SenderKind);
  return sender == ChildWindowKind::kCode || sender == ChildWindowKind::kSecondCode;
}

uintptr_t KindWord(ChildWindowKind kind) { return static_cast<uintptr_t>(kind); }

void ScrollConsole(uint16_t code) {
  switch (code) {
    case kWindowPageDown: ScrollBackPageDown(); break;
    case kWindowLineDown: ScrollBackLineDown(); break;
    case kWindowPageUp: ScrollBackPageUp(); break;
    case kWindowLineUp: ScrollBackLineUp(); break;
    case kWindowTop: ScrollBackToTop(); break;
    case kWindowBottom: ScrollBackToEnd(); break;
    case kWindowThumb: ScrollBackToThumb(KeyEventRecord.ThumbPosition); break;
    default: break;
  }
}

// The window's scroll commands 0x8001 to 0x8006 as the code pane's scroll moves.
int CodePaneScrollOf(uint16_t code) {
  switch (code) {
    case kWindowPageDown: return kCodePanePageDown;
    case kWindowLineDown: return kCodePaneLineDown;
    case kWindowPageUp: return kCodePanePageUp;
    case kWindowLineUp: return kCodePaneLineUp;
    case kWindowTop: return kCodePaneTop;
    default: return kCodePaneBottom;
  }
}

void ServeScrollCommand(uint16_t code) {
  CodePane.HideCodeCursor();
  uint32_t saved_mode = CodeCursorMode;
  uint16_t saved_row = CodePane.CodeCursorRow();
  CodeCursorMode = SenderIsCodeWindow() ? 1 : 0;
  YieldToGui();
  if (CodeCursorMode) {
    // A line command scrolls the pane: the cursor stands at the edge it moves over.
    const ScreenRegion& pane = ScreenRegionTable[kRegionCode];
    if (code == kWindowLineDown && pane.bottom > pane.top)
      CodePane.SetCodeCursorRow(static_cast<uint16_t>(pane.bottom - 1));
    if (code == kWindowLineUp) CodePane.SetCodeCursorRow(pane.top);
    if (code == kWindowThumb)
      CodePane.ScrollCodePaneToThumb(KeyEventRecord.ThumbPosition);
    else if (code != kWindowThumbTrack)
      CodePane.ScrollCodePane(CodePaneScrollOf(code));
  } else {
    ScrollConsole(code);
  }
  KeyEventRecord.KeyCode = 0;
  YieldToGui();
  CodePane.SetCodeCursorRow(saved_row);
  CodePane.ShowCodeCursor();
  CodeCursorMode = saved_mode;
}

void MouseDown() {
  bool code_row = MouseCell.row < PaneSplitRow;
  // The input cursor follows the click between the command line and the code pane as it does
  // for the Home key: the code pane's cursor is shown or hidden with it.
  if ((CodeCursorMode != 0) != code_row) ToggleCodeCursor();
  if (code_row) CodePane.MouseDown(MouseCell.column, MouseCell.row);
}

// Run-line kind 4: an address and an optional count after a comma.
void ParseAddressAndCount() {
  uint16_t saved = DefaultRadix;
  DefaultRadix = 16;
  uint32_t address = ParseValueArg();
  uint32_t count = 0;
  SkipBlanks();
  if (!CommandError && *CommandCursor == ',') {
    ++CommandCursor;
    DefaultRadix = 10;
    count = ParseValueArg();
  }
  DefaultRadix = saved;
  if (CommandError) {
    if (!PendingErrorId) PrintErrorMessage(kErrorBadAddress);
    return;
  }
  GuiRequestBlock[0] = address;
  GuiRequestBlock[1] = count;
}

}  // namespace


void HandleWindowCommand() {
  uint16_t code = KeyEventRecord.KeyCode;
  if ((code & 0x8000) == 0) return;
  if (code >= kWindowPageDown && code <= kWindowThumbTrack) {
    ServeScrollCommand(code);
    return;
  }
  switch (code) {
    case kWindowReportScroll:
      CodePane.ReportScrollPosition();
      ConsoleAtEnd = 0;
      ReportConsoleScrollPosition();
      break;
    case kWindowMouseDown:
      // The click's row takes the code cursor's mark at once: the mark is refused while a window
      // command stands pending, and this one has been taken.
      KeyEventRecord.KeyCode = 0;
      MouseDown();
      break;
    case kWindowMouseUp:
      if (CodeCursorMode) CodePane.MouseUp(MouseCell.column, MouseCell.row);
      break;
    case kWindowInspect:
      CopyText(PendingInputBuffer, sizeof PendingInputBuffer, TextExchangeBuffer);
      Symbols.InspectText(TextExchangeBuffer);
      break;
    case kWindowAddWatch:
      if (Symbols.AddWatchText(TextExchangeBuffer) != 0)
        PostStatusMessage(kStatusCannotWatch, kStatusKindText);
      break;
    case kWindowWriteLine: WriteOverConsoleLine(TextExchangeBuffer); break;
    case kWindowSourceView:
      if (!CodePane.InSourceView()) CodePane.SwitchCodeView(1);
      break;
    case kWindowDisassemblyView:
      if (CodePane.InSourceView()) CodePane.SwitchCodeView(0);
      break;
    case kWindowChooseSource: CodePane.ChooseSourceFile(); break;
    case kWindowMarkLine:
    case kWindowUnmarkLine:
      // Taken before the mark comes back, which a pending window command would refuse.
      KeyEventRecord.KeyCode = 0;
      if (CodeCursorMode) CodePane.MarkCodeLine(code == kWindowMarkLine ? 1 : 0);
      break;
    case kWindowBreakAction: {
      uint32_t argument = WindowCommandArgument;
      WindowCommandArgument = 0;
      BreakpointWindowAction(argument);
      break;
    }
    case kWindowBacktraceJump: BacktraceJump(PendingInputBuffer); break;
    case kWindowShutDown:
      KeyEventRecord.KeyCode = 0;
      SaveStateFile();
      CloseKeyRecordFile();
      EngineParkLoop();
    default: break;
  }
  KeyEventRecord.KeyCode = 0;
}

bool IsServedLineRequestKind(int kind) {
  switch (static_cast<LineRequestKind>(kind)) {
    case LineRequestKind::kSetBreakpoint:
    case LineRequestKind::kLoad:
    case LineRequestKind::kDeleteWatches:
    case LineRequestKind::kAddressAndCount:
    case LineRequestKind::kEnterMemory:
    case LineRequestKind::kShowPc:
    case LineRequestKind::kCodeJump:
    case LineRequestKind::kRestoreBreakpoints:
    case LineRequestKind::kSaveBreakpoints:
    case LineRequestKind::kRedrawCodePane:
    case LineRequestKind::kTraceOnOff: return true;
  }
  return false;
}

int RunLineRequest(const char* text, LineRequestKind kind) {
  return RunLineRequest(text, static_cast<int>(kind));
}

int RunLineRequest(const char* text, int kind) {
  if (!IsServedLineRequestKind(kind)) return 1;
  // Served only while the engine waits at the command line: a command that is suspended in a
  // busy poll keeps its buffers and its cursor untouched.
  if (EngineWaitState != kEngineWaitKey) {
    PostStatusMessage(kStatusNotAvailableNow, kStatusKindText);
    return 1;
  }
  const char* saved_cursor = CommandCursor;
  int16_t saved_error = CommandError;
  uint16_t saved_radix = DefaultRadix;
  uint16_t saved_request = GuiRequest;
  GuiRequest = 0;
  InLineRequest = 1;
  CommandCursor = text;
  CommandError = 0;
  bool failed = false;
  RunUnderWindowTrap([&] {
    StatusMessageCode = 0;
    switch (static_cast<LineRequestKind>(kind)) {
      case LineRequestKind::kSetBreakpoint: RunBreakpointCommandLine(text); break;
      case LineRequestKind::kLoad: {
        // The load reads its command line from CommandLineBuffer. The first 256 bytes of the
        // line that was there come back afterwards, also when the load fails and leaves for the
        // trap.
        struct SavedCommandLine {
          char bytes[256];
          SavedCommandLine() { std::memcpy(bytes, CommandLineBuffer, sizeof bytes); }
          ~SavedCommandLine() { std::memcpy(CommandLineBuffer, bytes, sizeof bytes); }
        } saved_line;
        CopyText(CommandLineBuffer, sizeof CommandLineBuffer, text);
        CommandCursor = CommandLineBuffer;
        Symbols.LoadProgram(CommandLineBuffer);
        break;
      }
      case LineRequestKind::kDeleteWatches: Symbols.DeleteWatches(text); break;
      case LineRequestKind::kAddressAndCount: ParseAddressAndCount(); break;
      case LineRequestKind::kEnterMemory:
        GuiRequestBlock[3] = static_cast<uintptr_t>(
            Hooks.EnterMemoryValues(reinterpret_cast<const char*>(GuiRequestBlock[0]),
                                    static_cast<uint32_t>(GuiRequestBlock[1]), GuiRequestBlock[2]));
        break;
      case LineRequestKind::kShowPc:
        if (CodePane.ShowCodeAtPc(0) != 0) CommandError = 1;
        break;
      case LineRequestKind::kCodeJump:
        if (CodePane.CodeJump(text) != 0) CommandError = 1;
        break;
      case LineRequestKind::kRestoreBreakpoints: RestoreBreakpoints(); break;
      case LineRequestKind::kSaveBreakpoints: SaveBreakpoints(1); break;
      case LineRequestKind::kRedrawCodePane: CodePane.RedrawCodePane(); break;
      case LineRequestKind::kTraceOnOff: Hooks.TraceOnOff(); break;
    }
  });
  failed = CommandError != 0 || PendingErrorId != 0;
  // The window refresh that an operation asks for (after the watches it deleted, say) is
  // carried out after the request, at the engine's next wait at the command line: the window
  // side that runs the request serves nothing meanwhile.
  if (GuiRequest == kGuiRefreshDataWindows) {
    RefreshAfterLineRequest = 1;
    GuiRequest = 0;
  }
  InLineRequest = 0;
  CommandCursor = saved_cursor;
  CommandError = saved_error;
  DefaultRadix = saved_radix;
  if (failed) {
    if (PendingErrorId) {
      PostStatusMessage(static_cast<uint16_t>(PendingErrorId - 1), kStatusKindError);
      PendingErrorId = 0;
    } else if (StatusMessageCode == 0) {
      PostStatusMessage(kErrorBadValue, kStatusKindError);
    }
    GuiRequest = saved_request;
    return 1;
  }
  // A request raised here cannot be served now.
  if (GuiRequest != 0) PostStatusMessage(kStatusSyscmdError, kStatusKindText);
  GuiRequest = saved_request;
  return 0;
}

void InstallWindowCommands() {
  Hooks.RunDeferredRequest = RunDeferredRequest;
  Shell.HandleWindowCommand = HandleWindowCommand;
}

void RunDeferredRequest() {
  const auto code = static_cast<DeferredRequestCode>(DeferredRequest);
  DeferredRequest = static_cast<uint32_t>(DeferredRequestCode::kRunning);
  // A request whose operation fails leaves for the restart point; it counts as taken all the
  // same, so the plug-in that waits for it sees it done and its next request is carried out.
  struct Taken {
    ~Taken() { DeferredRequest = static_cast<uint32_t>(DeferredRequestCode::kNone); }
  } taken;
  switch (code) {
    case DeferredRequestCode::kShowSourceLine:
      GuiRequestBlock[0] = KindWord(ChildWindowKind::kCode);
      RaiseGuiRequest(kGuiActivateWindow);
      CodePane.ShowSourceLine(TextExchangeBuffer, DeferredRequestArgument);
      break;
    case DeferredRequestCode::kShowAddress:
      GuiRequestBlock[0] = KindWord(ChildWindowKind::kCode);
      RaiseGuiRequest(kGuiActivateWindow);
      CodePane.ShowAddress(DeferredRequestArgument);
      break;
    case DeferredRequestCode::kShowMemory:
      GuiRequestBlock[0] = KindWord(ChildWindowKind::kMemory);
      GuiRequestBlock[1] = DeferredRequestArgument;
      GuiRequestBlock[2] = 0;
      RaiseGuiRequest(kGuiActivateWindow);
      break;
    case DeferredRequestCode::kGo: RunFunctionKeyCommand(0); break;
    case DeferredRequestCode::kTrace:
      CodePane.LeaveSourceMode();
      RunFunctionKeyCommand(3);
      break;
    case DeferredRequestCode::kStop:
      // Only a run can be stopped: a request left standing while the target is stopped would
      // stop the user's next run at once.
      if (PluginTargetRuns()) StopRequest = 1;
      break;
    case DeferredRequestCode::kSetBreakpoint:
    case DeferredRequestCode::kClearBreakpoint:
      if (code == DeferredRequestCode::kSetBreakpoint)
        WindowSetBreakpointAt(DeferredRequestArgument);
      else
        RemoveBreakpoint(DeferredRequestArgument);
      GuiRequestBlock[0] = 1;
      RaiseGuiRequest(kGuiRefreshBreakWindow);
      CodePane.RedrawCodePane();
      break;
    case DeferredRequestCode::kRefreshWindows: RequestWindowRefresh(); break;
    case DeferredRequestCode::kRedrawAndRefresh:
      CodePane.RedrawCodePane();
      RequestWindowRefresh();
      break;
    // Not requests: nothing to carry out.
    case DeferredRequestCode::kNone:
    case DeferredRequestCode::kRunning: break;
  }
}

void BreakpointWindowAction(uint32_t argument) {
  uint32_t flags = argument & 0xF000;
  int line = static_cast<int>(argument & 0xFF);
  if (flags == 0x2000) {
    // Selection only: the window keeps its line.
    GuiRequestBlock[0] = static_cast<uintptr_t>(line);
    RaiseGuiRequest(kGuiRefreshBreakWindow);
    return;
  }
  if (flags == 0x8000) {
    Hooks.RemoveAllBreakpoints();
  } else if (line >= 1 && line <= Hooks.BreakpointCount()) {
    if (flags == 0x4000)
      Hooks.DeleteBreakpoint(line);
    else if (flags == 0)
      Hooks.ToggleBreakpoint(line);
  }
  RaiseGuiRequest(kGuiRefreshBreakWindow);
  CodePane.RedrawCodePane();
}

void BacktraceJump(const char* line) {
  if (!line || !line[0]) return;
  const char* text = line + 1;
  if (CodePane.InSourceView() && text[0] != ' ' && text[0] != '\0') {
    std::string file;
    const char* p = text;
    while (*p && *p != ' ' && *p != ':') file += *p++;
    while (*p && !(*p >= '0' && *p <= '9')) ++p;
    uint32_t number = 0;
    while (*p >= '0' && *p <= '9') number = number * 10 + static_cast<uint32_t>(*p++ - '0');
    if (!file.empty() && number > 0) {
      CodePane.ShowBacktraceSource(file.c_str(), number);
      return;
    }
  }
  if (std::strlen(line) > 19 && line[19] == ':') {
    uint32_t address = 0;
    // The address follows the ':' after a blank, as the labels of the lines write it.
    const char* digits = line + 20;
    while (*digits == ' ') ++digits;
    for (const char* p = digits; *p; ++p) {
      char c = *p;
      unsigned digit;
      if (c >= '0' && c <= '9')
        digit = static_cast<unsigned>(c - '0');
      else if (c >= 'a' && c <= 'f')
        digit = static_cast<unsigned>(c - 'a' + 10);
      else if (c >= 'A' && c <= 'F')
        digit = static_cast<unsigned>(c - 'A' + 10);
      else
        break;
      address = address * 16 + digit;
    }
    CodePane.ShowBacktraceAddress(address);
  }
}
