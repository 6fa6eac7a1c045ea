// The 72 key functions that the key maps lead to, and the run keys.
//
// A key function either does its work and consumes the key (result 0) or stands for ESC
// followed by a letter, an editor command of the line editor (result 27, the letter in
// EngineKeyEvent). Many keys act on where the input cursor is: on the command line (console), or
// in the code pane, which shows source or disassembly.
#include <cstring>

#include "engine/code_pane_services.h"
#include "engine/coroutine.h"
#include "engine/gui_request.h"
#include "engine/host_services.h"
#include "engine/shell/interpreter.h"
#include "engine/shell/keys.h"
#include "engine/shell/line_editor.h"
#include "engine/shell/shell_points.h"
#include "engine/messages.h"
#include "engine/screen.h"
#include "engine/scrollback.h"
#include "engine/settings/shared_buffers.h"
#include "engine/shell_services.h"
#include "engine/subsystem_hooks.h"
#include "target/breakpoints/breakpoints.h"
#include "target/go/go_commands.h"
#include "target/run/run_control.h"
#include "target/state/target_state.h"

namespace {

constexpr size_t kCursorTextSize = 256;

using KeyFunction = uint8_t (*)();

bool InCodePane() { return CodeCursorMode != 0; }
bool InSource() { return InCodePane() && CodeViewMode == kCodeViewSource; }
bool InDisassembly() { return InCodePane() && CodeViewMode == kCodeViewDisassembly; }
bool AtConsole() { return !InCodePane(); }
// StartQuote stores 2, which does not count yet: the prefix acts on a key only while QuotePrefix
// is 3.
bool QuoteActive() { return QuotePrefix == 3; }
bool TargetRuns() { return TargetRunState != kRunStateStopped; }
// The key came as a Ctrl character (^G, ^V) rather than as a special key (Ctrl+F9, Ctrl+F8).
bool CameAsCharacter() { return EngineKeyEvent.character != 0; }

// The two halves belong together: RunLineEditor gets kEsc as its character and then takes the
// command from escape_letter, ignoring a letter of 0.
uint8_t Escape(uint8_t letter) {
  EngineKeyEvent.escape_letter = letter;
  return kEsc;
}

uint8_t Request(uint16_t code) {
  RaiseGuiRequest(code);
  return 0;
}

uint8_t CycleWindow(uintptr_t previous) {
  GuiRequestBlock[0] = previous;
  return Request(kGuiCycleWindow);
}

uint8_t Nothing() { return 0; }

template <uint8_t letter>
uint8_t EditorCommand() {
  return Escape(letter);
}

// Page and line keys scroll the console's scroll-back, or the code pane with the cursor there.
uint8_t ScrollKey(int code_pane_how) {
  if (InCodePane()) {
    CodePane.ScrollCodePane(code_pane_how);
    if ((code_pane_how == kCodePaneLineUp || code_pane_how == kCodePaneLineDown) && InSource())
      CodePane.KeepSourceColumnVisible();
    return 0;
  }
  switch (code_pane_how) {
    case kCodePanePageUp: ScrollBackPageUp(); break;
    case kCodePanePageDown: ScrollBackPageDown(); break;
    case kCodePaneLineUp: ScrollBackLineUp(); break;
    case kCodePaneLineDown: ScrollBackLineDown(); break;
    case kCodePaneTop: ScrollBackToTop(); break;
    case kCodePaneBottom: ScrollBackToEnd(); break;
    default: break;
  }
  return 0;
}

uint8_t MoveInSource(int how) {
  CodePane.MoveCodeCursor(how);
  return 0;
}

// On the command line this is no word step: 'a' puts the editor's cursor at the line start.
uint8_t WordLeft() {  // 10
  if (InSource()) return MoveInSource(kCodeCursorWordLeft);
  if (InDisassembly()) {
    RingBell();
    return 0;
  }
  return AtConsole() ? Escape('a') : 0;
}

// The command line, disassembly and a running target all end in the status message;
// InspectInNewWindow posts it just for a running target in the source view.
uint8_t Inspect() {  // 11
  if (InSource() && !TargetRuns()) {
    CodePane.InspectWordAtCursor(0);
  } else {
    PostStatusMessage(kStatusCannotInspect, kStatusKindText);
  }
  return 0;
}

uint8_t ProjectAction() { return QuoteActive() ? Request(kGuiProjectAction) : 0; }  // 12
uint8_t NextWindow() { return CycleWindow(0); }                                     // 13
uint8_t ShowPc() { return QuoteActive() ? Request(kGuiShowPc) : 0; }                // 14

uint8_t StartQuote() {  // 15
  QuotePrefix = 2;
  return 0;
}

// An active quote turns the page step into a jump to the end in that direction: quoted on the
// command line, ScrollKey gets kCodePaneTop and calls ScrollBackToTop.
uint8_t PageUp() { return ScrollKey(QuoteActive() ? kCodePaneTop : kCodePanePageUp); }
uint8_t PageDown() { return ScrollKey(QuoteActive() ? kCodePaneBottom : kCodePanePageDown); }
uint8_t LineUp() { return ScrollKey(kCodePaneLineUp); }      // 18
uint8_t LineDown() { return ScrollKey(kCodePaneLineDown); }  // 25

// The quote is tested first, so a quoted key searches wherever the cursor is. On the command line
// 'f' goes to the line end or, when already there, appends the rest of the newest history line.
uint8_t WordRightOrFind() {  // 19
  if (QuoteActive()) {
    CodePane.FindText();
    return 0;
  }
  if (InDisassembly()) {
    CodePane.CycleListDisplaySize();
    return 0;
  }
  if (InSource()) return MoveInSource(kCodeCursorWordRight);
  return AtConsole() ? Escape('f') : 0;
}

uint8_t GoToLineOrFindNext() {  // 20
  // This test comes before the quote, so in disassembly a failed RequireTargetStopped blocks both
  // going to a line and searching. A quoted key on the command line is consumed without effect.
  if (InDisassembly() && !RequireTargetStopped()) return 0;
  if (QuoteActive()) return InCodePane() ? Request(kGuiGoToLine) : 0;
  CodePane.FindNext();
  return 0;
}

uint8_t PreviousWindow() { return CycleWindow(1); }  // 21

// In the pane a failed TextAtCursor leaves the pending input alone without a sound, where
// CopyCursorText rings the bell. On the command line the Ctrl character deletes at the editor's
// cursor ('d'), while the special key just rings.
uint8_t TypeCursorText() {  // 22
  if (InCodePane()) {
    char text[kCursorTextSize];
    if (CodePane.TextAtCursor(text, sizeof text)) SetPendingInput(text, 1);
    return 0;
  }
  if (CameAsCharacter()) return Escape('d');
  RingBell();
  return 0;
}

// A quote widens the step to the line start in the source view only; on the command line 'l' moves
// back one character, quoted or not.
uint8_t CharLeft() {  // 23
  if (InSource()) return MoveInSource(QuoteActive() ? kCodeCursorLineStart : kCodeCursorCharLeft);
  return AtConsole() ? Escape('l') : 0;
}

uint8_t CharRight() {  // 24
  if (InSource()) return MoveInSource(QuoteActive() ? kCodeCursorLineEnd : kCodeCursorCharRight);
  return AtConsole() ? Escape('r') : 0;
}

uint8_t InspectInNewWindow() {  // 26
  if (InSource()) {
    if (TargetRuns()) {
      PostStatusMessage(kStatusCannotInspect, kStatusKindText);
    } else {
      // A new inspector where the window side has them (mode 0); else the inspect line is
      // printed (mode 1).
      CodePane.InspectWordAtCursor(WindowSide.OpensInspectors() ? 0 : 1);
    }
    return 0;
  }
  if (AtConsole()) {
    if (CameAsCharacter()) return Escape('i');
    RingBell();
  }
  return 0;
}

// A quoted key in the source view is consumed without adding a watch. On the command line the same
// key recalls an older history line ('u').
uint8_t Watch() {  // 27
  if (InSource()) {
    if (!QuoteActive()) CodePane.AddWatchAtCursor();
    return 0;
  }
  return AtConsole() ? Escape('u') : 0;
}

uint8_t ToggleCursor() {  // 29
  ToggleCodeCursor();
  return 0;
}

uint8_t NextSourceFile() {  // 30
  CodePane.NextSourceFile();
  return 0;
}

uint8_t SwitchView() {  // 31, 40
  // Only leaving the source view is checked against a running target; a switch from another view
  // goes straight through.
  if (CodeViewMode == kCodeViewSource && RefuseWhileRunning()) return 0;
  CodePane.SwitchSourceView();
  return 0;
}

uint8_t FindNext() {  // 32
  CodePane.FindNext();
  return 0;
}

uint8_t Find() {  // 41
  CodePane.FindText();
  return 0;
}

uint8_t CopyCursorText() {  // 33
  char text[kCursorTextSize];
  if (InCodePane() && CodePane.TextAtCursor(text, sizeof text)) {
    // MessageText must hold the text before the request is raised, since no GuiRequestBlock entry
    // is set to carry it.
    CopyText(MessageText, sizeof MessageText, text);
    return Request(kGuiCopyText);
  }
  RingBell();
  return 0;
}

uint8_t Help() {  // 34
  if (TargetRuns()) return 0;
  GuiRequestBlock[0] = HelpContext;
  return Request(kGuiHelp);
}

uint8_t ChooseSourceFile() {  // 38
  CodePane.ChooseSourceFile();
  return 0;
}

// n is RunFunctionKeyCommand's number, which does not follow the slot order: slot 60 is RunKey<1>,
// slot 43 is RunKey<2>.
template <int n>
uint8_t RunKey() {  // 42, 60, 43, 44, 46
  RunFunctionKeyCommand(n);
  return 0;
}

uint8_t ToggleBreakpoint() {  // 45
  if (!TargetRuns()) CodePane.ToggleBreakpointAtCursor();
  return 0;
}

uint8_t OptionDialog() { return Request(kGuiOptionDialog); }  // 47

uint8_t StopStepLoop() {  // 50
  NotifyShellPoint(ShellCalls.OnStepLoopStop);
  return 0;
}

uint8_t Zoom() { return Request(kGuiZoom); }  // 59

// The cursor's place decides between history recall and scrolling: 'n' searches towards newer
// lines and 'u' towards older ones, with the text on the line at the first recall as the prefix.
uint8_t NewerOrLineDown() { return AtConsole() ? Escape('n') : LineDown(); }  // 61
uint8_t OlderOrLineUp() { return AtConsole() ? Escape('u') : LineUp(); }      // 62

template <int forward>
uint8_t JumpHistory() {  // 68, 69
  CodePane.StepCodeJumpHistory(forward);
  return 0;
}

uint8_t Paste() { return Request(kGuiPaste); }        // 70
uint8_t CopyPage() { return Request(kGuiCopyPage); }  // 71

// An entry's position is its slot number, so none may be moved or left out. Nothing fills the
// slots without work: a shorter list would leave null pointers at the end, and RunKeyFunction
// calls an entry without testing it.
const KeyFunction KeyFunctionTable[kKeyFunctionCount] = {
    Nothing,             // 0
    EditorCommand<'i'>,  // 1
    EditorCommand<'d'>,  // 2
    EditorCommand<'u'>,  // 3
    EditorCommand<'n'>,  // 4
    EditorCommand<'f'>,  // 5
    EditorCommand<'r'>,  // 6
    EditorCommand<'l'>,  // 7
    EditorCommand<'a'>,  // 8
    EditorCommand<'c'>,  // 9
    WordLeft,            // 10
    Inspect,             // 11
    ProjectAction,       // 12
    NextWindow,          // 13
    ShowPc,              // 14
    StartQuote,          // 15
    PageUp,              // 16
    PageDown,            // 17
    LineUp,              // 18
    WordRightOrFind,     // 19
    GoToLineOrFindNext,  // 20
    PreviousWindow,      // 21
    TypeCursorText,      // 22
    CharLeft,            // 23
    CharRight,           // 24
    LineDown,            // 25
    InspectInNewWindow,  // 26
    Watch,               // 27
    Nothing,             // 28
    ToggleCursor,        // 29
    NextSourceFile,      // 30
    SwitchView,          // 31
    FindNext,            // 32
    CopyCursorText,      // 33
    Help,                // 34
    Nothing,             // 35
    Nothing,             // 36
    Nothing,             // 37
    ChooseSourceFile,    // 38
    Nothing,             // 39
    SwitchView,          // 40
    Find,                // 41
    RunKey<0>,           // 42 Go
    RunKey<2>,           // 43 Come: run to the cursor
    RunKey<3>,           // 44 Trace
    ToggleBreakpoint,    // 45
    RunKey<4>,           // 46 Step
    OptionDialog,        // 47
    Nothing,             // 48
    Nothing,             // 49
    StopStepLoop,        // 50
    Nothing,             // 51
    Nothing,             // 52
    Nothing,             // 53
    Nothing,             // 54
    Nothing,             // 55
    Nothing,             // 56
    Nothing,             // 57
    Nothing,             // 58
    Zoom,                // 59
    RunKey<1>,           // 60 Return
    NewerOrLineDown,     // 61
    OlderOrLineUp,       // 62
    EditorCommand<'1'>,  // 63
    EditorCommand<'h'>,  // 64
    EditorCommand<'C'>,  // 65
    EditorCommand<'A'>,  // 66
    EditorCommand<'H'>,  // 67
    JumpHistory<0>,      // 68
    JumpHistory<1>,      // 69
    Paste,               // 70
    CopyPage,            // 71
};

}  // namespace

void InstallKeyFunctions() { Shell.RunKeyFunction = RunKeyFunction; }

uint8_t RunKeyFunction(int slot) {
  if (slot < 0 || slot >= kKeyFunctionCount) return 0;
  return KeyFunctionTable[slot]();
}

void RunFunctionKeyCommand(int n) {
  // The refusal comes before the state changes below, so there is nothing to restore and the typed
  // line stays as it was.
  if (RefuseWhileRunning()) return;
  // The command runs with LineEditActive off, even when the key came from an open editor line; the
  // saved value is put back before that line resumes.
  uint16_t editor_mode = LineEditActive;
  ErrorBoxMode = 1;
  LineEditActive = 0;
  NotifyShellPoint(ShellCalls.BeforeFunctionKeyCommand);
  // Typed text is dropped and the empty line redrawn, which puts the cursor back at the line's
  // start. ResumeEditorLineAfterRun compares with that position: if the console cursor has not
  // moved there is no second prompt, otherwise it prints a prompt and takes the new position as
  // the start.
  ClearEditorLine();
  switch (n) {
    case 0: Hooks.ExecuteGoCommand(kGoKey); break;
    case 1: Hooks.ExecuteGoCommand(kReturnKey); break;
    case 2: CodePane.RunToCodeCursor(); break;
    // Trace and Step differ by one in the second argument: where SourceModeActive gives 0 they
    // pass 0 and 1, where it gives 1 they pass 1 and 2.
    case 3: Hooks.RepeatStep(1, CodePane.SourceModeActive(), 1); break;
    case 4: Hooks.RepeatStep(1, CodePane.SourceModeActive() + 1, 1); break;
    default: break;
  }
  ErrorBoxMode = 0;
  LineEditActive = editor_mode;
  ResumeEditorLineAfterRun();
}

// PlaceCodeCursor is called with CodeCursorMode nonzero in both directions: the mode is cleared
// after the call on the way out and set before it on the way in.
void ToggleCodeCursor() {
  if (CodeCursorMode) {
    CodePane.PlaceCodeCursor(0);
    CodeCursorMode = 0;
  } else {
    CodeCursorMode = 1;
    CodePane.PlaceCodeCursor(1);
  }
}
