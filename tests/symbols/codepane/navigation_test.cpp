// Source navigation on the code pane's cursor line, on the board: breakpoints toggled on
// instruction rows and source lines, a run to the cursor, the source-file choice through the
// module dialog (GuiRequest 2), the text search scripted as a window side serves GuiRequest 4,
// and the word selection.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/coroutine.h"
#include "engine/gui_request.h"
#include "engine/messages.h"
#include "engine/screen.h"
#include "engine/scrollback.h"
#include "engine/settings/shared_buffers.h"
#include "engine/shell/window_commands.h"
#include "symbols/codepane/code_pane.h"
#include "symbols/codepane/code_search.h"
#include "symbols/codepane/word_selection.h"
#include "symbols/storage/modules_lines.h"
#include "symbols/storage/name_pool.h"
#include "target/breakpoints/breakpoints.h"
#include "target/registers/register_table.h"
#include "tests/symbols/codepane/code_pane_fixture.h"

namespace panetest {
namespace {

constexpr uint8_t kPc = 0x60;
constexpr uint8_t kBreakpoint = 15;
constexpr uint8_t kHighlight = 3;
constexpr uint8_t kCursor = 48;
constexpr uint8_t kHit = 32;
constexpr uint16_t kKeyF4 = kKeyF1 + 3;
constexpr uint16_t kKeyF7 = kKeyF1 + 6;
constexpr uint16_t kKeyF9 = kKeyF1 + 8;

uint32_t Word(int n) { return static_cast<uint32_t>(GuiRequestBlock[n]); }

// The find dialog of a window side: it fetches the lines from the start line on (upwards for a
// backward search) with GetCodeLineText and answers the request block.
struct ScriptedFind {
  std::string needle;
  std::vector<uint32_t> blocks;  // words 0 to 4 of the last request
  int fetches = 0;
  bool Serve(uint16_t code) {
    if (code != kGuiTextSearch) return false;
    blocks = {Word(0), Word(1), Word(2), Word(3), Word(4)};
    const bool backwards = (Word(kSearchFlags) & kSearchBackwards) != 0;
    uint32_t line = Word(kSearchStartLine);
    char text[kSourceLineTextSize];
    for (int n = 0; n < 200; ++n) {
      const uint16_t status = GetCodeLineText(text, sizeof text, line);
      if (status == kNoSuchLine) break;
      ++fetches;
      const std::string s(text);
      size_t hit = std::string::npos;
      // The search resumes after the start column on the line of the previous hit.
      const bool resume = n == 0 && Word(kSearchPreviousHit) == line + 1;
      if (backwards) {
        size_t before = resume ? Word(kSearchStartColumn) : s.size();
        hit = before == 0 ? std::string::npos : s.rfind(needle, before - 1);
      } else {
        hit = s.find(needle, resume ? Word(kSearchStartColumn) + 1 : 0);
      }
      if (hit != std::string::npos) {
        GuiRequestBlock[kSearchFound] = 1;
        GuiRequestBlock[kSearchHitLine] = line;
        GuiRequestBlock[kSearchHitColumn] = hit;
        GuiRequestBlock[kSearchHitEnd] = hit + needle.size();
        GuiRequestBlock[kSearchFlags] = backwards ? kSearchBackwards : 0;
        return true;
      }
      if (backwards && line == 0) break;
      line = backwards ? line - 1 : line + 1;
    }
    GuiRequestBlock[kSearchFound] = 0;
    return true;
  }
};

class NavigationTest : public CodePaneTest {
 protected:
  // Moves the code cursor to `row` (the input cursor in the pane).
  void CursorToRow(uint16_t row) {
    IntoCodePane();
    while (CodePaneView.cursor_row < row) Key(kKeyDown);
    while (CodePaneView.cursor_row > row) Key(kKeyUp);
  }
  // A click at a cell of the pane, as a code window sends it.
  void Click(uint16_t column, uint16_t row) {
    MouseCell = {column, row};
    WindowCommand(kWindowMouseDown);
  }
  std::vector<uint16_t> BreakWindowRefreshes() {
    std::vector<uint16_t> added;
    for (size_t i = 0; i < host().requests().size(); ++i) {
      if (host().requests()[i] == kGuiRefreshBreakWindow)
        added.push_back(static_cast<uint16_t>(host().request_arguments()[i][0]));
    }
    return added;
  }
};

TEST_F(NavigationTest, ABreakpointToggledTwiceOnAnInstructionRowComesAndGoes) {
  LoadProgram();
  SetPc(kMain);
  Run("U 100000");
  CursorToRow(1);
  // The label row has no address: status message 3 (no text of its own), nothing set.
  const size_t messages = host().status_messages().size();
  Key(kKeyF9);
  EXPECT_EQ(BreakpointCount, 0);
  ASSERT_EQ(host().status_messages().size(), messages + 1);
  EXPECT_EQ(host().status_messages().back(), "");
  CursorToRow(4);  // 00100002 MOVHI
  Key(kKeyF9);
  ASSERT_EQ(BreakpointCount, 1);
  EXPECT_EQ(BreakpointTable[0].address, kMovhi);
  EXPECT_TRUE(RowAttribute(4, kBreakpoint));
  Key(kKeyF9);
  EXPECT_EQ(BreakpointCount, 0);
  EXPECT_TRUE(RowAttribute(4, 7));
  EXPECT_EQ(BreakWindowRefreshes(), (std::vector<uint16_t>{1, 0}));
  // On the PC's row the added breakpoint leaves the PC highlight on top.
  CursorToRow(3);
  Key(kKeyF9);
  EXPECT_EQ(BreakpointCount, 1);
  EXPECT_TRUE(RowAttribute(3, kPc));
}

TEST_F(NavigationTest, OnASourceLineOnlyALineWithCodeTakesABreakpoint) {
  LoadProgram();
  Run("V main.c:1");
  CursorToRow(5);  // line 5 has no code
  const size_t messages = host().status_messages().size();
  Key(kKeyF9);
  EXPECT_EQ(BreakpointCount, 0);
  EXPECT_EQ(host().status_messages().size(), messages + 1);
  CursorToRow(11);  // line 11 starts at 100006
  Key(kKeyF9);
  ASSERT_EQ(BreakpointCount, 1);
  EXPECT_EQ(BreakpointTable[0].address, kMov);
  EXPECT_EQ(BreakpointTable[0].line, 11);
  for (int c = 0; c < 4; ++c) EXPECT_EQ(Attribute(c, 11), kCursor) << c;
  EXPECT_EQ(Attribute(4, 11), kHighlight);
  EXPECT_EQ(Attribute(5, 11), kBreakpoint);
  // A click in the number columns toggles it off again.
  Click(2, 11);
  EXPECT_EQ(BreakpointCount, 0);
}

// The code cursor's mark stands on its line after the window commands a code window sends for
// the mouse: a click on a line's text moves it there, the end of a selection puts it back. Each
// is the only command of its case, so no later key shows the mark in its stead.
TEST_F(NavigationTest, TheCodeCursorsMarkShowsAfterAClickAndAfterASelection) {
  LoadProgram();
  Run("V main.c:1");
  CursorToRow(4);
  ASSERT_EQ(Attribute(0, 4), kCursor);
  const auto marked_rows = [this] {
    std::vector<int> rows;
    for (int row = PaneFirstRow(); row <= PaneLastRow(); ++row)
      if (Attribute(0, row) == kCursor) rows.push_back(row);
    return rows;
  };
  struct Case {
    const char* what;
    std::vector<uint16_t> commands;  // sent in turn; a click goes to column 12 of row 9
    std::vector<int> marked;         // the rows whose number cells show the mark afterwards
  };
  const Case cases[] = {
      {"a click on a line's text", {kWindowMouseDown}, {9}},
      {"a click, then a selection begun and ended",
       {kWindowMouseDown, kWindowUnmarkLine, kWindowMarkLine}, {9}},
      {"a click, then a selection begun", {kWindowMouseDown, kWindowUnmarkLine}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CursorToRow(4);
    ASSERT_EQ(marked_rows(), std::vector<int>{4});
    MouseCell = {12, 9};
    for (uint16_t code : c.commands) WindowCommand(code);
    EXPECT_EQ(CodePaneView.cursor_row, 9);
    EXPECT_EQ(marked_rows(), c.marked);
    EXPECT_EQ(KeyEventRecord.KeyCode, 0) << "every command was taken";
  }
}

TEST_F(NavigationTest, TheComeKeyRunsTheTargetToTheCursorLine) {
  LoadProgram();
  SetPc(kNop);
  Run("U 100014");
  EXPECT_EQ(Row(8), "00100020 0000        NOP");
  CursorToRow(8);
  Key(kKeyF7);
  // The stop message waits until the window side has shown it.
  for (int i = 0; i < 100 && !host().AtCommandLine(); ++i) host().Tick();
  ASSERT_TRUE(host().AtCommandLine());
  EXPECT_EQ(engine_.board().cpu().regs().pc, 0x100020u);
  EXPECT_EQ(RegisterValues[kRegisterSlotPc], 0x100020u);
  EXPECT_TRUE(RowAttribute(8, kPc));
  EXPECT_EQ(BreakpointCount, 0);  // the temporary breakpoint is gone
  // On a source line without code it is refused with status message 3.
  Run("V main.c:1");
  CursorToRow(3);
  const size_t messages = host().status_messages().size();
  Key(kKeyF7);
  EXPECT_EQ(host().status_messages().size(), messages + 1);
  EXPECT_EQ(RegisterValues[kRegisterSlotPc], 0x100020u);
}

TEST_F(NavigationTest, TheModuleDialogListsTheFilesSortedWithTheCurrentOneChosen) {
  LoadProgram();
  // Twenty more modules, made in an order the sort has to change.
  for (int i = 19; i >= 0; --i) {
    std::string name = "m" + std::string(i < 10 ? "0" : "") + std::to_string(i) + ".c";
    engine_.directory().WriteFile(name, "/* " + name + " */\n");
    ASSERT_EQ(BeginModule(name.c_str(), nullptr), 0);
    ASSERT_EQ(AddLineRecord(1, 0x100100 + 4 * static_cast<uint32_t>(i)), 0);
    EndModule();
  }
  ASSERT_EQ(FinishModules(), 0);
  Run("V m13.c:1");
  std::vector<std::string> listed;
  uint32_t preselected = 0xFFFF;
  host().on_request = [&](uint16_t code) {
    if (code != kGuiChooseModule) return false;
    const uint32_t count = Word(0) & 0xFFFF;
    preselected = Word(0) >> 16;
    const uint16_t* order = reinterpret_cast<const uint16_t*>(GuiRequestBlock[1]);
    const uint16_t* list = reinterpret_cast<const uint16_t*>(GuiRequestBlock[2]);
    for (uint32_t i = 0; i < count; ++i) {
      char name[kModuleNameSize];
      GetNameText(ModuleRecordByIndex(order[i])->name, name, sizeof name);
      listed.push_back(name);
      EXPECT_EQ(list[i], i);
    }
    // The user picks m07.c.
    auto it = std::find(listed.begin(), listed.end(), "M07.C");
    GuiRequestBlock[0] = static_cast<uintptr_t>(it - listed.begin()) << 16;
    return true;
  };
  Key(kKeyF1);
  ASSERT_EQ(listed.size(), 21u);
  EXPECT_TRUE(std::is_sorted(listed.begin(), listed.end()));
  EXPECT_EQ(listed.front(), "M00.C");
  EXPECT_EQ(listed.back(), "MAIN.C");
  ASSERT_LT(preselected, listed.size());
  EXPECT_EQ(listed[preselected], "M13.C");
  EXPECT_EQ(std::string(CurrentSourceFileName), "M07.C");
  EXPECT_EQ(Row(1), "0001|/* m07.c */");
}

TEST_F(NavigationTest, ACancelledFileChoiceInDisassemblyChangesNothing) {
  LoadProgram();
  Run("U 100000");
  const auto rows = PaneRows();
  int asked = 0;
  host().on_request = [&](uint16_t code) {
    if (code != kGuiChooseModule) return false;
    ++asked;
    GuiRequestBlock[0] = ~uintptr_t{0};  // cancelled
    return true;
  };
  Key(kKeyF1);
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(CodeViewMode, kCodeViewDisassembly);
  EXPECT_EQ(SourceModeActive, 0);
  EXPECT_EQ(PaneRows(), rows);
  // Cancelled in the source view as well.
  Run("V main.c:1");
  const auto source_rows = PaneRows();
  Key(kKeyF1);
  EXPECT_EQ(asked, 2);
  EXPECT_EQ(PaneRows(), source_rows);
}

TEST_F(NavigationTest, ASourceSearchStartsBehindTheCursorAndShowsTheHit) {
  LoadProgram();
  Run("V main.c:1");
  ScriptedFind find{"line", {}};
  host().on_request = [&](uint16_t code) { return find.Serve(code); };
  CursorToRow(1);
  Key(kKeyF4);
  // The block: the source view, a new forward search, from the cursor's line and column.
  ASSERT_EQ(find.blocks.size(), 5u);
  EXPECT_EQ(find.blocks[0], 2u);
  EXPECT_EQ(find.blocks[1], 0u);
  EXPECT_EQ(find.blocks[2], 1u);
  EXPECT_EQ(find.blocks[3], 0u);
  EXPECT_EQ(find.blocks[4], 2u);
  // "/* line 1 */": the hit behind the cursor column on the cursor line itself.
  EXPECT_EQ(CodePaneView.cursor_row, 1);
  EXPECT_EQ(CodePaneView.cursor_text_column, 3 + 5);
  for (int c = 8; c < 12; ++c) EXPECT_EQ(Attribute(c, 1), kHit) << c;
  EXPECT_EQ(Attribute(12, 1), 7);
  EXPECT_EQ(std::string(PendingInputBuffer, 4), std::string(4, '\0'));
  // Find next (^L) goes on from the hit to line 2.
  host().PressKey(0, kCtrlBit, 12);
  EXPECT_EQ(find.blocks[0], 2u + kSearchRepeatKind);
  EXPECT_EQ(RowSourceLine(CodePaneView.cursor_row), 2u);
  // A hit far below shows its line half a pane down, the cursor on it at the hit column.
  find.needle = "return";
  Key(kKeyF4);
  const uint16_t half = static_cast<uint16_t>((PaneLastRow() - PaneFirstRow() + 1) / 2);
  EXPECT_EQ(CodeRowEntries[PaneFirstRow()], 12u - half);
  EXPECT_EQ(RowSourceLine(CodePaneView.cursor_row), 12u);
  EXPECT_EQ(CodePaneView.cursor_text_column, 2 + 5);
  EXPECT_EQ(Attribute(7, CodePaneView.cursor_row), kHit);
  // Nothing found leaves the view and the cursor as they were.
  const auto rows = PaneRows();
  const uint16_t cursor = CodePaneView.cursor_row;
  find.needle = "no such text";
  Key(kKeyF4);
  EXPECT_EQ(PaneRows(), rows);
  EXPECT_EQ(CodePaneView.cursor_row, cursor);
}

TEST_F(NavigationTest, ADisassemblySearchFormatsTheRowsFromItsCopies) {
  LoadProgram();
  Run("U 100000");
  const auto rows = PaneRows();
  ScriptedFind find{"PREPARE", {}};
  host().on_request = [&](uint16_t code) { return find.Serve(code); };
  CursorToRow(1);
  Key(kKeyF4);
  EXPECT_EQ(find.blocks[0], 4u);
  EXPECT_EQ(find.blocks[1], kSearchInDisassembly);
  // Rows 1 to 7 were fetched: label, source, instruction, ... PREPARE.
  EXPECT_EQ(find.fetches, 7);
  EXPECT_EQ(PaneRows(), rows);
  EXPECT_EQ(CodePaneView.cursor_row, 7);
  for (int c = 21; c < 28; ++c) EXPECT_EQ(Attribute(c, 7), kHit) << c;
  // A search beyond the pane's rows scrolls the copies: the hit row is shown half a pane down.
  find.needle = "0010004";
  find.fetches = 0;
  Key(kKeyF4);
  EXPECT_GT(find.fetches, 13);
  EXPECT_NE(Row(CodePaneView.cursor_row).find("0010004"), std::string::npos);
}

TEST_F(NavigationTest, AConsoleSearchLooksUpwardsThroughTheScrollBack) {
  LoadProgram();
  Run("U 100000");
  Run("UX 100000,100002");  // leaves the listing on the console
  ScriptedFind find{"MOVHI", {}};
  host().on_request = [&](uint16_t code) { return find.Serve(code); };
  ASSERT_EQ(CodeCursorMode, 0u);
  Key(kKeyF4);
  ASSERT_EQ(find.blocks.size(), 5u);
  EXPECT_EQ(find.blocks[0], 1u);
  EXPECT_EQ(find.blocks[1], kSearchBackwards);
  EXPECT_EQ(find.blocks[2], ScrollBackRing.view_line - 1);
  // The hit's row on the console shows it in attribute 32.
  int hit_row = -1;
  for (int row = RegionTop; row < RegionBottom; ++row) {
    if (Row(row).find("MOVHI") != std::string::npos) hit_row = row;
  }
  ASSERT_GE(hit_row, 0);
  const size_t column = Row(hit_row).find("MOVHI");
  EXPECT_EQ(Attribute(static_cast<int>(column), hit_row), kHit);
}

TEST_F(NavigationTest, TheWordSelectionTakesTheCExpressionAtTheCursor) {
  struct Case {
    const char* text;
    size_t cursor;
    int mode;
    const char* expected;  // "" when nothing can be taken
  };
  const Case cases[] = {
      {"a.b[2]->c", 8, kSelectAutomatic, "a.b[2]->c"},  // on the c
      {"a.b[2]->c", 2, kSelectAutomatic, "a.b"},        // on the b
      {"a.b[2]->c", 0, kSelectAutomatic, "a"},
      {"a.b[2]->c", 4, kSelectAutomatic, "a.b[2]"},  // inside the index
      {"a.b[2]->c", 3, kSelectAutomatic, "a.b[2]"},  // on its '['
      {"a.b[2]->c", 3, kSelectAutomaticInside, "2"},
      {"f(x+1)", 1, kSelectAutomatic, "(x+1)"},  // the opening parenthesis of f(x+1)
      {"f(x+1)", 5, kSelectAutomatic, "(x+1)"},
      {"g((a)+b)", 1, kSelectAutomatic, "((a)+b)"},
      {"p->next", 4, kSelectAutomatic, "p->next"},
      {"t[-1].v", 6, kSelectAutomatic, "t[-1].v"},
      {"t[0x1F]", 4, kSelectAutomatic, "t[0x1F]"},
      {"x[1][2]", 5, kSelectAutomatic, ""},  // a second index group
      {"x[i]", 2, kSelectAutomatic, ""},     // not a constant index
      {"f(x+1", 1, kSelectAutomatic, ""},    // unbalanced
      {"a = b", 2, kSelectAutomatic, ""},
      {"ab", 7, kSelectAutomatic, ""},  // beyond the text
  };
  for (const Case& c : cases) {
    char out[64] = "unchanged";
    int taken = SelectExpressionInText(c.text, c.cursor, c.mode, out, sizeof out);
    EXPECT_EQ(taken != 0, c.expected[0] != '\0') << c.text << " at " << c.cursor;
    EXPECT_EQ(std::string(taken ? out : ""), c.expected) << c.text << " at " << c.cursor;
  }
}

TEST_F(NavigationTest, CtrlGTypesTheExpressionUnderTheCodeCursor) {
  LoadProgram();
  Run("V main.c:1");
  IntoCodePane();
  Click(5 + 10, 11);  // the c of "  a.b[2]->c = f(x+1);"
  ASSERT_EQ(CodePaneView.cursor_row, 11);
  ASSERT_EQ(CodePaneView.cursor_text_column, 15);
  host().PressKey(0, kCtrlBit, 7);
  Key(kKeyHome);  // back to the command line, where the text was typed
  EXPECT_EQ(host().CursorRowText(), ">a.b[2]->c");
}

TEST_F(NavigationTest, InDisassemblyCtrlGTypesTheTextFromTheDisplayOffset) {
  LoadProgram();
  Run("U 100000");
  CursorToRow(6);  // 00100006 MOV
  char text[64];
  ASSERT_TRUE(TextAtCursor(text, sizeof text));
  EXPECT_STREQ(text, "00100006");
  // ^F in disassembly cycles the display offset: 9 (the halfwords), then 21 (the mnemonic).
  host().PressKey(0, kCtrlBit, 6);
  ASSERT_TRUE(TextAtCursor(text, sizeof text));
  EXPECT_STREQ(text, "062A0B98..");
  host().PressKey(0, kCtrlBit, 6);
  EXPECT_EQ(Row(6), "MOV  100B98,r10");  // TAB stops counted from column 5
  host().PressKey(0, kCtrlBit, 7);
  Key(kKeyHome);
  EXPECT_EQ(host().CursorRowText(), ">MOV 100B98,r10");
  // A row without an instruction gives nothing and beeps.
  const int beeps = host().beeps();
  CursorToRow(1);
  EXPECT_FALSE(TextAtCursor(text, sizeof text));
  EXPECT_GT(host().beeps() + BeepPending, beeps);
}

}  // namespace
}  // namespace panetest
