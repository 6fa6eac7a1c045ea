// The engine's character-cell screen: buffer, regions, cursor, changed-cell rectangles, the
// character writer and the layout that follows the window sizes.
//
// Every byte of console output passes through ScreenPutChar, so it works in place on the fixed
// buffer and never allocates. Every cell access goes through CellAt, which refuses cells outside
// the 160 x 200 buffer: a cursor may run past the text width (the column keeps counting) or sit
// outside its region, and then nothing is stored.
#include "engine/screen.h"

#include <algorithm>
#include <cstring>

#include "engine/code_pane_services.h"
#include "engine/console_output.h"
#include "engine/coroutine.h"
#include "engine/gui_request.h"
#include "engine/host_services.h"
#include "engine/scrollback.h"
#include "engine/settings/settings.h"
#include "engine/subsystem_hooks.h"

namespace {

constexpr std::array<uint8_t, 256> BuildCharClassTable() {
  std::array<uint8_t, 256> table{};
  for (int c = 0; c < 256; ++c) {
    uint8_t bits = 0;
    if ((c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC)) bits |= kClassLead;
    if ((c >= 0x40 && c <= 0x7E) || (c >= 0x80 && c <= 0xFC)) bits |= kClassTrail;
    if (c >= 0xA1 && c <= 0xDF) bits |= kClassKana;
    if (c == 8 || c == 9 || c == 10 || c == 13 || c == kResetByte || c == kEscapeByte) {
      bits |= kClassControl;
    }
    table[c] = bits;
  }
  return table;
}

constexpr uint16_t kCommandWindowKind = 11;
constexpr uint16_t kTabStop = 8;
constexpr uint16_t kDisassemblyTabOrigin = 5;  // behind the address prefix of a listing row
constexpr int kContextStackDepth = kScreenContextDepth;

// The record's own words, by the names this file uses.
DoubleByteState& g_double_byte = ScreenState.double_byte;
ScreenContextStackType& ScreenContextStack = ScreenState.context_stack;
CellCursorState& g_cell_cursor = ScreenState.cell_cursor;

ConsoleCell* CellAt(uint16_t column, uint16_t row) {
  if (ScreenBuffer == nullptr || column >= kScreenBufferColumns || row >= kScreenBufferRows) {
    return nullptr;
  }
  return &ScreenBuffer[row * kScreenBufferColumns + column];
}

void UpdateCursorOffset() {
  CursorCellOffset = static_cast<uint32_t>(CursorRow) * kScreenRowBytes +
                     static_cast<uint32_t>(CursorColumn) * sizeof(ConsoleCell);
}

void StoreWorkingRegion() {
  ScreenRegion& entry = ScreenRegionTable[CurrentRegion];
  entry = {CursorColumn, CursorRow, RegionTop, RegionBottom};
}

void LoadWorkingRegion(uint16_t id) {
  const ScreenRegion& entry = ScreenRegionTable[id];
  CurrentRegion = id;
  CursorColumn = entry.cursor_column;
  CursorRow = entry.cursor_row;
  RegionTop = entry.top;
  RegionBottom = entry.bottom;
  UpdateCursorOffset();
}

// The column keeps counting past the screen width but never wraps back into it.
void AdvanceColumn(uint16_t by) {
  CursorColumn = static_cast<uint16_t>(std::min<uint32_t>(uint32_t{CursorColumn} + by, 0xFFFF));
  UpdateCursorOffset();
}

uint8_t CurrentAttribute() { return static_cast<uint8_t>(TextAttribute); }

// A cell is stored only inside the region and below the text width.
void StoreCell(uint16_t column, uint8_t character, uint8_t attribute) {
  if (CursorRow < RegionTop || CursorRow >= RegionBottom || column >= TextColumns) return;
  ConsoleCell* cell = CellAt(column, CursorRow);
  if (cell == nullptr) return;
  cell->character = character;
  cell->attribute = attribute;
}

// Whether a double-byte character begins at `column` of the cursor row: its lead byte is there
// and the pairs counted from the row's first column put a character start there.
bool PairStartsAt(uint16_t column) {
  const ConsoleCell* cells = CellAt(0, CursorRow);
  if (cells == nullptr || uint32_t{column} + 1 >= TextColumns) return false;
  uint16_t at = 0;
  while (at < column) {
    bool lead = (CharClassTable[cells[at].character] & kClassLead) != 0;
    at = static_cast<uint16_t>(at + (lead && uint32_t{at} + 1 < TextColumns ? 2 : 1));
  }
  return at == column && (CharClassTable[cells[column].character] & kClassLead) != 0;
}

// Before `width` cells from `column` are written: a double-byte character that the write would
// cut in half (one half inside, the other outside) loses its other half too, which becomes a
// blank; a trail byte left alone would show as a character of its own.
void BlankCutPairs(uint16_t column, uint16_t width) {
  if (JapaneseMessages == 0 || CursorRow < RegionTop || CursorRow >= RegionBottom) return;
  ConsoleCell* cells = CellAt(0, CursorRow);
  if (cells == nullptr || column >= TextColumns) return;
  const uint16_t last = static_cast<uint16_t>(column + width - 1);
  // Only a lead byte in front of the first cell or in the last one can start a cut character;
  // plain text never has one, so it is never counted through.
  bool cut_before = column > 0 && (CharClassTable[cells[column - 1].character] & kClassLead) &&
                    PairStartsAt(static_cast<uint16_t>(column - 1));
  bool cut_after = last + 1 < TextColumns && (CharClassTable[cells[last].character] & kClassLead) &&
                   PairStartsAt(last);
  if (cut_before) {
    cells[column - 1].character = ' ';
    MarkCellDirty(static_cast<uint16_t>(column - 1), CursorRow);
  }
  if (cut_after) {
    cells[last + 1].character = ' ';
    MarkCellDirty(static_cast<uint16_t>(last + 1), CursorRow);
  }
}

void ExtendDirtyRect(int pane, uint16_t left, uint16_t top, uint16_t right, uint16_t bottom) {
  PaneDirtyRectsType& d = PaneDirtyRects;
  if (d.bottoms[pane] == 0) {
    d.lefts[pane] = left;
    d.rights[pane] = right;
    d.tops[pane] = top;
    d.bottoms[pane] = bottom;
    return;
  }
  d.lefts[pane] = std::min(d.lefts[pane], left);
  d.rights[pane] = std::max(d.rights[pane], right);
  d.tops[pane] = std::min(d.tops[pane], top);
  d.bottoms[pane] = std::max(d.bottoms[pane], bottom);
}

void PutPrintable(uint8_t c);

// One cell written alone: the character it cuts in half goes whole.
void StoreSingleCell(uint16_t column, uint8_t character, uint8_t attribute) {
  BlankCutPairs(column, 1);
  StoreCell(column, character, attribute);
}

void PutPair(uint8_t lead, uint8_t trail) {
  uint16_t column = CursorColumn;
  MarkCellDirty(column + 1, CursorRow);
  uint8_t attribute = CurrentAttribute();
  if (uint32_t{column} + 1 >= TextColumns) {
    // The second half would fall outside the text width: one blank instead.
    StoreSingleCell(column, ' ', attribute);
  } else {
    BlankCutPairs(column, 2);
    StoreCell(column, lead, attribute);
    StoreCell(column + 1, trail, attribute);
  }
  AdvanceColumn(2);
}

void PutPrintable(uint8_t c) {
  if (CursorColumn >= ScreenColumns) {
    g_double_byte.trail_expected = false;
    AdvanceColumn(1);
    return;
  }
  if (g_double_byte.trail_expected) {
    g_double_byte.trail_expected = false;
    if (CharClassTable[c] & kClassTrail) {
      PutPair(g_double_byte.lead, c);
      return;
    }
    // A lead byte that no trail byte followed shows as a blank; this byte then stands alone.
    StoreSingleCell(CursorColumn, ' ', CurrentAttribute());
    AdvanceColumn(1);
    MarkCellDirty(CursorColumn, CursorRow);
    PutPrintable(c);
    return;
  }
  if (JapaneseMessages != 0 && (CharClassTable[c] & kClassLead)) {
    if (CursorColumn == ScreenColumns - 1) {
      // No room for the trail byte in the last screen column.
      StoreSingleCell(CursorColumn, ' ', CurrentAttribute());
      AdvanceColumn(1);
      return;
    }
    g_double_byte.trail_expected = true;
    g_double_byte.lead = c;
    return;
  }
  StoreSingleCell(CursorColumn, c, CurrentAttribute());
  AdvanceColumn(1);
}

void PutTab() {
  uint16_t origin = (CurrentRegion == kRegionCode && CodeViewMode == kCodeViewDisassembly)
                        ? kDisassemblyTabOrigin
                        : 0;
  ScreenPutChar(' ');
  // At most a tab stop's worth of blanks: a column pinned at its limit cannot loop.
  for (int i = 1; i < kTabStop; ++i) {
    int from_origin = int{CursorColumn} - int{origin};
    if (from_origin % kTabStop == 0) break;
    ScreenPutChar(' ');
  }
}

void PutLineFeed() {
  if (RegionBottom > RegionTop) {
    if (uint32_t{CursorRow} + 1 >= RegionBottom) {
      CursorRow = RegionBottom - 1;
      UpdateCursorOffset();
      ScrollScreenRegion(false);
    } else {
      ++CursorRow;
    }
  }
  CursorColumn = 0;
  g_double_byte.trail_expected = false;
  UpdateCursorOffset();
}

void PutControl(uint8_t c) {
  switch (c) {
    case 8:
      if (CursorColumn == 0) return;
      if (CursorColumn > ScreenColumns) {
        --CursorColumn;  // still beyond the screen: no cell to blank
      } else {
        --CursorColumn;
        StoreCell(CursorColumn, ' ', kAttrNormal);
        MarkCellDirty(CursorColumn, CursorRow);
      }
      UpdateCursorOffset();
      return;
    case 9: PutTab(); return;
    case 10: PutLineFeed(); return;
    case 13:
      CursorColumn = 0;
      g_double_byte.trail_expected = false;
      UpdateCursorOffset();
      return;
    case kResetByte: TextAttribute = kAttrNormal; return;
    case kEscapeByte: TextAttribute = -1; return;
    default: return;
  }
}

uint16_t ClampRows(uint16_t value, uint16_t low, uint16_t high) {
  return std::clamp(value, low, high);
}

}  // namespace

const std::array<uint8_t, 256> CharClassTable = BuildCharClassTable();

ConsoleCell* ScreenBuffer = nullptr;
ScreenStateType ScreenState;
uint16_t CodePaneHidden = 0;

// --- Life ---

void InitScreen() {
  if (ScreenBuffer == nullptr) {
    ScreenBuffer = static_cast<ConsoleCell*>(AllocHostMemory(kScreenBufferBytes));
  }
  if (ScreenBuffer != nullptr) std::memset(ScreenBuffer, 0, kScreenBufferBytes);
  InitScrollBack();
  PaneDirtyRects = {};
  g_double_byte = {};
  ScreenContextStack = {};
  g_cell_cursor = {};
}

void ResetScreenState() {
  ScreenStateType fresh;
  fresh.ScrollBackRing.base = ScrollBackRing.base;  // the ring's bytes stay allocated
  ScreenState = fresh;
  if (ScreenBuffer != nullptr) std::memset(ScreenBuffer, 0, kScreenBufferBytes);
  ResetScrollBack();
}

// --- Layout ---

void SetScreenLayout(int kind) {
  StoreWorkingRegion();  // the table is authoritative while the layout changes

  uint16_t margin = ScreenColumns > TextColumns ? ScreenColumns - TextColumns : 0;
  ScreenColumns = kScreenBufferColumns;

  // Heights from the window side are refitted so that both panes keep their fixed rows.
  uint16_t code = ClampRows(PaneHeights[0], kMinCodePaneRows, kMaxScreenRows - kMinConsoleRows);
  uint16_t console = ClampRows(PaneHeights[1], kMinConsoleRows, kMaxScreenRows - kMinCodePaneRows);
  if (code + console > kMaxScreenRows) {
    if (kind == kCommandWindowKind) {
      code = kMaxScreenRows - console;
    } else {
      console = kMaxScreenRows - code;
    }
  }
  PaneHeights[0] = code;
  PaneHeights[1] = console;
  ScreenRows = code + console;
  TextColumns = margin >= ScreenColumns ? 0 : ScreenColumns - margin;

  ScreenRegion& console_region = ScreenRegionTable[kRegionConsole];
  uint16_t old_bottom = console_region.bottom;
  uint16_t old_row = console_region.cursor_row;
  console_region.top = code;
  console_region.bottom = ScreenRows;
  PaneSplitRow = code - 1;

  ScreenRegion& code_region = ScreenRegionTable[kRegionCode];
  code_region.top = 1;
  code_region.bottom = PaneSplitRow;
  uint16_t highest_code_row = PaneSplitRow >= 3 ? PaneSplitRow - 2 : 1;
  code_region.cursor_row = std::min(code_region.cursor_row, highest_code_row);
  // The code pane keeps its own cursor: it learns the lowest row the cursor may stay on.
  CodePane.ClampCodeCursorRow(highest_code_row);

  // While the twin code window is brought forward the console cursor keeps its distance from
  // the console's bottom row.
  if (GuiRequest == kGuiCodeWindowForward && old_bottom > old_row) {
    uint16_t distance = old_bottom - old_row;
    console_region.cursor_row =
        console_region.bottom >= distance ? console_region.bottom - distance : 0;
  }
  console_region.cursor_row =
      std::clamp<uint16_t>(console_region.cursor_row, console_region.top,
                           static_cast<uint16_t>(console_region.bottom - 1));

  LoadWorkingRegion(CurrentRegion);
}

void StartScreenLayout(int kind) {
  SetScreenLayout(kind);
  StoreWorkingRegion();
  ScreenRegionTable[kRegionConsole].top = 0;
  ScreenRegionTable[kRegionConsole].bottom = ScreenRows;
  TextColumns = ScreenColumns;
  LoadWorkingRegion(CurrentRegion);
}

void StartConsoleLayout() {
  ClearScreenRow(ScreenRows + 1);
  StoreWorkingRegion();
  ScreenRegion& console_region = ScreenRegionTable[kRegionConsole];
  console_region.top = ScreenRows * 10 / 13;
  console_region.bottom = ScreenRows;
  console_region.cursor_column = 0;
  console_region.cursor_row = ScreenRows > 0 ? ScreenRows - 1 : 0;
  PaneSplitRow = console_region.top > 0 ? console_region.top - 1 : 0;
  ScreenRegionTable[kRegionCode].bottom = PaneSplitRow;
  LoadWorkingRegion(CurrentRegion);
}

void ClearScreenRow(uint16_t row) {
  ConsoleCell* cells = CellAt(0, row);
  if (cells == nullptr) return;
  for (uint16_t c = 0; c < kScreenBufferColumns; ++c) cells[c] = {' ', kAttrNormal};
  InvalidateScreenRect(0, row, kScreenBufferColumns, row + 1);
}

// --- Regions and cursor ---

void SelectConsoleRegion() { SwitchScreenRegion(CurrentRegion, kRegionConsole); }

void SwitchScreenRegion(uint16_t from, uint16_t to) {
  if (from >= kScreenRegionCount || to >= kScreenRegionCount) return;
  ScreenRegionTable[from] = {CursorColumn, CursorRow, RegionTop, RegionBottom};
  LoadWorkingRegion(to);
}

void SetConsoleCursor(uint16_t column, uint16_t row) {
  CursorColumn = column;
  CursorRow = row;
  UpdateCursorOffset();
}

void PushScreenContext(int16_t attribute, int pop) {
  ScreenContextStackType& stack = ScreenContextStack;
  if (pop != 0) {
    if (stack.overflow > 0) {
      --stack.overflow;
      return;
    }
    if (stack.depth == 0) return;
    const ScreenContext& top = stack.entries[--stack.depth];
    TextColumns = top.text_columns;
    TextAttribute = top.attribute;
    SwitchScreenRegion(CurrentRegion, top.region);
    return;
  }
  if (stack.depth < kContextStackDepth) {
    stack.entries[stack.depth++] = {CurrentRegion, TextColumns, TextAttribute};
  } else {
    ++stack.overflow;
  }
  TextAttribute = attribute;
  TextColumns = ScreenColumns;
  SwitchScreenRegion(CurrentRegion, kRegionTemporary);
}

// --- Cells ---

void MarkCellDirty(uint16_t column, uint16_t row) {
  if (column >= ScreenColumns || column >= kScreenBufferColumns || row >= kScreenBufferRows) return;
  int pane = row < PaneSplitRow ? 1 : 0;
  ExtendDirtyRect(pane, column, row, column + 1, row + 1);
}

void InvalidateScreenRect(uint16_t left, uint16_t top, uint16_t right, uint16_t bottom) {
  right = std::min<uint16_t>(right, std::min<uint16_t>(ScreenColumns, kScreenBufferColumns));
  bottom = std::min<uint16_t>(bottom, kScreenBufferRows);
  if (left >= right || top >= bottom) return;
  if (top < PaneSplitRow) {
    ExtendDirtyRect(1, left, top, right, std::min(bottom, PaneSplitRow));
  }
  if (bottom > PaneSplitRow) {
    ExtendDirtyRect(0, left, std::max(top, PaneSplitRow), right, bottom);
  }
}

void ClearToEndOfLine(uint16_t column, uint16_t row) {
  if (LineCapture.pointer != nullptr || column >= ScreenColumns) return;
  ConsoleCell* cells = CellAt(0, row);
  if (cells == nullptr) return;
  uint16_t end = std::min<uint16_t>(TextColumns, kScreenBufferColumns);
  for (uint16_t c = column; c < end; ++c) cells[c] = {' ', kAttrNormal};
  InvalidateScreenRect(column, row, ScreenColumns, row + 1);
}

uint8_t ScreenAttributeAt(uint16_t column, uint16_t row) {
  const ConsoleCell* cell = CellAt(column, row);
  return cell != nullptr ? cell->attribute : 0;
}

void SetScreenAttributeAt(uint16_t column, uint16_t row, uint8_t attribute) {
  ConsoleCell* cell = CellAt(column, row);
  if (cell != nullptr) cell->attribute = attribute;
}

void ShowCellCursor(uint16_t column, uint16_t row) {
  if (g_cell_cursor.shown && g_cell_cursor.column == column && g_cell_cursor.row == row) return;
  HideCellCursor();
  ConsoleCell* cell = CellAt(column, row);
  if (cell == nullptr) return;
  CellCursorState& cursor = g_cell_cursor;
  cursor = {};
  cursor.shown = true;
  cursor.column = column;
  cursor.row = row;
  cursor.cells = 1;
  if (JapaneseMessages != 0 && (CharClassTable[cell->character] & kClassLead) &&
      CellAt(column + 1, row) != nullptr) {
    cursor.cells = 2;
  }
  for (uint16_t i = 0; i < cursor.cells; ++i) {
    ConsoleCell& c = cell[i];
    if ((c.attribute & 0xF0) == 0) {
      c.attribute = static_cast<uint8_t>(c.attribute << 4);
      cursor.shifted[i] = true;
      cursor.shown_attribute[i] = c.attribute;
    }
    MarkCellDirty(column + i, row);
  }
}

void HideCellCursor() {
  CellCursorState& cursor = g_cell_cursor;
  if (!cursor.shown) return;
  cursor.shown = false;
  ConsoleCell* cell = CellAt(cursor.column, cursor.row);
  if (cell == nullptr) return;
  for (uint16_t i = 0; i < cursor.cells; ++i) {
    // A cell rewritten since the cursor was shown keeps its new attribute.
    if (cursor.shifted[i] && cell[i].attribute == cursor.shown_attribute[i]) {
      cell[i].attribute = static_cast<uint8_t>(cell[i].attribute >> 4);
    }
    MarkCellDirty(cursor.column + i, cursor.row);
  }
}

// --- Output ---

ScreenWriteState SaveScreenWriteState() {
  return {CursorColumn, CursorRow, TextAttribute, g_double_byte.trail_expected, g_double_byte.lead};
}

void RestoreScreenWriteState(const ScreenWriteState& state) {
  CursorColumn = state.column;
  CursorRow = state.row;
  TextAttribute = state.attribute;
  g_double_byte = {state.trail_expected, state.lead};
  UpdateCursorOffset();
}

void ScreenPutChar(uint8_t c) {
  MarkCellDirty(CursorColumn, CursorRow);
  if (TextAttribute == -1) {
    if (c >= 1 && c <= 7) {
      TextAttribute = kEscapeAttributes[c - 1];
      return;
    }
    TextAttribute = kAttrHighlight;
  }
  if (CharClassTable[c] & kClassControl) {
    PutControl(c);
  } else {
    PutPrintable(c);
  }
}

void ScreenPutString(const char* text) {
  while (*text != '\0') ScreenPutChar(static_cast<uint8_t>(*text++));
}

void ScrollScreenRegion(bool down) {
  if (RegionBottom <= RegionTop) return;
  bool code_pane = RegionTop < PaneSplitRow;
  int from = RegionTop;
  int to = RegionTop + 1;
  if (!down) std::swap(from, to);
  int window_offset = code_pane ? 1 : PaneHeights[0];
  GuiRequestBlock[0] = code_pane ? 1 : 0;
  GuiRequestBlock[1] = static_cast<uintptr_t>(static_cast<intptr_t>(from - window_offset));
  GuiRequestBlock[2] = static_cast<uintptr_t>(static_cast<intptr_t>(to - window_offset));
  GuiRequestBlock[3] = static_cast<uintptr_t>(RegionBottom - RegionTop - 1);
  RaiseGuiRequest(kGuiScrollRegion);
  bool served = GuiRequest != kGuiScrollRegion;

  // The region as it stands after the yield (the window side may have refitted the layout).
  uint16_t top = RegionTop;
  uint16_t bottom = std::min<uint16_t>(RegionBottom, kScreenBufferRows);
  if (ScreenBuffer == nullptr || bottom <= top) return;
  ConsoleCell* top_row = CellAt(0, top);
  size_t moved_bytes = size_t{bottom - top - 1u} * kScreenRowBytes;
  uint16_t freed;
  if (down) {
    std::memmove(top_row + kScreenBufferColumns, top_row, moved_bytes);
    freed = top;
  } else {
    std::memmove(top_row, top_row + kScreenBufferColumns, moved_bytes);
    freed = bottom - 1;
  }
  ConsoleCell* freed_row = CellAt(0, freed);
  uint16_t width = std::min<uint16_t>(TextColumns, kScreenBufferColumns);
  for (uint16_t c = 0; c < width; ++c) freed_row[c] = {' ', kAttrNormal};
  if (served) {
    InvalidateScreenRect(0, freed, ScreenColumns, freed + 1);
  } else {
    // No window moved its image: the whole region has to be painted again.
    InvalidateScreenRect(0, top, ScreenColumns, bottom);
  }
}

EngineCaretType EngineCaret = {0xFFFF, 0xFFFF};

void SetEngineCaret(uint16_t column, uint16_t row) {
  EngineCaret = {column, row};
  if (EngineActive) {
    Hooks.PollTargetStop();
    if (Hooks.PollBackgroundRun(0)) AbortToRetmain();
  }
}

