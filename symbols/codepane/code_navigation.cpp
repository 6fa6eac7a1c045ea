// Source navigation on the code pane's cursor line: run to it, toggle a breakpoint on it, go to
// the next or a chosen source file, and the positions the window side and the plug-in ask the
// pane to show (a line, an address, a back-trace line, a line number or address to jump to),
// with the mouse clicks on the pane's rows.
#include "symbols/codepane/code_navigation.h"

#include <algorithm>
#include <cstring>

#include "engine/argument_lexer.h"
#include "engine/code_pane_services.h"
#include "engine/coroutine.h"
#include "engine/gui_request.h"
#include "engine/command_table.h"
#include "engine/messages.h"
#include "engine/screen.h"
#include "engine/settings/settings.h"
#include "engine/settings/shared_buffers.h"
#include "symbols/codepane/code_pane.h"
#include "symbols/ins_command.h"
#include "symbols/storage/modules_lines.h"
#include "symbols/storage/name_pool.h"
#include "target/breakpoints/breakpoints.h"
#include "target/disasm/disasm_listing.h"
#include "target/go/go_commands.h"
#include "target/memory_map.h"
#include "target/registers/register_table.h"
#include "target/state/target_state.h"

namespace {

// Status message 3 (it has no text of its own): the cursor line has no address.
constexpr uint16_t kStatusNoCursorAddress = kStatusNoReturnAddress;
constexpr uint16_t kBreakpointColumnsSource = 5;
constexpr uint16_t kBreakpointColumnsDisassembly = 8;
constexpr uint16_t kNoPaneModule = 0xFFFF;

// The work area of the source-file choice: module numbers in display order and the list they
// were sorted from.
struct ModuleChoiceArea {
  uint16_t order[kMaxChoiceModules];
  uint16_t list[kMaxChoiceModules];
};
ModuleChoiceArea g_choice;

uint32_t Pc() { return RegisterValues[kRegisterSlotPc]; }

void ModuleName(uint32_t module, char* out, size_t size) {
  const ModuleRecord* record = ModuleRecordByIndex(module);
  out[0] = '\0';
  if (record) GetNameText(record->name, out, size);
}

// The name the choice sorts by: the file part with -XGX.
void SortName(uint16_t module, char* out, size_t size) {
  char name[kModuleNameSize];
  ModuleName(module, name, sizeof name);
  CopyText(out, size, StripModulePaths ? FileNamePart(name) : name);
}

uint32_t CombGap(uint32_t gap) {
  gap = gap * 10000u / 13000u;
  if (gap == 0) gap = 1;
  if (gap == 9 || gap == 10) gap = 11;
  return gap;
}

// Before: sorted by name (bytes compared as they are), equal names by descending number.
bool Before(uint16_t a, uint16_t b) {
  char name_a[kModuleNameSize];
  char name_b[kModuleNameSize];
  SortName(a, name_a, sizeof name_a);
  SortName(b, name_b, sizeof name_b);
  int c = std::strcmp(name_a, name_b);
  return c != 0 ? c < 0 : a > b;
}

void SortModules(uint16_t* order, uint32_t count) {
  uint32_t gap = count;
  bool swapped = true;
  while (count > 1 && (swapped || gap > 1)) {
    gap = CombGap(gap);
    swapped = false;
    for (uint32_t i = 0; i + gap < count; ++i) {
      if (Before(order[i + gap], order[i])) {
        std::swap(order[i], order[i + gap]);
        swapped = true;
      }
    }
  }
}

// The source line a third down the pane (at the top in the first third) and the row marked.
void ShowMarkedSource(const char* file, uint32_t line) {
  ClearJumpHighlight();
  const uint16_t height = static_cast<uint16_t>(PaneLastRow() - PaneFirstRow() + 1);
  if (CodeViewMode == kCodeViewSource && std::strcmp(file, CurrentSourceFileName) == 0) {
    for (uint16_t row = PaneFirstRow(); row <= PaneLastRow(); ++row) {
      if (CodeRowEntries[row] == line) {
        HighlightScreenLine(row, kAttrJumpTarget);
        return;
      }
    }
  }
  const uint32_t third = height / 3u;
  const uint32_t first = line > third ? line - third : 1;
  if (ShowSourceFile(file, first) != 0) return;
  for (uint16_t row = PaneFirstRow(); row <= PaneLastRow(); ++row) {
    if (CodeRowEntries[row] == line) {
      HighlightScreenLine(row, kAttrJumpTarget);
      return;
    }
  }
}

// The instruction row of an address in the disassembly, shown from it when it is not on
// show, and marked.
void ShowMarkedAddress(uint32_t address) {
  ClearJumpHighlight();
  if (CodeViewMode != kCodeViewDisassembly) SetCodeViewMode(kCodeViewDisassembly);
  for (int pass = 0; pass < 2; ++pass) {
    for (uint16_t row = PaneFirstRow(); row <= PaneLastRow(); ++row) {
      if (CodeRowEntries[row] == address && CodeRowMarks[row] == kRowInstruction &&
          CodeViewMode == kCodeViewDisassembly && CodePaneView.shown == 1) {
        HighlightScreenLine(row, kAttrJumpTarget);
        return;
      }
    }
    CodeViewAddress = address;
    ShowDisassembly(0);
  }
}

// A breakpoint toggled by a click runs as the window side's own work: its error is a status
// message, not a console line.
void ToggleFromClick() {
  if (TargetRunState != kRunStateStopped) {
    RingBell();
    return;
  }
  const uint32_t saved_active = EngineActive;
  const uint32_t saved_force = ForceGuiStack;
  EngineActive = 0;
  ForceGuiStack = 1;
  RunUnderWindowTrap([] { ToggleBreakpointAtCursor(); });
  EngineActive = saved_active;
  ForceGuiStack = saved_force;
  if (PendingErrorId) {
    PostStatusMessage(static_cast<uint16_t>(PendingErrorId - 1), kStatusKindError);
    PendingErrorId = 0;
  }
}

}  // namespace

int CursorAddress(uint32_t* address, bool exact_line, bool beep) {
  if (!CodeCursorMode) return 0;
  const uint16_t row = CodePaneView.cursor_row;
  if (CodeViewMode == kCodeViewDisassembly) {
    if (row < kCodeRowCount && CodeRowMarks[row] == kRowInstruction && CodePaneView.shown == 1) {
      *address = CodeRowEntries[row];
      return 1;
    }
  } else if (CodeViewMode == kCodeViewSource) {
    const uint32_t line = RowSourceLine(row);
    uint32_t found_address = 0;
    int32_t found = FindLineAddress(CurrentSourceFileName, line, &found_address);
    if (found >= 0 && found != kNoLine && (!exact_line || static_cast<uint32_t>(found) == line)) {
      *address = found_address;
      return 1;
    }
  }
  if (beep) RingBell();
  return 0;
}

void RunToCursor() {
  uint32_t address = 0;
  if (!CursorAddress(&address, true, false)) {
    PostStatusMessage(kStatusNoCursorAddress, kStatusKindText);
    return;
  }
  CloseReaderFiles();
  // The run shows the PC in the pane (in the source view at its line) and the stop message.
  RunToAddress(address);
  CodeViewAddress = Pc();
}

void ToggleBreakpointAtCursor() {
  uint32_t address = 0;
  if (!CursorAddress(&address, true, false)) {
    PostStatusMessage(kStatusNoCursorAddress, kStatusKindText);
    return;
  }
  bool added = false;
  if (RemoveBreakpoint(address) != 0) {
    if (BreakpointCount >= kMaxUserBreakpoints) {
      RingBell();
      AbortWithError(kErrorTooManyBreakpoints);
    }
    if (AddBreakpoint(address, 1, 0) != 0) {
      RingBell();
      CommandError = 0;
      return;
    }
    added = true;
  }
  const uint16_t row = CodePaneView.cursor_row;
  HighlightScreenLine(row, added ? kAttrBreakpointLine : kAttrNormal);
  if (CodeViewMode == kCodeViewSource) {
    MarkBreakpointRow(row);
    ShowCodeCursor();
  }
  if (address == Pc()) HighlightScreenLine(row, kAttrPcLine);
  GuiRequestBlock[0] = added ? 1 : 0;
  RaiseGuiRequest(kGuiRefreshBreakWindow);
}

void ShowModuleSource(uint32_t module) {
  char name[kSourcePathSize];
  ModuleName(module, name, sizeof name);
  if (!name[0]) return;
  if (CodeViewMode == kCodeViewSource && std::strcmp(name, CurrentSourceFileName) == 0) return;
  const ModuleRecord* record = ModuleRecordByIndex(module);
  SetCodeViewMode(kCodeViewSource);
  CodePaneView.pc_source_line = PcSourceLineIn(name);
  ClearPcHighlight();
  ShowSourceFrom(name, static_cast<uint32_t>(std::max<int32_t>(record->view_first_line, 1)), false);
}

void NextSourceFile() {
  if (CodeViewMode != kCodeViewSource || ModuleCount == 0) return;
  const uint32_t current = CodePaneView.module != kNoPaneModule ? CodePaneView.module : 0;
  ShowModuleSource((current + 1) % ModuleCount);
}

void ChooseSourceFile() {
  if (!HasSourceModules || ModuleCount == 0) return;
  const uint32_t count = std::min<uint32_t>(ModuleCount, kMaxChoiceModules);
  for (uint32_t i = 0; i < count; ++i)
    g_choice.order[i] = g_choice.list[i] = static_cast<uint16_t>(i);
  SortModules(g_choice.order, count);
  const uint32_t current = CodePaneView.module != kNoPaneModule ? CodePaneView.module : 0;
  uint32_t position = 0;
  for (uint32_t i = 0; i < count; ++i) {
    if (g_choice.order[i] == current) position = i;
  }
  GuiRequestBlock[0] = (position << 16) | (count & 0xFFFF);
  GuiRequestBlock[1] = reinterpret_cast<uintptr_t>(g_choice.order);
  GuiRequestBlock[2] = reinterpret_cast<uintptr_t>(g_choice.list);
  RaiseGuiRequest(kGuiChooseModule);
  const uintptr_t reply = GuiRequestBlock[0];
  // A cancelled choice changes nothing, in either view.
  if (reply == ~uintptr_t{0} || static_cast<uint32_t>(reply) == 0xFFFFFFFFu) return;
  const uint32_t chosen = static_cast<uint32_t>(reply >> 16) & 0xFFFF;
  if (chosen >= count) return;
  const uint16_t module = g_choice.order[chosen];
  if (module != CodePaneView.module || CodeViewMode != kCodeViewSource) {
    ShowModuleSource(module);
    SourceModeActive = 2;
  }
}

void SetStatusText(const char* text) {
  CopyText(MessageText, sizeof MessageText, text);
  PostStatusMessage(0, kStatusKindWaitBusy);
}

void SetStatusTextState(const char* text) {
  CopyText(MessageText, sizeof MessageText, text);
  PostStatusMessage(0, kStatusKindWaitKey);
}

void ShowSourceLineRequest(const char* file, uint32_t line) {
  char name[kSourcePathSize];
  CopyText(name, sizeof name, file);
  ShowMarkedSource(name, line);
}

void ShowAddressRequest(uint32_t address) { ShowMarkedAddress(address); }

int CodeJump(const char* text) {
  if (CodeViewMode == kCodeViewSource) {
    const char* p = SkipBlanksIn(text);
    uint32_t line = 0;
    if (!IsDecimalDigit(static_cast<unsigned char>(*p))) AbortWithError(kErrorBadValue);
    while (IsDecimalDigit(static_cast<unsigned char>(*p)) && line < 0xFFFF)
      line = line * 10 + static_cast<uint32_t>(*p++ - '0');
    if (*SkipBlanksIn(p)) AbortWithError(kErrorBadValue);
    if (line == 0) line = 1;
    char name[kSourcePathSize];
    CopyText(name, sizeof name, CurrentSourceFileName);
    // A line beyond the last page shows the last page.
    const uint32_t first = std::min(line, SourceLastPageLine());
    if (ShowSourceLines(name, first) != 0) AbortWithError(kErrorBadValue);
    for (uint16_t row = PaneFirstRow(); row <= PaneLastRow(); ++row) {
      if (CodeRowEntries[row] == line) {
        HideCodeCursor();
        CodePaneView.cursor_row = row;
        ShowCodeCursor();
      }
    }
    return 0;
  }
  CommandCursor = text;
  uint32_t address = ParseAddressArg();
  if (CommandError) AbortWithError(kErrorBadAddress);
  if (!FindMemoryMapRange(address)) AbortWithError(kErrorBusAddressMap);
  if (CodeViewMode != kCodeViewDisassembly) SetCodeViewMode(kCodeViewDisassembly);
  CodeViewAddress = address;
  ShowDisassembly(0);
  return 0;
}

void BacktraceSource(const char* file, uint32_t line) { ShowSourceLineRequest(file, line); }

void MouseDownAt(uint16_t column, uint16_t row) {
  if (row < PaneFirstRow() || row > PaneLastRow()) return;
  if (CodeViewMode == kCodeViewSource) {
    HideCodeCursor();
    CodePaneView.cursor_row = row;
    if (column < kBreakpointColumnsSource) {
      ShowCodeCursor();
      ToggleFromClick();
      return;
    }
    CodePaneView.cursor_text_column = static_cast<uint16_t>(column + HorizontalScroll);
    CodePaneView.cursor_column = column;
    ShowCodeCursor();
  } else if (CodeViewMode == kCodeViewDisassembly) {
    CodePaneView.cursor_row = row;
    if (column < kBreakpointColumnsDisassembly) ToggleFromClick();
  }
}

void MouseUpAt(uint16_t column, uint16_t row) {
  if (CodeViewMode != kCodeViewSource) return;
  if (row != CodePaneView.cursor_row || column != CodePaneView.cursor_column) return;
  if (TargetRunState != kRunStateStopped) {
    PostStatusMessage(kStatusCannotInspect, kStatusKindText);
    return;
  }
  InspectWordAtCursor(0);
}

void MarkCodeLine(int mark) {
  if (mark)
    ShowCodeCursor();
  else
    HideCodeCursor();
}
