// The COFF reader's fuzz body in the test run: the generator's programs, then a bounded,
// repeatable series of damaged copies of them (bytes changed, header, section and symbol fields
// set to edge values, files cut short). Under the sanitizers any read outside the file or the
// tables fails the run; the body itself traps on a file left open or an unsorted table.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "tests/fuzz/coff_loader_fuzz.h"
#include "tests/symbols/load/load_test_support.h"

namespace {

constexpr int kMutantsPerSeed = 400;
constexpr uint32_t kSymbolBytes = 18;

uint32_t Get32(const std::vector<uint8_t>& b, uint32_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}
void Put32(std::vector<uint8_t>& b, uint32_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

uint32_t EdgeValue(std::mt19937& random, size_t size) {
  const uint32_t values[] = {0,
                             1,
                             2,
                             0x7FFFFFFF,
                             0xFFFFFFFF,
                             0xFFFFFFF0,
                             0x8000,
                             static_cast<uint32_t>(size),
                             static_cast<uint32_t>(random() % 64),
                             static_cast<uint32_t>(random())};
  return values[random() % (sizeof values / sizeof values[0])];
}

std::vector<uint8_t> Mutant(const std::vector<uint8_t>& seed, std::mt19937& random) {
  std::vector<uint8_t> m = seed;
  switch (random() % 5) {
    case 0:  // a few bytes anywhere
      for (uint32_t n = 1 + random() % 8; n > 0; --n)
        m[random() % m.size()] = static_cast<uint8_t>(random());
      break;
    case 1: {  // a field of the file header or the section table
      const uint32_t at = static_cast<uint32_t>(random() % 30) * 2;
      if (at + 4 <= 48) {
        Put32(m, at, EdgeValue(random, m.size()));
      } else {
        const uint32_t field = 48 + (random() % 40) * 4;
        if (field + 4 <= m.size()) Put32(m, field, EdgeValue(random, m.size()));
      }
      break;
    }
    case 2: {  // a field of a symbol entry or an auxiliary entry
      const uint32_t table = Get32(m, 8);
      const uint32_t count = Get32(m, 12);
      const uint32_t at = table + (random() % (count ? count : 1)) * kSymbolBytes +
                          static_cast<uint32_t>(random() % 14);
      if (at + 4 <= m.size()) Put32(m, at, EdgeValue(random, m.size()));
      break;
    }
    case 3: {  // a storage class or an auxiliary count
      const uint32_t table = Get32(m, 8);
      const uint32_t count = Get32(m, 12);
      const uint32_t at = table + (random() % (count ? count : 1)) * kSymbolBytes + 16 +
                          static_cast<uint32_t>(random() % 2);
      if (at < m.size()) m[at] = static_cast<uint8_t>(random() % 2 ? random() % 110 : random() % 4);
      break;
    }
    default:  // cut short
      m.resize(random() % m.size());
      break;
  }
  return m;
}

TEST(CoffLoaderFuzzReplayTest, DamagedProgramsNeverReadOutsideTheirFile) {
  std::mt19937 random(20261218);
  int failed_passes = 0;
  for (const char* name : {"symbols", "structs", "enums", "arrays", "lines"}) {
    const std::vector<uint8_t> seed =
        loadtest::ReadSourceFile(std::string("tests/fixtures/coff/") + name + ".cof");
    ASSERT_GT(seed.size(), 200u) << name;
    ASSERT_EQ(FuzzLoadCoffFile(seed.data(), seed.size()), kCoffFuzzPasses) << name;
    for (int i = 0; i < kMutantsPerSeed; ++i) {
      const std::vector<uint8_t> m = Mutant(seed, random);
      failed_passes += kCoffFuzzPasses - FuzzLoadCoffFile(m.data(), m.size());
    }
  }
  // The damage reached the checks: many loads failed (and none went astray).
  EXPECT_GT(failed_passes, kMutantsPerSeed);
}

}  // namespace
