// The word selection of the code pane: what the cursor stands on, taken as a C expression
// (identifiers joined by '.', '->' and one constant index), a parenthesised or bracketed text,
// or chosen by the user with the cursor keys; and the instruction text of a disassembly row.
#include "symbols/codepane/word_selection.h"

#include <algorithm>
#include <cstring>

#include "engine/coroutine.h"
#include "engine/key_input.h"
#include "engine/messages.h"
#include "engine/screen.h"
#include "engine/settings/shared_buffers.h"
#include "symbols/codepane/code_pane.h"
#include "symbols/ins_command.h"
#include "symbols/source/source_files.h"
#include "symbols/watch_list.h"
#include "target/disasm/disasm_listing.h"

namespace {

constexpr uint16_t kSelectionInputMode = 40;
constexpr uint8_t kAttrSelected = 96;
// The display offset from which GetCursorInstructionText appends the operands; below it only the
// first word is taken.
constexpr uint16_t kMnemonicColumn = 20;
constexpr size_t kSelectionTextSize = 1024;

// The last selection (kept for the inspector and the watch list).
struct WordSelectionState {
  // Written when a selection is taken automatically, copied out, inspected or added to the
  // watches. Binding to a function key, Esc and a failed attempt leave the earlier text in place.
  char last[kSelectionTextSize] = {};
};
WordSelectionState g_selection;

bool IsDigitOrHex(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F') || c == 'x' ||
         c == 'X';
}

// An index between text[open] '[' and text[close] ']': an optionally signed decimal number or
// "0x" number (nested brackets of the same kind allowed).
bool ConstantIndex(const char* text, size_t open, size_t close) {
  // The test goes character by character: "[12]", "[-3]" and "[0x1F]" pass, "[i]" fails. Empty
  // brackets or a lone sign also fail, because nothing is left before the closing bracket.
  size_t i = open + 1;
  if (i < close && (text[i] == '+' || text[i] == '-')) ++i;
  if (i >= close) return false;
  for (; i < close; ++i) {
    char c = text[i];
    if (!IsDigitOrHex(c) && c != '[' && c != ']' && c != '+' && c != '-') return false;
  }
  return true;
}

// The matching bracket of text[at] searching right (for an opening) or left (for a closing);
// -1 when the brackets do not balance.
long Matching(const char* text, size_t length, size_t at, char open, char close) {
  int depth = 0;
  if (text[at] == open) {
    for (size_t i = at; i < length; ++i) {
      if (text[i] == open) ++depth;
      // The scan begins on the bracket itself, so depth is 1 after the first step and returns to 0
      // exactly at its partner.
      if (text[i] == close && --depth == 0) return static_cast<long>(i);
    }
  } else {
    // Starting at + 1 with the decrement in the condition visits text[at] first and text[0] last,
    // without the unsigned index wrapping below zero.
    for (size_t i = at + 1; i-- > 0;) {
      if (text[i] == close) ++depth;
      if (text[i] == open && --depth == 0) return static_cast<long>(i);
    }
  }
  return -1;
}

// Copies [start, end), cut to size - 1 characters and terminated. For an empty range it returns 0
// and leaves the output untouched, so callers must have emptied it themselves.
int Take(const char* text, size_t start, size_t end, char* output, size_t size) {
  if (end <= start || size == 0) return 0;
  size_t n = std::min(end - start, size - 1);
  std::memcpy(output, text + start, n);
  output[n] = '\0';
  return 1;
}

// The C expression around text[i]: left over identifiers, '.', '->' and one index group, then
// right over the identifier (to the index's closing bracket when the cursor is inside it).
int ExpressionAround(const char* text, size_t length, size_t i, char* output, size_t size) {
  size_t start = i;
  bool inside = false;
  long inside_open = -1;
  int groups = 0;
  // Starting on a bracket uses up the one index group allowed. The walk then begins at the opening
  // bracket, so the name before it is still collected.
  if (text[i] == '[' || text[i] == ']') {
    long open = text[i] == '[' ? static_cast<long>(i) : Matching(text, length, i, '[', ']');
    if (open < 0) return 0;
    inside = true;
    inside_open = open;
    groups = 1;
    start = static_cast<size_t>(open);
  }
  // Each pass takes one piece to the left until nothing joins on. With the cursor on the b of
  // "p->a[3].b", start goes from 8 to 7 over '.', to 4 over "[3]", to 3 over a, to 1 over "->" and
  // to 0 over p, which gives the whole text.
  for (;;) {
    while (start > 0 && IsIdentifierChar(static_cast<unsigned char>(text[start - 1]))) --start;
    // Reaching '[' from its right means the cursor stands in the index. For "a[12]" with the
    // cursor on the 1, the group is remembered here, the walk goes on to a, and the end is later
    // set behind the ']'.
    if (start > 0 && text[start - 1] == '[' && !inside) {
      inside = true;
      inside_open = static_cast<long>(start - 1);
      if (++groups > 1) return 0;
      --start;
      continue;
    }
    if (start > 0 && text[start - 1] == '.') {
      --start;
      continue;
    }
    if (start > 1 && text[start - 2] == '-' && text[start - 1] == '>') {
      start -= 2;
      continue;
    }
    if (start > 0 && text[start - 1] == ']') {
      long open = Matching(text, length, start - 1, '[', ']');
      if (open < 0 || !ConstantIndex(text, static_cast<size_t>(open), start - 1)) return 0;
      // A second index group refuses the whole selection: in "a[1][2]" with the cursor on the 2,
      // the group around the cursor is the first and "[1]" the second.
      if (++groups > 1) return 0;
      start = static_cast<size_t>(open);
      continue;
    }
    break;
  }
  while (start < i && !IsIdentifierChar(static_cast<unsigned char>(text[start]))) ++start;
  // The right side grows from the cursor over identifier characters only, so on the p of "p->a"
  // just "p" is taken.
  size_t end = i;
  while (end < length && IsIdentifierChar(static_cast<unsigned char>(text[end]))) ++end;
  if (inside) {
    long close = Matching(text, length, static_cast<size_t>(inside_open), '[', ']');
    if (close < 0 || static_cast<size_t>(close) < i) return 0;
    if (!ConstantIndex(text, static_cast<size_t>(inside_open), static_cast<size_t>(close)))
      return 0;
    end = static_cast<size_t>(close) + 1;
  }
  return Take(text, start, end, output, size);
}

// The selection's cells on the cursor row, shown in reverse or put back.
struct SelectionCells {
  uint16_t row;
  uint16_t column;
  uint8_t saved[kScreenBufferColumns];
};

// Repaints all `length` cells from the saved attributes every time, so a shrinking selection
// restores the cells it gives up, and shown = 0 puts everything back.
void ShowSelection(const SelectionCells& cells, size_t shown, size_t length) {
  for (size_t k = 0; k < length && cells.column + k < kScreenBufferColumns; ++k) {
    const uint16_t c = static_cast<uint16_t>(cells.column + k);
    uint8_t attribute = cells.saved[k];
    // A cell that already had the selected attribute is drawn normal, so that the selection still
    // stands out on it.
    if (k < shown) attribute = attribute == kAttrSelected ? kAttrNormal : kAttrSelected;
    SetScreenAttributeAt(c, cells.row, attribute);
    MarkCellDirty(c, cells.row);
  }
}

int InteractiveSelection(const char* text, size_t i, char* output, size_t size) {
  output[0] = '\0';
  const size_t length = std::strlen(text);
  const uint16_t saved_mode = KeyInputMode;
  const uint16_t saved_columns = TextColumns;
  KeyInputMode = kSelectionInputMode;
  PostInputModeStatus();
  SelectionCells cells{};
  cells.row = CodePaneView.cursor_row;
  cells.column = CodePaneView.cursor_column;
  // Bounds every access to cells.saved, which has one entry per screen column; it is 0 when the
  // cursor column lies beyond the buffer.
  const size_t room = kScreenBufferColumns - std::min<size_t>(cells.column, kScreenBufferColumns);
  for (size_t k = 0; k < room; ++k)
    cells.saved[k] = ScreenAttributeAt(static_cast<uint16_t>(cells.column + k), cells.row);
  const size_t last_column = TextColumns > cells.column ? TextColumns - cells.column : 0;
  // The selection can pass neither the end of the line, nor the pane's text columns, nor the saved
  // cells. With the cursor behind the text the limit is 0 and n stays 0.
  const size_t limit = std::min({length > i ? length - i : 0, last_column, room});
  size_t n = limit > 0 ? 1 : 0;
  char selected[kSelectionTextSize];
  bool copied = false;
  for (bool done = false; !done;) {
    ShowSelection(cells, n, limit);
    Take(text, i, i + n, selected, sizeof selected);
    // Take writes nothing for an empty range, and `selected` starts uninitialised.
    if (n == 0) selected[0] = '\0';
    uint8_t c = 0;
    const int key = ReadNavigationKey(&c);
    if (key == 6 && n > 1) --n;      // cursor left
    if (key == 7 && n < limit) ++n;  // cursor right
    // F6 to F9 stand in for the letters I, W, V and G and run through the switch below. F1 to F5
    // and F10 bind the selected text to that key and end the loop, with the output left empty.
    if (key >= 11 && key <= 20) {
      const int f = key - 11;  // F1 = 0
      if (f == 5) c = 'I';
      if (f == 6) c = 'W';
      if (f == 7) c = 'V';
      if (f == 8) c = 'G';
      if (f <= 4 || f == 9) {
        SetFunctionKeyText(f, selected);
        done = true;
        continue;
      }
    }
    if (key != 0 && c == 0) continue;
    if (c >= 'a' && c <= 'z') c = static_cast<uint8_t>(c - 'a' + 'A');
    switch (c) {
      case kReturn:
      case 7:  // Ctrl+G
      case 'G':
        CopyText(output, size, selected);
        CopyText(g_selection.last, sizeof g_selection.last, selected);
        copied = true;
        done = true;
        break;
      case kTab:
      case 'I':
      case 22:  // Ctrl+V
      case 'V': {
        CopyText(TextExchangeBuffer, sizeof TextExchangeBuffer, selected);
        // Cleared before the call so that only this inspection's error counts, and again
        // afterwards so that it does not outlast the attempt. On failure the loop goes on and the
        // user can change the selection.
        CommandError = 0;
        const bool print_line = c == 22 || c == 'V';
        if (InspectSelection(TextExchangeBuffer, print_line) == 0 && !CommandError) {
          CopyText(g_selection.last, sizeof g_selection.last, selected);
          done = true;
        }
        CommandError = 0;
        break;
      }
      case 23:  // Ctrl+W
      case 'W':
        if (AddWatchText(selected) == 0) {
          CopyText(g_selection.last, sizeof g_selection.last, selected);
          done = true;
        } else {
          PostStatusMessage(kStatusCannotWatch, kStatusKindText);
        }
        break;
      case kEsc: done = true; break;
      default: break;
    }
  }
  if (!copied) output[0] = '\0';
  ShowSelection(cells, 0, limit);
  KeyInputMode = saved_mode;
  PostInputModeStatus();
  if (TextColumns != saved_columns) DrawPaneSeparator();
  return 1;
}

}  // namespace

bool IsIdentifierChar(int c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

int SelectExpressionInText(const char* text, size_t i, int mode, char* output, size_t size) {
  if (size == 0) return 0;
  output[0] = '\0';
  const size_t length = std::strlen(text);
  if (i >= length) return 0;
  const char c = text[i];
  // In automatic mode a bracket belongs to the expression, so on the '[' of "a[3]" the result is
  // "a[3]". In the inside mode it falls through to the bracket case below and gives "3".
  if (IsIdentifierChar(static_cast<unsigned char>(c)) ||
      (mode == kSelectAutomatic && (c == '[' || c == ']'))) {
    return ExpressionAround(text, length, i, output, size);
  }
  if (c == '(' || c == ')') {
    long other = Matching(text, length, i, '(', ')');
    if (other < 0) return 0;
    size_t a = std::min<size_t>(i, static_cast<size_t>(other));
    size_t b = std::max<size_t>(i, static_cast<size_t>(other));
    // Parentheses are kept in the result, "(a+b)", while the bracket case drops its brackets;
    // there "[]" leaves an empty range and returns 0.
    return Take(text, a, b + 1, output, size);
  }
  if (c == '[' || c == ']') {
    long other = Matching(text, length, i, '[', ']');
    if (other < 0) return 0;
    size_t a = std::min<size_t>(i, static_cast<size_t>(other));
    size_t b = std::max<size_t>(i, static_cast<size_t>(other));
    return Take(text, a + 1, b, output, size);
  }
  return 0;
}

int SelectExpressionAtCursor(char* output, size_t size, int mode) {
  if (size == 0) return 0;
  output[0] = '\0';
  const SourceRingSlot* slot = GetRingSourceLine(RowSourceLine(CodePaneView.cursor_row));
  if (!slot) return 0;
  // A cursor left of the text area counts as standing on the first character; the subtraction
  // would otherwise wrap.
  const size_t index = CodePaneView.cursor_text_column >= kFirstTextColumn
                           ? CodePaneView.cursor_text_column - kFirstTextColumn
                           : 0;
  if (mode == kSelectInteractive) return InteractiveSelection(slot->text, index, output, size);
  int taken = SelectExpressionInText(slot->text, index, mode, output, size);
  if (taken) CopyText(g_selection.last, sizeof g_selection.last, output);
  return taken;
}

int GetCursorInstructionText(char* output, size_t size) {
  if (size == 0) return 0;
  output[0] = '\0';
  const uint16_t row = CodePaneView.cursor_row;
  // The row bound must be tested before CodeRowMarks is indexed with it.
  if (CodeViewMode != kCodeViewDisassembly || row >= kCodeRowCount ||
      CodeRowMarks[row] != kRowInstruction) {
    RingBell();
    return 0;
  }
  const uint32_t saved_address = CodeViewAddress;
  // FormatDisassemblyLine is given no address, so the view address is set to the row's entry for
  // the call and restored straight after, before any return.
  CodeViewAddress = CodeRowEntries[row];
  char line[kDisassemblyLineSize];
  FormatDisassemblyLine(true, line, sizeof line);
  CodeViewAddress = saved_address;
  // The length test keeps the comparison at column 21 inside the line.
  if (std::strlen(line) > 21 && std::strncmp(line + 21, "???", 3) == 0) {
    RingBell();
    return 0;
  }
  const uint16_t offset = CodePaneView.DisassemblyDisplayOffset;
  const char* p = line + std::min<size_t>(offset, std::strlen(line));
  while (*p == ' ') ++p;
  size_t n = 0;
  while (*p && *p != ' ' && *p != '\t' && n + 1 < size) output[n++] = *p++;
  // Operands follow one space, with their blanks removed and the text from ';' on dropped: "MOV
  // R1, R2 ; x" becomes "MOV R1,R2".
  if (offset >= kMnemonicColumn && *p) {
    if (n + 1 < size) output[n++] = ' ';
    bool escaped = false;
    for (; *p && *p != ';'; ++p) {
      const uint8_t c = static_cast<uint8_t>(*p);
      // Everything from an escape byte up to and including the reset byte is left out of the text.
      if (c == kEscapeByte) escaped = true;
      if (escaped) {
        if (c == kResetByte) escaped = false;
        continue;
      }
      if (c == ' ' || c == '\t') continue;
      if (n + 1 < size) output[n++] = static_cast<char>(c);
    }
  }
  output[n] = '\0';
  return n > 0 ? 1 : 0;
}

void RemoveLeadingChars(char* text, size_t n) {
  const size_t length = std::strlen(text);
  if (n >= length) {
    text[0] = '\0';
    return;
  }
  // The extra 1 moves the terminator along; the ranges may overlap, hence memmove.
  std::memmove(text, text + n, length - n + 1);
}

void InsertLeadingText(char* text, size_t size, const char* prefix) {
  if (size == 0) return;
  const size_t p = std::strlen(prefix);
  const size_t t = std::strlen(text);
  // The prefix has priority over the text. With size 10, "xyz12" before "abcdef" keeps 9 - 5 = 4
  // characters and gives "xyz12abcd"; a prefix that fills the buffer keeps none.
  const size_t kept = std::min(t, size - 1 > p ? size - 1 - p : 0);
  const size_t lead = std::min(p, size - 1);
  // The text must move before the prefix is written, or its first characters would be overwritten.
  std::memmove(text + lead, text, kept);
  std::memcpy(text, prefix, lead);
  text[lead + kept] = '\0';
}

// Points into the module's own state, so the contents change with the next selection or reset.
const char* LastSelectionText() { return g_selection.last; }

// In any other view mode it returns false without touching the output.
bool TextAtCursor(char* output, size_t size) {
  if (CodeViewMode == kCodeViewSource)
    return SelectExpressionAtCursor(output, size, kSelectAutomatic) != 0;
  if (CodeViewMode == kCodeViewDisassembly) return GetCursorInstructionText(output, size) != 0;
  return false;
}

void ResetWordSelection() { g_selection = WordSelectionState{}; }
