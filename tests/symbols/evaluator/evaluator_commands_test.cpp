// The commands that evaluate through the expression evaluator, typed into the engine on the
// simulated board with the small program of evaluator_program.h loaded: DEF and #DEFINE, the
// argument readers of the target commands, PRINTF and the macro conditions, register
// assignment lines, "__ERR__", and the symbolic breakpoint text that BS saves and BL reads.
#include <gtest/gtest.h>

#include <string>

#include "engine/messages.h"
#include "engine/settings/settings.h"
#include "symbols/storage/define_macros.h"
#include "symbols/evaluator/evaluator.h"
#include "target/breakpoints/breakpoints.h"
#include "target/registers/register_table.h"
#include "tests/support/run_test_support.h"
#include "tests/symbols/evaluator/evaluator_program.h"

namespace evaltest {
namespace {

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

class EvaluatorCommandTest : public runtest::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    InstallProgramFrame();
    BuildProgramTables();
    WriteProgramData(board());
    host().TakeOutput();
  }
  void TearDown() override {
    ClearDefineMacros();
    EngineTest::TearDown();
  }
  // What a command printed, without the echo of its line and the prompt after it.
  std::string Output(const std::string& line) {
    std::string out = Run(line);
    if (out.rfind(line, 0) == 0) out.erase(0, line.size());
    if (out.size() >= 2 && out.compare(out.size() - 2, 2, "\n>") == 0) out.erase(out.size() - 2);
    return out;
  }
  uint32_t C(const std::string& text) {
    ValueRecord value{};
    EXPECT_EQ(EvaluateC(text, &value), 0) << text;
    return value.immediate;
  }
};

TEST_F(EvaluatorCommandTest, DefineListsReplacesAndDeletesExpressionMacros) {
  EXPECT_EQ(Output("#DEFINE N 10"), "");
  Run("DEF TWICE count*2   /* the count, twice */");
  Run("DEF N 11");  // replaces N
  ASSERT_EQ(DefineMacroCount(), 2);
  EXPECT_EQ(DefineMacroText(0), "N 11");
  EXPECT_EQ(DefineMacroText(1), "TWICE count*2");
  EXPECT_EQ(Output("DEF"), "\n#define N 11\n#define TWICE count*2");
  EXPECT_EQ(C("N*2"), 22u);
  EXPECT_EQ(C("TWICE+N"), 84u + 11);

  Run("#DEFINE N");  // the name alone deletes it
  ASSERT_EQ(DefineMacroCount(), 1);
  EXPECT_EQ(DefineMacroText(0), "TWICE count*2");
  EXPECT_TRUE(Contains(Run("#DEFINE N"), "データ指定が誤りです"));  // an unknown name
  Run("DEF *");
  EXPECT_EQ(DefineMacroCount(), 0);
  EXPECT_EQ(Output("DEF"), "");
}

TEST_F(EvaluatorCommandTest, The33rdDefineIsRefusedAndOverwritesNothing) {
  for (int i = 0; i < kDefineMacroCount; ++i)
    Run("DEF D" + std::to_string(i) + " " + std::to_string(i));
  ASSERT_EQ(DefineMacroCount(), kDefineMacroCount);
  EXPECT_TRUE(Contains(Run("DEF LAST 99"), "マクロ バッファがいっぱいです"));
  EXPECT_EQ(DefineMacroCount(), kDefineMacroCount);
  EXPECT_EQ(DefineMacroText(kDefineMacroCount - 1), "D31 31");
  EXPECT_EQ(C("D31"), 31u);
  Run("DEF D3 333");  // a defined name can still change
  EXPECT_EQ(C("D3"), 333u);
}

TEST_F(EvaluatorCommandTest, CommandArgumentsAreExpressions) {
  // The calculator: a symbol plus an offset, and the word stored at a pointer's address.
  std::string out = Run("H count+4");
  EXPECT_TRUE(Contains(out, "00100104")) << out;
  out = Run("H *ptr");
  EXPECT_TRUE(Contains(out, "00100114")) << out;
  // The entry command writes to the address an expression names.
  Run("EW table+2*4,VAL(count)+1");
  EXPECT_EQ(board().memory().Read32(kTable + 8) & 0xFFFF, 43u);
  // A register assignment line; "*ptr" is the word at ptr's address, the pointer itself.
  Run("_R12=*ptr+VAL(sizeof(struct point))");
  EXPECT_EQ(RegisterValues[12], kTable + 4 + 8);
  // A "." symbol takes an expression.
  Run(".here=count+0x10");
  Run("_R14=here");
  EXPECT_EQ(RegisterValues[14], kCount + 0x10);
}

TEST_F(EvaluatorCommandTest, PrintfArgumentsAndMacroConditionsAreExpressions) {
  std::string out = Run("PRINTF '&x &d &d', count, VAL(count*2), VAL(point.y)-1");
  EXPECT_TRUE(Contains(out, "100100 84 3")) << out;
  Run(".i=0");
  Run("WHILE{ i<VAL(table[0])/4\n.i=i+1\n}");
  out = Run("PRINTF '&d', i");
  EXPECT_TRUE(Contains(out, "2")) << out;
  out = Run("IF{ VAL(neg<1)&&VAL(-1<ucount)==0\nPRINTF 'signed and unsigned'\n}");
  EXPECT_TRUE(Contains(out, "signed and unsigned")) << out;
  EXPECT_TRUE(Contains(Run("IF{ 1+\n}"), "コマンド エラー"));
}

TEST_F(EvaluatorCommandTest, BreakpointsSavedAsSymbolsAndLinesComeBackAtTheirAddresses) {
  Run("BP main");            // a symbol
  Run("BP .main.c:11,3");    // a line: saved as main's first line + 1
  Run("BP helper+0x10,,R");  // inside a function, no line there
  Run("BP 0x100180");        // nothing there
  ASSERT_EQ(BreakpointCount, 4);
  Run("BD 3");
  Run("BS");
  // Saved by name: main's first line + 1, and an offset into helper, which has no line there.
  const std::string saved = SavedBreakpointTextData();
  EXPECT_EQ(saved.rfind("E main,1\r\n", 0), 0u) << saved;
  EXPECT_TRUE(Contains(saved, "main+1,3\r\n")) << saved;
  EXPECT_TRUE(Contains(saved, "helper+0x10,1,R\r\n")) << saved;
  EXPECT_TRUE(Contains(saved, "E 0x100180,1\r\n")) << saved;
  Run("BC *");
  ASSERT_EQ(BreakpointCount, 0);
  DefaultRadix = 10;  // the saved text reads the same in either radix
  std::string out = Run("BL");
  DefaultRadix = 16;
  ASSERT_EQ(BreakpointCount, 4) << out;
  const uint32_t addresses[] = {kMain, kMain + 4, kHelper + 0x10, 0x100180};
  for (int i = 0; i < 4; ++i) {
    const uint32_t address = BreakpointTable[i].address;
    EXPECT_EQ(address, addresses[i]) << i;
  }
  EXPECT_EQ(+BreakpointTable[1].pass_count, 3);
  EXPECT_EQ(+BreakpointTable[2].enabled, 0);
  EXPECT_STREQ(BreakpointCommandText(BreakpointTable[2].command), "R");
}

}  // namespace
}  // namespace evaltest
