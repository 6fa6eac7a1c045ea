// Keys, clicks, the wheel and menus in the window program while the engine works, on the real
// engine and the simulated board: what breaks off a running command and what does not, the
// engine's own key for the PC, the click that only activates a window, the wheel's line steps,
// and the pane handed over when the current code window is minimised.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMdiArea>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>
#include <functional>
#include <string>
#include <vector>

#include "engine/coroutine.h"
#include "engine/screen.h"
#include "engine/settings/settings.h"
#include "engine/window_side.h"
#include "frontend/qt/frame/child_window_table.h"
#include "frontend/qt/windows/code_window.h"
#include "frontend/qt/windows/main_window.h"
#include "frontend/qt/bridge/heartbeat.h"
#include "frontend/qt/windows/sub_window.h"
#include "symbols/codepane/code_pane.h"
#include "tests/frontend/qt_frame/window_side_fixture.h"

namespace {

constexpr uint8_t kAttributePcRow = 0x60;
// The status message of a request refused while the engine serves a key ("現在使用できない
// コマンドです"), as PostStatusMessage codes a text.
constexpr uint16_t kRefusedNow =
    kStatusCodeHint + (kStatusStringBase - kHintStringBase) + kStatusNotAvailableNow;

class EngineWindowInputTest : public frametest::WindowSideTest {
 protected:
  // The program started with the demo loaded and `command` typed after the load.
  void StartWithDemo(const char* command = nullptr) {
    Start();
    Type(window_kind::kCommand, "L " VANTREL_SOURCE_DIR "/run/demo/demo.elf");
    ASSERT_NE(Rows(window_kind::kCommand).find("Complete"), std::string::npos)
        << Rows(window_kind::kCommand);
    if (command) Type(window_kind::kCommand, command);
  }
  bool EngineBusy() const { return (EngineWaitState & kEngineWaitBusyBit) != 0; }
  // Brings a window forward as the window keys do, and gives its cells the focus.
  void Activate(int kind) {
    if (ChildWindowClient->activeSubWindow() != ChildWindowTable[kind]) ActivateChildWindow(kind);
    QApplication::processEvents();
    ASSERT_EQ(ChildWindowClient->activeSubWindow(), ChildWindowTable[kind]);
    Window(kind)->view()->setFocus();
    QApplication::processEvents();
  }
  // The window rows that show the attribute in their first cell.
  std::vector<int> RowsWith(int kind, uint16_t attribute) {
    std::vector<int> rows;
    const DumpWindow entry = Window(kind)->DumpEntry("", false);
    for (size_t row = 0; row < entry.rows.size(); ++row)
      if (!entry.attributes[row].empty() && entry.attributes[row][0] == attribute)
        rows.push_back(static_cast<int>(row));
    return rows;
  }
  QPoint CellCentre(TVNWindow* window, int column, int row) {
    return QPoint(column * window->cell_width + window->cell_width / 2,
                  row * window->cell_height + window->cell_height / 2);
  }
  // A notch of the wheel at a point of `widget`, turned towards the user (down) or away.
  void Wheel(QWidget* widget, QPoint at, bool down) {
    QWheelEvent event(at, widget->mapToGlobal(at), QPoint(), QPoint(0, down ? -120 : 120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget, &event);
    QApplication::processEvents();
  }
  // The heartbeat ticks on until a click no longer counts as the activating one.
  void LetTheActivationPass() {
    for (int i = 0; i < 6; ++i) QtWindowSide::Get().heartbeat().CountTick();
  }
};

// A WAIT without a time runs until a key: only a change of window breaks it off. The focus an
// engine window gets back from a popup menu or from the menu bar is no such change, whatever
// gives it back (a click into the window takes it back from the menu bar); a focus that comes
// from anywhere else is, and the engine is back at its prompt.
TEST_F(EngineWindowInputTest, TheFocusBackFromAPopupOrTheMenuBarBreaksNoRunningCommand) {
  Start();
  auto* command = Window(window_kind::kCommand);
  Activate(window_kind::kCommand);
  struct Case {
    const char* what;
    Qt::FocusReason out;  // the reason the focus left with
    Qt::FocusReason in;   // and came back with
    bool breaks;
  };
  const Case cases[] = {
      {"back from a popup menu", Qt::PopupFocusReason, Qt::PopupFocusReason, false},
      {"back from the menu bar", Qt::MenuBarFocusReason, Qt::MenuBarFocusReason, false},
      {"back from the menu bar by a click", Qt::MenuBarFocusReason, Qt::MouseFocusReason, false},
      {"given by a click", Qt::MouseFocusReason, Qt::MouseFocusReason, true},
      {"given by the program", Qt::OtherFocusReason, Qt::OtherFocusReason, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Type(window_kind::kCommand, "WAIT");
    ASSERT_TRUE(EngineBusy());
    QFocusEvent out(QEvent::FocusOut, c.out);
    QApplication::sendEvent(command->view(), &out);
    QFocusEvent in(QEvent::FocusIn, c.in);
    QApplication::sendEvent(command->view(), &in);
    QApplication::processEvents();
    EXPECT_EQ(EngineBusy(), !c.breaks);
    if (EngineBusy()) QTest::keyClick(command->view(), Qt::Key_Escape);
    ASSERT_FALSE(EngineBusy());
  }
}

// Ctrl+Q P in a code window, the key its menu shows for PC位置, shows the PC as the menu item
// does once the engine has taken the key (while it serves the key it cannot run a request).
TEST_F(EngineWindowInputTest, CtrlQPInTheCodeWindowShowsThePcAsItsMenuItemDoes) {
  StartWithDemo("V hanoi");
  Activate(window_kind::kCode);
  ASSERT_NE(Rows(window_kind::kCode).find("0014|  ++moves;"), std::string::npos)
      << Rows(window_kind::kCode);
  ASSERT_TRUE(RowsWith(window_kind::kCode, kAttributePcRow).empty()) << "the PC is not in hanoi";
  StatusMessageCode = 0;
  auto* view = Window(window_kind::kCode)->view();
  QTest::keyClick(view, Qt::Key_Q, Qt::ControlModifier);
  QTest::keyClick(view, Qt::Key_P, Qt::ControlModifier);
  QApplication::processEvents();
  EXPECT_NE(StatusMessageCode, kRefusedNow) << "no refusal";
  EXPECT_EQ(RowsWith(window_kind::kCode, kAttributePcRow).size(), 1u) << Rows(window_kind::kCode);
  EXPECT_EQ(Rows(window_kind::kCode).find("0014|  ++moves;"), std::string::npos);
}

// The click that activates a window only activates it: the code window's cursor and a list
// window's cursor bar stay where they were. The next click moves them.
TEST_F(EngineWindowInputTest, TheClickThatActivatesAWindowMovesNoCursor) {
  StartWithDemo("V hanoi");
  struct Case {
    int kind;
    std::function<int()> cursor_row;  // the window row of the cursor
  };
  auto* registers = dynamic_cast<TSubWindow*>(Window(window_kind::kRegister));
  ASSERT_NE(registers, nullptr);
  const Case cases[] = {
      {window_kind::kCode, [] { return CodePaneView.cursor_row - 1; }},
      {window_kind::kRegister, [registers] { return static_cast<int>(registers->cursor_row); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    Activate(window_kind::kCommand);
    TVNWindow* window = Window(c.kind);
    ASSERT_NE(ChildWindowClient->activeSubWindow(), window);
    const int before = c.cursor_row();
    const int target = before + 3;
    ASSERT_LT(target, window->rows);
    QTest::mouseClick(window->view(), Qt::LeftButton, {}, CellCentre(window, 12, target));
    QApplication::processEvents();
    ASSERT_EQ(ChildWindowClient->activeSubWindow(), window) << "the click activated it";
    EXPECT_EQ(c.cursor_row(), before);
    LetTheActivationPass();
    QTest::mouseClick(window->view(), Qt::LeftButton, {}, CellCentre(window, 12, target));
    QApplication::processEvents();
    EXPECT_EQ(c.cursor_row(), target) << "a click on the active window moves the cursor";
  }
}

// The wheel over a list window steps its lines as its scroll bar's arrows do, over an engine
// window it scrolls the pane (window command line up or down), and it never moves the windows,
// although one of them sticks out past the client and the client could scroll.
TEST_F(EngineWindowInputTest, TheWheelStepsAWindowsLinesAndNeverMovesTheWindows) {
  StartWithDemo();
  for (int i = 0; i < 30; ++i)
    Type(window_kind::kCommand, ("? " + std::to_string(100 + i)).c_str());
  auto* registers = dynamic_cast<TSubWindow*>(Window(window_kind::kRegister));
  ASSERT_NE(registers, nullptr);
  ASSERT_GT(registers->line_count, static_cast<uint32_t>(registers->rows) + 6);
  // The Register window sticks out at the bottom: the client could scroll down.
  QRect stuck_out = registers->geometry();
  stuck_out.moveTop(ChildWindowClient->viewport()->height() - stuck_out.height() / 2);
  registers->setGeometry(stuck_out);
  QApplication::processEvents();
  ASSERT_GT(ChildWindowClient->verticalScrollBar()->maximum(), 0);
  auto places = [] {
    std::vector<QRect> rects;
    for (QMdiSubWindow* w : ChildWindowClient->subWindowList()) rects.push_back(w->geometry());
    return rects;
  };
  const std::vector<QRect> before = places();
  const int steps = QApplication::wheelScrollLines();

  Activate(window_kind::kRegister);
  const uint32_t top = registers->top_line;
  Wheel(registers->view(), CellCentre(registers, 4, 2), true);
  EXPECT_EQ(registers->top_line, top + steps);
  Wheel(registers->scroll_bar(), QPoint(2, 2), false);
  EXPECT_EQ(registers->top_line, top);

  auto* command = Window(window_kind::kCommand);
  const std::string shown = Rows(window_kind::kCommand);
  Wheel(command->view(), CellCentre(command, 4, 2), false);
  EXPECT_NE(Rows(window_kind::kCommand), shown) << "the console scrolled back";

  Wheel(ChildWindowClient->viewport(), QPoint(2, ChildWindowClient->viewport()->height() - 2),
        true);
  EXPECT_EQ(places(), before);
  EXPECT_EQ(ChildWindowClient->horizontalScrollBar()->value(), 0);
  EXPECT_EQ(ChildWindowClient->verticalScrollBar()->value(), 0);
}

// A wheel step over an engine window goes to the engine as its scroll bar's arrow does, and
// like that arrow it ends a WAIT without a time; a list window's steps stay in the window, and
// the WAIT goes on.
TEST_F(EngineWindowInputTest, AWheelStepSentToTheEngineEndsAWaitAsTheArrowDoes) {
  StartWithDemo();
  for (int i = 0; i < 30; ++i)
    Type(window_kind::kCommand, ("? " + std::to_string(200 + i)).c_str());
  auto* command = dynamic_cast<TMainWindow*>(Window(window_kind::kCommand));
  auto* registers = dynamic_cast<TSubWindow*>(Window(window_kind::kRegister));
  ASSERT_NE(command, nullptr);
  ASSERT_NE(registers, nullptr);
  ASSERT_GT(registers->line_count, static_cast<uint32_t>(registers->rows) + 6);
  struct Case {
    const char* what;
    std::function<void()> step;
    bool ends;
  };
  const Case cases[] = {
      {"the bar's upper arrow of the Command window",
       [command] {
         command->scroll_bar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
         QApplication::processEvents();
       },
       true},
      {"the wheel over the Command window's cells",
       [this, command] { Wheel(command->view(), CellCentre(command, 4, 2), false); }, true},
      {"the wheel over the Command window's bar",
       [this, command] { Wheel(command->scroll_bar(), QPoint(2, 2), false); }, true},
      {"the wheel over the Register window",
       [this, registers] { Wheel(registers->view(), CellCentre(registers, 4, 2), true); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Activate(window_kind::kCommand);
    Type(window_kind::kCommand, "WAIT");
    ASSERT_TRUE(EngineBusy());
    const uint32_t top = registers->top_line;
    c.step();
    EXPECT_EQ(EngineBusy(), !c.ends);
    if (!c.ends) {
      EXPECT_NE(registers->top_line, top) << "the Register window's lines moved";
    }
    if (EngineBusy()) QTest::keyClick(command->view(), Qt::Key_Escape);
    ASSERT_FALSE(EngineBusy());
  }
}

// Minimising the current code window hands the pane to its twin, which shows the steps from
// then on; the minimised one is current no more. The twin comes to the top as the active
// window, and the keys typed then are its own.
TEST_F(EngineWindowInputTest, AMinimisedCurrentCodeWindowLeavesThePaneToItsTwin) {
  StartWithDemo("T");  // the first trace stops on main's first line
  auto* code = dynamic_cast<TCODEWindow*>(Window(window_kind::kCode));
  auto* code1 = dynamic_cast<TCODEWindow*>(Window(window_kind::kCode1));
  ASSERT_NE(code, nullptr);
  ASSERT_NE(code1, nullptr);
  // Code-1 (minimised in the run set-up) restored by its window key and made current.
  ASSERT_TRUE(code1->isMinimized());
  ActivateChildWindow(window_kind::kCode1);
  QApplication::processEvents();
  code1->view()->setFocus();
  QApplication::processEvents();
  ASSERT_FALSE(code1->isMinimized());
  ASSERT_EQ(CurrentCodeWindowKind, window_kind::kCode1);
  // Its window key again: minimised.
  ActivateChildWindow(window_kind::kCode1);
  QApplication::processEvents();
  ASSERT_TRUE(code1->isMinimized());
  EXPECT_EQ(CurrentCodeWindowKind, window_kind::kCode);
  EXPECT_EQ(ChildWindowClient->activeSubWindow(), code) << "the twin is the active window";
  EXPECT_EQ(QApplication::focusWidget(), code->view()) << "the keys go to the twin's cells";

  const std::vector<int> pc_rows = RowsWith(window_kind::kCode, kAttributePcRow);
  ASSERT_EQ(pc_rows.size(), 1u) << Rows(window_kind::kCode);
  Type(window_kind::kCommand, "P");
  EXPECT_EQ(RowsWith(window_kind::kCode, kAttributePcRow).size(), 1u) << Rows(window_kind::kCode);
  EXPECT_NE(RowsWith(window_kind::kCode, kAttributePcRow), pc_rows)
      << "the step shows in the Code window\n"
      << Rows(window_kind::kCode);
}

}  // namespace
