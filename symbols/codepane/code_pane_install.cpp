// The code pane's slots in the extension tables, its part of the symbol-table reset and its
// module state.
#include "symbols/codepane/code_pane_install.h"

#include "engine/code_pane_services.h"
#include "engine/gui_request.h"
#include "engine/messages.h"
#include "engine/screen.h"
#include "engine/symbol_services.h"
#include "symbols/codepane/code_navigation.h"
#include "symbols/codepane/code_pane.h"
#include "symbols/codepane/code_search.h"
#include "symbols/codepane/listing_commands.h"
#include "symbols/codepane/word_selection.h"
#include "symbols/source/source_files.h"
#include "symbols/storage/modules_lines.h"
#include "symbols/storage/symbol_database.h"

// The pane's view switches run through SwitchCodeView, and the small functions here give that call
// and the pane's variables the shape that the table slots take. InstallCodePane puts them,
// together with the pane's own functions, into the CodePane, Symbols, SymbolReset and
// ModuleCreation tables, then installs the listing commands. The view on show (CodeViewMode) and
// the source level (SourceModeActive) are separate state: disassembly can be on show while the
// source level is still on. ResetCodePaneState resets module state and leaves the filled slots
// alone.
bool InSourceView() { return CodeViewMode == kCodeViewSource; }

// SourceModeActive is cleared even when disassembly is already on show, because a stop without a
// known line leaves the source level on under a disassembly view.
void LeaveSourceMode() {
  if (CodeViewMode == kCodeViewSource) SwitchCodeView(kCodeViewDisassembly, false);
  SourceModeActive = 0;
}

void SwitchToView(int source) {
  SwitchCodeView(source ? kCodeViewSource : kCodeViewDisassembly, true);
}

namespace {

int ActiveSourceMode() { return SourceModeActive; }

// The first fill at engine start: disassembly from CodeViewAddress.
void ShowStartDisassembly() {
  SetCodeViewMode(kCodeViewDisassembly);
  ShowDisassembly(0);
}

// The view key: source and disassembly in turn (the source view only with source modules).
void SwitchSourceView() {
  // Going back to disassembly needs no source modules, so HasSourceModules is tested only on the
  // way to the source view.
  if (CodeViewMode == kCodeViewSource) {
    SwitchCodeView(kCodeViewDisassembly, true);
  } else if (HasSourceModules) {
    SwitchCodeView(kCodeViewSource, true);
  } else {
    RingBell();
  }
}

uint16_t PaneCursorRow() { return CodePaneView.cursor_row; }
// The row is stored unchecked and the cursor mark is not moved; PlaceCodeCursor and
// ClampCodeCursorRow are what bring a row into the pane.
void SetCursorRow(uint16_t row) { CodePaneView.cursor_row = row; }
void FindText() { FindTextInCodePane(0); }
void FindNext() { FindTextInCodePane(3); }

// Any non-zero value steps towards the newer entries. A step that StepJumpHistory refuses, as at
// either end of the history, rings the bell.
void StepHistory(int forward) {
  if (!StepJumpHistory(forward != 0)) RingBell();
}

// The view selector that DrawPaneSeparator returns is dropped here.
void DrawSideFrame() { DrawPaneSeparator(); }

}  // namespace

void InstallCodePane() {
  CodePane.SourceModeActive = ActiveSourceMode;
  CodePane.InSourceView = InSourceView;
  CodePane.ScrollPosition = CodeScrollPosition;
  CodePane.ShowDisassembly = ShowStartDisassembly;
  CodePane.ShowCodeAtPc = ShowCodeAtCurrentPc;
  CodePane.RedrawCodePane = RedrawCodePane;
  CodePane.LeaveSourceMode = LeaveSourceMode;
  CodePane.SwitchCodeView = SwitchToView;
  CodePane.ShowSourceLine = ShowSourceLineRequest;
  CodePane.ShowAddress = ShowAddressRequest;
  CodePane.ShowBacktraceSource = BacktraceSource;
  // Back-trace addresses go through the same request as plain addresses; only the source request
  // differs.
  CodePane.ShowBacktraceAddress = ShowAddressRequest;
  CodePane.CodeJump = CodeJump;
  CodePane.HideCodeCursor = HideCodeCursor;
  CodePane.ShowCodeCursor = ShowCodeCursor;
  CodePane.CodeCursorRow = PaneCursorRow;
  CodePane.SetCodeCursorRow = SetCursorRow;
  CodePane.PlaceCodeCursor = PlaceCodeCursor;
  CodePane.ClampCodeCursorRow = ClampCodeCursorRow;
  CodePane.CodeCursorCaret = CodeCursorCaret;
  CodePane.MoveCodeCursor = MoveCodeCursor;
  CodePane.ScrollCodePane = ScrollCodePaneBy;
  CodePane.ScrollCodePaneToThumb = ScrollCodePaneToThumb;
  CodePane.ReportScrollPosition = ReportCodeScrollPosition;
  CodePane.KeepSourceColumnVisible = KeepSourceColumnVisible;
  CodePane.MouseDown = MouseDownAt;
  CodePane.MouseUp = MouseUpAt;
  CodePane.MarkCodeLine = MarkCodeLine;
  CodePane.TextAtCursor = TextAtCursor;
  CodePane.FindText = FindText;
  CodePane.FindNext = FindNext;
  CodePane.CycleListDisplaySize = CycleListDisplaySize;
  CodePane.NextSourceFile = NextSourceFile;
  CodePane.ChooseSourceFile = ChooseSourceFile;
  CodePane.SwitchSourceView = SwitchSourceView;
  CodePane.ToggleBreakpointAtCursor = ToggleBreakpointAtCursor;
  CodePane.StepCodeJumpHistory = StepHistory;
  CodePane.RunToCodeCursor = RunToCursor;
  CodePane.DrawPaneSeparator = DrawSideFrame;

  // These slots belong to the symbol side's tables, which reach the pane through them when source
  // files close or the symbol tables are reset.
  Symbols.CloseSourceReaderFile = CloseReaderFiles;
  Symbols.SourceLineText = SourceLineText;
  SymbolReset.ResetSourceViews = ResetCodePaneForTables;
  ModuleCreation.FirstModuleMade = TakeFirstModuleAsSourceFile;

  InstallListingCommands();
}

void ResetCodePaneState() {
  ResetSourceFiles();
  ResetCodePane();
  ResetCodeSearch();
  ResetWordSelection();
  ResetListingCommands();
}
