// The code pane's fills: disassembly rows (label, source line, instruction), source rows (line
// number and text), the switch between the two views with each file's saved view, and the
// redraw from the first row.
#include <algorithm>
#include <cstring>
#include <string>

#include "engine/console_output.h"
#include "engine/coroutine.h"
#include "engine/gui_request.h"
#include "engine/messages.h"
#include "engine/screen.h"
#include "engine/settings/settings.h"
#include "engine/settings/shared_buffers.h"
#include "engine/text_routines.h"
#include "symbols/address_labels.h"
#include "symbols/codepane/code_pane.h"
#include "symbols/source/source_files.h"
#include "symbols/storage/modules_lines.h"
#include "symbols/symbol_install.h"
#include "target/access/target_access.h"
#include "target/breakpoints/breakpoints.h"
#include "target/disasm/disasm_listing.h"
#include "target/registers/register_table.h"

namespace {

// Turns a starting address or source line into the rows of the code pane and keeps the state that
// says what those rows show. A fill puts its start into the first row's entry; the row formatters
// then run from top to bottom, each leaving the entry the next row starts from. In disassembly the
// mark of the row above also decides what a row holds. A view switch first saves the source view
// into its module record, then changes the mode; drawing is a separate step that the caller does
// afterwards. All of it shares CodePaneView, CodeViewAddress and the current screen region.
constexpr uint16_t kNoPaneModule = 0xFFFF;
// "コード", the title of a code window that shows no file (CP932).
constexpr const char kJapaneseCodeTitle[] = "\x83\x52\x81\x5B\x83\x68";

// The formatters reach the rows through Entries and Marks, so while the search's copies are set,
// formatting a line leaves the entries and marks of the visible pane unchanged.
uint32_t* Entries() {
  return CodePaneView.entry_copy ? CodePaneView.entry_copy : CodePaneView.CodeRowEntries;
}
uint8_t* Marks() {
  return CodePaneView.mark_copy ? CodePaneView.mark_copy : CodePaneView.CodeRowMarks;
}
bool Capturing() { return LineCapture.pointer != nullptr; }

// While the code region is current, its position and limits are in the live cursor variables;
// otherwise they are taken from its table slot.
ScreenRegion CodeRegion() {
  if (CurrentRegion == kRegionCode) return {CursorColumn, CursorRow, RegionTop, RegionBottom};
  return ScreenRegionTable[kRegionCode];
}

// Prints the line at `mode`, restoring the reader's mode afterwards.
int ReadLineInMode(const char* file, uint32_t line, uint16_t mode) {
  const uint16_t saved = SourceLineMode;
  SourceLineMode = mode;
  int result = GetSourceLine(file, line);
  SourceLineMode = saved;
  return result;
}

// Matches by module and line rather than by address, and passes over breakpoints that are not
// enabled.
bool BreakpointOnLine(uint16_t module, uint32_t line) {
  for (int i = 0; i < BreakpointCount; ++i) {
    const BreakpointRecord& b = BreakpointTable[i];
    if (b.enabled == kBreakpointEnabled && b.module == module && b.line == line) return true;
  }
  return false;
}

// The order must be top to bottom, because each formatter writes the entry of the row below.
// `bottom` is exclusive: top 1 and bottom 21 format rows 1 to 20.
void FillRows(void (*format)(uint16_t)) {
  const ScreenRegion region = CodeRegion();
  for (uint16_t row = region.top; row < region.bottom && row + 1 < kCodeRowCount; ++row)
    format(row);
}

void SetTitle(const char* file) {
  if (file && *file) {
    CopyText(CodePaneView.title_text, sizeof CodePaneView.title_text, file);
  } else {
    CopyText(CodePaneView.title_text, sizeof CodePaneView.title_text,
             JapaneseMessages ? kJapaneseCodeTitle : "Code");
  }
  // The pending title points into title_text, so the next SetTitle changes the text behind a
  // pointer that was already taken.
  PendingCodeTitle = CodePaneView.title_text;
}

void FillDisassembly() {
  // With an error pending, the fill leaves the rows, the title and `shown` as they were.
  if (PendingErrorId) return;
  FillRows(FormatDisassemblyRow);
  SetTitle(nullptr);
  CodePaneView.shown = 1;
  ReportCodeScrollPosition();
}

}  // namespace

const char* TakePendingCodeTitle() {
  const char* title = PendingCodeTitle;
  PendingCodeTitle = nullptr;
  return title;
}

void ResetCodePane() {
  CodePaneView = CodePaneState{};
  SideFrame = SideFrameState{};
  // The record's default module is 0, which is a real module number, so "no module" has to be set
  // after the assignment.
  CodePaneView.module = kNoPaneModule;
  InitJumpHistory();
}

void ResetCodePaneForTables() {
  // The mode is set directly here; SetCodeViewMode would first save the source view into a module
  // record.
  CodeViewMode = kCodeViewNone;
  SourceModeActive = 0;
  CurrentSourceFileName[0] = '\0';
  CodePaneView.module = kNoPaneModule;
  CodePaneView.pc_source_line = kNoPcSourceLine;
  CodePaneView.shown = 0;
  CloseReaderFiles();
  SourceReader.open_name[0] = '\0';
  SourceReader.file_not_found = 0;
  ResetSourceFileCache();
  ResetRingFile("");
  InitJumpHistory();
}

void TakeFirstModuleAsSourceFile(uint32_t module, const char* name) {
  CopyText(CurrentSourceFileName, sizeof CurrentSourceFileName, name);
  CodePaneView.module = static_cast<uint16_t>(module);
}

uint16_t PaneFirstRow() { return CodeRegion().top; }
uint16_t PaneLastRow() {
  const ScreenRegion region = CodeRegion();
  // An empty region gives its top row, so the last row is never above the first, and
  // RestoreModuleView's clamp always has a valid range.
  return region.bottom > region.top ? region.bottom - 1 : region.top;
}

void SelectCodeRegion(uint16_t* previous) {
  *previous = CurrentRegion;
  if (CurrentRegion != kRegionCode) SwitchScreenRegion(CurrentRegion, kRegionCode);
}

void RestoreRegion(uint16_t previous) {
  if (CurrentRegion != previous) SwitchScreenRegion(CurrentRegion, previous);
}

uint16_t PcSourceLineIn(const char* file) {
  uint32_t line = 0;
  const char* name = AddressToNearestLine(RegisterValues[kRegisterSlotPc], &line);
  // The names are compared without regard to case, while ShowSourceFrom compares them exactly when
  // it decides whether the file changes.
  if (!name || !file || CompareTextIgnoringCase(name, file) != 0) return kNoPcSourceLine;
  return static_cast<uint16_t>(line);
}

// One address can take up to three rows, and the mark above tells which part comes next: after an
// instruction a label may follow, after a label a source line, after a source line only the
// instruction. For an address with both, rows 4, 5 and 6 become label, source and instruction;
// with neither, row 4 is the instruction at once.
void FormatDisassemblyRow(uint16_t row) {
  uint32_t* entries = Entries();
  uint8_t* marks = Marks();
  const bool capture = Capturing();
  // When the output is captured as text, the screen cursor, the clearing and the highlights are
  // all left out.
  if (!capture) SetConsoleCursor(0, row);
  const uint32_t address = entries[row];
  const uint8_t above = row > 0 ? marks[row - 1] : uint8_t{kRowInstruction};
  CodeViewAddress = address;
  uint32_t line = 0;
  const char* label =
      above == kRowInstruction ? SymbolLabelForAddress(address, false) : nullptr;
  const char* file = nullptr;
  if (label) {
    ConsolePutString(label);
    ConsolePutChar(':');
    marks[row] = kRowLabel;
  } else if (above != kRowSource && (file = AddressToSourceLine(address, &line)) != nullptr) {
    char name[kSourcePathSize];
    CopyText(name, sizeof name, file);
    ReadLineInMode(name, line, kSourceLinePrint);
    ConsolePutChar(kResetByte);
    marks[row] = kRowSource;
  } else {
    char text[kDisassemblyLineSize];
    FormatDisassemblyLine(true, text, sizeof text);
    const size_t length = std::strlen(text);
    // The offset is limited to the text's length: offset 21 on a 15-character line prints an empty
    // string instead of reading past its end.
    ConsolePutString(text + std::min<size_t>(CodePaneView.DisassemblyDisplayOffset, length));
    marks[row] = kRowInstruction;
  }
  if (!capture) {
    ClearToEndOfLine(CursorColumn, row);
    if (marks[row] == kRowInstruction) {
      // The PC is tested first, so a breakpoint at the PC shows the PC attribute.
      if (address == RegisterValues[kRegisterSlotPc]) {
        HighlightScreenLine(row, kAttrPcLine);
      } else if (FindEnabledBreakpoint(address) >= 0) {
        HighlightScreenLine(row, kAttrBreakpointLine);
      }
    }
  }
  // After a label or source row the address is still the same, so the next row continues with it;
  // after an instruction row it is the following instruction's.
  if (row + 1 < kCodeRowCount) entries[row + 1] = CodeViewAddress;
}

void FormatSourceRow(uint16_t row) {
  uint32_t* entries = Entries();
  const uint32_t line = entries[row];
  SetConsoleCursor(0, row);
  ReadLineInMode(CurrentSourceFileName, line, kSourceLineKeep);
  ClearToEndOfLine(CursorColumn, row);
  // The order of the marks matters: the breakpoint attribute covers the row, the cursor mark is
  // then put back on it, and the PC attribute comes last and so wins.
  if (CodePaneView.module != kNoPaneModule && BreakpointOnLine(CodePaneView.module, line)) {
    HighlightScreenLine(row, kAttrBreakpointLine);
    MarkBreakpointRow(row);
    if (row == CodePaneView.cursor_row) ShowCodeCursor();
  }
  if (line == CodePaneView.pc_source_line) HighlightScreenLine(row, kAttrPcLine);
  if (row + 1 < kCodeRowCount) entries[row + 1] = line + 1;
}

void ShowDisassemblyFromView() {
  const uint16_t first = PaneFirstRow();
  CodeRowEntries[first] = CodeViewAddress;
  // With all marks zero, the row above counts as an instruction, so the first row may show a
  // label.
  std::memset(CodeRowMarks, 0, sizeof CodeRowMarks);
  FillDisassembly();
}

void ShowDisassembly(uint8_t mark_above) {
  const int16_t saved_error = CommandError;
  CommandError = 0;
  uint16_t previous = 0;
  SelectCodeRegion(&previous);
  auto fill = [mark_above] {
    const uint16_t first = PaneFirstRow();
    CodeRowEntries[first] = CodeViewAddress;
    // Passing kRowSource, for example, makes the first row an instruction even if its address has
    // a label. At row 0 there is no row above, and FormatDisassemblyRow assumes an instruction
    // there.
    if (first > 0) CodeRowMarks[first - 1] = mark_above;
    FillDisassembly();
  };
  // Outside the engine, and with no trap saved yet, the fill needs a trap of its own to catch an
  // error; otherwise it runs directly under the caller's.
  if (!EngineActive && !IsRetmainTrapSaved()) {
    RunUnderWindowTrap(fill);
  } else {
    fill();
  }
  RestoreRegion(previous);
  // The caller's error is put back and the read failure flag cleared, so a fill over unreadable
  // memory does not look like a failure of the caller's command.
  CommandError = saved_error;
  TargetReadFailed = 0;
}

// Must run while the row entries still hold lines of this module's file, before the name, the
// module or the mode changes.
void SaveModuleView() {
  ModuleRecord* module =
      CodePaneView.module != kNoPaneModule ? ModuleRecordByIndex(CodePaneView.module) : nullptr;
  if (!module) return;
  module->view_first_line = static_cast<int32_t>(CodeRowEntries[PaneFirstRow()]);
  module->view_cursor_column = static_cast<int16_t>(CodePaneView.cursor_column);
  module->view_cursor_row = static_cast<int16_t>(CodePaneView.cursor_row);
  module->view_text_column = static_cast<int16_t>(CodePaneView.cursor_text_column);
  module->view_scroll = static_cast<int16_t>(HorizontalScroll);
}

// Saved values are brought into range for the pane as it is now: a first line of 0 becomes 1, and
// cursor row 30 in a pane of rows 1 to 20 becomes 20. Only the first row's entry is set; a fill
// must follow to show it.
void RestoreModuleView(uint32_t index) {
  ModuleRecord* module = ModuleRecordByIndex(index);
  if (!module) return;
  CodePaneView.module = static_cast<uint16_t>(index);
  CodePaneView.cursor_column =
      static_cast<uint16_t>(std::max<int16_t>(module->view_cursor_column, 0));
  CodePaneView.cursor_text_column =
      static_cast<uint16_t>(std::max<int16_t>(module->view_text_column, kFirstTextColumn));
  HorizontalScroll = static_cast<uint16_t>(std::max<int16_t>(module->view_scroll, 0));
  CodeRowEntries[PaneFirstRow()] =
      static_cast<uint32_t>(std::max<int32_t>(module->view_first_line, 1));
  CodePaneView.cursor_row = static_cast<uint16_t>(
      std::clamp<int>(module->view_cursor_row, PaneFirstRow(), PaneLastRow()));
  CodePaneView.last_source_line = static_cast<uint16_t>(module->highest_line);
}

int ShowSourceFrom(const char* file, uint32_t line, bool reset_cursor) {
  if (!file || !*file) return 1;
  const uint16_t first = PaneFirstRow();
  if (std::strcmp(file, CurrentSourceFileName) != 0) {
    // Only after a source fill in the source view do the entries hold lines; in disassembly they
    // are addresses and must not be saved as a line.
    if (CodePaneView.shown == 2 && CodeViewMode == kCodeViewSource) {
      HideCodeCursor();
      SaveModuleView();
    }
    CopyText(CurrentSourceFileName, sizeof CurrentSourceFileName, file);
    // A file that belongs to no module keeps this value, and its rows then get no breakpoint
    // marks.
    CodePaneView.module = kNoPaneModule;
    if (FindModuleByFileName(file, 0)) RestoreModuleView(CurrentModuleIndex);
  }
  if (line == 0) line = CodeRowEntries[first] ? CodeRowEntries[first] : 1;
  // The line is looked up before any row is formatted, so a line beyond the file returns 1 without
  // a fill.
  if (ReadLineInMode(file, line, kSourceLineLookOnly) == 0) return 1;
  if (reset_cursor) {
    CodePaneView.cursor_column = kFirstTextColumn;
    CodePaneView.cursor_text_column = kFirstTextColumn;
    HorizontalScroll = 0;
  }
  SetTitle(file);
  CodeRowEntries[first] = line;
  uint16_t previous = 0;
  SelectCodeRegion(&previous);
  FillRows(FormatSourceRow);
  RestoreRegion(previous);
  ShowCodeCursor();
  KeepSourceColumnVisible();
  CodePaneView.shown = 2;
  // The reader may not know the file's length yet; until then the earlier value stays.
  if (SourceLineCount != kSourceLineCountUnknown) CodePaneView.last_source_line = SourceLineCount;
  ReportCodeScrollPosition();
  return 0;
}

int ShowSourceLines(const char* file, uint32_t line) { return ShowSourceFrom(file, line, false); }

int ShowSourceFile(const char* file, uint32_t line) {
  if (!file || !*file) return 1;
  SetCodeViewMode(kCodeViewSource);
  // Set before the fill, because FormatSourceRow compares each line with it to mark the PC.
  CodePaneView.pc_source_line = PcSourceLineIn(file);
  ClearPcHighlight();
  return ShowSourceFrom(file, line ? line : 1, true);
}

// Changes state only and draws nothing. The top line is remembered and the view saved before the
// mode changes, while the entries are still source lines.
void SetCodeViewMode(int16_t mode) {
  if (mode == CodeViewMode) return;
  if (CodeViewMode == kCodeViewSource) {
    CodePaneView.remembered_top_line = static_cast<uint16_t>(CodeRowEntries[PaneFirstRow()]);
    HideCodeCursor();
    SaveModuleView();
  }
  if (mode == kCodeViewSource && CodePaneView.module != kNoPaneModule)
    RestoreModuleView(CodePaneView.module);
  CodeViewMode = mode;
  SourceModeActive = mode == kCodeViewSource ? 2 : 0;
}

// Going to source tries in turn the cursor's address, the PC's nearest line, the current file at
// its remembered line, and the first module's file. If none exists, the view stays as it is.
void SwitchCodeView(int16_t mode, bool at_cursor) {
  if (mode == CodeViewMode) return;
  const uint16_t first = PaneFirstRow();
  if (mode == kCodeViewDisassembly) {
    // The PC is the default; the cursor's line replaces it only when an address is found for it.
    // This is looked up before the fill overwrites the row entries.
    CodeViewAddress = RegisterValues[kRegisterSlotPc];
    if (at_cursor && CodeCursorMode && CodeViewMode == kCodeViewSource) {
      uint32_t address = 0;
      int32_t found =
          FindLineAddress(CurrentSourceFileName, RowSourceLine(CodePaneView.cursor_row), &address);
      if (found >= 0 && found != kNoLine) {
        CodeViewAddress = address;
        CodePaneView.cursor_row = first;
      }
    }
    SetCodeViewMode(kCodeViewDisassembly);
    ShowDisassembly(0);
    return;
  }
  uint32_t line = 0;
  if (at_cursor && CodeCursorMode && CodeViewMode == kCodeViewDisassembly) {
    const char* file = AddressToSourceLine(CodeRowEntries[CodePaneView.cursor_row], &line);
    if (file) {
      char name[kSourcePathSize];
      CopyText(name, sizeof name, file);
      CodePaneView.cursor_row = first;
      ShowSourceFile(name, line);
      return;
    }
  }
  const char* pc_file = AddressToNearestLine(RegisterValues[kRegisterSlotPc], &line);
  if (pc_file) {
    char name[kSourcePathSize];
    CopyText(name, sizeof name, pc_file);
    SetCodeViewMode(kCodeViewSource);
    ShowCodeAtPc(name, line, 0);
    return;
  }
  const char* file = CurrentSourceFileName;
  std::string first_module;
  if (!*file) {
    if (!SourceModuleFileName(0, &first_module)) return;
    file = first_module.c_str();
  }
  char name[kSourcePathSize];
  // `file` may be CurrentSourceFileName itself, which ShowSourceFrom can overwrite, so a copy is
  // passed.
  CopyText(name, sizeof name, file);
  ShowSourceFile(name, CodePaneView.remembered_top_line);
}

void RedrawCodePane() {
  if (CurrentRegion != kRegionConsole) return;
  uint16_t previous = 0;
  SelectCodeRegion(&previous);
  const uint16_t first = PaneFirstRow();
  if (CodeViewMode == kCodeViewDisassembly) {
    CodeViewAddress = CodeRowEntries[first];
    // The old mark above is passed on so that the first row shows the same part of its address
    // again, such as the instruction whose label has scrolled off.
    ShowDisassembly(first > 0 ? CodeRowMarks[first - 1] : uint8_t{kRowInstruction});
  } else if (CodeViewMode == kCodeViewSource) {
    const uint16_t text_column = CodePaneView.cursor_text_column;
    char name[kSourcePathSize];
    CopyText(name, sizeof name, CurrentSourceFileName);
    ShowSourceLines(name, CodeRowEntries[first]);
    // The text column from before the fill is put back, and the horizontal scroll is then adjusted
    // to it.
    CodePaneView.cursor_text_column = text_column;
    KeepSourceColumnVisible();
  }
  RestoreRegion(previous);
}

// Redraws at once; nothing is queued.
void RequestCodePaneRedraw() { RedrawCodePane(); }
