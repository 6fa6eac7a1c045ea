// A differential fuzz of the evaluator: random 32-bit integer expressions evaluated by the
// evaluator and by the host model of its rules (expression_model.h). Seeded, so a failure
// repeats; the failing text and the model's value are printed. Then the libFuzzer target's body
// (tests/fuzz/expression_fuzz.h) replayed on its seeds and on a bounded, repeatable series of
// random inputs: differential rounds chosen by bytes, and texts of any bytes in every mode.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/messages.h"
#include "engine/settings/settings.h"
#include "symbols/evaluator/evaluator.h"
#include "tests/fuzz/expression_fuzz.h"
#include "tests/symbols/evaluator/evaluator_program.h"
#include "tests/symbols/evaluator/expression_model.h"

namespace evaltest {
namespace {

constexpr int kIterations = 1500;
constexpr int kRandomInputs = 600;
constexpr size_t kMaxInputSize = 96;

class ExpressionFuzzTest : public ::testing::Test {
 protected:
  void SetUp() override { program_.Build(); }
  void TearDown() override { DefaultRadix = 16; }
  EvaluatorProgram program_;
};

TEST_F(ExpressionFuzzTest, RandomIntegerExpressionsAgreeWithTheModel) {
  std::mt19937 random(20240617);
  RandomChoices choices(random);
  DefaultRadix = 16;
  ModelVariables variables{};
  int compared = 0;
  for (int i = 0; i < kIterations; ++i) {
    const bool c_mode = i % 2 == 0;
    if (i % 25 == 0) {
      variables = DrawVariables(choices);
      StoreVariables(program_, variables);
    }
    ExpressionModel model(choices, c_mode, variables);
    const std::unique_ptr<Node> tree = model.Make();
    const std::string text = model.Print(*tree);
    const Typed expected = model.Evaluate(*tree);
    if (c_mode) {
      ValueRecord value{};
      ASSERT_EQ(EvaluateC(text, &value), 0) << text;
      const uint32_t immediate = value.immediate;
      const uint32_t type = value.type;
      const uint16_t kind = value.kind;
      ASSERT_EQ(immediate, expected.value) << text;
      ASSERT_EQ(type, expected.type) << text;
      ASSERT_TRUE(kind & kValueScalarHeld) << text;
    } else {
      uint32_t value = 0;
      ASSERT_EQ(EvaluateArgument(text, &value), 0) << text;
      ASSERT_EQ(value, expected.value) << text;
    }
    ++compared;
  }
  EXPECT_EQ(compared, kIterations);
}

std::vector<std::vector<uint8_t>> SeedInputs() {
  std::vector<std::vector<uint8_t>> seeds;
  const std::filesystem::path folder =
      std::filesystem::path(VANTREL_SOURCE_DIR) / "tests/fuzz/seeds/expression";
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    std::ifstream in(entry.path(), std::ios::binary);
    seeds.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  return seeds;
}

class ExpressionFuzzReplayTest : public ::testing::Test {
 protected:
  void SetUp() override { PrepareFuzzProgram(program_); }
  void TearDown() override { DefaultRadix = 16; }
  EvaluatorProgram program_;
};

TEST_F(ExpressionFuzzReplayTest, SeedsAndRandomInputsHold) {
  const std::vector<std::vector<uint8_t>> seeds = SeedInputs();
  ASSERT_GE(seeds.size(), 4u);
  std::string failure;
  // The set-up is what the rounds rely on: "TWICE" is defined, and the map holds the program
  // only, so that writes elsewhere go nowhere.
  ValueRecord value{};
  ASSERT_EQ(EvaluateC("TWICE", &value), 0);
  const uint32_t twice = value.immediate;  // the record is packed: no reference to its fields
  ASSERT_EQ(twice, 84u);
  ASSERT_EQ(EvaluateC("*(int*)0x180000=1", &value, true), 0);
  ASSERT_EQ(program_.Word(0x180000), 0u);
  for (const std::vector<uint8_t>& seed : seeds)
    EXPECT_TRUE(FuzzExpression(program_, seed.data(), seed.size(), &failure)) << failure;
  std::mt19937 random(1781);
  int text_rounds = 0;
  for (int i = 0; i < kRandomInputs; ++i) {
    std::vector<uint8_t> input(1 + random() % kMaxInputSize);
    for (uint8_t& byte : input) byte = static_cast<uint8_t>(random());
    if (input[0] & 0x80) {
      // Texts mostly of the characters expressions are made of.
      static const char kAlphabet[] =
          "0123456789+-*/%&|^!~<>=?:()[].,'\"_$@\\ xXLcountreg"
          "ptrflagsTWICEVAL(sizeof)struct point";
      for (size_t n = 1; n < input.size(); ++n)
        if (random() % 8)
          input[n] = static_cast<uint8_t>(kAlphabet[random() % (sizeof kAlphabet - 1)]);
      ++text_rounds;
    }
    ASSERT_TRUE(FuzzExpression(program_, input.data(), input.size(), &failure)) << failure;
  }
  EXPECT_GT(text_rounds, kRandomInputs / 4);
}

}  // namespace
}  // namespace evaltest
