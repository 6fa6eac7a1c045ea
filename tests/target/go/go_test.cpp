// The go and step commands on the simulated board, with the program of tests/fixtures/go:
//
//   100000  mov 0,r10        100008  add 1,r10        100012  br 100004
//   100002  mov 0,r11        10000A  jr 100010        100014  add 1,r11 (func)
//   100004  jarl func,lp     10000E  nop              100016  jmp [lp]
//                            100010  nop
#include "target/go/go_commands.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/code_pane_services.h"
#include "engine/shell/interpreter.h"
#include "engine/messages.h"
#include "engine/settings/settings.h"
#include "engine/symbol_services.h"
#include "symbols/storage/modules_lines.h"
#include "symbols/storage/scopes.h"
#include "symbols/storage/symbol_database.h"
#include "symbols/storage/symbol_table.h"
#include "target/access/target_access.h"
#include "target/breakpoints/breakpoints.h"
#include "target/link/link_state.h"
#include "target/registers/register_table.h"
#include "target/run/run_control.h"
#include "tests/support/run_test_support.h"

namespace {

constexpr uint32_t kStart = 0x00100000;
constexpr uint32_t kCall = 0x00100004;  // jarl func, lp
constexpr uint32_t kAdd = 0x00100008;   // add 1, r10 (behind the call)
constexpr uint32_t kJump = 0x0010000A;  // jr ahead
constexpr uint32_t kAhead = 0x00100010;
constexpr uint32_t kBranch = 0x00100012;  // br loop
constexpr uint32_t kFunc = 0x00100014;

std::vector<uint8_t> Program() {
  std::ifstream in(std::string(VANTREL_SOURCE_DIR) + "/tests/fixtures/go/go_program.bin",
                   std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), {});
}

class GoCommandTest : public runtest::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    InstallGoCommands();  // the real G in place of the run tests' stand-in
    program_ = Program();
    ASSERT_EQ(program_.size(), 0x18u);
    WriteTargetBlock(program_.data(), kStart, static_cast<uint16_t>(program_.size()));
    SetPc(kStart);
    host().TakeOutput();
  }

  // Target memory holds the program byte for byte: no break instruction was left behind.
  void ExpectProgramIntact() {
    for (size_t i = 0; i < program_.size(); ++i)
      ASSERT_EQ(board().memory().Read8(kStart + static_cast<uint32_t>(i)), program_[i])
          << "at " << std::hex << kStart + i;
  }
  // The registers the engine shows are the board's.
  void ExpectRegistersFromTheBoard() {
    const vboard::CpuRegisters& cpu = board().cpu().regs();
    EXPECT_EQ(Pc(), cpu.pc);
    for (int r = 1; r < 32; ++r) EXPECT_EQ(RegisterValues[r], cpu.r[r]) << "r" << r;
  }
  uint32_t R(int n) { return board().cpu().regs().r[n]; }

  std::vector<uint8_t> program_;
};

TEST_F(GoCommandTest, GoAloneReturnsToThePromptAndTheStopIsReportedLater) {
  Run("BP " + runtest::Hex(kAhead));
  std::string out = Run("G");
  EXPECT_TRUE(host().AtCommandLine());
  ASSERT_TRUE(TickUntilStopped(2000));
  out += host().TakeOutput();
  EXPECT_EQ(Pc(), kAhead);
  EXPECT_EQ(HitBreakpointNumber != 0 || out.find("ﾌﾞﾚｰｸ No.= 1") != std::string::npos ||
                host().status_messages().size() > 0,
            true);
  ExpectProgramIntact();
  ExpectRegistersFromTheBoard();
}

TEST_F(GoCommandTest, GoToAnAddressWaitsAndRemovesItsTemporaryBreakpoint) {
  std::string out = Run("G " + runtest::Hex(kAhead));
  EXPECT_EQ(Pc(), kAhead);
  EXPECT_EQ(TargetRunState, 0);
  EXPECT_EQ(BreakpointCount, 0);
  ExpectProgramIntact();
  ExpectRegistersFromTheBoard();
  // The registers and the instruction at the PC are shown.
  EXPECT_NE(out.find("NOP"), std::string::npos) << out;

  // Stopped elsewhere first (a user breakpoint before the target): the temporary one goes too.
  Run("BP " + runtest::Hex(kAdd));
  SetPc(kStart);
  Run("G " + runtest::Hex(kBranch));
  EXPECT_EQ(Pc(), kAdd);
  EXPECT_EQ(BreakpointCount, 1);
  Run("BC *");
  Run("G " + runtest::Hex(kBranch));
  EXPECT_EQ(Pc(), kBranch);
  // A start address first: the run begins there (the call runs once more) and stops at the
  // target.
  uint32_t calls = R(11);
  Run("G =" + runtest::Hex(kCall) + "," + runtest::Hex(kAdd));
  EXPECT_EQ(Pc(), kAdd);
  EXPECT_EQ(R(11), calls + 1);
  EXPECT_EQ(BreakpointCount, 0);
  ExpectProgramIntact();
}

TEST_F(GoCommandTest, GoWithWaitStaysInTheForeground) {
  Run("BP " + runtest::Hex(kBranch));
  Run("G ,/W");
  EXPECT_EQ(TargetRunState, 0);
  EXPECT_EQ(Pc(), kBranch);
  ExpectProgramIntact();
}

TEST_F(GoCommandTest, PassCountThreeStopsOnTheThirdArrival) {
  Run("BP " + runtest::Hex(kAdd) + ",3");
  ASSERT_EQ(BreakpointCount, 1);
  Run("G ,/W");
  EXPECT_EQ(Pc(), kAdd);
  EXPECT_EQ(R(10), 2u);  // two passes went through the add
  EXPECT_EQ(BreakpointTable[0].pass_count, 1);
  EXPECT_EQ(HitBreakpointNumber == 1 || !host().status_messages().empty(), true);
  ExpectProgramIntact();
}

TEST_F(GoCommandTest, PStepsOverJarlAndIntoJr) {
  SetPc(kCall);
  Run("P");
  EXPECT_EQ(Pc(), kAdd);
  EXPECT_EQ(R(11), 1u);  // the call ran
  SetPc(kJump);
  Run("P");
  EXPECT_EQ(Pc(), kAhead);
  // T steps into the call.
  SetPc(kCall);
  Run("T");
  EXPECT_EQ(Pc(), kFunc);
  ExpectProgramIntact();
  ExpectRegistersFromTheBoard();
}

// A stray byte before the register lists of a stop: the stop shows the board's registers (the
// lists are asked for again), never the previous stop's or shifted ones, and the link goes on.
TEST_F(GoCommandTest, AStepWhoseRegisterReplyIsOutOfStepShowsTheBoardsRegisters) {
  for (uint8_t command : {'q', 'r'}) {
    SCOPED_TRACE(command);
    SetPc(kCall);
    board().faults().stray_command = command;
    board().faults().stray_value = 0x55;
    board().faults().stray_count = 1;
    Run("T");
    ASSERT_EQ(board().faults().stray_count, 0) << "the stray byte was not sent";
    EXPECT_EQ(Pc(), kFunc);
    ExpectRegistersFromTheBoard();
    EXPECT_EQ(LinkError, 0);
    Run("T");
    EXPECT_EQ(Pc(), kFunc + 2);
  }
}

TEST_F(GoCommandTest, TraceFiveShowsTheRegistersAfterEachStep) {
  std::string out = Run("T 5");
  // mov, mov, jarl (into func), add, jmp [lp]: back behind the call.
  EXPECT_EQ(Pc(), kAdd);
  size_t blocks = 0;
  for (size_t at = out.find("PC:"); at != std::string::npos; at = out.find("PC:", at + 1)) ++blocks;
  EXPECT_EQ(blocks, 5u) << out;
  ExpectProgramIntact();
}

TEST_F(GoCommandTest, EscStopsARunningGo) {
  Run("G");
  ASSERT_EQ(TargetRunState & 1, 1);
  host().Type(27);
  ASSERT_TRUE(TickUntilStopped(2000));
  EXPECT_GE(Pc(), kCall);
  EXPECT_LE(Pc(), kFunc + 2);
  ExpectProgramIntact();
  ExpectRegistersFromTheBoard();
}

// At assembler level (no tool-chain option) the unwinder is off; with GCC's tool chain but no
// symbol around the PC there is no function to return from.
TEST_F(GoCommandTest, ReturnAddressIsUnavailableAtAssemblerLevelOrOutsideFunctions) {
  for (uint16_t kind : {kCompilerKindAssembler, kCompilerKindGnu}) {
    SCOPED_TRACE(kind);
    CompilerKind = kind;
    std::string out = Run("G @");
    EXPECT_NE(out.find("アドレス指定が誤りです"), std::string::npos) << out;
    EXPECT_EQ(TargetRunState, 0);
    // The Return key only posts its status message.
    StatusMessageCode = 0;
    ExecuteGoCommand(kReturnKey);
    EXPECT_EQ(TargetRunState, 0);
    EXPECT_EQ(Pc(), kStart);
  }
}

TEST_F(GoCommandTest, GoRefusedWhileRunningAndBadStepCounts) {
  Run("G");
  ASSERT_EQ(TargetRunState & 1, 1);
  EXPECT_NE(Run("G").find("ターゲット実行中は使用できません"), std::string::npos);
  host().Type(27);
  ASSERT_TRUE(TickUntilStopped(2000));
  EXPECT_NE(Run("T X").find("データ指定が誤りです"), std::string::npos);
  EXPECT_NE(Run("G 100000 5").find("コマンドのフォーマットが不正です"), std::string::npos);
}

}  // namespace

namespace {

// A console session: the program entered with E, the PC set, a breakpoint, G, T and P.
TEST_F(GoCommandTest, ConsoleSessionEntersTheProgramAndRunsIt) {
  WriteTargetBlock(std::vector<uint8_t>(0x18, 0).data(), kStart, 0x18);
  Run("EW 100000 5200,5A00,FF80,0010,5241,0780,0006,0000,0000,FD95,5A41,007F");
  ExpectProgramIntact();
  Run("_PC=100000");
  EXPECT_EQ(Pc(), kStart);
  Run("BP 100010");
  std::string out = Run("G");
  ASSERT_TRUE(TickUntilStopped(2000));
  Tick(5);
  out += host().TakeOutput();
  EXPECT_NE(out.find("PC:00100010"), std::string::npos) << out;
  bool numbered = false;
  for (const std::string& m : host().status_messages()) numbered |= m == "ﾌﾞﾚｰｸ No.= 1";
  EXPECT_TRUE(numbered);
  out = Run("T");
  EXPECT_NE(out.find("PC:00100012"), std::string::npos) << out;
  EXPECT_NE(out.find("BR\t100004"), std::string::npos) << out;
  out = Run("P");
  EXPECT_NE(out.find("PC:00100004"), std::string::npos) << out;
  out = Run("P");  // over the call: func runs a second time
  EXPECT_NE(out.find("PC:00100008"), std::string::npos) << out;
  EXPECT_EQ(R(11), 2u);
  ExpectProgramIntact();
}

}  // namespace

namespace {

// An access that failed before the command (a window's read, a step's look at the instruction)
// leaves TargetAccessError set: the next run does not start, reports the bus error and clears
// it, so that the run after it works. With a system-call entry set the plain G waits in the
// foreground first; the run state afterwards must not claim a background run.
TEST_F(GoCommandTest, PendingAccessErrorIsReportedOnceAndTheNextRunWorks) {
  struct {
    const char* command;
    bool syscall_entry;
  } cases[] = {{"G", false}, {"G", true}, {"G ,/W", false}, {"T", false}, {"P", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.command) + (c.syscall_entry ? " with SYSC" : ""));
    Run(c.syscall_entry ? "SYSC " + runtest::Hex(kAhead) : std::string("SYSC OFF"));
    SetPc(kStart);
    size_t messages = host().status_messages().size();
    TargetAccessError = 1;
    Run(c.command);
    ASSERT_TRUE(TickUntilStopped(2000));
    EXPECT_EQ(TargetRunState, 0);
    EXPECT_EQ(TargetAccessError, 0);
    EXPECT_EQ(Pc(), kStart);  // nothing ran
    bool reported = false;
    for (size_t i = messages; i < host().status_messages().size(); ++i)
      reported |= host().status_messages()[i] == "バス／アドレス／マップエラー";
    EXPECT_TRUE(reported);
    EXPECT_EQ(Run("T").find("ターゲット実行中は使用できません"), std::string::npos);
    EXPECT_EQ(Pc(), kStart + 2);
  }
  Run("SYSC OFF");
  ExpectProgramIntact();
}

// "G @" with the unwinder and the line tables: the go runs to the return address (func, at its
// entry, returns through lp); in source mode a stop there that is not at the start of a line is
// followed by one source-line step over calls, so that the stop lands on a line. At a line
// start, or at instruction level, nothing follows.
int g_source_mode = 2;

// The program's symbols (GCC's tool chain) and lines: line 1 at the start, 2 at the call, 3 at
// the JR, and with `line_behind_call` line 4 at the add behind the call.
void DefineProgramSymbols(bool line_behind_call) {
  ResetSymbolTables();
  CompilerKind = kCompilerKindGnu;
  FrameConvention = kFrameConventionSp;
  CodeRangeStart = kStart;
  CodeRangeSize = 0x18;
  ASSERT_EQ(DefineSymbol("_main", kStart, kNoTypeIndex), 0);
  ASSERT_EQ(DefineSymbol("_func", kFunc, kNoTypeIndex), 0);
  ASSERT_EQ(BeginModule("go.c", nullptr), 0);
  ASSERT_EQ(AddLineRecord(1, kStart), 0);
  ASSERT_EQ(AddLineRecord(2, kCall), 0);
  if (line_behind_call) {
    ASSERT_EQ(AddLineRecord(4, kAdd), 0);
  }
  ASSERT_EQ(AddLineRecord(3, kJump), 0);
  ASSERT_EQ(AddLineRecord(5, kFunc), 0);
  EndModule();
  ASSERT_EQ(SortSymbolsByAddress(), 0);
}

TEST_F(GoCommandTest, ReturnAddressGoInSourceModeEndsOnALine) {
  CodePane.SourceModeActive = [] { return g_source_mode; };
  struct {
    int source_mode;
    bool line_behind_call;
    uint32_t stop;
  } cases[] = {{2, false, kJump}, {2, true, kAdd}, {0, false, kAdd}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.source_mode << " " << c.line_behind_call);
    DefineProgramSymbols(c.line_behind_call);
    g_source_mode = c.source_mode;
    SetPc(kFunc);
    RegisterValues[31] = kAdd;  // lp: func returns behind the call
    uint32_t address = 0;
    ASSERT_TRUE(CurrentReturnAddress(&address));
    ASSERT_EQ(address, kAdd);
    uint32_t line = 0;
    ASSERT_EQ(AddressToSourceLine(kAdd, &line) != nullptr, c.line_behind_call);
    Run("G @");
    EXPECT_EQ(Pc(), c.stop);
    EXPECT_EQ(TargetRunState, 0);
    EXPECT_EQ(BreakpointCount, 0);
  }
  // The Return key does the same.
  DefineProgramSymbols(false);
  g_source_mode = 2;
  SetPc(kFunc);
  RegisterValues[31] = kAdd;
  EXPECT_EQ(RunHandler([] { ExecuteGoCommand(kReturnKey); }, ""), -1);
  EXPECT_EQ(Pc(), kJump);
  CodePane = kNoCodePane;
  ExpectProgramIntact();
}

}  // namespace
