// The scroll-back ring: what it keeps, what it drops, and the console's paging through it.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/gui_request.h"
#include "engine/screen.h"
#include "engine/scrollback.h"
#include "engine/settings/settings.h"
#include "tests/engine/screen/screen_fixture.h"

namespace {

std::string RingLine(uint32_t line) {
  char text[kScrollBackRingSize + 1];
  int32_t length = ScrollBackLineText(line, text, sizeof text);
  return length < 0 ? "<none>" : std::string(text, static_cast<size_t>(length));
}

std::string Numbered(const char* prefix, int n) {
  char text[32];
  std::snprintf(text, sizeof text, "%s%02d", prefix, n);
  return text;
}

class ScrollBackTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    Layout(10, 10);  // console rows 10 to 19: a page of 9 lines above the prompt row
    SetConsoleCursor(0, 19);
  }
  void TearDown() override {
    ContinueLastListing = nullptr;
    ScreenTest::TearDown();
  }

  // Lines L00 .. L<count-1>, then the prompt.
  static void WriteLines(int count) {
    for (int i = 0; i < count; ++i) Console(Numbered("L", i) + "\n");
    Console(">");
  }
  static std::vector<std::string> ConsoleRows() {
    std::vector<std::string> rows;
    for (uint16_t row = 10; row < 20; ++row) rows.push_back(RowText(row));
    return rows;
  }
  // The rows expected with lines [first, first + 9) above the prompt row.
  static std::vector<std::string> Page(int first, const std::string& bottom = ">") {
    std::vector<std::string> rows;
    for (int i = first; i < first + 9; ++i) rows.push_back(i < 0 ? "" : Numbered("L", i));
    rows.push_back(bottom);
    return rows;
  }
};

TEST_F(ScrollBackTest, AFullRingDropsItsOldestLines) {
  for (int i = 0; i < 2000; ++i) {
    char line[16];
    std::snprintf(line, sizeof line, "LINE %04d\n", i);
    Console(line);
  }
  // 10-byte lines: the ring keeps the newest 1638 whole lines (16380 of its 16383 bytes).
  EXPECT_EQ(ScrollBackRing.line_count, 1638u);
  EXPECT_EQ(RingLine(0), "LINE 0362");
  EXPECT_EQ(RingLine(1637), "LINE 1999");
  EXPECT_EQ(RingLine(1638), "");
  EXPECT_EQ(RingLine(1639), "<none>");
  EXPECT_EQ(ScrollBackRing.view_line, ScrollBackRing.line_count);
}

// While the console is scrolled back, output without a line feed (a prompt, a progress line)
// can make the full ring drop its oldest lines. The page keeps showing the same text, and the
// next line moves go on from there.
TEST_F(ScrollBackTest, DroppingTheOldestLinesKeepsThePagedViewOnItsText) {
  auto line = [](int n) {
    char text[16];
    std::snprintf(text, sizeof text, "LINE %04d", n);
    return std::string(text);
  };
  // Rows 10 to 18 with the lines from `first` on.
  auto page = [&](int first) {
    std::vector<std::string> rows;
    for (int i = first; i < first + 9; ++i) rows.push_back(line(i));
    return rows;
  };
  auto page_rows = [] {
    std::vector<std::string> rows = ConsoleRows();
    rows.pop_back();  // the prompt row
    return rows;
  };
  for (int i = 0; i < 2000; ++i) Console(line(i) + "\n");
  ASSERT_EQ(ScrollBackRing.line_count, 1638u);  // LINE 0362 to LINE 1999
  ASSERT_TRUE(ScrollBackPageUp());
  ASSERT_EQ(page_rows(), page(1982));
  Console(std::string(50, 'x'));  // no line feed: the ring drops its five oldest lines
  ASSERT_EQ(ScrollBackRing.line_count, 1633u);
  ASSERT_EQ(RingLine(0), line(367));
  ASSERT_EQ(ScrollBackView, 1);
  EXPECT_EQ(page_rows(), page(1982));
  std::string at_view;  // the ring's view pointer: the first line shown
  for (uint32_t i = 0; i < 9; ++i)
    at_view +=
        static_cast<char>(ScrollBackRing.base[(ScrollBackRing.view + i) % kScrollBackRingSize]);
  EXPECT_EQ(at_view, line(1982));
  EXPECT_TRUE(ScrollBackLineUp());
  EXPECT_EQ(page_rows(), page(1981));
  EXPECT_TRUE(ScrollBackPageDown());
  EXPECT_EQ(page_rows(), page(1990));
}

TEST_F(ScrollBackTest, ACarriageReturnFloodFillsTheRingWithoutEndlessSearching) {
  for (int i = 0; i < 25000; ++i) Console("ABC\r");
  EXPECT_EQ(ScrollBackRing.line_count, 0u);
  EXPECT_EQ(RingLine(0).size(), kScrollBackRingSize - 1);
  EXPECT_EQ(RowText(19), "ABC");
  Console("\nok\n");
  EXPECT_EQ(RingLine(ScrollBackRing.line_count - 1), "ok");
}

TEST_F(ScrollBackTest, TextBeyondTheScreenWidthStaysOutOfTheRing) {
  Console(std::string(300, 'x'));
  EXPECT_EQ(RingLine(ScrollBackRing.line_count), std::string(199, 'x'));
}

TEST_F(ScrollBackTest, BackspaceTakesBytesBackAcrossALineEnd) {
  Console("AB\nC");
  ScrollBackPutChar(8);
  EXPECT_EQ(ScrollBackRing.line_count, 1u);
  ScrollBackPutChar(8);
  EXPECT_EQ(ScrollBackRing.line_count, 0u);
  EXPECT_EQ(RingLine(0), "AB");
  ScrollBackPutChar(8);
  ScrollBackPutChar(8);
  ScrollBackPutChar(8);  // nothing left to take back
  EXPECT_EQ(RingLine(0), "");
  Console("Z\n");
  EXPECT_EQ(RingLine(0), "Z");
}

TEST_F(ScrollBackTest, TheEditorsEchoIsTakenBackToTheMark) {
  Console("a\n>");
  uint32_t mark = ScrollBackMark();
  Console("typed text");
  ScrollBackRewind(mark);
  EXPECT_EQ(RingLine(1), ">");
  // A mark whose bytes the ring has dropped since rewinds nothing.
  mark = ScrollBackMark();
  for (int i = 0; i < 2000; ++i) Console("0123456789\n");
  uint32_t lines = ScrollBackRing.line_count;
  ScrollBackRewind(mark);
  EXPECT_EQ(ScrollBackRing.line_count, lines);
}

TEST_F(ScrollBackTest, PagingUpAndDownThroughTheRing) {
  WriteLines(30);
  EXPECT_EQ(ConsoleRows(), Page(21));
  struct Step {
    bool (*move)();
    bool moved;
    int first;  // first line of the page shown, -1 for the live console
    uint16_t scrolled_back;
  };
  const Step steps[] = {
      {ScrollBackPageUp, true, 12, 1},   {ScrollBackPageUp, true, 3, 1},
      {ScrollBackPageUp, true, 0, 1},    {ScrollBackPageUp, false, 0, 1},
      {ScrollBackPageDown, true, 9, 1},  {ScrollBackPageDown, true, 18, 1},
      {ScrollBackPageDown, true, 21, 0}, {ScrollBackPageDown, false, 21, 0},
      {ScrollBackToTop, true, 0, 1},     {ScrollBackToEnd, true, 21, 0},
  };
  int n = 0;
  for (const Step& step : steps) {
    SCOPED_TRACE(n++);
    EXPECT_EQ(step.move(), step.moved);
    EXPECT_EQ(ConsoleRows(), Page(step.first));
    EXPECT_EQ(ScrollBackView, step.scrolled_back);
  }
  EXPECT_EQ(CursorRow, 19);
}

TEST_F(ScrollBackTest, LineMovesScrollTheConsoleByOneRow) {
  WriteLines(30);
  ScrollFeedback = 0x8000;
  EXPECT_TRUE(ScrollBackLineUp());
  EXPECT_EQ(ConsoleRows(), Page(20));
  EXPECT_EQ(ScrollFeedback & 1, 1);
  EXPECT_EQ(ScrollBackView, 1);
  ScrollFeedback = 0;
  EXPECT_TRUE(ScrollBackLineDown());
  EXPECT_EQ(ConsoleRows(), Page(21));
  EXPECT_EQ(ScrollFeedback, 1);
  EXPECT_EQ(ScrollBackView, 0);
  // At the top nothing moves.
  ScrollBackToTop();
  ScrollFeedback = 0;
  EXPECT_FALSE(ScrollBackLineUp());
  EXPECT_EQ(ScrollFeedback, 0);
  EXPECT_EQ(ConsoleRows(), Page(0));
  // At the end without a listing to continue neither.
  ScrollBackToEnd();
  EXPECT_FALSE(ScrollBackLineDown());
  EXPECT_EQ(ConsoleRows(), Page(21));
}

TEST_F(ScrollBackTest, LineDownAtTheEndContinuesTheLastListing) {
  WriteLines(30);
  ContinueLastListing = [] {
    Console("L30");
    return true;
  };
  ScrollFeedback = 0;
  EXPECT_TRUE(ScrollBackLineDown());
  EXPECT_EQ(ConsoleRows(), Page(22));
  EXPECT_EQ(ScrollFeedback, 1);
  EXPECT_EQ(ScrollBackRing.line_count, 31u);
  EXPECT_EQ(RingLine(30), "L30");
  EXPECT_EQ(RingLine(31), ">");
  EXPECT_EQ(CursorColumn, 1);
  EXPECT_EQ(CursorRow, 19);
}

TEST_F(ScrollBackTest, ThumbPositionAndTheReportedScrollPosition) {
  WriteLines(30);
  EXPECT_TRUE(ScrollBackPageUp());  // view line 21 of 30 with 10 console rows
  EXPECT_EQ(GuiRequest, kGuiScrollPosition);
  EXPECT_EQ(GuiRequestBlock[0], 1u);
  EXPECT_EQ(GuiRequestBlock[1], 550u);  // (21 - 10) * 1000 / (30 - 10)
  EXPECT_TRUE(ScrollBackToThumb(500));
  EXPECT_EQ(ConsoleRows(), Page(6));
  EXPECT_TRUE(ScrollBackToThumb(0));  // at least a page above the prompt
  EXPECT_EQ(ConsoleRows(), Page(0));
  EXPECT_EQ(GuiRequestBlock[1], 0u);
  EXPECT_TRUE(ScrollBackToThumb(1000));
  EXPECT_EQ(ConsoleRows(), Page(21));
  EXPECT_EQ(GuiRequestBlock[1], 1000u);
  // Standing at the end, further line feeds report nothing more.
  GuiRequest = 0;
  ScrollBackPutChar('\n');
  EXPECT_EQ(GuiRequest, 0);
}

TEST_F(ScrollBackTest, ASmallRingReportsPositionZero) {
  Console("one\ntwo\n");
  EXPECT_EQ(GuiRequest, kGuiScrollPosition);
  EXPECT_EQ(GuiRequestBlock[1], 0u);
  EXPECT_EQ(ConsoleAtEnd, 0);
  EXPECT_FALSE(ScrollBackPageUp());
}

TEST_F(ScrollBackTest, NewOutputWhileScrolledBackShowsTheEndAgain) {
  WriteLines(30);
  ScrollBackPageUp();
  Console("\nnew");
  std::vector<std::string> want = Page(22, ">");
  want.back() = "new";
  want[8] = ">";
  EXPECT_EQ(ConsoleRows(), want);
  EXPECT_EQ(ScrollBackView, 0);
}

TEST_F(ScrollBackTest, RedrawnLinesLookAsTheyWereWritten) {
  Console(std::string("col ") + "\xFF\x03" + "X" + "\xFE" + "y\n");
  Console("AAAA\rBB\n");
  Console("a\tb\n");
  WriteLines(10);
  ScrollBackToTop();
  EXPECT_EQ(RowText(10), "col Xy");
  EXPECT_EQ(Cell(4, 10).attribute, 96);
  EXPECT_EQ(Cell(5, 10).attribute, 7);
  EXPECT_EQ(RowText(11), "BBAA");
  EXPECT_EQ(RowText(12), "a       b");
  EXPECT_EQ(TextAttribute, 7);
}

TEST_F(ScrollBackTest, CopyingThePageLeavesTheEscapesOut) {
  Console(std::string("col ") + "\xFF\x03" + "X" + "\xFE" + "y\n");
  WriteLines(2);
  char text[2048];
  size_t length = CopyScrollBackPage(text, sizeof text);
  EXPECT_EQ(std::string(text), "col Xy\r\nL00\r\nL01\r\n>\r\n");
  EXPECT_EQ(length, std::string(text).size());
  // At most 1023 bytes.
  WriteLines(120);
  for (int i = 0; i < 9; ++i) Console(std::string(150, 'w') + "\n");
  length = CopyScrollBackPage(text, sizeof text);
  EXPECT_EQ(length, kScrollBackCopyLimit);
  char small[8];
  EXPECT_EQ(CopyScrollBackPage(small, sizeof small), 7u);
}

}  // namespace
