// The Stack window.
#include "frontend/qt/windows/stack_window.h"

#include "engine/window_side.h"
#include "frontend/qt/frame/child_window_table.h"

// Sets up a list of fixed length over the stack line source and two menu commands that flip
// display bits in the shared StackWindowOptions.
TStackWindow::TStackWindow(QWidget* client, const QString& title, WindowServices& services)
    : TSubWindow(client, title, services, &lines_) {
  header_rows = 0;
  line_count = StackWindowLines::kLines;
  kind = static_cast<int16_t>(window_kind::kStack);
  ApplyWindowSettings(0);
  SetMenuTitle(QStringLiteral("ｽﾀｯｸ(&S)"));
  auto stopped = [] { return !TargetRunning(); };
  auto toggle = [this](uint16_t bit) {
    return [this, bit] {
      // RunCommand does not ask the enabler, so F6 and F7 get here even while the target runs.
      if (RequireTargetStopped() == 0) return;
      StackWindowOptions ^= bit;
      // An option leaves line_count as it was, so a repaint without a recount is enough.
      RepaintClientArea();
    };
  };
  auto bit = [](uint16_t b) { return [b] { return (StackWindowOptions & b) != 0; }; };
  AddCommand({470, QStringLiteral("ｼﾝﾎﾞﾙ表示(&S)"), QStringLiteral("F6"), toggle(kSymbols),
              stopped, bit(kSymbols)});
  AddCommand({471, QStringLiteral("ｱﾄﾞﾚｽ表示(&A)"), QStringLiteral("F7"), toggle(kAddresses),
              stopped, bit(kAddresses)});
}
