// The list window base on the offscreen screen, over a line source the test controls: the
// cursor and its bar, paging, the WordStar keys, the scroll bar and its thumb, the search hit.
// What a window shows is read back from its dump entry (rows and attribute runs).
#include "frontend/qt/windows/sub_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMdiArea>
#include <QMenu>
#include <QScrollBar>
#include <QTest>
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "engine/window_side.h"
#include "tests/frontend/qt/shown_cells.h"
#include "tests/frontend/qt/window_records.h"
#include "tests/frontend/qt/fake_window_services.h"

namespace {

// Lines "line 0", "line 1", ...; the test sets their number, or lines of its own.
class FakeLines : public LineSource {
 public:
  int Recount() override { return count; }
  uint16_t GetLineText(int line, char* buffer, size_t size) override {
    ++asks;
    asked.push_back(line);
    if (line < 0 || line >= count) {
      buffer[0] = '\0';
      return kNoLine;
    }
    std::string text = line < static_cast<int>(texts.size()) ? texts[static_cast<size_t>(line)]
                                                              : "line " + std::to_string(line);
    std::snprintf(buffer, size, "%s", text.c_str());
    return kLineNormal;
  }
  int count = 0;
  std::vector<std::string> texts;
  int asks = 0;
  std::vector<int> asked;  // the lines asked for, in order
};

// A list window whose refresh recounts from the fake source, as the data windows do.
class ListWindow : public TSubWindow {
 public:
  ListWindow(QMdiArea* area, WindowServices& services, int window_kind, uint16_t headers = 0)
      : TSubWindow(area, QStringLiteral("一覧"), services, &lines) {
    header_rows = headers;
    kind = static_cast<int16_t>(window_kind);
    ApplyWindowSettings(0);
  }
  void Refresh(int recount) override {
    line_count = static_cast<uint32_t>(lines.Recount());
    TSubWindow::Refresh(1);
  }
  // A header row shows its own line whatever the top line, as the data windows' headers do.
  int GetLineText(int row, int line, char* buffer, size_t size) override {
    if (row >= 0 && row < header_rows) line = row;
    return TSubWindow::GetLineText(row, line, buffer, size);
  }
  FakeLines lines;
};

constexpr int32_t kColour1 = 0x00102030;
constexpr int32_t kColour2 = 0x00C0D0E0;
constexpr int32_t kColour3 = 0x00405060;

class SubWindowTest : public ::testing::Test {
 protected:
  qttest::FakeWindowServices services_;  // before the windows, which ask it until they go
  void SetUp() override {
    ResetWindowSettings();
    for (int kind = 0; kind < kChildWindowKinds; ++kind) {
      const int left = 10 + 20 * kind;
      qttest::SetWindowRecord(kind, left, 20, left + 400, 20 + 300,
                              qttest::RecordColours{kColour1, kColour2, kColour3});
    }
    services_ = qttest::FakeWindowServices{};
    TargetRunState = 0;
    area_.resize(1024, 768);
    area_.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&area_));
  }
  void TearDown() override {
    services_ = qttest::FakeWindowServices{};
    for (QMdiSubWindow* window : area_.subWindowList()) delete window;
  }

  // A window of `lines` lines, shown and refreshed; `rows` text rows tall.
  ListWindow* Make(int lines, int rows = 10, int window_kind = 0, uint16_t headers = 0) {
    auto* window = new ListWindow(&area_, services_, window_kind, headers);
    window->lines.count = lines;
    window->show();
    QApplication::processEvents();
    window->resize(400, window->height() - window->view()->height() + rows * window->cell_height);
    QApplication::processEvents();
    window->Refresh(1);
    EXPECT_EQ(window->rows, rows) << "the window holds the rows the test asked for";
    return window;
  }

  static DumpWindow Dump(const TSubWindow* window) { return window->DumpEntry("List", false); }
  static std::string Row(const TSubWindow* window, int row) {
    std::string text = Dump(window).rows.at(static_cast<size_t>(row));
    return text.substr(0, text.find_last_not_of(' ') + 1);
  }
  // The rows drawn with the cursor bar (every cell inverted).
  static std::vector<int> BarRows(const TSubWindow* window) {
    DumpWindow dump = Dump(window);
    std::vector<int> bars;
    for (size_t row = 0; row < dump.attributes.size(); ++row) {
      const auto& cells = dump.attributes[row];
      if (!cells.empty() && std::all_of(cells.begin(), cells.end(),
                                        [](uint16_t a) { return a == kAttributeInverse2; }))
        bars.push_back(static_cast<int>(row));
    }
    return bars;
  }
  static void Key(TSubWindow* window, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(window->view(), static_cast<Qt::Key>(key), modifiers);
  }
  void Activate(TSubWindow* window) {
    area_.setActiveSubWindow(window);
    QApplication::processEvents();
  }

  QMdiArea area_;
};

TEST_F(SubWindowTest, AnEmptyListShowsNoCursorAndDownDoesNothing) {
  ListWindow* window = Make(0);
  Activate(window);
  ASSERT_EQ(window->focus_flag, 1) << "the window is the active child";
  Key(window, Qt::Key_Down);
  Key(window, Qt::Key_PageDown);
  window->Refresh(1);
  EXPECT_EQ(window->cursor_row, 0);
  EXPECT_EQ(window->top_line, 0u);
  EXPECT_TRUE(BarRows(window).empty());
  EXPECT_EQ(Row(window, 0), "");
}

TEST_F(SubWindowTest, TheBarFollowsTheCursorOnlyInTheActiveWindow) {
  ListWindow* first = Make(30);
  ListWindow* second = Make(30, 10, 1);
  Activate(first);
  Key(first, Qt::Key_Down);
  Key(first, Qt::Key_Down);
  EXPECT_EQ(BarRows(first), std::vector<int>{2});
  EXPECT_EQ(Row(first, 2), "line 2");
  EXPECT_TRUE(BarRows(second).empty()) << "the other window's cursor line is plain";
  Activate(second);
  EXPECT_TRUE(BarRows(first).empty()) << "turned plain when the window lost the focus";
  EXPECT_EQ(BarRows(second), std::vector<int>{0});
}

TEST_F(SubWindowTest, CursorKeysScrollAtTheEdgesAndStopAtTheEnds) {
  struct Case {
    const char* name;
    int lines;
    std::vector<int> keys;
    uint32_t top;
    int cursor_row;
  } cases[] = {
      {"down within the window", 30, {Qt::Key_Down, Qt::Key_Down}, 0, 2},
      {"down past the last row scrolls", 30, std::vector<int>(12, Qt::Key_Down), 3, 9},
      {"down stops at the last line", 5, std::vector<int>(8, Qt::Key_Down), 0, 4},
      {"up at line 0 does nothing", 30, {Qt::Key_Up}, 0, 0},
      {"page down keeps the cursor row", 30, {Qt::Key_Down, Qt::Key_PageDown}, 10, 1},
      {"page down on the last page", 30, {Qt::Key_Down, Qt::Key_PageDown, Qt::Key_PageDown,
                                          Qt::Key_PageDown, Qt::Key_PageDown}, 20, 1},
      {"page up back to the top", 30, {Qt::Key_PageDown, Qt::Key_PageDown, Qt::Key_PageUp,
                                       Qt::Key_PageUp, Qt::Key_PageUp}, 0, 0},
  };
  for (const Case& c : cases) {
    ListWindow* window = Make(c.lines);
    Activate(window);
    for (int key : c.keys) Key(window, key);
    EXPECT_EQ(window->top_line, c.top) << c.name;
    EXPECT_EQ(window->cursor_row, c.cursor_row) << c.name;
    EXPECT_LT(window->CursorLine(), static_cast<uint32_t>(c.lines)) << c.name;
    EXPECT_EQ(BarRows(window), std::vector<int>{c.cursor_row}) << c.name;
    EXPECT_EQ(Row(window, c.cursor_row), "line " + std::to_string(window->CursorLine()))
        << c.name;
    delete window;
  }
}

// A cursor key that moves the list by one line under the cursor held at an edge moves the rows
// by one and formats only the uncovered row, its neighbour and the old cursor line (which loses
// its bar); the window then shows what a whole repaint shows.
TEST_F(SubWindowTest, AOneLineScrollFormatsOnlyTheRowsItUncovers) {
  struct Case {
    const char* name;
    int rows;
    uint16_t headers;
    bool active;
    std::vector<int> to_edge;  // keys that bring the cursor to the edge
    int key;                   // the key that scrolls by one line
    int top_change;
  } cases[] = {
      {"down at the last row", 10, 0, true, std::vector<int>(12, Qt::Key_Down), Qt::Key_Down, 1},
      {"up at the first row", 10, 0, true,
       {Qt::Key_PageDown, Qt::Key_PageDown}, Qt::Key_Up, -1},
      {"down under a header row", 10, 1, true, std::vector<int>(12, Qt::Key_Down),
       Qt::Key_Down, 1},
      {"down in a window that is not active", 10, 0, false, std::vector<int>(12, Qt::Key_Down),
       Qt::Key_Down, 1},
      {"down in a window of two rows", 2, 0, true, std::vector<int>(3, Qt::Key_Down),
       Qt::Key_Down, 1},
  };
  auto shown = [](const TSubWindow* window) { return qttest::ShownCells(Dump(window)); };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ListWindow* window = Make(60, c.rows, 0, c.headers);
    Activate(window);
    for (int key : c.to_edge) Key(window, key);
    ListWindow* other = nullptr;
    if (!c.active) {
      other = Make(5, 3, 1);
      Activate(other);
      ASSERT_EQ(window->focus_flag, 0);
    }
    const uint32_t top = window->top_line;
    const int cursor = window->cursor_row;
    const int old_line = static_cast<int>(window->CursorLine());
    window->lines.asks = 0;
    window->lines.asked.clear();
    if (c.key == Qt::Key_Down) window->Down();
    else window->Up();
    ASSERT_EQ(static_cast<int64_t>(window->top_line) - top, c.top_change) << "scrolled by one";
    ASSERT_EQ(window->cursor_row, cursor) << "the cursor kept its row";
    // The lines of the uncovered row and of its neighbour, and the old cursor line.
    const bool up = c.top_change > 0;
    const int uncovered_row = up ? window->rows - 1 : c.headers;
    const int neighbour_row = up ? window->rows - 2 : c.headers + 1;
    const std::vector<int> allowed = {static_cast<int>(window->top_line) + uncovered_row,
                                      static_cast<int>(window->top_line) + neighbour_row,
                                      old_line};
    EXPECT_LE(window->lines.asks, 3);
    for (int line : window->lines.asked) {
      if (c.headers > 0 && line == 0) continue;  // the header row is the window's own
      EXPECT_NE(std::find(allowed.begin(), allowed.end(), line), allowed.end()) << line;
    }
    const std::string scrolled = shown(window);
    window->RepaintClientArea();
    EXPECT_EQ(scrolled, shown(window));
    EXPECT_EQ(Row(window, cursor), "line " + std::to_string(window->CursorLine()));
    delete other;
    delete window;
  }
}

TEST_F(SubWindowTest, WordStarKeysAndCtrlQSequences) {
  struct Case {
    const char* name;
    std::vector<std::pair<int, Qt::KeyboardModifiers>> keys;
    uint32_t top;
    int cursor_row;
  } cases[] = {
      {"Ctrl+X down, Ctrl+E up", {{Qt::Key_X, Qt::ControlModifier}, {Qt::Key_X, Qt::ControlModifier},
                                  {Qt::Key_E, Qt::ControlModifier}}, 0, 1},
      {"Ctrl+C pages down", {{Qt::Key_C, Qt::ControlModifier}}, 10, 0},
      {"Ctrl+Q Ctrl+C to the bottom", {{Qt::Key_Q, Qt::ControlModifier},
                                       {Qt::Key_C, Qt::ControlModifier}}, 90, 0},
      {"Ctrl+R pages up", {{Qt::Key_C, Qt::ControlModifier}, {Qt::Key_C, Qt::ControlModifier},
                           {Qt::Key_R, Qt::ControlModifier}}, 10, 0},
      {"Ctrl+Q Ctrl+R to the top", {{Qt::Key_C, Qt::ControlModifier}, {Qt::Key_C, Qt::ControlModifier},
                                    {Qt::Key_Q, Qt::ControlModifier},
                                    {Qt::Key_R, Qt::ControlModifier}}, 0, 0},
      {"the prefix lasts one key", {{Qt::Key_Q, Qt::ControlModifier}, {Qt::Key_X, Qt::ControlModifier},
                                    {Qt::Key_C, Qt::ControlModifier}}, 10, 1},
  };
  for (const Case& c : cases) {
    ListWindow* window = Make(100);
    Activate(window);
    for (const auto& [key, modifiers] : c.keys) Key(window, key, modifiers);
    EXPECT_EQ(window->top_line, c.top) << c.name;
    EXPECT_EQ(window->cursor_row, c.cursor_row) << c.name;
    EXPECT_EQ(Row(window, 0), "line " + std::to_string(c.top)) << c.name;
    delete window;
  }
}

TEST_F(SubWindowTest, ARefreshAfterTheListShrankPutsTheCursorOnTheNewLastLine) {
  ListWindow* window = Make(50);
  Activate(window);
  for (int n = 0; n < 4; ++n) Key(window, Qt::Key_PageDown);
  ASSERT_EQ(window->CursorLine(), 40u);
  window->lines.count = 25;
  window->Refresh(1);
  EXPECT_EQ(window->CursorLine(), 24u);
  EXPECT_EQ(window->top_line, 15u);
  EXPECT_EQ(BarRows(window), std::vector<int>{9});
  window->lines.count = 4;
  window->Refresh(1);
  EXPECT_EQ(window->top_line, 0u);
  EXPECT_EQ(window->cursor_row, 3);
  EXPECT_EQ(Row(window, 4), "") << "nothing below the list";
}

TEST_F(SubWindowTest, EveryPaintAsksTheSourceAgain) {
  ListWindow* window = Make(20);
  window->lines.texts = {"first"};
  EXPECT_EQ(Row(window, 0), "line 0") << "the window shows what it last drew";
  window->RepaintClientArea();
  EXPECT_EQ(Row(window, 0), "first");
  int asks = window->lines.asks;
  window->RepaintClientArea();
  EXPECT_GE(window->lines.asks, asks + window->rows);
}

TEST_F(SubWindowTest, HeaderRowsStayWhenTheListScrolls) {
  ListWindow* window = Make(40, 10, 6, 1);
  EXPECT_EQ(window->cursor_row, 1) << "the refresh put the cursor below the header";
  window->saved_cursor_row = 1;
  window->Refresh(1);
  Activate(window);
  for (int n = 0; n < 15; ++n) Key(window, Qt::Key_Down);
  EXPECT_EQ(window->top_line, 7u);
  EXPECT_EQ(window->cursor_row, 9);
  for (int n = 0; n < 30; ++n) Key(window, Qt::Key_Up);
  EXPECT_EQ(window->top_line, 0u);
  EXPECT_EQ(window->cursor_row, 1) << "the cursor never enters the header row";
}

TEST_F(SubWindowTest, TheScrollBarShowsOnlyWhileTheListDoesNotFit) {
  ListWindow* window = Make(5);
  EXPECT_FALSE(window->scroll_bar()->isVisible());
  int columns = window->columns;
  window->lines.count = 50;
  window->Refresh(1);
  QApplication::processEvents();
  EXPECT_TRUE(window->scroll_bar()->isVisible());
  EXPECT_EQ(window->scroll_bar()->maximum(), kListScrollRange);
  EXPECT_LT(window->columns, columns) << "the bar takes its width from the client";
  window->lines.count = 3;
  window->Refresh(1);
  QApplication::processEvents();
  EXPECT_FALSE(window->scroll_bar()->isVisible());
}

TEST_F(SubWindowTest, TheThumbAndItsDragLandOnTheRightLineOfAHugeList) {
  // A whole address space in 16-byte lines: top line * 1000 passes 32 bits.
  constexpr uint32_t kLines = 0x10000000;
  ListWindow* window = Make(static_cast<int>(kLines));
  const uint64_t last_top = kLines - window->rows;
  struct Case {
    ListScroll request;
    int position;
    uint64_t top;
    int thumb;
  } cases[] = {
      {ListScroll::kThumbPosition, 500, last_top * 500 / 1000, 500},
      {ListScroll::kThumbPosition, 999, last_top * 999 / 1000, 999},
      {ListScroll::kBottom, 0, last_top, 1000},
      {ListScroll::kTop, 0, 0, 0},
      {ListScroll::kThumbPosition, 1, last_top / 1000, 1},
  };
  for (const Case& c : cases) {
    window->HandleVScroll(c.request, c.position);
    EXPECT_EQ(window->top_line, c.top) << c.position;
    EXPECT_NEAR(window->scroll_bar()->sliderPosition(), c.thumb, 1) << c.position;
    EXPECT_EQ(Row(window, 0), "line " + std::to_string(c.top));
  }
  // A drag of the thumb lands where it is let go.
  QScrollBar* bar = window->scroll_bar();
  bar->setSliderDown(true);
  bar->setSliderPosition(250);
  bar->setSliderDown(false);
  EXPECT_EQ(window->top_line, last_top * 250 / 1000);
  EXPECT_NEAR(bar->sliderPosition(), 250, 1);
  // A page down moves by the rows (ten here), wherever in the list it starts.
  uint32_t before = window->top_line;
  bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
  EXPECT_EQ(window->top_line, before + 10);
}

TEST_F(SubWindowTest, AHitPastTheRightEdgeIsMarked) {
  ListWindow* window = Make(60);
  std::string wide(300, 'x');
  window->lines.texts.assign(60, "short");
  window->lines.texts[45] = wide + "needle";
  struct Hit {
    uint32_t line;
    int column;
  } hit{45, 300};
  services_.search_list_lines = [&hit](TVNWindow* w, int again, uint32_t start, uint32_t count) {
    w->hit_line = static_cast<int32_t>(hit.line + 1);
    w->hit_column = static_cast<uint16_t>(hit.column);
    w->hit_length = 6;
    return 1;
  };
  Activate(window);
  Key(window, Qt::Key_F, Qt::ControlModifier);
  // The hit's line comes a third of the rows down; the cursor goes to it.
  EXPECT_EQ(window->top_line, 45u - 10 / 3);
  EXPECT_EQ(window->CursorLine(), 45u);
  DumpWindow dump = Dump(window);
  int row = static_cast<int>(45 - window->top_line);
  const std::string& text = dump.rows[static_cast<size_t>(row)];
  int columns = window->columns;
  EXPECT_EQ(text.substr(static_cast<size_t>(columns - 3), 3), ">>>");
  EXPECT_EQ(dump.attributes[static_cast<size_t>(row)][static_cast<size_t>(columns - 1)],
            kAttributeFound);
  EXPECT_EQ(window->hit_line, 0) << "the highlight lasts until the next repaint";
  // A hit inside the window is drawn over the line at its column.
  hit = {50, 1};
  window->lines.texts[50] = "xneedle";
  Key(window, Qt::Key_L, Qt::ControlModifier);
  dump = Dump(window);
  row = static_cast<int>(50 - window->top_line);
  EXPECT_EQ(dump.attributes[static_cast<size_t>(row)][1], kAttributeFound);
  EXPECT_EQ(dump.attributes[static_cast<size_t>(row)][6], kAttributeFound);
  EXPECT_EQ(dump.attributes[static_cast<size_t>(row)][7], window->focus_flag ? kAttributeInverse2 : kAttributePlain);
}

// Where a hit begins decides how it shows: from the last column on (the last column itself
// included) as ">>>" in the found colour over the last three columns, before it over its own
// cells, cut at the right edge. The line's letters tell ">>>" from the line's own text.
TEST_F(SubWindowTest, AHitFromTheLastColumnOnShowsAsArrowsAtTheRightEdge) {
  struct Case {
    const char* name;
    int from_edge;  // the hit's column: columns - from_edge (from_edge 0 and less lie beyond)
    bool arrows;
  };
  const Case cases[] = {
      {"far beyond the right edge", -200, true},
      {"just past the last column", 0, true},
      {"in the last column", 1, true},
      {"in the column before the last", 2, false},
      {"well inside", 40, false},
  };
  constexpr int kLength = 6;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ListWindow* window = Make(60);
    const int columns = window->columns;
    ASSERT_GT(columns, 45) << "room for the cases";
    const int column = columns - c.from_edge;
    std::string text;
    for (int i = 0; i < columns + 300; ++i) text += static_cast<char>('a' + i % 26);
    window->lines.texts.assign(60, "short");
    window->lines.texts[45] = text;
    services_.search_list_lines = [column](TVNWindow* w, int, uint32_t, uint32_t) {
      w->hit_line = 45 + 1;
      w->hit_column = static_cast<uint16_t>(column);
      w->hit_length = kLength;
      return 1;
    };
    Activate(window);
    Key(window, Qt::Key_F, Qt::ControlModifier);
    ASSERT_EQ(window->CursorLine(), 45u) << "the search went to the hit's line";
    const DumpWindow dump = Dump(window);
    const size_t row = 45 - window->top_line;
    std::string shown = text.substr(0, static_cast<size_t>(columns));
    std::vector<uint16_t> attributes(static_cast<size_t>(columns), kAttributeInverse2);
    if (c.arrows) {
      shown.replace(static_cast<size_t>(columns - 3), 3, ">>>");
      std::fill(attributes.end() - 3, attributes.end(), kAttributeFound);
    } else {
      std::fill(attributes.begin() + column,
                attributes.begin() + std::min(columns, column + kLength), kAttributeFound);
    }
    EXPECT_EQ(dump.rows.at(row), shown);
    EXPECT_EQ(dump.attributes.at(row), attributes);
    delete window;
  }
}

TEST_F(SubWindowTest, FindKeysNeedAStoppedTargetAndTheCommandsDoNot) {
  ListWindow* window = Make(20);
  int searches = 0;
  services_.search_list_lines = [&searches](TVNWindow*, int, uint32_t, uint32_t) {
    ++searches;
    return 0;
  };
  Activate(window);
  TargetRunState = kRunStateRunning;
  StatusMessageCode = 0;
  Key(window, Qt::Key_F, Qt::ControlModifier);
  Key(window, Qt::Key_F4);
  EXPECT_EQ(searches, 0);
  EXPECT_NE(StatusMessageCode, 0) << "the keys refuse with a status message";
  EXPECT_FALSE(window->CommandEnabled(482)) << "the command is greyed while the target runs";
  window->RunCommand(482);
  EXPECT_EQ(searches, 1);
  TargetRunState = 0;
  StatusMessageCode = 0;
  Key(window, Qt::Key_F4);
  EXPECT_EQ(searches, 2);
  EXPECT_TRUE(window->CommandEnabled(482));
}

TEST_F(SubWindowTest, AClickMovesTheCursorToTheClickedLine) {
  ListWindow* window = Make(30);
  Activate(window);
  QPoint at(5, 6 * window->cell_height + 2);
  QTest::mouseClick(window->view(), Qt::LeftButton, Qt::NoModifier, at);
  EXPECT_EQ(window->cursor_row, 6);
  EXPECT_EQ(BarRows(window), std::vector<int>{6});
  // Below the list's end the cursor stops on the last line.
  window->lines.count = 4;
  window->Refresh(1);
  QTest::mouseClick(window->view(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 8 * window->cell_height + 2));
  EXPECT_EQ(window->cursor_row, 3);
}

}  // namespace

namespace {

// A window built as the data windows build theirs: its placement first (a minimised one is
// shown right there), then its menu's title and commands.
class CommandWindow : public TSubWindow {
 public:
  CommandWindow(QMdiArea* area, WindowServices& services)
      : TSubWindow(area, QStringLiteral("一覧"), services, &lines) {
    kind = 0;
    ApplyWindowSettings(0);
    SetMenuTitle(QStringLiteral("一覧(&L)"));
    AddCommand({700, QStringLiteral("名称(&T)"), {}, [this] { ++runs; }, {}, {}});
    AddCommand({701, {}, {}, [] {}, {}, {}});  // no menu entry
  }
  FakeLines lines;
  int runs = 0;
};

// The child menu is there when the client first activates the window (as it shows, when the
// frame takes the menu in), and has its title and its commands' items whether the window came
// up normal or minimised; its item runs the command.
TEST_F(SubWindowTest, TheChildMenuHasItsTitleAndItemsAlsoForAWindowMadeMinimised) {
  for (uint8_t show : {kShowNormal, kShowMinimised}) {
    WindowSettings[0].show = show;
    QMenu* at_activation = nullptr;
    QMetaObject::Connection watch =
        QObject::connect(&area_, &QMdiArea::subWindowActivated, [&at_activation](QMdiSubWindow* active) {
          if (active && !at_activation)
            at_activation = active->findChild<QMenu*>(QStringLiteral("childMenu"));
        });
    qttest::FakeWindowServices services;
    auto* window = new CommandWindow(&area_, services);
    window->show();
    QApplication::processEvents();
    QObject::disconnect(watch);
    ASSERT_EQ(window->isMinimized(), show == kShowMinimised) << int{show};
    QMenu* menu = window->findChild<QMenu*>(QStringLiteral("childMenu"));
    ASSERT_NE(menu, nullptr) << int{show};
    EXPECT_EQ(at_activation, menu) << int{show};
    EXPECT_EQ(menu, window->ChildMenu());
    EXPECT_EQ(menu->title(), QStringLiteral("一覧(&L)")) << int{show};
    ASSERT_EQ(menu->actions().size(), 1) << int{show};
    menu->actions().front()->trigger();
    EXPECT_EQ(window->runs, 1) << int{show};
    delete window;
  }
}

}  // namespace
