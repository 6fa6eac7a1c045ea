// The code pane and the PC: bringing the PC into view after a stop or a step (in the current
// code window or its twin), the history of the positions the pane jumped to, and the copy of
// the pane's state that each code window keeps.
#include <algorithm>
#include <cstring>
#include <string>

#include "engine/coroutine.h"
#include "engine/gui_request.h"
#include "engine/messages.h"
#include "engine/screen.h"
#include "engine/settings/shared_buffers.h"
#include "symbols/codepane/code_pane.h"
#include "symbols/storage/modules_lines.h"
#include "symbols/storage/name_pool.h"
#include "target/disasm/disasm_listing.h"
#include "target/registers/register_table.h"

namespace {

uint32_t Pc() { return RegisterValues[kRegisterSlotPc]; }

// An empty or inverted region counts as height 0, which keeps the unsigned subtraction from
// wrapping to a huge height.
uint16_t RegionHeight() {
  return RegionBottom > RegionTop ? static_cast<uint16_t>(RegionBottom - RegionTop) : 0;
}

// The disassembly view without leaving the source level: a stop where no line is known shows
// instructions while the steps stay source steps.
void ShowPcDisassembly() {
  // CodeViewMode is written directly and SourceModeActive is left alone. The module's view is
  // saved first, while the pane still holds the source position.
  if (CodeViewMode == kCodeViewSource) {
    SaveModuleView();
    CodeViewMode = kCodeViewDisassembly;
  } else if (CodeViewMode == kCodeViewNone) {
    CodeViewMode = kCodeViewDisassembly;
  }
  CodeViewAddress = Pc();
  ShowDisassembly(0);
}

// When the file is already on show and the line is among its rows, only the highlight moves and
// the text stays still. Otherwise the pane is filled again from `first`. The PC's line is stored
// before either path.
void ShowPcSource(const char* file, uint32_t line, uint32_t first) {
  if (CodeViewMode != kCodeViewSource) SetCodeViewMode(kCodeViewSource);
  CodePaneView.pc_source_line = static_cast<uint16_t>(line);
  if (std::strcmp(file, CurrentSourceFileName) == 0) {
    for (uint16_t row = PaneFirstRow(); row <= PaneLastRow(); ++row) {
      if (CodeRowEntries[row] == line) {
        HighlightScreenLine(row, kAttrPcLine);
        return;
      }
    }
  }
  ShowSourceFrom(file, first, false);
}

}  // namespace

// Every entry starts as kHistoryEnd, which is how StepJumpHistory recognises the end of the
// entries filled so far.
void InitJumpHistory() {
  for (JumpHistoryEntry& entry : CodePaneView.history) entry = {kHistoryEnd, 0, 0, 0, 0};
  CodePaneView.history_position = 0;
}

// Entry 0 is the newest; the others move down by one and the oldest drops out. The position kept
// is the first row's entry, a line number in source and an address in disassembly, so `module`
// must say which it is. Stepping starts again from the newest entry.
void PushJumpHistory() {
  JumpHistoryEntry* history = CodePaneView.history;
  std::memmove(history + 1, history, sizeof(JumpHistoryEntry) * (kJumpHistoryEntries - 1));
  const uint16_t first = PaneFirstRow();
  history[0].module = CodeViewMode == kCodeViewSource ? CodePaneView.module : kHistoryAddress;
  history[0].position = CodeRowEntries[first];
  history[0].mark = first > 0 ? CodeRowMarks[first - 1] : uint8_t{kRowInstruction};
  history[0].unused = 0;
  history[0].row = CodePaneView.pc_row;
  CodePaneView.history_position = 0;
}

// Index 0 is the newest entry, so older means a higher index. With two entries filled, the first
// step back reaches index 1 and the next returns 0, because entry 2 is still kHistoryEnd.
int StepJumpHistory(bool towards_newer) {
  uint16_t& position = CodePaneView.history_position;
  if (towards_newer) {
    if (position == 0) return 0;
    --position;
  } else {
    if (position + 1 >= kJumpHistoryEntries ||
        CodePaneView.history[position + 1].module == kHistoryEnd)
      return 0;
    ++position;
  }
  const JumpHistoryEntry entry = CodePaneView.history[position];
  ClearJumpHighlight();
  if (entry.module == kHistoryAddress) {
    SetCodeViewMode(kCodeViewDisassembly);
    CodeViewAddress = entry.position;
    ShowDisassembly(entry.mark);
  } else {
    const ModuleRecord* module = ModuleRecordByIndex(entry.module);
    if (!module) return 0;
    char name[kSourcePathSize];
    GetNameText(module->name, name, sizeof name);
    SetCodeViewMode(kCodeViewSource);
    // The PC may have moved since the entry was pushed, so its line in this file is looked up
    // again before the fill.
    CodePaneView.pc_source_line = PcSourceLineIn(name);
    ShowSourceFrom(name, entry.position, false);
  }
  // Entry 0 is the latest stop and gets no jump mark, and row 0 stands for no row. The mark comes
  // after the fill, since HighlightScreenLine saves the attributes that the row has at that
  // moment.
  if (position != 0 && entry.row != 0) HighlightScreenLine(entry.row, kAttrJumpTarget);
  return 1;
}

// Brings the stop position into view and records it in the history. The temporary region is
// refused before anything changes. CommandError is set aside for the duration, so that lookups and
// decoding here do not disturb the caller's error, and the caller's region is selected again at
// the end.
int ShowCodeAtPc(const char* file, uint32_t line, int stop_kind) {
  if (CurrentRegion == kRegionTemporary) return 0;
  const int16_t saved_error = CommandError;
  CommandError = 0;
  uint16_t previous = 0;
  SelectCodeRegion(&previous);
  int result = 0;
  auto wanted_first = [line] {
    const uint32_t third = RegionHeight() / 3u;
    return line > third ? line - third : 1u;
  };
  uint32_t first = wanted_first();
  ClearPcHighlight();

  int16_t mode = CodeViewMode;
  if (mode == kCodeViewNone) {
    if (SourceModeActive == 2 && file) {
      ShowPcSource(file, line, first);
    } else {
      SetCodeViewMode(kCodeViewDisassembly);
      ShowPcDisassembly();
    }
  } else {
    if (EngineActive) {
      // The position may belong in the other code window (its lock says so).
      GuiRequestBlock[0] =
          mode == kCodeViewSource && file && std::strcmp(file, CurrentSourceFileName) != 0 ? 1 : 0;
      // The narrowing and widening keep the sign of the stop kind, so a negative value stays
      // negative when the slot is read as a signed number.
      GuiRequestBlock[1] =
          static_cast<uintptr_t>(static_cast<intptr_t>(static_cast<int16_t>(stop_kind)));
      GuiRequestBlock[2] = Pc();
      // Slot 3 carries the answer: it is cleared before the request, and a non-zero value
      // afterwards means that the other window takes the position.
      GuiRequestBlock[3] = 0;
      RaiseGuiRequest(kGuiCodeWindowChoose);
      if (GuiRequestBlock[3] != 0) {
        const uint32_t address = CodeViewAddress;
        // The region is given back before the forward request and selected again after it, since
        // the request can change which window's state is in use. The PC highlight, view address,
        // view mode and first line are then set up again for the window now current.
        RestoreRegion(previous);
        RaiseGuiRequest(kGuiCodeWindowForward);
        SelectCodeRegion(&previous);
        ClearPcHighlight();
        CodeViewAddress = address;
        if (CodeViewMode != mode) SetCodeViewMode(mode);
        SourceModeActive = mode == kCodeViewSource ? 2 : SourceModeActive;
        first = wanted_first();
      }
    }
    if (mode == kCodeViewDisassembly) {
      if (SourceModeActive == 2 && file) {
        ShowPcSource(file, line, first);
      } else {
        bool on_show = false;
        for (uint16_t row = PaneFirstRow(); row <= PaneLastRow(); ++row) {
          // A label, a source line and an instruction can share one address, and only the
          // instruction row is to be marked. If three rows hold the PC's address, the first two
          // fail because the next row holds it too, and the third passes.
          if (CodeRowEntries[row] == Pc() && CodeRowEntries[row + 1] != Pc() &&
              CodeRowMarks[row] == kRowInstruction) {
            HighlightScreenLine(row, kAttrPcLine);
            on_show = true;
            break;
          }
        }
        if (!on_show) ShowPcDisassembly();
      }
    } else if (!file) {
      ShowPcDisassembly();
    } else {
      ShowPcSource(file, line, first);
    }
  }

  // Pushed after the view has settled and while the code region is still selected, so the entry
  // describes what is now on show.
  PushJumpHistory();
  RestoreRegion(previous);
  if (EngineActive) RaiseGuiRequest(kGuiRefreshDataWindows);
  CommandError = saved_error;
  return result;
}

int ShowCodeAtCurrentPc(int stop_kind) {
  uint32_t line = 0;
  const char* file = AddressToNearestLine(Pc(), &line);
  char name[kSourcePathSize];
  if (file) CopyText(name, sizeof name, file);
  return ShowCodeAtPc(file ? name : nullptr, line, stop_kind);
}

// The caller owns the state and releases it with DeleteCodeViewState.
CodeViewState* NewCodeViewState() { return new CodeViewState{}; }
void DeleteCodeViewState(CodeViewState* state) { delete state; }

// Copies the pane's variables to or from a window's own state. Restoring draws nothing, so the
// rows on screen stay as they were until the pane is filled again. It does not test `saved`
// either; that is left to the caller.
void SaveRestoreCodeView(CodeViewState* state, bool restore) {
  const uint16_t first = PaneFirstRow();
  if (!restore) {
    // The whole first entry is kept: an address above 64 KB shows again where it was.
    state->top_entry = CodeRowEntries[first];
    state->cursor_column = CodePaneView.cursor_column;
    state->cursor_row = CodePaneView.cursor_row;
    state->cursor_text_column = CodePaneView.cursor_text_column;
    state->horizontal_scroll = HorizontalScroll;
    state->view_mode = static_cast<uint32_t>(CodeViewMode);
    if (CodeViewMode == kCodeViewSource)
      CopyText(state->file_name, sizeof state->file_name, CurrentSourceFileName);
    state->source_mode_active = static_cast<uint32_t>(SourceModeActive);
    state->saved = 1;
    state->module = CodePaneView.module;
    state->last_source_line = CodePaneView.last_source_line;
    return;
  }
  CodeRowEntries[first] = state->top_entry;
  CodePaneView.cursor_column = static_cast<uint16_t>(state->cursor_column);
  CodePaneView.cursor_row = static_cast<uint16_t>(state->cursor_row);
  CodePaneView.cursor_text_column = static_cast<uint16_t>(state->cursor_text_column);
  HorizontalScroll = static_cast<uint16_t>(state->horizontal_scroll);
  CodeViewMode = static_cast<int16_t>(state->view_mode);
  if (CodeViewMode == kCodeViewSource)
    CopyText(CurrentSourceFileName, sizeof CurrentSourceFileName, state->file_name);
  SourceModeActive = static_cast<int16_t>(state->source_mode_active);
  CodePaneView.module = static_cast<uint16_t>(state->module);
  CodePaneView.last_source_line = static_cast<uint16_t>(state->last_source_line);
  // The top entry is put back in both places: the row table, from which the source view takes its
  // first line, and CodeViewAddress, from which disassembly is filled.
  CodeViewAddress = state->top_entry;
}
