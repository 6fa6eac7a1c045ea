// The Back-trace window.
#include "frontend/qt/windows/backtrace_window.h"

#include <QMdiArea>

#include "engine/window_side.h"
#include "frontend/project/window_settings.h"
#include "frontend/qt/frame/child_window_table.h"

namespace {
constexpr int kTabCharacter = 9;
}  // namespace

// The base is built before lines_, so it receives the address of a member not yet constructed: its
// constructor may keep that pointer but must not read through it.
TBtraceWindow::TBtraceWindow(QWidget* client, const QString& title, WindowServices& services)
    : TSubWindow(client, title, services, &lines_), lines_(&BacktraceWindowOptions) {
  header_rows = 0;
  kind = static_cast<int16_t>(window_kind::kBacktrace);
  ApplyWindowSettings(0);
  SetMenuTitle(QStringLiteral("ﾊﾞｯｸﾄﾚｰｽ(&B)"));
  auto stopped = [] { return !TargetRunning(); };
  // Makes the action for one option bit: XOR flips it and leaves the others. A repaint is enough,
  // as the flags alter how a frame is shown and lines_ holds the address of the same word.
  auto toggle = [this](uint16_t bit) {
    return [this, bit] {
      if (RequireTargetStopped() == 0) return;
      BacktraceWindowOptions ^= bit;
      RepaintClientArea();
    };
  };
  auto bit = [](uint16_t b) { return [b] { return (BacktraceWindowOptions & b) != 0; }; };
  AddCommand({423, QStringLiteral("ｲﾝｽﾍﾟｸﾄ(&I)"), QStringLiteral("F6"), [this] { Jump(); },
              [this] { return !TargetRunning() && line_count > 0; }, {}});
  AddCommand({468, QStringLiteral("ｿｰｽ(&S)"), QStringLiteral("F9"),
              toggle(kBacktraceShowSource), stopped, bit(kBacktraceShowSource)});
  AddCommand({469, QStringLiteral("ｱﾄﾞﾚｽ(&A)"), QStringLiteral("F7"),
              toggle(kBacktraceShowAddress), stopped, bit(kBacktraceShowAddress)});
}

void TBtraceWindow::Recount() {
  // Zero first: if the engine call ends early, the list stays empty instead of keeping a stale
  // count.
  line_count = 0;
  RunEngineForWindow(services(), [this] {
    int count = lines_.Recount();
    line_count = count > 0 ? static_cast<uint32_t>(count) : 0;
  });
}

void TBtraceWindow::Refresh(int recount) {
  // The count comes before the base's refresh, which then works with the new number of lines; the
  // argument makes no difference here.
  Recount();
  TSubWindow::Refresh(1);
}

void TBtraceWindow::HandleActivate(bool activated) {
  if (activated) {
    // The frames are counted again each time the window is turned to.
    BreakEngineWait();
    Recount();
    TSubWindow::Refresh(1);
  }
  TSubWindow::HandleActivate(activated);
}

void TBtraceWindow::HandleControlChar(int character) {
  if (character == kTabCharacter) {
    // Tab acts as F6 and so ends in Jump; the base does not see the character.
    KeyF6();
    return;
  }
  TSubWindow::HandleControlChar(character);
}

void TBtraceWindow::SelectLine(QPoint point, int key) {
  // The base handles the point first, because Jump reads CursorLine().
  TSubWindow::SelectLine(point, key);
  Jump();
}

void TBtraceWindow::Jump() {
  if (RequireTargetStopped() == 0 || line_count == 0) return;
  // The frame's whole line, read at the moment of the jump, goes into the engine's pending
  // input without being pointed at.
  char line[kBacktraceLineSize];
  const int n = static_cast<int>(CursorLine());
  // Emptied beforehand, so a read that writes nothing hands on an empty string and not
  // uninitialised bytes.
  line[0] = '\0';
  RunUnderWindowTrap([&] { GetBacktraceLine(line, sizeof line, n); });
  SetPendingInput(line, 0);
  // The kind is negative while there is no current code window; the jump is then still sent, after
  // the pending input it depends on.
  if (CurrentCodeWindowKind >= 0) ActivateChildWindow(CurrentCodeWindowKind);
  InjectCommandKey(kWindowBacktraceJump);
  // The heartbeat brings this window forward again.
  ReturnWindowIndex = static_cast<uint16_t>(window_kind::kBacktrace + 1);
}
