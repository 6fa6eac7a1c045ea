// The side frame of the text-mode layout: a separator column of attribute 48 left of the side
// view, the side view's top row, and the title of the side view chosen. The code windows do not
// show it; it is drawn into the screen buffer as the layout has it.
#include <algorithm>
#include <string>

#include "engine/messages.h"
#include "engine/screen.h"
#include "engine/settings/settings.h"
#include "symbols/codepane/code_pane.h"
#include "symbols/storage/symbol_table.h"

SideFrameState SideFrame;

namespace {

constexpr uint8_t kAttrFrame = 48;
constexpr uint16_t kSecondViewTitleRow = 13;
constexpr unsigned kRegistersTitle = 80;  // "レジスタ"
constexpr unsigned kFirstViewTitle = 84;  // 84 to 87: local, memo, back-trace, stack
constexpr uint16_t kViewTitles = 4;
constexpr uint16_t kAssemblerLevelToolChain = 16;

ConsoleCell& Cell(uint16_t column, uint16_t row) {
  return ScreenBuffer[row * kScreenBufferColumns + column];
}

void PutFrameCell(uint16_t column, uint16_t row, uint8_t character) {
  if (column >= ScreenColumns || row >= kScreenBufferRows) return;
  Cell(column, row) = {character, kAttrFrame};
  MarkCellDirty(column, row);
}

// A double-byte character whose trail byte stands in the separator column loses its lead byte
// too: that cell becomes a blank.
void BlankCutCharacter(uint16_t column, uint16_t row) {
  for (uint16_t c = 0; c < column;) {
    if ((CharClassTable[Cell(c, row).character] & kClassLead) && c + 1 < ScreenColumns) {
      if (c + 1 == column) {
        Cell(c, row).character = ' ';
        MarkCellDirty(c, row);
      }
      c += 2;
    } else {
      ++c;
    }
  }
}

// The text centred between the separator column and the screen's right edge.
void PutCentred(uint16_t row, uint16_t left, const std::string& text) {
  const uint16_t width = static_cast<uint16_t>(ScreenColumns - left);
  const uint16_t length = static_cast<uint16_t>(std::min<size_t>(text.size(), width));
  const uint16_t column = static_cast<uint16_t>(left + (width - length) / 2);
  for (uint16_t i = 0; i < length; ++i)
    PutFrameCell(static_cast<uint16_t>(column + i), row, static_cast<uint8_t>(text[i]));
}

}  // namespace

int DrawPaneSeparator() {
  const uint16_t left = TextColumns;
  uint16_t selector = SideFrame.selector;
  // Without symbols, or at assembler level, the local view is the memo and the back-trace
  // the stack.
  if (selector < kViewTitles && (SymbolCount == 0 || CompilerKind == kAssemblerLevelToolChain))
    selector |= 1;
  // Nothing to draw before the screen exists, or when the text takes the whole width.
  if (!ScreenBuffer || left >= ScreenColumns) return selector;
  const uint16_t rows = std::min<uint16_t>(ScreenRows, kScreenBufferRows);
  if (SideFrame.redraw_pending || SideFrame.drawn_columns != left) {
    for (uint16_t row = 0; row < rows; ++row) {
      BlankCutCharacter(left, row);
      PutFrameCell(left, row, ' ');
    }
    for (uint16_t column = left; column < ScreenColumns; ++column) {
      PutFrameCell(column, 0, ' ');
      if (SideFrame.second_view) PutFrameCell(column, kSecondViewTitleRow, ' ');
    }
    if (SideFrame.second_view) PutCentred(0, left, StringText(kRegistersTitle));
    SideFrame.redraw_pending = false;
    SideFrame.drawn_columns = left;
  }
  const unsigned title = selector < kViewTitles ? kFirstViewTitle + selector : kRegistersTitle;
  PutCentred(SideFrame.second_view ? kSecondViewTitleRow : 0, left, StringText(title));
  return selector;
}
