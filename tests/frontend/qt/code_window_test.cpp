// The code windows: which twin a new position goes to, the snapshot of the window that is not
// current, the captions, the locks' reset and the mouse.
#include "frontend/qt/windows/code_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMdiArea>
#include <QMenu>
#include <QTest>
#include <cstring>
#include <string>
#include <vector>

#include "engine/window_side.h"
#include "frontend/qt/bridge/engine_requests.h"
#include "frontend/qt/frame/child_window_table.h"
#include "platform/text_encoding.h"
#include "tests/frontend/qt/window_records.h"
#include "tests/frontend/qt/fake_window_services.h"
#include "tests/frontend/qt/fake_window_manager.h"

namespace {

// Drives a linked pair of code windows, kinds 12 and 13, inside a real QMdiArea, with fakes in
// place of the engine services and the window manager. The tests set the engine's global state
// directly, act through commands, requests or synthetic mouse events, and then read captions,
// painted rows and menu states. A key handed over by resuming the engine lands in keys_, while one
// left for the heartbeat stays in KeyEventRecord and raises posted_ticks_. Since much of the state
// is global, SetUp rebuilds it before the windows exist, and TearDown deletes the windows before
// it resets the services they use.
class CodeWindowTest : public ::testing::Test {
 protected:
  qttest::FakeWindowManager window_manager_;
  qttest::FakeWindowServices services_;  // before the windows, which ask it until they go
  void SetUp() override {
    InitScreen();
    ResetWindowSettings();
    for (int kind : {12, 13}) {
      const int left = kind == 12 ? 0 : 420;
      // Kind 12 spans 0 to 400 and kind 13 spans 420 to 820, so the two lie side by side without
      // overlap in the 900 pixel wide area.
      qttest::SetWindowRecord(kind, left, 0, left + 400, 260);
    }
    ResetWindowManager();
    KeyEventRecord = {};
    KeyEventRecord.EngineWaitState = kEngineWaitKey;
    CodeCursorMode = 1;
    PaneHeights[0] = 12;
    PaneHeights[1] = 8;
    ScreenRows = 20;
    // A fresh fake drops hooks left by an earlier set-up, so this has to come before the hooks
    // below are installed.
    services_ = qttest::FakeWindowServices{};
    // Stands in for the engine's run to its next wait: it notes the key it was given and clears
    // it, as if the key had been consumed.
    services_.resume_until_wait = [this] {
      keys_.push_back(KeyEventRecord.KeyCode);
      KeyEventRecord.KeyCode = 0;
    };
    services_.pane_resized = [this](int kind, int, int) { panes_.push_back(kind); };
    InstallWindowManager(window_manager_);
    window_manager_.post_tick = [this] { ++posted_ticks_; };
    area_.resize(900, 600);
    area_.show();
    ChildWindowClient = &area_;
    code_ = new TCODEWindow(&area_, QStringLiteral("コード"), services_, 12);
    code1_ = new TCODEWindow(&area_, QStringLiteral("コード-1"), services_, 13);
    ChildWindowTable[12] = code_;
    ChildWindowTable[13] = code1_;
    code_->show();
    code1_->show();
    // Linking comes after both table entries are filled and both windows are shown; the tests then
    // rely on each window's twin pointing at the other.
    LinkCodeWindows();
    area_.setActiveSubWindow(code_);
    QApplication::processEvents();
    // Showing and activating the windows may already have resumed the engine, so the log is
    // emptied to let the tests count their own keys.
    keys_.clear();
  }
  void TearDown() override {
    // subWindowList returns a list by value, so deleting windows inside the loop does not disturb
    // the iteration.
    for (QMdiSubWindow* window : area_.subWindowList()) delete window;
    ResetWindowManager();
    services_ = qttest::FakeWindowServices{};
    // Some tests leave the target marked as running; without this the next test would start with
    // commands greyed.
    TargetRunState = 0;
  }
  // Overwrites just the cells the text covers and does not blank the rest of the row. A later,
  // shorter text would leave the tail of the earlier one behind.
  void PutRow(int screen_row, const char* text) {
    for (size_t i = 0; text[i]; ++i) {
      ConsoleCell& cell = ScreenBuffer[screen_row * kScreenBufferColumns + i];
      cell.character = static_cast<uint8_t>(text[i]);
      cell.attribute = kAttrNormal;
    }
  }
  // Reads what the window painted, counted from the window's own top row: text put in screen row 1
  // comes back as row 0. Trailing blanks are cut so that the result compares equal to the text
  // that was put in.
  std::string Row(TCODEWindow* window, int row) {
    std::string text = window->DumpEntry("", false).rows.at(row);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
  }
  // Delivers the event straight to the view of code_, so its effects are complete on return. As Qt
  // does, a release names the button that changed but reports none as still held.
  void Mouse(QEvent::Type type, Qt::MouseButton button, QPoint at,
             Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QMouseEvent event(type, at, code_->view()->mapToGlobal(at), button,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : button, modifiers);
    QApplication::sendEvent(code_->view(), &event);
  }

  // Declared after the fakes, so it is destroyed before them.
  QMdiArea area_;
  // Both windows belong to the area, and TearDown deletes them through its window list; these
  // pointers do not own them.
  TCODEWindow* code_ = nullptr;
  TCODEWindow* code1_ = nullptr;
  std::vector<uint16_t> keys_;
  std::vector<int> panes_;
  int posted_ticks_ = 0;
};

// The expected value is true when the position goes to the twin. In flip mode, stop kind 0x1000
// stays put even for a new file; otherwise a new file or a stop kind of 1 flips. A file or
// function lock sends away what lies outside its range, and the passive bit turns that around.
TEST_F(CodeWindowTest, ANewPositionGoesToTheTwinAsTheLockModeSays) {
  ASSERT_EQ(CurrentCodeWindow(), code_);
  ASSERT_EQ(code_->twin, code1_);
  ASSERT_EQ(code1_->twin, code_);
  // The locked range is half open: it holds 0x1000 to 0x11FF, so 0x1200 is already outside and
  // 0x0FFF lies below it.
  constexpr uint32_t kStart = 0x1000, kSize = 0x200;
  struct Case {
    const char* name;
    uint16_t mode;
    bool other_file;
    int32_t stop_kind;
    uint32_t pc;
    bool twin;
  } cases[] = {
      {"no lock", kLockNone, true, 0x1000, 0x5000, false},
      {"flip: a new file", kLockFlip, true, 0, 0x5000, true},
      {"flip: after a go", kLockFlip, true, 0x1000, 0x5000, false},
      {"flip: arguments 0 and 1 both 0", kLockFlip, false, 0, 0x5000, false},
      {"flip: a step in the same file", kLockFlip, false, 1, 0x1100, true},
      {"file lock: outside", kLockFile, false, 0x1000, kStart + kSize, true},
      {"file lock: inside", kLockFile, true, 0x1000, kStart + kSize - 1, false},
      {"function lock: inside", kLockFunction, true, 0, kStart, false},
      {"function lock: below", kLockFunction, true, 0, kStart - 1, true},
      {"passive side: inside goes back", kLockPassive | kLockFile, true, 0, kStart + 4, true},
      {"passive side: outside stays", kLockPassive | kLockFile, true, 0, 0x9000, false},
  };
  for (const Case& c : cases) {
    code_->lock_mode = c.mode;
    code_->lock_start = kStart;
    code_->lock_size = kSize;
    CodeWindowChoiceRequest request;
    request.other_file = c.other_file;
    request.stop_kind = c.stop_kind;
    request.pc = c.pc;
    EXPECT_EQ(ChooseTwinCodeWindow(request), c.twin) << c.name;
  }
  // With the twin minimised everything stays.
  code_->lock_mode = kLockFile;
  code1_->showMinimized();
  QApplication::processEvents();
  CodeWindowChoiceRequest outside;
  // This address is outside the locked file and would go to the twin if the twin were not
  // minimised.
  outside.pc = 0x9000;
  EXPECT_FALSE(ChooseTwinCodeWindow(outside));
}

// Both windows draw from one shared screen buffer. The window that stops being current keeps a
// copy of its rows, so later engine output shows in the other window alone.
TEST_F(CodeWindowTest, TheWindowThatIsNotCurrentPaintsItsSnapshot) {
  PutRow(1, "main.c line 1");
  code_->RepaintClientArea();
  ASSERT_EQ(Row(code_, 0), "main.c line 1");
  // The switch has to come before the buffer changes, since the old window's copy must hold the
  // text of that moment.
  MakeCurrentCodeWindow(code1_);
  EXPECT_EQ(CurrentCodeWindowKind, 13);
  ASSERT_FALSE(panes_.empty());
  EXPECT_EQ(panes_.back(), 13);  // the engine's pane takes Code-1's size
  PutRow(1, "hanoi.c line 9");
  code_->RepaintClientArea();
  code1_->RepaintClientArea();
  EXPECT_EQ(Row(code_, 0), "main.c line 1");  // its snapshot, uncovered or not
  EXPECT_EQ(Row(code1_, 0), "hanoi.c line 9");
  // Sizing the window that is not current leaves the current one current.
  code_->resize(300, 200);
  QApplication::processEvents();
  EXPECT_EQ(CurrentCodeWindowKind, 13);
  // Once current again, the window paints the live buffer, which now holds the text written while
  // the other window was current.
  MakeCurrentCodeWindow(code_);
  code_->RepaintClientArea();
  EXPECT_EQ(Row(code_, 0), "hanoi.c line 9");
}

// A caption is built as file name, then lock suffix, then -1 for the second window, so main.c in
// flip mode reads main.c[Flip Mode]-1.
TEST_F(CodeWindowTest, CaptionsCarryTheLockAndCode1AlwaysEndsWithMinusOne) {
  code_->UpdateTitle("hanoi.c");
  code1_->UpdateTitle("main.c");
  EXPECT_EQ(code_->windowTitle(), QStringLiteral("hanoi.c"));
  EXPECT_EQ(code1_->windowTitle(), QStringLiteral("main.c-1"));
  code_->CmFlipMode();
  EXPECT_EQ(code_->lock_mode, kLockFlip);
  EXPECT_EQ(code1_->lock_mode, kLockFlip);
  EXPECT_EQ(code_->windowTitle(), QStringLiteral("hanoi.c[Flip Mode]"));
  // Called without a name, the update keeps main.c and just adds the lock suffix.
  code1_->UpdateTitle();
  EXPECT_EQ(code1_->windowTitle(), QStringLiteral("main.c[Flip Mode]-1"));
  // A program load resets the locks: the captions lose their suffix, the twin its view.
  code1_->view_saved = true;
  ResetCodeWindowLocks();
  EXPECT_EQ(code_->lock_mode, kLockNone);
  EXPECT_EQ(code1_->lock_mode, kLockNone);
  EXPECT_FALSE(code1_->view_saved);
  EXPECT_EQ(code_->windowTitle(), QStringLiteral("hanoi.c"));
  EXPECT_EQ(code1_->windowTitle(), QStringLiteral("main.c-1"));
  // The command toggles: the first call turns flip mode on and the second turns it off again.
  code_->CmFlipMode();
  code_->CmFlipMode();
  EXPECT_EQ(code_->lock_mode, kLockNone);
  // Without symbols nothing holds the PC: the file lock is greyed and does nothing.
  EXPECT_FALSE(code_->CeFileLock().enabled);
  // The command is called directly, past the greyed menu item, so it has to refuse by itself.
  code_->CmFileLock();
  EXPECT_EQ(code_->lock_mode, kLockNone);
}

TEST_F(CodeWindowTest, ClicksPlaceTheCursorAndShiftClicksTraceAndStep) {
  // The window's activation has passed (as at the next heartbeat tick): the clicks are on the
  // active window, not the one that activated it.
  ASSERT_TRUE(code_->selection_state & kJustActivated);
  code_->selection_state = kSelectionIdle;
  int w = code_->cell_width, h = code_->cell_height;
  // One pixel inside the cell at column 3, row 2, so the result does not hang on how a cell border
  // is rounded.
  QPoint cell(3 * w + 1, 2 * h + 1);
  Mouse(QEvent::MouseButtonPress, Qt::LeftButton, cell);
  Mouse(QEvent::MouseButtonRelease, Qt::LeftButton, cell);
  // Press and release on the same cell give one key between them; the release adds none.
  ASSERT_EQ(keys_.size(), 1u);
  EXPECT_EQ(keys_[0], kWindowMouseDown);
  EXPECT_EQ(MouseCell.column, 3);
  EXPECT_EQ(MouseCell.row, 3);  // the pane's rows count from its top row
  keys_.clear();
  // A double click on the same cell: the double-click command alone.
  Mouse(QEvent::MouseButtonDblClick, Qt::LeftButton, cell);
  ASSERT_EQ(keys_.size(), 1u);
  EXPECT_EQ(keys_[0], kWindowMouseUp);
  keys_.clear();
  // Shift+click traces, Shift+right click steps: through the heartbeat's next tick.
  Mouse(QEvent::MouseButtonPress, Qt::LeftButton, cell, Qt::ShiftModifier);
  // The key waits in the record and a tick is posted instead of the engine being resumed at once,
  // which is why keys_ is still empty at the end.
  EXPECT_EQ(KeyEventRecord.KeyCode, kKeyF1 + 7);  // F8
  EXPECT_EQ(posted_ticks_, 1);
  Mouse(QEvent::MouseButtonRelease, Qt::LeftButton, cell, Qt::ShiftModifier);
  // Clears the trace key, as the engine would have, so that the next check sees the key of the
  // right click.
  KeyEventRecord.KeyCode = 0;
  Mouse(QEvent::MouseButtonPress, Qt::RightButton, cell, Qt::ShiftModifier);
  EXPECT_EQ(KeyEventRecord.KeyCode, kKeyF10);
  EXPECT_EQ(posted_ticks_, 2);
  EXPECT_TRUE(keys_.empty());
}

}  // namespace

namespace {

// The window to return to is stored as its kind plus one, 12 becoming 13, which leaves 0 free to
// mean that no return is pending.
TEST_F(CodeWindowTest, TheWatchRequestBringsTheWatchWindowAndTheReturnIsPending) {
  auto* watch = new TVNWindow(&area_, QStringLiteral("ウォッチ"), services_);
  watch->kind = 0;
  watch->show();
  ChildWindowTable[0] = watch;
  struct Case {
    uint16_t active_kind;
    uint16_t return_index;
  } cases[] = {{12, 13}, {0, 0}};  // from the Code window; from the Watch window itself
  for (const Case& c : cases) {
    // The two window classes are different pointer types, so one operand is cast to their common
    // base for the conditional to compile.
    area_.setActiveSubWindow(c.active_kind == 0 ? static_cast<QMdiSubWindow*>(watch) : code_);
    QApplication::processEvents();
    // Set after the events have run, so the request sees this value whatever the activation did to
    // it.
    ActiveWindowIndex = c.active_kind;
    RefreshWatchWindowAndReturn();
    QApplication::processEvents();
    EXPECT_EQ(ReturnWindowIndex, c.return_index) << c.active_kind;
    EXPECT_EQ(area_.activeSubWindow(), watch) << c.active_kind;
  }
}

// The hint number is 11 plus the input mode and does not depend on which of the windows 11, 12 and
// 13 is active. For window 3 the old hint must survive.
TEST_F(CodeWindowTest, TheKeyInputHintFollowsOnlyInEngineWindows) {
  struct Case {
    uint16_t active_kind;
    uint32_t mode;
    uint16_t hint;
  } cases[] = {{11, 1, kHintCodeBit | 12}, {12, 2, kHintCodeBit | 13}, {13, 0, kHintCodeBit | 11},
               {3, 2, 0x1234}};
  for (const Case& c : cases) {
    // A recognisable value is put back for every case, so an untouched hint can be told from one
    // that was written.
    HintCode = 0x1234;
    ActiveWindowIndex = c.active_kind;
    ShowInputModeHintOf(c.mode);
    EXPECT_EQ(HintCode, c.hint) << c.active_kind;
  }
}

TEST_F(CodeWindowTest, EachWindowOffersItsPopupWithTheCommandsInTheirPlaces) {
  // Collects the command numbers in menu order. An action without the property reads as 0, and a
  // window without the popup gives an empty list.
  auto ids = [](QMdiSubWindow* window) {
    std::vector<int> found;
    QMenu* menu = window->findChild<QMenu*>(QStringLiteral("childMenu"));
    if (!menu) return found;
    for (QAction* action : menu->actions()) found.push_back(action->property("commandId").toInt());
    return found;
  };
  EXPECT_EQ(ids(code_), (std::vector<int>{423, 422, 0, 412, 0, 445, 447, 446, 448, 449, 450, 0,
                                          451, 452, 453}));
  EXPECT_EQ(ids(code1_), ids(code_));
  // Flip mode is checked on both sides once on; the lock items follow the enablers.
  code_->RunMenuCommand(453);
  EXPECT_TRUE(code_->MenuEnable(453).checked);
  EXPECT_TRUE(code1_->MenuEnable(453).checked);
  EXPECT_TRUE(code_->MenuEnable(446).enabled);
  // While the target runs, both the view toggle and the PC command are greyed.
  TargetRunState = kRunStateRunning;
  EXPECT_FALSE(code_->MenuEnable(445).enabled);
  EXPECT_FALSE(code_->MenuEnable(450).enabled);
}

// The view toggle and the module list need the source information of a load; the PC command
// does not.
TEST_F(CodeWindowTest, TheViewToggleAndTheModuleListNeedSourceModules) {
  // TearDown does not restore this global, so the test keeps the old value and puts it back
  // itself.
  const uint16_t saved = HasSourceModules;
  struct Case {
    uint16_t sources;
    bool running;
    bool toggle;  // 445 and 447
    bool pc;      // 450
  } cases[] = {
      {0, false, false, true},
      {1, false, true, true},
      {1, true, false, false},
      {0, true, false, false},
  };
  for (const Case& c : cases) {
    // Packs the case into one number for the failure message: 11 means sources present and target
    // running.
    SCOPED_TRACE(c.sources + 10 * c.running);
    HasSourceModules = c.sources;
    TargetRunState = c.running ? kRunStateRunning : 0;
    EXPECT_EQ(code_->MenuEnable(445).enabled, c.toggle);
    EXPECT_EQ(code_->MenuEnable(447).enabled, c.toggle);
    EXPECT_EQ(code_->MenuEnable(450).enabled, c.pc);
  }
  // A refused toggle injects nothing.
  HasSourceModules = 0;
  TargetRunState = 0;
  // An injected key shows up as a posted tick, so the count is zeroed to prove that the refused
  // command posts none.
  posted_ticks_ = 0;
  code_->RunMenuCommand(445);
  EXPECT_EQ(posted_ticks_, 0);
  HasSourceModules = saved;
}

// The dialog opens when the engine is not busy and either the source view is on or the target is
// stopped. The enabler and the command are both checked, since they must agree.
TEST_F(CodeWindowTest, TheLineDialogOpensInSourceViewOrWhileStoppedAndNeverWhileBusy) {
  struct Case {
    bool running;
    int16_t view;
    bool busy;
    bool opens;
  } cases[] = {
      {false, kCodeViewSource, false, true}, {false, 1, false, true},
      {true, kCodeViewSource, false, true},  {true, 1, false, false},
      {false, kCodeViewSource, true, false}, {false, 1, true, false},
  };
  const int16_t saved_view = CodeViewMode;
  int opened = 0;
  int answer = 0;
  // Starts at a value other than 0, so the check for a cleared request can pass only if the dialog
  // callback has run.
  uint16_t request_seen = 0xFFFF;
  services_.code_line_dialog = [&] {
    ++opened;
    // Samples the request at the moment the dialog opens; reading it after the command returned
    // could not show the order.
    request_seen = GuiRequest;
    return answer;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.view + 10 * c.running + 100 * c.busy);
    TargetRunState = c.running ? kRunStateRunning : 0;
    CodeViewMode = c.view;
    KeyEventRecord.EngineWaitState = c.busy ? kEngineWaitBusy : kEngineWaitKey;
    // Set again for every case, because an opened dialog has already cleared it.
    GuiRequest = kGuiGoToLine;
    opened = 0;
    EXPECT_EQ(code_->MenuEnable(446).enabled, c.opens);
    code_->RunMenuCommand(446);
    EXPECT_EQ(opened, c.opens ? 1 : 0);
    if (c.opens) {
      EXPECT_EQ(request_seen, 0) << "the request is cleared before the dialog";
    }
  }
  GuiRequest = 0;
  KeyEventRecord.EngineWaitState = kEngineWaitKey;
  TargetRunState = 0;
  CodeViewMode = saved_view;
}

}  // namespace
