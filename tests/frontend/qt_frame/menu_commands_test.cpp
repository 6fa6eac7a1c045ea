// The application's commands: the enablers' truth table, the run commands as the code window's
// keys, the load commands' refusals, the idle pass, and the menu bar the person sees.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QEventLoop>
#include <QTest>
#include <QTimer>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/coroutine.h"
#include "engine/screen.h"
#include "engine/settings/settings.h"
#include "frontend/project/window_settings.h"
#include "frontend/qt/frame/child_window_table.h"
#include "frontend/qt/frame/frame_menus.h"
#include "frontend/qt/frame/menu_commands.h"
#include "tests/frontend/qt/fake_window_manager.h"
#include "tests/frontend/qt_frame/command_services_double.h"

namespace {

using namespace command_id;

// --- The enablers' truth table ---

struct EnablerCase {
  const char* name;
  EnablerState state;
  // Expected enabled state of: Load, Reload, Go, Come, Trace, Step, Return, Force break,
  // Breakpoint, History window.
  std::vector<bool> expected;
};

EnablerState Stopped(int active_kind = window_kind::kCode) {
  EnablerState s;
  s.active_kind = active_kind;
  s.program_named = true;
  return s;
}

const int kTableIds[] = {kLoad,  kReload,         kGo,          kCome,       kTrace,
                         kStep,  kReturnCommand,  kForceBreak,  kBreakpoint, kHistoryWindow};

class EnablerTable : public ::testing::TestWithParam<EnablerCase> {};

TEST_P(EnablerTable, GreysTheCommandsTheStateForbids) {
  const EnablerCase& c = GetParam();
  ASSERT_EQ(c.expected.size(), std::size(kTableIds));
  for (size_t i = 0; i < std::size(kTableIds); ++i)
    EXPECT_EQ(EvaluateEnabler(kTableIds[i], c.state).enabled, c.expected[i])
        << "command " << kTableIds[i];
}

EnablerCase With(const char* name, EnablerState s, std::vector<bool> expected) {
  return {name, s, std::move(expected)};
}

INSTANTIATE_TEST_SUITE_P(
    States, EnablerTable,
    ::testing::Values(
        //                         Load   Reld   Go     Come   Trace  Step   Ret    Brk    BP     Hist
        With("StoppedInTheCodeWindow", Stopped(),
             {true, true, true, true, true, true, true, false, true, true}),
        With("TargetRuns", [] { auto s = Stopped(); s.target_running = true; return s; }(),
             {false, false, false, false, false, false, false, true, false, true}),
        With("EngineBusy", [] { auto s = Stopped(); s.engine_busy = true; return s; }(),
             {false, false, false, false, false, false, false, true, false, true}),
        // An inspector greys the run commands, not the loads.
        With("InspectorOpen", [] { auto s = Stopped(); s.inspector_open = true; return s; }(),
             {true, true, false, false, false, false, false, false, false, true}),
        // A data window active: Come and Breakpoint need a code window.
        With("DataWindowActive", Stopped(window_kind::kWatch),
             {true, true, true, false, true, true, true, false, false, true}),
        With("Code1Active", Stopped(window_kind::kCode1),
             {true, true, true, true, true, true, true, false, true, true}),
        // Before the first load and after a failed one the name is empty.
        With("NoProgramNamed", [] { auto s = Stopped(); s.program_named = false; return s; }(),
             {true, false, true, true, true, true, true, false, true, true}),
        With("HistoryOff", [] { auto s = Stopped(); s.history_off = true; return s; }(),
             {true, true, true, true, true, true, true, false, true, false})),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Enablers, TheHooksOfTheRunControlAndTheChecksFollowTheirWords) {
  EnablerState s = Stopped();
  EXPECT_FALSE(EvaluateEnabler(kHardwareBreak, s).enabled);
  EXPECT_FALSE(EvaluateEnabler(kEmulationRom, s).enabled);
  EXPECT_FALSE(EvaluateEnabler(kCpuEnvironment, s).enabled);
  EXPECT_TRUE(EvaluateEnabler(kTraceAddress, s).enabled);
  s.history_off = true;
  EXPECT_FALSE(EvaluateEnabler(kTraceMode, s).enabled);
  s.target_running = true;
  EXPECT_FALSE(EvaluateEnabler(kTraceAddress, s).enabled);
  s.resize_mode = true;
  s.hints_in_bars = false;
  EXPECT_TRUE(EvaluateEnabler(kWindowResize, s).checked);
  EXPECT_FALSE(EvaluateEnabler(kHint, s).checked);
  EXPECT_TRUE(EvaluateEnabler(kHint, s).checkable);
}

// --- The commands' services ---

// The services installed last answer while their install lives; the ones before come back
// after it, and with none a command stops the program rather than doing nothing.
TEST(CommandServicesInstallTest, TheLastInstalledAnswerAndAMissingOneStopsTheProgram) {
  frametest::FakeCommandServices outer;
  frametest::FakeCommandServices inner;
  inner.target_running = true;
  {
    CommandServicesInstall outer_install(outer);
    EXPECT_FALSE(CurrentEnablerState().target_running);
    {
      CommandServicesInstall inner_install(inner);
      EXPECT_TRUE(CurrentEnablerState().target_running);
      RunCommandEnablers(nullptr);
    }
    EXPECT_FALSE(CurrentEnablerState().target_running);
    RunCommandEnablers(nullptr);
  }
  EXPECT_EQ(inner.gates_armed, 1);
  EXPECT_EQ(outer.gates_armed, 1);
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(RunApplicationCommand(command_id::kGo), "without their services");
}

// --- The commands on the engine's words ---

class CommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetWindowManager();
    ResetWindowSettings();
    EngineWaitState = kEngineWaitKey;
    LoadNameBuffer[0] = '\0';
    client_ = std::make_unique<QMdiArea>();
    ChildWindowClient = client_.get();
    for (int kind : {window_kind::kWatch, window_kind::kCode}) {
      auto* window = new QMdiSubWindow;
      window->setWidget(new QWidget);
      client_->addSubWindow(window);
      ChildWindowTable[kind] = window;
    }
    CurrentCodeWindowKind = window_kind::kCode;
    ActiveWindowIndex = window_kind::kCode;
    InstallWindowManager(window_manager_);
    window_manager_.post_tick = [this] { ++ticks_; };
    KeyEventRecord.KeyCode = 0;
    KeyEventRecord.ShiftBits = 0x55;
  }
  void TearDown() override {
    ResetWindowManager();
    ChildWindowClient = nullptr;
    // A test that made the engine busy leaves the bars' enablers of the next test alone.
    EngineWaitState = kEngineWaitKey;
  }

  frametest::FakeCommandServices services_;
  CommandServicesInstall install_{services_};
  int16_t& g_mode = services_.progress_mode;
  std::unique_ptr<QMdiArea> client_;
  qttest::FakeWindowManager window_manager_;
  int ticks_ = 0;
};

struct RunKeyCase {
  int id;
  uint16_t key_code;
  uint16_t shift_bits;
};

TEST_F(CommandTest, RunCommandsBecomeTheCodeWindowsKeysWithOneHeartbeat) {
  const RunKeyCase cases[] = {
      {kGo, 0x66, 0},          {kStep, 0x6B, 0},   {kTrace, 0x69, 0},
      {kReturnCommand, 0x66, kCtrlBit}, {kCome, 0x68, 0}, {kBreakpoint, 0x6A, 0},
  };
  for (const RunKeyCase& c : cases) {
    ticks_ = 0;
    KeyEventRecord.KeyCode = 0;
    KeyEventRecord.ShiftBits = 0x55;
    RunApplicationCommand(c.id);
    EXPECT_EQ(KeyEventRecord.KeyCode, c.key_code) << c.id;
    EXPECT_EQ(KeyEventRecord.ShiftBits, c.shift_bits) << c.id;
    EXPECT_EQ(ticks_, 1) << c.id;
  }
}

TEST_F(CommandTest, ARunCommandWhoseEnablerIsOffSendsNothing) {
  ActiveWindowIndex = window_kind::kWatch;  // Come and Breakpoint need a code window
  RunApplicationCommand(kCome);
  RunApplicationCommand(kBreakpoint);
  EngineWaitState = kEngineWaitBusy;  // busy: no Go
  RunApplicationCommand(kGo);
  EXPECT_EQ(KeyEventRecord.KeyCode, 0);
  EXPECT_EQ(ticks_, 0);
  // Force break is the one that works while busy: ESC.
  RunApplicationCommand(kForceBreak);
  EXPECT_EQ(KeyEventRecord.Character, kEsc);
  EXPECT_EQ(ticks_, 1);
}

TEST_F(CommandTest, LoadDuringADownloadAndReloadWithoutANameDoNothing) {
  int dialogs = 0;
  services_.choose_load_file = [&](const std::string&) {
    ++dialogs;
    return std::string();
  };
  g_mode = kDownloadRunning;
  RunApplicationCommand(kLoad);
  EXPECT_EQ(dialogs, 0);
  g_mode = kDownloadOff;
  RunApplicationCommand(kLoad);
  EXPECT_EQ(dialogs, 1);  // the set-up worked: the dialog opens when no download runs
  // A cancelled dialog loads nothing: no heartbeat, no progress wanted.
  EXPECT_EQ(ticks_, 0);
  EXPECT_EQ(g_mode, kDownloadOff);
  RunApplicationCommand(kReload);  // LoadNameBuffer is empty
  EXPECT_EQ(services_.refreshes, 0);
}

TEST_F(CommandTest, TheEnablersPassOpensTheHeartbeatGateEveryTime) {
  ASSERT_EQ(services_.gates_armed, 0);
  RunCommandEnablers(nullptr);
  RunCommandEnablers([](int, const CommandEnable&) {});
  EXPECT_EQ(services_.gates_armed, 2);
}

TEST_F(CommandTest, WindowResizeFlipsTheModeAndClearsEveryChildsPlacementFlag) {
  for (int kind = 0; kind < kWindowSettingsRecords; ++kind) WindowSettings[kind].flag = 3;
  WindowResizeMode = 0;
  RunApplicationCommand(kWindowResize);
  EXPECT_EQ(WindowResizeMode, 1);
  for (int kind = 0; kind < kChildWindowKinds; ++kind) EXPECT_EQ(WindowSettings[kind].flag, 0);
  EXPECT_EQ(WindowSettings[kFrameRecord].flag, 3);
  RunApplicationCommand(kWindowResize);
  EXPECT_EQ(WindowResizeMode, 0);
}

TEST_F(CommandTest, WindowBarButtonsBringTheirWindowsForward) {
  ASSERT_EQ(client_->activeSubWindow(), nullptr);
  RunApplicationCommand(kWatchWindow);
  EXPECT_EQ(client_->activeSubWindow(), ChildWindowTable[window_kind::kWatch]);
  RunApplicationCommand(kCodeWindow);
  EXPECT_EQ(client_->activeSubWindow(), ChildWindowTable[window_kind::kCode]);
}

// --- The menu bar ---

class MenuBarTest : public CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    frame_ = std::make_unique<QMainWindow>();
    commands_ = new FrameCommands(frame_.get(), services_);
  }
  void TearDown() override {
    frame_.reset();
    CommandTest::TearDown();
  }
  std::unique_ptr<QMainWindow> frame_;
  FrameCommands* commands_ = nullptr;
};

TEST_F(MenuBarTest, HasThePopupsInTheirPlacesWithTheChildsAsTheSixth) {
  EXPECT_EQ(commands_->popup(0)->title(), QString::fromUtf8("ﾌｧｲﾙ(&F)"));
  EXPECT_EQ(commands_->popup(4)->title(), QString::fromUtf8("実行(&G)"));
  EXPECT_EQ(commands_->popup(5), nullptr);  // no child popup yet
  EXPECT_EQ(commands_->popup(8)->title(), QString::fromUtf8("ﾍﾙﾌﾟ(&H)"));
  auto* window = new QMdiSubWindow;
  auto* menu = new QMenu(QString::fromUtf8("ｺｰﾄﾞ(&C)"), window);
  menu->setObjectName("childMenu");
  window->setWidget(new QWidget);
  commands_->ChildActivated(window);
  EXPECT_EQ(commands_->popup(5), menu);
  EXPECT_EQ(commands_->popup(6)->title(), QString::fromUtf8("表示(&V)"));
  commands_->ChildActivated(nullptr);
  EXPECT_EQ(commands_->popup(5), nullptr);
  delete window;
}

TEST_F(MenuBarTest, AltRWithTheRegisterWindowActiveOpensItsMenuAndAltGTheRunMenu) {
  // The Register window's popup "ﾚｼﾞｽﾀ(&R)" in the child's place: its access key is its own,
  // and the Run menu answers to G.
  frame_->resize(800, 600);
  frame_->show();
  QApplication::setActiveWindow(frame_.get());
  ASSERT_TRUE(QTest::qWaitForWindowActive(frame_.get()));
  auto* window = new QMdiSubWindow;
  auto* registers = new QMenu(QString::fromUtf8("ﾚｼﾞｽﾀ(&R)"), window);
  registers->setObjectName("childMenu");
  registers->addAction(QStringLiteral("x"));
  window->setWidget(new QWidget);
  commands_->ChildActivated(window);
  ASSERT_EQ(commands_->popup(5), registers);
  QMenu* run = commands_->popup(4);
  struct Case {
    Qt::Key key;
    QMenu* opens;
  } cases[] = {{Qt::Key_R, registers},
               {Qt::Key_G, run},
               {Qt::Key_F, commands_->popup(0)},
               {Qt::Key_V, commands_->popup(6)}};
  for (const Case& c : cases) {
    // The frame active again after the popup before.
    QApplication::setActiveWindow(frame_.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame_.get()));
    QTest::keyClick(frame_.get(), c.key, Qt::AltModifier);
    QApplication::processEvents();
    EXPECT_TRUE(c.opens->isVisible()) << c.opens->title().toStdString();
    for (QMenu* other : {registers, run, commands_->popup(0), commands_->popup(6)}) {
      if (other != c.opens) {
        EXPECT_FALSE(other->isVisible()) << other->title().toStdString();
      }
    }
    // Esc closes the popup, a second Esc leaves the menu bar.
    QTest::keyClick(c.opens, Qt::Key_Escape);
    QTest::keyClick(frame_->menuBar(), Qt::Key_Escape);
    QApplication::processEvents();
    ASSERT_FALSE(c.opens->isVisible());
  }
  commands_->ChildActivated(nullptr);
  delete window;
}

TEST_F(MenuBarTest, AChildsOwnEditGroupTakesThePlacesOfEditAndSearchWhileItIsActive) {
  QMenu* frame_edit = commands_->popup(1);
  QMenu* frame_search = commands_->popup(2);
  ASSERT_EQ(frame_edit->title(), QString::fromUtf8("編集(&E)"));
  ASSERT_EQ(frame_search->title(), QString::fromUtf8("検索(&S)"));
  auto* memo = new QMdiSubWindow;
  memo->setWidget(new QWidget);
  auto* edit = new QMenu(QString::fromUtf8("編集(&E)"), memo);
  edit->setObjectName("editGroupMenu");
  auto* search = new QMenu(QString::fromUtf8("検索(&S)"), memo);
  search->setObjectName("searchGroupMenu");
  auto* child = new QMenu(QString::fromUtf8("メモ(&M)"), memo);
  child->setObjectName("childMenu");
  auto* other = new QMdiSubWindow;
  other->setWidget(new QWidget);
  struct Step {
    QMdiSubWindow* active;
    QMenu* edit;
    QMenu* search;
  };
  // Again and again, and with the same window twice: the places never double up.
  const Step steps[] = {{memo, edit, search},          {other, frame_edit, frame_search},
                        {memo, edit, search},          {memo, edit, search},
                        {nullptr, frame_edit, frame_search}};
  for (const Step& step : steps) {
    commands_->ChildActivated(step.active);
    EXPECT_EQ(commands_->popup(0)->title(), QString::fromUtf8("ﾌｧｲﾙ(&F)"));
    EXPECT_EQ(commands_->popup(1), step.edit);
    EXPECT_EQ(commands_->popup(2), step.search);
    EXPECT_EQ(commands_->popup(3)->title(), QString::fromUtf8("設定(&O)"));
    EXPECT_EQ(commands_->popup(5), step.active == memo ? child : nullptr);
    // Eight popups, the child's place and the child's popup when it has one.
    EXPECT_EQ(commands_->menu_bar()->actions().size(), step.active == memo ? 10 : 9);
  }
  // A window that goes while its group is shown gives the places back.
  commands_->ChildActivated(memo);
  delete memo;
  EXPECT_EQ(commands_->popup(1), frame_edit);
  EXPECT_EQ(commands_->popup(2), frame_search);
  delete other;
}

TEST_F(MenuBarTest, ItemsShowTheirTextsWithShortcutLabelsThatAreNoShortcuts) {
  QAction* go = commands_->action(kGo);
  ASSERT_NE(go, nullptr);
  EXPECT_EQ(go->text(), QString::fromUtf8("ﾌﾟﾛｸﾞﾗﾑ実行(&G)\tF5"));
  EXPECT_TRUE(commands_->popup(4)->actions().contains(go));
  for (int id : ApplicationCommandIds()) {
    ASSERT_NE(commands_->action(id), nullptr) << id;
    EXPECT_TRUE(commands_->action(id)->shortcut().isEmpty()) << id;
  }
  EXPECT_EQ(commands_->action(kUserLayout1 + 1)->text(), QString::fromUtf8("ﾕｰｻﾞ配置2(&2)\tCtrl+2"));
}

TEST_F(MenuBarTest, TheIdlePassGreysTheItemsWhenTheEngineBecomesBusy) {
  QAction* go = commands_->action(kGo);
  QAction* brk = commands_->action(kForceBreak);
  ASSERT_TRUE(go->isEnabled());
  ASSERT_FALSE(brk->isEnabled());
  EngineWaitState = kEngineWaitBusy;
  // Nothing but the event loop going idle (waiting for its timer) runs the pass.
  QEventLoop loop;
  QTimer::singleShot(20, &loop, &QEventLoop::quit);
  loop.exec();
  EXPECT_FALSE(go->isEnabled());
  EXPECT_TRUE(brk->isEnabled());
}

TEST_F(MenuBarTest, OpeningAPopupRenamesTheCodeWindowsViewItems) {
  auto* window = new QMdiSubWindow;
  window->setWidget(new QWidget);
  auto* menu = new QMenu(window);
  menu->setObjectName("childMenu");
  QAction* view = menu->addAction("x");
  view->setProperty("commandId", kToggleView);
  QAction* line = menu->addAction("y");
  line->setProperty("commandId", kCodeLine);
  commands_->ChildActivated(window);
  ActiveWindowIndex = window_kind::kCode;
  CodeViewMode = 2;
  commands_->PopupOpening();
  EXPECT_EQ(view->text(), QString::fromUtf8("ｱｾﾝﾌﾞﾗ(&A)\tF3"));
  EXPECT_EQ(line->text(), QString::fromUtf8("行番号(&L)..\tCtrl+QL"));
  CodeViewMode = 1;
  commands_->PopupOpening();
  EXPECT_EQ(view->text(), QString::fromUtf8("ｿｰｽ(&S)\tF3"));
  EXPECT_EQ(line->text(), QString::fromUtf8("ｱﾄﾞﾚｽ(&A)..\tCtrl+QL"));
  // Another window active: the texts stay as they are.
  ActiveWindowIndex = window_kind::kWatch;
  CodeViewMode = 2;
  commands_->PopupOpening();
  EXPECT_EQ(view->text(), QString::fromUtf8("ｿｰｽ(&S)\tF3"));
  CodeViewMode = 0;
  delete window;
}

}  // namespace
