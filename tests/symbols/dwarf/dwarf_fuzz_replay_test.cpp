// The DWARF readers' fuzz body in the test run: the committed seeds (the debugging sections of
// the fixture programs), then a bounded, repeatable series of damaged copies of them (bytes
// changed, lengths, offsets and counts set to edge values, sections cut short, the head's
// lengths changed). Under the sanitizers any read or write outside the sections or the tables
// fails the run; the body itself traps on a result that is no load result code.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "support/byte_cursor.h"
#include "symbols/storage/modules_lines.h"
#include "symbols/storage/scopes.h"
#include "symbols/storage/symbol_database.h"
#include "tests/fuzz/dwarf_reader_fuzz.h"

namespace {

constexpr int kMutantsPerSeed = 400;

std::vector<uint8_t> Seed(const std::string& name) {
  std::ifstream file(std::string(VANTREL_SOURCE_DIR) + "/tests/fuzz/seeds/dwarf_reader/" + name,
                     std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(file)),
                              std::istreambuf_iterator<char>());
}

uint32_t Get32(const std::vector<uint8_t>& b, size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | uint32_t{b[at + 3]} << 24;
}
void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  vsupport::StoreLittleEndian(std::span<uint8_t>(b).subspan(at, 4), v);
}

uint32_t EdgeValue(std::mt19937& random) {
  const uint32_t values[] = {0,
                             1,
                             2,
                             0x7F,
                             0x80,
                             0xFF,
                             0x7FFFFFFF,
                             0xFFFFFFFF,
                             0xFFFFFFF0,
                             0x10000,
                             static_cast<uint32_t>(random())};
  return values[random() % (sizeof values / sizeof values[0])];
}

std::vector<uint8_t> Mutant(const std::vector<uint8_t>& seed, std::mt19937& random) {
  std::vector<uint8_t> m = seed;
  const size_t body = m.size() - kDwarfFuzzHeadBytes;
  switch (random() % 5) {
    case 0:  // a few bytes anywhere in the sections
      for (uint32_t n = 1 + random() % 8; n > 0; --n)
        m[kDwarfFuzzHeadBytes + random() % body] = static_cast<uint8_t>(random());
      break;
    case 1: {  // a word in the first 256 bytes of a section: unit and header fields
      const int section = random() % kDwarfFuzzSections;
      size_t start = kDwarfFuzzHeadBytes;
      for (int i = 0; i < section; ++i) start += Get32(m, 4 * i);
      const uint32_t size = Get32(m, 4 * section);
      if (size < 8) break;
      Put32(m, start + random() % (std::min<uint32_t>(size, 256) - 3), EdgeValue(random));
      break;
    }
    case 2:  // a word anywhere
      Put32(m, kDwarfFuzzHeadBytes + random() % (body - 3), EdgeValue(random));
      break;
    case 3:  // a section's length in the head: the sections behind it shift
      Put32(m, 4 * (random() % kDwarfFuzzSections), EdgeValue(random) % (body + 1));
      break;
    default:  // cut short
      m.resize(kDwarfFuzzHeadBytes + random() % body);
      break;
  }
  return m;
}

TEST(DwarfReaderFuzzReplayTest, DamagedSectionsNeverReadOutsideTheirBounds) {
  if (!SymbolTablesReady()) InitSymbolTables(4);
  std::mt19937 random(20261218);
  int failed_passes = 0;
  for (const char* name : {"types_O0.dwarf", "calls_O2.dwarf", "demo.dwarf"}) {
    const std::vector<uint8_t> seed = Seed(name);
    ASSERT_GT(seed.size(), 4000u) << name;
    // A sound program reads in every pass, and its modules and scopes are there.
    ASSERT_EQ(FuzzReadDwarf(seed.data(), seed.size()), kDwarfFuzzPasses) << name;
    EXPECT_GT(ModuleCount, 0u) << name;
    EXPECT_GT(ScopeCount, 5u) << name;
    for (int i = 0; i < kMutantsPerSeed; ++i) {
      const std::vector<uint8_t> m = Mutant(seed, random);
      failed_passes += kDwarfFuzzPasses - FuzzReadDwarf(m.data(), m.size());
    }
  }
  // The damage reached the checks: many reads failed (and none went astray).
  EXPECT_GT(failed_passes, kMutantsPerSeed);
  ResetSymbolTables();
}

// The input's layout: the sections one after the other behind their lengths.
TEST(DwarfReaderFuzzReplayTest, InputsAreTheSectionsBehindTheirLengths) {
  const std::vector<uint8_t> input = DwarfFuzzInput({{1, 2}, {}, {3}});
  ASSERT_EQ(input.size(), kDwarfFuzzHeadBytes + 3);
  EXPECT_EQ(Get32(input, 0), 2u);
  EXPECT_EQ(Get32(input, 4), 0u);
  EXPECT_EQ(Get32(input, 8), 1u);
  EXPECT_EQ(Get32(input, 28), 0u);
  EXPECT_EQ(std::vector<uint8_t>(input.begin() + kDwarfFuzzHeadBytes, input.end()),
            (std::vector<uint8_t>{1, 2, 3}));
}

}  // namespace
