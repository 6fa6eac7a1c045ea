// Moving through the code pane: the page and line keys and the window's scroll commands, the
// backward step in disassembly (found by decoding forward from below), the scroll bar, the
// code cursor's moves within the source text and the horizontal scroll that follows it.
#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/code_pane_services.h"
#include "engine/coroutine.h"
#include "engine/gui_request.h"
#include "engine/key_replay.h"
#include "engine/messages.h"
#include "engine/screen.h"
#include "engine/settings/shared_buffers.h"
#include "engine/text_routines.h"
#include "symbols/address_labels.h"
#include "symbols/codepane/code_pane.h"
#include "symbols/source/source_files.h"
#include "symbols/storage/modules_lines.h"
#include "target/disasm/disasm_listing.h"
#include "target/disasm/disassembler.h"
#include "target/memory_map.h"

namespace {

constexpr uint16_t kCursorLineLimit = 128;  // characters of a line the cursor moves over
// Bytes by which the decoding start moves further back when too few rows were found.
constexpr uint32_t kScanBack = 16;
constexpr uint16_t kLineMoved = 1;  // ScrollFeedback bit 0

// One row the disassembly would show: its address and what it holds (0 label, 1 source line,
// 2 instruction, the values FindRowAddressAbove returns).
struct ListedRow {
  uint32_t address;
  uint8_t kind;
};

// Both end rows belong to the pane, hence the 1 added: rows 1 to 24 make 24.
uint16_t PaneHeight() { return static_cast<uint16_t>(PaneLastRow() - PaneFirstRow() + 1); }

bool HasLabel(uint32_t address) { return SymbolLabelForAddress(address, false) != nullptr; }
bool StartsLine(uint32_t address) {
  uint32_t line = 0;
  return AddressToSourceLine(address, &line) != nullptr;
}

// The decoder's length counts halfwords. The clamp gives 2 to 8 bytes, so a failed decode still
// advances by one halfword and a scan cannot stand still. CommandError is put back because trial
// decoding may start in the middle of an instruction.
uint32_t InstructionBytes(uint32_t address) {
  const int16_t saved = CommandError;
  char text[kDisassemblyTextSize];
  int length = DisassembleInstructionText(address, text, sizeof text);
  CommandError = saved;
  return 2u * static_cast<uint32_t>(std::clamp(length, 1, 4));
}

// The rows from `start` up to (not including) the instruction at `end`; false when the
// decoding does not meet `end` exactly.
bool ListRows(uint32_t start, uint32_t end, std::vector<ListedRow>* rows) {
  rows->clear();
  uint32_t a = start;
  while (a < end) {
    // Rows at one address are listed from top to bottom as label, source line, instruction;
    // counting back from the end relies on this order.
    if (HasLabel(a)) rows->push_back({a, 0});
    if (StartsLine(a)) rows->push_back({a, 1});
    rows->push_back({a, 2});
    uint32_t next = a + InstructionBytes(a);
    // An address that wraps at the top of the 32-bit space ends the scan.
    if (next <= a) return false;
    a = next;
  }
  // With `end` at 0x1006, lengths of 2 and 4 from 0x1000 land on it exactly. A 4-byte instruction
  // at 0x1004 would run past it to 0x1008, so that start was out of step.
  return a == end;
}

// The reader's count is used only when it is known and belongs to the file on show; otherwise the
// last line remembered by the pane serves. The result is at least 1.
uint32_t SourceLineTotal() {
  uint32_t count = CodePaneView.last_source_line;
  if (SourceLineCount != kSourceLineCountUnknown &&
      CompareTextIgnoringCase(SourceReader.open_name, CurrentSourceFileName) == 0)
    count = SourceLineCount;
  return std::max<uint32_t>(count, 1);
}

}  // namespace

uint32_t SourceLastPageLine() {
  const uint16_t saved = SourceLineMode;
  SourceLineMode = kSourceLineLookOnly;
  uint32_t line = std::max<uint32_t>(SourceLineTotal(), 1);
  while (line > 1 && !GetSourceLine(CurrentSourceFileName, line)) --line;
  while (line < 0xFFFF && GetSourceLine(CurrentSourceFileName, line + 1)) ++line;
  SourceLineMode = saved;
  const uint16_t height = PaneHeight();
  return line > height ? line - height + 1 : 1;
}

namespace {

void ShowSourceAt(uint32_t first) {
  char name[kSourcePathSize];
  CopyText(name, sizeof name, CurrentSourceFileName);
  ShowSourceLines(name, std::max<uint32_t>(first, 1));
}

void ShowDisassemblyAt(uint32_t address, uint8_t mark_above) {
  CodeViewAddress = address;
  ShowDisassembly(mark_above);
}

// The view moves by one row up or down. True when it moved.
bool ScrollOneRow(bool up) {
  const uint16_t first = PaneFirstRow();
  if (CodeViewMode == kCodeViewSource) {
    const uint32_t top = CodeRowEntries[first];
    if (up) {
      if (top <= 1) return false;
      ShowSourceAt(top - 1);
    } else {
      if (top + PaneHeight() > SourceLineTotal() + 1 &&
          GetRingSourceLine(top + PaneHeight()) == nullptr) {
        // Nothing below the pane's last row: only when a line follows does the view move.
        const uint16_t saved = SourceLineMode;
        SourceLineMode = kSourceLineLookOnly;
        // The reader is in look-only mode just for this probe of the line below the pane.
        int more = GetSourceLine(CurrentSourceFileName, top + PaneHeight());
        SourceLineMode = saved;
        if (!more) return false;
      }
      ShowSourceAt(top + 1);
    }
  } else if (CodeViewMode == kCodeViewDisassembly) {
    if (up) {
      const uint32_t before = CodeRowEntries[first];
      const uint8_t before_mark = first > 0 ? CodeRowMarks[first - 1] : 0;
      uint8_t mark = FindRowAddressAbove(1);
      // Address and mark are compared together because several rows can share one address. Moving
      // from an instruction to its source line changes only the mark; when both are unchanged
      // there is no row above.
      if (CodeViewAddress == before && mark == before_mark) return false;
      ShowDisassemblyAt(CodeViewAddress, mark);
    } else {
      // The second row becomes the first. The mark of the row that leaves goes along, since the
      // address alone does not tell which of the rows sharing it comes first.
      ShowDisassemblyAt(CodeRowEntries[first + 1], CodeRowMarks[first]);
    }
  } else {
    return false;
  }
  ScrollFeedback |= kLineMoved;
  return true;
}

// The cursor moves inside the pane until it meets the edge; from there the view scrolls under it
// and the row number stays.
void MoveCursorRow(bool up) {
  uint16_t& row = CodePaneView.cursor_row;
  if (up ? row > PaneFirstRow() : row < PaneLastRow()) {
    // Hiding and showing both act on the current cursor_row, so the mark has to be removed before
    // the row changes and drawn after it.
    HideCodeCursor();
    row = up ? row - 1 : row + 1;
    ShowCodeCursor();
    ScrollFeedback |= kLineMoved;
    return;
  }
  HideCodeCursor();
  ScrollOneRow(up);
  ShowCodeCursor();
}

void PageBy(bool up) {
  const uint16_t first = PaneFirstRow();
  const uint16_t step = PaneHeight() > 1 ? PaneHeight() - 1 : 1;
  if (CodeViewMode == kCodeViewSource) {
    const uint32_t top = CodeRowEntries[first];
    if (up) {
      ShowSourceAt(top > step ? top - step : 1);
    } else {
      // Paging down stops at the last page, but a view already beyond it stays where it is and is
      // not pulled back.
      ShowSourceAt(std::min<uint32_t>(top + step, std::max<uint32_t>(SourceLastPageLine(), top)));
    }
  } else if (CodeViewMode == kCodeViewDisassembly) {
    if (up) {
      uint8_t mark = FindRowAddressAbove(step);
      ShowDisassemblyAt(CodeViewAddress, mark);
    } else {
      const uint16_t last = PaneLastRow();
      // The last row becomes the first, and the row before it supplies the mark above.
      ShowDisassemblyAt(CodeRowEntries[last], CodeRowMarks[last - 1]);
    }
  }
}

// In disassembly the ends are those of the memory map range that holds the first row, not of the
// whole address space. An address outside the map leaves the view alone.
void ToEnd(bool top) {
  if (CodeViewMode == kCodeViewSource) {
    ShowSourceAt(top ? 1 : SourceLastPageLine());
  } else if (CodeViewMode == kCodeViewDisassembly) {
    uint32_t address = 0;
    if (DisassemblyThumbAddress(top ? 0 : 1000, CodeRowEntries[PaneFirstRow()], &address))
      ShowDisassemblyAt(address, 0);
  }
}

// Only ASCII letters, digits and the underscore count; bytes from 0x80 up are treated as
// separators.
bool IsIdentifierByte(uint8_t c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

// The text of a line of the file shown (from the ring when it is there).
const char* LineText(uint32_t line, char* buffer) {
  // The result points either into the ring or into the caller's buffer, so it should be used
  // before another line is fetched. The buffer must hold kSourceLineTextSize bytes.
  if (const SourceRingSlot* slot = GetRingSourceLine(line)) return slot->text;
  const uint16_t saved = SourceLineMode;
  SourceLineMode = kSourceLineLookOnly;
  int found = GetSourceLine(CurrentSourceFileName, line);
  SourceLineMode = saved;
  if (!found) return nullptr;
  // GetSourceLine leaves the text in the shared CommandLineBuffer, so it is copied out at once.
  CopyText(buffer, kSourceLineTextSize, CommandLineBuffer);
  return buffer;
}

// The character index within the line, counted from 0. A column in the number cells, left of the
// text, counts as index 0.
uint16_t Index() {
  return CodePaneView.cursor_text_column >= kFirstTextColumn
             ? CodePaneView.cursor_text_column - kFirstTextColumn
             : 0;
}
void SetIndex(uint32_t index) {
  CodePaneView.cursor_text_column = static_cast<uint16_t>(kFirstTextColumn + index);
}

// The cursor to the line above or below (the view follows); false at the file's ends.
bool CursorToLine(bool up) {
  const uint32_t line = RowSourceLine(CodePaneView.cursor_row);
  if (up && line <= 1) return false;
  char buffer[kSourceLineTextSize];
  if (!up && !LineText(line + 1, buffer)) return false;
  MoveCursorRow(up);
  return true;
}

}  // namespace

uint32_t RowSourceLine(uint16_t row) { return row < kCodeRowCount ? CodeRowEntries[row] : 0; }

// A line that cannot be found has length 0, and a line of 200 characters counts as 128.
uint16_t CursorLineLength(uint32_t line) {
  char buffer[kSourceLineTextSize];
  const char* text = LineText(line, buffer);
  return text ? static_cast<uint16_t>(std::min<size_t>(std::strlen(text), kCursorLineLimit)) : 0;
}

// Finds the row `n` rows above the first one, leaves its address in CodeViewAddress and returns
// its kind. Instructions vary in length, so it cannot decode backwards: it starts well below the
// address and decodes forward until the rows meet it.
uint8_t FindRowAddressAbove(uint16_t n) {
  const uint16_t first = PaneFirstRow();
  const uint32_t c = CodeRowEntries[first];
  const uint8_t first_mark = CodeRowMarks[first];
  // The rows at C above the first row that the fill did not show.
  std::vector<ListedRow> at_c;
  if (first_mark == kRowInstruction || first_mark == kRowSource) {
    if (HasLabel(c)) at_c.push_back({c, 0});
  }
  if (first_mark == kRowInstruction && StartsLine(c)) at_c.push_back({c, 1});
  if (n == 0) {
    CodeViewAddress = c;
    return first > 0 ? CodeRowMarks[first - 1] : 0;
  }
  // The nearest row is at the end of the list. With a label and a source line both hidden above
  // the instruction, n = 1 gives the source line and n = 2 the label, without any decoding.
  if (at_c.size() >= n) {
    const ListedRow row = at_c[at_c.size() - n];
    CodeViewAddress = row.address;
    return row.kind;
  }
  std::vector<ListedRow> rows;
  // The first guess goes back 4 bytes per row and 10 more: for n = 1 at 0x1000 the scan starts at
  // 0xFF2. Near address 0 it starts at 0, which avoids an unsigned wrap.
  uint32_t start = c >= 4u * n + 10 ? c - 4u * n - 10 : 0;
  start &= ~1u;
  for (;;) {
    // A start that falls inside an instruction does not meet C: the next halfword is tried.
    bool met = false;
    for (uint32_t s = start; s < c && !met; s += 2) met = ListRows(s, c, &rows);
    // A failed attempt leaves its partial rows behind, and these must not be counted.
    if (!met) rows.clear();
    if (rows.size() + at_c.size() >= n) {
      rows.insert(rows.end(), at_c.begin(), at_c.end());
      // Counted from the end of the joined list: with 6 decoded rows, 1 hidden row and n = 3,
      // index 4 is taken.
      const ListedRow row = rows[rows.size() - n];
      CodeViewAddress = row.address;
      return row.kind;
    }
    // Even from address 0 there are not enough rows, so the view goes to the very start.
    if (start == 0) {
      CodeViewAddress = 0;
      return 0;
    }
    start = start >= kScanBack ? start - kScanBack : 0;
  }
}

void ScrollCodePaneBy(int how) {
  switch (how) {
    case kCodePaneLineUp: MoveCursorRow(true); break;
    case kCodePaneLineDown: MoveCursorRow(false); break;
    case kCodePanePageUp: PageBy(true); break;
    case kCodePanePageDown: PageBy(false); break;
    case kCodePaneTop: ToEnd(true); break;
    case kCodePaneBottom: ToEnd(false); break;
    default: break;
  }
}

void ScrollCodePaneToThumb(uint16_t per_mille) {
  if (CodeViewMode == kCodeViewSource) {
    ShowSourceAt(SourceThumbLine(per_mille, SourceLineTotal(), PaneHeight()));
  } else if (CodeViewMode == kCodeViewDisassembly) {
    uint32_t address = 0;
    // An address outside the memory map is reported here, while the top and bottom commands pass
    // over it in silence.
    if (!DisassemblyThumbAddress(per_mille, CodeRowEntries[PaneFirstRow()], &address)) {
      PrintErrorMessage(kErrorBusAddressMap);
      return;
    }
    ShowDisassemblyAt(address, 0);
  }
}

// A value from 0 to 1000 for the scroll bar; without a view it is 0.
uint16_t CodeScrollPosition() {
  const uint32_t first = CodeRowEntries[PaneFirstRow()];
  if (CodeViewMode == kCodeViewSource)
    return SourceScrollPosition(first, SourceLineTotal(), PaneHeight());
  if (CodeViewMode == kCodeViewDisassembly) return DisassemblyScrollPosition(first);
  return 0;
}

void ReportCodeScrollPosition() {
  // Engine code that the window side runs raises no request: the window reads the position
  // itself afterwards.
  if (!EngineActive) return;
  GuiRequestBlock[0] = 0;
  GuiRequestBlock[1] = CodeScrollPosition();
  RaiseGuiRequest(kGuiScrollPosition);
}

void KeepSourceColumnVisible() {
  if (CodeViewMode != kCodeViewSource) return;
  const uint16_t columns =
      KeyEventRecord.CodeWindowColumns ? KeyEventRecord.CodeWindowColumns : TextColumns;
  // The usable width is never less than one scroll step, so the loop that scrolls right ends with
  // the index in view. A window of 80 columns gives 74 when that is more than a step.
  const uint16_t visible = columns > 6 + kScrollStep ? columns - 6 : kScrollStep;
  const uint16_t index = Index();
  uint16_t scroll = HorizontalScroll;
  while (index < scroll) scroll = scroll >= kScrollStep ? scroll - kScrollStep : 0;
  while (index >= scroll + visible) scroll += kScrollStep;
  CodePaneView.cursor_column = static_cast<uint16_t>(CodePaneView.cursor_text_column - scroll);
  // The screen column is already up to date here, so a move within the visible part needs no new
  // fill.
  if (scroll == HorizontalScroll) return;
  HideCodeCursor();
  HorizontalScroll = scroll;
  CodePaneView.cursor_column = static_cast<uint16_t>(CodePaneView.cursor_text_column - scroll);
  // The text column is kept across the fill and put back, so that the fill cannot shift the cursor
  // within its line.
  const uint16_t text_column = CodePaneView.cursor_text_column;
  ShowSourceAt(CodeRowEntries[PaneFirstRow()]);
  CodePaneView.cursor_text_column = text_column;
}

void MoveCodeCursor(int how) {
  if (CodeViewMode != kCodeViewSource || !CodeCursorMode) return;
  uint32_t line = RowSourceLine(CodePaneView.cursor_row);
  uint16_t length = CursorLineLength(line);
  // The cursor may have come from a longer line, so its index is first brought back to this line's
  // length.
  uint32_t index = std::min<uint32_t>(Index(), length);
  char buffer[kSourceLineTextSize];
  switch (how) {
    case kCodeCursorCharLeft:
      if (index > 0) {
        --index;
      } else if (CursorToLine(true)) {
        // Left from the start of a line goes to the end of the line above.
        index = CursorLineLength(RowSourceLine(CodePaneView.cursor_row));
      }
      break;
    case kCodeCursorCharRight:
      // Right stops at the last character, then goes to the next line: with length 5, index 3
      // becomes 4, and index 4 becomes 0 one line down. The line-end key goes one further, to
      // index 5.
      if (index + 1 < length) {
        ++index;
      } else if (CursorToLine(false)) {
        index = 0;
      }
      break;
    case kCodeCursorLineStart: index = 0; break;
    case kCodeCursorLineEnd: index = length; break;
    case kCodeCursorWordRight:
    case kCodeCursorWordLeft: {
      const bool right = how == kCodeCursorWordRight;
      const bool stop_at_brackets = KeyReplayFile == 0;
      // Identifier characters first (right) or other characters first (left), across lines.
      for (int phase = 0; phase < 2; ++phase) {
        const bool in_identifier = right ? phase == 0 : phase == 1;
        // Bounds the steps in each phase, so a very long run of blank lines cannot hold the loop.
        for (int guard = 0; guard < 0x10000; ++guard) {
          // The line is fetched again on each round because the previous one may have moved the
          // cursor to another row.
          line = RowSourceLine(CodePaneView.cursor_row);
          const char* text = LineText(line, buffer);
          length =
              text ? static_cast<uint16_t>(std::min<size_t>(std::strlen(text), kCursorLineLimit))
                   : 0;
          if (right) {
            if (index >= length) {
              // The end of a line also ends an identifier, so only the separator phase goes on
              // into the next line.
              if (phase == 0 || !CursorToLine(false)) break;
              index = 0;
              continue;
            }
            const uint8_t c = static_cast<uint8_t>(text[index]);
            if (IsIdentifierByte(c) != in_identifier) break;
            if (!in_identifier && stop_at_brackets && (c == '(' || c == '[')) break;
            ++index;
          } else {
            if (index == 0) {
              // The mirror case: only the separator phase crosses into the line above, and it
              // continues from that line's end.
              if (phase == 1 || !CursorToLine(true)) break;
              text = LineText(RowSourceLine(CodePaneView.cursor_row), buffer);
              index = text ? std::min<size_t>(std::strlen(text), kCursorLineLimit) : 0;
              continue;
            }
            const uint8_t c = static_cast<uint8_t>(text[index - 1]);
            if (IsIdentifierByte(c) != in_identifier) break;
            if (!in_identifier && stop_at_brackets && (c == '(' || c == '[')) break;
            --index;
          }
        }
      }
      break;
    }
    default: break;
  }
  HideCodeCursor();
  // The index is stored first because KeepSourceColumnVisible derives both the scroll and the
  // screen column from it.
  SetIndex(index);
  KeepSourceColumnVisible();
  ShowCodeCursor();
}

// Leaving the pane only hides the mark and keeps the row. On entry the row is brought into the
// pane before the mark is drawn on it.
void PlaceCodeCursor(int in_pane) {
  if (!in_pane) {
    HideCodeCursor();
    return;
  }
  CodePaneView.cursor_row =
      std::clamp<uint16_t>(CodePaneView.cursor_row, PaneFirstRow(), PaneLastRow());
  ShowCodeCursor();
}

void ClampCodeCursorRow(uint16_t highest_row) {
  // std::clamp needs its upper bound to be no less than its lower one, so a highest row above the
  // pane's first row is raised to that row.
  CodePaneView.cursor_row = std::clamp<uint16_t>(CodePaneView.cursor_row, PaneFirstRow(),
                                                 std::max<uint16_t>(highest_row, PaneFirstRow()));
}

// Disassembly has a cursor row but no column, so the caret stands at column 0. On false the
// outputs are left untouched.
bool CodeCursorCaret(uint16_t* column, uint16_t* row) {
  if (!CodeCursorMode || CodeViewMode == kCodeViewNone) return false;
  *column = CodeViewMode == kCodeViewSource ? CodePaneView.cursor_column : 0;
  *row = CodePaneView.cursor_row;
  return true;
}

void CycleListDisplaySize() {
  uint16_t& offset = CodePaneView.DisassemblyDisplayOffset;
  // The offset goes from 0 to 9 to 21 and back to 0.
  offset = offset == 0 ? 9 : offset == 9 ? 21 : 0;
  RedrawCodePane();
}

namespace {
constexpr uint64_t kMegabyte = 1u << 20;
constexpr uint32_t kThumbEndMargin = 0x30;
}  // namespace

uint16_t SourceScrollPosition(uint32_t first_line, uint32_t line_count, uint32_t pane_height) {
  if (first_line + pane_height > line_count || line_count <= pane_height) return 1000;
  uint64_t shown = first_line > 0 ? first_line - 1 : 0;
  uint64_t position = shown * 1000u / (line_count - pane_height);
  return static_cast<uint16_t>(position > 1000 ? 1000 : position);
}

uint16_t DisassemblyScrollPosition(uint32_t address) {
  const uint32_t* range = FindMemoryMapRange(address);
  if (!range) return 0;
  // The range's end is inclusive, and 64 bits hold the size even when the range spans the whole
  // 32-bit space.
  uint64_t size = uint64_t{range[1]} - range[0] + 1;
  uint64_t offset = address - range[0];
  // From a megabyte up, the offset is divided by a thousandth of the size: in a range of 0x100000
  // bytes that is 1048, and offset 0x80000 gives 500.
  uint64_t position = size >= kMegabyte ? offset / (size / 1000) : offset * 1000 / size;
  return static_cast<uint16_t>(position > 1000 ? 1000 : position);
}

uint32_t SourceThumbLine(uint16_t thumb, uint32_t line_count, uint32_t pane_height) {
  if (thumb > 1000) thumb = 1000;
  uint64_t line = uint64_t{thumb} * line_count / 1000;
  if (line < 1) line = 1;
  // The rest would not fill the pane: show the bottom.
  if (line_count > pane_height && line + pane_height > line_count + 1)
    line = line_count - pane_height + 1;
  if (line_count <= pane_height) line = 1;
  return static_cast<uint32_t>(line);
}

bool DisassemblyThumbAddress(uint16_t thumb, uint32_t current, uint32_t* address) {
  const uint32_t* range = FindMemoryMapRange(current);
  if (!range) return false;
  if (thumb > 1000) thumb = 1000;
  uint64_t size = uint64_t{range[1]} - range[0] + 1;
  // The inverse of DisassemblyScrollPosition, with the same split at a megabyte: thumb 500 in a
  // range of 0x100000 bytes gives 1048 * 500 = 524000.
  uint64_t offset = size >= kMegabyte ? size / 1000 * thumb : size * thumb / 1000;
  uint64_t result = (uint64_t{range[0]} + offset) & ~uint64_t{3};
  // Keeps the view from starting in the last bytes of the range, where few rows could follow. A
  // range shorter than the margin is shown from its start.
  uint64_t limit =
      range[1] >= range[0] + kThumbEndMargin ? uint64_t{range[1]} - kThumbEndMargin : range[0];
  if (result > limit) result = limit;
  *address = static_cast<uint32_t>(result);
  return true;
}
