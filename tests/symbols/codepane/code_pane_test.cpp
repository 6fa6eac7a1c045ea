// The code pane's rows as golden text on the board: the label, source and instruction rows of
// the disassembly, the PC and breakpoint attributes in both views, the first line shown for a
// PC line, the row above found by decoding over instructions of every length, the jump
// history, and the view each file keeps.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/coroutine.h"
#include "engine/gui_request.h"
#include "engine/screen.h"
#include "engine/window_commands.h"
#include "symbols/codepane/code_pane.h"
#include "symbols/storage/modules_lines.h"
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

}  // namespace
}  // namespace panetest
