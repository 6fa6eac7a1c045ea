// The character-cell window base on the offscreen screen: its font, grid, placement, close,
// keys, context menu and the colours DrawCells paints at cell centres.
#include "frontend/qt/cells/tvn_window.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QFontDatabase>
#include <QInputMethodEvent>
#include <QMdiArea>
#include <QScreen>
#include <QTest>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "frontend/qt/cells/cell_text.h"
#include "tests/frontend/qt/window_records.h"
#include "tests/frontend/qt/fake_window_services.h"

namespace {

// A window of a given kind whose keys and minimum height the tests see.
class TestWindow : public TVNWindow {
 public:
  TestWindow(QMdiArea* area, CellWindowServices& services, int window_kind)
      : TVNWindow(area, QStringLiteral("テスト"), services) {
    kind = static_cast<int16_t>(window_kind);
    ApplyWindowSettings(0);
  }
  // The keys the window took, without the presses of the modifier keys themselves.
  void HandleKeyDown(int key, Qt::KeyboardModifiers modifiers, bool repeat) override {
    TVNWindow::HandleKeyDown(key, modifiers, repeat);
    if (key != Qt::Key_Control && key != Qt::Key_Alt && key != Qt::Key_Shift)
      keys.push_back({key, modifiers});
  }
  int MinimumHeight() const override { return minimum_height; }
  void HandleChar(const QString& text) override { typed += text; }

  std::vector<std::pair<int, Qt::KeyboardModifiers>> keys;
  QString typed;
  int minimum_height = 0;
};

constexpr int32_t kColour1 = 0x00102030;  // COLORREF: blue 0x10, green 0x20, red 0x30
constexpr int32_t kColour2 = 0x00C0D0E0;
constexpr int32_t kColour3 = 0x00405060;

class CellWindowTest : public ::testing::Test {
 protected:
  qttest::FakeWindowServices services_;  // before the windows, which ask it until they go
  void SetUp() override {
    ResetWindowSettings();
    for (int kind = 0; kind < kChildWindowKinds; ++kind)
      qttest::SetWindowRecord(kind, 10, 20, 410, 320,
                              qttest::RecordColours{kColour1, kColour2, kColour3})
          .z_order = static_cast<uint8_t>(kind);
    services_ = qttest::FakeWindowServices{};
    services_.client_size = [this] { return area_.viewport()->size(); };
    services_.heartbeat_ticks = [this] { return ticks_; };
    area_.resize(1024, 768);
    area_.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&area_));
  }
  void TearDown() override {
    services_ = qttest::FakeWindowServices{};  // the tests' hooks capture their locals
    for (QMdiSubWindow* window : area_.subWindowList()) delete window;
  }

  TestWindow* Make(int kind) {
    auto* window = new TestWindow(&area_, services_, kind);
    window->show();
    QApplication::processEvents();
    return window;
  }

  QMdiArea area_;
  int32_t ticks_ = 100;
};

TEST_F(CellWindowTest, TheScreenIs1280By1024) {
  QRect screen = QGuiApplication::primaryScreen()->geometry();
  EXPECT_EQ(screen.size(), QSize(1280, 1024));
}

TEST_F(CellWindowTest, IpaGothicIsMeasuredFixedAndTakesTheCellSize) {
  // The font database does not call the face fixed; its advances do.
  ASSERT_TRUE(QFontDatabase::families().contains(QStringLiteral("IPAGothic")));
  QFont font(QStringLiteral("IPAGothic"));
  font.setPixelSize(16);
  EXPECT_TRUE(HasFixedAdvances(font));
  TestWindow* window = Make(0);
  EXPECT_EQ(window->face(), QStringLiteral("IPAGothic"));
  EXPECT_EQ(window->cell_width, 8);
  EXPECT_GE(window->cell_height, 16);
}

TEST_F(CellWindowTest, FacesThatAreMissingOrProportionalFallBackToIpaGothic) {
  struct Case {
    const char* face_utf8;
    int height;
    const char* expected_face;
    int cell_width;
  } cases[] = {
      {"ＭＳ ゴシック", -16, "IPAGothic", 8},  // a face of another system, not installed
      {"Terminal", 24, "IPAGothic", 12},       // positive heights are cell heights too
      {"DejaVu Sans", -16, "IPAGothic", 8},    // installed, but proportional
      {"", 0, "IPAGothic", 8},                 // no face, no height: 16 pixels
  };
  for (const Case& c : cases) {
    WindowSettingsRecord& record = WindowSettings[1];
    std::string face = CellTextFromUtf8(c.face_utf8);
    ASSERT_LT(face.size(), sizeof record.face_name);
    std::memset(record.face_name, 0, sizeof record.face_name);
    std::memcpy(record.face_name, face.data(), face.size());
    record.font_height = c.height;
    QFont font = CellFontOf(record);
    EXPECT_EQ(font.family(), QString::fromUtf8(c.expected_face)) << c.face_utf8;
    EXPECT_EQ(QFontMetrics(font).horizontalAdvance(QLatin1Char('M')), c.cell_width)
        << c.face_utf8;
  }
}

TEST_F(CellWindowTest, TheGridFollowsTheClientSize) {
  TestWindow* window = Make(2);
  for (QSize size : {QSize(400, 300), QSize(333, 171), QSize(3000, 200), QSize(120, 60)}) {
    window->resize(size);
    QApplication::processEvents();
    QSize client = window->view()->size();
    ASSERT_GT(client.width(), 0);
    int expected_columns = std::min((client.width() + 7) / 8, 256);
    EXPECT_EQ(window->columns, expected_columns) << size.width();
    EXPECT_EQ(window->rows, client.height() / window->cell_height) << size.height();
    EXPECT_EQ(window->back_buffer().size(), client);
  }
}

TEST_F(CellWindowTest, MovesAndSizesAreRecorded) {
  TestWindow* window = Make(3);
  WindowSettingsRecord& record = WindowSettings[3];
  EXPECT_EQ(window->geometry(), QRect(10, 20, 400, 300));
  window->setGeometry(50, 60, 500, 250);
  QApplication::processEvents();
  EXPECT_EQ((CellRect{record.left, record.top, record.right, record.bottom}),
            (CellRect{50, 60, 550, 310}));
  EXPECT_EQ(record.show, kShowNormal);
  window->showMinimized();
  QApplication::processEvents();
  EXPECT_EQ(record.show, kShowMinimised);
  EXPECT_EQ(window->iconic, 1);
  // The minimised window's small rectangle is not recorded.
  EXPECT_EQ((CellRect{record.left, record.top, record.right, record.bottom}),
            (CellRect{50, 60, 550, 310}));
  window->showNormal();
  QApplication::processEvents();
  EXPECT_EQ(record.show, kShowNormal);
  EXPECT_EQ(window->iconic, 0);
  EXPECT_EQ(window->geometry(), QRect(50, 60, 500, 250));
  // The size command of the system menu: the whole rectangle is recorded from then on.
  record.flag = kPlacementRescaled;
  for (QAction* action : window->systemMenu()->actions())
    if (action->text() == QStringLiteral("&Size")) action->trigger();
  EXPECT_EQ(record.flag, kPlacementWhole);
  QTest::keyClick(window, Qt::Key_Escape);
  window->showMaximized();
  QApplication::processEvents();
  EXPECT_EQ(record.show, kShowMaximised);
  EXPECT_EQ((CellRect{record.left, record.top, record.right, record.bottom}),
            (CellRect{50, 60, 550, 310}));
}

TEST_F(CellWindowTest, AWindowSavedRightOfTheClientIsRestoredToTheTopLeftQuarter) {
  WindowSettingsRecord& record = WindowSettings[4];
  record.left = 2000;
  record.right = 2300;
  record.show = kShowMinimised;
  TestWindow* window = Make(4);
  ASSERT_TRUE(window->isMinimized());
  window->showNormal();
  QApplication::processEvents();
  QSize client = area_.viewport()->size();
  EXPECT_EQ(window->geometry(), QRect(0, 0, client.width() / 2, client.height() / 2));
  EXPECT_EQ(record.show, kShowNormal);
  EXPECT_EQ((CellRect{record.left, record.top, record.right, record.bottom}),
            (CellRect{0, 0, client.width() / 2, client.height() / 2}));
}

// A window line may hold any four numbers. Whichever way the record reaches the window (its
// construction, a layout applied again, a restore from minimised), the window is placed within
// the screen's extent (1280 by 1024 here), the most its back buffer then needs, and edges at
// the integer limits give no overflow.
struct UnboundedRecordCase {
  const char* name;
  int32_t left, top, right, bottom;
};

class UnboundedRecordTest : public CellWindowTest,
                            public ::testing::WithParamInterface<UnboundedRecordCase> {
 protected:
  void ExpectWithinTheScreen(const TestWindow* window, const char* how) {
    const QRect g = window->geometry();
    EXPECT_LE(g.width(), 1280) << how;
    EXPECT_LE(g.height(), 1024) << how;
    EXPECT_LE(std::abs(g.x()), 1280) << how;
    EXPECT_LE(std::abs(g.y()), 1024) << how;
    EXPECT_LE(window->back_buffer().width(), 1280) << how;
    EXPECT_LE(window->back_buffer().height(), 1024) << how;
  }
};

TEST_P(UnboundedRecordTest, TheWindowIsPlacedWithinTheScreen) {
  const UnboundedRecordCase& c = GetParam();
  WindowSettingsRecord& record = WindowSettings[5];
  record.left = c.left;
  record.top = c.top;
  record.right = c.right;
  record.bottom = c.bottom;
  record.show = kShowNormal;
  TestWindow* window = Make(5);
  ExpectWithinTheScreen(window, "at construction");
  // The window was placed as far as the screen lets it: a record larger than the screen gives
  // a window as large as the screen.
  if (int64_t{c.right} - c.left >= 1280) {
    EXPECT_EQ(window->geometry().width(), 1280);
  }
  record = WindowSettings[5];
  record.left = c.left;
  record.top = c.top;
  record.right = c.right;
  record.bottom = c.bottom;
  record.show = kShowNormal;
  window->ApplyWindowSettings(2);
  QApplication::processEvents();
  ExpectWithinTheScreen(window, "a layout applied again");
  window->showMinimized();
  QApplication::processEvents();
  record.left = c.left;
  record.top = c.top;
  record.right = c.right;
  record.bottom = c.bottom;
  window->showNormal();
  QApplication::processEvents();
  ExpectWithinTheScreen(window, "restored");
}

INSTANTIATE_TEST_SUITE_P(
    Records, UnboundedRecordTest,
    ::testing::Values(
        UnboundedRecordCase{"LargerThanTheScreen", 0, 0, 30000, 30000},
        UnboundedRecordCase{"FarOutside", 100000, 100000, 200000, 200000},
        UnboundedRecordCase{"IntegerLimits", INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX},
        UnboundedRecordCase{"IntegerLimitsReversed", INT32_MAX, INT32_MAX, INT32_MIN,
                            INT32_MIN}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CellWindowTest, ASavedLayoutIsReappliedInTwoModes) {
  TestWindow* window = Make(1);
  WindowSettingsRecord& record = WindowSettings[1];
  int inspector_closes = 0;
  services_.close_top_inspector = [&] { ++inspector_closes; };
  struct Case {
    const char* name;
    uint8_t show;
    uint16_t resize_mode;
    bool minimised, maximised;
    QRect geometry;  // after mode 2 (empty: as before)
  } cases[] = {
      {"normal: moved to the record", kShowNormal, 0, false, false, QRect(30, 40, 300, 200)},
      {"minimised", kShowMinimised, 0, true, false, QRect()},
      {"maximised", kShowMaximised, 0, false, true, QRect()},
      {"normal again: restored, then moved", kShowNormal, 0, false, false,
       QRect(30, 40, 300, 200)},
      {"while the resize mode is on the window stays", kShowNormal, 1, false, false,
       QRect(30, 40, 300, 200)},
  };
  for (const Case& c : cases) {
    record.left = 30;
    record.top = 40;
    record.right = 330;
    record.bottom = 240;
    if (c.resize_mode) {
      record.left = 500;  // not where the window is: the resize mode keeps it in place
      record.right = 800;
    }
    record.show = c.show;
    WindowResizeMode = c.resize_mode;
    int closes = inspector_closes;
    window->ApplyWindowSettings(1);
    EXPECT_EQ(inspector_closes, closes + 1) << c.name;
    record.show = c.show;  // mode 1's own minimise or restore recorded itself
    window->ApplyWindowSettings(2);
    QApplication::processEvents();
    EXPECT_EQ(window->isMinimized(), c.minimised) << c.name;
    EXPECT_EQ(window->isMaximized(), c.maximised) << c.name;
    if (!c.geometry.isEmpty()) {
      EXPECT_EQ(window->geometry(), c.geometry) << c.name;
    }
  }
  WindowResizeMode = 0;
}

// A layout that saves a window minimised leaves it an icon: whether it was shown or an icon
// before, after both modes it has an icon's size (not its saved rectangle's), and its record
// keeps the saved rectangle, to which the window returns when it is restored.
TEST_F(CellWindowTest, ALayoutSavedMinimisedLeavesTheWindowAnIconWithItsRectangleKept) {
  struct Case {
    const char* name;
    bool minimised_before;
    uint16_t resize_mode;
  } cases[] = {
      {"shown before", false, 0},
      {"an icon before", true, 0},
      {"an icon before, resize mode on", true, 1},
  };
  const CellRect saved{30, 40, 330, 240};
  for (const Case& c : cases) {
    TestWindow* window = Make(5);
    WindowSettingsRecord& record = WindowSettings[5];
    if (c.minimised_before) window->showMinimized();
    QApplication::processEvents();
    ASSERT_EQ(window->isMinimized(), c.minimised_before) << c.name;
    record.left = saved.left;
    record.top = saved.top;
    record.right = saved.right;
    record.bottom = saved.bottom;
    record.show = kShowMinimised;
    WindowResizeMode = c.resize_mode;
    window->ApplyWindowSettings(1);
    window->ApplyWindowSettings(2);
    QApplication::processEvents();
    EXPECT_TRUE(window->isMinimized()) << c.name;
    // An icon is its title bar: far lower than the saved 200 pixels.
    EXPECT_LT(window->height(), 100) << c.name;
    EXPECT_EQ(record.show, kShowMinimised) << c.name;
    EXPECT_EQ((CellRect{record.left, record.top, record.right, record.bottom}), saved) << c.name;
    WindowResizeMode = 0;
    window->showNormal();
    QApplication::processEvents();
    EXPECT_EQ(window->geometry(), QRect(30, 40, 300, 200)) << c.name;
    delete window;
  }
}

TEST_F(CellWindowTest, WhileADownloadRunsTheWindowsClicksAreDiscarded) {
  TestWindow* window = Make(2);
  area_.setActiveSubWindow(window);
  QApplication::processEvents();
  window->selection_state = kSelectionIdle;
  int popups = 0;
  services_.frame_popup = [&](int) -> QMenu* {
    ++popups;
    return nullptr;
  };
  bool downloading = true;
  services_.download_active = [&] { return downloading; };
  QPoint inside = window->view()->rect().center();
  QTest::mouseClick(window->view(), Qt::RightButton, {}, inside);
  EXPECT_EQ(popups, 0);
  downloading = false;
  QTest::mouseClick(window->view(), Qt::RightButton, {}, inside);
  EXPECT_EQ(popups, 1);
}

TEST_F(CellWindowTest, DestroyingAFixedWindowStopsTheHeartbeat) {
  int stops = 0;
  services_.fixed_window_destroyed = [&] { ++stops; };
  delete Make(9);
  EXPECT_EQ(stops, 0);
  delete Make(12);
  EXPECT_EQ(stops, 1);
}

TEST_F(CellWindowTest, ClosingAFixedWindowMinimisesIt) {
  struct Case {
    int kind;
    bool closes;
  } cases[] = {{0, false}, {7, false}, {10, false}, {11, false}, {12, false}, {13, false},
               {9, true}};
  for (const Case& c : cases) {
    TestWindow* window = Make(c.kind);
    ASSERT_FALSE(window->isMinimized());
    EXPECT_EQ(window->close(), c.closes) << c.kind;
    QApplication::processEvents();
    EXPECT_TRUE(area_.subWindowList().contains(window)) << c.kind;
    if (!c.closes) {
      EXPECT_TRUE(window->isMinimized()) << c.kind;
      EXPECT_EQ(WindowSettings[c.kind].show, kShowMinimised) << c.kind;
    }
    delete window;
  }
}

TEST_F(CellWindowTest, AFontTallerThanTheClientGrowsTheWindowToItsMinimumHeight) {
  std::strcpy(WindowSettings[11].face_name, "Terminal");  // not installed: IPAGothic shows
  TestWindow* window = Make(11);
  window->resize(300, 60);
  QApplication::processEvents();
  QFont large(QStringLiteral("IPAGothic"));
  large.setPixelSize(32);
  window->minimum_height = 2 * QFontMetrics(large).height();
  ASSERT_LT(window->view()->height(), window->minimum_height);
  window->ChangeWindowFont(large);
  QApplication::processEvents();
  EXPECT_EQ(window->cell_width, 16);
  EXPECT_EQ(window->view()->height(), window->minimum_height);
  EXPECT_EQ(window->geometry().topLeft(), QPoint(10, 20));
  EXPECT_EQ(window->rows, 2);
  EXPECT_EQ(WindowSettings[11].font_height, -32);
  EXPECT_EQ(WindowSettings[11].font_width, 16);
  EXPECT_EQ(std::string(WindowSettings[11].face_name), "IPAGothic");
  ASSERT_EQ(window->char_widths.size(), 256u);
  EXPECT_EQ(window->char_widths[0x41], 16);
}

// Ctrl+Tab is the MDI client's to give up (its own cycling), not the window's: the frame's
// client tests it.
TEST_F(CellWindowTest, EngineKeysReachTheWindowAndNotTheShortcuts) {
  TestWindow* window = Make(12);
  area_.setActiveSubWindow(window);
  window->view()->setFocus();
  QApplication::setActiveWindow(&area_);
  QApplication::processEvents();
  // A shortcut of the frame for a key the engine owns, and one for a menu key it leaves.
  int taken = 0, menu = 0;
  QAction engine_key(&area_), menu_key(&area_);
  engine_key.setShortcut(QKeySequence(Qt::CTRL | Qt::Key_W));
  menu_key.setShortcut(QKeySequence(Qt::ALT | Qt::Key_F));
  QObject::connect(&engine_key, &QAction::triggered, [&] { ++taken; });
  QObject::connect(&menu_key, &QAction::triggered, [&] { ++menu; });
  area_.addAction(&engine_key);
  area_.addAction(&menu_key);
  struct Case {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
  } cases[] = {{Qt::Key_F4, Qt::ControlModifier},
               {Qt::Key_W, Qt::ControlModifier},
               {Qt::Key_Tab, Qt::NoModifier},
               {Qt::Key_F10, Qt::AltModifier}};
  for (const Case& c : cases) {
    window->keys.clear();
    QTest::keyClick(window->view(), c.key, c.modifiers);
    ASSERT_EQ(window->keys.size(), 1u) << c.key;
    EXPECT_EQ(window->keys[0].first, c.key);
    EXPECT_EQ(window->keys[0].second, c.modifiers);
  }
  EXPECT_EQ(taken, 0);
  EXPECT_FALSE(window->isMinimized());  // Ctrl+F4 did not close it
  QTest::keyClick(window->view(), Qt::Key_F, Qt::AltModifier);
  EXPECT_EQ(menu, 1);
}

TEST_F(CellWindowTest, HotKeysMarkTheKeyConsumedAndClearTheActivationMark) {
  TestWindow* window = Make(6);
  std::vector<int> offered;
  services_.hot_key = [&](int key, Qt::KeyboardModifiers modifiers) {
    offered.push_back(key);
    return modifiers == (Qt::ControlModifier | Qt::AltModifier);
  };
  window->selection_state = kJustActivated;
  window->HandleKeyDown(Qt::Key_W, Qt::ControlModifier | Qt::AltModifier, false);
  EXPECT_EQ(window->shift_word, kKeyConsumed);
  EXPECT_EQ(window->selection_state, kSelectionIdle);
  window->HandleKeyDown(Qt::Key_Down, Qt::ShiftModifier, false);
  EXPECT_EQ(window->shift_word, 1);
  window->HandleKeyDown(Qt::Key_Down, Qt::ControlModifier, false);
  EXPECT_EQ(window->shift_word, 16);
  EXPECT_EQ(offered, (std::vector<int>{Qt::Key_W, Qt::Key_Down, Qt::Key_Down}));
}

TEST_F(CellWindowTest, TypedCharactersFollowTheirKeysUnlessAHotKeyTookThem) {
  TestWindow* window = Make(11);
  services_.hot_key = [](int, Qt::KeyboardModifiers modifiers) {
    return modifiers == (Qt::ControlModifier | Qt::AltModifier);
  };
  QTest::keyClicks(window->view(), QStringLiteral("L @"));
  QTest::keyClick(window->view(), Qt::Key_W, Qt::ControlModifier | Qt::AltModifier);
  // A character of no key of the keyboard, as an input method commits it.
  QInputMethodEvent composed;
  composed.setCommitString(QStringLiteral("ア表"));
  QApplication::sendEvent(window->view(), &composed);
  EXPECT_EQ(window->typed, QStringLiteral("L @ア表"));
}

TEST_F(CellWindowTest, ActivationRaisesTheZOrderAndSetsTheHint) {
  TestWindow* first = Make(2);
  TestWindow* code = Make(13);
  std::vector<std::pair<int, uint16_t>> activations;
  int breaks = 0, inspector_closes = 0;
  services_.note_activation = [&](int kind, uint16_t hint) {
    activations.push_back({kind, hint});
  };
  services_.break_wait = [&] { ++breaks; };
  services_.close_top_inspector = [&] { ++inspector_closes; };
  area_.setActiveSubWindow(first);
  QApplication::processEvents();
  area_.setActiveSubWindow(code);
  QApplication::processEvents();
  ASSERT_FALSE(activations.empty());
  EXPECT_EQ(activations.back(), (std::pair<int, uint16_t>{13, 0x400B}));
  EXPECT_NE(std::find(activations.begin(), activations.end(),
                      std::pair<int, uint16_t>{2, 0x4002}),
            activations.end());
  EXPECT_EQ(WindowSettings[13].z_order, 13);
  EXPECT_EQ(WindowSettings[2].z_order, 12);  // it was topmost before the code window
  EXPECT_EQ(code->selection_state, kJustActivated);
  EXPECT_EQ(code->activation_tick, 100);
  EXPECT_GE(breaks, 2);
  EXPECT_GE(inspector_closes, 2);
}

TEST_F(CellWindowTest, TheContextMenuIsTheActiveWindowsPopup) {
  TestWindow* other = Make(3);
  TestWindow* code = Make(12);
  std::vector<int> popups, activated, cursor_rows;
  services_.frame_popup = [&](int index) -> QMenu* {
    popups.push_back(index);
    return nullptr;
  };
  services_.activate_child_window = [&](int kind) { activated.push_back(kind); };
  services_.code_cursor_to_row = [&](int row) { cursor_rows.push_back(row); };
  area_.setActiveSubWindow(code);
  QApplication::processEvents();
  struct Step {
    const char* name;
    TestWindow* window;
    int32_t tick;
    uint16_t selection;
    bool ctrl;
    bool maximise;
    int popup;      // -1 none
    int activated;  // -1 none
    int cursor_row; // -1 none
  } steps[] = {
      {"an inactive window is activated instead", other, 100, 0, false, false, -1, 3, -1},
      {"just activated: nothing", code, 100, kJustActivated, false, false, -1, -1, -1},
      {"the window's own menu", code, 100, 0, false, false, 5, -1, -1},
      {"again within 3 ticks: nothing", code, 103, 0, false, false, -1, -1, -1},
      {"after 4 ticks", code, 104, 0, false, false, 5, -1, -1},
      {"while selecting: nothing", code, 110, kSelecting, false, false, -1, -1, -1},
      {"Ctrl in a code window: the Run menu at the row", code, 120, 0, true, false, 4, -1, 3},
      // The bar has no entry for a maximised child's system menu: the popups stay where they
      // are.
      {"maximised: still the window's own menu", code, 130, 0, false, true, 5, -1, -1},
      {"maximised, Ctrl: still the Run menu", code, 140, 0, true, true, 4, -1, 3},
  };
  for (const Step& s : steps) {
    popups.clear();
    activated.clear();
    cursor_rows.clear();
    if (s.maximise) {
      s.window->showMaximized();
      QApplication::processEvents();
    }
    ticks_ = s.tick;
    s.window->selection_state = s.selection;
    s.window->HandleRightButton(QPoint(20, 2 * s.window->cell_height + 3), s.ctrl);
    EXPECT_EQ(popups, s.popup < 0 ? std::vector<int>{} : std::vector<int>{s.popup}) << s.name;
    EXPECT_EQ(activated, s.activated < 0 ? std::vector<int>{} : std::vector<int>{s.activated})
        << s.name;
    EXPECT_EQ(cursor_rows, s.cursor_row < 0 ? std::vector<int>{} : std::vector<int>{s.cursor_row})
        << s.name;
  }
}

// Colours at cell centres after DrawCells.
class DrawCellsTest : public CellWindowTest {
 protected:
  static constexpr int kStride = 16;
  QColor At(const QImage& image, int row, int column) const {
    return image.pixelColor(column * window_->cell_width + window_->cell_width / 2,
                            row * window_->cell_height + window_->cell_height / 2);
  }
  void SetUp() override {
    CellWindowTest::SetUp();
    window_ = Make(0);
    window_->resize(400, 300);
    QApplication::processEvents();
    ASSERT_GE(window_->rows, 8);
    ASSERT_GE(window_->columns, kStride);
  }
  TestWindow* window_ = nullptr;
};

QColor Inverse(int32_t colour) { return CellColour(~colour & 0xFFFFFF); }

TEST_F(DrawCellsTest, BackgroundsAndTextFollowTheColourTable) {
  // Each row: a full-width square (its left half's centre shows the text colour), then blanks.
  struct Case {
    const char* name;
    uint8_t attribute;
    bool selected;
    QColor background, text;
  } cases[] = {
      {"plain", 0x07, false, CellColour(kColour1), CellColour(kColour2)},
      {"another attribute is plain", 0x41, false, CellColour(kColour1), CellColour(kColour2)},
      {"3", 0x03, false, CellColour(kColour1), CellColour(kColour3)},
      {"0x30", 0x30, false, CellColour(kColour3), CellColour(kColour1)},
      {"0x60 inverse", 0x60, false, Inverse(kColour1), Inverse(kColour2)},
      {"0x70 inverse", 0x70, false, Inverse(kColour1), Inverse(kColour2)},
      {"selected, whatever the attribute", 0x30, true, CellColour(kColour2),
       CellColour(kColour1)},
  };
  int row = 0;
  for (const Case& c : cases) {
    uint8_t chars[kStride], attrs[kStride];
    std::memset(chars, ' ', sizeof chars);
    std::memset(attrs, c.attribute, sizeof attrs);
    chars[0] = 0x81;  // the full-width square
    chars[1] = 0xA1;
    window_->DrawCells(chars, attrs, row, row + 1, 0, kStride, kStride, c.selected);
    EXPECT_EQ(At(window_->back_buffer(), row, 4), c.background) << c.name;
    EXPECT_EQ(At(window_->back_buffer(), row, 0), c.text) << c.name;
    ++row;
  }
  // The paint event shows the back buffer as it is.
  QImage shown = window_->view()->grab().toImage();
  for (int r = 0; r < row; ++r) {
    EXPECT_EQ(At(shown, r, 4), At(window_->back_buffer(), r, 4)) << r;
    EXPECT_EQ(At(shown, r, 0), At(window_->back_buffer(), r, 0)) << r;
  }
}

TEST_F(DrawCellsTest, RunsSplitAtAttributeChangesAndTextEndsAtNul) {
  uint8_t chars[kStride], attrs[kStride];
  std::memset(chars, ' ', sizeof chars);
  std::memset(attrs, 0x07, sizeof attrs);
  std::memset(attrs + 4, 0x70, 4);  // cells 4-7 inverse
  chars[8] = 'A';
  chars[9] = 0;  // the text of the run ends here: the square behind it is not drawn
  chars[10] = 0x81;
  chars[11] = 0xA1;
  window_->DrawCells(chars, attrs, 2, 3, 0, kStride, kStride, false);
  const QImage& image = window_->back_buffer();
  EXPECT_EQ(At(image, 2, 3), CellColour(kColour1));
  EXPECT_EQ(At(image, 2, 4), Inverse(kColour1));
  EXPECT_EQ(At(image, 2, 7), Inverse(kColour1));
  EXPECT_EQ(At(image, 2, 10), CellColour(kColour1));
  // The dump reads the same cells: the text up to the NUL, the inverse run.
  DumpWindow entry = window_->DumpEntry("Watch Window", false);
  ASSERT_GT(entry.rows.size(), 2u);
  EXPECT_EQ(entry.rows[2].substr(0, kStride), std::string("        A       "));
  EXPECT_EQ(entry.attributes[2][4], 0x70);
  EXPECT_EQ(entry.attributes[2][8], 0x07);
}

// A selected run is drawn in the selection's colours; the dump still reads each cell's own
// attribute, with the selected bit, so that a row of several attributes stays what it is.
TEST_F(DrawCellsTest, SelectedCellsKeepTheirOwnAttributesInTheDump) {
  uint8_t chars[kStride], attrs[kStride];
  std::memset(chars, ' ', sizeof chars);
  std::memset(attrs, 0x07, sizeof attrs);
  std::memset(attrs, 0x03, 6);  // a label in colour 3, then plain cells
  window_->DrawCells(chars, attrs, 1, 2, 2, 10, kStride, true);
  EXPECT_EQ(At(window_->back_buffer(), 1, 3), CellColour(kColour2));  // selected colours
  EXPECT_EQ(At(window_->back_buffer(), 1, 7), CellColour(kColour2));
  const DumpWindow entry = window_->DumpEntry("Watch Window", false);
  ASSERT_GT(entry.attributes.size(), 1u);
  for (int column : {2, 5})
    EXPECT_EQ(entry.attributes[1][column], 0x03 | kDumpSelectedBit) << column;
  for (int column : {6, 9})
    EXPECT_EQ(entry.attributes[1][column], 0x07 | kDumpSelectedBit) << column;
  EXPECT_EQ(entry.attributes[1][10], 0x07);  // not drawn, not selected
}

TEST_F(DrawCellsTest, ColumnFiveMarkedUnderlinesTheDrawnColumns) {
  uint8_t chars[kStride], attrs[kStride];
  std::memset(chars, ' ', sizeof chars);
  std::memset(attrs, 0x07, sizeof attrs);
  auto bottom_colour = [&](int row, int column) {
    return window_->back_buffer().pixelColor(
        column * window_->cell_width + window_->cell_width / 2,
        (row + 1) * window_->cell_height - 1);
  };
  window_->DrawCells(chars, attrs, 1, 2, 0, kStride, kStride, false);
  EXPECT_EQ(bottom_colour(1, 5), CellColour(kColour1));
  // Marked: the columns drawn now get the line in colour 2, those drawn before keep theirs; the
  // cell centres keep the background.
  attrs[kUnderlineMarkColumn] = kAttributeUnderline;
  window_->DrawCells(chars, attrs, 1, 2, 8, kStride, kStride, false);
  for (int column : {8, 12, kStride - 1}) {
    EXPECT_EQ(bottom_colour(1, column), CellColour(kColour2)) << column;
    EXPECT_EQ(At(window_->back_buffer(), 1, column), CellColour(kColour1)) << column;
  }
  for (int column : {0, 5, 7}) EXPECT_EQ(bottom_colour(1, column), CellColour(kColour1)) << column;
  // (A selected segment is not underlined either; its background is the line's colour 2, so no
  // pixel can tell.)
}

TEST_F(DrawCellsTest, SharedLineBuffersAndZeroSizesAreSafe) {
  std::memset(SharedLineBuffers.characters, ' ', kSharedLineSize);
  std::memset(SharedLineBuffers.attributes, 0x30, kSharedLineSize);
  // Null arrays mean the shared line; columns past it are never read.
  window_->DrawCells(nullptr, nullptr, 3, 9, 0, 10000, 0, false);
  EXPECT_EQ(At(window_->back_buffer(), 3, 2), CellColour(kColour3));
  EXPECT_EQ(At(window_->back_buffer(), 4, 2), CellColour(kColour1));  // one row only
  // A client of no size has no grid and no buffer: drawing does nothing.
  window_->HandleSize(kSizeRecompute, QSize(0, 0));
  EXPECT_EQ(window_->columns, 0);
  EXPECT_EQ(window_->rows, 0);
  window_->cell_width = 0;
  window_->HandleSize(kSizeRecompute, QSize(300, 200));
  window_->DrawCells(nullptr, nullptr, 0, 1, 0, 10, 0, false);
  window_->RepaintClientArea();
  EXPECT_EQ(window_->columns, 0);
}

}  // namespace
