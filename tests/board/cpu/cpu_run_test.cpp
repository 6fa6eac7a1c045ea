// How the CPU stops: break half-words (not executed), TRAP/DBTRAP/illegal opcodes (entered as
// the architecture says, then the PC set back), HALT (a wait that Run keeps reporting), the
// instruction budget, r0, and that stopping and resuming anywhere gives the same run.
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <iterator>

#include "board/cpu/cpu.h"
#include "board/cpu/memory.h"
#include "tests/board/cpu/fixture_support.h"

namespace vboard {
namespace {

constexpr uint32_t kCode = 0x00100000;

class CpuRunTest : public ::testing::Test {
 protected:
  void Load(std::initializer_list<uint16_t> code) {
    uint32_t at = kCode;
    for (uint16_t hw : code) {
      memory_.Write16(at, hw);
      at += 2;
    }
    cpu_.Reset(kCode);
  }
  BoardMemory memory_;
  V850Cpu cpu_{memory_};
};

constexpr uint16_t kNop = 0x0000;
constexpr uint16_t kAddImm1R5[] = {0x2a41};  // ADD 1, r5

// Code fetched where reads do not go straight to a page (unmapped memory reads 0xFF bytes) runs
// on; more than a page of it, from a start that had no page yet, takes the slow path all along.
TEST_F(CpuRunTest, RunningOnThroughMemoryWithoutAPageTakesTheSlowFetchAllAlong) {
  uint32_t start = 0x00400000;
  while (start < 0x10000000 && (memory_.ReadPage(start) != nullptr ||
                                memory_.ReadPage(start + BoardMemory::kPageSize) != nullptr))
    start += BoardMemory::kPageSize;
  ASSERT_LT(start, 0x10000000u);
  ASSERT_EQ(memory_.Read32(start), 0xFFFFFFFFu);
  const uint32_t kStart = start;
  cpu_.Reset(kStart);
  const RunResult result = cpu_.Run(200000);
  EXPECT_GT(cpu_.regs().pc - kStart, BoardMemory::kPageSize) << result.executed;
}

TEST_F(CpuRunTest, PowerOnStateIsZeroRegistersAndPsw20) {
  cpu_.regs().r[7] = 9;
  cpu_.regs().sr[kEIPC] = 9;
  cpu_.Reset(0x00400000);
  for (uint32_t r : cpu_.regs().r) EXPECT_EQ(r, 0u);
  EXPECT_EQ(cpu_.regs().pc, 0x00400000u);
  EXPECT_EQ(cpu_.regs().sr[kPSW], 0x20u);
  EXPECT_EQ(cpu_.regs().sr[kEIPC], 0u);
  EXPECT_FALSE(cpu_.halted());
}

TEST_F(CpuRunTest, BreakHalfWordsStopWithoutBeingExecuted) {
  for (uint16_t halfword : {kBreakUser, kBreakStep, kBreakSyscall}) {
    Load({kAddImm1R5[0], kNop, halfword, kAddImm1R5[0]});
    const RunResult result = cpu_.Run(100);
    EXPECT_EQ(result.event, CpuEvent::kBreakHalfword);
    EXPECT_EQ(result.halfword, halfword);
    EXPECT_EQ(result.executed, 2u);
    EXPECT_EQ(cpu_.regs().pc, kCode + 4);
    EXPECT_EQ(cpu_.regs().r[5], 1u);
    // Running again stops at once at the same place.
    EXPECT_EQ(cpu_.Run(100).executed, 0u);
    EXPECT_EQ(cpu_.regs().pc, kCode + 4);
  }
}

TEST_F(CpuRunTest, TrapIsEnteredThenReportedAtTheTrap) {
  Load({kNop, 0x07e5, 0x0100, kNop});  // TRAP 5
  cpu_.regs().sr[kPSW] = 0x0b;
  cpu_.regs().sr[kECR] = 0x00100000;  // FECC is kept
  const RunResult result = cpu_.Run(100);
  EXPECT_EQ(result.event, CpuEvent::kTrap);
  EXPECT_EQ(result.executed, 2u);
  EXPECT_EQ(result.fault_pc, kCode + 2);
  EXPECT_EQ(cpu_.regs().pc, kCode + 2);
  EXPECT_EQ(cpu_.regs().sr[kEIPC], kCode + 6);
  EXPECT_EQ(cpu_.regs().sr[kEIPSW], 0x0bu);
  EXPECT_EQ(cpu_.regs().sr[kECR], 0x00100045u);
  EXPECT_EQ(cpu_.regs().sr[kPSW], 0x0bu | kPswEP | kPswID);
}

TEST_F(CpuRunTest, TrapVectorsFrom16UpHaveTheirOwnCode) {
  Load({0x07ff, 0x0100});  // TRAP 31
  EXPECT_EQ(cpu_.Run(10).event, CpuEvent::kTrap);
  EXPECT_EQ(cpu_.regs().sr[kECR] & 0xFFFF, 0x5Fu);
}

TEST_F(CpuRunTest, DbtrapSavesIntoDbpcAndDbpsw) {
  Load({0xf840});
  cpu_.regs().sr[kPSW] = 0x03;
  cpu_.regs().sr[kECR] = 0x1234;
  const RunResult result = cpu_.Run(10);
  EXPECT_EQ(result.event, CpuEvent::kDebugTrap);
  EXPECT_EQ(result.fault_pc, kCode);
  EXPECT_EQ(result.executed, 1u);
  EXPECT_EQ(cpu_.regs().pc, kCode);
  EXPECT_EQ(cpu_.regs().sr[kDBPC], kCode + 2);
  EXPECT_EQ(cpu_.regs().sr[kDBPSW], 0x03u);
  EXPECT_EQ(cpu_.regs().sr[kPSW], 0x03u | kPswNP | kPswEP | kPswID);
  EXPECT_EQ(cpu_.regs().sr[kECR], 0x1234u);
}

TEST_F(CpuRunTest, UndefinedOpcodesRaiseTheIllegalOpcodeException) {
  const uint16_t undefined[][2] = {
      {0x07e0, 0x0380},  // extended group, sub-opcode 0111 00
      {0x07e0, 0x07e0},  // extended group, highest sub-opcode
      {0x2fe0, 0x0100},  // TRAP with reg2 set
      {0x07e1, 0x0120},  // HALT with reg1 set
      {0x2840, kNop},    // DIVH with r0 as the divisor (not a break half-word)
      {0x07e1, 0x0340},  // BSW with reg1 set
      {0x07e0, 0x0002},  // SETF with a second half-word other than 0
  };
  for (const auto& code : undefined) {
    Load({kNop, code[0], code[1]});
    cpu_.regs().sr[kPSW] = 0x01;
    const RunResult result = cpu_.Run(10);
    EXPECT_EQ(result.event, CpuEvent::kException) << std::hex << code[0] << " " << code[1];
    EXPECT_EQ(result.fault_pc, kCode + 2);
    EXPECT_EQ(cpu_.regs().pc, kCode + 2);
    EXPECT_EQ(cpu_.regs().sr[kDBPC], kCode + 6);
    EXPECT_EQ(cpu_.regs().sr[kDBPSW], 0x01u);
    EXPECT_EQ(cpu_.regs().sr[kPSW], 0x01u | kPswNP | kPswEP | kPswID);
  }
}

TEST_F(CpuRunTest, HaltWaitsUntilReleased) {
  Load({0x07e0, 0x0120, kAddImm1R5[0], kNop});
  RunResult result = cpu_.Run(100);
  EXPECT_EQ(result.event, CpuEvent::kHalt);
  EXPECT_EQ(result.executed, 1u);
  EXPECT_TRUE(cpu_.halted());
  EXPECT_EQ(cpu_.regs().pc, kCode + 4);
  result = cpu_.Run(100);
  EXPECT_EQ(result.event, CpuEvent::kHalt);
  EXPECT_EQ(result.executed, 0u);
  cpu_.ReleaseHalt();
  result = cpu_.Run(2);
  EXPECT_EQ(result.event, CpuEvent::kNone);
  EXPECT_EQ(cpu_.regs().r[5], 1u);
  // Reset ends the wait too.
  Load({0x07e0, 0x0120});
  cpu_.Run(10);
  cpu_.Reset(kCode);
  EXPECT_FALSE(cpu_.halted());
}

TEST_F(CpuRunTest, RunsExactlyTheBudgetAndCountsIt) {
  Load({0x2a41, 0x2a41, 0x2a41, 0xfdd5});  // ADD 1, r5 three times; BR back to the first
  RunResult result = cpu_.Run(10);
  EXPECT_EQ(result.event, CpuEvent::kNone);
  EXPECT_EQ(result.executed, 10u);
  result = cpu_.Run(0);
  EXPECT_EQ(result.executed, 0u);
  result = cpu_.Run(5);
  EXPECT_EQ(result.executed, 5u);
  EXPECT_EQ(cpu_.instruction_count(), 15u);
  // Three rounds of four instructions, then three more ADDs.
  EXPECT_EQ(cpu_.regs().r[5], 12u);
}

TEST_F(CpuRunTest, R0StaysZeroWhateverIsWrittenToIt) {
  Load({0x0005, 0x0601, 0x1234, 0x5000});  // MOV r5, r0; ADDI 0x1234, r1, r0; MOV r0, r10
  cpu_.regs().r[5] = 77;
  cpu_.regs().r[10] = 55;
  cpu_.regs().r[0] = 99;  // a caller's stray write
  cpu_.Run(3);
  EXPECT_EQ(cpu_.regs().r[0], 0u);
  EXPECT_EQ(cpu_.regs().r[10], 0u);
}

TEST_F(CpuRunTest, StoresIntoCodeAreSeenByTheNextFetch) {
  // ST.H r5, 8[r6] plants a break half-word ahead of the PC; the CPU must stop on it.
  Load({0x2f66, 0x0008, kNop, kNop, kNop, kNop});
  cpu_.regs().r[5] = kBreakStep;
  cpu_.regs().r[6] = kCode;
  const RunResult result = cpu_.Run(100);
  EXPECT_EQ(result.event, CpuEvent::kBreakHalfword);
  EXPECT_EQ(cpu_.regs().pc, kCode + 8);
}

TEST(CpuInternalRamTest, RunsCodeFromInternalRamAndSeesStoresIntoIt) {
  // In the page shared by the internal RAM and the I/O area, reads are direct and writes go
  // through the checked path: a store there must still reach the next fetch.
  BoardMemory memory;
  V850Cpu cpu(memory);
  constexpr uint32_t kStart = 0xFFFFC000;
  const uint16_t code[] = {0x3f66, 0x0008, 0x0000, 0x0000, 0x0000};  // ST.H r7, 8[r6]; NOPs
  for (size_t i = 0; i < std::size(code); ++i)
    memory.Write16(kStart + 2 * static_cast<uint32_t>(i), code[i]);
  cpu.Reset(kStart);
  cpu.regs().r[6] = kStart;
  cpu.regs().r[7] = 0x2a41;  // ADD 1, r5, stored over the NOP at +8
  const RunResult result = cpu.Run(4);
  EXPECT_EQ(result.event, CpuEvent::kNone);
  EXPECT_EQ(cpu.regs().pc, kStart + 10);
  EXPECT_EQ(cpu.regs().r[5], 1u);
  // The hole below the internal RAM stays unwritable.
  memory.Write32(0xFFFFBFF0, 0);
  EXPECT_EQ(memory.Read32(0xFFFFBFF0), 0xFFFFFFFFu);
}

TEST(CpuResumeTest, RunningInSlicesGivesTheSameStateAsOneRun) {
  const std::string elf_path = vboard_test::FixtureDirectory() + "/cprog.elf";
  CpuRegisters whole{};
  uint64_t whole_count = 0;
  for (uint64_t slice : {uint64_t{1} << 40, uint64_t{7}}) {
    BoardMemory memory;
    V850Cpu cpu(memory);
    vboard_test::LoadedElf elf;
    std::string error;
    ASSERT_TRUE(vboard_test::LoadElf(elf_path, memory, &elf, &error)) << error;
    cpu.Reset(elf.entry);
    RunResult result;
    do {
      result = cpu.Run(slice);
    } while (result.event == CpuEvent::kNone);
    ASSERT_EQ(result.event, CpuEvent::kTrap);  // the closing TRAP 31
    if (slice != 7) {
      whole = cpu.regs();
      whole_count = cpu.instruction_count();
      continue;
    }
    EXPECT_EQ(cpu.instruction_count(), whole_count);
    EXPECT_EQ(0, std::memcmp(&whole, &cpu.regs(), sizeof whole));
  }
}

}  // namespace
}  // namespace vboard
