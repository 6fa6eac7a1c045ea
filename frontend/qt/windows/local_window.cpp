// The Local window.
#include "frontend/qt/windows/local_window.h"

#include "engine/window_side.h"
#include "frontend/qt/frame/child_window_table.h"

// Lists the engine's local variables as lines of a value list. The text, the line count and the
// item toggles come from the engine, while cursor actions such as inspect and watch come from the
// base class. Refresh hands the saved top line and cursor to lines_, recounts, and takes back what
// the engine settled on. Clicks and the place command first ask that the target is stopped.
TLocalWindow::TLocalWindow(QWidget* client, const QString& title, WindowServices& services)
    : TValueListWindow(client, title, services, &lines_) {
  header_rows = 0;
  kind = static_cast<int16_t>(window_kind::kLocal);
  ApplyWindowSettings(0);
  SetMenuTitle(QStringLiteral("ﾛｰｶﾙ(&L)"));
  auto usable = [this] { return !TargetRunning() && line_count > 0; };
  AddCommand({423, QStringLiteral("ｲﾝｽﾍﾟｸﾄ(&I)"), QStringLiteral("F6,Ctrl+I"),
              [this] { InspectCursorItem(); }, usable, {}});
  AddCommand({422, QStringLiteral("ｳｫｯﾁ(&W)"), QStringLiteral("F7,Ctrl+W"),
              [this] { WatchCursorItem(); }, usable, {}});
  AddCommand({476, QStringLiteral("ｵﾌｾｯﾄ表示(&O)"), QStringLiteral("F9"),
              [this] { TogglePlaces(); }, usable,
              [] { return (LocalWindowOptions & kShowPlace) != 0; }});
  AddCommand({477, QStringLiteral("要素表示(&E)"), QStringLiteral("Enter"),
              [this] { ToggleCursorItem(); },
              [this, usable] { return usable() && CursorLineExpandable(); }, {}});
}

void TLocalWindow::GetText(char* buffer, size_t size, uint32_t n) {
  GetLocalLineText(buffer, size, n);
}

int TLocalWindow::ToggleItem(uint32_t n) { return SetLocalItemExpand(1, n); }

void TLocalWindow::Refresh(int recount) {
  // The positions must go in before the recount, which may replace them with another function's
  // view; copying them back afterwards lets the base Refresh start from the same place.
  lines_.top_line = saved_top_line;
  lines_.cursor_row = saved_cursor_row;
  RunEngineForWindow(services(), [this] { line_count = static_cast<uint32_t>(lines_.Recount()); });
  saved_top_line = lines_.top_line;
  saved_cursor_row = static_cast<uint16_t>(lines_.cursor_row);
  TSubWindow::Refresh(1);
}

void TLocalWindow::SelectLine(QPoint point, int key) {
  if (RequireTargetStopped() == 0) return;
  TSubWindow::SelectLine(point, key);
  ToggleCursorItem();
}

void TLocalWindow::TogglePlaces() {
  if (RequireTargetStopped() == 0) return;
  if (line_count == 0) {
    Beep();
    return;
  }
  // The exclusive or flips this one bit and leaves the other options as they are.
  LocalWindowOptions ^= kShowPlace;
  Refresh(1);
}
