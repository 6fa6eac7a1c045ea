// The Register window.
#include "frontend/qt/windows/register_window.h"

#include <cstring>

#include "engine/window_side.h"
#include "frontend/qt/window_dump/window_dump.h"
#include "frontend/qt/frame/child_window_table.h"

void (*RegisterWindowExtraRefresh)() = ExtraRegisterRefreshHook;

TRegWindow::TRegWindow(QWidget* client, const QString& title, WindowServices& services)
    : TSubWindow(client, title, services, &lines_) {
  header_rows = 0;
  kind = static_cast<int16_t>(window_kind::kRegister);
  RunEngineForWindow(services, [this] { line_count = static_cast<uint32_t>(lines_.Recount()); });
  ApplyWindowSettings(0);
  SetMenuTitle(QStringLiteral("ﾚｼﾞｽﾀ(&R)"));
  auto stopped = [] { return !TargetRunning(); };
  auto bit = [](uint16_t b) { return [b] { return (RegisterWindowOptions & b) != 0; }; };
  // Increment and decrement are offered where the cursor line is not the lone "F".
  auto steppable = [this] { return !TargetRunning() && std::strcmp(cursor_text_, "F") != 0; };
  AddCommand({454, QStringLiteral("値の変更(&C)"), QStringLiteral("Enter"),
              [this] { Edit(kChange); }, stopped, {}});
  AddCommand({455, QStringLiteral("初期化(&Z)"), QStringLiteral("F3"), [this] { Edit(kZero); },
              stopped, {}});
  AddCommand({456, QStringLiteral("ｲﾝｸﾘﾒﾝﾄ(&+)"), {}, [this] { Edit(kIncrement); }, steppable,
              {}});
  AddCommand({457, QStringLiteral("ﾃﾞｸﾘﾒﾝﾄ(&-)"), {}, [this] { Edit(kDecrement); }, steppable,
              {}});
  // The options of the CPU registers' section stand in a sub-popup of their own.
  const QString cpu = QStringLiteral("CPUﾚｼﾞｽﾀ");
  AddCommand({458, QStringLiteral("10進数表示(&D)"), QStringLiteral("F9"),
              [this] { Toggle(kDecimal, false); }, stopped, bit(kDecimal)}, cpu);
  AddCommand({460, QStringLiteral("ｼﾝﾎﾞﾙ表示(&S)"), QStringLiteral("F6"),
              [this] { Toggle(kSymbols, false); }, stopped, bit(kSymbols)}, cpu);
  AddCommand({459, QStringLiteral("ﾒﾓﾘ表示(&M)"), QStringLiteral("F7"),
              [this] { Toggle(kMemory, false); }, stopped, bit(kMemory)}, cpu);
  AddCommand({489, QStringLiteral("ｼｽﾃﾑﾚｼﾞｽﾀ表示(&0)"), {}, [this] { Toggle(kSystem, true); },
              stopped, bit(kSystem)});
  // The commands without a menu entry: their enablers grey them always.
  auto never = [] { return false; };
  AddCommand({492, {}, {}, [this] { Toggle(kExtra, true); }, never, bit(kExtra)});
  AddCommand({491, {}, {}, [this] { Toggle(kBit11, true); }, never, {}});
  AddCommand({515, {}, {}, [this] { Toggle(kBit12, true, false); }, never, {}});
  // 1100 is never offered; asking for its state refreshes the coprocessor section while it is
  // shown.
  auto coprocessor_refresh = [] {
    if ((RegisterWindowOptions & kCoprocessor) != 0 && RegisterWindowExtraRefresh)
      RunUnderWindowTrap([] { RegisterWindowExtraRefresh(); });
    return false;
  };
  AddCommand({1100, {}, {}, [this] { Toggle(kCoprocessor, true); }, coprocessor_refresh,
              bit(kCoprocessor)});
}

int TRegWindow::GetLineText(int row, int line, char* buffer, size_t size) {
  int attribute = TSubWindow::GetLineText(row, line, buffer, size);
  if (attribute == kLineCursor) CopyText(cursor_text_, sizeof cursor_text_, buffer);
  return attribute;
}

void TRegWindow::Refresh(int recount) {
  RunEngineForWindow(services(), [this] { line_count = static_cast<uint32_t>(lines_.Recount()); });
  TSubWindow::Refresh(1);
}

void TRegWindow::SelectLine(QPoint point, int key) {
  TSubWindow::SelectLine(point, key);
  RunCommand(454);
}

void TRegWindow::Edit(int operation) {
  if (RequireTargetStopped() == 0) return;
  // The line is the cursor's at the moment of the command, handed over as the call's argument.
  const int line = static_cast<int>(CursorLine());
  int result = 0;
  RunEngineForWindow(services(), [&] { result = EditRegisterAtLine(0, operation, line); });
  if (result == 0) Beep();
  if (operation != kChange) MoveCursorRedraw(cursor_row, top_line);
}

void TRegWindow::Toggle(uint16_t bit, bool recount, bool require_stopped) {
  if (require_stopped && RequireTargetStopped() == 0) return;
  RegisterWindowOptions ^= bit;
  if (recount) Refresh(1);
  else RepaintClientArea();
}
