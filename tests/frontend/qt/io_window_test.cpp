// The I/O register window on the built-in board: the current item's change and the reads it
// makes (counted in the board's transcript), the group view's row and the current register's
// write over the run set-up's definition file; the window's tree, commands, reload, splitter
// and help window over a small definition file of its own.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QTest>
#include <QWindow>
#include <QTimer>
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "engine/window_side.h"
#include "frontend/project/window_settings.h"
#include "frontend/qt/dialogs/dialog_base.h"
#include "frontend/qt/dialogs/find_dialog.h"
#include "frontend/qt/frame/child_window_table.h"
#include "iowin/window/io_help_window.h"
#include "iowin/window/io_info.h"
#include "iowin/window/io_scroll_bar.h"
#include "iowin/window/io_splitter.h"
#include "iowin/window/io_window.h"
#include "iowin/window/io_window_state.h"
#include "platform/text_encoding.h"
#include "tests/frontend/qt/window_records.h"
#include "tests/iowin/io_test_support.h"
#include "tests/support/run_test_support.h"
#include "tests/support/scratch_directory.h"
#include "tests/frontend/qt/fake_window_services.h"

namespace {

// How often the host sent command `code` with `address` in the transcript `bytes`.
int CommandsSent(const std::vector<uint8_t>& bytes, uint8_t code, uint32_t address) {
  const uint8_t command[] = {code, static_cast<uint8_t>(address),
                             static_cast<uint8_t>(address >> 8),
                             static_cast<uint8_t>(address >> 16),
                             static_cast<uint8_t>(address >> 24)};
  int count = 0;
  for (auto at = bytes.begin();
       (at = std::search(at, bytes.end(), std::begin(command), std::end(command))) != bytes.end();
       ++at)
    ++count;
  return count;
}

// The board's monitor commands of an I/O read and an I/O write.
constexpr uint8_t kIoReadCommand = 'B', kIoWriteCommand = 'C';

class IoWindowStateTest : public runtest::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    ResetIoWindowState();
    IoWindowMode = 0;
    CopyText(ProgramDirectory, sizeof ProgramDirectory, VANTREL_SOURCE_DIR "/run/");
    ASSERT_GT(OpenIoDatabase(), 0);
    ClearTranscript();
  }
  void TearDown() override {
    CloseIoDatabase();
    ProgramDirectory[0] = '\0';
    ResetIoWindowState();
    IoWindowMode = 0;
    EngineTest::TearDown();
  }
  // The item named `name` and the line it is shown on once its groups are open.
  struct Shown {
    uint16_t item;
    uint16_t line;
  };
  Shown Show(const char* name) {
    const uint16_t item = iotest::FindIoItem(name);
    EXPECT_NE(item, 0) << name;
    uint16_t line = 0;
    RevealIoItem(item, &line);
    EXPECT_NE(line, 0) << name;
    return {item, line};
  }
  // The host's commands `code` at `address` since the transcript was cleared.
  int Sent(uint8_t code, uint32_t address) { return CommandsSent(HostBytes(), code, address); }
  // Every I/O read the host sent.
  int IoReads() {
    const std::vector<uint8_t> bytes = HostBytes();
    return static_cast<int>(std::count(bytes.begin(), bytes.end(), kIoReadCommand));
  }
};

TEST_F(IoWindowStateTest, ARegisterIsReadOncePerChangeOfTheCurrentItemAndAnNRegisterNever) {
  // RXB0 is marked N: a read takes the received byte.
  const Shown rxb = Show("RXB0");
  ASSERT_NE(iotest::FindIoItem("RXB0"), 0);
  struct Step {
    const char* name;
    IoPaneRestart restart;
    int reads;
    uint16_t pane;
  };
  const Step kSteps[] = {
      {"P0", IoPaneRestart::kRegister, 1, kIoPaneRegister},
      {"P0", IoPaneRestart::kNone, 0, kIoPaneRegister},  // a repaint of the same line
      {"PORT0", IoPaneRestart::kGroup, 0, kIoPaneGroup},
      {"P0", IoPaneRestart::kRegister, 1, kIoPaneRegister},  // moved off and back: read again
      {"PM0", IoPaneRestart::kRegister, 1, kIoPaneRegister},
      {"RXB0", IoPaneRestart::kRegister, 0, kIoPaneRegister},
      {"RXB0", IoPaneRestart::kNone, 0, kIoPaneRegister},
  };
  IoWindowMode = kIoModeTitles;
  for (const Step& step : kSteps) {
    SCOPED_TRACE(step.name);
    const Shown shown = Show(step.name);
    const int before = IoReads();
    EXPECT_EQ(MakeIoItemCurrent(shown.item, shown.line), step.restart);
    EXPECT_EQ(IoReads() - before, step.reads);
    EXPECT_EQ(IoPaneState, step.pane);
    EXPECT_EQ(IoLoadedItem, shown.item);
    EXPECT_EQ(IoWindowMode, kIoModeTitles | shown.item);  // the titles bit kept
  }
  // The N register shows question marks until the user reads it.
  EXPECT_NE(CurrentIoItem.flags & kIoItemValueUnknown, 0);
  const int before = IoReads();
  EXPECT_EQ(ReadCurrentIoRegisterNow(), kIoAccessDone);
  EXPECT_EQ(IoReads() - before, 1);
  EXPECT_EQ(Sent(kIoReadCommand, CurrentIoItem.address), 1);
  EXPECT_EQ(CurrentIoItem.flags & kIoItemValueUnknown, 0);
  EXPECT_EQ(rxb.item, IoLoadedItem);
}

TEST_F(IoWindowStateTest, TheReadValueAndTheCurrentCopyAreTheBoards) {
  const Shown pm1 = Show("PM1");
  board().memory().Write8(iotest::kIoBase + 0x422, 0x0C);
  ASSERT_EQ(MakeIoItemCurrent(pm1.item, pm1.line), IoPaneRestart::kRegister);
  EXPECT_EQ(+CurrentIoItem.address, iotest::kIoBase + 0x422);
  EXPECT_EQ(+CurrentIoItem.value, 0x0Cu);
  EXPECT_EQ(Sent(kIoReadCommand, iotest::kIoBase + 0x422), 1);
  EXPECT_EQ(CurrentIoItem.flags & kIoItemValueUnknown, 0);
  // An edit of the copy stays while the same line is made current again.
  CurrentIoItem.value = 0x05;
  CurrentIoItem.selected_element = 1;
  EXPECT_EQ(MakeIoItemCurrent(pm1.item, pm1.line), IoPaneRestart::kNone);
  EXPECT_EQ(+CurrentIoItem.value, 0x05u);
  EXPECT_EQ(CurrentIoItem.selected_element, 1);
}

TEST_F(IoWindowStateTest, TheGroupViewKeepsItsRowOnlyForTheGroupItShowed) {
  // P0 first: opening its groups moves the lines below them.
  const Shown p0 = Show("P0"), port0 = Show("PORT0"), port1 = Show("PORT1");
  struct Step {
    Shown shown;
    uint16_t row_before, shown_before;
    uint16_t row_after;
  };
  const Step kSteps[] = {
      {port0, 3, kIoNoShownGroup, 3},  // the pane moved the list here with row 3
      {port0, 2, port0.item, 2},        // the same group again
      {port1, 2, port0.item, 1},        // another group: its first child
      {p0, 4, port1.item, 1},           // a register
  };
  for (const Step& step : kSteps) {
    IoGroupRow = step.row_before;
    IoShownGroup = step.shown_before;
    MakeIoItemCurrent(step.shown.item, step.shown.line);
    EXPECT_EQ(IoGroupRow, step.row_after) << step.shown.item;
  }
  EXPECT_EQ(IoShownGroup, port1.item);  // a register leaves the shown group
  // A line that does not hold the item leaves the pane empty.
  EXPECT_EQ(MakeIoItemCurrent(p0.item, p0.line + 1), IoPaneRestart::kNone);
  EXPECT_EQ(IoPaneState, kIoPaneEmpty);
}

TEST_F(IoWindowStateTest, AWriteIsReadBackExceptFromAnNRegister) {
  struct Case {
    const char* name;
    uint32_t value;
    int read_backs;
    bool unknown;
  };
  const Case kCases[] = {
      {"PM1", 0x0A, 1, false},
      {"ASIS0", 0x00, 0, true},  // read-sensitive: its status bits clear when it is read
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const Shown shown = Show(c.name);
    MakeIoItemCurrent(shown.item, shown.line);
    ClearTranscript();
    CurrentIoItem.value = c.value;
    CurrentIoItem.flags &= static_cast<uint16_t>(~kIoItemValueUnknown);
    EXPECT_EQ(WriteCurrentIoRegister(), kIoAccessDone);
    EXPECT_EQ(Sent(kIoWriteCommand, CurrentIoItem.address), 1);
    EXPECT_EQ(Sent(kIoReadCommand, CurrentIoItem.address), c.read_backs);
    EXPECT_EQ((CurrentIoItem.flags & kIoItemValueUnknown) != 0, c.unknown);
  }
}

}  // namespace

namespace {

// Two groups, the first holding a register with three help strings, a nested group with a
// register and an N-marked register; a register at the top.
constexpr char kDefinitions[] =
    "$PORT : \"Ports\" = {\r\n"
    "  P0 : \"Port 0\" = { size byte; default 0x00; valid 0xFF, 0xFF; offset 0x400; }, {\r\n"
    "    value (7-0) \"P0\" = put : [%02x], get : [H];\r\n"
    "  };\r\n"
    "  help = \"first line\", \"second line\", \"third line\";\r\n"
    "  $INNER : \"Inner group\" = {\r\n"
    "    PM0 : \"Port mode 0\" = { size byte; valid 0xFF, 0xFF; offset 0x420; }, { };\r\n"
    "    RX : \"Receive\" = { size byte; valid 0xFF : NOREAD, 0x00; offset 0xA02; }, { };\r\n"
    "  };\r\n"
    "};\r\n"
    "$TIMER : \"Timers\" = {\r\n"
    "  TM0 : \"Timer 0\" = { size word; valid 0xFFFF, 0xFFFF; offset 0x540; }, { };\r\n"
    "};\r\n"
    "SYS : \"System\" = { size byte; valid 0x01, 0x01; offset 0x802; }, { };\r\n";

class IoWindowTest : public runtest::EngineTest {
 protected:
  qttest::FakeWindowServices services_;  // before the windows, which ask it until they go
  void SetUp() override {
    EngineTest::SetUp();
    ResetWindowSettings();
    qttest::SetWindowRecord(window_kind::kIo, 10, 10, 810, 10 + 400, qttest::kBlackOnWhite);
    services_ = qttest::FakeWindowServices{};
    ResetIoWindowState();
    IoWindowMode = 0;
    IoSplitPosition = 300;
    Definitions(kDefinitions);
    CopyText(ProgramDirectory, sizeof ProgramDirectory, (files_.path() + "/").c_str());
    area_.resize(1200, 900);
    area_.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&area_));
  }
  void TearDown() override {
    ChildWindowTable.fill(nullptr);
    for (QMdiSubWindow* window : area_.subWindowList()) delete window;
    ProgramDirectory[0] = '\0';
    IoWindowMode = 0;
    IoSplitPosition = 0;
    EngineTest::TearDown();
  }
  void Definitions(const std::string& text) { files_.WriteFile("ZVNZ850UZO1.IO", text); }
  TIOWindow* Make() {
    auto* window = new TIOWindow(&area_, QStringLiteral("I/O"), services_);
    ChildWindowTable[window_kind::kIo] = window;
    window->show();
    QApplication::processEvents();
    window->Refresh(1);
    area_.setActiveSubWindow(window);
    QApplication::processEvents();
    return window;
  }
  // A row of the dump's entry that the pane drew: every cell carries the pane's mark.
  static bool IsPaneRow(const DumpWindow& entry, size_t row) {
    const std::vector<uint16_t>& cells = entry.attributes[row];
    return !cells.empty() && std::all_of(cells.begin(), cells.end(), [](uint16_t cell) {
      return (cell & kIoDumpPaneCell) != 0;
    });
  }
  // The list's rows of the dump's entry (the pane's follow them), trailing blanks cut.
  static std::vector<std::string> Rows(const TSubWindow* window) {
    const DumpWindow entry = window->DumpEntry("List", true);
    std::vector<std::string> rows;
    for (size_t row = 0; row < entry.rows.size() && !IsPaneRow(entry, row); ++row)
      rows.push_back(entry.rows[row]);
    for (std::string& row : rows) row.erase(row.find_last_not_of(' ') + 1);
    while (!rows.empty() && rows.back().empty()) rows.pop_back();
    return rows;
  }
  // The pane's rows of the dump's entry and their attributes.
  static DumpWindow PaneRows(const TSubWindow* window) {
    const DumpWindow entry = window->DumpEntry("List", true);
    DumpWindow pane;
    for (size_t row = 0; row < entry.rows.size(); ++row) {
      if (!IsPaneRow(entry, row)) continue;
      pane.rows.push_back(entry.rows[row]);
      pane.attributes.push_back(entry.attributes[row]);
    }
    return pane;
  }
  // The host's write commands at `address` since the transcript was cleared.
  int Writes(uint32_t address) { return CommandsSent(HostBytes(), kIoWriteCommand, address); }
  static void Key(TSubWindow* window, int key) {
    QTest::keyClick(window->view(), static_cast<Qt::Key>(key));
  }
  static void DoubleClickRow(TIOWindow* window, int row) {
    const QPoint at(window->cell_width * 5, window->cell_height * row + window->cell_height / 2);
    QTest::mouseDClick(window->view(), Qt::LeftButton, Qt::NoModifier, at);
  }
  int IoReads() {
    const std::vector<uint8_t> bytes = HostBytes();
    return static_cast<int>(std::count(bytes.begin(), bytes.end(), kIoReadCommand));
  }
  // The name of the pane's current item.
  static std::string CurrentName() {
    char text[kIoStringBufferBytes];
    GetIoString(CurrentIoItem.name, text, sizeof text);
    return text;
  }

  vtest::ScratchDirectory files_;
  QMdiArea area_;
};

TEST_F(IoWindowTest, GroupsOpenAndCloseByDoubleClickAndRegistersStayAsTheyAre) {
  TIOWindow* window = Make();
  ASSERT_EQ(Rows(window), (std::vector<std::string>{" + PORT", " + TIMER", "   SYS"}));
  ASSERT_EQ(window->line_count, 3u);
  struct Step {
    int row;
    uint32_t lines;
    std::vector<std::string> rows;
  };
  const Step kSteps[] = {
      {0, 5, {" - PORT", "    *P0", "   + INNER", " + TIMER", "   SYS"}},
      {2, 7, {" - PORT", "    *P0", "   - INNER", "       PM0", "       RX", " + TIMER", "   SYS"}},
      {1, 7, {" - PORT", "    *P0", "   - INNER", "       PM0", "       RX", " + TIMER", "   SYS"}},
      {0, 3, {" + PORT", " + TIMER", "   SYS"}},
  };
  for (const Step& step : kSteps) {
    SCOPED_TRACE(step.row);
    DoubleClickRow(window, step.row);
    EXPECT_EQ(window->line_count, step.lines);
    EXPECT_EQ(Rows(window), step.rows);
    EXPECT_EQ(window->cursor_row, step.row);
  }
}

TEST_F(IoWindowTest, TheCommandsShowNamesOrTitlesWithTheirCheckMarks) {
  TIOWindow* window = Make();
  uint16_t line = 0;
  RevealIoItem(iotest::FindIoItem("PM0"), &line);
  window->line_count = CountIoLines();
  window->Refresh(1);
  ASSERT_EQ(Rows(window)[3], "       PM0");
  struct Step {
    int command;
    bool titles;
    const char* row;
  };
  const Step kSteps[] = {{500, true, "       Port mode 0"}, {500, true, "       Port mode 0"},
                         {499, false, "       PM0"}};
  for (const Step& step : kSteps) {
    window->RunCommand(step.command);
    EXPECT_EQ(IoListShowsTitles(), step.titles);
    EXPECT_EQ(Rows(window)[3], step.row);
    window->ChildMenu()->aboutToShow();
    for (QAction* action : window->ChildMenu()->actions()) {
      const int id = action->data().toInt();
      if (id == 499 || id == 500) {
        EXPECT_EQ(action->isChecked(), (id == 500) == step.titles) << id;
      }
    }
  }
  EXPECT_EQ(window->ChildMenu()->title(), QStringLiteral("I/O(&I)"));
}

TEST_F(IoWindowTest, TheCursorReadsEachRegisterItMovesOntoOnceAndAnNRegisterNever) {
  IoWindowMode = 0;
  TIOWindow* window = Make();
  DoubleClickRow(window, 0);  // PORT open: P0, INNER
  DoubleClickRow(window, 2);  // INNER open: PM0, RX
  ASSERT_EQ(window->line_count, 7u);
  window->cursor_row = 0;
  window->saved_cursor_row = 0;
  window->Refresh(1);
  ClearTranscript();
  struct Step {
    const char* name;
    int reads;
  };
  // Down from PORT: P0, INNER (a group), PM0, RX (marked N), TIMER; then up again to RX.
  const Step kSteps[] = {{"P0", 1}, {"INNER", 0}, {"PM0", 1}, {"RX", 0}, {"TIMER", 0}};
  for (const Step& step : kSteps) {
    SCOPED_TRACE(step.name);
    const int before = IoReads();
    Key(window, Qt::Key_Down);
    EXPECT_EQ(CurrentName(), step.name);
    EXPECT_EQ(IoReads() - before, step.reads);
    // Repainting the window reads nothing more.
    window->Redraw();
    window->Refresh(1);
    EXPECT_EQ(IoReads() - before, step.reads);
  }
  const int before = IoReads();
  Key(window, Qt::Key_Up);
  EXPECT_EQ(CurrentName(), "RX");
  EXPECT_EQ(IoReads(), before);
  EXPECT_NE(CurrentIoItem.flags & kIoItemValueUnknown, 0);
  Key(window, Qt::Key_Up);
  EXPECT_EQ(CurrentName(), "PM0");
  EXPECT_EQ(IoReads() - before, 1);  // moved off and back: read again
  EXPECT_EQ(IoWindowMode & kIoModeItemMask, iotest::FindIoItem("PM0"));
}

TEST_F(IoWindowTest, TheWindowReopensAndReloadsAtTheCurrentItemWithTheGroupsLeadingThere) {
  // The project file names RX, in the titles mode.
  ASSERT_GT(OpenIoDatabase(), 0);
  const uint16_t rx = iotest::FindIoItem("RX");
  ASSERT_NE(rx, 0);
  CloseIoDatabase();
  IoWindowMode = static_cast<uint16_t>(kIoModeTitles | rx);
  TIOWindow* window = Make();
  // RX is on line 5 (0-based 4) with PORT and INNER open, at the top of the list.
  EXPECT_EQ(window->line_count, 7u);
  EXPECT_EQ(window->top_line, 4u);
  EXPECT_EQ(window->cursor_row, 0);
  EXPECT_EQ(CurrentName(), "RX");
  EXPECT_EQ(Rows(window)[0], "       Receive");
  // The definition file changes: RX moves to another address. The reload keeps RX current,
  // with its groups open, and takes its new node.
  std::string changed = kDefinitions;
  changed.replace(changed.find("offset 0xA02"), 12, "offset 0xA12");
  Definitions(changed);
  ASSERT_EQ(+CurrentIoItem.address, iotest::kIoBase + 0xA02);
  window->line_count = ExpandIoItem(6);  // TIMER opened: the reload closes it again
  window->Refresh(1);
  ASSERT_EQ(window->line_count, 8u);
  ASSERT_EQ(CurrentName(), "RX");
  window->RunCommand(502);
  EXPECT_EQ(window->line_count, 7u);
  EXPECT_EQ(CurrentName(), "RX");
  EXPECT_EQ(+CurrentIoItem.address, iotest::kIoBase + 0xA12);
  EXPECT_EQ(Rows(window)[window->cursor_row], "       Receive");
  EXPECT_EQ(IoPaneState, kIoPaneRegister);
}

TEST_F(IoWindowTest, TheSplitterIsHeldFiveCharactersInsideAndItsPlaceIsKept) {
  TIOWindow* window = Make();
  TIOSeparater* splitter = window->splitter();
  QWidget* client = window->client_area();
  ASSERT_EQ(window->split_position, 300);
  ASSERT_EQ(splitter->geometry(), QRect(300, 0, 4, client->height()));
  const int five = 5 * QFontMetrics(splitter->font()).averageCharWidth();
  const int bar = splitter->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  const int left = client->mapToGlobal(QPoint(0, 0)).x();
  const int right = left + client->width();
  ASSERT_GT(five, 0);
  auto drag = [&](int to_x) {
    const QPoint start = splitter->mapToGlobal(QPoint(2, 10));
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(2, 10), QPointF(start), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(splitter, &press);
    EXPECT_EQ(splitter->dragging, 1);
    const QPoint to(to_x, start.y());
    QMouseEvent move(QEvent::MouseMove, QPointF(splitter->mapFromGlobal(to)), QPointF(to),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(splitter, &move);
    EXPECT_TRUE(splitter->tracking_line()->isVisible());
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(splitter->mapFromGlobal(to)),
                        QPointF(to), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(splitter, &release);
    EXPECT_EQ(splitter->dragging, 0);
    EXPECT_FALSE(splitter->tracking_line()->isVisible());
  };
  struct Case {
    int to_x;      // the pointer's screen x
    int expected;  // the split position in client coordinates
  };
  const Case kCases[] = {
      {left + 150, 150},
      {left - 40, five},                           // beyond the left end
      {right + 40, client->width() - bar - five},  // beyond the right end
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.to_x - left);
    drag(c.to_x);
    EXPECT_EQ(window->split_position, c.expected);
    EXPECT_EQ(IoSplitPosition, c.expected);  // what the project file saves
    EXPECT_EQ(splitter->geometry(), QRect(c.expected, 0, 4, client->height()));
    EXPECT_EQ(window->pane()->geometry().left(), c.expected + 4);
    EXPECT_EQ(window->io_scroll_bar()->geometry().right() + 1, c.expected);
    EXPECT_EQ(window->view()->width(), c.expected - bar);
  }
}

// A title that the splitter cuts at the list's last column: a double-byte character whose
// first byte falls there leaves that cell blank, one that fits shows whole. The trail bytes of
// メモリ lie in the lead-byte range, so only a walk from the row's start finds the characters.
TEST_F(IoWindowTest, ATitleCutAtTheListsEdgeLeavesNoHalfCharacter) {
  const std::string title = vplatform::Utf8ToCp932("メモリ制御");
  ASSERT_EQ(title.size(), 10u);
  Definitions("SYS : \"" + title +
              "\" = { size byte; valid 0x01, 0x01; offset 0x802; }, { };\r\n");
  IoWindowMode = kIoModeTitles;
  TIOWindow* window = Make();
  ASSERT_EQ(Rows(window), std::vector<std::string>{"   " + title});
  const int bar = window->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  const int cell = window->cell_width;
  ASSERT_GT(cell, 1);
  struct Case {
    int columns;
    const char* row;  // all the row's cells, UTF-8
  };
  const Case kCases[] = {
      {8, "   メモ "},      // リ's first byte on the last column
      {9, "   メモリ"},     // リ ends on it
      {10, "   メモリ "},   // 制's first byte on it
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.columns);
    // The last column only partly inside the list, as after a drag of the splitter.
    window->split_position = bar + c.columns * cell - cell / 2;
    window->LayoutIoWindow();
    QApplication::processEvents();
    ASSERT_EQ(window->columns, c.columns);
    const DumpWindow entry = window->DumpEntry("List", true);
    ASSERT_FALSE(entry.rows.empty());
    const std::string shown = vplatform::Cp932ToUtf8(entry.rows[0]);
    EXPECT_EQ(shown.find("\uFFFD"), std::string::npos) << shown;
    EXPECT_EQ(shown, c.row);
  }
}

TEST_F(IoWindowTest, TheHelpWindowShowsTheLinesKeepsItsPlaceAndHidesOnClose) {
  TIOWindow* window = Make();
  TIOHelp* help = window->help();
  ASSERT_FALSE(help->isVisible());
  EXPECT_FALSE(window->CommandEnabled(501));  // nothing current yet: the group PORT has none
  DoubleClickRow(window, 0);
  Key(window, Qt::Key_Down);
  ASSERT_EQ(CurrentName(), "P0");
  ASSERT_TRUE(window->CommandEnabled(501));
  window->RunCommand(501);
  ASSERT_TRUE(help->isVisible());
  EXPECT_EQ(help->lines(), (QStringList{"first line", "second line", "third line"}));
  EXPECT_EQ(help->windowTitle(), QStringLiteral("P0"));
  // Owned by the I/O window's top-level window (the frame), so the window manager keeps it
  // above that; a window of its own, not a child of the MDI client.
  EXPECT_EQ(help->windowType(), Qt::Tool);
  ASSERT_NE(help->windowHandle(), nullptr);
  ASSERT_NE(window->window()->windowHandle(), nullptr);
  EXPECT_EQ(help->windowHandle()->transientParent(), window->window()->windowHandle());
  // At the pane's cell (6, 3), (help width + 1) x (3 lines + 1) of the pane's cells.
  const int cell_w = window->pane()->cell_width(), cell_h = window->pane()->cell_height();
  EXPECT_EQ(help->size(), QSize((CurrentIoItem.help_width + 1) * cell_w, 4 * cell_h));
  EXPECT_EQ(help->pos(), window->pane()->viewport()->mapToGlobal(QPoint(6 * cell_w, 3 * cell_h)));
  // The user moves it; the next help keeps that place and takes the new size and caption.
  const QPoint moved = help->pos() + QPoint(37, 23);
  help->move(moved);
  ShowIoHelp("Another", CurrentIoItem.help_position, QRect(5, 5, 120, 90));
  EXPECT_EQ(help->pos(), moved);
  EXPECT_EQ(help->size(), QSize(120, 90));
  EXPECT_EQ(help->windowTitle(), QStringLiteral("Another"));
  // Its close box hides it; the I/O window's close closes it.
  EXPECT_FALSE(help->close());
  EXPECT_FALSE(help->isVisible());
  EXPECT_EQ(help->help_position, 0u);
  ShowIoHelp("Again", CurrentIoItem.help_position, QRect(5, 5, 120, 90));
  ASSERT_TRUE(help->isVisible());
  EXPECT_EQ(help->pos(), QPoint(5, 5));  // shown afresh: at the place given
  EXPECT_TRUE(window->CanClose());
  EXPECT_FALSE(help->isVisible());
  const QPointer<TIOHelp> kept(help);
  ChildWindowTable[window_kind::kIo] = nullptr;
  delete window;
  EXPECT_TRUE(kept.isNull());
}

}  // namespace

namespace {

TEST_F(IoWindowTest, ThePaneStartsAfreshOnlyWhenAnotherItemBecomesCurrent) {
  TIOWindow* window = Make();
  TIOInfo* pane = window->pane();
  DoubleClickRow(window, 0);  // PORT open: P0, INNER
  Key(window, Qt::Key_Down);
  ASSERT_EQ(CurrentName(), "P0");
  ASSERT_EQ(IoPaneState, kIoPaneRegister);
  ASSERT_NE(pane->GridRow(0).find("Port 0"), std::string::npos) << pane->GridRow(0);
  // An unwritten edit stays marked while the same register is shown again.
  pane->set_modified(true);
  window->Refresh(1);
  window->Redraw();
  EXPECT_TRUE(pane->modified());
  // Another item starts the pane afresh, and the pane shows it.
  Key(window, Qt::Key_Down);
  EXPECT_EQ(CurrentName(), "INNER");
  EXPECT_EQ(IoPaneState, kIoPaneGroup);
  EXPECT_FALSE(pane->modified());
  EXPECT_NE(pane->GridRow(0).find("INNER"), std::string::npos) << pane->GridRow(0);
}

TEST_F(IoWindowTest, TheListsScrollBarStandsBeforeTheSplitterAndItsKeysGoThroughThePane) {
  TIOWindow* window = Make();
  DoubleClickRow(window, 0);
  DoubleClickRow(window, 2);
  ASSERT_EQ(window->line_count, 7u);
  TIOscrlbar* bar = window->io_scroll_bar();
  EXPECT_FALSE(bar->isVisible());  // every line fits
  // Lower than the list: the I/O bar shows at the list's right edge, the window's own never.
  window->resize(window->width(), 5 * window->cell_height + 40);
  QApplication::processEvents();
  window->Refresh(1);
  ASSERT_LT(window->rows, 7);
  EXPECT_TRUE(bar->isVisible());
  EXPECT_FALSE(window->scroll_bar()->isVisible());
  EXPECT_EQ(bar->geometry().right() + 1, window->split_position);
  EXPECT_EQ(bar->height(), window->client_area()->height());
  // Its page step scrolls the list, and its thumb follows.
  bar->triggerAction(QAbstractSlider::SliderToMaximum);
  EXPECT_EQ(window->top_line, window->line_count - window->rows);
  EXPECT_EQ(bar->value(), kListScrollRange);
  bar->triggerAction(QAbstractSlider::SliderToMinimum);
  EXPECT_EQ(window->top_line, 0u);
  EXPECT_EQ(bar->value(), 0);
  // A key typed on the bar reaches the pane, which gives it to the list while the list has
  // the keys.
  ASSERT_EQ(IoPaneFocus, 0);
  const uint16_t row = window->cursor_row;
  QTest::keyClick(bar, Qt::Key_Down);
  EXPECT_EQ(window->cursor_row, row + 1);
  // Tab gives the keys to the pane: Down then moves within the pane, not the list.
  QTest::keyClick(window->view(), Qt::Key_Tab);
  EXPECT_EQ(IoPaneFocus, 1);
  QTest::keyClick(bar, Qt::Key_Down);
  EXPECT_EQ(window->cursor_row, row + 1);
}

// The control characters (Ctrl+X down, Ctrl+E up, Ctrl+C a page down, Enter) act on the list
// once each while the list has the keys, typed on the list or on the pane, with the character a
// key press carries under X (Ctrl+X gives 0x18) or without it, and not at all while the pane has
// the keys, even where the pane leaves the key unused.
TEST_F(IoWindowTest, ControlCharactersReachTheListOnceAndOnlyWhileTheListHasTheKeys) {
  TIOWindow* window = Make();
  DoubleClickRow(window, 0);
  DoubleClickRow(window, 2);
  ASSERT_EQ(window->line_count, 7u);
  ASSERT_EQ(window->cursor_row, 2);
  ASSERT_GE(window->rows, 7);
  ASSERT_EQ(IoPaneFocus, 0);
  auto control = [](QWidget* target, Qt::Key key, int character) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::ControlModifier,
                    character ? QString(QChar(character)) : QString());
    QApplication::sendEvent(target, &press);
  };
  struct Typed {
    bool on_pane;
    Qt::Key key;
    int character;  // the text the press carries, 0 none
    uint16_t row;   // the cursor row after it
  };
  const Typed kListHasTheKeys[] = {
      {false, Qt::Key_X, 0x18, 3}, {false, Qt::Key_X, 0, 4}, {true, Qt::Key_X, 0x18, 5},
      {true, Qt::Key_E, 0x05, 4},  {false, Qt::Key_E, 0x05, 3},
  };
  for (const Typed& typed : kListHasTheKeys) {
    SCOPED_TRACE(testing::Message() << typed.on_pane << " " << typed.key << " " << typed.row);
    control(typed.on_pane ? static_cast<QWidget*>(window->pane()) : window->view(), typed.key,
            typed.character);
    EXPECT_EQ(window->cursor_row, typed.row);
  }
  ASSERT_EQ(CurrentName(), "PM0");  // a register: the pane shows it
  Key(window, Qt::Key_Tab);
  ASSERT_EQ(IoPaneFocus, 1);
  struct Press {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    int character;
  };
  const Press kPaneHasTheKeys[] = {{Qt::Key_X, Qt::ControlModifier, 0x18},
                                   {Qt::Key_E, Qt::ControlModifier, 0x05},
                                   {Qt::Key_X, Qt::ControlModifier, 0},
                                   {Qt::Key_Return, Qt::NoModifier, '\r'}};
  for (QWidget* target : {static_cast<QWidget*>(window->view()),
                          static_cast<QWidget*>(window->pane())}) {
    for (const Press& press : kPaneHasTheKeys) {
      SCOPED_TRACE(testing::Message() << (target == window->view()) << " " << press.key);
      QKeyEvent event(QEvent::KeyPress, press.key, press.modifiers,
                      press.character ? QString(QChar(press.character)) : QString());
      QApplication::sendEvent(target, &event);
      EXPECT_EQ(window->pane()->last_key_result(), 0);  // the pane left the key unused
      EXPECT_EQ(window->cursor_row, 3);
      EXPECT_EQ(window->line_count, 7u);
      EXPECT_EQ(IoPaneFocus, 1);
    }
  }
  // Tab gives the keys back: the list moves again.
  Key(window, Qt::Key_Tab);
  ASSERT_EQ(IoPaneFocus, 0);
  control(window->view(), Qt::Key_X, 0x18);
  EXPECT_EQ(window->cursor_row, 4);
}

}  // namespace

namespace {

// The window dump shows the pane after the list: a reader finds the register's rows and sees the
// write button held down; released away from the button it writes nothing, released on it once.
TEST_F(IoWindowTest, TheDumpShowsThePaneAfterTheListAndTheWriteButtonHeldDown) {
  TIOWindow* window = Make();
  DoubleClickRow(window, 0);  // PORT open: P0, INNER
  Key(window, Qt::Key_Down);
  ASSERT_EQ(CurrentName(), "P0");
  TIOInfo* pane = window->pane();
  ASSERT_TRUE(pane->isVisible());
  // The list's rows come first, unmarked; the pane's follow, every one of them marked.
  EXPECT_EQ(Rows(window), (std::vector<std::string>{" - PORT", "    *P0", "   + INNER",
                                                     " + TIMER", "   SYS"}));
  const DumpWindow shown = PaneRows(window);
  ASSERT_EQ(static_cast<int>(shown.rows.size()), pane->VisibleRows());
  EXPECT_NE(shown.rows[0].find("Port 0"), std::string::npos) << shown.rows[0];
  EXPECT_EQ(shown.rows[1].substr(0, 19), " Address : FFFFF400") << shown.rows[1];
  ASSERT_EQ(shown.rows[2].substr(kIoWriteButtonColumn, 2), "WR") << shown.rows[2];
  EXPECT_EQ(shown.rows[2].substr(kIoReadButtonColumn, 2), "RD") << shown.rows[2];

  auto write_button = [&] {
    const DumpWindow rows = PaneRows(window);
    return std::vector<uint16_t>(rows.attributes[2].begin() + kIoWriteButtonColumn,
                                 rows.attributes[2].begin() + kIoWriteButtonColumn + 2);
  };
  const uint16_t up = kIoDumpPaneCell | kIoCellHighlighted;
  const uint16_t down = kIoDumpPaneCell | kIoCellPressed;
  EXPECT_EQ(write_button(), (std::vector<uint16_t>{up, up}));
  const int w = pane->cell_width(), h = pane->cell_height();
  const QPoint on_button((kIoWriteButtonColumn + 1) * w, 2 * h + h / 2);
  const QPoint away(2 * w, 6 * h + h / 2);
  const uint32_t address = iotest::kIoBase + 0x400;
  ClearTranscript();
  QTest::mousePress(pane->viewport(), Qt::LeftButton, Qt::NoModifier, on_button);
  EXPECT_EQ(write_button(), (std::vector<uint16_t>{down, down}));
  QTest::mouseRelease(pane->viewport(), Qt::LeftButton, Qt::NoModifier, away);
  EXPECT_EQ(write_button(), (std::vector<uint16_t>{up, up}));
  EXPECT_EQ(Writes(address), 0);
  QTest::mousePress(pane->viewport(), Qt::LeftButton, Qt::NoModifier, on_button);
  QTest::mouseRelease(pane->viewport(), Qt::LeftButton, Qt::NoModifier, on_button);
  EXPECT_EQ(Writes(address), 1);
}

// The text search walks the items, shown or not, and shows the one it finds.
class IoWindowSearchTest : public IoWindowTest {
 protected:
  void SetUp() override {
    IoWindowTest::SetUp();
    FindHistory() = ComboHistory{};
    services_.search_not_found = [this] { ++not_found_; };
  }
  void TearDown() override {
    FindHistory() = ComboHistory{};
    IoWindowTest::TearDown();
  }
  // The name of the item on the cursor's line, as the list shows it.
  static std::string CursorRow(TIOWindow* window) {
    const std::vector<std::string> rows = Rows(window);
    const size_t row = window->cursor_row;
    return row < rows.size() ? rows[row].substr(rows[row].find_first_not_of(" *+-")) : "";
  }
  // A repeated search of `text` by `key` (with Ctrl) in the direction.
  static void Repeat(TIOWindow* window, const std::string& text, Qt::Key key, bool forward) {
    FindHistory().text = text;
    window->search_direction = forward ? 1 : 0;
    QTest::keyClick(window->view(), key, Qt::ControlModifier);
  }
  int not_found_ = 0;
};

TEST_F(IoWindowSearchTest, AHitInsideClosedGroupsOpensThemAndPutsTheCursorOnTheItem) {
  TIOWindow* window = Make();
  ASSERT_EQ(Rows(window), (std::vector<std::string>{" + PORT", " + TIMER", "   SYS"}));
  ASSERT_EQ(window->CursorLine(), 0u);
  // Ctrl+F asks the find dialog for the text.
  bool asked = false;
  QTimer::singleShot(0, [&asked] {
    QWidget* modal = QApplication::activeModalWidget();
    ASSERT_NE(modal, nullptr);
    modal->findChild<QComboBox*>(QStringLiteral("100"))->setEditText(QStringLiteral("RX"));
    modal->findChild<QPushButton*>(QStringLiteral("1"))->click();
    asked = true;
  });
  QTest::keyClick(window->view(), Qt::Key_F, Qt::ControlModifier);
  ASSERT_TRUE(asked);
  EXPECT_EQ(Rows(window), (std::vector<std::string>{" - PORT", "    *P0", "   - INNER",
                                                    "       PM0", "       RX", " + TIMER",
                                                    "   SYS"}));
  EXPECT_EQ(window->line_count, 7u);
  EXPECT_EQ(window->CursorLine(), 4u);
  EXPECT_EQ(window->previous_hit_line, 5);
  EXPECT_EQ(window->hit_column, 7) << "the column of the list's line";
  // The cursor's item is the pane's.
  EXPECT_EQ(CurrentName(), "RX");
  EXPECT_EQ(not_found_, 0);
}

TEST_F(IoWindowSearchTest, RepeatsGoForwardsAndBackwardsFromTheCursorsItem) {
  TIOWindow* window = Make();
  ASSERT_EQ(CursorRow(window), "PORT");
  struct Step {
    Qt::Key key;  // with Ctrl: L, or F4
    bool forward;
    const char* cursor;
    uint32_t lines;
    int not_found;
  };
  // "M0" is in PM0 (inside INNER inside PORT) and TM0 (inside TIMER).
  const Step kSteps[] = {
      {Qt::Key_L, true, "PM0", 7, 0},
      {Qt::Key_F4, true, "TM0", 8, 0},
      {Qt::Key_L, true, "TM0", 8, 1},  // nothing after TM0
      {Qt::Key_L, false, "PM0", 8, 1},
      {Qt::Key_F4, false, "PM0", 8, 2},  // nothing before PM0
  };
  for (const Step& step : kSteps) {
    SCOPED_TRACE(step.cursor);
    Repeat(window, "M0", step.key, step.forward);
    EXPECT_EQ(CursorRow(window), step.cursor);
    EXPECT_EQ(CurrentName(), step.cursor);
    EXPECT_EQ(window->line_count, step.lines);
    EXPECT_EQ(not_found_, step.not_found);
  }
}

TEST_F(IoWindowSearchTest, TheFilesLastItemIsSearchedInAClosedGroupAndAMissPostsTheMessage) {
  // TM0, inside the closed TIMER, is the file's last item: no walk of the list has reached it.
  std::string text = kDefinitions;
  text.erase(text.find("SYS :"));
  Definitions(text);
  TIOWindow* window = Make();
  ASSERT_EQ(Rows(window), (std::vector<std::string>{" + PORT", " + TIMER"}));
  Repeat(window, "TM0", Qt::Key_L, true);
  EXPECT_EQ(Rows(window), (std::vector<std::string>{" + PORT", " - TIMER", "     TM0"}));
  EXPECT_EQ(CursorRow(window), "TM0");
  EXPECT_EQ(not_found_, 0);
  // A text no item has: the status line's message, and the list stays.
  Repeat(window, "SYS", Qt::Key_L, true);
  Repeat(window, "SYS", Qt::Key_L, false);
  EXPECT_EQ(not_found_, 2);
  EXPECT_EQ(CursorRow(window), "TM0");
  EXPECT_EQ(window->line_count, 3u);
  // Before the first item there is nothing to search.
  Key(window, Qt::Key_Up);
  Key(window, Qt::Key_Up);
  ASSERT_EQ(CursorRow(window), "PORT");
  Repeat(window, "PORT", Qt::Key_L, false);
  EXPECT_EQ(CursorRow(window), "PORT");
  EXPECT_EQ(not_found_, 2);
}

}  // namespace
