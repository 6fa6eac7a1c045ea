// Single instructions with known results, flags included: each case sets registers, the PSW
// and memory, executes one instruction at 0x100000 and checks the PC, the registers it names,
// that no other general register changed, the PSW and memory. The encodings are written out
// by hand (checked against the cross assembler), independent of any disassembler.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "board/cpu/cpu.h"
#include "board/cpu/memory.h"

namespace vboard {
namespace {

// Jump and fall-through cases state their PC relative to this address. BneTakenBackwards expects
// kCode - 0x20, so there must be room below it as well as above.
constexpr uint32_t kCode = 0x00100000;
// Word-aligned and 0x1000 bytes above the code, so the data of a case never lands on its
// instruction. Cases that want an unaligned address add 1 or 3 to it or use an odd displacement.
constexpr uint32_t kData = 0x00101000;

// Register ids of a case: 0-31 general registers, Sr(n) system register n.
constexpr int Sr(int n) { return 100 + n; }

// One register and its content, used both as input and as expectation. The id is either a general
// register's own number or an Sr(n) value, which starts at 100 and so cannot collide with 0-31.
struct Value {
  int reg;
  uint32_t value;
};
// One 32-bit memory word in the CPU's little-endian order, with the byte at the lowest address in
// the low bits. StHAtAnOddAddressWritesTheAlignedHalfWord shows it: kData + 1 plus displacement 2
// is kData + 3, the store drops bit zero and writes 0x1234 at kData + 2, and the word at kData
// reads 0x12340000.
struct Word {
  uint32_t address;
  uint32_t value;
};

// The rows of kCases fill these fields by position, so a field added or moved here shifts the
// meaning of the braces in the table. New optional fields belong at the end with a default.
struct InstructionCase {
  // Becomes part of the test's name, so it must be unique in the table and made of letters, digits
  // and underscores.
  const char* name;
  // Half-words in memory order, the opcode first. A 32-bit immediate follows with its lower half
  // first: 0xcdef, 0x89ab give 0x89abcdef. Data the instruction reads from its own stream goes
  // here too: with r1 = 1 the SWITCH case takes the second table entry, 0xfffe = -2, doubles it
  // and adds it to the table's address kCode + 2, which gives kCode - 2.
  std::vector<uint16_t> code;
  // Registers left out start at the zero that Reset gives them.
  std::vector<Value> before;
  // The whole register, not a set of changes. Cases often preset flags the instruction must clear
  // or leave alone: the CMP case starts from 0x1e and keeps only SAT of it, while MOVHI must hand
  // back 0x1f untouched.
  uint32_t psw_before;
  // A general register missing here must keep its starting value, but a system register missing
  // here is not looked at, apart from the PSW. A case about a system register staying the same has
  // to name it, as LdsrCannotWriteEcr does with ECR.
  std::vector<Value> after;
  uint32_t psw_after;
  // The code address plus the instruction's length when it does not jump, otherwise the target.
  // The not-taken BNE expects kCode + 2 and the taken one kCode - 0x20.
  uint32_t pc_after;
  // Stored before the instruction runs. The CALLT case uses it for its table: entry 1 is the
  // half-word at kData + 2, the upper half of 0x00800000, so the target is CTBP + 0x80. A case
  // with only memory_after passes {} here to hold the position.
  std::vector<Word> memory_before = {};
  // Only these words are read back, so a store to some other address goes unnoticed. Tst1OnlyTests
  // lists its word with the same value before and after to show that nothing was written. In the
  // first PREPARE case r20 goes to kData + 0xfc and r31 to kData + 0xf8, and two more words are
  // allocated, leaving sp at kData + 0xf0.
  std::vector<Word> memory_after = {};
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// InstructionCase. Without it a failure would print the parameter as raw bytes.
void PrintTo(const InstructionCase& c, std::ostream* os) { *os << c.name; }

// In the short register form the top five bits are reg2, the next six the opcode and the low five
// reg1: 0x11c1 is reg2 = 2, opcode 0x0e, reg1 = 1, that is ADD r1, r2. Operands are picked at the
// edges where flags or signs part ways: 0x7fffffff + 1 sets OV and S without CY, 0xffffffff + 1
// sets CY and Z without OV. DIVH reads 0x1fffe as its lower half 0xfffe = -2, so 7 / -2 truncates
// to -3 = 0xfffffffd.
const InstructionCase kCases[] = {
    // Arithmetic and flags.
    {"AddSetsOverflowAndSign",
     {0x11c1},
     {{1, 1}, {2, 0x7fffffff}},
     0,
     {{2, 0x80000000}},
     kPswS | kPswOV,
     kCode + 2},
    {"AddCarriesOutToZero",
     {0x11c1},
     {{1, 1}, {2, 0xffffffff}},
     0,
     {{2, 0}},
     kPswZ | kPswCY,
     kCode + 2},
    {"SubBorrows", {0x11a1}, {{1, 1}, {2, 0}}, 0, {{2, 0xffffffff}}, kPswS | kPswCY, kCode + 2},
    {"CmpOfEqualValuesSetsZeroAndKeepsSat",
     {0x11e1},
     {{1, 5}, {2, 5}},
     0x1e,
     {{2, 5}},
     kPswSAT | kPswZ,
     kCode + 2},
    {"AddiSignExtends", {0x1601, 0xffff}, {{1, 0}}, 0, {{2, 0xffffffff}}, kPswS, kCode + 4},
    {"NotKeepsCarryAndClearsOverflow",
     {0x1021},
     {{1, 0}},
     kPswCY | kPswOV,
     {{2, 0xffffffff}},
     kPswS | kPswCY,
     kCode + 2},
    {"XoriZeroExtends",
     {0x16a1, 0xffff},
     {{1, 0xffff0000}},
     0x0f,
     {{2, 0xffffffff}},
     kPswS | kPswCY,
     kCode + 4},
    {"AndiZeroExtends", {0x16c1, 0x8000}, {{1, 0xffffffff}}, 0, {{2, 0x8000}}, 0, kCode + 4},
    {"MovhiAddsTheImmediateShiftedUp",
     {0x1641, 0x8000},
     {{1, 0x1234}},
     0x1f,
     {{2, 0x80001234}},
     0x1f,
     kCode + 4},
    {"MovImm32IsSixBytesLong", {0x0622, 0xcdef, 0x89ab}, {}, 0, {{2, 0x89abcdef}}, 0, kCode + 6},

    // Saturated operations.
    {"SataddSaturatesUpwards",
     {0x10c1},
     {{1, 1}, {2, 0x7fffffff}},
     0,
     {{2, 0x7fffffff}},
     kPswOV | kPswSAT,
     kCode + 2},
    {"SataddSaturatesDownwards",
     {0x10c1},
     {{1, 0xffffffff}, {2, 0x80000000}},
     0,
     {{2, 0x80000000}},
     kPswS | kPswOV | kPswCY | kPswSAT,
     kCode + 2},
    {"SatStaysSetWhenNothingSaturates",
     {0x10a1},
     {{1, 3}, {2, 5}},
     kPswSAT,
     {{2, 2}},
     kPswSAT,
     kCode + 2},
    {"SatsubiSaturatesAtTheMostNegative",
     {0x1661, 0x0001},
     {{1, 0x80000000}},
     0,
     {{2, 0x80000000}},
     kPswS | kPswOV | kPswSAT,
     kCode + 4},
    {"SatsubrSubtractsReg2FromReg1", {0x1081}, {{1, 10}, {2, 3}}, 0, {{2, 7}}, 0, kCode + 2},
    {"SataddImm5SignExtends",
     {0x1230},
     {{2, 0x80000005}},
     0,
     {{2, 0x80000000}},
     kPswS | kPswOV | kPswCY | kPswSAT,
     kCode + 2},

    // Multiplication and division.
    {"MuluGivesTheFull64BitProduct",
     {0x17e1, 0x1a22},
     {{1, 0xffffffff}, {2, 0xffffffff}},
     0x15,
     {{2, 1}, {3, 0xfffffffe}},
     0x15,
     kCode + 4},
    {"MulOfZeroByMinusOneIsZero",
     {0x17e1, 0x1a20},
     {{1, 0xffffffff}, {2, 0}, {3, 0x55}},
     0,
     {{2, 0}, {3, 0}},
     0,
     kCode + 4},
    {"MuluImm9TakesItUnsigned",
     {0x17ff, 0x1a7e},
     {{2, 0x80000000}},
     0,
     {{2, 0x80000000}, {3, 0xff}},
     0,
     kCode + 4},
    {"MulImm9TakesItSigned",
     {0x17e0, 0x1a60},
     {{2, 0x10000}},
     0,
     {{2, 0xff000000}, {3, 0xffffffff}},
     0,
     kCode + 4},
    {"MulhMultipliesSignedLowerHalves",
     {0x12ff},
     {{2, 0x12348000}},
     0,
     {{2, 0x8000}},
     0,
     kCode + 2},
    {"MulhiTakesItsImmediateSigned",
     {0x16e1, 0x8000},
     {{1, 0xffff0002}},
     0,
     {{2, 0xffff0000}},
     0,
     kCode + 4},
    {"DivhByAZeroLowerHalfSetsOnlyOverflow",
     {0x1041},
     {{1, 0x10000}, {2, 100}},
     kPswZ | kPswCY,
     {{2, 100}},
     kPswZ | kPswCY | kPswOV,
     kCode + 2},
    {"DivhDividesByTheSignedLowerHalf",
     {0x1041},
     {{1, 0x1fffe}, {2, 7}},
     0,
     {{2, 0xfffffffd}},
     kPswS,
     kCode + 2},
    {"DivOfMostNegativeByMinusOneOverflows",
     {0x17e1, 0x1ac0},
     {{1, 0xffffffff}, {2, 0x80000000}, {3, 0x55}},
     kPswCY,
     {{2, 0x80000000}, {3, 0}},
     kPswS | kPswOV | kPswCY,
     kCode + 4},
    {"DivuIntoTheSameRegisterKeepsTheRemainder",
     {0x17e1, 0x12c2},
     {{1, 7}, {2, 100}},
     0,
     {{2, 2}},
     0,
     kCode + 4},
    {"DivhuDividesByTheUnsignedLowerHalf",
     {0x17e1, 0x1a82},
     {{1, 0x1ffff}, {2, 0x80000000}},
     0,
     {{2, 0x8000}, {3, 0x8000}},
     0,
     kCode + 4},

    // Shifts, swaps, extensions.
    {"ShrPutsTheLastBitOutIntoCarry", {0x1281}, {{2, 3}}, 0, {{2, 1}}, kPswCY, kCode + 2},
    {"ShrByZeroClearsCarryAndOverflow",
     {0x1280},
     {{2, 0x80000000}},
     kPswCY | kPswOV,
     {{2, 0x80000000}},
     kPswS,
     kCode + 2},
    {"Sar31SpreadsTheSign", {0x12bf}, {{2, 0x80000000}}, 0, {{2, 0xffffffff}}, kPswS, kCode + 2},
    {"ShlByRegisterUsesFiveBitsOfTheCount",
     {0x17e1, 0x00c0},
     {{1, 33}, {2, 0x80000001}},
     0,
     {{2, 2}},
     kPswCY,
     kCode + 4},
    {"BswSetsCarryForAZeroByte",
     {0x0fe0, 0x1340},
     {{1, 0x12003456}},
     0,
     {{2, 0x56340012}},
     kPswCY,
     kCode + 4},
    {"BshTestsTheLowerHalfForZero",
     {0x0fe0, 0x1342},
     {{1, 0x12340000}},
     0,
     {{2, 0x34120000}},
     kPswZ | kPswCY,
     kCode + 4},
    {"HswSwapsHalfWords",
     {0x0fe0, 0x1344},
     {{1, 0x8000ffff}},
     kPswCY,
     {{2, 0xffff8000}},
     kPswS,
     kCode + 4},
    {"SxbSignExtendsTheByte", {0x00a2}, {{2, 0x12345680}}, 0, {{2, 0xffffff80}}, 0, kCode + 2},
    {"ZxhZeroExtendsTheHalfWord", {0x00c2}, {{2, 0xffff8001}}, 0, {{2, 0x8001}}, 0, kCode + 2},

    // Conditions.
    {"SetfGeWhenSignEqualsOverflow",
     {0x17ee, 0x0000},
     {{2, 7}},
     kPswS | kPswOV,
     {{2, 1}},
     kPswS | kPswOV,
     kCode + 4},
    {"SasfLtShiftsInTheCondition",
     {0x17e6, 0x0200},
     {{2, 0x80000001}},
     kPswS,
     {{2, 3}},
     kPswS,
     kCode + 4},
    {"CmovNhPicksReg1OnCarry",
     {0x17e1, 0x1b26},
     {{1, 0x11}, {2, 0x22}},
     kPswCY,
     {{3, 0x11}},
     kPswCY,
     kCode + 4},
    {"CmovImm5PicksReg2WhenTheConditionFails",
     {0x17fb, 0x1b06},
     {{2, 0x22}},
     0,
     {{3, 0x22}},
     0,
     kCode + 4},
    {"CmovImm5PicksTheImmediate",
     {0x17fb, 0x1b06},
     {{2, 0x22}},
     kPswZ,
     {{3, 0xfffffffb}},
     kPswZ,
     kCode + 4},
    {"BneNotTakenFallsThrough", {0xf58a}, {}, kPswZ, {}, kPswZ, kCode + 2},
    {"BneTakenBackwards", {0xf58a}, {}, 0, {}, 0, kCode - 0x20},

    // Jumps and calls.
    {"JarlLinksAndJumpsBackwards", {0x17bf, 0xff00}, {}, 0, {{2, kCode + 4}}, 0, kCode - 0x100},
    {"JmpIgnoresBitZero", {0x0061}, {{1, 0x100201}}, 0, {}, 0, 0x100200},
    {"SwitchJumpsByASignedTableEntry", {0x0041, 0x0003, 0xfffe}, {{1, 1}}, 0, {}, 0, kCode - 2},
    {"CalltJumpsThroughTheTableAndSavesPcAndPsw",
     {0x0201},
     {{Sr(kCTBP), kData}},
     0x13,
     {{Sr(kCTPC), kCode + 2}, {Sr(kCTPSW), 0x13}},
     0x13,
     kData + 0x80,
     {{kData, 0x00800000}}},
    {"CtretRestoresPcAndPsw",
     {0x07e0, 0x0144},
     {{Sr(kCTPC), 0x100401}, {Sr(kCTPSW), 0x1b}},
     0,
     {},
     0x1b,
     0x100400},
    {"RetiWithEpReturnsThroughEipc",
     {0x07e0, 0x0140},
     {{Sr(kEIPC), 0x100500}, {Sr(kEIPSW), 0x05}, {Sr(kFEPC), 0x100600}},
     kPswEP | kPswNP,
     {},
     0x05,
     0x100500},
    {"RetiWithNpAloneReturnsThroughFepc",
     {0x07e0, 0x0140},
     {{Sr(kEIPC), 0x100500}, {Sr(kFEPC), 0x100600}, {Sr(kFEPSW), 0x0a}},
     kPswNP,
     {},
     0x0a,
     0x100600},
    {"DbretReturnsThroughDbpc",
     {0x07e0, 0x0146},
     {{Sr(kDBPC), 0x100300}, {Sr(kDBPSW), 0x21}},
     0xe0,
     {},
     0x21,
     0x100300},

    // Stack frames.
    {"PreparePushesAllocatesAndCopiesSpToEp",
     {0x0784, 0x0823},
     {{3, kData + 0x100}, {20, 0x20}, {31, 0x31}},
     0,
     {{3, kData + 0xf0}, {30, kData + 0xf0}},
     0,
     kCode + 4,
     {},
     {{kData + 0xfc, 0x20}, {kData + 0xf8, 0x31}}},
    {"PrepareLoadsA32BitEp",
     {0x0782, 0x401b, 0x5678, 0x1234},
     {{3, kData + 0x100}, {25, 0x25}},
     0,
     {{3, kData + 0xf8}, {30, 0x12345678}},
     0,
     kCode + 8,
     {},
     {{kData + 0xfc, 0x25}}},
    {"DisposePopsAndJumpsThroughLp",
     {0x0644, 0x083f},
     {{3, kData + 0xf0}},
     0,
     {{3, kData + 0x100}, {31, 0x100400}, {20, 0xaa}},
     0,
     0x100400,
     {{kData + 0xf8, 0x100400}, {kData + 0xfc, 0xaa}}},

    // Loads and stores.
    {"LdBuTakesDisplacementBitZeroFromTheFirstHalfWord",
     {0x17a1, 0x0005},
     {{1, kData}},
     0,
     {{2, 0xff}},
     0,
     kCode + 4,
     {{kData + 4, 0x0000ff00}}},
    {"LdWAtAnUnalignedAddressIgnoresTheLowBits",
     {0x1721, 0x0007},
     {{1, kData}},
     0,
     {{2, 0xcafef00d}},
     0,
     kCode + 4,
     {{kData + 4, 0xcafef00d}}},
    {"LdHuWithANegativeDisplacement",
     {0x17e1, 0xffff},
     {{1, kData + 4}},
     0,
     {{2, 0xbeef}},
     0,
     kCode + 4,
     {{kData, 0xbeef0000}}},
    {"StHAtAnOddAddressWritesTheAlignedHalfWord",
     {0x1761, 0x0002},
     {{1, kData + 1}, {2, 0xabcd1234}},
     0,
     {},
     0,
     kCode + 4,
     {{kData, 0}},
     {{kData, 0x12340000}}},
    {"SldBuZeroExtends",
     {0x1065},
     {{30, kData}},
     0,
     {{2, 0x80}},
     0,
     kCode + 2,
     {{kData + 4, 0x00008000}}},
    {"SldHuScalesItsDisplacement",
     {0x1075},
     {{30, kData}},
     0,
     {{2, 0xfedc}},
     0,
     kCode + 2,
     {{kData + 8, 0xfedc0000}}},
    {"SstWAtTheLargestDisplacement",
     {0x157f},
     {{30, kData}, {2, 0x77}},
     0,
     {},
     0,
     kCode + 2,
     {},
     {{kData + 0xfc, 0x77}}},

    // Bit operations: Z tells whether the bit was 0.
    {"Set1SetsZeroFromTheOldBitAndWritesTheByte",
     {0x1fc1, 0x0002},
     {{1, kData}},
     0x0e,
     {},
     0x0f,
     kCode + 4,
     {{kData, 0x00f70000}},
     {{kData, 0x00ff0000}}},
    {"Tst1OnlyTests",
     {0xdfc1, 0x0002},
     {{1, kData}},
     kPswZ,
     {},
     0,
     kCode + 4,
     {{kData, 0x00080000}},
     {{kData, 0x00080000}}},
    {"Not1RegisterFormUsesThreeBitsOfReg2",
     {0x17e1, 0x00e2},
     {{1, kData + 3}, {2, 0xfd}},
     kPswZ,
     {},
     0,
     kCode + 4,
     {{kData, 0x20000000}},
     {{kData, 0}}},
    {"Clr1RegisterForm",
     {0x17e1, 0x00e4},
     {{1, kData + 1}, {2, 7}},
     0,
     {},
     0,
     kCode + 4,
     {{kData, 0x8000}},
     {{kData, 0}}},

    // System registers.
    {"LdsrKeepsThePswLowEightBits", {0x2fe1, 0x0020}, {{1, 0xffffffff}}, 0, {}, 0xff, kCode + 4},
    {"LdsrCannotWriteEcr",
     {0x27e1, 0x0020},
     {{1, 0x1234}, {Sr(kECR), 0x40}},
     0,
     {{Sr(kECR), 0x40}},
     0,
     kCode + 4},
    {"StsrOfAMissingRegisterGivesZero", {0x17e7, 0x0040}, {{2, 0x55}}, 0, {{2, 0}}, 0, kCode + 4},
    {"EiClearsId", {0x87e0, 0x0160}, {}, 0x2f, {}, 0x0f, kCode + 4},
    {"DiSetsId", {0x07e0, 0x0160}, {}, 0x0f, {}, 0x2f, kCode + 4},
};

class InstructionTest : public ::testing::TestWithParam<InstructionCase> {};

// Each case gets its own memory and CPU, so no case depends on another or on the table's order.
TEST_P(InstructionTest, ExecutesWithKnownResult) {
  const InstructionCase& c = GetParam();
  BoardMemory memory;
  V850Cpu cpu(memory);
  // Has to come before the registers are filled in, because Reset zeroes them.
  cpu.Reset(kCode);
  for (size_t i = 0; i < c.code.size(); ++i)
    memory.Write16(kCode + 2 * static_cast<uint32_t>(i), c.code[i]);
  for (const Word& w : c.memory_before) memory.Write32(w.address, w.value);
  // A reference into the CPU, so the checks after Run see the new state through it.
  CpuRegisters& regs = cpu.regs();
  // Both arms of the conditional are lvalues of the same type, so the assignment goes to whichever
  // register file the id selects: Sr(5) is 105 and lands in sr[5].
  for (const Value& v : c.before) (v.reg >= 100 ? regs.sr[v.reg - 100] : regs.r[v.reg]) = v.value;
  // Written after the loop, so psw_before wins over a PSW entry in the before list. It also
  // replaces the 0x20 that Reset leaves there.
  regs.sr[kPSW] = c.psw_before;
  // A copy, not a reference: it must be taken once all inputs are in place and before Run, since
  // the unchanged registers are compared with it.
  const CpuRegisters start = regs;

  // With a budget of one, a jump stops at its target without executing what lies there, so the
  // target needs no valid code.
  const RunResult result = cpu.Run(1);
  // kNone means the budget ran out normally. An encoding the CPU takes for an undefined opcode
  // would show up here as kException.
  EXPECT_EQ(result.event, CpuEvent::kNone);
  EXPECT_EQ(result.executed, 1u);
  EXPECT_EQ(regs.pc, c.pc_after);
  EXPECT_EQ(regs.sr[kPSW], c.psw_after);
  // Covers r0 too, which has to stay zero. System ids in the after list are 100 or more and never
  // match r, so they are left to the next loop.
  for (int r = 0; r < 32; ++r) {
    uint32_t want = start.r[r];
    for (const Value& v : c.after) {
      if (v.reg == r) want = v.value;
    }
    EXPECT_EQ(regs.r[r], want) << "r" << r;
  }
  // The general registers were compared above; this pass picks out the system registers by their
  // offset of 100.
  for (const Value& v : c.after) {
    if (v.reg >= 100) {
      EXPECT_EQ(regs.sr[v.reg - 100], v.value) << "system register " << v.reg - 100;
    }
  }
  for (const Word& w : c.memory_after)
    EXPECT_EQ(memory.Read32(w.address), w.value) << std::hex << w.address;
}

// The lambda replaces GoogleTest's numeric suffix with the case name, giving
// Table/InstructionTest.ExecutesWithKnownResult/SubBorrows, so one case can be selected with a
// filter.
INSTANTIATE_TEST_SUITE_P(Table, InstructionTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<InstructionCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace vboard
