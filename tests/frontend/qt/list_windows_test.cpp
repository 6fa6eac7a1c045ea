// The Register, Stack, Back-trace and Break windows on the offscreen screen, over the engine on
// the built-in board: their lines come from the engine's providers, their commands go back to
// the engine, and what they show is read back from their dump entries. Beeps are counted as the
// window dump's beep line counts them.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMdiArea>
#include <QMenu>
#include <QTest>
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "engine/window_side.h"
#include "frontend/qt/window_dump/window_dump.h"
#include "frontend/qt/frame/child_window_table.h"
#include "frontend/qt/windows/backtrace_window.h"
#include "frontend/qt/windows/break_window.h"
#include "frontend/qt/windows/register_window.h"
#include "frontend/qt/windows/stack_window.h"
#include "tests/frontend/qt/window_records.h"
#include "tests/support/run_test_support.h"
#include "tests/frontend/qt/fake_window_services.h"

namespace {

class ListWindowsTest : public runtest::EngineTest {
 protected:
  qttest::FakeWindowServices services_;  // before the windows, which ask it until they go
  void SetUp() override {
    EngineTest::SetUp();
    ResetWindowSettings();
    for (int kind = 0; kind < kChildWindowKinds; ++kind)
      qttest::SetWindowRecord(kind, 10, 10, 600, 10 + 400, qttest::kBlackOnWhite);
    services_ = qttest::FakeWindowServices{};
    RegisterWindowOptions = 0;
    StackWindowOptions = 0;
    BacktraceWindowOptions = kBacktraceShowSource | kBacktraceShowAddress;
    ResetBeepCount();
    area_.resize(1200, 900);
    area_.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&area_));
  }
  void TearDown() override {
    services_ = qttest::FakeWindowServices{};
    ChildWindowTable.fill(nullptr);
    for (QMdiSubWindow* window : area_.subWindowList()) delete window;
    TargetRunState = 0;
    EngineTest::TearDown();
  }

  template <typename Window>
  Window* Make(int kind) {
    auto* window = new Window(&area_, QStringLiteral("窓"), services_);
    ChildWindowTable[static_cast<size_t>(kind)] = window;
    window->show();
    QApplication::processEvents();
    window->Refresh(1);
    area_.setActiveSubWindow(window);
    QApplication::processEvents();
    return window;
  }
  static std::vector<std::string> Rows(const TSubWindow* window) {
    std::vector<std::string> rows = window->DumpEntry("List", true).rows;
    for (std::string& row : rows) row.erase(row.find_last_not_of(' ') + 1);
    return rows;
  }
  static std::vector<int> BarRows(const TSubWindow* window) {
    DumpWindow dump = window->DumpEntry("List", true);
    std::vector<int> bars;
    for (size_t row = 0; row < dump.attributes.size(); ++row)
      if (!dump.attributes[row].empty() && dump.attributes[row][0] == kAttributeInverse2)
        bars.push_back(static_cast<int>(row));
    return bars;
  }
  // The beeps since the test began, as the window dump's beep line says them.
  static std::string BeepLine() {
    WindowDump dump;
    dump.beeps = BeepCount();
    std::string text = FormatWindowDump(dump);
    size_t at = text.find("== beeps ");
    return text.substr(at, text.find('\n', at) - at);
  }
  static void Key(TSubWindow* window, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(window->view(), static_cast<Qt::Key>(key), modifiers);
  }

  QMdiArea area_;
};

TEST_F(ListWindowsTest, RegisterLineCountsFollowTheOptions) {
  auto* window = Make<TRegWindow>(2);
  const uint32_t general = window->line_count;
  ASSERT_GT(general, 30u) << "the general registers";
  std::vector<std::string> before = Rows(window);
  ASSERT_EQ(before[10].substr(0, 4), " R10");
  // Decimal only repaints: the same lines, each value followed by its decimal form.
  window->RunCommand(458);
  EXPECT_EQ(window->line_count, general);
  EXPECT_NE(Rows(window)[10], before[10]);
  EXPECT_NE(Rows(window)[10].find('('), std::string::npos) << Rows(window)[10];
  EXPECT_TRUE(window->ChildMenu()->actions().size() > 0);
  // The system registers add their section; toggling them back removes it.
  window->RunCommand(489);
  EXPECT_GT(window->line_count, general);
  EXPECT_EQ(RegisterWindowOptions, TRegWindow::kDecimal | TRegWindow::kSystem);
  window->RunCommand(489);
  EXPECT_EQ(window->line_count, general);
  // The keys run the same commands.
  Key(window, Qt::Key_F9);
  EXPECT_EQ(RegisterWindowOptions, 0);
  Key(window, Qt::Key_F6);
  Key(window, Qt::Key_F7);
  EXPECT_EQ(RegisterWindowOptions, TRegWindow::kSymbols | TRegWindow::kMemory);
}

// The Register window's popup: its entries in their order, the three CPU register options in the
// sub-popup "CPUﾚｼﾞｽﾀ", whose items take their check marks and greying when the popup opens and
// run their commands; no access key stands twice in one popup.
TEST_F(ListWindowsTest, TheRegisterPopupHoldsTheCpuRegisterOptionsInItsSubPopup) {
  auto* window = Make<TRegWindow>(2);
  QMenu* menu = window->ChildMenu();
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->title(), QStringLiteral("ﾚｼﾞｽﾀ(&R)"));
  auto texts = [](const QMenu* popup) {
    std::vector<QString> shown;
    for (const QAction* action : popup->actions()) shown.push_back(action->text());
    return shown;
  };
  EXPECT_EQ(texts(menu), (std::vector<QString>{
                             QStringLiteral("値の変更(&C)\tEnter"), QStringLiteral("初期化(&Z)\tF3"),
                             QStringLiteral("ｲﾝｸﾘﾒﾝﾄ(&+)"), QStringLiteral("ﾃﾞｸﾘﾒﾝﾄ(&-)"),
                             QStringLiteral("CPUﾚｼﾞｽﾀ"), QStringLiteral("ｼｽﾃﾑﾚｼﾞｽﾀ表示(&0)")}));
  ASSERT_EQ(menu->actions().size(), 6);
  QMenu* cpu = menu->actions()[4]->menu();
  ASSERT_NE(cpu, nullptr) << "the CPU register options are a sub-popup";
  EXPECT_EQ(texts(cpu), (std::vector<QString>{QStringLiteral("10進数表示(&D)\tF9"),
                                              QStringLiteral("ｼﾝﾎﾞﾙ表示(&S)\tF6"),
                                              QStringLiteral("ﾒﾓﾘ表示(&M)\tF7")}));
  for (const QMenu* popup : {menu, cpu}) {
    std::vector<QChar> keys;
    for (const QAction* action : popup->actions()) {
      const qsizetype at = action->text().indexOf(QLatin1Char('&'));
      if (at >= 0) keys.push_back(action->text().at(at + 1).toUpper());
    }
    for (size_t k = 0; k < keys.size(); ++k)
      EXPECT_EQ(std::count(keys.begin(), keys.end(), keys[k]), 1) << popup->title().toStdString();
  }
  // The popup's opening sets the sub-popup's check marks and greying; its items run their
  // commands.
  auto item = [cpu](int id) -> QAction* {
    for (QAction* action : cpu->actions())
      if (action->data().toInt() == id) return action;
    return nullptr;
  };
  ASSERT_NE(item(458), nullptr);
  ASSERT_NE(item(459), nullptr);
  ASSERT_NE(item(460), nullptr);
  window->RunCommand(458);
  ASSERT_EQ(RegisterWindowOptions, TRegWindow::kDecimal);
  emit menu->aboutToShow();
  EXPECT_TRUE(item(458)->isChecked());
  EXPECT_FALSE(item(459)->isChecked());
  EXPECT_TRUE(item(459)->isEnabled());
  item(459)->trigger();
  EXPECT_EQ(RegisterWindowOptions, TRegWindow::kDecimal | TRegWindow::kMemory);
  TargetRunState = kRunStateRunning;
  emit menu->aboutToShow();
  for (int id : {458, 459, 460}) EXPECT_FALSE(item(id)->isEnabled()) << id;
  TargetRunState = 0;
}

// Command 1100 has no menu entry and is never enabled; its enabler, asked whenever the window's
// popup opens, runs the coprocessor section's refresh hook while that section is shown.
TEST_F(ListWindowsTest, TheCoprocessorEnablerRunsTheRefreshHookOnlyWhileItsSectionIsShown) {
  auto* window = Make<TRegWindow>(2);
  static int refreshes;
  refreshes = 0;
  RegisterWindowExtraRefresh = [] { ++refreshes; };
  QMenu* menu = window->ChildMenu();
  ASSERT_NE(menu, nullptr);
  ASSERT_EQ(RegisterWindowOptions & TRegWindow::kCoprocessor, 0);
  emit menu->aboutToShow();
  EXPECT_EQ(refreshes, 0);
  window->RunCommand(1100);
  ASSERT_NE(RegisterWindowOptions & TRegWindow::kCoprocessor, 0);
  emit menu->aboutToShow();
  EXPECT_EQ(refreshes, 1);
  EXPECT_FALSE(window->CommandEnabled(1100));
  EXPECT_EQ(refreshes, 2);
  window->RunCommand(1100);
  emit menu->aboutToShow();
  EXPECT_EQ(refreshes, 2);
  RegisterWindowExtraRefresh = ExtraRegisterRefreshHook;
}

TEST_F(ListWindowsTest, RegisterEditsActOnTheCursorLineAndBeepWhenRefused) {
  auto* window = Make<TRegWindow>(2);
  Run("_r1=1234");
  window->Refresh(1);
  ASSERT_EQ(Rows(window)[1], " R1              00001234");
  // r0 cannot change: the edit is refused with a beep.
  Key(window, Qt::Key_F3);
  EXPECT_EQ(BeepLine(), "== beeps 1");
  // On r1 the zero is written to the target and the line redrawn in place.
  Key(window, Qt::Key_Down);
  Key(window, Qt::Key_F3);
  EXPECT_EQ(BeepLine(), "== beeps 1");
  EXPECT_EQ(Rows(window)[1], " R1              00000000");
  EXPECT_EQ(BarRows(window), std::vector<int>{1});
  window->RunCommand(456);  // increment
  EXPECT_EQ(Rows(window)[1], " R1              00000001");
  EXPECT_NE(Run("R").find("00000001"), std::string::npos);
}

TEST_F(ListWindowsTest, WhileTheTargetRunsTheCommandsAreGreyAndTheKeysRefuse) {
  auto* registers = Make<TRegWindow>(2);
  auto* stack = Make<TStackWindow>(3);
  auto* backtrace = Make<TBtraceWindow>(5);
  struct Case {
    TSubWindow* window;
    std::vector<int> commands;
    std::vector<int> keys;
  } cases[] = {
      {registers, {454, 455, 456, 457, 458, 459, 460, 489}, {Qt::Key_F3, Qt::Key_F6, Qt::Key_F7, Qt::Key_F9}},
      {stack, {470, 471}, {Qt::Key_F6, Qt::Key_F7}},
      {backtrace, {423, 468, 469}, {Qt::Key_F6, Qt::Key_F7, Qt::Key_F9}},
  };
  TargetRunState = kRunStateRunning;
  StatusMessageCode = 0;
  ASSERT_EQ(RequireTargetStopped(), 0);
  const uint16_t refused = StatusMessageCode;  // status message 7
  ASSERT_NE(refused, 0);
  for (const Case& c : cases) {
    for (int id : c.commands) EXPECT_FALSE(c.window->CommandEnabled(id)) << id;
    for (int key : c.keys) {
      StatusMessageCode = 0;
      Key(c.window, key);
      EXPECT_EQ(StatusMessageCode, refused) << "key " << key;
    }
  }
  EXPECT_EQ(RegisterWindowOptions, 0);
  EXPECT_EQ(StackWindowOptions, 0);
  EXPECT_EQ(BacktraceWindowOptions, kBacktraceShowSource | kBacktraceShowAddress);
  TargetRunState = 0;
  for (int id : {454, 455, 458, 489}) EXPECT_TRUE(registers->CommandEnabled(id)) << id;
  for (int id : {492, 491, 515, 1100}) EXPECT_FALSE(registers->CommandEnabled(id)) << id;
  EXPECT_TRUE(stack->CommandEnabled(470));
}

TEST_F(ListWindowsTest, TheStackWindowAlwaysListsItsLinesFromTheStackPointer) {
  auto* window = Make<TStackWindow>(3);
  EXPECT_EQ(window->line_count, 128u);
  // However far it is paged, the last line is line 127.
  for (int n = 0; n < 30; ++n) Key(window, Qt::Key_PageDown);
  EXPECT_EQ(window->top_line, 128u - window->rows);
  for (int n = 0; n < window->rows; ++n) Key(window, Qt::Key_Down);
  EXPECT_EQ(window->CursorLine(), 127u);
  window->Refresh(1);
  EXPECT_EQ(window->line_count, 128u);
}

TEST_F(ListWindowsTest, ABacktraceWithNoFramesIsEmptyAndItsJumpGrey) {
  auto* window = Make<TBtraceWindow>(5);
  EXPECT_EQ(window->line_count, 0u);
  for (const std::string& row : Rows(window)) EXPECT_EQ(row, "");
  EXPECT_FALSE(window->CommandEnabled(423));
  EXPECT_TRUE(window->CommandEnabled(468));
  EXPECT_TRUE(BarRows(window).empty());
  uint16_t key_before = KeyEventRecord.KeyCode;
  Key(window, Qt::Key_Tab);
  EXPECT_EQ(KeyEventRecord.KeyCode, key_before) << "no jump is sent";
}

TEST_F(ListWindowsTest, TheBreakWindowShowsItsHeaderAloneAndBeepsAtItsActions) {
  auto* window = Make<TBreakWindow>(6);
  std::vector<std::string> rows = Rows(window);
  EXPECT_EQ(rows[0], " NO E/D Address                   Pass  Command");
  EXPECT_EQ(rows[1], "");
  EXPECT_TRUE(BarRows(window).empty()) << "no cursor bar on the header";
  EXPECT_EQ(BeepLine(), "== beeps 0");
  Key(window, Qt::Key_Return);
  Key(window, Qt::Key_Delete);
  Key(window, Qt::Key_F9);
  Key(window, Qt::Key_F4);  // save with no breakpoints
  EXPECT_EQ(BeepLine(), "== beeps 4");
  for (int id : {462, 463, 464, 467}) EXPECT_FALSE(window->CommandEnabled(id)) << id;
  EXPECT_TRUE(window->CommandEnabled(461));
}

// F7 in the Break window asks the engine's hardware-break hook with the Break window's key kind
// while the target is stopped; while it runs the key is refused with status message 7. The menu
// item stays grey either way.
TEST_F(ListWindowsTest, F7InTheBreakWindowAsksTheHardwareBreakHookOnlyWhileStopped) {
  auto* window = Make<TBreakWindow>(6);
  static std::vector<int> kinds;
  kinds.clear();
  HardwareBreakDialogHook = [](int kind, int index) {
    kinds.push_back(kind * 100 + index);
    return 1;
  };
  TargetRunState = 0;
  Key(window, Qt::Key_F7);
  EXPECT_EQ(kinds, std::vector<int>{kHardwareBreakWindowKey * 100});
  EXPECT_FALSE(window->CommandEnabled(465));
  TargetRunState = kRunStateRunning;
  StatusMessageCode = 0;
  Key(window, Qt::Key_F7);
  EXPECT_EQ(kinds.size(), 1u);
  EXPECT_NE(StatusMessageCode, 0);
  TargetRunState = 0;
  StatusMessageCode = 0;
  // The engine's own hook answers 1 and prints nothing.
  HardwareBreakDialogHook = HardwareBreakHook;
  Key(window, Qt::Key_F7);
  EXPECT_EQ(BeepLine(), "== beeps 0");
  EXPECT_EQ(StatusMessageCode, 0);
}

TEST_F(ListWindowsTest, F9DisablesTheCursorLinesBreakpointThroughTheEngine) {
  Run("BP 100000");
  Run("BP 100010");
  auto* window = Make<TBreakWindow>(6);
  ASSERT_EQ(window->breakpoints(), 2);
  Key(window, Qt::Key_Down);
  ASSERT_EQ(window->CursorLine(), 2u);
  EXPECT_EQ(BarRows(window), std::vector<int>{2});
  bool enabled = false;
  EXPECT_EQ(window->CursorBreakpoint(&enabled), 2);
  EXPECT_TRUE(enabled);
  // The menu item's text follows the cursor line's E or D whenever the menu opens.
  // The child menu the frame's menu bar takes in exists once the window shows.
  QMenu* menu = window->findChild<QMenu*>("childMenu");
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu, window->ChildMenu());
  EXPECT_EQ(menu->title(), QStringLiteral("ﾌﾞﾚｰｸ(&B)"));
  auto item_462 = [menu] {
    emit menu->aboutToShow();
    for (QAction* action : menu->actions())
      if (action->data().toInt() == 462) return action->text();
    return QString();
  };
  EXPECT_EQ(item_462(), QStringLiteral("禁止(&D)\tF9,Enter"));
  Key(window, Qt::Key_F9);
  EXPECT_EQ(KeyEventRecord.KeyCode, kWindowBreakAction);
  EXPECT_EQ(WindowCommandArgument, 2u);
  // A request's argument written before the engine takes the command changes nothing.
  GuiRequestBlock[0] = TBreakWindow::kDeleteAll;
  host().Tick();
  window->RefreshAfterChange(false);
  std::vector<std::string> rows = Rows(window);
  EXPECT_EQ(rows[2].substr(0, 6), "  2  D") << rows[2];
  EXPECT_EQ(rows[1].substr(0, 6), "  1  E") << rows[1];
  EXPECT_EQ(item_462(), QStringLiteral("許可(&E)\tF9,Enter"));
  std::string listed = Run("BP");
  EXPECT_NE(listed.find("D"), std::string::npos) << listed;
  // Delete goes the same way.
  Key(window, Qt::Key_Delete);
  host().Tick();
  window->RefreshAfterChange(false);
  EXPECT_EQ(window->breakpoints(), 1);
  EXPECT_EQ(window->CursorLine(), 1u) << "the cursor on the new last line";
}

TEST_F(ListWindowsTest, FifteenBreakpointsGreyTheAddAndInsBeeps) {
  int dialogs = 0;
  services_.break_point_dialog = [&dialogs] {
    ++dialogs;
    return 0;
  };
  for (int n = 0; n < 14; ++n) Run("BP " + runtest::Hex(0x100000 + 4 * n).substr(2));
  auto* window = Make<TBreakWindow>(6);
  ASSERT_EQ(window->breakpoints(), 14);
  EXPECT_TRUE(window->CommandEnabled(461));
  Key(window, Qt::Key_Insert);
  EXPECT_EQ(dialogs, 1) << "the dialog opens below the limit";
  Run("BP 100100");
  window->RefreshAfterChange(true);
  ASSERT_EQ(window->breakpoints(), 15);
  // After the addition the window shows the end of the list with the cursor on the new line.
  EXPECT_EQ(window->CursorLine(), 15u);
  EXPECT_EQ(BarRows(window).back(), window->cursor_row);
  EXPECT_FALSE(window->CommandEnabled(461));
  EXPECT_EQ(BeepLine(), "== beeps 0");
  Key(window, Qt::Key_Insert);
  EXPECT_EQ(dialogs, 1);
  EXPECT_EQ(BeepLine(), "== beeps 1");
}

}  // namespace
