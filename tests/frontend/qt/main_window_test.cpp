// The engine screen windows' key bridge, caret, pane sizes and painter on the offscreen screen,
// with a scripted engine: the resume hook records what each resume found in KeyEventRecord.
#include "frontend/qt/windows/main_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QInputMethodEvent>
#include <QMdiArea>
#include <QMenu>
#include <QTest>
#include <cstring>
#include <vector>

#include "engine/window_side.h"
#include "frontend/qt/window_dump/window_dump.h"
#include "frontend/qt/windows/command_window.h"
#include "tests/frontend/qt/window_records.h"
#include "tests/frontend/qt/fake_window_services.h"

namespace {

using K = EngineWindowKey;

TEST(EngineWindowKeyTest, TheKeyTableAndItsRestrictedForm) {
  constexpr uint16_t kNone = 0, kShift = 1, kAlt = 8, kCtrl = 16;
  struct Case {
    int key;
    uint16_t shift;
    bool restricted;
    K expected;
  } cases[] = {
      {Qt::Key_Home, kNone, false, {K::kKeyCode, 0x3E}},
      {Qt::Key_Clear, kNone, false, {K::kKeyCode, 0x3E}},  // numeric-pad 5 without Num Lock
      {Qt::Key_End, kNone, false, {K::kKeyCode, 0x3F}},
      {Qt::Key_Help, kNone, false, {K::kKeyCode, 0x3F}},
      {Qt::Key_PageUp, kNone, false, {K::kKeyCode, 0x37}},
      {Qt::Key_PageDown, kNone, false, {K::kKeyCode, 0x36}},
      {Qt::Key_Up, kNone, false, {K::kKeyCode, 0x3A}},
      {Qt::Key_Left, kNone, false, {K::kKeyCode, 0x3B}},
      {Qt::Key_Right, kNone, false, {K::kKeyCode, 0x3C}},
      {Qt::Key_Down, kNone, false, {K::kKeyCode, 0x3D}},
      {Qt::Key_Insert, kShift, false, {K::kKeyCode, 0x38}},
      {Qt::Key_Delete, kNone, false, {K::kKeyCode, 0x39}},
      {Qt::Key_F1, kNone, false, {K::kKeyCode, 0x62}},
      {Qt::Key_F2, kShift, false, {K::kKeyCode, 0x63}},
      {Qt::Key_F9, kCtrl, false, {K::kKeyCode, 0x6A}},
      {Qt::Key_F10, kNone, false, {K::kKeyCode, 0x6B}},
      {Qt::Key_F10, kAlt, false, {K::kContextMenu, 0}},            // Alt alone: the menu
      {Qt::Key_F10, kAlt | kShift, false, {K::kKeyCode, 0x6B}},    // not Alt alone
      {Qt::Key_Escape, kNone, false, {K::kCharacter, 27}},
      {Qt::Key_A, kNone, false, {}},       // printable keys arrive as characters
      {Qt::Key_Return, kNone, false, {}},  // so does Return
      {Qt::Key_F11, kNone, false, {}},
      // Minimised or while a selection is dragged.
      {Qt::Key_Escape, kNone, true, {K::kCharacter, 27}},
      {Qt::Key_Clear, kNone, true, {K::kKeyCode, 0x3E}},
      {Qt::Key_Help, kNone, true, {K::kKeyCode, 0x3F}},
      {Qt::Key_F5, kNone, true, {K::kKeyCode, 0x66}},
      {Qt::Key_F7, kNone, true, {K::kKeyCode, 0x68}},
      {Qt::Key_F8, kNone, true, {K::kKeyCode, 0x69}},
      {Qt::Key_F10, kAlt, true, {K::kKeyCode, 0x6B}},
      {Qt::Key_F6, kNone, true, {}},
      {Qt::Key_Up, kNone, true, {}},
      {Qt::Key_PageDown, kNone, true, {}},
  };
  for (const Case& c : cases) {
    K got = MapEngineWindowKey(c.key, c.shift, c.restricted);
    EXPECT_EQ(got.kind, c.expected.kind) << std::hex << c.key << " shift " << c.shift
                                         << " restricted " << c.restricted;
    EXPECT_EQ(got.value, c.expected.value) << std::hex << c.key << " shift " << c.shift;
  }
}

TEST(EngineWindowKeyTest, TypedTextBecomesCp932BytesAndCtrlLettersControlCharacters) {
  struct Case {
    int key;
    Qt::KeyboardModifiers modifiers;
    const char* text_utf8;
    std::string bytes;
    int unconvertible;
  } cases[] = {
      {Qt::Key_A, Qt::NoModifier, "a", "a", 0},
      {Qt::Key_A, Qt::ShiftModifier, "A", "A", 0},
      {Qt::Key_A, Qt::ControlModifier, "a", "\x01", 0},  // whatever text the layout gives
      {Qt::Key_Z, Qt::ControlModifier, "", "\x1A", 0},
      {Qt::Key_Q, Qt::ControlModifier | Qt::ShiftModifier, "Q", "\x11", 0},
      {Qt::Key_Return, Qt::NoModifier, "\r", "\r", 0},
      {Qt::Key_Enter, Qt::KeypadModifier, "\r", "\r", 0},
      {Qt::Key_Backspace, Qt::NoModifier, "\b", "\b", 0},
      {Qt::Key_Tab, Qt::NoModifier, "\t", "\t", 0},
      {Qt::Key_Escape, Qt::NoModifier, "\x1b", "", 0},  // the key already typed ESC
      {Qt::Key_X, Qt::AltModifier, "x", "", 0},         // the menu bar's
      {Qt::Key_unknown, Qt::NoModifier, "ｱ", "\xB1", 0},  // half-width katakana: one byte
      {Qt::Key_unknown, Qt::NoModifier, "漢字", "\x8A\xBF\x8E\x9A", 0},
      {Qt::Key_unknown, Qt::NoModifier, "é", "", 1},  // no CP932 form
      {Qt::Key_unknown, Qt::NoModifier, "aéb", "ab", 1},
  };
  for (const Case& c : cases) {
    int unconvertible = 0;
    std::string bytes =
        TypedBytes(c.key, c.modifiers, QString::fromUtf8(c.text_utf8), &unconvertible);
    EXPECT_EQ(bytes, c.bytes) << c.text_utf8 << " key " << std::hex << c.key;
    EXPECT_EQ(unconvertible, c.unconvertible) << c.text_utf8;
  }
}

TEST(EngineWindowKeyTest, TheCaretRowFollowsThePaneItStandsIn) {
  // Code pane of 10 rows: row 0 its top row, rows 1 to 8 the code window, row 9 the split
  // row; the console from row 10 on.
  struct Case {
    bool command;
    int screen_row;
    int window_row;
  } cases[] = {
      {true, 10, 0}, {true, 11, 1}, {true, 9, -1}, {true, 0, -1},
      {false, 1, 0}, {false, 8, 7}, {false, 9, -1}, {false, 10, -1}, {false, 0, -1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(EngineRowToWindowRow(c.command, c.screen_row, 10), c.window_row)
        << (c.command ? "command " : "code ") << c.screen_row;
}

constexpr int32_t kColour1 = 0x00102030;
constexpr int32_t kColour2 = 0x00C0D0E0;
constexpr int32_t kColour3 = 0x00405060;

// What one resume of the engine found.
struct Resume {
  uint16_t character;
  uint16_t key_code;
  uint16_t shift;
};

class EngineWindowTest : public ::testing::Test {
 protected:
  qttest::FakeWindowServices services_;  // before the windows, which ask it until they go
  void SetUp() override {
    InitScreen();
    ResetWindowSettings();
    for (int kind = 0; kind < kChildWindowKinds; ++kind)
      qttest::SetWindowRecord(kind, 0, 0, 648, 400,
                              qttest::RecordColours{kColour1, kColour2, kColour3});
    services_ = qttest::FakeWindowServices{};
    services_.resume_until_wait = [this] {
      resumes_.push_back({KeyEventRecord.Character, KeyEventRecord.KeyCode,
                          KeyEventRecord.ShiftBits});
      // The engine takes the key.
      KeyEventRecord.Character = 0;
      KeyEventRecord.KeyCode = 0;
    };
    services_.pane_resized = [this](int kind, int rows, int columns) {
      panes_.push_back({kind, rows, columns});
    };
    KeyEventRecord = {};
    KeyEventRecord.EngineWaitState = kEngineWaitKey;
    PendingInput = nullptr;
    CodeCursorMode = 0;
    PaneHeights[0] = 10;
    PaneHeights[1] = 10;
    ScreenRows = 20;
    area_.resize(1200, 900);
    area_.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&area_));
    window_ = new TCMDWindow(&area_, QStringLiteral("コマンド"), services_);
    window_->show();
    area_.setActiveSubWindow(window_);
    window_->view()->setFocus();
    QApplication::processEvents();
    resumes_.clear();
  }
  void TearDown() override {
    for (QMdiSubWindow* window : area_.subWindowList()) delete window;
    services_ = qttest::FakeWindowServices{};
    PendingInput = nullptr;
    PasteBlock.reset();
  }
  // The console row behind window row `row` filled with `text` in `attribute`.
  void PutRow(int screen_row, const std::string& text, uint8_t attribute, int column = 0) {
    for (size_t i = 0; i < text.size(); ++i) {
      ConsoleCell& cell = ScreenBuffer[screen_row * kScreenBufferColumns + column + i];
      cell.character = static_cast<uint8_t>(text[i]);
      cell.attribute = attribute;
    }
  }
  void Press(int key, Qt::KeyboardModifiers modifiers, const QString& text = QString(),
             bool repeat = false) {
    QKeyEvent event(QEvent::KeyPress, key, modifiers, text, repeat);
    QApplication::sendEvent(window_->view(), &event);
  }
  void Release(int key, Qt::KeyboardModifiers modifiers, bool repeat = false) {
    QKeyEvent event(QEvent::KeyRelease, key, modifiers, QString(), repeat);
    QApplication::sendEvent(window_->view(), &event);
  }
  QColor Pixel(int column, int row, int dx = 0, int dy = 0) const {
    int x = column * window_->cell_width + window_->cell_width / 2 + dx;
    int y = row * window_->cell_height + window_->cell_height / 2 + dy;
    return window_->back_buffer().pixelColor(x, y);
  }

  struct Pane {
    int kind, rows, columns;
  };
  QMdiArea area_;
  TCMDWindow* window_ = nullptr;
  std::vector<Resume> resumes_;
  std::vector<Pane> panes_;
  int breaks_ = 0;  // BreakWait's calls, for the tests that count them
};

TEST_F(EngineWindowTest, KeysAndTypedCharactersReachTheEngineOneRecordEach) {
  // Ctrl+A as a person types it: Ctrl down, A down and up, Ctrl up.
  Press(Qt::Key_Control, Qt::ControlModifier);
  EXPECT_TRUE(resumes_.empty());  // a modifier alone is no key of the engine
  Press(Qt::Key_A, Qt::ControlModifier, QStringLiteral("a"));
  Release(Qt::Key_A, Qt::ControlModifier);
  Release(Qt::Key_Control, Qt::ControlModifier);
  ASSERT_EQ(resumes_.size(), 3u);
  EXPECT_EQ(resumes_[0].character, 1);
  EXPECT_EQ(resumes_[0].shift, 16);
  EXPECT_EQ(resumes_[1].character, 0);  // a release: the shift bits alone
  EXPECT_EQ(resumes_[1].shift, 16);
  EXPECT_EQ(resumes_[2].shift, 0);
  resumes_.clear();
  Press(Qt::Key_F10, Qt::NoModifier);
  ASSERT_EQ(resumes_.size(), 1u);
  EXPECT_EQ(resumes_[0].key_code, 0x6B);
  resumes_.clear();
  // Typed text: one record per CP932 byte, each a signed byte widened to 16 bits.
  Press(Qt::Key_unknown, Qt::NoModifier, QStringLiteral("ｱ"));
  ASSERT_EQ(resumes_.size(), 1u);
  EXPECT_EQ(resumes_[0].character, 0xFFB1);
  resumes_.clear();
  // An input method's commit.
  QInputMethodEvent commit;
  commit.setCommitString(QStringLiteral("ア"));
  QApplication::sendEvent(window_->view(), &commit);
  ASSERT_EQ(resumes_.size(), 2u);
  EXPECT_EQ(resumes_[0].character, 0xFF83);
  EXPECT_EQ(resumes_[1].character, 0x0041);
}

TEST_F(EngineWindowTest, ACharacterWithoutACp932FormBeepsAndIsNotTyped) {
  uint64_t beeps = BeepCount();
  QInputMethodEvent commit;
  commit.setCommitString(QStringLiteral("é"));
  QApplication::sendEvent(window_->view(), &commit);
  EXPECT_TRUE(resumes_.empty());
  EXPECT_EQ(BeepCount(), beeps + 1);
  Press(Qt::Key_unknown, Qt::NoModifier, QStringLiteral("aé"));
  ASSERT_EQ(resumes_.size(), 1u);
  EXPECT_EQ(resumes_[0].character, 'a');
  EXPECT_EQ(BeepCount(), beeps + 2);
}

TEST_F(EngineWindowTest, ShiftReleaseAloneResumesOnceAndAutoRepeatReleasesAreIgnored) {
  Press(Qt::Key_Shift, Qt::ShiftModifier);
  EXPECT_EQ(window_->tracked_shift(), 1);
  // An auto-repeated key: the release of every repeat is dropped, its press goes on.
  Press(Qt::Key_Down, Qt::ShiftModifier, QString(), true);
  Release(Qt::Key_Down, Qt::ShiftModifier, true);
  ASSERT_EQ(resumes_.size(), 1u);
  EXPECT_EQ(resumes_[0].key_code, 0x3D);
  EXPECT_EQ(resumes_[0].shift, 1);
  resumes_.clear();
  // Shift let go: the engine is resumed once with the new shift bits, whatever the event's
  // modifiers still said.
  Release(Qt::Key_Shift, Qt::ShiftModifier);
  ASSERT_EQ(resumes_.size(), 1u);
  EXPECT_EQ(resumes_[0].shift, 0);
  EXPECT_EQ(resumes_[0].key_code, 0);
  EXPECT_EQ(window_->tracked_shift(), 0);
}

TEST_F(EngineWindowTest, AKeyDuringAPasteStopsItAndIsNotTyped) {
  static const char kText[] = "dump 100\r";
  PendingInput = kText;
  Press(Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
  EXPECT_EQ(PendingInput, nullptr);
  EXPECT_TRUE(resumes_.empty());
  // The next key is typed again.
  Press(Qt::Key_Y, Qt::NoModifier, QStringLiteral("y"));
  ASSERT_EQ(resumes_.size(), 1u);
  EXPECT_EQ(resumes_[0].character, 'y');
}

TEST_F(EngineWindowTest, RestrictedWhileMinimisedOrDraggingAndAltF10OpensTheMenuAtTheCaret) {
  int menus = 0;
  QMenu menu;
  services_.frame_popup = [&](int index) -> QMenu* {
    ++menus;
    EXPECT_EQ(index, 5);
    QMetaObject::invokeMethod(&menu, [&] { menu.close(); }, Qt::QueuedConnection);
    return &menu;
  };
  Press(Qt::Key_F10, Qt::AltModifier);
  EXPECT_EQ(menus, 1);
  EXPECT_TRUE(resumes_.empty());
  window_->selection_state = kSelecting;
  Press(Qt::Key_Up, Qt::NoModifier);
  Press(Qt::Key_B, Qt::NoModifier, QStringLiteral("b"));
  EXPECT_TRUE(resumes_.empty());  // neither the key nor its character
  Press(Qt::Key_F8, Qt::NoModifier);
  Press(Qt::Key_F10, Qt::AltModifier);  // no menu while dragging: Step
  ASSERT_EQ(resumes_.size(), 2u);
  EXPECT_EQ(resumes_[0].key_code, 0x69);
  EXPECT_EQ(resumes_[1].key_code, 0x6B);
  EXPECT_EQ(menus, 1);
}

TEST_F(EngineWindowTest, TheEnginesPaneTakesAtMost78RowsAnd200Columns) {
  WindowSettingsRecord& record = WindowSettings[11];
  record.font_height = -6;
  window_->ApplyWindowSettings(0);
  window_->resize(1190, 890);
  QApplication::processEvents();
  ASSERT_GT(window_->rows, 78);
  ASSERT_GT(window_->columns, 200);
  ASSERT_FALSE(panes_.empty());
  EXPECT_EQ(panes_.back().kind, 11);
  EXPECT_EQ(panes_.back().rows, 78);
  EXPECT_EQ(panes_.back().columns, 200);
  window_->resize(400, 200);
  QApplication::processEvents();
  EXPECT_EQ(panes_.back().rows, window_->rows);
  EXPECT_EQ(panes_.back().columns, window_->columns);
}

// The frame's own window losing the activation and getting it back (another program's window
// in between, or the window system's brief loss around a popup menu's keyboard grab on a busy
// machine) switches to no other window: a command the engine still runs goes on. A switch to
// another child window and the focus moving to an engine window still break it off.
TEST_F(EngineWindowTest, TheFramesOwnActivationBreaksNoCommandButAWindowSwitchDoes) {
  services_.break_wait = [this] { ++breaks_; };
  auto* other = new TVNWindow(&area_, QStringLiteral("ウォッチ"), services_);
  other->show();
  area_.setActiveSubWindow(window_);
  window_->view()->setFocus();
  QApplication::processEvents();
  ASSERT_TRUE(area_.isActiveWindow());
  ASSERT_EQ(area_.activeSubWindow(), window_);
  ASSERT_TRUE(window_->view()->hasFocus());
  breaks_ = 0;

  // The activation goes to nowhere (another program's window; the library then takes the
  // child's active mark away too) or to another window of the program, and comes back.
  QWidget elsewhere;
  elsewhere.resize(200, 100);
  elsewhere.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&elsewhere));
  // (With no window of its own active the application is inactive, as the window system then
  // tells it.)
  auto application_state = [](QEvent::Type type) {
    QEvent state(type);
    QApplication::sendEvent(qApp, &state);
  };
  for (QWidget* away : {static_cast<QWidget*>(nullptr), &elsewhere}) {
    SCOPED_TRACE(away ? "another window of the program" : "no window of the program");
    QApplication::setActiveWindow(away);
    if (!away) application_state(QEvent::ApplicationDeactivate);
    QApplication::processEvents();
    ASSERT_EQ(QApplication::activeWindow(), away);
    EXPECT_FALSE(window_->view()->hasFocus());
    if (!away) {
      EXPECT_FALSE(window_->windowState().testFlag(Qt::WindowActive));
    }
    QApplication::setActiveWindow(&area_);
    if (!away) application_state(QEvent::ApplicationActivate);
    QApplication::processEvents();
    ASSERT_EQ(QApplication::activeWindow(), &area_);
    EXPECT_TRUE(window_->windowState().testFlag(Qt::WindowActive));
    EXPECT_TRUE(window_->view()->hasFocus());
    EXPECT_EQ(FocusedEngineWindow, window_);
    EXPECT_EQ(breaks_, 0);
  }

  // Another child window and back: each activation breaks, and so does the focus coming to
  // the engine window.
  area_.setActiveSubWindow(other);
  QApplication::processEvents();
  EXPECT_GE(breaks_, 1);
  breaks_ = 0;
  area_.setActiveSubWindow(window_);
  window_->view()->setFocus(Qt::MouseFocusReason);
  QApplication::processEvents();
  EXPECT_GE(breaks_, 2);
}

TEST_F(EngineWindowTest, TheCaretCellStandsOnTheEnginesCursorInItsOwnPaneOnly) {
  ASSERT_EQ(FocusedEngineWindow, window_);
  EngineCaret = {3, 12};  // console row 2
  window_->PlaceCaret();
  window_->SetCaretVisible(true);
  EXPECT_TRUE(window_->caret_shown());
  EXPECT_EQ(window_->caret_widget()->geometry(),
            QRect(3 * window_->cell_width, 2 * window_->cell_height, window_->cell_width,
                  window_->cell_height));
  // A cursor in the code pane is not this window's: the caret stays where it was.
  EngineCaret = {5, 4};
  window_->PlaceCaret();
  EXPECT_EQ(window_->caret_widget()->geometry().topLeft(),
            QPoint(3 * window_->cell_width, 2 * window_->cell_height));
  // The console's first row, right at the boundary, is the Command window's row 0.
  EngineCaret = {0, 10};
  window_->PlaceCaret();
  EXPECT_EQ(window_->caret_widget()->geometry().topLeft(), QPoint(0, 0));
  // The caret owner loses the focus: no caret.
  area_.setFocus();
  QApplication::processEvents();
  EXPECT_EQ(FocusedEngineWindow, nullptr);
  EXPECT_FALSE(window_->caret_widget()->isVisible());
}

TEST_F(EngineWindowTest, ThePainterColoursEachAttributeAndMarksTheCodePanesRow) {
  struct Case {
    uint8_t attribute;
    int32_t background;
    int32_t text;
  } cases[] = {
      {0x07, kColour1, kColour2}, {0x03, kColour1, kColour3}, {0x20, kColour3, kColour1},
      {0x30, kColour3, kColour1}, {0x60, ~kColour1 & 0xFFFFFF, ~kColour2 & 0xFFFFFF},
      {0x70, kColour2, kColour1},
  };
  int row = 0;
  for (const Case& c : cases) PutRow(10 + row++, "  ", c.attribute);
  // A row whose cell 5 has attribute 0x0F carries the code pane's row marker.
  PutRow(10 + row, "      ", kAttributeUnderline);
  window_->RepaintClientArea();
  row = 0;
  for (const Case& c : cases) {
    EXPECT_EQ(Pixel(0, row, 0, 0), CellColour(c.background)) << std::hex << int{c.attribute};
    QColor text, background;
    window_->AttributeColours(c.attribute, &background, &text);
    EXPECT_EQ(text, CellColour(c.text)) << std::hex << int{c.attribute};
    ++row;
  }
  int bottom = (row + 1) * window_->cell_height - 1;
  EXPECT_EQ(window_->back_buffer().pixelColor(window_->cell_width / 2, bottom),
            CellColour(kColour2));
  EXPECT_EQ(window_->back_buffer().pixelColor(window_->cell_width / 2, bottom - 2),
            CellColour(kColour1));
}

// A changed rectangle painted alone leaves the window as a whole repaint would draw it, also
// where its left edge falls on the trail byte of a double-byte character that did not change
// (the character is drawn whole, from column 0). Rows outside the rectangle stay as they were.
TEST_F(EngineWindowTest, AChangedRectangleIsPaintedAsAWholeRepaintWouldDrawIt) {
  struct Case {
    const char* name;
    int left, right;  // the rectangle's columns, over window rows 0 to 2
  } cases[] = {
      {"left edge on a trail byte", 3, 8},
      {"left edge on a lead byte", 2, 8},
      {"left edge after the character", 4, 8},
      {"from column 0", 0, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (int r = 10; r < 14; ++r) PutRow(r, "          ", 0x07);
    window_->RepaintClientArea();
    PutRow(10, "0123456789", 0x07);
    PutRow(11, "ab\x8A\xBF" "cd", 0x07);  // one full-width character in columns 2 and 3
    PutRow(12, "\x8A\xBF" "xyz", 0x03);
    PutRow(13, "not shown", 0x07);
    window_->RepaintClientArea();
    const QImage whole = window_->back_buffer().copy();
    for (int r = 10; r < 14; ++r) PutRow(r, "          ", 0x07);
    window_->RepaintClientArea();
    const QImage blank = window_->back_buffer().copy();
    PutRow(10, "0123456789", 0x07);
    PutRow(11, "ab\x8A\xBF" "cd", 0x07);
    PutRow(12, "\x8A\xBF" "xyz", 0x03);
    // Row 13 changes too but lies outside the rectangle.
    PutRow(13, "not shown", 0x07);
    // Only the rectangle's cells count: outside it the window shows the blank rows, inside it
    // what the whole repaint showed.
    window_->PaintEngineRect(c.left, 10, c.right, 13);
    const QImage& painted = window_->back_buffer();
    const int h = window_->cell_height, w = window_->cell_width;
    for (int row = 0; row < 4; ++row) {
      SCOPED_TRACE(row);
      for (int column = 0; column < 10; ++column) {
        const QRect cell(column * w, row * h, w, h);
        const bool inside = row < 3 && column >= c.left && column < c.right;
        if (inside) {
          EXPECT_EQ(painted.copy(cell), whole.copy(cell)) << "cell " << column;
        } else if (row == 3 || column > c.right) {
          EXPECT_EQ(painted.copy(cell), blank.copy(cell)) << "cell " << column;
        }
      }
    }
    // A character the rectangle takes in is drawn whole, also when its left edge cuts it.
    if (c.left <= 3 && c.right > 2) {
      const QRect character(2 * w, h, 2 * w, h);
      EXPECT_EQ(painted.copy(character), whole.copy(character));
    }
  }
}

TEST_F(EngineWindowTest, ADoubleByteCharacterAtTheRightEdgeKeepsItsTrailByte) {
  int last = window_->columns - 1;
  ASSERT_GT(last, 2);
  ASSERT_LT(last + 1, int{kScreenBufferColumns});
  PutRow(10, "\x8A\xBF", 0x07, last);  // the lead byte in the last column
  std::memset(SharedLineBuffers.characters, ' ', kSharedLineSize);
  window_->FormatLine(0);
  EXPECT_EQ(SharedLineBuffers.characters[last], 0x8A);
  EXPECT_EQ(SharedLineBuffers.characters[last + 1], 0xBF);
  // The text ends at its trailing blanks.
  PutRow(11, "ab   ", 0x07);
  EXPECT_EQ(window_->FormatLine(1), 2);
}

}  // namespace
