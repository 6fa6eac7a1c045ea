// The code pane's rows as text, read from the engine screen.
#include "frontend/console/code_pane_rows.h"

#include "engine/window_side.h"
#include "platform/text_encoding.h"

namespace {

// Turns the code pane's part of the engine screen into UTF-8 lines, telling PC and breakpoint rows
// by the attributes of their cells. A row is gathered as bytes, trimmed and converted, then joined
// to its gutter. Without a screen buffer the result is empty.
constexpr uint8_t kPcLineAttribute = 0x60;
constexpr uint8_t kBreakpointLineAttribute = 15;

bool RowHas(int row, uint8_t attribute) {
  for (int c = 0; c < TextColumns && c < kScreenBufferColumns; ++c) {
    if (ScreenBuffer[row * kScreenBufferColumns + c].attribute == attribute) return true;
  }
  return false;
}

}  // namespace

std::vector<std::string> CodePaneRowTexts(bool reverse) {
  std::vector<std::string> rows;
  if (!ScreenBuffer) return rows;
  const ScreenRegion& pane = ScreenRegionTable[kRegionCode];
  for (int row = pane.top; row < pane.bottom && row < kScreenBufferRows; ++row) {
    std::string bytes;
    for (int c = 0; c < TextColumns && c < kScreenBufferColumns; ++c) {
      uint8_t ch = ScreenBuffer[row * kScreenBufferColumns + c].character;
      bytes.push_back(ch ? static_cast<char>(ch) : ' ');
    }
    while (!bytes.empty() && bytes.back() == ' ') bytes.pop_back();
    const bool pc = RowHas(row, kPcLineAttribute);
    // The PC mark wins when a row carries both attributes.
    std::string text = pc ? "=>" : RowHas(row, kBreakpointLineAttribute) ? "* " : "  ";
    // Converted as a whole row, because a CP932 character can take two cells.
    std::string line = vplatform::Cp932ToUtf8(bytes);
    text += pc && reverse ? "\x1b[7m" + line + "\x1b[0m" : line;
    rows.push_back(text);
  }
  return rows;
}
