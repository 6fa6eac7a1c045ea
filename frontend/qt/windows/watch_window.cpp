// The Watch window and the value-list base it shares with the Local window.
#include "frontend/qt/windows/watch_window.h"

#include <QMdiArea>
#include <QWidget>
#include <algorithm>
#include <cctype>
#include <cstring>

#include "engine/window_side.h"
#include "frontend/qt/window_dump/window_dump.h"
#include "frontend/qt/dialogs/watch_dialog.h"
#include "frontend/qt/frame/child_window_table.h"
#include "frontend/qt/windows/ins_window.h"


namespace {

constexpr int kInspectCharacter = 9;  // Tab and Ctrl+I
constexpr int kWatchCharacter = 23;   // Ctrl+W

bool IsMark(char c) { return c == '+' || c == '-'; }

}  // namespace

// ---- the value-list base ----

TValueListWindow::TValueListWindow(QWidget* client, const QString& title,
                                   WindowServices& services, LineSource* source)
    : TSubWindow(client, title, services, source) {}

std::string TValueListWindow::CursorLineText() {
  if (line_count == 0) return {};
  char text[kLineTextSize];
  text[0] = '\0';
  const uint32_t line = CursorLine();
  RunUnderWindowTrap([&] { GetText(text, sizeof text, line); });
  return text;
}

std::string TValueListWindow::CursorItemText() {
  if (line_count == 0) return {};
  char text[kLineTextSize];
  text[0] = '\0';
  const uint32_t line = CursorLine();
  RunUnderWindowTrap([&] { GetText(text, sizeof text, line | kLineItemText); });
  return text;
}

bool TValueListWindow::CursorLineExpandable() {
  const std::string line = CursorLineText();
  size_t at = MarkSearchStart(line);
  while (at < line.size() && line[at] == ' ') ++at;
  return at < line.size() && IsMark(line[at]);
}

void TValueListWindow::InspectCursorItem() {
  if (RequireTargetStopped() == 0) return;
  if (!CanInspect()) {
    Beep();
    return;
  }
  // The item's expression, taken from the cursor line now, goes with the command; its
  // inspector opens just below the cursor line (in the MDI client's coordinates).
  const QPoint below(0, (cursor_row + 1) * cell_height);
  QWidget* client = ChildWindowClient ? ChildWindowClient->viewport() : nullptr;
  const bool inside = client && client->isAncestorOf(view());
  OpenInspector(CursorItemText(), inside ? view()->mapTo(client, below) : below);
  KeyEventRecord.SenderKind = static_cast<uint16_t>(kind);
}

void TValueListWindow::WatchCursorItem() {
  if (RequireTargetStopped() == 0) return;
  if (!CanWatch()) {
    Beep();
    return;
  }
  const std::string text = CursorItemText();
  CopyText(TextExchangeBuffer, sizeof TextExchangeBuffer, text.c_str());
  InjectCommandKey(kWindowAddWatch);
  KeyEventRecord.SenderKind = static_cast<uint16_t>(kind);
}

void TValueListWindow::ToggleCursorItem() {
  if (RequireTargetStopped() == 0 || line_count == 0) return;
  const uint32_t line = CursorLine();
  int accepted = 0;
  RunEngineForWindow(services(), [&] { accepted = ToggleItem(line); });
  if (accepted) Refresh(1);
}

void TValueListWindow::HandleControlChar(int character) {
  switch (character) {
    case kInspectCharacter: RunCommand(423); break;
    case kWatchCharacter: RunCommand(422); break;
    default: TSubWindow::HandleControlChar(character); break;
  }
}

// ---- the Watch window ----

TWatchWindow::TWatchWindow(QWidget* client, const QString& title, WindowServices& services)
    : TValueListWindow(client, title, services, &lines_) {
  header_rows = 0;
  kind = static_cast<int16_t>(window_kind::kWatch);
  RunEngineForWindow(services, [this] { line_count = static_cast<uint32_t>(lines_.Recount()); });
  ApplyWindowSettings(0);
  SetMenuTitle(QStringLiteral("ｳｫｯﾁ(&W)"));
  auto stopped = [] { return !TargetRunning(); };
  AddCommand({474, QStringLiteral("追加(&A).."), QStringLiteral("Ins"), [this] { AddWatch(); },
              [this, stopped] { return stopped() && watches() < kMaxWatches; }, {}});
  AddCommand({472, QStringLiteral("削除(&D)"), QStringLiteral("Del"),
              [this] { DeleteWatch(false); },
              [this, stopped] { return stopped() && watches() > 0 && CursorWatchNumber() > 0; },
              {}});
  AddCommand({473, QStringLiteral("全て削除(&L)"), QStringLiteral("F3"),
              [this] { DeleteWatch(true); },
              [this, stopped] { return stopped() && watches() > 0; }, {}});
  AddCommand({475, QStringLiteral("要素表示(&E)"), QStringLiteral("Enter"),
              [this] { ToggleCursorItem(); },
              [this, stopped] { return stopped() && watches() > 0 && CursorLineExpandable(); },
              {}});
  AddCommand({423, QStringLiteral("ｲﾝｽﾍﾟｸﾄ(&I)"), QStringLiteral("F6,Ctrl+I"),
              [this] { InspectCursorItem(); },
              [this, stopped] { return stopped() && watches() > 0; }, {}});
  AddCommand({422, QStringLiteral("ｳｫｯﾁ(&W)"), QStringLiteral("F7,Ctrl+W"),
              [this] { WatchCursorItem(); }, [this, stopped] { return stopped() && CanWatch(); },
              {}});
}

int TWatchWindow::watches() const {
  int count = 0;
  RunUnderWindowTrap([&] { count = WatchCount(); });
  return count;
}

void TWatchWindow::GetText(char* buffer, size_t size, uint32_t n) {
  GetWatchLineText(buffer, size, n);
}

int TWatchWindow::ToggleItem(uint32_t n) { return SetWatchItemExpand(1, n); }

size_t TWatchWindow::MarkSearchStart(const std::string& line) const {
  // A watch's line begins with its number field " n|"; the mark follows it.
  return line.size() > 2 && line[2] == '|' ? 3 : 0;
}

int TWatchWindow::CursorWatchNumber() {
  const std::string line = CursorLineText();
  if (line.size() < 3 || line[2] != '|') return 0;
  int number = 0;
  for (size_t i = 0; i < 2; ++i) {
    if (line[i] == ' ') continue;
    if (!std::isdigit(static_cast<unsigned char>(line[i]))) return 0;
    number = number * 10 + (line[i] - '0');
  }
  return number;
}

bool TWatchWindow::CanWatch() {
  // A child line's expression becomes a watch of its own while there is room for one.
  const int count = watches();
  return count >= 1 && count < kMaxWatches && line_count > 0 && CursorWatchNumber() == 0;
}

void TWatchWindow::Recount() {
  // While the target runs, memory is read through a one-line cache: emptied here, the first
  // refresh of the data windows', so that the reads after it see what the program holds now.
  if (TargetRunning()) InvalidateTargetReadCache();
  RunEngineForWindow(services(), [this] { line_count = static_cast<uint32_t>(lines_.Recount()); });
}

void TWatchWindow::Refresh(int recount) {
  Recount();
  TSubWindow::Refresh(1);
}

void TWatchWindow::RefreshAfterAdd() {
  Recount();
  // A cursor past the end goes to the last line, the new watch's.
  saved_top_line = 0;
  saved_cursor_row = static_cast<uint16_t>(std::min<uint32_t>(line_count, 0xFFFF));
  TSubWindow::Refresh(1);
}

void TWatchWindow::SelectLine(QPoint point, int key) {
  if (RequireTargetStopped() == 0) return;
  TSubWindow::SelectLine(point, key);
  ToggleCursorItem();
}

void TWatchWindow::DeleteWatch(bool all) {
  if (RequireTargetStopped() == 0) return;
  // The number is the cursor line's at the moment of the command.
  const int number = all ? 0 : CursorWatchNumber();
  if (watches() == 0 || (!all && number == 0)) {
    Beep();
    return;
  }
  const std::string argument = all ? "*" : std::to_string(number);
  RunEngineForWindow(services(), [&] { RunLineRequest(argument.c_str(), LineRequestKind::kDeleteWatches); });
  Refresh(1);
}

void TWatchWindow::AddWatch() {
  if (RequireTargetStopped() == 0) return;
  if (watches() >= kMaxWatches) {
    Beep();
    return;
  }
  for (;;) {
    std::string text;
    const bool ok = services().AskWatchString(window(), &text);
    if (!ok || text.empty()) return;
    const int before = watches();
    CopyText(TextExchangeBuffer, sizeof TextExchangeBuffer, text.c_str());
    InjectCommandKey(kWindowAddWatch);
    KeyEventRecord.SenderKind = static_cast<uint16_t>(kind);
    services().ResumeUntilWait();
    // The engine refused the watch (its status message says so): the dialog asks again.
    if (watches() > before) return;
    if (watches() >= kMaxWatches) return;
  }
}

void RefreshWatchWindowAfterAdd() {
  if (auto* watch = dynamic_cast<TWatchWindow*>(ChildWindowTable[window_kind::kWatch]))
    watch->RefreshAfterAdd();
}
