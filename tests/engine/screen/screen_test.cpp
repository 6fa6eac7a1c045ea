// The character writer, the regions, the layout, the changed-cell rectangles and the block
// cursor of the console text screen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/code_pane_services.h"
#include "engine/console_output.h"
#include "engine/gui_request.h"
#include "engine/screen.h"
#include "engine/settings/settings.h"
#include "tests/engine/screen/screen_fixture.h"

namespace {

using ScreenWriterTest = ScreenTest;

// Drives the console text screen through its shared globals: a test fits the two panes, puts the
// cursor on a row, feeds bytes to the character writer and then reads back cells, cursor, region
// bounds, changed-cell rectangles or the request left for the window. Order matters, because a
// cell is stored only when its row lies in the current region, so the layout and region switch
// come before the cursor and the text. Regions, text width, attribute and cursor all live in that
// global state, which is why many loops reset them for each case. Bottom and right bounds are
// exclusive throughout.
TEST_F(ScreenWriterTest, ColourEscapeSelectsTheAttributeOfTheFollowingCells) {
  Layout(10, 10);
  SetConsoleCursor(0, 12);
  Put(std::string("ABC") + "\xFF\x03" + "X" + "\xFE" + "Y");
  EXPECT_EQ(RowText(12), "ABCXY");
  std::vector<uint8_t> attributes;
  for (uint16_t c = 0; c < 5; ++c) attributes.push_back(Cell(c, 12).attribute);
  EXPECT_EQ(attributes, (std::vector<uint8_t>{7, 7, 7, 96, 7}));
  EXPECT_EQ(CursorColumn, 5);
}

TEST_F(ScreenWriterTest, EveryColourCodeAndANonCodeAfterTheEscape) {
  Layout(10, 10);
  const struct {
    uint8_t code;
    uint8_t attribute;
    uint16_t cells;  // a colour code is not printed, any other byte is
  } cases[] = {{1, 32, 1}, {2, 48, 1}, {3, 96, 1},  {4, 112, 1}, {5, 2, 1},
               {6, 3, 1},  {7, 6, 1},  {'Z', 3, 2}, {0, 3, 2},   {8, 3, 1}};
  // The escape leaves TextAttribute at -1 as a pending mark, and the next byte settles it. Code 3
  // gives 96; a byte that is no code, such as 'Z', gives 3.
  for (const auto& k : cases) {
    SCOPED_TRACE(int{k.code});
    SetConsoleCursor(0, 15);
    TextAttribute = 7;
    ScreenPutChar(kEscapeByte);
    EXPECT_EQ(TextAttribute, -1);
    ScreenPutChar(k.code);
    ScreenPutChar('Q');
    EXPECT_EQ(TextAttribute, k.attribute);
    // The row starts at column 0, so the column counts printed cells: code 3 leaves only 'Q',
    // while 'Z' prints both 'Z' and 'Q'. Byte 8 also ends at 1, as a backspace at column 0 moves
    // nothing.
    EXPECT_EQ(CursorColumn, k.cells);
    EXPECT_EQ(Cell(CursorColumn - 1, 15).attribute, k.attribute);
  }
  // The byte after the escape that is no code is itself printed.
  SetConsoleCursor(0, 16);
  Put("\xFFZ");
  EXPECT_EQ(Cell(0, 16).character, 'Z');
  EXPECT_EQ(Cell(0, 16).attribute, 3);
}

TEST_F(ScreenWriterTest, DoubleByteCharactersAtTheEdges) {
  Layout(10, 10);
  const std::string kChar = "\x82\xA0";  // one CP932 character
  struct Case {
    const char* name;
    uint16_t text_columns;
    uint16_t column;
    std::string bytes;
    std::vector<uint8_t> cells;  // characters from `column` on
    uint16_t end_column;
  };
  // Neither half is stored when the pair does not fit: at column 79 with width 80 the cell becomes
  // a blank, yet the column still advances by two to 81. A carriage return after a lead byte drops
  // that byte, so 'A' lands in column 0 and the cursor ends at 1. In 82 82 A0 the second 82 is the
  // trail of the first, leaving A0 as a single cell.
  const Case cases[] = {
      {"pair stored", 200, 10, kChar, {0x82, 0xA0}, 12},
      {"pair in the last two columns", 200, 198, kChar, {0x82, 0xA0}, 200},
      {"lead byte in column 199", 200, 199, kChar, {' '}, 201},
      {"pair ending at the text width", 80, 79, kChar, {' ', 0}, 81},
      {"lead byte without trail byte",
       200,
       10,
       "\x82"
       "1",
       {' ', '1'},
       12},
      {"lead byte before carriage return", 200, 10, "\x82\rA", {0, 0}, 1},
      {"lead byte then a second pair", 200, 10, "\x82\x82\xA0", {0x82, 0x82, 0xA0}, 13},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    ClearScreenRow(13);
    // Row 14 is zeroed rather than cleared, since a cleared row holds blanks with attribute 7 and
    // a stray blank written there would go unnoticed.
    for (uint16_t c = 0; c < kScreenBufferColumns; ++c) ScreenBuffer[14 * 200 + c] = {0, 0};
    TextColumns = k.text_columns;
    SetConsoleCursor(k.column, 13);
    Put(k.bytes);
    for (size_t i = 0; i < k.cells.size() && k.column + i < 200; ++i) {
      // A 0 in the table stands for a cell the write leaves alone, which still holds the blank
      // from ClearScreenRow.
      uint8_t expected = k.cells[i] == 0 ? ' ' : k.cells[i];
      EXPECT_EQ(Cell(k.column + i, 13).character, expected) << "cell " << k.column + i;
    }
    EXPECT_EQ(CursorColumn, k.end_column);
    // The next row is never touched by a character cut at the edge.
    EXPECT_EQ(Cell(0, 14).character, 0);
    EXPECT_EQ(Cell(0, 14).attribute, 0);
  }
}

// A write over half of a double-byte character blanks its other half: a trail byte left alone
// would show as a character of its own (a report written with a carriage return over
// " 指定ファイル..." left the '@' of "ァ" behind).
TEST_F(ScreenWriterTest, AWriteOverHalfADoubleByteCharacterBlanksTheOtherHalf) {
  Layout(10, 10);
  struct Case {
    const char* name;
    bool japanese;
    std::string before;  // written from column 0
    uint16_t column;
    std::string write;
    std::string after;   // the row's characters
  };
  // In the first case the eight bytes after the return fill columns 0 to 7. Column 7 held the lead
  // byte 83, so its trail 40 in column 8 turns into a blank and the pair in columns 9 and 10
  // survives. The lead-class case shows that a byte's value alone does not tell its role: the 82
  // in column 1 is a trail, so writing at column 2 must leave it.
  const Case cases[] = {
      {"carriage return over a message", true, " \x8E\x77\x92\xE8\x83\x74\x83\x40\x83\x43", 0,
       "\rError   ", "Error    \x83\x43"},
      {"a byte over a lead byte", true, "\x82\xA0\x82\xA2", 2, "X", "\x82\xA0X"},
      {"a byte over a trail byte", true, "\x82\xA0\x82\xA2", 1, "X", " X\x82\xA2"},
      {"a pair across two pairs", true, "\x82\xA0\x82\xA2", 1, "\x82\xA4", " \x82\xA4"},
      {"a pair over a pair", true, "\x82\xA0\x82\xA2", 2, "\x82\xA4", "\x82\xA0\x82\xA4"},
      {"a lead-class trail byte is no lead", true, "\x82\x82\x82\xA0", 2, "X", "\x82\x82X"},
      {"plain text with trail-class letters", true, "A@B", 1, "x", "AxB"},
      {"without double-byte handling", false, "\x82\xA0\x82\xA2", 1, "X", "\x82X\x82\xA2"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    // The flag is set before the first Put because it governs both how the old text is stored and
    // whether the later write looks for a severed half.
    JapaneseMessages = k.japanese ? 1 : 0;
    ClearScreenRow(13);
    SetConsoleCursor(0, 13);
    Put(k.before);
    ASSERT_EQ(RowText(13), k.before);
    SetConsoleCursor(k.column, 13);
    Put(k.write);
    EXPECT_EQ(RowText(13), k.after);
  }
}

// The same byte in column 199 that becomes a blank with double-byte handling on is stored here as
// it is, and the column moves by one to 200 instead of 201.
TEST_F(ScreenWriterTest, WithoutJapaneseMessagesLeadBytesAreSingleCells) {
  Layout(10, 10);
  JapaneseMessages = 0;
  SetConsoleCursor(199, 13);
  Put("\x82");
  EXPECT_EQ(Cell(199, 13).character, 0x82);
  EXPECT_EQ(CursorColumn, 200);
}

TEST_F(ScreenWriterTest, OutputBeyondTheTextWidthIsNotStoredAndTheColumnKeepsCounting) {
  Layout(10, 10);
  TextColumns = 80;
  SetConsoleCursor(0, 12);
  Put(std::string(250, 'W'));
  // All 200 columns are read, so a 'W' stored past the text width of 80 would show up; the check
  // on row 13 rules out wrapping.
  EXPECT_EQ(RowText(12, 0, 200), std::string(80, 'W'));
  EXPECT_EQ(CursorColumn, 250);
  EXPECT_EQ(Cell(0, 13).character, 0);
  // A backspace beyond the screen width only moves the column.
  ScreenPutChar(8);
  EXPECT_EQ(CursorColumn, 249);
}

TEST_F(ScreenWriterTest, TabStops) {
  Layout(10, 10);
  struct Case {
    uint16_t region;
    int16_t view_mode;
    uint16_t from;
    uint16_t to;
  };
  // Stops are multiples of 8, except in the code region with view mode 1, where they are shifted
  // by 5: from 6 the next is 5 + 8 = 13, and from 13 it is 21. Mode 2, or mode 1 in the console
  // region, goes from 6 to 8.
  const Case cases[] = {
      {kRegionConsole, 0, 3, 8}, {kRegionConsole, 0, 8, 16}, {kRegionConsole, 0, 0, 8},
      {kRegionCode, 1, 6, 13},   {kRegionCode, 1, 13, 21},   {kRegionCode, 2, 6, 8},
      {kRegionConsole, 1, 6, 8},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << "region " << k.region << " from " << k.from);
    CodeViewMode = k.view_mode;
    SwitchScreenRegion(CurrentRegion, k.region);
    // The top row of the region just selected is used, because blanks written for the tab are
    // stored only inside the current region.
    uint16_t row = RegionTop;
    ClearScreenRow(row);
    SetConsoleCursor(k.from, row);
    ScreenPutChar(9);
    EXPECT_EQ(CursorColumn, k.to);
    SelectConsoleRegion();
  }
  // A column pinned at its limit cannot make the tab loop.
  SetConsoleCursor(0xFFFE, 12);
  // The column goes from 0xFFFE to 0xFFFF and stays there. That value is no multiple of 8, so
  // waiting for a tab stop alone would never end.
  ScreenPutChar(9);
  EXPECT_EQ(CursorColumn, 0xFFFF);
}

TEST_F(ScreenWriterTest, BackspaceBlanksTheCellBehindTheCursor) {
  Layout(10, 10);
  SetConsoleCursor(0, 12);
  // The literal is split because 'A' and 'B' are hex digits and would otherwise extend the \x04
  // escape.
  Put("\xFF\x04"
      "AB");
  ScreenPutChar(8);
  EXPECT_EQ(CursorColumn, 1);
  EXPECT_EQ(Cell(1, 12).character, ' ');
  // The blank takes attribute 7, not the 112 that colour code 4 had selected.
  EXPECT_EQ(Cell(1, 12).attribute, 7);
  SetConsoleCursor(0, 12);
  ScreenPutChar(8);
  EXPECT_EQ(CursorColumn, 0);
  EXPECT_EQ(Cell(0, 12).character, 'A');
}

TEST_F(ScreenWriterTest, LineFeedAtTheBottomScrollsTheRegionAndAsksTheWindow) {
  Layout(10, 5);  // console rows 10 to 14
  for (uint16_t row = 10; row < 15; ++row) {
    SetConsoleCursor(0, row);
    Put(std::string(1, static_cast<char>('a' + row - 10)));
  }
  // Starting from column 3 shows that a line feed also returns the column to 0.
  SetConsoleCursor(3, 14);
  ScreenPutChar('\n');
  EXPECT_EQ(GuiRequest, kGuiScrollRegion);
  EXPECT_EQ(GuiRequestBlock[0], 0u);  // the console pane
  EXPECT_EQ(GuiRequestBlock[1], 1u);  // window row 1 moves to row 0
  EXPECT_EQ(GuiRequestBlock[2], 0u);
  // This is the number of rows that move, one less than the region's height: 5 - 1 here.
  EXPECT_EQ(GuiRequestBlock[3], 4u);
  EXPECT_EQ(RowText(10), "b");
  EXPECT_EQ(RowText(13), "e");
  EXPECT_EQ(RowText(14), "");
  EXPECT_EQ(Cell(0, 14).character, ' ');
  EXPECT_EQ(Cell(0, 14).attribute, 7);
  EXPECT_EQ(CursorRow, 14);
  EXPECT_EQ(CursorColumn, 0);
  // Rows above the console are not part of its scroll.
  EXPECT_EQ(RowText(9), "");
}

TEST_F(ScreenWriterTest, RegionScrollDownInTheCodePane) {
  Layout(10, 10);  // code region rows 1 to 8
  SwitchScreenRegion(CurrentRegion, kRegionCode);
  for (uint16_t row = 1; row < 9; ++row) {
    SetConsoleCursor(0, row);
    Put(std::to_string(row));
  }
  // With true the text moves down: the top row is blanked, each row takes the text of the one
  // above, and the "8" of the last row is lost.
  ScrollScreenRegion(true);
  EXPECT_EQ(GuiRequestBlock[0], 1u);
  EXPECT_EQ(GuiRequestBlock[1], 0u);  // window row 0 moves to row 1
  EXPECT_EQ(GuiRequestBlock[2], 1u);
  EXPECT_EQ(GuiRequestBlock[3], 7u);
  EXPECT_EQ(RowText(1), "");
  EXPECT_EQ(RowText(2), "1");
  EXPECT_EQ(RowText(8), "7");
  EXPECT_EQ(RowText(9), "");  // the split row stays
}

TEST_F(ScreenWriterTest, CellsOutsideTheRegionAreNotStored) {
  Layout(10, 10);
  SetConsoleCursor(0, 5);  // a code-pane row, while the console region is current
  Put("XY");
  EXPECT_EQ(Cell(0, 5).character, 0);
  EXPECT_EQ(CursorColumn, 2);
}

TEST_F(ScreenWriterTest, ScreenPutStringWritesEachByte) {
  Layout(10, 10);
  SetConsoleCursor(0, 12);
  ScreenPutString("one\ttwo");
  // The tab fills columns 3 to 7 with five blanks, so "two" starts at column 8.
  EXPECT_EQ(RowText(12), "one     two");
}

using ScreenLayoutTest = ScreenTest;

TEST_F(ScreenLayoutTest, PaneHeightsAreRefittedIntoTheScreen) {
  struct Case {
    uint16_t code;
    uint16_t console;
    int kind;
    uint16_t want_code;
    uint16_t want_console;
  };
  // The fitted heights add up to 159 at most, with at least 2 code rows and 1 console row. Kind 11
  // lets the console keep its height, so 100/80 becomes 79/80; kind 12 favours the code pane and
  // gives 100/59. When the favoured pane is itself too tall it is cut just enough to leave the
  // other its minimum: 1000 console rows become 159 - 2 = 157.
  const Case cases[] = {
      {10, 10, 11, 10, 10},     {100, 80, 11, 79, 80}, {100, 80, 12, 100, 59},
      {80, 79, 12, 80, 79},     {0, 5, 12, 2, 5},      {1, 5, 11, 2, 5},
      {5, 0, 12, 5, 1},         {5, 1000, 11, 2, 157}, {1000, 5, 12, 158, 1},
      {1000, 1000, 11, 2, 157},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.code << "/" << k.console << " kind " << k.kind);
    PaneHeights[0] = k.code;
    PaneHeights[1] = k.console;
    SetScreenLayout(k.kind);
    EXPECT_EQ(PaneHeights[0], k.want_code);
    EXPECT_EQ(PaneHeights[1], k.want_console);
    EXPECT_EQ(ScreenRows, k.want_code + k.want_console);
    EXPECT_LE(ScreenRows, kMaxScreenRows);
    // The last row of the code pane is the split row, and the code region ends just before it.
    EXPECT_EQ(PaneSplitRow, k.want_code - 1);
    EXPECT_EQ(RegionTop, k.want_code);
    EXPECT_EQ(RegionBottom, ScreenRows);
    EXPECT_EQ(ScreenRegionTable[kRegionCode].bottom, PaneSplitRow);
    EXPECT_GE(CursorRow, RegionTop);
    EXPECT_LT(CursorRow, RegionBottom);
  }
}

TEST_F(ScreenLayoutTest, TinyPanesTakeOutputWithoutLeavingTheBuffer) {
  // Under the sanitizers any write outside the buffer fails this test.
  for (uint16_t code : {0, 1, 2, 3}) {
    for (uint16_t console : {0, 1, 2, 200}) {
      PaneHeights[0] = code;
      PaneHeights[1] = console;
      SetScreenLayout(11);
      for (uint16_t region : {kRegionConsole, kRegionCode, kRegionTemporary}) {
        SwitchScreenRegion(CurrentRegion, region);
        // The string goes past the 200 columns, feeds lines at the region's bottom, leaves a lead
        // byte without its trail before a line feed, and backs up over a tab, so each kind of cell
        // access runs against the smallest regions.
        Put(std::string(300, 'x') + "\n\x82\n\tA\b\b\n");
        EXPECT_LE(CursorRow, kScreenBufferRows - 1);
      }
      SelectConsoleRegion();
    }
  }
}

TEST_F(ScreenLayoutTest, TextWidthKeepsItsMarginAndTheCodeCursorStaysAboveTheSplit) {
  PaneHeights[0] = 40;
  PaneHeights[1] = 10;
  TextColumns = 150;
  ScreenRegionTable[kRegionCode].cursor_row = 30;
  // Being static, the variable can be written by a lambda that captures nothing.
  static uint16_t told;
  told = 0;
  CodePane.ClampCodeCursorRow = [](uint16_t highest) { told = highest; };
  SetScreenLayout(11);
  EXPECT_EQ(TextColumns, 150);
  EXPECT_EQ(ScreenRegionTable[kRegionCode].cursor_row, 30);
  PaneHeights[0] = 12;  // split row 11
  // The highest row allowed is two above the split row, 11 - 2 = 9, so the cursor at 30 is pulled
  // up to 9 and the code pane is told the same row. The first layout had its split at row 39 and
  // left 30 alone.
  SetScreenLayout(12);
  EXPECT_EQ(ScreenRegionTable[kRegionCode].cursor_row, 9);
  EXPECT_EQ(told, 9);
}

TEST_F(ScreenLayoutTest, WhileTheTwinCodeWindowComesForwardTheConsoleCursorKeepsItsDistance) {
  Layout(10, 20);           // console rows 10 to 29
  SetConsoleCursor(4, 27);  // two rows above the bottom row
  // This pending request is what makes the layout keep the distance to the bottom row: 29 - 27 = 2
  // before, so 39 - 2 = 37 after.
  GuiRequest = kGuiCodeWindowForward;
  PaneHeights[0] = 20;
  SetScreenLayout(12);  // console rows 20 to 39
  EXPECT_EQ(CursorRow, 37);
  EXPECT_EQ(CursorColumn, 4);
  GuiRequest = 0;
  PaneHeights[1] = 5;
  SetScreenLayout(11);  // console rows 20 to 24: the cursor is kept inside
  EXPECT_EQ(CursorRow, 24);
}

TEST_F(ScreenLayoutTest, StartUpLayout) {
  StartScreenLayout(0);
  EXPECT_EQ(ScreenRows, 20);
  EXPECT_EQ(TextColumns, ScreenColumns);
  EXPECT_EQ(RegionTop, 0);
  EXPECT_EQ(RegionBottom, 20);
  StartConsoleLayout();
  // The console starts at 200 / 13, cut to 15, and its cursor waits on the last screen row.
  EXPECT_EQ(RegionTop, 15);  // 20 * 10 / 13
  EXPECT_EQ(PaneSplitRow, 14);
  EXPECT_EQ(CursorRow, 19);
  EXPECT_EQ(CursorColumn, 0);
  // Row 21 lies below the 20 screen rows, so the blanking at start-up reaches past the part in
  // view.
  EXPECT_EQ(Cell(0, 21).character, ' ');
  EXPECT_EQ(Cell(0, 21).attribute, 7);
}

using ScreenRegionTest = ScreenTest;

TEST_F(ScreenRegionTest, EachRegionKeepsItsOwnCursor) {
  Layout(10, 10);
  SetConsoleCursor(5, 15);
  SwitchScreenRegion(kRegionConsole, kRegionCode);
  EXPECT_EQ(CurrentRegion, kRegionCode);
  EXPECT_EQ(RegionTop, 1);
  EXPECT_EQ(RegionBottom, 9);
  SetConsoleCursor(2, 3);
  // The offset counts bytes: a cell takes 2 and a row of 200 cells takes 400, so column 2 of row 3
  // is at 1204.
  EXPECT_EQ(CursorCellOffset, 3u * 400 + 2 * 2);
  SelectConsoleRegion();
  EXPECT_EQ(CursorColumn, 5);
  EXPECT_EQ(CursorRow, 15);
  EXPECT_EQ(CursorCellOffset, 15u * 400 + 5 * 2);
  EXPECT_EQ(ScreenRegionTable[kRegionCode].cursor_row, 3);
  SwitchScreenRegion(kRegionConsole, 9);  // no such region
  EXPECT_EQ(CurrentRegion, kRegionConsole);
}

TEST_F(ScreenRegionTest, ScreenContextsNestThreeDeepAndADeeperPushCorruptsNothing) {
  Layout(10, 10);
  TextColumns = 80;
  TextAttribute = 7;
  // A second argument of 0 saves the current context and enters the temporary region, which spans
  // the whole buffer at full width; 1 restores the last saved one and ignores the attribute
  // passed.
  PushScreenContext(3, 0);
  EXPECT_EQ(CurrentRegion, kRegionTemporary);
  EXPECT_EQ(TextColumns, 200);
  EXPECT_EQ(TextAttribute, 3);
  EXPECT_EQ(RegionTop, 0);
  EXPECT_EQ(RegionBottom, 160);
  // With the push above this makes four, one more than the stack holds. The last one is counted
  // but not saved, so four pops lead back through 48, 96 and 3 to 7, and 112 never returns.
  for (int16_t a : {96, 112, 48}) PushScreenContext(a, 0);
  EXPECT_EQ(TextAttribute, 48);
  PushScreenContext(0, 1);  // the fourth pop keeps the third push's context
  EXPECT_EQ(TextAttribute, 48);
  PushScreenContext(0, 1);
  EXPECT_EQ(TextAttribute, 96);
  PushScreenContext(0, 1);
  EXPECT_EQ(TextAttribute, 3);
  PushScreenContext(0, 1);
  EXPECT_EQ(TextAttribute, 7);
  EXPECT_EQ(TextColumns, 80);
  EXPECT_EQ(CurrentRegion, kRegionConsole);
  PushScreenContext(0, 1);  // empty stack
  EXPECT_EQ(TextAttribute, 7);
  EXPECT_EQ(CurrentRegion, kRegionConsole);
}

using ScreenCellTest = ScreenTest;

TEST_F(ScreenCellTest, DirtyRectanglesFollowThePaneOfEachRow) {
  Layout(10, 10);  // split row 9
  // Index 1 is the code pane and index 0 the console. Rows 5 to 14 are divided at the split row:
  // rows 5 to 8 go to the code pane, while row 9 itself counts with the console.
  InvalidateScreenRect(2, 5, 10, 15);
  EXPECT_EQ(PaneDirtyRects.lefts[1], 2);
  EXPECT_EQ(PaneDirtyRects.rights[1], 10);
  EXPECT_EQ(PaneDirtyRects.tops[1], 5);
  EXPECT_EQ(PaneDirtyRects.bottoms[1], 9);
  EXPECT_EQ(PaneDirtyRects.lefts[0], 2);
  EXPECT_EQ(PaneDirtyRects.tops[0], 9);
  EXPECT_EQ(PaneDirtyRects.bottoms[0], 15);
  // A single cell widens the existing rectangle to enclose both, so the right edge becomes 40 + 1
  // while the left edge stays at 2.
  MarkCellDirty(40, 18);
  EXPECT_EQ(PaneDirtyRects.rights[0], 41);
  EXPECT_EQ(PaneDirtyRects.bottoms[0], 19);
  EXPECT_EQ(PaneDirtyRects.lefts[0], 2);
  // Cells that do not exist change nothing.
  PaneDirtyRectsType before = PaneDirtyRects;
  MarkCellDirty(200, 12);
  MarkCellDirty(3, 160);
  InvalidateScreenRect(250, 0, 300, 5);
  EXPECT_EQ(PaneDirtyRects.rights[0], before.rights[0]);
  EXPECT_EQ(PaneDirtyRects.rights[1], before.rights[1]);
  EXPECT_EQ(PaneDirtyRects.bottoms[0], before.bottoms[0]);
  // A rectangle that runs past the screen is cut to it.
  PaneDirtyRects = {};
  // The rectangle starts below the split row, so the code pane's entry must stay empty.
  InvalidateScreenRect(190, 150, 400, 400);
  EXPECT_EQ(PaneDirtyRects.rights[0], 200);
  EXPECT_EQ(PaneDirtyRects.bottoms[0], 160);
  EXPECT_EQ(PaneDirtyRects.bottoms[1], 0);
}

TEST_F(ScreenCellTest, WrittenCellsAreMarkedChanged) {
  Layout(10, 10);
  SetConsoleCursor(4, 12);
  Put("hi");
  EXPECT_EQ(PaneDirtyRects.lefts[0], 4);
  EXPECT_EQ(PaneDirtyRects.rights[0], 6);
  EXPECT_EQ(PaneDirtyRects.tops[0], 12);
  EXPECT_EQ(PaneDirtyRects.bottoms[0], 13);
  EXPECT_EQ(PaneDirtyRects.bottoms[1], 0);
}

TEST_F(ScreenCellTest, ClearToEndOfLine) {
  Layout(10, 10);
  TextColumns = 80;
  SetConsoleCursor(0, 12);
  Put("\xFF\x03" + std::string(80, 'x'));
  PaneDirtyRects = {};
  // The row was written in attribute 96, so the 7 at column 79 proves the attributes are reset
  // too. Clearing runs to the screen width of 200, not to the text width of 80.
  ClearToEndOfLine(10, 12);
  EXPECT_EQ(RowText(12, 0, 200), std::string(10, 'x'));
  EXPECT_EQ(Cell(79, 12).attribute, 7);
  EXPECT_EQ(PaneDirtyRects.lefts[0], 10);
  EXPECT_EQ(PaneDirtyRects.rights[0], 200);
  // Nothing while output is captured, or from beyond the screen width.
  char line[200];
  LineCapture = {line, 0};
  ClearToEndOfLine(0, 12);
  // Capture is switched off before the next call, which would otherwise be stopped by the capture
  // and not by its column. The pointer must not outlive the local buffer either.
  LineCapture = {nullptr, 0};
  ClearToEndOfLine(200, 12);
  EXPECT_EQ(RowText(12), std::string(10, 'x'));
}

TEST_F(ScreenCellTest, AttributeAccessOutsideTheBufferIsHarmless) {
  SetScreenAttributeAt(3, 4, 0x60);
  EXPECT_EQ(ScreenAttributeAt(3, 4), 0x60);
  // Column and row need separate checks: in a flat buffer of 200 columns, cell (200, 4) would be
  // cell (0, 5).
  SetScreenAttributeAt(200, 4, 1);
  SetScreenAttributeAt(3, 160, 1);
  EXPECT_EQ(ScreenAttributeAt(200, 4), 0);
  EXPECT_EQ(ScreenAttributeAt(3, 160), 0);
}

TEST_F(ScreenCellTest, BlockCursorShiftsOneCellAtATime) {
  Layout(10, 10);
  SetConsoleCursor(0, 12);
  Put("ab\x82\xA0"
      "\xFF\x03"
      "c");
  // The cursor is drawn by swapping the attribute's nibbles, 0x07 to 0x70. Moving it first
  // restores the cell it leaves.
  ShowCellCursor(0, 12);
  EXPECT_EQ(Cell(0, 12).attribute, 0x70);
  ShowCellCursor(2, 12);  // a double-byte character: both cells
  EXPECT_EQ(Cell(0, 12).attribute, 0x07);
  EXPECT_EQ(Cell(2, 12).attribute, 0x70);
  EXPECT_EQ(Cell(3, 12).attribute, 0x70);
  EXPECT_EQ(Cell(1, 12).attribute, 0x07);
  HideCellCursor();
  EXPECT_EQ(Cell(2, 12).attribute, 0x07);
  EXPECT_EQ(Cell(3, 12).attribute, 0x07);
  // A second hide must do nothing; swapping again would turn the cell back to 0x70.
  HideCellCursor();
  EXPECT_EQ(Cell(2, 12).attribute, 0x07);

  // A cell with a high nibble (here 96) is shown as it is and keeps its attribute.
  ShowCellCursor(4, 12);
  EXPECT_EQ(Cell(4, 12).attribute, 96);
  HideCellCursor();
  EXPECT_EQ(Cell(4, 12).attribute, 96);

  // A cell rewritten while the cursor stood on it keeps what was written.
  ShowCellCursor(1, 12);
  SetScreenAttributeAt(1, 12, 3);
  // The old attribute is put back only if the cell still holds what the cursor drew, so the 3
  // written in between survives.
  HideCellCursor();
  EXPECT_EQ(Cell(1, 12).attribute, 3);
  // The cursor is already hidden here, so the rectangle holds just the two cells of the
  // double-byte character, columns 2 and 3.
  PaneDirtyRects = {};
  ShowCellCursor(2, 12);
  EXPECT_EQ(PaneDirtyRects.lefts[0], 2);
  EXPECT_EQ(PaneDirtyRects.rights[0], 4);
  HideCellCursor();
  ShowCellCursor(500, 12);  // no such cell
  HideCellCursor();
}

}  // namespace
