// The text search of the code pane and the console: the request block the window side works
// from, the line fetches it makes, and the hit brought into view and rewritten in attribute 32.
#include "symbols/codepane/code_search.h"

#include <algorithm>
#include <cstring>

#include "engine/console_output.h"
#include "engine/coroutine.h"
#include "engine/gui_request.h"
#include "engine/messages.h"
#include "engine/screen.h"
#include "engine/scrollback.h"
#include "engine/settings/shared_buffers.h"
#include "symbols/codepane/code_pane.h"
#include "symbols/source/source_files.h"
#include "target/disasm/disasm_listing.h"
#include "target/run/run_control.h"

namespace {

// Runs a text search over one of three sources: the current source file, the disassembly rows or
// the console's scroll-back ring. FindTextInCodePane fills GuiRequestBlock with the start position
// and raises the request; GetCodeLineText serves the lines, keeping its own place in the same
// block; the hit words are then read back and the view is moved. CommandLineBuffer carries the
// text of the last line fetched from one to the other. g_search remembers each pane's last hit, so
// that a further search can tell whether the view is still as that hit left it.
constexpr int kCodeWindowPane = 0;
constexpr int kConsolePane = 1;
constexpr uint16_t kTabWidth = 8;
// Disassembly tab stops are counted from column 5, so they fall on 13, 21, 29 and so on, where the
// console's fall on 8, 16, 24.
constexpr uint16_t kDisassemblyTabOrigin = 5;

// What each pane (0 the code window, 1 the console) keeps from its last search.
struct PaneSearchState {
  uint16_t flags = 0;
  // An index into the fetched text, with escape bytes counted, not a screen column. It is also the
  // column from which the next search of an unchanged view starts.
  uint16_t hit_column = 0;
  bool have_hit = false;
  // Console: the hit's line, and the view and the ring's write position at that time.
  uint32_t hit_line = 0;
  uint32_t view_line = 0;
  uint16_t write_position = 0;
  // Disassembly: the first row's entry and mark and the cursor row at the last hit.
  uint32_t first_entry = 0;
  // Taken from the row above the first one (CodeRowMarks[first - 1]), the same value
  // ShowDisassembly takes as its argument.
  uint8_t first_mark = 0;
  uint16_t cursor_row = 0;
};
struct CodeSearchState {
  PaneSearchState pane[2];
  // The rows the disassembly fetches format (the window side gets their addresses).
  uint32_t entry_copy[kCodeRowCount] = {};
  uint8_t mark_copy[kCodeRowCount] = {};
  uint32_t remembered_line = 0;  // console: the line number of the last fetch
};
CodeSearchState g_search;

// Cuts the word to 32 bits, so the two copy addresses must be read from GuiRequestBlock directly,
// as GetCodeLineText does.
uint32_t Word(int n) { return static_cast<uint32_t>(GuiRequestBlock[n]); }
void SetWord(int n, uintptr_t value) { GuiRequestBlock[n] = value; }

// The screen column of text column `hit` when the text is written from `origin`: a TAB goes to
// the next multiple of 8 counted from `tab_origin`; colour escapes take no column.
uint16_t ScreenColumnOf(const char* text, size_t hit, uint16_t origin, uint16_t tab_origin) {
  uint32_t column = origin;
  for (size_t i = 0; i < hit && text[i]; ++i) {
    const uint8_t c = static_cast<uint8_t>(text[i]);
    if (c == kEscapeByte) {
      // The byte after an escape is skipped only if it is 1 to 7. A terminating zero is not, so an
      // escape at the end of the text cannot carry the loop past it.
      if (text[i + 1] >= 1 && text[i + 1] <= 7) ++i;
      continue;
    }
    if (c == kResetByte) continue;
    if (c == '\t') {
      // A column left of the origin counts as 0, since the unsigned difference would wrap. With
      // origin 5, column 7 gives 5 + (2 / 8 + 1) * 8 = 13, and column 3 gives 13 as well.
      uint32_t from = column >= tab_origin ? column - tab_origin : 0;
      column = tab_origin + (from / kTabWidth + 1) * kTabWidth;
      continue;
    }
    ++column;
  }
  return static_cast<uint16_t>(std::min<uint32_t>(column, 0xFFFF));
}

// The hit rewritten in attribute 32 at `row` (written into the screen only, never into the
// console's scroll-back ring).
void ShowHit(const char* text, uint32_t first, uint32_t end, uint16_t row, uint16_t column,
             bool may_mark_beyond, uint16_t width) {
  const ScreenWriteState saved = SaveScreenWriteState();
  const int16_t saved_attribute = TextAttribute;
  TextAttribute = kAttrSearchHit;
  // A hit that starts in the last column or beyond cannot be shown in place, so the row's last
  // three columns get ">>>". With width 80, column 79 or more puts them in columns 77 to 79.
  if (may_mark_beyond && width > 0 && column >= width - 1) {
    SetConsoleCursor(width >= 3 ? width - 3 : 0, row);
    for (int i = 0; i < 3; ++i) ScreenPutChar('>');
  } else {
    SetConsoleCursor(column, row);
    const size_t length = std::strlen(text);
    // The end column comes from the request block, so the text's own length limits the loop too.
    // Escape and reset bytes are passed over because ScreenColumnOf gives them no column.
    for (size_t i = first; i < end && i < length; ++i) {
      const uint8_t c = static_cast<uint8_t>(text[i]);
      if (c == kEscapeByte || c == kResetByte) continue;
      ScreenPutChar(c == '\t' ? ' ' : c);
    }
  }
  TextAttribute = saved_attribute;
  RestoreScreenWriteState(saved);
}

// While the console is the current region its bounds are taken from the live globals, otherwise
// from the region table. An empty or inverted region gives 0, which callers must allow for before
// subtracting.
uint16_t ConsoleHeight() {
  const ScreenRegion r = CurrentRegion == kRegionConsole
                             ? ScreenRegion{CursorColumn, CursorRow, RegionTop, RegionBottom}
                             : ScreenRegionTable[kRegionConsole];
  return r.bottom > r.top ? r.bottom - r.top : 0;
}

}  // namespace

void ResetCodeSearch() { g_search = CodeSearchState{}; }

// Returns kNoSuchLine when there is no text to give. `line` means something different in each
// view: a file line in the source view, nothing in disassembly, and on the console a ring line for
// the first fetch but only a direction after it. Source and console lines return 0; a disassembly
// row returns the status stored by the fetch before it.
uint16_t GetCodeLineText(char* buffer, size_t size, uint32_t line) {
  if (size == 0) return kNoSuchLine;
  buffer[0] = '\0';
  char text[kSourceLineTextSize] = {};
  uint16_t result = 0;
  if (CodeCursorMode && CodeViewMode == kCodeViewSource) {
    if (line < 1) return kNoSuchLine;
    const uint16_t saved = SourceLineMode;
    SourceLineMode = kSourceLineCopy;
    // Stays 0 if the call is cut short before it assigns, so an abort while reading counts as a
    // missing line. The line mode is put back outside the lambda for the same reason.
    int found = 0;
    RunUnderWindowTrap([&] { found = GetSourceLine(CurrentSourceFileName, line); });
    SourceLineMode = saved;
    if (!found) return kNoSuchLine;
    CopyText(text, sizeof text, CommandLineBuffer);
  } else if (CodeCursorMode && CodeViewMode == kCodeViewDisassembly) {
    uint32_t* entries = reinterpret_cast<uint32_t*>(GuiRequestBlock[kSearchEntryCopy]);
    uint8_t* marks = reinterpret_cast<uint8_t*>(GuiRequestBlock[kSearchMarkCopy]);
    const uint32_t end = std::min<uint32_t>(Word(kSearchListEnd), kCodeRowCount - 1);
    uint32_t row = Word(kSearchListRow);
    // FindTextInCodePane clears the block first and sets the two addresses only for a disassembly
    // search, so null means there are no rows to format. The upper limit keeps row + 1 inside the
    // copies.
    if (!entries || !marks || row == 0 || row >= kCodeRowCount - 1) return kNoSuchLine;
    result = static_cast<uint16_t>(Word(kSearchListStatus));
    const uint32_t address = entries[row];
    bool pushed = false;
    const bool finished = CaptureWindowLine(text, sizeof text, [&] {
      PushScreenContext(kAttrNormal, 0);
      pushed = true;
      CodePaneView.entry_copy = entries;
      CodePaneView.mark_copy = marks;
      FormatDisassemblyRow(static_cast<uint16_t>(row));
      CodePaneView.entry_copy = nullptr;
      CodePaneView.mark_copy = nullptr;
      PushScreenContext(kAttrNormal, 1);
    });
    // An abort inside leaves the copies and the screen context behind: put them back.
    if (!finished && pushed) {
      CodePaneView.entry_copy = nullptr;
      CodePaneView.mark_copy = nullptr;
      PushScreenContext(kAttrNormal, 1);
    }
    // The status tells the next fetch that the low 16 bits wrapped. If the row was at 0x1FFFE and
    // CodeViewAddress is now 0x20000, 0 is below 0xFFFE and 0xFFFF is stored.
    SetWord(kSearchListStatus,
            (CodeViewAddress & 0xFFFF) < (address & 0xFFFF) ? uintptr_t{0xFFFF} : uintptr_t{0});
    // Until the last row is reached the row number moves on. After that the number stays and the
    // copies move up one place instead: with end 25, row 24 is fetched again and holds what stood
    // at 25. Either way the row just fetched ends up at the stored row number minus 1, which
    // FindTextInCodePane relies on.
    if (row + 1 < end) {
      SetWord(kSearchListRow, row + 1);
    } else {
      std::memmove(entries, entries + 1, sizeof(uint32_t) * (kCodeRowCount - 1));
      std::memmove(marks, marks + 1, kCodeRowCount - 1);
    }
  } else {
    const ScrollBackRingType& ring = ScrollBackRing;
    int64_t n;
    if (Word(kSearchFreshStart)) {
      SetWord(kSearchFreshStart, 0);
      n = line;
    } else {
      n = static_cast<int64_t>(Word(kSearchRingLine)) + (line > g_search.remembered_line ? 1 : -1);
    }
    g_search.remembered_line = line;
    if (n < 0 || n >= static_cast<int64_t>(ring.line_count)) return kNoSuchLine;
    SetWord(kSearchRingLine, static_cast<uintptr_t>(n));
    if (ScrollBackLineText(static_cast<uint32_t>(n), text, sizeof text) < 0) return kNoSuchLine;
  }
  CopyText(buffer, size, text);
  CopyText(CommandLineBuffer, sizeof CommandLineBuffer, text);
  return result;
}

void FindTextInCodePane(uint32_t flags) {
  const bool code = CodeCursorMode != 0;
  const bool source = code && CodeViewMode == kCodeViewSource;
  const bool disassembly = code && CodeViewMode == kCodeViewDisassembly;
  if (code && !source && !disassembly) return;
  PaneSearchState& st = g_search.pane[code ? kCodeWindowPane : kConsolePane];
  // A repeat (3) goes on in the direction the window side returned for the last search.
  const bool repeat = flags == 3;
  if (repeat) flags = kSearchRepeat;
  if (flags & kSearchRepeat) flags |= st.flags;
  // Refused before the code region is selected, because a return after that point would leave the
  // wrong region current.
  if (disassembly && RefuseWhileRunning()) return;
  uint16_t previous = CurrentRegion;
  if (code) SelectCodeRegion(&previous);

  // Clears what an earlier request left, above all the found word, the fresh-start word and the
  // copy addresses.
  for (int i = 0; i < kGuiRequestBlockWords; ++i) GuiRequestBlock[i] = 0;
  SetWord(kSearchPaneKind,
          (code ? (source ? kSearchPaneSource : kSearchPaneDisassembly) : kSearchPaneConsole) +
              (repeat ? kSearchRepeatKind : 0));
  uint32_t out_flags = flags & 0xFFFF;
  if (disassembly) out_flags |= kSearchInDisassembly;
  // A new console search runs backwards from the latest output; a repeat keeps the direction
  // stored with the last hit.
  if (!code && !(flags & kSearchRepeat)) out_flags |= kSearchBackwards;
  SetWord(kSearchFlags, out_flags);
  const uint16_t first = PaneFirstRow();
  if (!code) {
    const ScrollBackRingType& ring = ScrollBackRing;
    // The old hit is a valid starting point only if the view has not scrolled and nothing was
    // written to the ring since. Otherwise the search starts at the line just above view_line, in
    // column 0.
    const bool unchanged =
        st.have_hit && ring.view_line == st.view_line && ring.write == st.write_position;
    if (!unchanged) st.hit_column = 0;
    SetWord(kSearchStartLine,
            unchanged ? st.hit_line : (ring.view_line > 0 ? ring.view_line - 1 : 0));
    SetWord(kSearchStartColumn, st.hit_column);
    SetWord(kSearchPreviousHit, unchanged ? st.hit_line + 1 : 0);
    SetWord(kSearchFreshStart, 1);
  } else if (source) {
    const uint32_t line = RowSourceLine(CodePaneView.cursor_row);
    SetWord(kSearchStartLine, line);
    const uint32_t column = CodePaneView.cursor_column + HorizontalScroll;
    // Turns the cursor's screen column into a text column. A cursor left of the text area starts
    // the search at 0.
    SetWord(kSearchStartColumn, column >= kFirstTextColumn ? column - kFirstTextColumn : 0);
    SetWord(kSearchPreviousHit, line + 1);
  } else {
    const bool unchanged = st.have_hit && CodeRowEntries[first] == st.first_entry &&
                           CodeRowMarks[first - 1] == st.first_mark &&
                           CodePaneView.cursor_row == st.cursor_row;
    if (!unchanged) st.hit_column = 0;
    SetWord(kSearchStartLine, CodePaneView.cursor_row);
    SetWord(kSearchStartColumn, st.hit_column);
    SetWord(kSearchPreviousHit, unchanged ? CodePaneView.cursor_row + 1u : 0u);
    // The fetches scroll and rewrite these copies, so the pane's own rows stay as shown until a
    // hit is found.
    std::memcpy(g_search.entry_copy, CodeRowEntries, sizeof g_search.entry_copy);
    std::memcpy(g_search.mark_copy, CodeRowMarks, sizeof g_search.mark_copy);
    SetWord(kSearchListEnd, RegionBottom);
    SetWord(kSearchListStatus, 0);
    SetWord(kSearchListRow, CodePaneView.cursor_row);
    SetWord(kSearchEntryCopy, reinterpret_cast<uintptr_t>(g_search.entry_copy));
    SetWord(kSearchMarkCopy, reinterpret_cast<uintptr_t>(g_search.mark_copy));
  }

  RaiseGuiRequest(kGuiTextSearch);

  if (Word(kSearchFound) == 1) {
    st.flags = static_cast<uint16_t>(Word(kSearchFlags) & kSearchBackwards);
    const uint32_t hit_line = Word(kSearchHitLine);
    const uint32_t hit_column = Word(kSearchHitColumn);
    // Keeps the end from lying before the start; ShowHit then has an empty range and writes
    // nothing.
    const uint32_t hit_end = std::max(Word(kSearchHitEnd), hit_column);
    st.hit_column = static_cast<uint16_t>(hit_column);
    st.have_hit = true;
    char text[kSourceLineTextSize];
    // Taken before the view is moved, since the scrolling and redrawing below may use the shared
    // buffer.
    CopyText(text, sizeof text, CommandLineBuffer);
    uint16_t row = 0;
    uint16_t column = 0;
    if (!code) {
      ScrollBackRingType& ring = ScrollBackRing;
      const uint16_t height = ConsoleHeight();
      const uint32_t page = height > 0 ? height - 1u : 0u;
      st.hit_line = hit_line;
      const bool on_show = hit_line < ring.view_line && ring.view_line - hit_line <= page;
      if (!on_show) {
        // Puts the hit about mid-page: with a page of 24, hit 50 gives view 62. A hit near the
        // start is held at a full page, so hit 3 gives 24 rather than 15, and a short ring limits
        // both.
        uint32_t view = std::max<uint32_t>(hit_line + page / 2u, 1);
        view = std::min<uint32_t>(view, ring.line_count);
        if (view <= page) view = std::min<uint32_t>(page, ring.line_count);
        ScrollBackToViewLine(view);
      }
      // Recorded after the scrolling, so that the next search finds the view unchanged.
      st.view_line = ring.view_line;
      st.write_position = ring.write;
      const ScreenRegion console =
          CurrentRegion == kRegionConsole
              ? ScreenRegion{CursorColumn, CursorRow, RegionTop, RegionBottom}
              : ScreenRegionTable[kRegionConsole];
      const uint32_t back = ring.view_line - hit_line;
      row = console.bottom > back ? static_cast<uint16_t>(console.bottom - 1 - back) : 0;
      column = ScreenColumnOf(text, hit_column, 0, 0);
      const uint16_t width =
          KeyEventRecord.CommandWindowColumns ? KeyEventRecord.CommandWindowColumns : TextColumns;
      if (row >= console.top) ShowHit(text, hit_column, hit_end, row, column, true, width);
    } else if (source) {
      const uint16_t height = static_cast<uint16_t>(PaneLastRow() - first + 1);
      const uint32_t top = hit_line > height / 2u ? hit_line - height / 2u : 1;
      char name[kSourcePathSize];
      CopyText(name, sizeof name, CurrentSourceFileName);
      HideCodeCursor();
      ShowSourceLines(name, top);
      HideCodeCursor();
      CodePaneView.cursor_row = static_cast<uint16_t>(first + (hit_line - top));
      CodePaneView.cursor_text_column = static_cast<uint16_t>(hit_column + kFirstTextColumn);
      KeepSourceColumnVisible();
      ShowCodeCursor();
      row = CodePaneView.cursor_row;
      // Worked out after KeepSourceColumnVisible, which may have changed HorizontalScroll.
      column = static_cast<uint16_t>(hit_column >= HorizontalScroll
                                         ? hit_column - HorizontalScroll + kFirstTextColumn
                                         : kFirstTextColumn);
      ShowHit(text, hit_column, hit_end, row, column, false, 0);
    } else {
      const uint32_t list_row = Word(kSearchListRow);
      uint32_t cursor = list_row > 0 ? list_row - 1 : first;
      uint8_t mark_above;
      uint32_t entry;
      if (g_search.entry_copy[first] == CodeRowEntries[first] &&
          g_search.mark_copy[first - 1] == CodeRowMarks[first - 1]) {
        // The copy still begins like the pane: the pane is refilled from its own first row.
        entry = CodeRowEntries[first];
        // Steps the first row's mark back by one to get the mark above it: 0 gives 2, 1 gives 0
        // and 2 gives 1.
        mark_above = CodeRowMarks[first] == 0 ? 2 : static_cast<uint8_t>(CodeRowMarks[first] - 1);
      } else {
        // The copy has scrolled, so the pane is refilled from it, half a region down if the hit
        // lies that low. With region 1 to 25, h is 12: a hit in copy row 23 starts the pane at
        // copy row 13 and puts the cursor on row 11.
        const uint16_t h = static_cast<uint16_t>((RegionBottom - RegionTop) / 2);
        uint32_t start_row = RegionTop;
        if (h >= RegionTop && h <= cursor) {
          start_row = RegionTop + h;
          cursor -= h;
        }
        mark_above = g_search.mark_copy[start_row - 1];
        entry = g_search.entry_copy[start_row];
      }
      CodeViewAddress = entry;
      ShowDisassembly(mark_above);
      CodePaneView.cursor_row =
          static_cast<uint16_t>(std::clamp<uint32_t>(cursor, first, PaneLastRow()));
      // Read back from the refilled pane, not from the copy, because the next search compares them
      // with the pane.
      st.first_entry = CodeRowEntries[first];
      st.first_mark = CodeRowMarks[first - 1];
      st.cursor_row = CodePaneView.cursor_row;
      row = CodePaneView.cursor_row;
      column = ScreenColumnOf(text, hit_column, 0, kDisassemblyTabOrigin);
      const uint16_t width =
          KeyEventRecord.CodeWindowColumns ? KeyEventRecord.CodeWindowColumns : TextColumns;
      ShowHit(text, hit_column, hit_end, row, column, true, width);
    }
  }
  // Drops pending input whether or not there was a hit.
  std::memset(PendingInputBuffer, 0, sizeof PendingInputBuffer);
  if (code) RestoreRegion(previous);
}
