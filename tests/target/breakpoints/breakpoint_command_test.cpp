// The breakpoint commands on the engine with the simulated board: BP with pass counts and
// command texts, the listing, BE/BD/BC with number lists, BS and BL, the limits, breakpoints the
// driver refuses, the Break window's lines and a pass count that lets the target go by.
#include <gtest/gtest.h>

#include <string>

#include "engine/argument_lexer.h"
#include "engine/console_output.h"
#include "engine/gui_request.h"
#include "engine/shell/interpreter.h"
#include "engine/subsystem_hooks.h"
#include "engine/symbol_services.h"
#include "engine/shell/window_commands.h"
#include "symbols/evaluator/evaluator.h"
#include "target/breakpoints/breakpoints.h"
#include "target/link/link_breaks.h"
#include "target/link/link_state.h"
#include "target/run/run_control.h"
#include "target/syscall/system_call.h"
#include "target/state/target_state.h"
#include "tests/support/run_test_support.h"

namespace runtest {
namespace {

using BreakpointTest = EngineTest;
using BreakpointTableTest = BoardTest;

// The driver has a user breakpoint at the address.
bool InDriver(uint32_t address) { return FindLinkBreak(kBreakUserKind, address) >= 0; }

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

TEST_F(BreakpointTest, BpSetsAndListsBreakpoints) {
  Run("BP 100400");
  Run("BP 100410,,echo hi");
  Run("BP 100420,3");
  Run("BP 100430,2,R");
  ASSERT_EQ(BreakpointCount, 4);
  EXPECT_EQ(+BreakpointTable[0].pass_count, 1);
  EXPECT_EQ(+BreakpointTable[0].module, kNoModule);
  EXPECT_STREQ(BreakpointCommandText(BreakpointTable[0].command), "");
  // Two commas: pass count 1, and the rest of the line is the command.
  EXPECT_EQ(+BreakpointTable[1].pass_count, 1);
  EXPECT_STREQ(BreakpointCommandText(BreakpointTable[1].command), "echo hi");
  EXPECT_EQ(+BreakpointTable[2].pass_count, 3);
  EXPECT_STREQ(BreakpointCommandText(BreakpointTable[3].command), "R");
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(InDriver(BreakpointTable[i].address)) << i;

  std::string list = Run("BP");
  EXPECT_TRUE(Contains(list, "NO E/D Address\t      Pass\t\t    Command")) << list;
  EXPECT_TRUE(Contains(list, "\n 1  E  00100400          1                 : \n")) << list;
  EXPECT_TRUE(Contains(list, "\n 2  E  00100410          1                 : echo hi")) << list;
  EXPECT_TRUE(Contains(list, "\n 3  E  00100420          3 ")) << list;
}

TEST_F(BreakpointTest, SameAddressReplacesAndPassCountZeroRemoves) {
  Run("BP 100400,5");
  Run("BP 100400,2");
  ASSERT_EQ(BreakpointCount, 1);
  EXPECT_EQ(+BreakpointTable[0].pass_count, 2);
  std::string out = Run("BP 100500,0");  // none there: nothing, no message
  EXPECT_EQ(BreakpointCount, 1);
  EXPECT_FALSE(Contains(out, "\n ")) << out;
  Run("BP 100400,0");
  EXPECT_EQ(BreakpointCount, 0);
  EXPECT_FALSE(InDriver(0x100400));
}

TEST_F(BreakpointTest, BadArgumentsAreTheirErrors) {
  EXPECT_TRUE(Contains(Run("BP xyz"), "アドレス指定が誤りです"));
  EXPECT_TRUE(Contains(Run("BP 100400,q"), "データ指定が誤りです"));
  EXPECT_TRUE(Contains(Run("BP 100400,70000"), "データ指定が誤りです"));
  EXPECT_EQ(BreakpointCount, 0);
}

TEST_F(BreakpointTest, DisableTwoAndThreeThenAnUnknownNumber) {
  Run("BP 100400");
  Run("BP 100410");
  Run("BP 100420");
  Run("BD 2,3");
  EXPECT_EQ(+BreakpointTable[0].enabled, 1);
  EXPECT_EQ(+BreakpointTable[1].enabled, 0);
  EXPECT_EQ(+BreakpointTable[2].enabled, 0);
  EXPECT_TRUE(InDriver(0x100400));
  EXPECT_FALSE(InDriver(0x100410));
  EXPECT_FALSE(InDriver(0x100420));

  // An unknown number: engine error 13, and nothing changes (the driver keeps its entries).
  std::string out = Run("BD 4");
  EXPECT_TRUE(Contains(out, "指定された設定がありません")) << out;
  EXPECT_TRUE(Contains(Run("BE 1,4"), "指定された設定がありません"));
  EXPECT_EQ(+BreakpointTable[0].enabled, 1);
  EXPECT_TRUE(Contains(Run("BD"), "指定された設定がありません"));
  EXPECT_TRUE(Contains(Run("BC 0"), "指定された設定がありません"));
  // A list holds at most 16 numbers.
  std::string seventeen = "BD 1";
  for (int i = 0; i < 16; ++i) seventeen += ",1";
  EXPECT_TRUE(Contains(Run(seventeen), "指定された設定がありません"));
  EXPECT_EQ(+BreakpointTable[0].enabled, 1);
  EXPECT_EQ(+BreakpointTable[1].enabled, 0);
  EXPECT_TRUE(InDriver(0x100400));

  Run("BE *");
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(InDriver(BreakpointTable[i].address)) << i;
  Run("BC ,2");
  ASSERT_EQ(BreakpointCount, 2);
  EXPECT_EQ(+BreakpointTable[0].address, 0x100400u);
  EXPECT_EQ(+BreakpointTable[1].address, 0x100420u);
  EXPECT_FALSE(InDriver(0x100410));
}

TEST_F(BreakpointTest, SaveClearRestoreKeepsDisabledOnesDisabled) {
  Run("BP 100400");
  Run("BP 100410,4,echo x");
  Run("BP 100420");
  Run("BD 2");
  EXPECT_TRUE(Contains(Run("BS"), "Save Break Point"));
  EXPECT_STREQ(SavedBreakpointTextData(),
               "E 0x100400,1\r\nD 0x100410,4,echo x\r\nE 0x100420,1\r\n");
  // The project file's breakpoint section is the same text.
  EXPECT_EQ(Hooks.BreakpointListText(), SavedBreakpointTextData());
  Run("BC *");
  ASSERT_EQ(BreakpointCount, 0);
  EXPECT_FALSE(InDriver(0x100400));
  std::string out = Run("BL");
  ASSERT_EQ(BreakpointCount, 3);
  EXPECT_EQ(+BreakpointTable[0].enabled, 1);
  EXPECT_EQ(+BreakpointTable[1].enabled, 0);
  EXPECT_EQ(+BreakpointTable[1].pass_count, 4);
  EXPECT_STREQ(BreakpointCommandText(BreakpointTable[1].command), "echo x");
  EXPECT_EQ(+BreakpointTable[2].enabled, 1);
  EXPECT_TRUE(InDriver(0x100400));
  EXPECT_FALSE(InDriver(0x100410));
  EXPECT_TRUE(InDriver(0x100420));
  // BL lists what it restored.
  EXPECT_TRUE(Contains(out, " 2  D  00100410")) << out;
}

// A saved line whose address no longer evaluates (its symbol is gone) reports its error, and
// the lines after it are still restored.
TEST_F(BreakpointTest, RestoreReportsALineThatNoLongerEvaluatesAndGoesOn) {
  Symbols.SymbolLabelForAddress = [](uint32_t a, bool) -> const char* {
    return a == 0x100410 ? "gone" : nullptr;
  };
  Run("BP 100400");
  Run("BP 100410");
  Run("BP 100420");
  Run("BS");
  ASSERT_STREQ(SavedBreakpointTextData(), "E 0x100400,1\r\nE gone,1\r\nE 0x100420,1\r\n");
  Symbols = kNoSymbols;  // the symbol side's lookups gone; its evaluator stays
  InstallEvaluator();
  Run("BC *");
  size_t before = host().requests().size();
  std::string out = Run("BL");
  EXPECT_TRUE(Contains(out, "アドレス指定が誤りです")) << out;
  ASSERT_EQ(BreakpointCount, 2);
  EXPECT_EQ(+BreakpointTable[0].address, 0x100400u);
  EXPECT_EQ(+BreakpointTable[1].address, 0x100420u);
  EXPECT_EQ(ConsoleEcho, 1);
  // The lines that worked do not each ask for a refresh of the Break window; BL does once,
  // and lists what it restored.
  size_t refreshes = 0;
  for (size_t i = before; i < host().requests().size(); ++i)
    refreshes += host().requests()[i] == kGuiRefreshBreakWindow;
  EXPECT_EQ(refreshes, 1u);
  EXPECT_TRUE(Contains(out, " 2  E  00100420")) << out;
}

// The saved text holds kSavedBreakpointTextSize - 1 bytes and its NUL: lines that reach that
// size exactly are all kept; one byte more and the last line is left out whole, BS says the
// table is full, and BL restores the lines that were kept.
TEST_F(BreakpointTest, ASaveThatPassesTheSavedTextsSizeKeepsTheWholeLinesBeforeIt) {
  constexpr size_t kLineOverCommand = 15;  // "E 0x100400,1," and CR LF
  constexpr size_t kFirstCommands = 700 + 700;
  const size_t exact = kSavedBreakpointTextSize - 1 - 3 * kLineOverCommand - kFirstCommands;
  struct Case {
    size_t last_command;  // the third breakpoint's command length
    int kept;             // lines saved and restored
  };
  const Case cases[] = {{exact, 3}, {exact + 1, 2}};
  for (const Case& c : cases) {
    const size_t commands[] = {700, 700, c.last_command};
    std::string expected;
    for (int i = 0; i < 3; ++i) {
      const std::string address = Hex(0x100400 + 0x10 * i);
      const std::string command(commands[i], static_cast<char>('a' + i));
      Run("BP " + address + ",," + command);
      ASSERT_STREQ(BreakpointCommandText(BreakpointTable[i].command), command.c_str()) << i;
      if (i < c.kept) expected += "E " + address + ",1," + command + "\r\n";
    }
    ASSERT_EQ(BreakpointCount, 3);
    const std::string out = Run("BS");
    EXPECT_EQ(Contains(out, "デバッグ情報領域がいっぱいです"), c.kept < 3) << c.last_command;
    EXPECT_EQ(SavedBreakpointTextData(), expected) << c.last_command;
    EXPECT_LE(expected.size(), kSavedBreakpointTextSize - 1);
    // The project file's section is built the same way.
    EXPECT_EQ(Hooks.BreakpointListText(), expected) << c.last_command;
    Run("BC *");
    Run("BL");
    EXPECT_EQ(BreakpointCount, c.kept) << c.last_command;
    Run("BC *");
  }
}

TEST_F(BreakpointTest, SaveWithoutBreakpointsAndRestoreWithoutTextAreRefused) {
  EXPECT_TRUE(Contains(Run("BS"), "コマンド エラー"));
  EXPECT_TRUE(Contains(Run("BL"), "コマンド エラー"));
}

TEST_F(BreakpointTest, SixteenthBreakpointIsRefused) {
  for (int i = 0; i < 15; ++i) Run("BP " + Hex(0x100400 + 2 * i));
  ASSERT_EQ(BreakpointCount, 15);
  std::string out = Run("BP 100500");
  EXPECT_TRUE(Contains(out, "ﾌﾞﾚｰｸﾎﾟｲﾝﾄが設定できません（最大15ポイント）")) << out;
  EXPECT_EQ(BreakpointCount, 15);
  EXPECT_FALSE(InDriver(0x100500));
  // Replacing one that exists still works with 15.
  Run("BP 100400,7");
  EXPECT_EQ(BreakpointCount, 15);
  EXPECT_EQ(+BreakpointTable[14].pass_count, 7);
}

TEST_F(BreakpointTest, BreakpointTheDriverRefusesIsNotAdded) {
  // Another user of the driver holds a user breakpoint at the address (as the G command's
  // temporary one does): the driver answers 17.
  PlantBreakpoint(0x100600);
  Run("BP 100600,,echo no");
  EXPECT_EQ(BreakpointCount, 0);
  EXPECT_EQ(+BreakpointTable[0].command, 0u);
  // Its command slot was given back: fifteen with commands still fit.
  UnplantBreakpoint(0x100600);
  for (int i = 0; i < 15; ++i) Run("BP " + Hex(0x100400 + 2 * i) + ",,echo " + std::to_string(i));
  EXPECT_EQ(BreakpointCount, 15);
  EXPECT_STREQ(BreakpointCommandText(BreakpointTable[14].command), "echo 14");
}

// Pass count 3: the target passes the breakpoint twice (the stored count goes down to 1) and
// stops at the third arrival.
TEST_F(BreakpointTest, PassCountThreeStopsOnTheThirdArrival) {
  LoadImage("run_prog");
  Poke32(kRunProgScenario, 1);
  SetPc(kRunProgStart);
  Run("BP " + Hex(kRunProgMarker) + ",3");
  Run("G");
  ASSERT_TRUE(TickUntilStopped(400));
  EXPECT_EQ(Pc(), kRunProgMarker);
  EXPECT_EQ(Peek32(kRunProgMarkerCalls), 2u);  // two calls done, the third waits at the entry
  EXPECT_EQ(+BreakpointTable[0].pass_count, 1);
  EXPECT_EQ(HitBreakpointNumber, 1);
  ASSERT_FALSE(host().status_messages().empty());
  EXPECT_EQ(host().status_messages().back(), "ﾌﾞﾚｰｸ No.= 1");
}

// The command of a breakpoint runs once at the stop.
TEST_F(BreakpointTest, CommandOfTheHitBreakpointRunsAtTheStop) {
  LoadImage("run_prog");
  Poke32(kRunProgScenario, 1);
  SetPc(kRunProgStart);
  Run("BP " + Hex(kRunProgMarker) + ",,SYSC");
  std::string out = Run("G W");
  out += host().TakeOutput();
  Tick(3);
  out += host().TakeOutput();
  EXPECT_TRUE(Contains(out, "SYSTEM CALL = OFF")) << out;
  EXPECT_EQ(TakeBreakpointCommand(), nullptr);
}

TEST_F(BreakpointTableTest, BreakWindowLines) {
  ASSERT_EQ(AddBreakpoint(0x00100400, 1, 0), 0);
  CommandCursor = "  echo hi";
  ASSERT_EQ(AddBreakpoint(0x00100410, 12, 1), 0);
  BreakpointTable[1].enabled = 0;
  EXPECT_EQ(BreakpointLineCount(), 3);
  char line[128];
  FormatBreakpointLine(line, sizeof line, 0);
  EXPECT_STREQ(line, " NO E/D Address                   Pass  Command");
  FormatBreakpointLine(line, sizeof line, 1);
  EXPECT_STREQ(line, "  1  E  00100400                     1 :");
  FormatBreakpointLine(line, sizeof line, 2);
  EXPECT_STREQ(line, "  2  D  00100410                    12 :echo hi");
  // The columns: the address at 8, the symbol field at 17, the pass count at 33, the command
  // at 40.
  EXPECT_EQ(std::string(line).find("00100410"), 8u);
  EXPECT_EQ(std::string(line).find("12 :"), 36u);
  EXPECT_EQ(std::string(line).find("echo"), 40u);
  // A line after the user breakpoints (a hardware break's) is empty.
  FormatBreakpointLine(line, sizeof line, 3);
  EXPECT_STREQ(line, "");
  // A short buffer is never overrun.
  char small[10];
  FormatBreakpointLine(small, sizeof small, 2);
  EXPECT_STREQ(small, "  2  D  0");
}

TEST_F(BreakpointTableTest, AddressTextsWithAndWithoutSymbols) {
  char text[64];
  EXPECT_STREQ(FormatAddressSymbol(text, sizeof text, 0x1234, 1), "0x1234");
  EXPECT_STREQ(FormatAddressSymbol(text, sizeof text, 0x1234, 2), "0x1234");
  EXPECT_STREQ(FormatAddressSymbol(text, sizeof text, 0x1234, 0), "               ");

  static const char kLabel[] = "\xFF_ma\xFEin";
  Symbols.SymbolLabelForAddress = [](uint32_t a, bool) -> const char* {
    return a == 0x100 ? kLabel : nullptr;
  };
  Symbols.FunctionAt = [](uint32_t a, const char** name, uint32_t* start) {
    if (a < 0x200 || a >= 0x300) return false;
    *name = "f";
    *start = 0x200;
    return true;
  };
  Symbols.SourceLineAt = [](uint32_t a, uint16_t* module, const char** file, uint16_t* line) {
    if (a != 0x220 && a != 0x200 && a != 0x400) return false;
    *module = 0;
    *file = "prog.c";
    *line = static_cast<uint16_t>(a == 0x200 ? 10 : a == 0x220 ? 14 : 30);
    return true;
  };
  EXPECT_STREQ(FormatAddressSymbol(text, sizeof text, 0x100, 1), "main");
  EXPECT_STREQ(FormatAddressSymbol(text, sizeof text, 0x100, 2), "main (100)");
  EXPECT_STREQ(FormatAddressSymbol(text, sizeof text, 0x210, 1), "f+0x10");
  EXPECT_STREQ(FormatAddressSymbol(text, sizeof text, 0x220, 1), ".f+4");
  EXPECT_STREQ(FormatAddressSymbol(text, sizeof text, 0x400, 1), ".prog.c:30");
  // Mode 0: the stored label as it is, or file:line, in exactly 15 columns.
  EXPECT_STREQ(FormatAddressSymbol(text, sizeof text, 0x220, 0), "prog.c:14      ");
  EXPECT_EQ(std::string(FormatAddressSymbol(text, sizeof text, 0x100, 0)).size(), 15u);

  ASSERT_EQ(AddBreakpoint(0x100, 1, 0), 0);
  ASSERT_EQ(AddBreakpoint(0x210, 1, 0), 0);
  SaveBreakpoints(1);
  EXPECT_STREQ(SavedBreakpointTextData(), "E main,1\r\nE f+0x10,1\r\n");
  Symbols = kNoSymbols;
}

// The Break window's actions: the seams hold the breakpoints' own operations, and the
// requests that reach the breakpoints directly.
TEST_F(BreakpointTableTest, WindowActionsToggleDeleteAndRemoveAll) {
  ASSERT_EQ(AddBreakpoint(0x100400, 1, 0), 0);
  ASSERT_EQ(AddBreakpoint(0x100410, 1, 0), 0);
  EXPECT_EQ(Hooks.BreakpointCount(), 2);
  EXPECT_EQ(Hooks.ToggleBreakpoint(1), 0);
  EXPECT_EQ(+BreakpointTable[0].enabled, 0);
  EXPECT_FALSE(InDriver(0x100400));
  EXPECT_EQ(Hooks.ToggleBreakpoint(1), 0);
  EXPECT_TRUE(InDriver(0x100400));
  Hooks.DeleteBreakpoint(1);
  ASSERT_EQ(BreakpointCount, 1);
  EXPECT_EQ(+BreakpointTable[0].address, 0x100410u);
  EXPECT_FALSE(InDriver(0x100400));
  WindowSetBreakpointAt(0x100420);
  EXPECT_EQ(BreakpointCount, 2);
  SaveBreakpoints(1);
  Hooks.RemoveAllBreakpoints();
  EXPECT_EQ(BreakpointCount, 0);
  EXPECT_FALSE(InDriver(0x100410));
  RestoreBreakpoints();
  EXPECT_EQ(BreakpointCount, 2);
  EXPECT_TRUE(InDriver(0x100420));
}

}  // namespace
}  // namespace runtest
