// The ELF reader's fuzz body in the test run: the fixture programs and crafted images, then a
// bounded, repeatable series of damaged copies of them (bytes changed, header and table fields
// set to edge values, files cut short). Under the sanitizers any read outside the file or the
// tables fails the run; the body itself traps on a file left open or an unsorted table.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "tests/fuzz/elf_loader_fuzz.h"
#include "tests/symbols/load/elf_image.h"
#include "tests/symbols/load/load_test_support.h"

namespace {

constexpr int kMutantsPerSeed = 300;

std::vector<std::vector<uint8_t>> Seeds() {
  std::vector<std::vector<uint8_t>> seeds;
  for (const char* name : {"types_O0", "calls_O2", "demo"})
    seeds.push_back(loadtest::ReadSourceFile(loadtest::ProgramPath(name)));
  elftest::ElfImage crafted;
  crafted.Add(".text", 0x100000, elftest::Pattern(0x600, 1))
      .AddNoBits(".bss", 0x100800, 0x40)
      .Add(".debug_info", 0, elftest::EmptyDwarfInfo(0x20), 0)
      .AddSymbol("_start", 0x100000)
      .AddSymbol("___xfer", 1)
      .AddSegment(0x100000, 0x101000, 0x600, elftest::Pattern(0x80, 3));
  seeds.push_back(crafted.Build());
  return seeds;
}

uint32_t EdgeValue(std::mt19937& random, size_t size) {
  const uint32_t values[] = {0,
                             1,
                             0x7FFFFFFF,
                             0xFFFFFFFF,
                             0xFFFFFFF0,
                             static_cast<uint32_t>(size),
                             static_cast<uint32_t>(size) - 1,
                             0x8000,
                             static_cast<uint32_t>(random())};
  return values[random() % (sizeof values / sizeof values[0])];
}

std::vector<uint8_t> Mutant(const std::vector<uint8_t>& seed, std::mt19937& random) {
  std::vector<uint8_t> m = seed;
  switch (random() % 4) {
    case 0:  // a few bytes anywhere
      for (uint32_t n = 1 + random() % 8; n > 0; --n)
        m[random() % m.size()] = static_cast<uint8_t>(random());
      break;
    case 1: {  // a header field
      const uint32_t at = (random() % 12) * 4 + 4;
      elftest::Put32(m, at, EdgeValue(random, m.size()));
      break;
    }
    case 2: {  // a field of the section or program header tables
      const uint32_t table =
          elftest::Get32(m, random() % 2 ? elftest::kShoffField : elftest::kPhoffField);
      const uint32_t at = table + (random() % 64) * 4;
      if (at + 4 <= m.size()) elftest::Put32(m, at, EdgeValue(random, m.size()));
      break;
    }
    default:  // cut short
      m.resize(random() % m.size());
      break;
  }
  return m;
}

TEST(ElfLoaderFuzzReplayTest, DamagedProgramsNeverReadOutsideTheirFile) {
  std::mt19937 random(20240601);
  int failed_passes = 0;
  for (const std::vector<uint8_t>& seed : Seeds()) {
    ASSERT_GT(seed.size(), 1000u);
    // Every pass but the one that takes the program for a prebuilt type table.
    ASSERT_EQ(FuzzLoadElfFile(seed.data(), seed.size()), kElfFuzzPasses - 1);
    for (int i = 0; i < kMutantsPerSeed; ++i) {
      const std::vector<uint8_t> m = Mutant(seed, random);
      failed_passes += kElfFuzzPasses - 1 - FuzzLoadElfFile(m.data(), m.size());
    }
  }
  // The damage reached the checks: many loads failed (and none went astray).
  EXPECT_GT(failed_passes, kMutantsPerSeed);
}

}  // namespace
