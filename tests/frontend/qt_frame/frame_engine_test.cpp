// The frame around the real engine on the built-in simulated board: a start that fails, the
// first paint, and the shut-down with its question.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QKeyEvent>
#include <QMdiSubWindow>
#include <QListWidget>
#include <QMenu>
#include <QScrollBar>
#include <QTextCursor>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "engine/settings/command_phase.h"
#include "engine/coroutine.h"
#include "engine/gui_request.h"
#include "engine/messages.h"
#include "engine/screen.h"
#include "engine/settings/shared_buffers.h"
#include "engine/shell/window_commands.h"
#include "engine/window_side.h"
#include "frontend/project/project_file.h"
#include "frontend/qt/bridge/heartbeat.h"
#include "frontend/qt/bridge/qt_window_side.h"
#include "frontend/qt/cells/selection.h"
#include "frontend/qt/dialogs/dialog_base.h"
#include "frontend/qt/dialogs/list_dialogs.h"
#include "frontend/qt/frame/child_window_table.h"
#include "frontend/qt/frame/frame_bars.h"
#include "frontend/qt/frame/frame_menus.h"
#include "frontend/qt/frame/mdi_client.h"
#include "frontend/qt/frame/menu_commands.h"
#include "frontend/qt/frame/status_bar.h"
#include "frontend/qt/frame/vn_frame.h"
#include "frontend/qt/frame_dialogs/dialog_hooks.h"
#include "frontend/qt/windows/code_window.h"
#include "frontend/qt/windows/main_window.h"
#include "frontend/qt/windows/memo_window.h"
#include "frontend/qt/windows/memory_window.h"
#include "frontend/window_side/window_side_host.h"
#include "platform/clock.h"
#include "platform/driver/builtin_board.h"
#include "platform/text_encoding.h"
#include "symbols/codepane/code_navigation.h"
#include "symbols/codepane/code_pane.h"
#include "system/system_initializer.h"
#include "target/access/target_environment.h"
#include "target/registers/register_table.h"
#include "tests/frontend/qt/shown_cells.h"
#include "tests/support/scratch_directory.h"
#include "tests/frontend/qt_frame/window_side_fixture.h"

namespace {

using frametest::FrameEngineTest;
using frametest::WindowSideTest;

TEST_F(FrameEngineTest, AMissingProjectFileEndsTheProgramWithoutEngineWindowsOrSaving) {
  std::remove(kProjectFileName);
  auto frame = MakeFrame();
  ASSERT_EQ(ExitRequest, 1);
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0], "VANTREL ERROR: Can't Open ZVNZ850UZO1C.JPJ");
  frame->SetupWindow();
  EXPECT_FALSE(EngineCoroutineAlive());
  frame->show();
  QApplication::processEvents();  // the first paint, then the queued close
  QApplication::processEvents();
  EXPECT_EQ(ChildWindowsCreated, 0);
  EXPECT_TRUE(frame->destroyed());
  EXPECT_FALSE(frame->isVisible());
  EXPECT_EQ(boxes_.size(), 1u);  // no "Exit VANTREL" question
  EXPECT_EQ(directory_.ReadFile("ZVNZ850UZO1C.DAT"), "");
  EXPECT_EQ(directory_.ReadFile(kProjectFileName), "");
}

// The start-up error box: Cancel lets the engine go on to its prompt, OK ends the program at the
// first paint, before any window, without touching the state file.
TEST_F(FrameEngineTest, CancelOnTheStartUpErrorBoxLetsTheEngineGoOn) {
  auto frame = MakeFrame();
  std::strcpy(TextExchangeBuffer, " -TAB 2 -BPS 4800 ");
  answer_ = kBoxAnswerCancel;
  frame->SetupWindow();
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_NE(boxes_[0].find("VANTREL ERROR: "), std::string::npos);
  EXPECT_NE(boxes_[0].find("-BPS 4800"), std::string::npos) << boxes_[0];
  EXPECT_NE(boxes_[0].find("\nVANTRELを終了してもよいですか？"), std::string::npos) << boxes_[0];
  EXPECT_EQ(ExitRequest, 0);
  EXPECT_TRUE(frame->engine_reached_prompt());
  frame->HandleFirstPaint();
  EXPECT_EQ(ChildWindowsCreated, 1);
}

TEST_F(FrameEngineTest, OkOnTheStartUpErrorBoxEndsTheProgramWithoutWindowsOrStateFile) {
  auto frame = MakeFrame();
  std::strcpy(TextExchangeBuffer, " -TAB 2 -BPS 4800 ");
  answer_ = kBoxAnswerOk;
  frame->SetupWindow();
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(ExitRequest, 1);
  EXPECT_EQ(RunSetupAtExit, 1);
  EXPECT_FALSE(frame->engine_reached_prompt());
  frame->show();
  QApplication::processEvents();
  QApplication::processEvents();
  EXPECT_EQ(ChildWindowsCreated, 0);
  EXPECT_TRUE(frame->destroyed());
  EXPECT_EQ(directory_.ReadFile("ZVNZ850UZO1C.DAT"), "");
  EXPECT_EQ(directory_.ReadFile(kProjectFileName), shipped_project_);
  // Without -Q the set-up tool is not started after a failed start.
  EXPECT_EQ(boxes_.size(), 1u);
  RunSetupAtExit = 0;
}

TEST_F(FrameEngineTest, TheFirstPaintCreatesEveryFixedWindowAndOkOnExitSavesBothFiles) {
  auto frame = MakeFrame();
  ASSERT_EQ(ExitRequest, 0);
  frame->SetupWindow();
  ASSERT_TRUE(frame->engine_reached_prompt());
  ASSERT_EQ(EngineWaitState, kEngineWaitKey);
  frame->HandleFirstPaint();
  ASSERT_EQ(ChildWindowsCreated, 1);
  for (int kind = 0; kind < window_kind::kCount; ++kind) {
    if (kind == window_kind::kInspect) {
      EXPECT_EQ(ChildWindowTable[kind], nullptr);
    } else {
      ASSERT_NE(ChildWindowTable[kind], nullptr) << kind;
    }
  }
  EXPECT_EQ(ChildWindowTable[window_kind::kCode]->windowTitle(), "コード");
  EXPECT_EQ(ChildWindowTable[window_kind::kCommand]->windowTitle(), "コマンド");
  EXPECT_TRUE(directory_.ReadFile("ZVNZ850UZO1C.DAT").empty());
  frame->resize(900, 700);  // the saved frame line changes with it
  answer_ = kBoxAnswerOk;
  EXPECT_TRUE(frame->close());
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0], "Exit VANTREL: ＶＡＴＮＲＥＬを終了します");
  EXPECT_EQ(phase_in_box_, kCommandPhaseClosing);
  EXPECT_TRUE(frame->destroyed());
  EXPECT_FALSE(directory_.ReadFile("ZVNZ850UZO1C.DAT").empty());
  std::string project = directory_.ReadFile(kProjectFileName);
  EXPECT_NE(project, shipped_project_);
  EXPECT_NE(project.find("Frame Window=[0,0,900,700]"), std::string::npos) << project;
}

TEST_F(FrameEngineTest, CancelOnExitKeepsTheProgramAndGivesBackTheCommandPhase) {
  auto frame = MakeFrame();
  frame->SetupWindow();
  frame->HandleFirstPaint();
  CommandPhase = kCommandPhaseBackgroundGo;
  answer_ = kBoxAnswerCancel;
  EXPECT_FALSE(frame->close());
  EXPECT_EQ(phase_in_box_, kCommandPhaseClosing);
  EXPECT_EQ(CommandPhase, kCommandPhaseBackgroundGo);
  EXPECT_FALSE(frame->destroyed());
  EXPECT_EQ(directory_.ReadFile(kProjectFileName), shipped_project_);
  EXPECT_TRUE(directory_.ReadFile("ZVNZ850UZO1C.DAT").empty());
  CommandPhase = 0;
}

TEST_F(FrameEngineTest, AChildThatRefusesTheCloseKeepsTheProgramWithNothingSavedOrClosed) {
  auto frame = MakeFrame();
  frame->SetupWindow();
  frame->HandleFirstPaint();
  int asked = 0;
  bool refuse = true;
  plain_services_.children_can_close = [&] {
    ++asked;
    return !refuse;
  };
  CommandPhase = kCommandPhaseBackgroundGo;
  answer_ = kBoxAnswerOk;
  EXPECT_FALSE(frame->close());
  EXPECT_EQ(asked, 1) << "the children are asked once the exit is confirmed";
  EXPECT_EQ(CommandPhase, kCommandPhaseBackgroundGo);
  EXPECT_FALSE(frame->destroyed());
  EXPECT_EQ(directory_.ReadFile(kProjectFileName), shipped_project_) << "nothing saved";
  EXPECT_TRUE(directory_.ReadFile("ZVNZ850UZO1C.DAT").empty());
  CommandPhase = 0;
  // Cancel on the question does not ask them.
  answer_ = kBoxAnswerCancel;
  EXPECT_FALSE(frame->close());
  EXPECT_EQ(asked, 1);
  // Once they agree, the program ends as always.
  refuse = false;
  answer_ = kBoxAnswerOk;
  EXPECT_TRUE(frame->close());
  EXPECT_EQ(asked, 2);
  EXPECT_TRUE(frame->destroyed());
  EXPECT_FALSE(directory_.ReadFile("ZVNZ850UZO1C.DAT").empty());
}

TEST_F(FrameEngineTest, APendingErrorAtExitIsShownAndTheStateFileStillSaved) {
  auto frame = MakeFrame();
  frame->SetupWindow();
  frame->HandleFirstPaint();
  PendingErrorId = 100;
  answer_ = kBoxAnswerOk;
  EXPECT_TRUE(frame->close());
  ASSERT_EQ(boxes_.size(), 2u);
  EXPECT_EQ(boxes_[1].rfind("System Error: ", 0), 0u) << boxes_[1];
  EXPECT_EQ(PendingErrorId, 0);
  EXPECT_FALSE(directory_.ReadFile("ZVNZ850UZO1C.DAT").empty());
}

// The whole window side: the frame with the Qt window side installed, its real cell windows.
TEST_F(WindowSideTest, TypedCommandsReachTheEngineAndTheCommandWindowShowsItsConsole) {
  Start();
  ASSERT_EQ(ChildWindowsCreated, 1);
  ASSERT_NE(Window(window_kind::kCommand), nullptr);
  EXPECT_NE(Rows(window_kind::kCommand).find("VANTREL"), std::string::npos)
      << Rows(window_kind::kCommand);
  Type(window_kind::kCommand, "junk");
  std::string rows = Rows(window_kind::kCommand);
  EXPECT_NE(rows.find(">junk\n コマンド エラー\n>"), std::string::npos) << rows;
  // The heartbeat's dump lists every fixed window and the status fields.
  QtWindowSide::Get().Tick();
  std::string dump = directory_.ReadFile("dump.txt");
  EXPECT_NE(dump.find("== 11 Command Window | コマンド | "), std::string::npos) << dump;
  EXPECT_NE(dump.find("== 12 Code Window | コード | "), std::string::npos);
  EXPECT_EQ(dump.find("== 9 "), std::string::npos);
  // The PC field shows the register engine's PC.
  char pc[16];
  std::snprintf(pc, sizeof pc, "%08X", RegisterValues[kRegisterSlotPc]);
  ASSERT_NE(RegisterValues[kRegisterSlotPc], 0u);
  EXPECT_NE(dump.find(std::string("\n== status |  | ") + pc + "\n"), std::string::npos) << dump;
}

// Bringing another window forward and the Command window back leaves a command line typed
// half-way shown once, and it goes on where it stood. (An activation leaves the panes' layout;
// a new layout, which fills the console again from its scroll-back, has its own test below.)
TEST_F(WindowSideTest, AHalfTypedLineSurvivesALayoutOfThePanesOnce) {
  Start();
  ActivateChildWindow(window_kind::kCommand);
  ASSERT_EQ(ActiveWindowIndex, window_kind::kCommand);
  auto last_row = [this] {
    std::string rows = Rows(window_kind::kCommand);
    rows.pop_back();
    return rows.substr(rows.rfind('\n') + 1);
  };
  QTest::keyClicks(Window(window_kind::kCommand)->view(), "ju");
  ASSERT_EQ(last_row(), ">ju");
  for (int kind : {window_kind::kCode, window_kind::kCommand}) {
    ActivateChildWindow(kind);
    QApplication::processEvents();
    ASSERT_EQ(ActiveWindowIndex, kind);
    EXPECT_EQ(last_row(), ">ju") << Rows(window_kind::kCommand);
  }
  Type(window_kind::kCommand, "nk");
  std::string rows = Rows(window_kind::kCommand);
  EXPECT_NE(rows.find("\n>junk\n コマンド エラー\n>"), std::string::npos) << rows;
}

// Shift+F2 in the Command window: the history dialog lists the commands oldest first, numbered
// down to 1, and opens on the newest, which OK puts on the command line.
TEST_F(WindowSideTest, TheHistoryDialogOpensOnTheNewestCommand) {
  Start();
  ActivateChildWindow(window_kind::kCommand);
  ASSERT_EQ(ActiveWindowIndex, window_kind::kCommand);
  for (const char* command : {"? 1", "? 2", "? 3"}) Type(window_kind::kCommand, command);
  ASSERT_NE(Rows(window_kind::kCommand).find(">? 3\n(int ) 3 (0x3)\n>"), std::string::npos)
      << Rows(window_kind::kCommand);
  std::vector<std::string> shown;
  std::string selected;
  // Polls for the dialog rather than guessing when it is up; it goes with the frame.
  auto* poll = new QTimer(frame_.get());
  QObject::connect(poll, &QTimer::timeout, [&, poll] {
    auto* dialog = dynamic_cast<HistSymExtDialog*>(QApplication::activeModalWidget());
    if (!dialog) return;
    poll->stop();
    for (int i = 0; i < dialog->list()->count(); ++i)
      shown.push_back(dialog->list()->item(i)->text().toStdString());
    if (QListWidgetItem* item = dialog->list()->currentItem()) selected = item->text().toStdString();
    dialog->accept();
  });
  poll->start(10);
  QTest::keyClick(Window(window_kind::kCommand)->view(), Qt::Key_F2, Qt::ShiftModifier);
  EXPECT_EQ(shown, (std::vector<std::string>{"  3: ? 1", "  2: ? 2", "  1: ? 3"}));
  EXPECT_EQ(selected, "  1: ? 3");
  std::string rows = Rows(window_kind::kCommand);
  rows.pop_back();
  EXPECT_EQ(rows.substr(rows.rfind('\n') + 1), ">? 3") << rows;
}

TEST_F(WindowSideTest, TheEnginesCloseRequestIsCarriedOutAfterTheKeyLoopHasReturned) {
  Start();
  answer_ = kBoxAnswerOk;
  Type(window_kind::kCommand, "exit");
  // The key loop has returned: the frame and its windows are still there, the close is queued.
  EXPECT_TRUE(QtWindowSide::Get().close_pending());
  EXPECT_FALSE(frame_->destroyed());
  ASSERT_NE(Window(window_kind::kCommand), nullptr);
  EXPECT_TRUE(boxes_.empty());
  QApplication::processEvents();
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0], "Exit VANTREL: ＶＡＴＮＲＥＬを終了します");
  EXPECT_TRUE(frame_->destroyed());
  EXPECT_FALSE(directory_.ReadFile("ZVNZ850UZO1C.DAT").empty());
  EXPECT_NE(directory_.ReadFile("dump.txt").find("== 12 Code Window"), std::string::npos);
}

TEST_F(WindowSideTest, AFailedLaterReadClosesFromTheEventLoopAndTheStateFileIsStillSaved) {
  auto* client = new TMDICltNEW(QtClientKeys());
  frame_ = std::make_unique<VN_Frame>(client, kProductTitle, ProgramEngineHost(), qt_services_);
  QtWindowSide::Get().Install(frame_.get(), "");
  frame_->SetupWindow();
  ASSERT_TRUE(frame_->engine_reached_prompt());
  std::remove(kProjectFileName);  // the first paint's sections can no longer be read
  frame_->show();
  QApplication::processEvents();
  ASSERT_FALSE(boxes_.empty());
  EXPECT_EQ(boxes_[0], "VANTREL ERROR: Can't Open ZVNZ850UZO1C.JPJ");
  QApplication::processEvents();
  EXPECT_TRUE(frame_->destroyed());
  EXPECT_EQ(boxes_.size(), 1u);  // no close question
  EXPECT_FALSE(directory_.ReadFile("ZVNZ850UZO1C.DAT").empty());
  EXPECT_EQ(directory_.ReadFile(kProjectFileName), "");
}

// The engine screen windows' vertical scroll bars: each action reaches the engine as its window
// command, the thumb stands where the engine reports it (request 22) and never where the bar's
// own step would have put it.
TEST_F(WindowSideTest, TheScrollBarsMoveThePanesAndTheThumbFollowsTheEngine) {
  Start();
  Type(window_kind::kCommand, "L " VANTREL_SOURCE_DIR "/run/demo/demo.elf");
  ASSERT_NE(LoadNameBuffer[0], '\0');
  auto* code = dynamic_cast<TMainWindow*>(Window(window_kind::kCode));
  ASSERT_NE(code, nullptr);
  QScrollBar* bar = code->scroll_bar();
  ASSERT_NE(bar, nullptr);
  EXPECT_TRUE(bar->isVisible());
  EXPECT_EQ(bar->minimum(), 0);
  EXPECT_EQ(bar->maximum(), 1000);
  // The Code window is the active one after the load (activating it again would minimise it).
  ASSERT_EQ(ChildWindowClient->activeSubWindow(), code);
  ASSERT_FALSE(code->isMinimized());
  // Disassembly: the pane scrolls through the whole memory-map range.
  KeyEventRecord.KeyCode = kWindowDisassemblyView;
  KeyEventRecord.SenderKind = window_kind::kCode;
  code->ProcessKey();
  ASSERT_EQ(CodeViewMode, kCodeViewDisassembly);
  auto first_row = [&] { return Rows(window_kind::kCode).substr(0, Rows(window_kind::kCode).find('\n')); };
  auto engine_thumb = [] {
    uint16_t position = 0;
    RunUnderWindowTrap([&position] { position = GetCodeScrollPosition(); });
    return int{position};
  };

  // A drag let go at the middle: the pane jumps there and the thumb is the engine's.
  const std::string at_entry = first_row();
  bar->setSliderDown(true);
  bar->setSliderPosition(500);
  bar->setSliderDown(false);
  QApplication::processEvents();
  EXPECT_NE(first_row(), at_entry);
  EXPECT_EQ(bar->value(), engine_thumb());
  EXPECT_NEAR(bar->value(), 500, 2);

  // A line step moves the pane by one row; the thumb stays the engine's, not the bar's step.
  const std::string before = Rows(window_kind::kCode);
  const int thumb = bar->value();
  bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
  QApplication::processEvents();
  const std::string after = Rows(window_kind::kCode);
  ASSERT_NE(after, before);
  EXPECT_EQ(after.substr(0, after.find('\n')), before.substr(before.find('\n') + 1,
                                                             before.find('\n', before.find('\n') + 1) -
                                                                 before.find('\n') - 1));
  EXPECT_EQ(bar->value(), engine_thumb());
  EXPECT_LE(bar->value() - thumb, 1);
  // The top.
  bar->triggerAction(QAbstractSlider::SliderToMinimum);
  QApplication::processEvents();
  EXPECT_EQ(bar->value(), engine_thumb());
  EXPECT_NE(Rows(window_kind::kCode), after);

  // The Command window: a page up from the end of a long console shows older lines, and its
  // thumb leaves the end.
  for (int i = 0; i < 12; ++i) Type(window_kind::kCommand, "D 0");
  auto* command = dynamic_cast<TMainWindow*>(Window(window_kind::kCommand));
  ASSERT_NE(command, nullptr);
  ActivateChildWindow(window_kind::kCommand);
  QApplication::processEvents();
  command->SetScrollThumb(1000);
  const std::string console = Rows(window_kind::kCommand);
  command->scroll_bar()->triggerAction(QAbstractSlider::SliderPageStepSub);
  QApplication::processEvents();
  EXPECT_NE(Rows(window_kind::kCommand), console);
  EXPECT_GT(command->scroll_bar()->value(), 0);
  EXPECT_LT(command->scroll_bar()->value(), 1000);
}

TEST_F(WindowSideTest, CtrlTabInAnEngineWindowGoesToTheNextWindowAndNoWindowCloses) {
  Start();
  ActivateChildWindow(window_kind::kCommand);
  QApplication::processEvents();
  ASSERT_EQ(ActiveWindowIndex, window_kind::kCommand);
  Window(window_kind::kCommand)->view()->setFocus();
  QTest::keyClick(Window(window_kind::kCommand)->view(), Qt::Key_Tab, Qt::ControlModifier);
  QApplication::processEvents();
  EXPECT_EQ(ActiveWindowIndex, window_kind::kCode);
  size_t windows = ChildWindowClient->subWindowList().size();
  QTest::keyClick(Window(window_kind::kCode)->view(), Qt::Key_W, Qt::ControlModifier);
  QTest::keyClick(Window(window_kind::kCode)->view(), Qt::Key_F4, Qt::ControlModifier);
  QApplication::processEvents();
  EXPECT_EQ(ChildWindowClient->subWindowList().size(), windows);
  EXPECT_TRUE(Window(window_kind::kCode)->isVisible());
}

// A key that reaches the client itself (the focus on the client, or a key the child's widget
// left) goes to the active engine window's key path: Ctrl+Tab there brings the next window
// forward, as it does from inside the window.
TEST_F(WindowSideTest, AKeyThatReachesTheClientGoesToTheActiveWindowsKeyPath) {
  Start();
  ActivateChildWindow(window_kind::kCommand);
  QApplication::processEvents();
  ASSERT_EQ(ActiveWindowIndex, window_kind::kCommand);
  QTest::keyClick(frame_->client(), Qt::Key_Tab, Qt::ControlModifier);
  QApplication::processEvents();
  EXPECT_EQ(ActiveWindowIndex, window_kind::kCode);
}

// The activation the window system announces can be lost on the way (the frame given the focus
// back while a modal dialog is still open, the dialog gone before the window manager acts): the
// frame then has the keyboard, but no window of the program counts as active. A click or a key
// that reaches one of its windows makes the frame active again, with the child that was active.
TEST_F(WindowSideTest, APressIntoTheFrameTakesBackAnActivationTheWindowSystemLost) {
  Start();
  frame_->activateWindow();
  ActivateChildWindow(window_kind::kCommand);
  QApplication::processEvents();
  QWidget* command_view = Window(window_kind::kCommand)->view();
  ASSERT_EQ(ChildWindowClient->activeSubWindow(), ChildWindowTable[window_kind::kCommand]);
  const std::vector<std::pair<const char*, std::function<void()>>> presses = {
      {"a click", [&] { QTest::mouseClick(command_view, Qt::LeftButton); }},
      {"a key", [&] { QTest::keyClick(command_view, Qt::Key_Shift); }},
  };
  for (const auto& [name, press] : presses) {
    SCOPED_TRACE(name);
    // What the library does when the window system says that no window of the program has the
    // focus any more.
    QApplication::setActiveWindow(nullptr);
    QEvent deactivate(QEvent::ApplicationDeactivate);
    QApplication::sendEvent(qApp, &deactivate);
    QApplication::processEvents();
    ASSERT_FALSE(frame_->isActiveWindow());
    ASSERT_EQ(ChildWindowClient->activeSubWindow(), nullptr);
    press();
    QApplication::processEvents();
    EXPECT_TRUE(frame_->isActiveWindow());
    EXPECT_EQ(ChildWindowClient->activeSubWindow(), ChildWindowTable[window_kind::kCommand]);
  }
  // A window of the program that has the activation keeps it: a press into the frame is no
  // reason to take it away (the window manager moves the focus, if it does).
  QWidget other;
  other.show();
  QApplication::setActiveWindow(&other);
  QApplication::processEvents();
  ASSERT_EQ(QApplication::activeWindow(), &other);
  QTest::keyClick(command_view, Qt::Key_Shift);
  QApplication::processEvents();
  EXPECT_EQ(QApplication::activeWindow(), &other);
}

// Esc in a list window is the force break: with the target running (F5 in the same window
// started it) it stops the target, and the status bar says so; with the target stopped it starts
// nothing. The same in each kind of list window.
TEST_F(WindowSideTest, EscInAListWindowStopsARunningTargetAndStartsNothingWhenStopped) {
  Start();
  const std::string stop_message = "強制ブレーク";
  struct Case {
    const char* name;
    int kind;
  };
  const Case cases[] = {
      {"Register", window_kind::kRegister}, {"Watch", window_kind::kWatch},
      {"Memory", window_kind::kMemory},     {"Break", window_kind::kBreak},
      {"Stack", window_kind::kStack},       {"Local", window_kind::kLocal},
      {"Back-trace", window_kind::kBacktrace},
  };
  auto running = [] { return (TargetRunState & kRunStateRunning) != 0; };
  auto tick = [] {
    HeartbeatGate = 1;
    QtWindowSide::Get().Tick();
    QApplication::processEvents();
  };
  // The heartbeats until `done` (at most `limit`), or -1.
  auto ticks_until = [&](const std::function<bool()>& done, int limit) {
    for (int n = 0; n < limit; ++n) {
      if (done()) return n;
      tick();
    }
    return done() ? limit : -1;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ActivateChildWindow(c.kind);
    QApplication::processEvents();
    ASSERT_EQ(ChildWindowClient->activeSubWindow(), ChildWindowTable[c.kind]);
    QWidget* view = Window(c.kind)->view();
    ASSERT_FALSE(running());
    const uint32_t stopped_at = RegisterValues[kRegisterSlotPc];

    // Running: F5 in the window runs the target, Esc stops it.
    QTest::keyClick(view, Qt::Key_F5);
    const int start_ticks = ticks_until(running, 200);
    ASSERT_GE(start_ticks, 0) << "F5 in the window runs the target";
    ASSERT_EQ(ChildWindowClient->activeSubWindow(), ChildWindowTable[c.kind]);
    QTest::keyClick(view, Qt::Key_Escape);
    EXPECT_GE(ticks_until([&] { return !running(); }, 200), 0) << "Esc did not stop the target";
    EXPECT_EQ(frame_->status_bar()->message_text().toStdString(), stop_message);
    ASSERT_NE(RegisterValues[kRegisterSlotPc], stopped_at) << "the target ran";

    // Stopped: Esc starts nothing, in the heartbeats that F5's start took and as many again.
    ASSERT_FALSE(running());
    const uint32_t pc = RegisterValues[kRegisterSlotPc];
    QTest::keyClick(view, Qt::Key_Escape);
    EXPECT_EQ(ticks_until(running, 2 * start_ticks + 2), -1) << "Esc started the target";
    EXPECT_EQ(RegisterValues[kRegisterSlotPc], pc);
  }
}

// Each new layout of the panes (the Command window sized, or restored from its icon) draws the
// console again from the scroll-back ring, the line being typed with it: that line is shown
// once, behind its prompt, and typing goes on behind it.
TEST_F(WindowSideTest, ALineBeingTypedIsShownOnceAfterEachNewLayoutOfThePanes) {
  Start();
  auto* command = dynamic_cast<TMainWindow*>(Window(window_kind::kCommand));
  ASSERT_NE(command, nullptr);
  ActivateChildWindow(window_kind::kCommand);
  QApplication::processEvents();
  ASSERT_EQ(ChildWindowClient->activeSubWindow(), command);
  command->view()->setFocus();
  // The console's last row that is not blank: the prompt line.
  auto prompt_row = [&] {
    const std::string rows = Rows(window_kind::kCommand);
    size_t end = rows.find_last_not_of('\n');
    size_t start = rows.rfind('\n', end);
    return rows.substr(start == std::string::npos ? 0 : start + 1,
                       end - (start == std::string::npos ? 0 : start + 1) + 1);
  };
  QTest::keyClicks(command->view(), "BP");
  ASSERT_EQ(prompt_row(), ">BP");
  // The Command window's new layouts.
  auto laid_out = [] { return QtWindowSide::Get().pane_layouts(window_kind::kCommand); };
  const int row_height = command->cell_height;
  struct Change {
    const char* name;
    std::function<void()> make;
  } changes[] = {
      {"taller", [&] { command->resize(command->width(), command->height() + 3 * row_height); }},
      {"shorter", [&] { command->resize(command->width(), command->height() - 5 * row_height); }},
      {"minimised and restored",
       [&] {
         command->showMinimized();
         QApplication::processEvents();
         command->showNormal();
         ChildWindowClient->setActiveSubWindow(command);
       }},
  };
  for (const Change& change : changes) {
    SCOPED_TRACE(change.name);
    const int before = laid_out();
    change.make();
    QApplication::processEvents();
    ASSERT_GT(laid_out(), before);  // the engine laid its panes out again
    EXPECT_EQ(prompt_row(), ">BP");
    // The caret stands behind the typed text, on the prompt row.
    EXPECT_EQ(EngineCaret.column, 3);
    EXPECT_EQ(EngineCaret.row, ScreenRows - 1);
  }
  ASSERT_EQ(ChildWindowClient->activeSubWindow(), command);
  ASSERT_FALSE(command->isMinimized());
  command->view()->setFocus();
  Type(window_kind::kCommand, " 1");
  const std::string rows = Rows(window_kind::kCommand);
  EXPECT_NE(rows.find(">BP 1\n"), std::string::npos) << rows;
  EXPECT_EQ(rows.find("BPBP"), std::string::npos) << rows;
  EXPECT_EQ(prompt_row(), ">");
}

// Activating an engine window leaves its size, so the engine's panes are not laid out and drawn
// again: the jump target's mark in the code pane and the line being typed stay as they are.
TEST_F(WindowSideTest, AnActivationLeavesThePanesAndTheirMarksAsTheyAre) {
  Start();
  Type(window_kind::kCommand, "L " VANTREL_SOURCE_DIR "/run/demo/demo.elf");
  ASSERT_NE(LoadNameBuffer[0], '\0');
  auto* code = dynamic_cast<TMainWindow*>(Window(window_kind::kCode));
  auto* command = dynamic_cast<TMainWindow*>(Window(window_kind::kCommand));
  ASSERT_NE(code, nullptr);
  ASSERT_NE(command, nullptr);
  ActivateChildWindow(window_kind::kCommand);
  QApplication::processEvents();
  ASSERT_EQ(ChildWindowClient->activeSubWindow(), command);
  command->view()->setFocus();
  QTest::keyClicks(command->view(), "BP");
  // main's call of hanoi marked as a jump target, as the Back-trace window shows a frame.
  RunUnderWindowTrap([] { BacktraceSource("DEMO_MAIN.C", 14); });
  QtWindowSide::Get().PaintEngineWindows(false);
  auto marked_row = [&]() -> std::string {
    const DumpWindow entry = code->DumpEntry("", false);
    for (size_t row = 0; row < entry.rows.size(); ++row)
      if (!entry.attributes[row].empty() && entry.attributes[row][0] == kAttrJumpTarget)
        return entry.rows[row].substr(0, entry.rows[row].find_last_not_of(' ') + 1);
    return "";
  };
  ASSERT_EQ(marked_row().rfind("0014|", 0), 0u) << Rows(window_kind::kCode);
  auto laid_out = [] {
    return QtWindowSide::Get().pane_layouts(window_kind::kCommand) +
           QtWindowSide::Get().pane_layouts(window_kind::kCode);
  };
  const int before = laid_out();
  for (int kind : {window_kind::kRegister, window_kind::kCode, window_kind::kBreak,
                   window_kind::kCommand}) {
    SCOPED_TRACE(kind);
    ActivateChildWindow(kind);
    QApplication::processEvents();
    ASSERT_EQ(ChildWindowClient->activeSubWindow(), ChildWindowTable[kind]);
  }
  EXPECT_EQ(laid_out(), before);
  EXPECT_EQ(marked_row().rfind("0014|", 0), 0u) << Rows(window_kind::kCode);
  const std::string rows = Rows(window_kind::kCommand);
  EXPECT_EQ(rows.substr(rows.rfind(">")), ">BP\n") << rows;
}

// Ctrl+W is the Code window's watch key: the key and its character take the window's own key
// path, so the engine adds the word at the code cursor to the watch list.
TEST_F(WindowSideTest, CtrlWInTheCodeWindowWatchesTheGlobalAtTheCodeCursor) {
  Start();
  Type(window_kind::kCommand, "L " VANTREL_SOURCE_DIR "/run/demo/demo.elf");
  Type(window_kind::kCommand, "V main");
  auto* code = dynamic_cast<TMainWindow*>(Window(window_kind::kCode));
  ASSERT_NE(code, nullptr);
  const std::string line = "results[1] = list_demo();";
  std::string rows = Rows(window_kind::kCode);
  const size_t at = rows.find(line);
  ASSERT_NE(at, std::string::npos) << rows;
  const int row = static_cast<int>(std::count(rows.begin(), rows.begin() + at, '\n'));
  const int column = static_cast<int>(at - (rows.rfind('\n', at) + 1)) + 2;  // inside "results"
  ASSERT_EQ(Rows(window_kind::kWatch).find("results"), std::string::npos)
      << Rows(window_kind::kWatch);
  if (ChildWindowClient->activeSubWindow() != code) ActivateChildWindow(window_kind::kCode);
  QApplication::processEvents();
  ASSERT_EQ(ChildWindowClient->activeSubWindow(), code);
  code->view()->setFocus();
  // The click comes a moment after the activation, as a person's does: a click within the first
  // ticks after it only activates the window.
  for (int i = 0; i <= kSelectionDelayTicks; ++i) QtWindowSide::Get().heartbeat().CountTick();
  QTest::mouseClick(code->view(), Qt::LeftButton, {},
                    QPoint(column * code->cell_width + code->cell_width / 2,
                           row * code->cell_height + code->cell_height / 2));
  QApplication::processEvents();
  const size_t windows = ChildWindowClient->subWindowList().size();
  QTest::keyClick(code->view(), Qt::Key_W, Qt::ControlModifier);
  QApplication::processEvents();
  rows = Rows(window_kind::kWatch);
  EXPECT_EQ(rows.rfind(" 1|+(int [4])results = @", 0), 0u) << rows;
  EXPECT_EQ(ChildWindowClient->subWindowList().size(), windows);
  EXPECT_TRUE(code->isVisible());
}

// Ctrl and the right button in a code window move the engine's code cursor to the row under
// the pointer before the Run menu opens over it (in the source view: to the line's text).
TEST_F(WindowSideTest, CtrlRightClickInTheCodeWindowMovesTheCodeCursorToTheRow) {
  Start();
  Type(window_kind::kCommand, "L " VANTREL_SOURCE_DIR "/run/demo/demo.elf");
  Type(window_kind::kCommand, "V main");
  auto* code = dynamic_cast<TMainWindow*>(Window(window_kind::kCode));
  ASSERT_NE(code, nullptr);
  ASSERT_TRUE(code->SourceViewShown());
  if (ChildWindowClient->activeSubWindow() != code) ActivateChildWindow(window_kind::kCode);
  QApplication::processEvents();
  ASSERT_EQ(ChildWindowClient->activeSubWindow(), code);
  const int first_row = CodePaneView.cursor_row;
  for (int row : {first_row + 2, first_row + 5, first_row + 1}) {
    SCOPED_TRACE(row);
    ASSERT_NE(CodePaneView.cursor_row, row + 1);
    // A second menu within a few ticks of the last is ignored, as a person's double click is,
    // and so is the click that activated the window: a heartbeat tick later it is taken.
    for (int i = 0; i <= 4; ++i) QtWindowSide::Get().heartbeat().CountTick();
    QtWindowSide::Get().Tick();
    ASSERT_EQ(code->selection_state, kSelectionIdle);
    QTimer::singleShot(0, [] {
      if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
    });
    QTest::mouseClick(code->view(), Qt::RightButton, Qt::ControlModifier,
                      QPoint(8 * code->cell_width, row * code->cell_height + code->cell_height / 2));
    QApplication::processEvents();
    EXPECT_EQ(CodePaneView.cursor_row, row + 1);
    EXPECT_EQ(CodePaneView.cursor_column, kLineNumberColumns);
  }
}

// Ctrl+F4 is the memo's find next: its editor takes the key and selects the next hit of the
// Find dialog's last text.
TEST_F(WindowSideTest, CtrlF4InTheMemoSelectsTheNextHitOfTheFindText) {
  Start();
  auto* memo = dynamic_cast<TMemoWindow*>(ChildWindowTable[window_kind::kMemo]);
  ASSERT_NE(memo, nullptr);
  ActivateChildWindow(window_kind::kMemo);
  QApplication::processEvents();
  ASSERT_EQ(ChildWindowClient->activeSubWindow(), memo);
  TEditMemo* editor = memo->editor();
  editor->setPlainText(QStringLiteral("note one\nnote two"));
  QTextCursor cursor = editor->textCursor();
  cursor.setPosition(0);
  cursor.setPosition(4, QTextCursor::KeepAnchor);  // the first hit
  editor->setTextCursor(cursor);
  editor->setFocus();
  FindHistory().text = "note";
  ASSERT_EQ(editor->textCursor().selectedText(), QStringLiteral("note"));
  QTest::keyClick(editor, Qt::Key_F4, Qt::ControlModifier);
  QApplication::processEvents();
  EXPECT_EQ(editor->textCursor().selectionStart(), 9) << "the hit on the second line";
  EXPECT_EQ(editor->textCursor().selectedText(), QStringLiteral("note"));
  EXPECT_EQ(ChildWindowClient->activeSubWindow(), memo);
  EXPECT_TRUE(memo->isVisible());
}

// Ctrl+Tab goes to the next window from the memo's editor as from a cell window, and only once.
TEST_F(WindowSideTest, CtrlTabInTheMemoGoesToTheNextWindowOnce) {
  Start();
  ActivateChildWindow(window_kind::kMemo);
  QApplication::processEvents();
  ASSERT_EQ(ActiveWindowIndex, window_kind::kMemo);
  auto* memo = dynamic_cast<TMemoWindow*>(ChildWindowTable[window_kind::kMemo]);
  ASSERT_NE(memo, nullptr);
  ASSERT_TRUE(ChildWindowTable[window_kind::kIo]->isMinimized());
  memo->editor()->setFocus();
  QTest::keyClick(memo->editor(), Qt::Key_Tab, Qt::ControlModifier);
  QApplication::processEvents();
  // The run set-up keeps the I/O window minimised: the Command window comes next, the Code
  // window after it.
  EXPECT_EQ(ActiveWindowIndex, window_kind::kCommand);
  EXPECT_TRUE(memo->editor()->toPlainText().isEmpty()) << "no tab typed into the memo";
}

// In a window that has no use of its own for Ctrl+W or Ctrl+F4 the key does nothing: no window
// closes or changes, no watch is added, the memo's text stays.
TEST_F(WindowSideTest, CtrlWAndCtrlF4DoNothingInAWindowWithoutAUseForThem) {
  Start();
  struct Case {
    int kind;
    Qt::Key key;
  };
  const Case kCases[] = {{window_kind::kRegister, Qt::Key_W},
                         {window_kind::kRegister, Qt::Key_F4},
                         {window_kind::kMemo, Qt::Key_W}};
  auto* memo = dynamic_cast<TMemoWindow*>(ChildWindowTable[window_kind::kMemo]);
  ASSERT_NE(memo, nullptr);
  memo->editor()->setPlainText(QStringLiteral("note"));
  ASSERT_TRUE(FindHistory().text.empty());
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.kind << " " << c.key);
    QMdiSubWindow* window = ChildWindowTable[c.kind];
    ASSERT_NE(window, nullptr);
    if (ChildWindowClient->activeSubWindow() != window) ActivateChildWindow(c.kind);
    QApplication::processEvents();
    ASSERT_EQ(ChildWindowClient->activeSubWindow(), window);
    QWidget* focus = c.kind == window_kind::kMemo ? static_cast<QWidget*>(memo->editor())
                                                  : Window(c.kind)->view();
    focus->setFocus();
    const size_t windows = ChildWindowClient->subWindowList().size();
    const std::string watches = Rows(window_kind::kWatch);
    const std::string registers = Rows(window_kind::kRegister);
    QTest::keyClick(focus, c.key, Qt::ControlModifier);
    QApplication::processEvents();
    EXPECT_EQ(ChildWindowClient->subWindowList().size(), windows);
    EXPECT_EQ(ChildWindowClient->activeSubWindow(), window);
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(window->isMinimized());
    EXPECT_EQ(Rows(window_kind::kWatch), watches);
    EXPECT_EQ(Rows(window_kind::kRegister), registers);
    EXPECT_EQ(memo->editor()->toPlainText(), QStringLiteral("note"));
  }
}

// The dump lists the frame's two bars as they are now (buttons, greyed and checked ones, side,
// visibility) and a popup menu only while it is open, at the place where it opened.
TEST_F(WindowSideTest, TheDumpListsTheBarsAsTheyAreAndAPopupMenuWhileItIsOpen) {
  Start();
  const int definition[] = {406, kToolBarSeparator, 420, kToolBarEnd};
  std::copy(std::begin(definition), std::end(definition), ToolBarDefinition);
  BarOptions = kToolBarShown | kWindowBarShown;
  new FrameCommands(frame_.get(), command_services_);
  CreateFrameBars(frame_.get());
  ASSERT_EQ(Bars.tool_bar->Entries(), (std::vector<int>{406, -1, 420}));
  Bars.tool_bar->actions()[0]->setEnabled(true);
  Bars.tool_bar->actions()[2]->setEnabled(false);
  QAction* side = Bars.window_bar->actions()[0];
  side->setCheckable(true);
  side->setChecked(true);
  auto bar_of = [](const WindowDump& dump, const std::string& name) {
    for (const DumpBar& bar : dump.bars)
      if (bar.object_name == name) return bar;
    return DumpBar{};
  };
  WindowDump dump = QtWindowSide::Get().CollectDump();
  // The menu bar's titles as shown; the child window's place stays empty without a child.
  EXPECT_TRUE(dump.has_menu_bar);
  EXPECT_EQ(dump.menu_bar_titles,
            (std::vector<std::string>{"ﾌｧｲﾙ(&F)", "編集(&E)", "検索(&S)", "設定(&O)", "実行(&G)",
                                      "表示(&V)", "ｳｲﾝﾄﾞｳ(&W)", "ﾍﾙﾌﾟ(&H)"}));
  ASSERT_EQ(dump.bars.size(), 2u);
  DumpBar tool = bar_of(dump, "toolBar");
  ASSERT_EQ(tool.buttons.size(), 3u);
  EXPECT_TRUE(tool.shown);
  EXPECT_FALSE(tool.at_left);
  EXPECT_EQ(tool.buttons[0].id, 406);
  EXPECT_TRUE(tool.buttons[0].enabled);
  EXPECT_EQ(tool.buttons[1].id, -1);
  EXPECT_EQ(tool.buttons[2].id, 420);
  EXPECT_FALSE(tool.buttons[2].enabled);
  // A shown button's centre on the screen, where a click reaches it.
  for (int at : {0, 2}) {
    QWidget* button = Bars.tool_bar->widgetForAction(Bars.tool_bar->actions()[at]);
    ASSERT_NE(button, nullptr);
    const QPoint centre = button->mapToGlobal(button->rect().center());
    EXPECT_EQ(QPoint(tool.buttons[at].centre_x, tool.buttons[at].centre_y), centre) << at;
  }
  DumpBar windows = bar_of(dump, "windowBar");
  ASSERT_EQ(windows.buttons.size(), Bars.window_bar->Entries().size());
  EXPECT_EQ(windows.buttons[0].id, command_id::kWindowBarSide);
  EXPECT_TRUE(windows.buttons[0].checked);
  EXPECT_TRUE(dump.menus.empty()) << "no popup is open";

  ToggleBarSide(0);
  SetBarVisible(1, false);
  dump = QtWindowSide::Get().CollectDump();
  EXPECT_TRUE(bar_of(dump, "toolBar").at_left);
  EXPECT_TRUE(bar_of(dump, "toolBar").shown);
  EXPECT_FALSE(bar_of(dump, "windowBar").shown);
  EXPECT_FALSE(bar_of(dump, "windowBar").at_left);

  QMenu menu(QStringLiteral("ｺｰﾄﾞ(&C)"), frame_.get());
  menu.setObjectName("childMenu");
  menu.addAction(QStringLiteral("ｱﾄﾞﾚｽ(&A)..."));
  menu.addSeparator();
  menu.addAction(QStringLiteral("ﾌｧｲﾙﾛｯｸ(&F)"))->setEnabled(false);
  QAction* hidden = menu.addAction(QStringLiteral("hidden"));
  hidden->setVisible(false);
  menu.popup(QPoint(300, 200));
  QApplication::processEvents();
  ASSERT_TRUE(menu.isVisible());
  dump = QtWindowSide::Get().CollectDump();
  ASSERT_EQ(dump.menus.size(), 1u);
  const DumpMenu& shown = dump.menus[0];
  EXPECT_EQ(shown.object_name, "childMenu");
  EXPECT_EQ(shown.title, "ｺｰﾄﾞ(&C)");
  EXPECT_EQ(shown.x, 300);
  EXPECT_EQ(shown.y, 200);
  EXPECT_GT(shown.width, 0);
  ASSERT_EQ(shown.items.size(), 3u) << "the hidden item is left out";
  EXPECT_EQ(shown.items[0].text, "ｱﾄﾞﾚｽ(&A)...");
  EXPECT_TRUE(shown.items[0].enabled);
  EXPECT_TRUE(shown.items[1].separator);
  EXPECT_EQ(shown.items[2].text, "ﾌｧｲﾙﾛｯｸ(&F)");
  EXPECT_FALSE(shown.items[2].enabled);
  // Gathered into the file at the next tick.
  QtWindowSide::Get().Tick();
  std::string text = directory_.ReadFile("dump.txt");
  EXPECT_NE(text.find("== menu childMenu | ｺｰﾄﾞ(&C) | 300,200,"), std::string::npos) << text;
  const DumpBar left = bar_of(QtWindowSide::Get().CollectDump(), "toolBar");
  auto at = [&left](int i) {
    return ":@" + std::to_string(left.buttons[i].centre_x) + "," +
           std::to_string(left.buttons[i].centre_y);
  };
  EXPECT_NE(text.find("== bar toolBar | left | shown | 406" + at(0) + " - 420:greyed" + at(2) +
                      "\n"),
            std::string::npos)
      << text;
  menu.hide();
  QApplication::processEvents();
  EXPECT_TRUE(QtWindowSide::Get().CollectDump().menus.empty());
}

// A dialog is marked active in the dump only while it is the program's active window: shown but
// not yet given the focus by the window manager, keys typed still go to the window behind it.
TEST_F(WindowSideTest, TheDumpMarksADialogActiveOnlyWhileItHasTheKeyboard) {
  Start();
  QDialog dialog(frame_.get());
  dialog.setObjectName("AskDialog");
  dialog.setAttribute(Qt::WA_ShowWithoutActivating);
  dialog.show();
  frame_->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(frame_.get()));
  ASSERT_TRUE(dialog.isVisible());
  auto entry = [] {
    for (const DumpDialog& shown : QtWindowSide::Get().CollectDump().dialogs)
      if (shown.object_name == "AskDialog") return shown;
    ADD_FAILURE() << "the dialog is not in the dump";
    return DumpDialog{};
  };
  EXPECT_FALSE(entry().active) << "the frame has the keyboard";
  dialog.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
  EXPECT_TRUE(entry().active);
  QtWindowSide::Get().Tick();
  const std::string text = directory_.ReadFile("dump.txt");
  EXPECT_NE(text.find("== dialog AskDialog | "), std::string::npos) << text;
  EXPECT_NE(text.find(" | active | \n== "), std::string::npos) << text;
  frame_->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(frame_.get()));
  EXPECT_FALSE(entry().active) << "the keyboard back with the frame";
}

// The memo's editor takes the place of cells in the dump: its lines are the rows in CP932 (a
// full-width character two cells), the selected characters carry the selected bit.
TEST_F(WindowSideTest, TheDumpShowsTheMemosLinesAndItsSelection) {
  Start();
  auto* memo = dynamic_cast<TMemoWindow*>(ChildWindowTable[window_kind::kMemo]);
  ASSERT_NE(memo, nullptr);
  ASSERT_NE(memo->editor(), nullptr);
  ActivateChildWindow(window_kind::kMemo);
  memo->showNormal();
  memo->resize(400, 300);
  memo->editor()->setPlainText(QStringLiteral("メモ note end\nnote two"));
  QTextCursor cursor = memo->editor()->textCursor();
  cursor.setPosition(3);  // "note" of the first line, after "メモ "
  cursor.setPosition(7, QTextCursor::KeepAnchor);
  memo->editor()->setTextCursor(cursor);
  QApplication::processEvents();
  ASSERT_EQ(memo->editor()->textCursor().selectedText(), "note");
  DumpWindow shown;
  for (const DumpWindow& window : QtWindowSide::Get().CollectDump().windows)
    if (window.kind == window_kind::kMemo) shown = window;
  ASSERT_EQ(shown.rows.size(), 2u);
  EXPECT_EQ(shown.rows[0], vplatform::Utf8ToCp932("メモ note end"));
  EXPECT_EQ(shown.rows[1], "note two");
  ASSERT_EQ(shown.attributes.size(), 2u);
  ASSERT_EQ(shown.attributes[0].size(), shown.rows[0].size());
  for (size_t cell = 0; cell < shown.attributes[0].size(); ++cell)
    EXPECT_EQ((shown.attributes[0][cell] & kDumpSelectedBit) != 0, cell >= 5 && cell < 9) << cell;
  for (uint16_t attribute : shown.attributes[1]) EXPECT_EQ(attribute & kDumpSelectedBit, 0);
}

TEST_F(WindowSideTest, ClosingWhileACommandRunsStillSavesTheStateFile) {
  Start();
  Type(window_kind::kCommand, "pob fffff024,77,/c 3");  // repeats until a key
  ASSERT_NE(EngineWaitState & kEngineWaitBusyBit, 0);
  answer_ = kBoxAnswerOk;
  EXPECT_TRUE(frame_->close());
  EXPECT_TRUE(frame_->destroyed());
  EXPECT_FALSE(directory_.ReadFile("ZVNZ850UZO1C.DAT").empty());
}


// The requests go through the window side's one dispatch: the dialogs this program does not have
// yet are answered as by a side that cannot show them, each request is taken off, and the block
// keeps every word its answer does not write. (The module dialog and the text search have their
// own tests; a list request without a line buffer is cancelled before its dialog.)
TEST_F(WindowSideTest, EveryRequestIsTakenOffAndTheDialogsItLacksAreCancelled) {
  Start();
  QGuiApplication::clipboard()->clear();  // the paste finds no text
  constexpr uintptr_t kUntouched = 0x5A00;
  struct Case {
    uint16_t code;
    int word;  // the word the answer writes, -1 none
    uintptr_t value;
  };
  const Case kCases[] = {
      {kGuiListDialog, kGuiListDialogLineWord, 0},
      {kGuiCodeWindowChoose, kGuiReplyWord, kGuiStayInCodeWindow},
  };
  for (uint16_t code : kGuiRequestCodes) {
    SCOPED_TRACE(code);
    // The error box, the help and the end are checked below.
    if (code == kGuiErrorBox || code == kGuiHelp || code == kGuiEngineFinished ||
        code == kGuiChooseModule || code == kGuiTextSearch)
      continue;
    Case expected{code, -1, 0};
    for (const Case& c : kCases)
      if (c.code == code) expected = c;
    for (int i = 0; i < kGuiRequestBlockWords; ++i) GuiRequestBlock[i] = kUntouched + i;
    // A list dialog's line buffer is null: the entries are not collected from the engine.
    if (code == kGuiListDialog) GuiRequestBlock[2] = 0;
    // An activation names no window, a cycle goes forward from the active one.
    if (code == kGuiActivateWindow) GuiRequestBlock[0] = kChildWindowKindCount;
    GuiRequest = code;
    ServeGuiRequest(QtWindowSide::Get());
    EXPECT_EQ(GuiRequest, 0);
    for (int i = 0; i < kGuiRequestBlockWords; ++i) {
      SCOPED_TRACE(i);
      const uintptr_t untouched =
          code == kGuiListDialog && i == 2 ? 0 : code == kGuiActivateWindow && i == 0
                                                     ? kChildWindowKindCount
                                                     : kUntouched + i;
      EXPECT_EQ(GuiRequestBlock[i], i == expected.word ? expected.value : untouched);
    }
  }
  EXPECT_TRUE(boxes_.empty());
  EXPECT_EQ(PendingInput, nullptr);
  EXPECT_FALSE(QtWindowSide::Get().close_pending());
}

TEST_F(WindowSideTest, TheRequestsItHasWindowsForReachTheFrame) {
  Start();
  auto serve = [](uint16_t code, uintptr_t argument = 0) {
    GuiRequestBlock[0] = argument;
    GuiRequest = code;
    ServeGuiRequest(QtWindowSide::Get());
    const uint16_t left = GuiRequest;
    QApplication::processEvents();
    return left;
  };
  // The error box without its leading line feed and blanks.
  std::strcpy(MessageText, "\n  a box");
  EXPECT_EQ(serve(kGuiErrorBox), 0);
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0], "VANTREL ERROR: a box");
  // Help, with no help file, says so on the status line at the next tick, without a box.
  const std::string no_help = vplatform::Cp932ToUtf8(StringText(kErrorNoHelpFile + 1));
  ASSERT_EQ(no_help.rfind("\n ", 0), 0u);
  ASSERT_NE(frame_->status_bar()->message_text().toStdString(), no_help.substr(2));
  EXPECT_EQ(serve(kGuiHelp, 5), 0);
  EXPECT_EQ(boxes_.size(), 1u);
  HeartbeatGate = 1;
  QtWindowSide::Get().Tick();
  EXPECT_EQ(frame_->status_bar()->message_text().toStdString(), no_help.substr(2));
  EXPECT_EQ(StatusMessageCode, 0);
  // A dialog's help button says it in a box: the status line is not redrawn behind a dialog.
  OpenDialogHelp(7);
  ASSERT_EQ(boxes_.size(), 2u);
  EXPECT_EQ(boxes_[1], "VANTREL ERROR: " + no_help.substr(2));
  // The text for the clipboard.
  std::strcpy(MessageText, "copied");
  serve(kGuiCopyText);
  EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), "copied");
  // Activation by kind; a kind that names no window changes nothing.
  const int memory = static_cast<int>(ChildWindowKind::kMemory);
  serve(kGuiActivateWindow, memory);
  ASSERT_EQ(ActiveWindowIndex, memory);
  serve(kGuiActivateWindow, kChildWindowKindCount);
  EXPECT_EQ(ActiveWindowIndex, memory);
  // The zoom maximises the active window and restores it.
  serve(kGuiZoom);
  EXPECT_TRUE(ChildWindowTable[memory]->isMaximized());
  serve(kGuiZoom);
  EXPECT_FALSE(ChildWindowTable[memory]->isMaximized());
  // A cycle goes forward from the Command window to the Code window (as Ctrl+Tab), and back.
  serve(kGuiActivateWindow, window_kind::kCommand);
  ASSERT_EQ(ActiveWindowIndex, window_kind::kCommand);
  serve(kGuiCycleWindow, 0);
  EXPECT_EQ(ActiveWindowIndex, window_kind::kCode);
  serve(kGuiCycleWindow, 1);
  EXPECT_EQ(ActiveWindowIndex, window_kind::kCommand);
  // The end: the close is queued, carried out from the event loop after the request.
  EXPECT_EQ(serve(kGuiEngineFinished), 0);
  EXPECT_TRUE(QtWindowSide::Get().close_pending());
  EXPECT_TRUE(frame_->destroyed());
}


// The engine's activation request (a source line, an address or memory to show) brings a window
// forward and leaves it shown when it is the active one already, the Memory window still taking
// the address; only the window key's second press, on the same path as the Window menu, hides
// the active window.
TEST_F(WindowSideTest, AnActivationRequestNeverHidesTheActiveWindow) {
  Start();
  auto serve = [](uintptr_t kind, uintptr_t address) {
    GuiRequestBlock[0] = kind;
    GuiRequestBlock[1] = address;
    GuiRequestBlock[2] = 0;
    GuiRequest = kGuiActivateWindow;
    ServeGuiRequest(QtWindowSide::Get());
    QApplication::processEvents();
  };
  const int memory = static_cast<int>(ChildWindowKind::kMemory);
  for (int kind : {window_kind::kCode, memory, window_kind::kCommand}) {
    SCOPED_TRACE(kind);
    QMdiSubWindow* window = ChildWindowTable[kind];
    ASSERT_NE(window, nullptr);
    serve(kind, 0x100000);
    ASSERT_EQ(ActiveWindowIndex, kind);
    ASSERT_EQ(ChildWindowClient->activeSubWindow(), window);
    ASSERT_FALSE(window->isMinimized());
    // An address off the first one's line grid: the Memory window's line base moves with it.
    serve(kind, 0x100883);
    EXPECT_FALSE(window->isMinimized());
    EXPECT_EQ(ChildWindowClient->activeSubWindow(), window);
    EXPECT_EQ(ActiveWindowIndex, kind);
    if (kind == memory) {
      auto* memory_window = dynamic_cast<TMemoryWindow*>(window);
      ASSERT_NE(memory_window, nullptr);
      EXPECT_EQ(memory_window->base_address(), 0x100003u);
    }
    ActivateChildWindow(kind);
    QApplication::processEvents();
    EXPECT_TRUE(window->isMinimized());
    serve(kind, 0x100000);
    EXPECT_FALSE(window->isMinimized());
    EXPECT_EQ(ActiveWindowIndex, kind);
  }
}

// Behind a dialog the heartbeat goes on with the status line, where the engine message that
// keeps a dialog open is shown, and with the PC field. Behind a dialog of the window side the
// engine goes on too (a typed line runs) and a pending error's box opens; behind a dialog that
// engine code opened and waits for (the register dialog of the register code, a dialog inside a
// line request) neither happens until the dialog has closed.
TEST_F(WindowSideTest, BehindADialogTheEngineGoesOnUnlessEngineCodeWaitsForIt) {
  Start();
  const std::string no_help = vplatform::Cp932ToUtf8(StringText(kErrorNoHelpFile + 1));
  ASSERT_EQ(no_help.rfind("\n ", 0), 0u);
  ASSERT_NE(frame_->status_bar()->message_text().toStdString(), no_help.substr(2));
  auto tick = [] {
    HeartbeatGate = 1;
    QtWindowSide::Get().Tick();
  };
  using Inside = std::function<void()>;
  // Each opens a modal dialog and runs `inside` while it is up, then closes it.
  auto window_side_dialog = [this](const Inside& inside) {
    QDialog dialog(frame_.get());
    dialog.setModal(true);
    // Tied to the dialog: should its loop not run, the callback goes with it.
    QTimer::singleShot(0, &dialog, [&] {
      inside();
      dialog.reject();
    });
    dialog.exec();
  };
  auto register_dialog = [this](const Inside& inside) {
    QTimer::singleShot(0, frame_.get(), [&] {
      QWidget* dialog = QApplication::activeModalWidget();
      inside();
      if (auto* shown = qobject_cast<QDialog*>(dialog)) shown->reject();
    });
    ASSERT_NE(RegisterDialog.run_dialog, nullptr);
    RegisterDialog.run_dialog(1, "r1");
  };
  auto inside_line_request = [&](const Inside& inside) {
    InLineRequest = 1;
    window_side_dialog(inside);
    InLineRequest = 0;
  };
  struct Case {
    const char* name;
    std::function<void(const Inside&)> open;
    bool engine_goes_on;
  } cases[] = {
      {"a dialog of the window side", window_side_dialog, true},
      {"the register dialog the register code waits for", register_dialog, false},
      {"a dialog inside a line request", inside_line_request, false},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    boxes_.clear();
    const std::string line = "behind dialog " + std::to_string(++n);
    const uint32_t pc = 0x100880 + 4 * n;
    bool was_modal = false;
    std::string status_behind, pc_behind, rows_behind;
    size_t boxes_behind = 0;
    uint16_t error_behind = 0;
    c.open([&] {
      was_modal = QApplication::activeModalWidget() != nullptr;
      PostStatusMessage(kErrorNoHelpFile, kStatusKindAlert);
      RegisterValues[kRegisterSlotPc] = pc;
      SetPendingInput(("PRINTF '" + line + "\\n'\r").c_str(), 1);
      PendingErrorId = 808;
      for (int i = 0; i < 6; ++i) tick();
      status_behind = frame_->status_bar()->message_text().toStdString();
      pc_behind = frame_->status_bar()->pc_text().toStdString();
      rows_behind = Rows(window_kind::kCommand);
      boxes_behind = boxes_.size();
      error_behind = PendingErrorId;
    });
    ASSERT_TRUE(was_modal);
    EXPECT_EQ(status_behind, no_help.substr(2));
    EXPECT_EQ(pc_behind, QString::asprintf("%08X", pc).toStdString());
    EXPECT_EQ(rows_behind.find("\n" + line + "\n") != std::string::npos, c.engine_goes_on)
        << rows_behind;
    EXPECT_EQ(boxes_behind, c.engine_goes_on ? 1u : 0u);
    EXPECT_EQ(error_behind, c.engine_goes_on ? 0 : 808);
    // Once the dialog has closed, what was held comes: the error box, then the typed line.
    for (int i = 0; i < 6; ++i) tick();
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_NE(boxes_[0].find("System Error"), std::string::npos) << boxes_[0];
    EXPECT_NE(Rows(window_kind::kCommand).find("\n" + line + "\n"), std::string::npos)
        << Rows(window_kind::kCommand);
  }
}

// A command runs on behind the colour dialog: WAIT 30 typed, the dialog opened by its menu
// command and left open, the prompt comes back once the wait's 3 s have passed, while the dialog
// is still up.
TEST_F(WindowSideTest, AWaitRunsOutBehindTheOpenColourDialog) {
  Start();
  ActivateChildWindow(window_kind::kCommand);
  QApplication::processEvents();
  Window(window_kind::kCommand)->view()->setFocus();
  QApplication::processEvents();
  Type(window_kind::kCommand, "WAIT 30");
  ASSERT_NE(EngineWaitState & kEngineWaitBusyBit, 0) << "the wait runs";
  auto busy = [] { return (EngineWaitState & kEngineWaitBusyBit) != 0; };
  QString dialog_title;
  bool busy_behind = true;
  uint32_t waited_ms = 0;
  std::string rows_behind;
  const uint32_t start = clock_.NowMs();
  QTimer::singleShot(0, frame_.get(), [&] {
    QWidget* dialog = QApplication::activeModalWidget();
    if (dialog) dialog_title = dialog->windowTitle();
    for (int i = 0; i < 200 && busy(); ++i) {
      clock_.Advance(kHeartbeatPeriodMs);
      HeartbeatGate = 1;
      QtWindowSide::Get().Tick();
    }
    busy_behind = busy();
    waited_ms = clock_.NowMs() - start;
    rows_behind = Rows(window_kind::kCommand);
    if (auto* shown = qobject_cast<QDialog*>(dialog)) shown->reject();
  });
  RunFrameDialog(frame_.get(), command_id::kColours);
  EXPECT_FALSE(dialog_title.isEmpty()) << "the colour dialog was up";
  EXPECT_FALSE(busy_behind);
  EXPECT_GE(waited_ms, 3000u);
  EXPECT_LT(waited_ms, 3000u + 3 * kHeartbeatPeriodMs);
  EXPECT_EQ(rows_behind.substr(rows_behind.rfind(">WAIT 30")), ">WAIT 30\n>\n") << rows_behind;
}

}  // namespace

namespace {

// The heartbeat's boxes through the frame's box: 808 with OK alone, any other error with the
// question whose Yes re-initialises the target environment, after which the engine still takes
// commands.
TEST_F(WindowSideTest, TheHeartbeatsErrorBoxesAndAYesThatReinitialises) {
  Start();
  auto text = [](unsigned id) { return vplatform::Cp932ToUtf8(StringText(id)); };
  PendingErrorId = 808;
  QtWindowSide::Get().Tick();
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0], "System Error: " + text(808));
  boxes_.clear();
  answer_ = kBoxAnswerYes;
  TargetRunState = kRunStateRunning;  // the re-initialisation stops it
  PendingErrorId = 800;
  QtWindowSide::Get().Tick();
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0], "System Error: " + text(800) + "\n" + text(802));
  EXPECT_EQ(PendingErrorId, 0);
  EXPECT_EQ(TargetRunState & kRunStateRunning, 0);
  Type(window_kind::kCommand, "? 1+2");
  EXPECT_NE(Rows(window_kind::kCommand).find(">? 1+2\n(int ) 3 (0x3)\n>"), std::string::npos)
      << Rows(window_kind::kCommand);
}

}  // namespace

namespace {

// A scrolled pane moves its text under the caret: the caret goes to the start of its row until
// the engine places it again. A hidden caret stays hidden, a caret in the other pane stays where
// it is, and so does the caret when the scrolled pane's window is minimised.
TEST_F(WindowSideTest, AScrolledPaneSendsACaretInItToTheStartOfItsRow) {
  Start();
  auto* command = dynamic_cast<TMainWindow*>(Window(window_kind::kCommand));
  auto* code = dynamic_cast<TMainWindow*>(Window(window_kind::kCode));
  ASSERT_NE(command, nullptr);
  ASSERT_NE(code, nullptr);
  ActivateChildWindow(window_kind::kCommand);
  QApplication::processEvents();
  command->view()->setFocus();
  QApplication::processEvents();
  QTest::keyClicks(command->view(), "? 1+2");
  ASSERT_EQ(FocusedEngineWindow, command);
  const EngineCaretType typed = EngineCaret;
  ASSERT_GT(typed.column, 0);
  ASSERT_EQ(command->caret_widget()->x(), typed.column * command->cell_width);
  struct Case {
    const char* name;
    bool code_pane;
    EngineCaretType caret;
    bool code_minimised;
    uint16_t column_after;
  } cases[] = {
      {"the console, its caret after the typed text", false, typed, false, 0},
      {"the console, no caret", false, {0xFFFF, 0xFFFF}, false, 0xFFFF},
      {"the code pane, the caret in the console", true, typed, false, typed.column},
      {"the code pane, its caret, its window minimised", true, {4, 2}, true, 4},
      {"the code pane, its caret", true, {4, 2}, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.code_minimised) code->showMinimized();
    QApplication::processEvents();
    ASSERT_EQ(code->isMinimized(), c.code_minimised);
    EngineCaret = c.caret;
    command->PlaceCaret();
    ScrollRegionRequest request;
    request.code_pane = c.code_pane;
    request.from_row = 1;
    request.to_row = 0;
    request.last_row = 3;
    static_cast<WindowSideHost&>(QtWindowSide::Get()).ScrollRegion(request);
    EXPECT_EQ(EngineCaret.column, c.column_after);
    EXPECT_EQ(EngineCaret.row, c.caret.row);
    // The Command window's caret follows a caret that stayed in its pane.
    if (!c.code_pane && c.caret.column != 0xFFFF) {
      EXPECT_EQ(command->caret_widget()->x(), 0);
    }
    if (c.code_minimised) code->showNormal();
  }
  QApplication::processEvents();
}

// After every yield the Command window and the current code window show the engine screen's
// rows of their panes cell for cell (what the dump reads), whatever changed them: typed text and
// its echo, output that scrolls the console, the code pane filled by a load and moved by steps,
// a run to a breakpoint through the heartbeat, the scroll-back, a new layout, the twin code
// window made current and back, a minimised window restored, double-byte text. Each step first
// proves that it changed what one of the windows shows.
TEST_F(WindowSideTest, EveryYieldLeavesTheEngineWindowsShowingTheEngineScreen) {
  Start();
  QtWindowSide::Get().CheckPaintAfterEveryYield(true);
  auto* command = dynamic_cast<TMainWindow*>(Window(window_kind::kCommand));
  auto* code = dynamic_cast<TMainWindow*>(Window(window_kind::kCode));
  auto* code1 = dynamic_cast<TMainWindow*>(Window(window_kind::kCode1));
  ASSERT_NE(command, nullptr);
  ASSERT_NE(code, nullptr);
  ASSERT_NE(code1, nullptr);
  // (A second activation of the active window would minimise it.)
  auto focus = [](int kind) {
    if (ChildWindowClient->activeSubWindow() != ChildWindowTable[kind]) ActivateChildWindow(kind);
    QApplication::processEvents();
    dynamic_cast<TVNWindow*>(ChildWindowTable[kind])->view()->setFocus();
    QApplication::processEvents();
  };
  auto key = [this](int kind, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(Window(kind)->view(), key, modifiers);
  };
  auto ticks_until = [this](const std::function<bool()>& done) {
    for (int i = 0; i < 2000 && !done(); ++i) {
      clock_.Advance(kHeartbeatPeriodMs);
      HeartbeatGate = 1;
      QtWindowSide::Get().Tick();
    }
    return done();
  };
  auto stopped = [] {
    return (EngineWaitState & kEngineWaitBusyBit) == 0 && (TargetRunState & kRunStateRunning) == 0;
  };
  struct Step {
    const char* name;
    int shown_in;  // the window whose rows the step changes
    std::function<void()> make;
  } steps[] = {
      {"a command and its answer", window_kind::kCommand,
       [&] {
         focus(window_kind::kCommand);
         Type(window_kind::kCommand, "? 1+2");
       }},
      {"output that scrolls the console", window_kind::kCommand,
       [&] {
         for (int i = 0; i < 6; ++i) Type(window_kind::kCommand, "D 100000");
       }},
      {"double-byte text", window_kind::kCommand,
       [&] {
         // Typed as a keyboard layout types them: each character a key press with its text.
         for (QChar c : QStringLiteral("PRINTF 'あいうえお漢字\\n'")) {
           QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
           QApplication::sendEvent(command->view(), &press);
         }
         key(window_kind::kCommand, Qt::Key_Return);
       }},
      {"the load fills the code pane", window_kind::kCode,
       [&] { Type(window_kind::kCommand, "L " VANTREL_SOURCE_DIR "/run/demo/demo.elf"); }},
      {"a half-typed line and its backspace", window_kind::kCommand,
       [&] {
         focus(window_kind::kCommand);
         QTest::keyClicks(command->view(), "BP hanox");
         key(window_kind::kCommand, Qt::Key_Backspace);
       }},
      {"a breakpoint and a run to it through the heartbeat", window_kind::kCode,
       [&] {
         Type(window_kind::kCommand, "i");
         Type(window_kind::kCommand, "G");
         EXPECT_TRUE(ticks_until([&] {
           return Rows(window_kind::kCommand).find("\n_hanoi:") != std::string::npos && stopped();
         })) << Rows(window_kind::kCommand);
       }},
      {"steps in the code window", window_kind::kCode,
       [&] {
         focus(window_kind::kCode);
         for (Qt::Key step : {Qt::Key_F10, Qt::Key_F10, Qt::Key_F8, Qt::Key_F10}) {
           key(window_kind::kCode, step);
           EXPECT_TRUE(ticks_until(stopped));
         }
       }},
      {"the code cursor down past the pane's bottom and a page up", window_kind::kCode,
       [&] {
         for (int i = 0; i < code->rows + 3; ++i) key(window_kind::kCode, Qt::Key_Down);
         key(window_kind::kCode, Qt::Key_PageUp);
       }},
      {"the twin code window made current and back", window_kind::kCode1,
       [&] {
         focus(window_kind::kCode1);
         key(window_kind::kCode1, Qt::Key_Down);
         focus(window_kind::kCode);
         key(window_kind::kCode, Qt::Key_Up);
       }},
      {"the console's scroll-back and back to its end", window_kind::kCommand,
       [&] {
         focus(window_kind::kCommand);
         for (int i = 0; i < 3; ++i) key(window_kind::kCommand, Qt::Key_Up);
         for (int i = 0; i < 3; ++i) key(window_kind::kCommand, Qt::Key_Down);
         key(window_kind::kCommand, Qt::Key_PageUp);
       }},
      {"a new layout of the panes", window_kind::kCommand,
       [&] {
         command->resize(command->width(), command->height() + 3 * command->cell_height);
         QApplication::processEvents();
         Type(window_kind::kCommand, "? 4");
       }},
      {"the code window minimised and restored", window_kind::kCode,
       [&] {
         code->showMinimized();
         QApplication::processEvents();
         focus(window_kind::kCommand);
         Type(window_kind::kCommand, "T");
         EXPECT_TRUE(ticks_until(stopped));
         code->showNormal();
         QApplication::processEvents();
         focus(window_kind::kCode);
         key(window_kind::kCode, Qt::Key_F10);
         EXPECT_TRUE(ticks_until(stopped));
       }},
  };
  // The window's cells and their attributes (the PC row and the code cursor are attributes).
  auto shown = [this](int kind) { return qttest::ShownCells(Window(kind)->DumpEntry("", false)); };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    const std::string before = shown(step.shown_in);
    step.make();
    QApplication::processEvents();
    EXPECT_NE(shown(step.shown_in), before) << Rows(step.shown_in);
    ASSERT_EQ(QtWindowSide::Get().paint_mismatch(), "");
    // What a whole repaint would draw now is what the window shows already.
    for (TMainWindow* window : {command, dynamic_cast<TMainWindow*>(CurrentCodeWindow())}) {
      ASSERT_NE(window, nullptr);
      EXPECT_EQ(window->RowNotFollowingScreen(), "") << window->windowTitle().toStdString();
    }
  }
}

}  // namespace
