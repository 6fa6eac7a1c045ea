// The register commands and the calculator through the engine on the built-in board.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/cpu/cpu.h"
#include "engine/messages.h"
#include "target/link/driver_api.h"
#include "target/registers/register_engine.h"
#include "tests/support/target_test_support.h"

namespace {

// Counts the register writes on their way to the driver API.
std::vector<int32_t> g_sent;
// Counts single-register reads that go through CountGet. Block reads are not counted, because
// SetUp installs TvxReadAllReg directly.
int g_reads = 0;
int32_t CountSet(int32_t handle, int32_t number, uint32_t value) {
  g_sent.push_back(number);
  return TvxSetReg(handle, number, value);
}
int32_t CountGet(int32_t handle, int32_t number, uint32_t* value) {
  ++g_reads;
  return TvxGetReg(handle, number, value);
}

class RegisterCommandsTest : public ::testing::Test {
 protected:
  // engine_ is a member, so it is constructed before this runs. Register traffic from its
  // construction is therefore not in the counters, and a test sees only what its own commands
  // cause.
  void SetUp() override {
    g_sent.clear();
    g_reads = 0;
    RegisterDriver = {CountGet, CountSet, TvxReadAllReg};
    RegisterWindowOptions = 0;
  }
  // The driver table is global. Without the reset, later tests would still go through the counting
  // functions.
  void TearDown() override { ResetRegisterDriver(); }
  vboard::CpuRegisters& cpu() { return engine_.board().cpu().regs(); }
  targettest::EngineOnBoard engine_;
};

TEST_F(RegisterCommandsTest, RAlonePrintsTheGeneralRegisterBlock) {
  // Only the host-side copy is changed, not the board. DEADBEEF in the last column shows that R
  // prints this copy without fetching the registers again.
  RegisterValues[31] = 0xDEADBEEF;
  EXPECT_EQ(engine_.Run("R"),
            "R\n"
            "       R0 / R8  R1 / R9  R2 /R10  R3 /R11  R4 /R12  R5 /R13  R6 /R14  R7 /R15\n"
            "       R16/R24  R17/R25  R18/R26  R19/R27  R20/R28  R21/R29  R22/R30  R23/R31\n"
            "R 0- 7:00000000 00000000 00000000 004F7FF0 00000000 00000000 00000000 00000000 \n"
            "R 8-15:00000000 00000000 00000000 00000000 00000000 00000000 00000000 00000000 \n"
            "R16-23:00000000 00000000 00000000 00000000 00000000 00000000 00000000 00000000 \n"
            "R24-31:00000000 00000000 00000000 00000000 00000000 00000000 00000000 DEADBEEF \n"
            "    PC:00400000\n>");
}

TEST_F(RegisterCommandsTest, RWithANameEditsFromThereUpToThePc) {
  std::string out = engine_.Run("R sp");
  EXPECT_EQ(out, "R sp\nR3  =(dec)    5210096   (hex)004F7FF0   ");
  out = engine_.Run("");  // r3 stays: nothing is sent, the value is read back
  EXPECT_EQ(out, "\nR4  =(dec)          0   (hex)00000000   ");
  EXPECT_TRUE(g_sent.empty());
  EXPECT_EQ(g_reads, 1);
  // Typed values are hexadecimal without a prefix, so this is 0x1234. It goes out as a single
  // write to number 4, and the prompt moves on to R5.
  out = engine_.Run("1234");
  EXPECT_EQ(out, "1234\nR5  =(dec)          0   (hex)00000000   ");
  EXPECT_EQ(g_sent, (std::vector<int32_t>{4}));
  EXPECT_EQ(cpu().r[4], 0x1234u);
  EXPECT_EQ(RegisterValues[4], 0x1234u);
  out = engine_.Run(".");
  EXPECT_EQ(out, ".\n>");
  EXPECT_EQ(g_sent.size(), 1u);
}

TEST_F(RegisterCommandsTest, TheSequenceEndsAfterThePc) {
  engine_.Run("R R31");
  // The empty line keeps r31 and steps to the PC, so the next value lands there and the prompt
  // returns.
  engine_.Run("");
  std::string out = engine_.Run("400100");
  EXPECT_EQ(out, "400100\n>");
  EXPECT_EQ(cpu().pc, 0x00400100u);
}

TEST_F(RegisterCommandsTest, StatWithASystemNumberEditsThatRegisterAlone) {
  std::string out = engine_.Run("STAT 5");
  EXPECT_EQ(out, "STAT 5\nPSW     = 00000020    ");
  // 0xA0 is 0x80 + 0x20, which sets NP and keeps ID. The STAT listing below shows exactly these
  // two flags as 1.
  out = engine_.Run("A0");
  EXPECT_EQ(out, "A0\n>");
  EXPECT_EQ(cpu().sr[vboard::kPSW], 0xA0u);
  out = engine_.Run("STAT");
  EXPECT_NE(out.find("\nPSW(5)          = 000000A0   NP:1 EP:0 ID:1 SAT:0 C:0 O:0 S:0 Z:0\n"),
            std::string::npos)
      << out;
  EXPECT_EQ(out.find("STAT\nEIPC(0)         = 00000000  \nEIPSW(1)"), 0u) << out;
}

TEST_F(RegisterCommandsTest, AssignmentLinesSetWriteAndReadBack) {
  EXPECT_EQ(engine_.Run("_PC=0x1000"), "_PC=0x1000\n>");
  EXPECT_EQ(RegisterValues[kRegisterSlotPc], 0x1000u);
  EXPECT_EQ(cpu().pc, 0x1000u);
  EXPECT_EQ(g_sent, (std::vector<int32_t>{32}));
  // The underscore before the digits makes the value decimal: r31 becomes 10, not 0x10.
  engine_.Run("_lp=_10");
  EXPECT_EQ(cpu().r[31], 10u);
  engine_.Run("_16=4");  // CTPC by its system register number
  EXPECT_EQ(cpu().sr[vboard::kCTPC], 4u);
  // r0 cannot be assigned, and in the next case zz is no valid value. Both give the same data
  // error, and the PC keeps the 0x1000 set above.
  std::string out = engine_.Run("_R0=5");
  EXPECT_NE(out.find("データ指定が誤りです"), std::string::npos) << out;
  out = engine_.Run("_PC=zz");
  EXPECT_NE(out.find("データ指定が誤りです"), std::string::npos) << out;
  EXPECT_EQ(cpu().pc, 0x1000u);
}

TEST_F(RegisterCommandsTest, ReadOnlyRegistersAndUnsupportedCommands) {
  std::string out = engine_.Run("R r0");
  EXPECT_NE(out.find("データ指定が誤りです"), std::string::npos) << out;
  out = engine_.Run("STAT ECR");
  EXPECT_NE(out.find("データ指定が誤りです"), std::string::npos) << out;
  out = engine_.Run("CPR");
  EXPECT_NE(out.find("コマンド エラー"), std::string::npos) << out;
  // Unlike CPR, NDP is accepted without an error and prints nothing.
  EXPECT_EQ(engine_.Run("NDP"), "NDP\n>");
  EXPECT_TRUE(g_sent.empty());
}

TEST_F(RegisterCommandsTest, CalculatorWithOneAndTwoValues) {
  // Inputs are hex: 0x10 + 3 = 0x13, which is 19 or octal 23, and 0x10 - 3 = 0xD. The double takes
  // the first value as its high word and the second as its low word, here 0x0000001000000003.
  EXPECT_EQ(engine_.Run("H 10,3"),
            "H 10,3\n"
            "          oct           dec       hex      asc      float\n"
            " + :  00000000023           19  00000013  '....'  2.662467e-44\n"
            " - :  00000000015           13  0000000D  '....'  1.821688e-44\n"
            "double: 3.395193265692655e-313\n>");
  // A single value gets one row and no double. 0x3F800000 is 1.0 as a float, and its top byte 0x3F
  // is the character '?'.
  EXPECT_EQ(engine_.Run("H 3F800000"),
            "H 3F800000\n"
            "          oct           dec       hex      asc      float\n"
            "      07740000000   1065353216  3F800000  '?...'  1.000000e+00\n>");
  std::string out = engine_.Run("H 1,2,3");
  EXPECT_NE(out.find("データ指定が誤りです"), std::string::npos) << out;
}

}  // namespace
