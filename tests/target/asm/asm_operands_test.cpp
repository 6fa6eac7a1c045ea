// The names and the operand reader of the line assembler: register aliases, condition names,
// register numbers, operand shapes and the template each shape selects.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/messages.h"
#include "engine/settings/settings.h"
#include "target/asm/asm_names.h"
#include "target/asm/asm_operands.h"
#include "target/disasm/disassembler.h"
#include "target/disasm/opcode_table.h"
#include "tests/support/scoped_evaluator.h"

namespace {

class AsmOperandsTest : public ::testing::Test {
 protected:
  testsupport::ScopedEvaluator evaluator_;  // the values are expressions
  void SetUp() override {
    CpuFeatures = kCpuFeatureV850e;
    DefaultRadix = 16;
    CommandError = 0;
  }
  void TearDown() override { CpuFeatures = kCpuFeatureV850e; }
};

TEST_F(AsmOperandsTest, RegisterAliasesNeedTheirWholeName) {
  struct {
    const char* text;
    int number;
  } cases[] = {
      {"sp", 3},   {"GP,", 4},  {"Tp]", 5},
      {"ep", 30},  {"lp ", 31}, {"spx", -1},  // an identifier goes on
      {"sp_", -1}, {"s", -1},   {"hp", -1},   // hp is a token, not an alias
      {"", -1},
  };
  for (const auto& c : cases) EXPECT_EQ(LookupRegisterAlias(c.text), c.number) << c.text;
}

TEST_F(AsmOperandsTest, ConditionNamesOfOneAndTwoLetters) {
  struct {
    const char* text;
    uint16_t code;
    int length;
  } cases[] = {
      {"GT", 15, 2},
      {"ge", 14, 2},
      {"NE", 10, 2},
      {"N", 4, 1},
      {"N,", 4, 1},
      {"E r1", 2, 1},
      {"L", 1, 1},
      {"C", 1, 1},
      {"NC", 9, 2},
      {"SA", 13, 2},
      {"Z\t", 2, 1},
      {"X", kNoConditionCode, 0},
      {"T", kNoConditionCode, 0},  // "always" has no name
      {"", kNoConditionCode, 0},
  };
  for (const auto& c : cases) {
    int length = 0;
    EXPECT_EQ(LookupConditionName(c.text, &length), c.code) << c.text;
    if (c.code != kNoConditionCode) {
      EXPECT_EQ(length, c.length) << c.text;
    }
  }
  // The condition operands belong to the V850E extensions.
  CpuFeatures = 0;
  EXPECT_EQ(LookupConditionName("GT", nullptr), kNoConditionCode);
}

TEST_F(AsmOperandsTest, RegisterNumbersTakeOneOrTwoDigits) {
  struct {
    const char* text;
    int number;
    int length;
  } cases[] = {
      {"0", 0, 1},   {"9", 9, 1},   {"10", 10, 2}, {"19", 19, 2}, {"29", 29, 2},
      {"30", 30, 2}, {"31", 31, 2}, {"32", 3, 1},  // "r32": r3, and a digit behind it
      {"4x", 4, 1},  {"x", -1, 0},  {"", -1, 0},
  };
  for (const auto& c : cases) {
    int length = 0;
    EXPECT_EQ(ParseRegisterNumber(c.text, &length), c.number) << c.text;
    if (c.number >= 0) {
      EXPECT_EQ(length, c.length) << c.text;
    }
  }
}

std::string ShapeText(const OperandShape& shape) {
  std::string s;
  for (int i = 0; i < shape.count; ++i) {
    switch (shape.code[i]) {
      case kOperandGeneralRegister: s += 'R'; break;
      case kOperandSystemRegister: s += 'S'; break;
      case kOperandSignedValue: s += 'V'; break;
      case kOperandComma: s += ','; break;
      case kOperandOpenBracket: s += '['; break;
      case kOperandCloseBracket: s += ']'; break;
      default: s += '?'; break;
    }
  }
  return s;
}

// Each operand text gives its shape, its values in order and the template of that shape.
TEST_F(AsmOperandsTest, OperandTextGivesShapeValuesAndTemplate) {
  struct {
    const char* text;
    const char* shape;
    std::vector<int32_t> values;
    int operand_template;
  } cases[] = {
      {"", "", {}, 0},
      {"r1,r2", "R,R", {1, 2}, 4},
      {" R31 , r0 ", "R,R", {31, 0}, 4},
      {"5,r2", "V,R", {5, 2}, 5},
      {"-10,sp", "V,R", {-16, 3}, 5},
      {"#1F,lp", "V,R", {31, 31}, 5},
      {"0x7fff,zero", "V,R", {0x7FFF, 0}, 5},
      {"zero,hp", "R,R", {0, 2}, 4},
      {"gp,tp", "R,R", {4, 5}, 4},
      {"ep,fp", "R,R", {30, 29}, 4},
      {"r5,PSW", "R,S", {5, 5}, 6},
      {"eipsw,r6", "S,R", {1, 6}, 7},
      {"ctpc,r1", "S,R", {16, 1}, 7},
      {"r2,Dir", "R,S", {2, 21}, 6},
      {"[r5]", "[R]", {5}, 3},
      {"-4[sp],lp", "V[R],R", {-4, 3, 31}, 9},
      {"r10,14[gp]", "R,V[R]", {10, 0x14, 4}, 10},
      {"3,-4[r29]", "V,V[R]", {3, -4, 29}, 11},
      {"63,4", "V,V", {0x63, 4}, 12},
      {"63,4,sp", "V,V,R", {0x63, 4, 3}, 13},
      {"r5", "R", {5}, 14},
      {"r1,r2,r3", "R,R,R", {1, 2, 3}, 15},
      {"r1,[r2]", "R,[R]", {1, 2}, 16},
      {"1,2,12345678", "V,V,V", {1, 2, 0x12345678}, 17},
      {"-10,r3,r3", "V,R,R", {-16, 3, 3}, 8},
      {"ABCDE", "V", {0xABCDE}, 1},
      {"r1 r2", "RR", {1, 2}, -1},  // no template of that shape
      {"r1,", "R,", {1}, -1},
  };
  for (const auto& c : cases) {
    CommandError = 0;
    for (int32_t& v : OperandValues) v = 0x5A5A5A5A;
    OperandShape shape = {};
    EXPECT_TRUE(ParseOperands(c.text, &shape)) << c.text;
    EXPECT_EQ(ShapeText(shape), c.shape) << c.text;
    for (size_t i = 0; i < c.values.size(); ++i)
      EXPECT_EQ(OperandValues[i], c.values[i]) << c.text << " value " << i;
    EXPECT_EQ(FindOperandTemplate(shape), c.operand_template) << c.text;
  }
}

// Text no token accepts, and more than eight items, are errors of the operand reader.
TEST_F(AsmOperandsTest, UnreadableOperandsAndTooManyItems) {
  const char* bad[] = {
      "r32,r1",     // r3 with a digit behind it, and no expression of that text
      "r1,~",       // no token
      "psw1,r1",    // a system register name goes on
      "5)",         // the expression does not take all of its text
      "1,2,3,4,5",  // nine items
      "r1,r2,r3,r4,r5",
  };
  for (const char* text : bad) {
    CommandError = 0;
    OperandShape shape = {};
    EXPECT_FALSE(ParseOperands(text, &shape)) << text;
  }
  // Eight items are read.
  CommandError = 0;
  OperandShape shape = {};
  EXPECT_TRUE(ParseOperands("1,2,3,4,", &shape));
  EXPECT_EQ(shape.count, 8);
}

// Operand values are read in the command radix by the engine's argument reader, which the
// expression evaluator replaces.
TEST_F(AsmOperandsTest, ValuesFollowTheRadixAndTheArgumentReader) {
  uint32_t value = 0;
  ASSERT_TRUE(AssemblerOperandValue("10", 2, &value));
  EXPECT_EQ(value, 0x10u);
  DefaultRadix = 10;
  ASSERT_TRUE(AssemblerOperandValue("10", 2, &value));
  EXPECT_EQ(value, 10u);
  ASSERT_TRUE(AssemblerOperandValue("$1F+1", 5, &value));
  EXPECT_EQ(value, 0x20u);
  EXPECT_FALSE(AssemblerOperandValue("1G", 2, &value));
  // Only the given length is read.
  ASSERT_TRUE(AssemblerOperandValue("12,r1", 2, &value));
  EXPECT_EQ(value, 12u);
  // The caller's cursor and status survive.
  CommandError = 0;
  EXPECT_FALSE(AssemblerOperandValue("?", 1, &value));
  EXPECT_EQ(CommandError, 0);
  // The operand reader reports through its result alone, whatever the caller's status.
  struct Case {
    const char* text;
    bool evaluates;  // as a value
    bool parses;     // as an operand (a register too)
  };
  const Case cases[] = {
      {"10", true, true}, {"r1", false, true}, {"1G", false, false}, {"?", false, false}};
  for (const Case& c : cases) {
    for (int16_t before : {int16_t{1}, int16_t{-2}}) {
      CommandError = before;
      EXPECT_EQ(AssemblerOperandValue(c.text, std::strlen(c.text), &value), c.evaluates) << c.text;
      EXPECT_EQ(CommandError, before) << c.text;
      OperandShape shape = {};
      EXPECT_EQ(ParseOperands(c.text, &shape), c.parses) << c.text;
      EXPECT_EQ(CommandError, before) << c.text;
    }
  }
  CommandError = 0;
}

}  // namespace
