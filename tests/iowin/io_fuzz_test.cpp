// The fuzz target's run over the seed files (the run set-up's definition file, the fixtures)
// and a bounded number of mutations of them, so that every test run under ASan and UBSan
// exercises the reader on damaged input. Deterministic: the mutations come from a fixed seed.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "tests/fuzz/io_definition_fuzz_body.h"
#include "tests/iowin/io_test_support.h"

namespace {

std::vector<std::string> Seeds() {
  std::vector<std::string> seeds = {iotest::RunDefinitionFile()};
  for (const char* dir : {"/tests/fixtures/iodefs/errors", "/tests/fixtures/iodefs/preprocess"}) {
    for (const auto& entry :
         std::filesystem::directory_iterator(std::string(VANTREL_SOURCE_DIR) + dir)) {
      std::ifstream in(entry.path(), std::ios::binary);
      seeds.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
  }
  return seeds;
}

void RunOnce(const std::string& bytes) {
  FuzzIoDefinition(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

TEST(IoFuzzTest, SeedsAndTheirMutationsKeepEveryBound) {
  iotest::FreshIoDatabase();
  const std::vector<std::string> seeds = Seeds();
  ASSERT_GE(seeds.size(), 5u);
  for (const std::string& seed : seeds) RunOnce(seed);
  std::mt19937 random(0x850);
  const std::string tokens[] = {"{",         "}",          ";",    ",",  ":",   "=",  "(",
                                ")",         "\"",         "[",    "]",  "$",   "%",  "#if ",
                                "#else\r\n", "#endif\r\n", "\r\n", "/*", "//",  "\\", "flag",
                                "value",     "help",       "str",  "0x", "\x83"};
  for (int round = 0; round < 600; ++round) {
    std::string bytes = seeds[random() % seeds.size()];
    const int edits = 1 + static_cast<int>(random() % 8);
    for (int e = 0; e < edits && !bytes.empty(); ++e) {
      const size_t at = random() % bytes.size();
      switch (random() % 4) {
        case 0: bytes[at] = static_cast<char>(random()); break;
        case 1: bytes.erase(at, 1 + random() % 16); break;
        case 2: bytes.insert(at, tokens[random() % std::size(tokens)]); break;
        default: bytes = bytes.substr(0, at); break;
      }
    }
    RunOnce(bytes);
  }
}

}  // namespace
