// The command-line editor: the edit loop, its editor commands, history recall and the list
// dialogs of the window side.
#include "engine/shell/line_editor.h"

#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "engine/code_pane_services.h"
#include "engine/console_output.h"
#include "engine/coroutine.h"
#include "engine/gui_request.h"
#include "engine/shell/history.h"
#include "engine/shell/keys.h"
#include "engine/messages.h"
#include "engine/screen.h"
#include "engine/scrollback.h"
#include "engine/settings/settings.h"
#include "engine/settings/shared_buffers.h"
#include "engine/shell_services.h"
#include "engine/subsystem_hooks.h"
#include "target/run/run_control.h"

uint16_t LineEndFlag = 0;

namespace {

constexpr uint8_t kNormalAndRedraw = 255;
constexpr int kLineSize = kMaxCommandLineLength + 1;
// The symbol walk of the completion dialog stops here even if the symbol side never says "no
// more".
constexpr int kMaxDialogEntries = 65535;

using RingMark = decltype(ScrollBackMark());

// The state of the line being edited. Only one line is edited at a time; a nested edit (a
// command run from a key function that asks for a line) saves and restores it.
struct EditorState {
  bool active;
  char line[kLineSize];
  int cursor;
  int end;
  int max_length;
  bool insert;
  bool recall;  // the next recall continues from the browse position
  char recall_prefix[kLineSize];
  uint16_t start_column;
  uint16_t start_row;
  RingMark ring_mark;
  uint16_t drawn_end_column;  // where the last redraw's text ended
  bool redraw;
  uint8_t pending_lead;  // a Shift-JIS lead byte waiting for its trail byte
};
EditorState g_ed = {};

char g_dialog_line[kDialogLineSize];

bool IsLead(uint8_t c) { return JapaneseMessages != 0 && (CharClassTable[c] & kClassLead); }
bool IsTrail(uint8_t c) { return (CharClassTable[c] & kClassTrail) != 0; }

// Bytes of the character at `pos` (2 for a double-byte character).
int CharLength(int pos) {
  if (pos >= g_ed.end) return 0;
  if (IsLead(static_cast<uint8_t>(g_ed.line[pos])) && pos + 1 < g_ed.end) return 2;
  return 1;
}

// Start of the character before `pos`, walking from the line start so that a trail byte is
// never taken for a character of its own.
int CharStartBefore(int pos) {
  int p = 0;
  int last = 0;
  while (p < pos) {
    last = p;
    int n = CharLength(p);
    p += n ? n : 1;
  }
  return last;
}

void EchoByte(uint8_t c) {
  ScrollBackPutChar(c);
  ScreenPutChar(c);
}

void EchoText(int from, int to) {
  for (int i = from; i < to; ++i) {
    uint8_t c = static_cast<uint8_t>(g_ed.line[i]);
    if (c == kTab) {
      do {
        EchoByte(' ');
      } while (CursorColumn % 8 != 0);
    } else {
      EchoByte(c);
    }
  }
}

void Redraw() {
  SetConsoleCursor(g_ed.start_column, g_ed.start_row);
  ScrollBackRewind(g_ed.ring_mark);
  EchoText(0, g_ed.cursor);
  uint16_t cursor_column = CursorColumn;
  EchoText(g_ed.cursor, g_ed.end);
  uint16_t end_column = CursorColumn;
  while (CursorColumn < g_ed.drawn_end_column && CursorColumn < ScreenColumns) EchoByte(' ');
  g_ed.drawn_end_column = end_column;
  SetConsoleCursor(cursor_column, g_ed.start_row);
  g_ed.redraw = false;
}

void SetLine(const char* text) {
  CopyText(g_ed.line, sizeof g_ed.line, text);
  g_ed.end = static_cast<int>(strnlen(g_ed.line, g_ed.max_length));
  g_ed.line[g_ed.end] = '\0';
  g_ed.cursor = g_ed.end;
  g_ed.redraw = true;
}

void Edited() {
  g_ed.recall = false;
  g_ed.redraw = true;
}

void RemoveAt(int pos, int n) {
  if (n <= 0 || pos + n > g_ed.end) return;
  std::memmove(g_ed.line + pos, g_ed.line + pos + n, static_cast<size_t>(g_ed.end - pos - n));
  g_ed.end -= n;
  g_ed.line[g_ed.end] = '\0';
  Edited();
}

// Puts one character (1 or 2 bytes) at the cursor: inserted, or over the character there.
// False when it does not fit.
bool PutCharacter(const uint8_t* bytes, int n) {
  int replaced = (!g_ed.insert && g_ed.cursor < g_ed.end) ? CharLength(g_ed.cursor) : 0;
  if (g_ed.end - replaced + n > g_ed.max_length) return false;
  if (replaced) RemoveAt(g_ed.cursor, replaced);
  std::memmove(g_ed.line + g_ed.cursor + n, g_ed.line + g_ed.cursor,
               static_cast<size_t>(g_ed.end - g_ed.cursor));
  std::memcpy(g_ed.line + g_ed.cursor, bytes, static_cast<size_t>(n));
  g_ed.end += n;
  g_ed.cursor += n;
  g_ed.line[g_ed.end] = '\0';
  Edited();
  return true;
}

// At the line end: appends from the previous (newest) line, starting at the current length:
// one character, or the whole rest.
void AppendFromPreviousLine(bool whole_rest) {
  if (g_ed.cursor != g_ed.end) return;
  char previous[kLineSize];
  if (!NewestHistoryLine(previous, sizeof previous)) return;
  int length = static_cast<int>(std::strlen(previous));
  int from = g_ed.end;
  if (from >= length) return;
  int count = whole_rest ? length - from : 1;
  if (!whole_rest && IsLead(static_cast<uint8_t>(previous[from])) && from + 1 < length) count = 2;
  if (g_ed.end + count > g_ed.max_length) count = g_ed.max_length - g_ed.end;
  if (count <= 0) return;
  std::memcpy(g_ed.line + g_ed.end, previous + from, static_cast<size_t>(count));
  g_ed.end += count;
  g_ed.cursor = g_ed.end;
  g_ed.line[g_ed.end] = '\0';
  Edited();
}

void Recall(int direction) {
  if (!g_ed.recall) {
    CopyText(g_ed.recall_prefix, sizeof g_ed.recall_prefix, g_ed.line);
    RewindHistoryBrowse();
    g_ed.recall = true;
  }
  bool moved = !HistoryBrowseAtNewest();
  char found[kLineSize];
  int ok = HistorySearch(g_ed.recall_prefix, found, sizeof found, direction);
  if (!ok && moved) {
    RewindHistoryBrowse();
    ok = HistorySearch(g_ed.recall_prefix, found, sizeof found, direction);
  }
  if (ok) SetLine(found);
}

bool IsWordCharacter(uint8_t c) {
  return std::isalnum(c) || c == '_' || c == '$' || c == '?' || c == '*';
}

// Start of the word before the cursor for the symbol completion: identifier characters, "::",
// '?' and '*'. Equal to the cursor when there is none.
int CompletionWordStart() {
  int p = g_ed.cursor;
  while (p > 0) {
    uint8_t c = static_cast<uint8_t>(g_ed.line[p - 1]);
    if (IsWordCharacter(c) && !(p >= 2 && IsLead(static_cast<uint8_t>(g_ed.line[p - 2])))) {
      --p;
    } else if (c == ':' && p >= 2 && g_ed.line[p - 2] == ':') {
      p -= 2;
    } else {
      break;
    }
  }
  return p;
}

// Walks the entries of a list dialog: history lines beginning with `prefix` from the oldest to
// the newest, so that the dialog's last entry, the one it selects, is the newest line; or symbol
// names matching it. Each call gives the next entry; false at the end.
struct DialogWalk {
  bool history;
  const char* prefix;
  int taken = 0;
  std::vector<std::string> lines;  // the history's matches, newest first, taken from the back
  void Start() {
    taken = 0;
    if (history) {
      // The recall runs from the newest line towards the oldest: the matches are gathered that
      // way and handed out in reverse.
      lines.clear();
      RewindHistoryBrowse();
      char line[kDialogLineSize];
      while (static_cast<int>(lines.size()) < kMaxDialogEntries &&
             HistorySearch(prefix, line, sizeof line, kHistoryOlder))
        lines.emplace_back(line);
    } else {
      SymbolBrowseIndex = kSymbolBrowseStart;
    }
  }
  bool Next(char* out, size_t size) {
    if (taken >= kMaxDialogEntries) return false;
    if (history) {
      if (lines.empty()) return false;
      CopyText(out, size, lines.back().c_str());
      lines.pop_back();
    } else if (!HistorySearch(prefix, out, size, kHistorySymbols | kHistoryNewer)) {
      return false;
    }
    ++taken;
    return true;
  }
};

// The list dialog: the matching entries are counted, the window side is asked for the dialog
// and then handed the entries one per yield; at the end argument 2 tells whether the line
// buffer holds the chosen entry. Returns true with the choice in g_dialog_line.
bool RunListDialog(bool history, const char* prefix) {
  DialogWalk walk{history, prefix, 0, {}};
  char entry[kDialogLineSize];
  int count = 0;
  walk.Start();
  while (walk.Next(entry, sizeof entry)) ++count;
  if (count == 0) {
    PostStatusMessage(kStatusTextNotFound, kStatusKindText);
    return false;
  }
  HideCellCursor();
  SetEngineCaret(CursorColumn, CursorRow);
  g_dialog_line[0] = '\0';
  GuiRequestBlock[0] = history ? 1 : 0;
  GuiRequestBlock[1] = static_cast<uintptr_t>(count);
  GuiRequestBlock[2] = reinterpret_cast<uintptr_t>(g_dialog_line);
  RaiseGuiRequest(kGuiListDialog);
  walk.Start();
  while (walk.Next(g_dialog_line, sizeof g_dialog_line)) YieldToGui();
  g_dialog_line[kDialogLineSize - 1] = '\0';
  return GuiRequestBlock[2] != 0;
}

void HistoryDialog() {
  char prefix[kLineSize];
  CopyText(prefix, sizeof prefix, g_ed.line);
  // The whole line is kept for a cancelled dialog.
  if (RunListDialog(true, prefix)) {
    SetLine(g_dialog_line);
  } else {
    SetLine(prefix);
  }
  Edited();
}

void SymbolDialog() {
  int word_start = CompletionWordStart();
  if (word_start == g_ed.cursor) {
    PostStatusMessage(kStatusTextNotFound, kStatusKindText);
    return;
  }
  char pattern[kLineSize + 2];
  size_t n = 0;
  if (g_ed.line[word_start] == ':' && g_ed.line[word_start + 1] == ':') pattern[n++] = '*';
  for (int i = word_start; i < g_ed.cursor; ++i) pattern[n++] = g_ed.line[i];
  pattern[n++] = '*';
  pattern[n] = '\0';
  char saved[kLineSize];
  CopyText(saved, sizeof saved, g_ed.line);
  int saved_cursor = g_ed.cursor;
  if (!RunListDialog(false, pattern)) {
    SetLine(saved);
    g_ed.cursor = saved_cursor;
    g_ed.redraw = true;
    return;
  }
  // The chosen name takes the place of the word before the cursor.
  char rebuilt[kLineSize];
  size_t length = 0;
  auto append = [&](const char* text, size_t count) {
    for (size_t i = 0; i < count && text[i] && length < static_cast<size_t>(g_ed.max_length); ++i)
      rebuilt[length++] = text[i];
  };
  append(saved, static_cast<size_t>(word_start));
  append(g_dialog_line, sizeof g_dialog_line);
  size_t cursor = length;
  append(saved + saved_cursor, sizeof saved);
  rebuilt[length] = '\0';
  SetLine(rebuilt);
  g_ed.cursor = static_cast<int>(cursor);
  Edited();
}

void EditorCommand(uint8_t letter) {
  switch (letter) {
    case 'u': Recall(kHistoryOlder); break;
    case 'n': Recall(kHistoryNewer); break;
    case 'r':
      if (g_ed.cursor == g_ed.end) {
        AppendFromPreviousLine(false);
      } else {
        g_ed.cursor += CharLength(g_ed.cursor);
        g_ed.redraw = true;
      }
      break;
    case 'l':
      if (g_ed.cursor > 0) {
        g_ed.cursor = CharStartBefore(g_ed.cursor);
        g_ed.redraw = true;
      }
      break;
    case 'i': g_ed.insert = !g_ed.insert; break;
    case 'f':
      if (g_ed.cursor == g_ed.end) {
        AppendFromPreviousLine(true);
      } else {
        g_ed.cursor = g_ed.end;
        g_ed.redraw = true;
      }
      break;
    case 'a':
      g_ed.cursor = 0;
      g_ed.redraw = true;
      break;
    case 'd': RemoveAt(g_ed.cursor, CharLength(g_ed.cursor)); break;
    case '1': AppendFromPreviousLine(false); break;
    case 'c': AppendFromPreviousLine(true); break;
    case 'C':
      SetLine("");
      Edited();
      break;
    case 'A':
      SetLine("");
      Edited();
      ResetHistory();
      break;
    case 'h': HistoryDialog(); break;
    case 'H': SymbolDialog(); break;
    default: break;
  }
}

// Enter: the two history forms put a line into the editor; anything else ends the line. A
// recall that finds nothing beeps, says so on the status line and leaves the line empty: the
// text must not stay, or every later line (piped input, a '<' file, a replay) would be appended
// to it and never run.
bool HandleReturn() {
  if (g_ed.end >= 2 && g_ed.line[0] == '!') {
    char found[kLineSize];
    int ok = 0;
    if (g_ed.line[1] == '!') {
      ok = NewestHistoryLine(found, sizeof found);
    } else if (static_cast<uint8_t>(g_ed.line[1]) > ' ') {
      RewindHistoryBrowse();
      ok = HistorySearch(g_ed.line + 1, found, sizeof found, kHistoryOlder);
    } else {
      return true;
    }
    if (ok) {
      SetLine(found);
    } else {
      PostStatusMessage(kStatusTextNotFound, kStatusKindText);
      SetLine("");
    }
    Edited();
    return false;
  }
  return true;
}

void StartLine(int max_length) {
  g_ed.active = true;
  g_ed.line[0] = '\0';
  g_ed.cursor = 0;
  g_ed.end = 0;
  g_ed.max_length = max_length < 1                       ? 1
                    : max_length > kMaxCommandLineLength ? kMaxCommandLineLength
                                                         : max_length;
  g_ed.insert = true;
  g_ed.recall = false;
  g_ed.recall_prefix[0] = '\0';
  g_ed.start_column = CursorColumn;
  g_ed.start_row = CursorRow;
  g_ed.ring_mark = ScrollBackMark();
  g_ed.drawn_end_column = CursorColumn;
  g_ed.redraw = false;
  g_ed.pending_lead = 0;
}

int AcceptLine(char* buffer) {
  std::memcpy(buffer, g_ed.line, static_cast<size_t>(g_ed.end) + 1);
  AddHistory(g_ed.line);
  SetConsoleCursor(g_ed.start_column, g_ed.start_row);
  ScrollBackRewind(g_ed.ring_mark);
  g_ed.active = false;
  return 1;
}

}  // namespace

int RunLineEditor(char* buffer, int max_length) {
  if (!g_ed.active) StartLine(max_length);
  if (g_ed.redraw) Redraw();
  LineEndFlag = g_ed.cursor == g_ed.end ? 1 : 0;
  uint8_t c = WaitInputKey();
  if (g_ed.pending_lead) {
    uint8_t lead = g_ed.pending_lead;
    g_ed.pending_lead = 0;
    if (IsTrail(c)) {
      // A double-byte character that no longer fits is refused; the line stays open.
      uint8_t pair[2] = {lead, c};
      if (!PutCharacter(pair, 2)) RingBell();
      return g_ed.end >= g_ed.max_length ? AcceptLine(buffer) : 0;
    }
    // A lead byte without its trail byte is dropped; the key counts on its own.
  }
  if (c == kBackspace) {
    if (g_ed.cursor > 0) {
      int start = CharStartBefore(g_ed.cursor);
      int n = g_ed.cursor - start;
      g_ed.cursor = start;
      RemoveAt(start, n);
    }
    return 0;
  }
  if (c == kReturn) return HandleReturn() ? AcceptLine(buffer) : 0;
  if (c == kEsc) {
    if (EngineKeyEvent.escape_letter) EditorCommand(EngineKeyEvent.escape_letter);
    return 0;
  }
  if (c == kNormalAndRedraw) {
    TextAttribute = kAttrNormal;
    g_ed.redraw = true;
    return 0;
  }
  if (c >= 32 || c == kTab) {
    if (IsLead(c)) {
      g_ed.pending_lead = c;
      return 0;
    }
    // A full line is accepted as if Enter had been pressed.
    if (!PutCharacter(&c, 1) || g_ed.end >= g_ed.max_length) return AcceptLine(buffer);
  }
  return 0;
}

void EditCommandLine(char* buffer) {
  // A line asked for while another one is being edited keeps the outer line's state.
  struct Scope {
    EditorState saved;
    bool nested;
    uint16_t saved_active;
    Scope() : saved(g_ed), nested(g_ed.active), saved_active(LineEditActive) {
      g_ed.active = false;
      LineEditActive = 1;
    }
    ~Scope() {
      LineEditActive = nested ? saved_active : 0;
      if (nested) g_ed = saved;
    }
  };
  {
    Scope scope;
    while (!RunLineEditor(buffer, kMaxCommandLineLength)) {
    }
    // The block cursor goes first, so that the final line is printed over plain cells.
    HideCellCursor();
    ConsolePutString(buffer);
  }
  HideCellCursor();
}

void SetLineEditorCursor() {
  if (CodeCursorMode) {
    uint16_t column;
    uint16_t row;
    if (CodePane.CodeCursorCaret(&column, &row)) {
      SetEngineCaret(column, row);
    } else {
      HideEngineCaret();
    }
    return;
  }
  bool at_end = !g_ed.active || g_ed.cursor >= g_ed.end;
  if ((EngineKeyEvent.shift & kShiftBit) || !at_end) {
    ShowCellCursor(CursorColumn, CursorRow);
    HideEngineCaret();
    return;
  }
  HideCellCursor();
  SetEngineCaret(CursorColumn, CursorRow);
}

void HideEngineCaret() { EngineCaret = {0xFFFF, 0xFFFF}; }

void ClearEditorLine() {
  if (!g_ed.active) return;
  SetLine("");
  Edited();
  HideCellCursor();
  Redraw();
}

void ResumeEditorLineAfterRun() {
  if (!g_ed.active) return;
  if (CurrentRegion == kRegionConsole && CursorColumn == g_ed.start_column &&
      CursorRow == g_ed.start_row) {
    return;
  }
  SelectConsoleRegion();
  if (LastOutputChar != '\n') ConsolePutChar('\n');
  ConsolePutChar(static_cast<uint8_t>(PromptChar));
  g_ed.start_column = CursorColumn;
  g_ed.start_row = CursorRow;
  g_ed.ring_mark = ScrollBackMark();
  g_ed.drawn_end_column = CursorColumn;
  g_ed.redraw = true;
}

void FollowEditorLineToConsoleCursor() {
  if (!g_ed.active) return;
  const ScreenRegion& console = ScreenRegionTable[kRegionConsole];
  const bool current = CurrentRegion == kRegionConsole;
  const uint16_t row = current ? CursorRow : console.cursor_row;
  const uint16_t column = current ? CursorColumn : console.cursor_column;
  const bool caret_on_line = EngineCaret.column != 0xFFFF && EngineCaret.row == g_ed.start_row;
  g_ed.start_row = row;
  if (caret_on_line) EngineCaret = {column, row};
}

void RestartEditorLineAtCursor() {
  if (!g_ed.active) return;
  g_ed.start_column = CursorColumn;
  g_ed.start_row = CursorRow;
  g_ed.ring_mark = ScrollBackMark();
  g_ed.drawn_end_column = CursorColumn;
  Redraw();
}

void InstallLineEditor() {
  Shell.EditCommandLine = EditCommandLine;
  Shell.RestartEditorLineAtCursor = RestartEditorLineAtCursor;
  Shell.FollowEditorLineToConsoleCursor = FollowEditorLineToConsoleCursor;
}

void ResetLineEditor() {
  g_ed = {};
  LineEndFlag = 0;
  HideEngineCaret();
}
