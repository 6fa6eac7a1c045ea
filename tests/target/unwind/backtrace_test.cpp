// The back-trace on hand-made GCC-style programs run on the simulated board: K's lines, the
// Stack window's lines, the stop report's function line at an entry, the end at main, the
// caller search on the stack, 159 frames of a deep recursion, a frame that cannot move, the
// frame search through a recursion, a cycle of branches, and the back-trace jump.
//
// The program (addresses fixed, so that the expected texts can name them):
//   main 100000  -O0 frame (entry SP - 24), total at its frame base - 16, 7 and 9 as f's stack
//                words, jarl f at 10001C, back at 100020 (line 13)
//   f    100100  -O0 frame (entry SP - 32), jarl g at 100114, back at 100118 (line 22)
//   g    100200  leaf, its body at 100208 (line 31)
//   rec  100300  rec(n): n frames of 16 bytes, then its bottom at .rec_bottom
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/code_pane_services.h"
#include "engine/coroutine.h"
#include "engine/messages.h"
#include "engine/settings/settings.h"
#include "engine/settings/shared_buffers.h"
#include "engine/symbol_services.h"
#include "engine/shell/window_commands.h"
#include "resources/engine_message_ids.h"
#include "symbols/evaluator/evaluator.h"
#include "symbols/storage/scopes.h"
#include "symbols/storage/symbol_database.h"
#include "target/go/go_commands.h"
#include "target/registers/register_table.h"
#include "target/state/target_state.h"
#include "target/unwind/backtrace_list.h"
#include "target/unwind/backtrace_step.h"
#include "target/unwind/stack_lines.h"
#include "target/unwind/unwind_state.h"
#include "tests/target/unwind/unwind_test_support.h"

namespace {

using namespace v850;
using unwindtest::Frame;
using unwindtest::kStackTop;
using unwindtest::WithoutPrompt;

constexpr uint32_t kMain = 0x100000;
constexpr uint32_t kMainReturn = 0x100020;
constexpr uint32_t kF = 0x100100;
constexpr uint32_t kFReturn = 0x100118;
constexpr uint32_t kG = 0x100200;
constexpr uint32_t kGBody = 0x100208;
constexpr uint32_t kRec = 0x100300;
constexpr uint32_t kR6 = 6;
constexpr uint32_t kR10 = 10;
constexpr uint32_t kR29 = 29;
constexpr uint32_t kBranchEqual = 2;

// GCC -O0's frame: lp and r29 saved below the entry SP, then `size` more bytes, r29 = sp.
void GccFrame(Program& p, int32_t size) {
  p.Emit(AddImm(-8, kSp));
  p.Emit(StoreWord(kLp, 4, kSp));
  p.Emit(StoreWord(kR29, 0, kSp));
  p.Emit(Addi(-size, kSp, kSp));
  p.Emit(MovReg(kSp, kR29));
}

// main calls `callee` (r6 passes on as it was); its frame variable total lies at its frame
// base - 16.
Program CallsProgram(const std::string& main_name = "main", const std::string& callee = "_f") {
  Program p;
  p.At(kMain);
  p.Label(main_name);
  GccFrame(p, 16);                  // 100000..100010
  p.Emit(MovImm(7, kR10));          // 100010
  p.Emit(StoreWord(kR10, 0, kSp));  // 100012
  p.Emit(MovImm(9, kR10));          // 100016
  p.Emit(StoreWord(kR10, 4, kSp));  // 100018
  p.Jarl(callee);                   // 10001C
  p.Label(".main_ret");             // 100020
  p.Br(".main_ret");
  p.At(kF);
  p.Label("_f");                    // a global function as GCC names it in ELF
  GccFrame(p, 24);                  // 100100..100110
  p.Emit(StoreWord(kR6, 0, kR29));  // 100110
  p.Jarl("g");                      // 100114
  p.Label(".f_ret");                // 100118
  p.Br(".f_ret");
  p.At(kG);
  p.Label("g");
  p.Emit(AddImm(-4, kSp));
  p.Emit(StoreWord(kR29, 0, kSp));
  p.Emit(MovReg(kSp, kR29));
  p.Label(".g_body");  // 100208
  p.Emit(Nop());
  p.Emit(Jmp(kLp));
  // rec(n): n more calls of itself, then its bottom.
  p.At(kRec);
  p.Label("rec");
  GccFrame(p, 8);
  p.Emit(StoreWord(kR6, 0, kR29));
  p.Emit(CmpImm(0, kR6));
  p.Branch(kBranchEqual, ".rec_bottom");
  p.Emit(AddImm(-1, kR6));
  p.Jarl("rec");
  p.Label(".rec_ret");
  p.Br(".rec_ret");
  p.Label(".rec_bottom");
  p.Emit(Nop());
  p.Br(".rec_bottom");
  return p;
}

class BacktraceTest : public unwindtest::UnwindTest {
 protected:
  void SetUp() override {
    UnwindTest::SetUp();
    UseToolChain("-XG");
    // These hand-made programs describe no parameters: their lines show the argument words
    // from the argument base, the unwinder's own form. The parameters by name through the
    // value printer are compared with GDB on the GCC programs (gcc_programs_test).
    Symbols.PrintScopeParameters = [](uint32_t, uint16_t) { return false; };
    ASSERT_FALSE(Symbols.PrintScopeParameters(1, 2));
  }
  // The calls program with its types, main's local and the lines of UNWIND.C.
  void LoadCalls(const Program& p) {
    Load(p, {{"_f", 2}}, {{"main", "total", -16}});
    AddLines("unwind.c", {{10, kMain},
                          {11, 0x100010},
                          {12, 0x10001C},
                          {13, kMainReturn},
                          {20, kF},
                          {21, 0x100114},
                          {22, kFReturn},
                          {30, kG},
                          {31, kGBody}});
  }
  // main, then rec(n) from main's call: the program's main calls rec instead of f.
  void RunIntoRecursion(int n) {
    Program p = CallsProgram("main", "rec");
    LoadCalls(p);
    StartAt(kMain);
    RegisterValues[kR6] = static_cast<uint32_t>(n);
    RunTo(p.Address(".rec_bottom"));
  }
};

TEST_F(BacktraceTest, KPrintsTheFramesFromMainDownToTheCurrentFunction) {
  Program p = CallsProgram();
  LoadCalls(p);
  StartAt(kMain);
  RunTo(kGBody);
  EXPECT_EQ(WithoutPrompt(Run("K")),
            "K\n"
            " UNWIND.C    :  13 : 00100020 main+20()\n"
            " UNWIND.C    :  22 : 00100118 _f+18(00000007,00000009)\n"
            " UNWIND.C    :  31 : 00100208 g+8()");
  // The window side's lines are the same, without the highlight of the names, innermost first.
  ASSERT_EQ(RebuildBacktrace(), 3);
  char line[kBacktraceLineSize];
  GetBacktraceLine(line, sizeof line, 0);
  EXPECT_STREQ(line, " UNWIND.C    :  31 : 00100208 g+8()");
  GetBacktraceLine(line, sizeof line, 2);
  EXPECT_STREQ(line, " UNWIND.C    :  13 : 00100020 main+20()");
  GetBacktraceLine(line, sizeof line, 3);
  EXPECT_STREQ(line, "");
}

// A static function's scope record and a symbol at the same start: the scope record gives the
// function's name and parameters.
TEST_F(BacktraceTest, AtTheSameStartTheStaticFunctionRecordWinsOverTheSymbol) {
  Program p = CallsProgram();
  Load(p, {{"_f", 2}}, {}, {{"f_static", "_f", 1}});
  StartAt(kMain);
  RunTo(kGBody);
  const std::vector<Frame> frames = Walk();
  ASSERT_EQ(frames.size(), 3u);
  EXPECT_EQ(frames[1].function, "f_static");
  EXPECT_EQ(frames[1].result, 2);  // one parameter, where the symbol's type has two
  EXPECT_EQ(frames[1].caller_pc, kMainReturn);
}

TEST_F(BacktraceTest, AtAnEntryTheFunctionShowsItsArgumentsFromSpAndTheCallerFromLp) {
  Program p = CallsProgram();
  LoadCalls(p);
  StartAt(kMain);
  RunTo(0x10001C);
  // T onto f's first instruction: the stop report's function line is f with its arguments (the
  // highlighted name without its leading underscore).
  std::string out = Run("T");
  ASSERT_EQ(Pc(), kF);
  EXPECT_NE(out.find("\nf(00000007,00000009)\r"), std::string::npos) << out;
  EXPECT_EQ(WithoutPrompt(Run("K")),
            "K\n"
            " UNWIND.C    :  13 : 00100020 main+20()\n"
            " UNWIND.C    :  20 : 00100100 _f(00000007,00000009)");
  // Away from an entry the stop report shows the label line and the instruction instead (K's
  // labels, behind the file prefix, keep the underscore).
  out = Run("T");
  EXPECT_EQ(out.find("f(0000"), std::string::npos) << out;
  EXPECT_NE(out.find("_f+2"), std::string::npos) << out;
}

TEST_F(BacktraceTest, StackWindowLinesShowTheWordsFromSpWithAddressesAndSymbols) {
  Program p = CallsProgram();
  LoadCalls(p);
  StartAt(kMain);
  RunTo(kGBody);
  ASSERT_EQ(Sp(), 0x1EFFC4u);
  char line[256];
  struct {
    uint16_t options;
    int n;
    const char* text;
  } cases[] = {
      {0, 0, " SP     : 001EFFC8"},  // g saved f's r29: f's SP
      {0, 1, " SP+  4 : 00000000"},  // f's r6
      {kStackShowAddresses, 1, " SP+  4[001EFFC8] : 00000000"},
      {kStackShowSymbols, 8, " SP+ 20 : 00100020 main+20"},                          // f's saved lp
      {kStackShowSymbols | kStackShowAddresses, 9, " SP+ 24[001EFFE8] : 00000007"},  // no symbol
      {kStackShowSymbols, 13, " SP+ 34 : 29292929"},  // main saved r29: above every symbol
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.n);
    StackWindowOptions = c.options;
    FormatStackWindowLine(line, sizeof line, c.n);
    EXPECT_STREQ(line, c.text);
  }
  // Outside the memory map, and while the target runs.
  StackWindowOptions = kStackShowSymbols;
  RegisterValues[3] = 0x00300000;
  FormatStackWindowLine(line, sizeof line, 0);
  EXPECT_STREQ(line, " SP     : ????????");
  TargetRunState = kRunStateRunning;
  FormatStackWindowLine(line, sizeof line, 0);
  EXPECT_STREQ(line, " SP     : FFFFFFFF");
  TargetRunState = 0;
  // Nothing while an error waits for the window side to show it.
  RegisterValues[3] = 0x1EFFC4;
  FormatStackWindowLine(line, sizeof line, 0);
  ASSERT_STREQ(line, " SP     : 001EFFC8");
  PendingErrorId = kErrorBusAddressMap + 1;
  FormatStackWindowLine(line, sizeof line, 0);
  EXPECT_STREQ(line, "");
  PendingErrorId = 0;
  StackWindowOptions = 0;
}

// The walk ends after main's line, whatever main's caller is: names main and _main (in any
// case) and main with an offset; a name that only begins with main does not end it.
TEST_F(BacktraceTest, TheBackTraceEndsAfterMain) {
  struct {
    const char* name;
    bool ends;
  } cases[] = {{"main", true}, {"_main", true}, {"_MAIN", true}, {"mainly", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ResetSymbolTables();
    Program p = CallsProgram(c.name);
    p.At(0x100500);  // a start-up routine that calls main
    p.Label("start");
    GccFrame(p, 0);
    p.Jarl(c.name);
    p.Label(".start_ret");
    p.Br(".start_ret");
    Load(p);
    StartAt(0x100500);
    // Above the stack nothing looks like code: start's caller (outside the program) is not
    // found there.
    for (uint32_t i = 0; i < 40; ++i) board().memory().Write32(kStackTop + 4 * i, 0);
    RunTo(kGBody);
    std::vector<Frame> frames = Walk();
    ASSERT_EQ(frames.size(), c.ends ? 3u : 4u);
    EXPECT_EQ(frames[2].function, c.name);
    EXPECT_EQ(frames[2].pc, kMainReturn);  // main with an offset
    EXPECT_EQ(frames[2].stop, c.ends);
    if (!c.ends) {
      EXPECT_EQ(frames[3].function, "start");
      EXPECT_TRUE(frames[3].stop);
    }
  }
}

// g's lp is spoilt: the caller PC lies outside the program, so the stack words above g's frame
// are tried. f's saved lp lies 10 words up; a search of 32 words finds it, a caller that lies
// further up than 32 words is not found and the walk stops.
TEST_F(BacktraceTest, ACallerOutsideTheCodeIsSearchedForOnTheStackForAtMost32Words) {
  Program p = CallsProgram();
  LoadCalls(p);
  StartAt(kMain);
  RunTo(kGBody);
  RegisterValues[31] = 0x00000BAD;
  std::vector<Frame> frames = Walk();
  ASSERT_GE(frames.size(), 1u);
  // f's saved lp (main's return address) is the first code address up there.
  EXPECT_EQ(frames[0].caller_pc, kMainReturn);
  // The words of f's frame from g's caller SP up to f's saved lp: 7 of them, the lp the 8th.
  EXPECT_EQ(frames[0].caller_sp, Sp() + 4 + 8 * 4);
  EXPECT_FALSE(frames[0].stop);
  // No code address in the 32 words above: the walk stops.
  for (uint32_t i = 0; i < 40; ++i) board().memory().Write32(Sp() + 4 + 4 * i, 0x00000BAD);
  frames = Walk();
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_TRUE(frames[0].stop);
  EXPECT_EQ(frames[0].caller_sp, Sp() + 4 + 32 * 4);
}

TEST_F(BacktraceTest, ADeepRecursionKeepsTheFirst159Frames) {
  RunIntoRecursion(200);
  ASSERT_EQ(RebuildBacktrace(), kBacktraceLines);
  char line[kBacktraceLineSize];
  GetBacktraceLine(line, sizeof line, 0);
  EXPECT_NE(std::string(line).find(" rec+"), std::string::npos) << line;
  GetBacktraceLine(line, sizeof line, kBacktraceLines - 1);
  EXPECT_NE(std::string(line).find(" rec+"), std::string::npos) << line;
  // Ten levels: ten frames of rec, then main, then the list ends.
  StartAt(kMain);
  RegisterValues[kR6] = 9;
  RunTo(kRec + 0x20);
  ASSERT_EQ(RebuildBacktrace(), 11);
  GetBacktraceLine(line, sizeof line, 10);
  EXPECT_NE(std::string(line).find(" main+20"), std::string::npos) << line;
}

// A function at its entry whose lp points at itself: the frame would be its own caller, with
// the same SP. The walk stops after it instead of repeating it 159 times.
TEST_F(BacktraceTest, AFrameThatCannotMoveToItsCallerEndsTheBackTrace) {
  Program p = CallsProgram();
  LoadCalls(p);
  SetPc(kG);
  RegisterValues[3] = kStackTop;
  RegisterValues[31] = kG;
  std::vector<Frame> frames = Walk();
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(frames[0].caller_pc, kG);
  EXPECT_EQ(frames[0].caller_sp, frames[0].sp);
  EXPECT_TRUE(frames[0].stop);
  EXPECT_EQ(RebuildBacktrace(), 1);
}

// rec's frames all return to the same PC; only the SP moves. The frame search goes through all
// of them to main, whose frame variable it then finds at main's frame base (its entry SP).
TEST_F(BacktraceTest, TheFrameSearchPassesARecursionToMainsLocals) {
  Program p = CallsProgram("main", "rec");
  LoadCalls(p);
  StartAt(kMain);
  RunTo(0x10001C);
  const uint32_t main_entry_sp = kStackTop;
  // total = 5 at main's frame base - 16, then rec(6).
  board().memory().Write32(main_entry_sp - 16, 5);
  RegisterValues[kR6] = 6;
  RunTo(p.Address(".rec_bottom"));
  std::vector<Frame> frames = Walk();
  ASSERT_EQ(frames.size(), 8u);
  EXPECT_EQ(frames[1].pc, frames[2].pc);  // the same return PC in every rec frame
  ASSERT_NE(FindFrameForFunction(kMain + 0x10), 0u);
  EXPECT_EQ(CurrentScope.function_start, kMain);
  EXPECT_EQ(CurrentScope.frame_base, main_entry_sp);
  uint32_t address = 0;
  ASSERT_EQ(LocalVariableValue("total", &address, kMain + 0x10), 1);
  EXPECT_EQ(address, main_entry_sp - 16);
  EXPECT_EQ(board().memory().Read32(address), 5u);
  // The innermost rec frame is found at once; a function off the chain is not found.
  EXPECT_NE(FindFrameForFunction(kRec), 0u);
  EXPECT_EQ(CurrentScope.frame_base, Sp() + 16);
  EXPECT_EQ(FindFrameForFunction(kF), 0u);
}

// The evaluator's frame operands and register variables come from the walk: "?n" is word n
// where the current function's arguments begin (f's two, 7 and 9, at its entry); in the frame
// search's frame a register that an inner frame saved is read from and written to its save
// slot; without a frame search (at assembler level) the registers are the live ones.
TEST_F(BacktraceTest, TheEvaluatorsFrameWordsAndSavedRegistersComeFromTheWalk) {
  Program p = CallsProgram();
  LoadCalls(p);
  StartAt(kMain);
  RunTo(kF);
  ASSERT_EQ(board().memory().Read32(Sp()), 7u);
  ASSERT_EQ(board().memory().Read32(Sp() + 4), 9u);
  const struct {
    const char* text;
    int16_t error;
    uint32_t value;
  } words[] = {{"?0", 0, 7}, {"?1", 0, 9}, {"?2", 1, 0}};  // f has two parameters
  for (const auto& w : words) {
    SCOPED_TRACE(w.text);
    const char* cursor = w.text;
    CommandError = 0;
    const uint32_t value = EvaluateAtCursor(&cursor);
    EXPECT_EQ(CommandError != 0, w.error != 0);
    if (!w.error) {
      EXPECT_EQ(value, w.value);
    }
  }
  CommandError = 0;

  // In g, which saved f's r29 at its SP: f's frame sees that r29.
  RunTo(kGBody);
  const uint32_t slot = Sp();
  const uint32_t f_r29 = board().memory().Read32(slot);
  ASSERT_NE(f_r29, Reg(kR29));
  ASSERT_NE(FindFrameForFunction(kFReturn), 0u);
  EXPECT_EQ(FrameScopes.register_save_address(kR29), slot);
  EXPECT_EQ(FrameScopes.register_value(kR29), f_r29);
  EXPECT_EQ(FrameScopes.register_save_address(kR10), 0u);  // not saved: the live register
  UseToolChain("-X");
  EXPECT_EQ(FrameScopes.register_save_address(kR29), 0u);
  EXPECT_EQ(FrameScopes.register_value(kR29), Reg(kR29));
  UseToolChain("-XG");
}

// -XN follows BR and JR to a shared prologue; a cycle of them ends the read.
TEST_F(BacktraceTest, ACycleOfBranchesEndsThePrologueRead) {
  UseToolChain("-XN");
  Program p;
  p.At(kMain);
  p.Label("main");
  p.Jr(".other");
  p.Label(".body");
  p.Emit(Nop());
  p.At(kMain + 0x40);
  p.Label(".other");
  p.Br("main");
  p.At(kMain + 0x80);
  p.Label("loop");
  p.Br("loop");  // a branch to itself
  Load(p);
  SetPc(p.Address(".body"));
  RegisterValues[3] = kStackTop;
  RegisterValues[31] = kMain;
  // main's prologue read follows JR and BR round the cycle until the bound ends it.
  std::vector<Frame> frames = Walk();
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(frames[0].function, "main");
  EXPECT_EQ(frames[0].caller_sp, kStackTop);
  // At loop's entry its branch to itself ends the read; its caller is lp (main).
  SetPc(p.Address("loop"));
  frames = Walk();
  ASSERT_EQ(frames.size(), 2u);
  EXPECT_EQ(frames[0].at_entry, kAtFunctionEntry);
  EXPECT_EQ(frames[0].argument_base, kStackTop);
  EXPECT_EQ(frames[1].function, "main");
}

TEST_F(BacktraceTest, NothingAtAssemblerLevelOrWithoutSymbols) {
  Program p = CallsProgram();
  LoadCalls(p);
  StartAt(kMain);
  RunTo(kGBody);
  UseToolChain("-X");
  EXPECT_EQ(WithoutPrompt(Run("K")), "K");
  EXPECT_EQ(RebuildBacktrace(), 0);
  EXPECT_EQ(FindFrameForFunction(kGBody), 0u);
  uint32_t address = 0;
  EXPECT_FALSE(CurrentReturnAddress(&address));
  UseToolChain("-XG");
  ResetSymbolTables();
  EXPECT_EQ(WithoutPrompt(Run("K")), "K");
}

// A back-trace line leads the code pane to its frame: in source view to the file and line, in
// disassembly view to the address after the ':' at position 19.
std::string g_shown_file;
uint32_t g_shown_line = 0;
uint32_t g_shown_address = 0;
bool g_source_view = false;

TEST_F(BacktraceTest, TheBackTraceJumpShowsTheFramesSourceLineOrAddress) {
  Program p = CallsProgram();
  LoadCalls(p);
  StartAt(kMain);
  RunTo(kGBody);
  ASSERT_EQ(RebuildBacktrace(), 3);
  CodePane.InSourceView = [] { return g_source_view; };
  CodePane.ShowBacktraceSource = [](const char* file, uint32_t line) {
    g_shown_file = file;
    g_shown_line = line;
  };
  CodePane.ShowBacktraceAddress = [](uint32_t address) { g_shown_address = address; };
  char line[kBacktraceLineSize];
  GetBacktraceLine(line, sizeof line, 1);
  g_source_view = true;
  BacktraceJump(line);
  EXPECT_EQ(g_shown_file, "UNWIND.C");
  EXPECT_EQ(g_shown_line, 22u);
  g_source_view = false;
  BacktraceJump(line);
  EXPECT_EQ(g_shown_address, kFReturn);
  CodePane = kNoCodePane;
}

}  // namespace
