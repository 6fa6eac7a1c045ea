// The code pane's row marks: the PC line and the jump target (whose cells' attributes are kept
// so they can be put back), the breakpoint lines, and the cursor mark on the number cells of
// the source view's cursor line.
#include <algorithm>

#include "engine/coroutine.h"
#include "engine/gui_request.h"
#include "engine/screen.h"
#include "symbols/codepane/code_pane.h"

namespace {

constexpr uint16_t kCursorMarkCells = 4;
constexpr uint16_t kBreakpointMarkCells = 5;
constexpr uint16_t kWindowCommandBit = 0x8000;
constexpr uint16_t kScrollUnderWay = 0x8000;

uint16_t RowWidth() { return std::min<uint16_t>(TextColumns, kScreenBufferColumns); }

void SaveRow(uint16_t row, uint8_t* saved) {
  for (uint16_t c = 0; c < RowWidth(); ++c) saved[c] = ScreenAttributeAt(c, row);
}

// Puts the saved attributes of a highlighted row back when the row still shows the highlight
// (a row written anew since keeps what it has now).
void ClearHighlight(uint16_t& row, uint8_t* saved, uint8_t attribute) {
  if (row == 0) return;
  if (CodeViewMode == kCodeViewSource) {
    const bool cursor = row == CodePaneView.cursor_row && CodeCursorMode != 0;
    for (uint16_t c = 0; c < kCursorMarkCells; ++c)
      saved[c] = cursor ? kAttrCursorMark : kAttrHighlight;
  }
  YieldToGui();
  if (ScreenAttributeAt(0, row) == attribute) {
    for (uint16_t c = 0; c < RowWidth(); ++c) SetScreenAttributeAt(c, row, saved[c]);
    InvalidateScreenRect(0, row, ScreenColumns, row + 1);
  }
  YieldToGui();
  row = 0;
}

// The cursor mark shows only in the source view, while a code window uses the pane, and not
// while the window side scrolls the pane line by line.
bool CursorMarkApplies() {
  return CodeViewMode == kCodeViewSource && CodeCursorMode != 0 &&
         (ScrollFeedback & kScrollUnderWay) == 0;
}

void SwapCursorCells(uint8_t from, uint8_t to) {
  const uint16_t row = CodePaneView.cursor_row;
  for (uint16_t c = 0; c < kCursorMarkCells; ++c) {
    if (ScreenAttributeAt(c, row) == from) {
      SetScreenAttributeAt(c, row, to);
      MarkCellDirty(c, row);
    }
  }
}

}  // namespace

void HighlightScreenLine(uint16_t row, uint8_t attribute) {
  if (row >= kScreenBufferRows) return;
  YieldToGui();
  if (attribute == kAttrPcLine) {
    SaveRow(row, CodePaneView.pc_saved);
    CodePaneView.pc_row = row;
  } else if (attribute == kAttrJumpTarget) {
    SaveRow(row, CodePaneView.jump_saved);
    CodePaneView.jump_row = row;
  }
  for (uint16_t c = 0; c < RowWidth(); ++c) SetScreenAttributeAt(c, row, attribute);
  InvalidateScreenRect(0, row, ScreenColumns, row + 1);
  YieldToGui();
}

void ClearPcHighlight() { ClearHighlight(CodePaneView.pc_row, CodePaneView.pc_saved, kAttrPcLine); }

void ClearJumpHighlight() {
  ClearHighlight(CodePaneView.jump_row, CodePaneView.jump_saved, kAttrJumpTarget);
}

void MarkBreakpointRow(uint16_t row) {
  for (uint16_t c = 0; c < kBreakpointMarkCells; ++c) SetScreenAttributeAt(c, row, kAttrHighlight);
  InvalidateScreenRect(0, row, kBreakpointMarkCells, row + 1);
}

void ShowCodeCursor() {
  if (!CursorMarkApplies() || (KeyEventRecord.KeyCode & kWindowCommandBit)) return;
  SwapCursorCells(kAttrHighlight, kAttrCursorMark);
}

void HideCodeCursor() {
  if (!CursorMarkApplies()) return;
  SwapCursorCells(kAttrCursorMark, kAttrHighlight);
}
