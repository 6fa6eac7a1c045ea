// The code pane's rows as golden text on the board: the label, source and instruction rows of
// the disassembly, the PC and breakpoint attributes in both views, the first line shown for a
// PC line, the row above found by decoding over instructions of every length, the jump
// history, and the view each file keeps.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/code_pane_services.h"
#include "engine/coroutine.h"
#include "engine/gui_request.h"
#include "engine/messages.h"
#include "engine/screen.h"
#include "engine/settings/settings.h"
#include "engine/shell/window_commands.h"
#include "symbols/codepane/code_pane.h"
#include "symbols/storage/modules_lines.h"
#include "symbols/storage/symbol_database.h"
#include "target/breakpoints/breakpoints.h"
#include "target/disasm/disasm_listing.h"
#include "tests/symbols/codepane/code_pane_fixture.h"

namespace panetest {
namespace {

using Rows = std::vector<std::string>;

constexpr uint8_t kPc = 0x60;
constexpr uint8_t kBreakpoint = 15;
constexpr uint8_t kHighlight = 3;
constexpr uint8_t kCursor = 48;

TEST_F(CodePaneTest, DisassemblyAtMainShowsLabelSourceAndInstructionRows) {
  LoadProgram();
  SetPc(kMain);
  Run("BP 100002");
  EXPECT_EQ(Run("U 100000"), "U 100000\n>");
  const Rows expected = {
      "_main:",
      "MAIN.C:0010:int main(void) {",
      "00100000 5A44        ADD     4,r11",
      "00100002 1E40001F    MOVHI   1F,r0,r3",
      "MAIN.C:0011:  a.b[2]->c = f(x+1);",
      "00100006 062A0B98..  MOV     100B98,r10",
      "0010000C 0781FFFB..  PREPARE FFF,0,12345678",
      "MAIN.C:0012:  return 0;",
      "00100014 0000        NOP",
      "00100016 0000        NOP",
      "00100018 0000        NOP",
      "0010001A 0000        NOP",
      "0010001C 0000        NOP",
  };
  EXPECT_EQ(PaneRows(), expected);
  EXPECT_EQ(CodeViewMode, kCodeViewDisassembly);
  // The marks of the rows and the entries the next fill starts from.
  EXPECT_EQ(CodeRowMarks[1], kRowLabel);
  EXPECT_EQ(CodeRowMarks[2], kRowSource);
  EXPECT_EQ(CodeRowMarks[3], kRowInstruction);
  EXPECT_EQ(CodeRowEntries[3], kMain);
  EXPECT_EQ(CodeRowEntries[4], kMovhi);
  EXPECT_EQ(CodeViewAddress, 0x10001Eu);
  // The PC line is inverted over the whole width, the breakpoint line in attribute 15, the
  // source row highlighted, the other instruction rows normal.
  EXPECT_TRUE(RowAttribute(3, kPc));
  EXPECT_TRUE(RowAttribute(4, kBreakpoint));
  EXPECT_EQ(Attribute(0, 2), kHighlight);
  EXPECT_EQ(Attribute(20, 2), kHighlight);
  EXPECT_TRUE(RowAttribute(6, 7));
  // The pane follows the PC: a step to the next instruction moves the highlight.
  SetPc(kMovhi);
  ASSERT_EQ(RunLineRequest("", 7), 0);
  EXPECT_EQ(PaneRows(), expected);
  EXPECT_TRUE(RowAttribute(4, kPc));
  EXPECT_TRUE(RowAttribute(3, 7));
}

TEST_F(CodePaneTest, UWithoutAnAddressPagesOnWhereTheLastFillEnded) {
  LoadProgram();
  Run("U 100000");
  const uint32_t next = CodeViewAddress;
  Run("U");
  EXPECT_EQ(CodeRowEntries[PaneFirstRow()], next);
  EXPECT_EQ(Row(PaneFirstRow()), "0010001E 0000        NOP");
  // A fill that ends on a source row begins the next one with that row.
  Run("U 10000C");
  EXPECT_EQ(Row(PaneFirstRow() + 1), "MAIN.C:0012:  return 0;");
}

TEST_F(CodePaneTest, SourceViewMarksThePcAndBreakpointLinesAndTheCursor) {
  LoadProgram();
  SetPc(kMov);
  Run("BP 100000");
  Run("V main.c:1");
  EXPECT_EQ(CodeViewMode, kCodeViewSource);
  EXPECT_EQ(SourceModeActive, 2);
  EXPECT_EQ(Row(1), "0001|/* line 1 */");
  EXPECT_EQ(Row(10), "0010|int main(void) {");
  EXPECT_EQ(Row(11), "0011|  a.b[2]->c = f(x+1);");
  // Line 10 has the breakpoint: attribute 15 except its five number cells.
  for (int c = 0; c < 5; ++c) EXPECT_EQ(Attribute(c, 10), kHighlight) << c;
  EXPECT_EQ(Attribute(5, 10), kBreakpoint);
  EXPECT_EQ(Attribute(40, 10), kBreakpoint);
  // Line 11 holds the PC.
  EXPECT_TRUE(RowAttribute(11, kPc));
  // With the cursor in the pane its line's four number cells show 48.
  IntoCodePane();
  ASSERT_EQ(CodeCursorMode, 1u);
  const uint16_t cursor = CodePaneView.cursor_row;
  for (int c = 0; c < 4; ++c) EXPECT_EQ(Attribute(c, cursor), kCursor) << c;
  EXPECT_EQ(Attribute(4, cursor), kHighlight);
  Key(kKeyDown);
  EXPECT_EQ(CodePaneView.cursor_row, cursor + 1);
  EXPECT_EQ(Attribute(0, cursor), kHighlight);
  EXPECT_EQ(Attribute(0, cursor + 1), kCursor);
}

TEST_F(CodePaneTest, ThePcLineStandsAThirdDownAPaneOfThirtyRows) {
  LoadProgram();
  SetPaneRows(30);
  ASSERT_EQ(PaneLastRow() - PaneFirstRow() + 1, 30);
  Run("V main.c:1");
  SetPc(kLine40);
  ASSERT_EQ(RunLineRequest("", 7), 0);
  EXPECT_EQ(CodeRowEntries[PaneFirstRow()], 30u);
  EXPECT_EQ(Row(PaneFirstRow()), "0030|/* line 30 */");
  EXPECT_EQ(Row(PaneFirstRow() + 10), "0040|/* line 40 */");
  EXPECT_TRUE(RowAttribute(PaneFirstRow() + 10, kPc));
  // A PC line far above: the view starts a third of the pane above it again (at line 2).
  SetPc(kNop);
  ASSERT_EQ(RunLineRequest("", 7), 0);
  EXPECT_EQ(CodeRowEntries[PaneFirstRow()], 2u);
  EXPECT_TRUE(RowAttribute(PaneFirstRow() + 10, kPc));
  // A PC line on show only moves the highlight.
  SetPc(kMain);
  ASSERT_EQ(RunLineRequest("", 7), 0);
  EXPECT_EQ(CodeRowEntries[PaneFirstRow()], 2u);
  EXPECT_TRUE(RowAttribute(PaneFirstRow() + 8, kPc));
  EXPECT_FALSE(RowAttribute(PaneFirstRow() + 10, kPc));
}

TEST_F(CodePaneTest, LineUpFindsTheRowAboveByDecodingOverEveryLength) {
  LoadProgram();
  Run("U 100014");
  // The first row is line 12's source row; each line up shows the row above it.
  EXPECT_EQ(Row(1), "MAIN.C:0012:  return 0;");
  const Rows above = {
      "0010000C 0781FFFB..  PREPARE FFF,0,12345678",  // over the 8 bytes of PREPARE
      "00100006 062A0B98..  MOV     100B98,r10",      // 6 bytes
      "MAIN.C:0011:  a.b[2]->c = f(x+1);",            // the source row at the same address
      "00100002 1E40001F    MOVHI   1F,r0,r3",        // 4 bytes
      "00100000 5A44        ADD     4,r11",           // 2 bytes
      "MAIN.C:0010:int main(void) {",
      "_main:",
  };
  for (const std::string& row : above) {
    WindowCommand(kWindowLineUp);
    EXPECT_EQ(Row(1), row);
    EXPECT_EQ(Row(2).empty(), false);
  }
  // The rows below follow as a fill from there shows them.
  EXPECT_EQ(Row(2), "MAIN.C:0010:int main(void) {");
  EXPECT_EQ(Row(3), "00100000 5A44        ADD     4,r11");
}

TEST_F(CodePaneTest, LineUpFromAnInstructionThatStartsALineShowsItsSourceRowFirst) {
  LoadProgram();
  Run("U 100006");
  EXPECT_EQ(Row(1), "MAIN.C:0011:  a.b[2]->c = f(x+1);");
  WindowCommand(kWindowLineDown);
  EXPECT_EQ(Row(1), "00100006 062A0B98..  MOV     100B98,r10");
  WindowCommand(kWindowLineUp);
  EXPECT_EQ(Row(1), "MAIN.C:0011:  a.b[2]->c = f(x+1);");
  WindowCommand(kWindowLineUp);
  EXPECT_EQ(Row(1), "00100002 1E40001F    MOVHI   1F,r0,r3");
}

TEST_F(CodePaneTest, AfterThirtyThreeJumpsTheNewestThirtyTwoCanBeSteppedThrough) {
  LoadProgram();
  Run("U 100000");
  // Each stop far from the last one fills the pane anew and is one position of the history.
  for (uint32_t i = 0; i < 33; ++i) {
    SetPc(kMain + 0x40 * i);
    PokeHalves(engine_, kMain + 0x40 * i, {0x0000});
    ASSERT_EQ(RunLineRequest("", 7), 0);
    ASSERT_EQ(CodeRowEntries[PaneFirstRow()], kMain + 0x40 * i);
  }
  const int beeps = host().beeps();
  int steps = 0;
  // Shift+PgDn steps back (older) until the end of the history beeps.
  while (host().beeps() == beeps && steps < 40) {
    Key(kKeyPageDown, kShiftBit);
    if (host().beeps() == beeps) ++steps;
  }
  EXPECT_EQ(steps, 31);
  // The oldest position left is the second stop; the first one is gone.
  EXPECT_EQ(CodeRowEntries[PaneFirstRow()], kMain + 0x40);
  // A step back from an older position marks the row of its PC as a jump target.
  Key(kKeyPageUp, kShiftBit);
  EXPECT_EQ(CodeRowEntries[PaneFirstRow()], kMain + 0x80);
  const uint16_t jump_row = CodePaneView.jump_row;
  ASSERT_NE(jump_row, 0);
  EXPECT_TRUE(RowAttribute(jump_row, 0x20));
}

TEST_F(CodePaneTest, EachFileKeepsItsViewAcrossTheSwitchBetweenViews) {
  LoadProgram();
  engine_.directory().WriteFile("other.c", "int other;\n");
  ASSERT_EQ(BeginModule("other.c", nullptr), 0);
  ASSERT_EQ(AddLineRecord(1, 0x100080), 0);
  EndModule();
  ASSERT_EQ(FinishModules(), 0);
  Run("V main.c:20");
  EXPECT_EQ(Row(1), "0020|/* line 20 */");
  Run("V other.c:1");
  EXPECT_EQ(Row(1), "0001|int other;");
  // The next source file (Shift+Home) is main.c again, shown where it was left.
  Key(kKeyHome, kShiftBit);
  EXPECT_EQ(std::string(CurrentSourceFileName), "MAIN.C");
  EXPECT_EQ(Row(1), "0020|/* line 20 */");
  // So after a trip to the disassembly the view key (F3) comes back to it.
  Run("U 100000");
  EXPECT_EQ(CodeViewMode, kCodeViewDisassembly);
  Key(kKeyF1 + 2);
  EXPECT_EQ(CodeViewMode, kCodeViewSource);
  EXPECT_EQ(Row(1), "0020|/* line 20 */");
  // The saved view of a code window brings the other window's pane back.
  CodeViewState state{};
  SaveRestoreCodeView(&state, false);
  EXPECT_EQ(state.saved, 1u);
  EXPECT_EQ(state.view_mode, static_cast<uint32_t>(kCodeViewSource));
  EXPECT_EQ(std::string(state.file_name), "MAIN.C");
  Run("U 100040");
  SaveRestoreCodeView(&state, true);
  ASSERT_EQ(RunLineRequest("", 11), 0);
  EXPECT_EQ(CodeViewMode, kCodeViewSource);
  EXPECT_EQ(Row(1), "0020|/* line 20 */");
}

TEST_F(CodePaneTest, ASavedDisassemblyViewComesBackAtItsFullAddress) {
  LoadProgram();
  Run("U 100014");
  CodeViewState state{};
  SaveRestoreCodeView(&state, false);
  Run("U 400000");
  SaveRestoreCodeView(&state, true);
  ASSERT_EQ(RunLineRequest("", 11), 0);
  EXPECT_EQ(CodeRowEntries[PaneFirstRow()], kNop);
  EXPECT_EQ(Row(2), "00100014 0000        NOP");
}

// The side frame of the text-mode layout: the separator column (blank cells of attribute 48) at
// the side view's left column, TextColumns, in every row, the top row from there to the
// screen's edge, and the chosen view's title centred on it; with the second side view also
// row 13, the registers' title on row 0 and the view's title on row 13. A double-byte
// character cut by the column is blanked. The separator is drawn again only when a redraw is
// pending or the width changed; the title every time.
class SideFrameTest : public CodePaneTest {
 protected:
  // The text-mode layout: 80 text columns, the side view beside them.
  void SetUp() override {
    CodePaneTest::SetUp();
    saved_columns_ = TextColumns;
    TextColumns = 80;
  }
  void TearDown() override {
    TextColumns = saved_columns_;
    CodePaneTest::TearDown();
  }
  uint16_t saved_columns_ = 0;
  static ConsoleCell& Cell(uint16_t column, uint16_t row) {
    return ScreenBuffer[row * kScreenBufferColumns + column];
  }
  // The characters of a row from `column` to the screen's edge, trailing blanks dropped.
  static std::string Text(uint16_t column, uint16_t row) {
    std::string text;
    for (uint16_t c = column; c < ScreenColumns; ++c) text += static_cast<char>(Cell(c, row).character);
    return text.substr(0, text.find_last_not_of(' ') + 1);
  }
  static bool AllFrame(uint16_t from, uint16_t row) {
    for (uint16_t c = from; c < ScreenColumns; ++c)
      if (Cell(c, row).attribute != kCursor) return false;
    return true;
  }
  // The title as it stands centred in the side area (from the separator column on), trailing
  // blanks dropped.
  static std::string Centred(unsigned id) {
    const std::string title = StringText(id);
    const size_t width = ScreenColumns - TextColumns;
    const std::string text = std::string((width - title.size()) / 2, ' ') + title;
    return text.substr(0, text.find_last_not_of(' ') + 1);
  }
};

TEST_F(SideFrameTest, SeparatorTopRowAndTitleOfEachView) {
  ASSERT_EQ(TextColumns, 80);
  ASSERT_GT(ScreenRows, 13);
  ASSERT_EQ(StringText(84), "   \x83\x8D\x81\x5B\x83\x4A\x83\x8B   ");  // "   ローカル   "
  struct Case {
    bool symbols;
    bool second_view;
    uint16_t selector;
    int returned;
    unsigned title;
  };
  const Case cases[] = {
      {true, false, 0, 0, 84},   {true, false, 1, 1, 85},  {true, false, 2, 2, 86},
      {true, false, 3, 3, 87},   {true, false, 4, 4, 80},  {false, false, 0, 1, 85},
      {false, false, 2, 3, 87},  {false, true, 4, 4, 80},  {true, true, 2, 2, 86},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.selector) + (c.symbols ? " symbols" : "") +
                 (c.second_view ? " second view" : ""));
    ResetSymbolTables();
    if (c.symbols) LoadProgram();
    CompilerKind = 4;
    for (uint16_t row = 0; row < ScreenRows; ++row) ClearScreenRow(row);
    SideFrame = SideFrameState{};
    SideFrame.second_view = c.second_view;
    SideFrame.selector = c.selector;
    EXPECT_EQ(DrawPaneSeparator(), c.returned);
    for (uint16_t row = 0; row < ScreenRows; ++row) {
      EXPECT_EQ(Cell(80, row).attribute, kCursor) << row;
      EXPECT_EQ(Cell(80, row).character, ' ') << row;
      EXPECT_EQ(Cell(79, row).attribute, kAttrNormal) << row;
    }
    EXPECT_TRUE(AllFrame(80, 0));
    EXPECT_EQ(AllFrame(80, 13), c.second_view);
    EXPECT_FALSE(AllFrame(80, 12));
    const uint16_t title_row = c.second_view ? 13 : 0;
    EXPECT_EQ(Text(80, title_row), Centred(c.title));
    if (c.second_view) {
      EXPECT_EQ(Text(80, 0), Centred(80));
    }
  }
}

TEST_F(SideFrameTest, AssemblerLevelShowsTheMemoAndACutCharacterIsBlanked) {
  LoadProgram();
  CompilerKind = 16;
  // A double-byte character in columns 79 and 80: the separator takes its trail byte.
  Cell(79, 5) = {0x83, kAttrNormal};
  Cell(80, 5) = {0x8D, kAttrNormal};
  Cell(77, 6) = {0x83, kAttrNormal};  // one whose both bytes stay left of it is kept
  Cell(78, 6) = {0x8D, kAttrNormal};
  SideFrame = SideFrameState{};
  EXPECT_EQ(DrawPaneSeparator(), 1);
  EXPECT_EQ(Text(80, 0), Centred(85));
  EXPECT_EQ(Cell(79, 5).character, ' ');
  EXPECT_EQ(Cell(80, 5).character, ' ');
  EXPECT_EQ(Cell(77, 6).character, 0x83);
  EXPECT_EQ(Cell(78, 6).character, 0x8D);
}

TEST_F(SideFrameTest, TheSeparatorIsRedrawnOnlyWhenPendingOrTheWidthChanged) {
  SideFrame = SideFrameState{};
  CodePane.DrawPaneSeparator();  // the slot the keys and the word selection call
  ASSERT_EQ(Cell(80, 5).attribute, kCursor);
  Cell(80, 5) = {'x', kAttrNormal};
  DrawPaneSeparator();
  EXPECT_EQ(Cell(80, 5).character, 'x') << "nothing pending";
  TextColumns = 100;
  DrawPaneSeparator();
  EXPECT_EQ(Cell(100, 5).attribute, kCursor) << "the width changed";
}

}  // namespace
}  // namespace panetest
