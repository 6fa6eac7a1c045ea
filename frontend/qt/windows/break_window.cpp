// The Break window.
#include "frontend/qt/windows/break_window.h"

#include <QAction>

#include "engine/window_side.h"
#include "frontend/qt/window_dump/window_dump.h"
#include "frontend/qt/frame/child_window_table.h"

// Starts at the engine's hook and can be replaced; the F7 command tests it for null before
// calling.
int (*HardwareBreakDialogHook)(int kind, int index) = HardwareBreakHook;

namespace {
// The one-line requests of the Break window's save and load.
constexpr int kLineRestoreBreakpoints = 9;
constexpr int kLineSaveBreakpoints = 10;
// Where a breakpoint line holds its number (two columns) and its E or D.
constexpr size_t kNumberColumn = 1;
constexpr size_t kStateColumn = 5;
}  // namespace

TBreakWindow::TBreakWindow(QWidget* client, const QString& title, WindowServices& services)
    : TSubWindow(client, title, services, &lines_) {
  header_rows = 1;
  // The cursor starts on the first row below the header, in the live and the saved position alike.
  cursor_row = saved_cursor_row = 1;
  kind = static_cast<int16_t>(window_kind::kBreak);
  ApplyWindowSettings(0);
  SetMenuTitle(QStringLiteral("ﾌﾞﾚｰｸ(&B)"));
  auto line_exists = [this] { return !TargetRunning() && breakpoints() > 0; };
  AddCommand({461, QStringLiteral("ﾌﾞﾚｰｸ設定(&A).."), QStringLiteral("Ins"),
              [this] { AddBreakpoint(); },
              [this] { return !TargetRunning() && breakpoints() < kMaxBreakpoints; }, {}});
  AddCommand({462, QStringLiteral("禁止(&D)"), QStringLiteral("F9,Enter"),
              [this] { BreakpointAction(kToggle); }, line_exists, {}});
  AddCommand({463, QStringLiteral("削除(&C)"), QStringLiteral("Del"),
              [this] { BreakpointAction(kDelete); }, line_exists, {}});
  AddCommand({464, QStringLiteral("全て削除(&l)"), QStringLiteral("F3"),
              [this] { BreakpointAction(kDeleteAll); }, line_exists, {}});
  AddCommand({467, QStringLiteral("設定のｾｰﾌﾞ(&S)"), QStringLiteral("F4"), [this] { Save(); },
              line_exists, {}});
  AddCommand({466, QStringLiteral("設定のﾛｰﾄﾞ(&L)"), QStringLiteral("F6"), [this] { Load(); },
              [] { return !TargetRunning() && SavedBreakpointText != 0; }, {}});
  // The hardware break settings: the menu item stays grey, F7 still runs it.
  AddCommand({465, QStringLiteral("ｱｸｾｽﾌﾞﾚｰｸ(&B).."), QStringLiteral("F7"),
              [] {
                if (RequireTargetStopped() == 0) return;
                if (HardwareBreakDialogHook)
                  RunUnderWindowTrap([] { HardwareBreakDialogHook(kHardwareBreakWindowKey, 0); });
              },
              [] { return false; }, {}});
}

// Gives a row's text and how to draw it. The colour lines_ returns is used only to detect a
// missing line; otherwise the result is the plain or the cursor style, so an enabled and a
// disabled breakpoint differ by their text alone.
int TBreakWindow::GetLineText(int row, int line, char* buffer, size_t size) {
  // Row 0 is the header whatever the top line.
  if (row == 0) line = 0;
  if (BaseLineText(line, buffer, size)) return kLineNormal;
  // With only the header listed, the rows below it end here before lines_ is asked, so no cursor
  // bar shows on an empty list. The search row goes on.
  if (row != 0 && row != kSearchRow && line_count <= 1) return kLineNormal;
  uint16_t attribute = lines_.GetLineText(line, buffer, size);
  if (attribute == kNoLine) return kNoLine;
  if (row != 0 && row == cursor_row) return kLineCursor;
  return kLineNormal;
}

// A plain refresh counts again whatever the argument says and leaves the saved position alone.
void TBreakWindow::Refresh(int recount) { RefreshAfterChange(false); }

void TBreakWindow::RefreshAfterChange(bool added) {
  RunEngineForWindow(services(), [this] {
    int count = lines_.Recount();
    line_count = count > 0 ? static_cast<uint32_t>(count) : 0;
  });
  if (added && line_count > 1) {
    // The new breakpoint is the last line: show the end of the list with the cursor on it.
    if (line_count > rows) {
      // With 12 lines and 10 rows the top line becomes 2 and the cursor row 9, and 2 + 9 = 11 is
      // the last index. With 4 lines the other branch gives top 0 and row 3.
      saved_top_line = line_count - rows;
      saved_cursor_row = static_cast<uint16_t>(rows > 0 ? rows - 1 : 0);
    } else {
      saved_top_line = 0;
      saved_cursor_row = static_cast<uint16_t>(line_count - 1);
    }
  }
  TSubWindow::Refresh(1);
}

// Reads the number and state back from the line's displayed text, so it depends on the column
// layout lines_ produces. The early returns leave the flag false and give 0.
int TBreakWindow::CursorBreakpoint(bool* enabled) {
  if (enabled) *enabled = false;
  if (line_count <= 1 || cursor_row == 0) return 0;
  char text[kLineTextSize];
  const int line = static_cast<int>(CursorLine());
  text[0] = '\0';
  RunUnderWindowTrap([&] { lines_.GetLineText(line, text, sizeof text); });
  // The text must reach past the state column, or the reads below would use bytes that are not
  // part of the line.
  if (strnlen(text, sizeof text) <= kStateColumn) return 0;
  auto digit = [](char c) { return c >= '0' && c <= '9' ? c - '0' : 0; };
  // A character that is no digit counts as 0: columns 1 and 2 holding a blank and '7' give 7, '1'
  // and '2' give 12.
  int number = digit(text[kNumberColumn]) * 10 + digit(text[kNumberColumn + 1]);
  if (enabled) *enabled = text[kStateColumn] == 'E';
  return number;
}

void TBreakWindow::BeforeMenuShows() {
  QAction* action = CommandAction(462);
  if (!action) return;
  bool enabled = false;
  CursorBreakpoint(&enabled);
  // The item names what the command will do, so an enabled breakpoint offers to disable it. With
  // only the header the flag is false and the item offers to enable.
  action->setText(enabled ? QStringLiteral("禁止(&D)\tF9,Enter")
                          : QStringLiteral("許可(&E)\tF9,Enter"));
}

void TBreakWindow::SelectLine(QPoint point, int key) {
  // The base takes the point first, since the test below reads the resulting cursor row: choosing
  // the header does nothing more while breakpoints exist.
  TSubWindow::SelectLine(point, key);
  // With only the header the action answers with its beep.
  if (cursor_row != 0 || line_count <= 1) RunCommand(462);
}

void TBreakWindow::BreakpointAction(uint32_t code) {
  if (RequireTargetStopped() == 0) return;
  if (line_count <= 1) {
    Beep();
    return;
  }
  // The cursor line's number (its list index) at the moment of the command, in the window
  // command's own argument word: no request can overwrite it before the engine takes it.
  uint32_t argument = code;
  if ((code & 0x2000) == 0) argument |= CursorLine();
  // The argument must be in place before the key that makes the engine take it.
  WindowCommandArgument = argument;
  InjectCommandKey(kWindowBreakAction);
}

void TBreakWindow::AddBreakpoint() {
  if (RequireTargetStopped() == 0) return;
  if (breakpoints() >= kMaxBreakpoints) {
    Beep();
    return;
  }
  if (!services().RunBreakPointDialog()) return;
  // Counted again before the action: after the first breakpoint the old count would still be 1,
  // and BreakpointAction would beep and send nothing.
  RunEngineForWindow(services(), [this] { line_count = static_cast<uint32_t>(lines_.Recount()); });
  BreakpointAction(kAdded);
}

void TBreakWindow::Save() {
  if (RequireTargetStopped() == 0) return;
  if (breakpoints() == 0) {
    Beep();
    return;
  }
  RunEngineForWindow(services(), [] { RunLineRequest("", kLineSaveBreakpoints); });
}

void TBreakWindow::Load() {
  if (RequireTargetStopped() == 0) return;
  // Zero means there is no saved text to restore, the same test that greys the menu item.
  if (SavedBreakpointText == 0) {
    Beep();
    return;
  }
  RunEngineForWindow(services(), [] { RunLineRequest("", kLineRestoreBreakpoints); });
  // The restore has to come before this count, and the count before the action, which refuses a
  // list it believes empty.
  RunEngineForWindow(services(), [this] { line_count = static_cast<uint32_t>(lines_.Recount()); });
  BreakpointAction(kAdded);
}

void TBreakWindow::KeyF7() { RunCommand(465); }

void RefreshBreakWindow(bool added) {
  // The cast gives null when the slot is empty or holds another type, and the request is then
  // dropped.
  if (auto* window = dynamic_cast<TBreakWindow*>(ChildWindowTable[window_kind::kBreak]))
    window->RefreshAfterChange(added);
}
