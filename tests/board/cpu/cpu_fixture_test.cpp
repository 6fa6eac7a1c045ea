// Runs each fixture program of tests/fixtures/cpu on the board's CPU and compares the final
// registers and memory with the state GDB's simulator reached (corrected where the simulator
// is wrong; see tools/cpu_fixtures). $VANTREL_CPU_FIXTURE_DIR points the test at a freshly
// rebuilt set (the live "toolchain" check).
#include <gtest/gtest.h>

#include <sstream>

#include "board/cpu/cpu.h"
#include "board/cpu/memory.h"
#include "tests/board/cpu/fixture_support.h"

namespace vboard_test {
namespace {

constexpr uint64_t kInstructionLimit = 200'000'000;

class CpuFixtureTest : public ::testing::TestWithParam<const char*> {};

TEST_P(CpuFixtureTest, FinalStateMatchesReference) {
  const std::string base = FixtureDirectory() + "/" + GetParam();
  ExpectedState expected;
  std::string error;
  ASSERT_TRUE(ReadExpectedState(base + ".expected", &expected, &error)) << error;

  vboard::BoardMemory memory;
  vboard::V850Cpu cpu(memory);
  LoadedElf elf;
  ASSERT_TRUE(LoadElf(base + ".elf", memory, &elf, &error)) << error;
  uint64_t executed = 0;
  ASSERT_TRUE(RunToStop(cpu, memory, elf, expected.stop, kInstructionLimit, &executed, &error))
      << error;

  std::ostringstream mismatches;
  int count = 0;
  for (const auto& [name, value] : expected.registers) {
    const uint32_t* reg = FindRegister(cpu.regs(), name);
    ASSERT_NE(reg, nullptr) << "unknown register " << name;
    if (*reg != value && ++count <= 40) {
      mismatches << std::hex << name << ": expected 0x" << value << ", got 0x" << *reg << "\n";
    }
  }
  for (size_t i = 0; i < expected.memory_words.size(); ++i) {
    const uint32_t address = expected.memory_start + 4 * static_cast<uint32_t>(i);
    const uint32_t got = memory.Read32(address);
    if (got != expected.memory_words[i] && ++count <= 40) {
      mismatches << std::hex << "mem 0x" << address << ": expected 0x" << expected.memory_words[i]
                 << ", got 0x" << got << "\n";
    }
  }
  EXPECT_EQ(count, 0) << count << " differences after " << executed << " instructions:\n"
                      << mismatches.str();
}

INSTANTIATE_TEST_SUITE_P(Programs, CpuFixtureTest,
                         ::testing::Values("alu", "cond", "muldiv", "shift", "ldst", "flow",
                                           "frame", "trap", "cprog", "cprog_os", "bench"));

}  // namespace
}  // namespace vboard_test
