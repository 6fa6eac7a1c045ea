// The window manager: the frame's placement, the hot keys, activation and cycling, the break
// wait, the client's keys, and the order the first paint creates the windows in.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMdiSubWindow>
#include <QTest>
#include <cstdint>
#include <memory>
#include <functional>
#include <vector>

#include "engine/settings/command_phase.h"
#include "engine/coroutine.h"
#include "frontend/project/window_settings.h"
#include "frontend/qt/frame/child_window_table.h"
#include "frontend/qt/frame/frame_placement.h"
#include "frontend/qt/frame/mdi_client.h"
#include "frontend/qt/frame/status_bar.h"
#include "frontend/qt/frame/vn_frame.h"
#include "platform/clock.h"
#include "tests/frontend/qt/fake_window_manager.h"

namespace {

// --- The frame's placement ---

struct PlacementCase {
  // Becomes the last part of the generated test's name, so it must be unique within the table and
  // use only letters and digits.
  const char* name;
  int left, top, right, bottom;
  // The table uses three values: 0 for a normal frame, 1 for a minimised one and 2 for a maximised
  // one.
  uint8_t show;
  // Only the maximised row fills these. With `show` at 2 they carry the normal left and right
  // edges: 100 and 900 give x 100 and width 800, while `left` and `right` hold 0 and 1280. Top and
  // bottom still come from their own fields.
  int colour_a, colour_b;
  FramePlacement expected;
};

class FramePlacementTable : public ::testing::TestWithParam<PlacementCase> {};

TEST_P(FramePlacementTable, BringsTheSavedFrameBackOntoTheScreen) {
  const PlacementCase& c = GetParam();
  // Zeroed first, so a field the table doesn't set cannot carry a stray value into the placement.
  WindowSettingsRecord record{};
  record.left = c.left;
  record.top = c.top;
  record.right = c.right;
  record.bottom = c.bottom;
  record.show = c.show;
  record.colour_a = c.colour_a;
  record.colour_b = c.colour_b;
  // The screen is 1280 by 1024, and 40 is the margin within which a frame counts as out of reach.
  // The expected values in the table hold only for these three numbers.
  FramePlacement p = PlaceFrame(record, 1280, 1024, 40);
  EXPECT_EQ(p.x, c.expected.x);
  EXPECT_EQ(p.y, c.expected.y);
  EXPECT_EQ(p.width, c.expected.width);
  EXPECT_EQ(p.height, c.expected.height);
  EXPECT_EQ(p.minimised, c.expected.minimised);
  EXPECT_EQ(p.maximised, c.expected.maximised);
}

// Size is worked out before position. A row's width is right minus left, cut to 0..1280, and a
// frame out of reach then moves to 0 on that axis alone: "RightEdgeLeftOfTheMargin" has its right
// edge at 30, below 40, so x becomes 0 while y stays 20 and the width stays 730. In the rows at
// the integer limits the plain 32-bit difference would overflow, yet the size must still come out
// as the full screen or as 0.
INSTANTIATE_TEST_SUITE_P(
    Frames, FramePlacementTable,
    ::testing::Values(
        PlacementCase{"OnScreen", 10, 20, 810, 620, 0, 0, 0, {10, 20, 800, 600, false, false}},
        PlacementCase{"OffToTheRight", 1300, 20, 1900, 620, 0, 0, 0, {0, 20, 600, 600, false, false}},
        PlacementCase{"RightEdgeLeftOfTheMargin", -700, 20, 30, 620, 0, 0, 0,
                      {0, 20, 730, 600, false, false}},
        PlacementCase{"NegativeTop", 10, -50, 810, 550, 0, 0, 0, {10, 0, 800, 600, false, false}},
        PlacementCase{"BelowTheScreen", 10, 1000, 810, 1600, 0, 0, 0,
                      {10, 0, 800, 600, false, false}},
        PlacementCase{"LargerThanTheScreen", 0, 0, 3000, 2000, 0, 0, 0,
                      {0, 0, 1280, 1024, false, false}},
        PlacementCase{"MaximisedKeepsItsNormalEdges", 0, 30, 1280, 830, 2, 100, 900,
                      {100, 30, 800, 800, false, true}},
        PlacementCase{"Minimised", 10, 20, 810, 620, 1, 0, 0, {10, 20, 800, 600, true, false}},
        PlacementCase{"ZeroAndNegativeSizes", 500, 500, 400, 500, 0, 0, 0,
                      {500, 500, 0, 0, false, false}},
        // The right edge is the one of the frame cut to the screen: a wide frame far to the left
        // comes back as well.
        PlacementCase{"WideFarToTheLeft", -3000, 20, 100, 620, 0, 0, 0,
                      {0, 20, 1280, 600, false, false}},
        PlacementCase{"EdgesAtTheIntegerLimits", INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX, 0,
                      0, 0, {0, 0, 1280, 1024, false, false}},
        PlacementCase{"EdgesAtTheIntegerLimitsReversed", INT32_MAX, INT32_MAX, INT32_MIN,
                      INT32_MIN, 0, 0, 0, {0, 0, 0, 0, false, false}}),
    [](const ::testing::TestParamInfo<PlacementCase>& info) { return std::string(info.param.name); });

// --- The hot keys ---

struct HotKeyCase {
  const char* name;
  int key;
  bool shift, ctrl, alt;
  HotKey::Action action;
  int argument;
  // Separate from the action: an unassigned Ctrl+Alt key has no action and is still consumed,
  // while Ctrl+4 has none and is left for others.
  bool consumed;
  // Set in the table for Ctrl+Alt keys without Shift, whether or not they name a window; Ctrl+Tab
  // and the layout keys are consumed without it.
  bool hint;
};

class HotKeyTable : public ::testing::TestWithParam<HotKeyCase> {};

TEST_P(HotKeyTable, MapsTheKeyToItsWindowAction) {
  const HotKeyCase& c = GetParam();
  HotKey hot = ClassifyHotKey(c.key, c.shift, c.ctrl, c.alt);
  EXPECT_EQ(hot.action, c.action);
  // Without an action the argument means nothing, so the 0 in those rows is a filler and isn't
  // compared.
  if (c.action != HotKey::kNone) {
    EXPECT_EQ(hot.argument, c.argument);
  }
  EXPECT_EQ(hot.consumed, c.consumed);
  EXPECT_EQ(hot.hint, c.hint);
}

using window_kind::kBacktrace;
using window_kind::kBreak;
using window_kind::kCode;
using window_kind::kCode1;
using window_kind::kCommand;
using window_kind::kHistory;
using window_kind::kLocal;
using window_kind::kMemo;
using window_kind::kMemory;
using window_kind::kRegister;
using window_kind::kStack;
using window_kind::kWatch;

// Several windows answer to two keys, such as W and F3 for the watch window, and both rows must
// agree. For Ctrl alone the digits 0 to 3 are layouts with the digit as argument, and 4 is the
// first digit past that range.
INSTANTIATE_TEST_SUITE_P(
    Keys, HotKeyTable,
    ::testing::Values(
        HotKeyCase{"CtrlAlt0", Qt::Key_0, false, true, true, HotKey::kActivate, kCode, true, true},
        HotKeyCase{"CtrlAltF1", Qt::Key_F1, false, true, true, HotKey::kActivate, kCode, true, true},
        HotKeyCase{"CtrlAlt1", Qt::Key_1, false, true, true, HotKey::kActivate, kCode1, true, true},
        HotKeyCase{"CtrlAltC", Qt::Key_C, false, true, true, HotKey::kActivate, kCommand, true, true},
        HotKeyCase{"CtrlAltW", Qt::Key_W, false, true, true, HotKey::kActivate, kWatch, true, true},
        HotKeyCase{"CtrlAltF3", Qt::Key_F3, false, true, true, HotKey::kActivate, kWatch, true, true},
        HotKeyCase{"CtrlAltM", Qt::Key_M, false, true, true, HotKey::kActivate, kMemory, true, true},
        HotKeyCase{"CtrlAltR", Qt::Key_R, false, true, true, HotKey::kActivate, kRegister, true, true},
        HotKeyCase{"CtrlAltS", Qt::Key_S, false, true, true, HotKey::kActivate, kStack, true, true},
        HotKeyCase{"CtrlAltL", Qt::Key_L, false, true, true, HotKey::kActivate, kLocal, true, true},
        HotKeyCase{"CtrlAltT", Qt::Key_T, false, true, true, HotKey::kActivate, kBacktrace, true, true},
        HotKeyCase{"CtrlAltB", Qt::Key_B, false, true, true, HotKey::kActivate, kBreak, true, true},
        HotKeyCase{"CtrlAltE", Qt::Key_E, false, true, true, HotKey::kActivate, kMemo, true, true},
        HotKeyCase{"CtrlAltF10", Qt::Key_F10, false, true, true, HotKey::kActivate, kMemo, true, true},
        HotKeyCase{"CtrlAltH", Qt::Key_H, false, true, true, HotKey::kActivate, kHistory, true, true},
        // Any other Ctrl+Alt key shows the hint and goes no further.
        HotKeyCase{"CtrlAltOther", Qt::Key_Q, false, true, true, HotKey::kNone, 0, true, true},
        // Shift makes it no window key.
        HotKeyCase{"CtrlAltShiftW", Qt::Key_W, true, true, true, HotKey::kNone, 0, false, false},
        HotKeyCase{"CtrlTab", Qt::Key_Tab, false, true, false, HotKey::kCycle, 0, true, false},
        HotKeyCase{"Ctrl0Layout", Qt::Key_0, false, true, false, HotKey::kLayout, 0, true, false},
        HotKeyCase{"Ctrl3Layout", Qt::Key_3, false, true, false, HotKey::kLayout, 3, true, false},
        HotKeyCase{"Ctrl4IsNone", Qt::Key_4, false, true, false, HotKey::kNone, 0, false, false},
        HotKeyCase{"PlainW", Qt::Key_W, false, false, false, HotKey::kNone, 0, false, false},
        HotKeyCase{"AltW", Qt::Key_W, false, false, true, HotKey::kNone, 0, false, false}),
    [](const ::testing::TestParamInfo<HotKeyCase>& info) { return std::string(info.param.name); });

// --- Activation, cycling, zoom ---

// The keys the client hands on, with the window active then. The Ctrl key's own press reaches
// the client too: only the other keys count.
class RecordingClientKeys final : public ClientKeyServices {
 public:
  void ForwardKey(QMdiSubWindow* active, QKeyEvent* event) override {
    // QTest sends a press of Control itself ahead of a Ctrl+key click. Without this filter one
    // Ctrl+Tab would leave two entries and the size check in TakenKeyTest would fail.
    if (event->key() != Qt::Key_Control) forwarded.push_back({active, event->key()});
  }
  std::vector<std::pair<QMdiSubWindow*, int>> forwarded;
};

// Builds a real client with one real subwindow per kind and registers both in the globals the
// window manager works on, so the tests observe Qt's own activation and window states. Only the
// services behind the manager are faked.
class WindowManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The globals outlive a test, so whatever an earlier one left is dropped before anything new
    // is registered.
    ResetWindowManager();
    client_ = std::make_unique<TMDICltNEW>(keys_);
    client_->resize(1000, 800);
    client_->show();
    ChildWindowClient = client_.get();
    for (int kind = 0; kind < window_kind::kCount; ++kind) {
      // No inspector window is made, so this entry isn't filled here. Loops over the table must
      // therefore check an entry before using it.
      if (kind == window_kind::kInspect) continue;
      auto* window = new QMdiSubWindow;
      window->setWidget(new QWidget);
      window->setWindowTitle(QString::number(kind));
      client_->AddChild(window);
      window->show();
      ChildWindowTable[kind] = window;
    }
    InstallWindowManager(window_manager_);
    // Notes each window passed to the service. Tests look at the last entry, so calls made by
    // earlier activations don't disturb them.
    window_manager_.set_selection_idle = [this](QMdiSubWindow* w) { idled_.push_back(w); };
    // Delivers the pending show and activation events now, so that they cannot change the active
    // window in the middle of a test.
    QApplication::processEvents();
  }
  void TearDown() override {
    // Destroyed by hand rather than left to the member destructors: `idled_` is declared after
    // `client_` and would go first, while the callback that writes to it is still installed. The
    // reset afterwards takes the services out before the fake itself is destroyed.
    client_.reset();
    ResetWindowManager();
  }
  QMdiSubWindow* Active() { return client_->activeSubWindow(); }
  // Goes straight to Qt instead of through ActivateChildWindow, which would minimise the window if
  // it were already active.
  void Activate(int kind) {
    client_->setActiveSubWindow(ChildWindowTable[kind]);
    QApplication::processEvents();
  }

  // Declared before the client that is constructed with it, so it is also destroyed after it.
  RecordingClientKeys keys_;
  std::unique_ptr<TMDICltNEW> client_;
  qttest::FakeWindowManager window_manager_;
  std::vector<QMdiSubWindow*> idled_;
};

TEST_F(WindowManagerTest, TheHotKeyOfTheActiveWindowMinimisesItAndAgainRestoresIt) {
  Activate(kMemory);
  // Activation came from Qt alone, so this checks that the manager's index follows it without a
  // hot key being involved.
  ASSERT_EQ(ActiveWindowIndex, kMemory);
  RunHotKey(ClassifyHotKey(Qt::Key_W, false, true, true));
  EXPECT_EQ(Active(), ChildWindowTable[kWatch]);
  EXPECT_EQ(ActiveWindowIndex, kWatch);
  EXPECT_EQ(HintCode, kHintCodeBit | kWindowKeyHint);
  ASSERT_FALSE(idled_.empty());
  EXPECT_EQ(idled_.back(), ChildWindowTable[kWatch]);
  // The watch window is active by now, so the same call that brought it forward acts as a toggle:
  // this one minimises it and the next restores and activates it.
  ActivateChildWindow(kWatch);
  EXPECT_TRUE(ChildWindowTable[kWatch]->isMinimized());
  ActivateChildWindow(kWatch);
  EXPECT_FALSE(ChildWindowTable[kWatch]->isMinimized());
  EXPECT_EQ(Active(), ChildWindowTable[kWatch]);
}

// A window restored from its icon by its hot key takes the keys, whichever window had them,
// as one brought forward while shown does.
TEST_F(WindowManagerTest, TheWindowAHotKeyBringsForwardTakesTheKeyboardFocus) {
  // A plain QWidget accepts no focus by default, and the focus checks below could then never hold.
  for (int kind = 0; kind < window_kind::kCount; ++kind) {
    if (ChildWindowTable[kind]) ChildWindowTable[kind]->widget()->setFocusPolicy(Qt::StrongFocus);
  }
  // QApplication::focusWidget() is null as long as no window of the application is active, so the
  // client has to be active first.
  client_->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(client_.get()));
  struct Case {
    const char* name;
    bool minimised;
  };
  // The second round relies on the first having restored the memory window: it starts with that
  // window shown and active.
  for (const Case& c : {Case{"from its icon", true}, Case{"shown", false}}) {
    SCOPED_TRACE(c.name);
    if (c.minimised) ChildWindowTable[kMemory]->showMinimized();
    // Moves the focus elsewhere first. Calling the hot key's action on a memory window that is
    // already active would minimise it instead.
    ActivateChildWindow(kWatch);
    QApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), ChildWindowTable[kWatch]->widget());
    // Bringing the watch window forward must leave the memory window as the case set it up, or the
    // round would test the wrong start state.
    ASSERT_EQ(ChildWindowTable[kMemory]->isMinimized(), c.minimised);
    ActivateChildWindow(kMemory);
    QApplication::processEvents();
    EXPECT_FALSE(ChildWindowTable[kMemory]->isMinimized());
    EXPECT_EQ(Active(), ChildWindowTable[kMemory]);
    EXPECT_EQ(QApplication::focusWidget(), ChildWindowTable[kMemory]->widget());
  }
}

// The register window lies between memory and stack in the cycle, so with it minimised one step
// from memory lands on stack. The code 1 and watch windows are the two ends: 0 steps forward from
// code 1 round to watch, and 1 steps back again.
TEST_F(WindowManagerTest, CyclingSkipsMinimisedWindowsAndWrapsBothWays) {
  ChildWindowTable[kRegister]->showMinimized();
  Activate(kMemory);
  CycleChildWindow(0);
  EXPECT_EQ(Active(), ChildWindowTable[kStack]);
  Activate(kCode1);
  CycleChildWindow(0);
  EXPECT_EQ(Active(), ChildWindowTable[kWatch]);
  CycleChildWindow(1);
  EXPECT_EQ(Active(), ChildWindowTable[kCode1]);
}

// The search passes over every minimised window and must end when it comes back to its start,
// neither running on nor restoring a window to have somewhere to go.
TEST_F(WindowManagerTest, WithEveryOtherWindowMinimisedCyclingFindsOnlyTheActiveOne) {
  for (int kind = 0; kind < window_kind::kCount; ++kind) {
    if (ChildWindowTable[kind] && kind != kBreak) ChildWindowTable[kind]->showMinimized();
  }
  Activate(kBreak);
  CycleChildWindow(0);
  EXPECT_EQ(Active(), ChildWindowTable[kBreak]);
  EXPECT_FALSE(ChildWindowTable[kBreak]->isMinimized());
  for (int kind = 0; kind < window_kind::kCount; ++kind) {
    if (ChildWindowTable[kind] && kind != kBreak) {
      EXPECT_TRUE(ChildWindowTable[kind]->isMinimized());
    }
  }
}

TEST_F(WindowManagerTest, NoCyclingWhileAnInspectorIsActive) {
  Activate(kMemory);
  // Set by hand because the fixture has no inspector. Qt's active window is still memory, so a
  // cycle that ran would move to another window and show up in the check.
  ActiveWindowIndex = window_kind::kInspect;
  CycleChildWindow(0);
  EXPECT_EQ(Active(), ChildWindowTable[kMemory]);
}

TEST_F(WindowManagerTest, ZoomMaximisesAndRestoresTheActiveChild) {
  Activate(kLocal);
  ToggleChildZoom();
  EXPECT_TRUE(ChildWindowTable[kLocal]->isMaximized());
  ToggleChildZoom();
  EXPECT_FALSE(ChildWindowTable[kLocal]->isMaximized());
}

// The engine windows' keys that the library takes for itself reach the active child instead,
// and no window is switched or closed.
class TakenKeyTest : public WindowManagerTest,
                     public ::testing::WithParamInterface<std::pair<int, Qt::KeyboardModifiers>> {
};

TEST_P(TakenKeyTest, ReachesTheActiveEngineWindow) {
  auto [key, modifiers] = GetParam();
  // A reference, not a copy, so the checks after the click see what was added since.
  const std::vector<std::pair<QMdiSubWindow*, int>>& forwarded = keys_.forwarded;
  Activate(kCommand);
  QWidget* inside = ChildWindowTable[kCommand]->widget();
  inside->setFocusPolicy(Qt::StrongFocus);
  // The key is sent to the focused inner widget, as in use, so it passes the subwindow and the
  // area on its way, where Qt handles its own window shortcuts.
  inside->setFocus();
  QApplication::processEvents();
  ASSERT_EQ(QApplication::focusWidget(), inside);
  // Counted before the click, so a subwindow closed by Ctrl+F4 or Ctrl+W shows as a smaller
  // number. The visibility check below covers one that is merely hidden.
  int windows = static_cast<int>(client_->subWindowList().size());
  QTest::keyClick(inside, static_cast<Qt::Key>(key), modifiers);
  QApplication::processEvents();
  EXPECT_EQ(Active(), ChildWindowTable[kCommand]);
  EXPECT_EQ(static_cast<int>(client_->subWindowList().size()), windows);
  EXPECT_TRUE(ChildWindowTable[kCommand]->isVisible());
  // Exactly one entry: the key must not get lost, nor be handed on twice, for instance for the
  // release as well as the press.
  ASSERT_EQ(forwarded.size(), 1u);
  EXPECT_EQ(forwarded[0].first, ChildWindowTable[kCommand]);
  EXPECT_EQ(forwarded[0].second, key);
}

// `int{...}` makes each pair's first type the int of the parameter instead of the Qt enumeration.
INSTANTIATE_TEST_SUITE_P(
    Keys, TakenKeyTest,
    ::testing::Values(std::make_pair(int{Qt::Key_Tab}, Qt::KeyboardModifiers(Qt::ControlModifier)),
                      std::make_pair(int{Qt::Key_F4}, Qt::KeyboardModifiers(Qt::ControlModifier)),
                      std::make_pair(int{Qt::Key_W}, Qt::KeyboardModifiers(Qt::ControlModifier))));

// --- The break wait ---

class BreakWaitTest : public WindowManagerTest {
 protected:
  void SetUp() override {
    WindowManagerTest::SetUp();
    // A valid kind stands for existing code windows; with -1 an injected key posts no tick.
    CurrentCodeWindowKind = kCode;
    saved_wait_ = EngineWaitState;
    saved_phase_ = CommandPhase;
  }
  void TearDown() override {
    EngineWaitState = saved_wait_;
    CommandPhase = saved_phase_;
    // The test with an idle engine leaves 100 here, and a pending error would make BreakWait
    // return at once in the tests after it.
    PendingErrorId = 0;
    WindowManagerTest::TearDown();
  }
  // Starts at 5000 rather than 0, so a wait that compared the clock itself with the limit, and not
  // the time passed, would end too early. Must be declared before `scoped_`, which takes its
  // address.
  vplatform::VirtualClock clock_{5000};
  vplatform::ScopedClock scoped_{&clock_};
  uint16_t saved_wait_ = 0;
  uint16_t saved_phase_ = 0;
};

TEST_F(BreakWaitTest, GivesUpAfterTenSecondsOfAnEngineThatStaysBusy) {
  int passes = 0;
  window_manager_.process_key = [&] {
    ++passes;
    EXPECT_EQ(KeyEventRecord.Character, kEsc);
    EXPECT_EQ(KeyEventRecord.KeyCode, 0);
    // The virtual clock moves only here. Pass n starts at (n - 1) * 100 ms of waiting, so pass 101
    // starts at exactly 10000, which isn't yet over the limit; after it 10100 ms have passed and
    // the wait ends.
    clock_.Advance(100);  // the engine polls and stays busy
  };
  EngineWaitState = kEngineWaitBusy;
  CommandPhase = kCommandPhaseBackgroundGo;
  KeyEventRecord.LinkCheckState = 1;
  BreakWait();
  // The test comes after each pass: a pass may start at 10000 ms.
  EXPECT_EQ(passes, 101);
  // The request stays recorded although the wait gave up, and the link check is cleared on this
  // way out too.
  EXPECT_EQ(CommandPhase, kCommandPhaseBreakRequested);
  EXPECT_EQ(KeyEventRecord.LinkCheckState, 0);
}

TEST_F(BreakWaitTest, StopsAsSoonAsTheEngineLeavesItsBusyState) {
  int passes = 0;
  window_manager_.process_key = [&] {
    // The clock stands still in this test, so the time limit cannot end the wait; only the change
    // of state in the third pass can.
    if (++passes == 3) EngineWaitState = kEngineWaitKey;
  };
  EngineWaitState = kEngineWaitBusy;
  BreakWait();
  EXPECT_EQ(passes, 3);
}

TEST_F(BreakWaitTest, AnIdleEngineOrAPendingErrorOnlyClearsTheLinkCheck) {
  int passes = 0;
  window_manager_.process_key = [&] { ++passes; };
  EngineWaitState = kEngineWaitKey;
  KeyEventRecord.LinkCheckState = 1;
  BreakWait();
  EXPECT_EQ(KeyEventRecord.LinkCheckState, 0);
  EngineWaitState = kEngineWaitBusy;
  // The engine is busy again, so the pending error is now the only thing that keeps the wait from
  // starting. The count checked at the end covers both calls.
  PendingErrorId = 100;
  BreakWait();
  EXPECT_EQ(passes, 0);
}

TEST_F(BreakWaitTest, InjectedRunCommandsBecomeTheirKeys) {
  int ticks = 0;
  window_manager_.post_tick = [&] { ++ticks; };
  InjectCommandKey(6);  // Return: Ctrl+F5
  EXPECT_EQ(KeyEventRecord.KeyCode, 0x66);
  EXPECT_EQ(KeyEventRecord.ShiftBits, kCtrlBit);
  // Gives the Break command a running command to interrupt, so that the change of phase can be
  // checked.
  CommandPhase = kCommandPhaseBackgroundGo;
  InjectCommandKey(4);  // Break
  EXPECT_EQ(KeyEventRecord.Character, kEsc);
  EXPECT_EQ(KeyEventRecord.KeyCode, 0);
  // The Ctrl bit left by the previous injected key must be cleared, or the Esc would arrive as
  // Ctrl+Esc.
  EXPECT_EQ(KeyEventRecord.ShiftBits, 0);
  EXPECT_EQ(CommandPhase, kCommandPhaseBreakRequested);
  // Not one of the small command numbers, so it is stored as the key code unchanged.
  InjectCommandKey(0x8005);
  EXPECT_EQ(KeyEventRecord.KeyCode, 0x8005);
  // One tick for each of the three keys injected so far: 6, 4 and 0x8005.
  EXPECT_EQ(ticks, 3);
  // Before the code windows exist the key is stored but no tick is posted.
  CurrentCodeWindowKind = -1;
  InjectCommandKey(1);
  EXPECT_EQ(KeyEventRecord.KeyCode, 0x6B);
  EXPECT_EQ(ticks, 3);
}

// --- The window manager's services ---

// Each way in to the window manager's services: installed, it reaches them; with none installed
// the program stops with a message instead of losing the key, the tick or the layout.
struct ServicesCase {
  const char* name;
  // Runs twice, first in the test and then in the death test's child after a reset, so it has to
  // set up any state it needs itself.
  std::function<void()> act;
  // Looks at what the fake recorded after the first run, when the services were installed.
  std::function<bool(const qttest::FakeWindowManager&)> reached;
};

class WindowManagerServicesTest : public BreakWaitTest,
                                  public ::testing::WithParamInterface<ServicesCase> {};

TEST_P(WindowManagerServicesTest, ReachesTheInstalledServicesAndAbortsWithoutThem) {
  ::testing::FLAGS_gtest_death_test_style = "threadsafe";
  // Lets the wait on a busy engine end after one pass. The clock stands still here, so otherwise
  // neither the state nor the time limit would stop it.
  window_manager_.process_key = [] { EngineWaitState = kEngineWaitKey; };
  GetParam().act();
  EXPECT_TRUE(GetParam().reached(window_manager_)) << "the installed services were not asked";
  // Kept because the reset empties the table, and the child needs the windows back: the abort must
  // come from the absent services and not from a null window.
  QMdiSubWindow* const code = ChildWindowTable[kCode];
  QMdiSubWindow* const watch = ChildWindowTable[kWatch];
  // The statement runs in a child process, so its reset doesn't reach this one. In the
  // "threadsafe" style the child starts the test afresh and runs the lines above as well. The
  // message is matched against the child's error output.
  EXPECT_DEATH(
      {
        ResetWindowManager();
        ChildWindowClient = client_.get();
        ChildWindowTable[kCode] = code;
        ChildWindowTable[kWatch] = watch;
        CurrentCodeWindowKind = kCode;
        GetParam().act();
      },
      "window manager: asked before its services were installed");
}

INSTANTIATE_TEST_SUITE_P(
    Callers, WindowManagerServicesTest,
    ::testing::Values(
        ServicesCase{"LayoutHotKey",
                     [] { RunHotKey(HotKey{HotKey::kLayout, 2, true, false}); },
                     [](const qttest::FakeWindowManager& f) {
                       // Compares the whole list, so a second request or a layout other than 2
                       // fails too.
                       return f.layouts == std::vector<int>{2};
                     }},
        ServicesCase{"InjectedRunCommand", [] { InjectCommandKey(3); },
                     [](const qttest::FakeWindowManager& f) { return f.post_ticks == 1; }},
        ServicesCase{"BreakWaitOfABusyEngine",
                     [] {
                       // Set inside the action because the first run leaves the engine waiting for
                       // a key; the second would otherwise return before asking for any service.
                       EngineWaitState = kEngineWaitBusy;
                       BreakWait();
                     },
                     [](const qttest::FakeWindowManager& f) { return f.process_keys == 1; }},
        ServicesCase{"Activation", [] { ActivateChildWindow(kWatch); },
                     [](const qttest::FakeWindowManager& f) {
                       return !f.idled.empty() && f.idled.back() == ChildWindowTable[kWatch];
                     }}),
    [](const auto& info) { return std::string(info.param.name); });

// --- The status bar ---

TEST(StatusBar, TheMessageStylesAndThePcFieldKeepTheirColours) {
  TVNStatusBar bar;
  // Reads the colours from the widget's palette, so a field that got them by other means, such as
  // a style sheet, would not pass.
  auto background = [](QWidget* w) { return w->palette().color(QPalette::Window); };
  auto text = [](QWidget* w) { return w->palette().color(QPalette::WindowText); };
  bar.SetStatusText("stop", TVNStatusBar::kMessage);
  EXPECT_EQ(background(bar.message_field()), QColor(Qt::red));
  EXPECT_EQ(text(bar.message_field()), QColor(Qt::white));
  bar.SetStatusText("alert", TVNStatusBar::kAlert);
  EXPECT_EQ(background(bar.message_field()), QColor(Qt::yellow));
  EXPECT_EQ(text(bar.message_field()), QColor(Qt::blue));
  // A style without a text shows the plain colours.
  bar.SetStatusText("", TVNStatusBar::kAlert);
  // The plain colour depends on the platform's palette, so the check only rules out the alert's
  // yellow.
  EXPECT_NE(background(bar.message_field()), QColor(Qt::yellow));
  bar.SetPcText("00100000");
  EXPECT_EQ(bar.pc_text(), "00100000");
  EXPECT_EQ(background(bar.pc_field()), QColor(Qt::white));
  EXPECT_EQ(text(bar.pc_field()), QColor(Qt::black));
}

}  // namespace
