// The preprocessor's expression evaluator: values, binding levels, unsigned comparisons,
// shifts modulo 32, character constants, and what sets its error.
#include <gtest/gtest.h>

#include <string>

#include "iowin/defs/io_expression.h"
#include "iowin/defs/io_preprocessor.h"

namespace {

// One row of the evaluator table: an expression, its 32-bit unsigned result, and whether
// evaluating it must set IoExpressionError.
struct ExpressionCase {
  const char* text;
  // Compared only when error is false, so the 3 given for "(1 + 2" documents a partial result but
  // is not checked.
  uint32_t value;
  bool error;
};

TEST(IoExpressionTest, EvaluatorTable) {
  PreprocessIoFile({});
  // The name ends at the blank and the rest is its value, so "TWO * TWO" gives 4; a name without a
  // definition counts as 0, so "UNDEFINED + 1" gives 1.
  DefineIoSymbolText("TWO 2");
  DefineIoSymbolText("$X 7");
  const ExpressionCase cases[] = {
      {"1 + 2 * 3", 7, false},
      {"(1 + 2) * 3", 9, false},
      {"10 - 2 - 3", 5, false},
      {"100 / 10 / 5", 2, false},
      {"-1 < 0", 0, false},  // unsigned
      {"-1 > 0", 1, false},
      {"-1", 0xFFFFFFFF, false},
      {"~0 == 0xFFFFFFFF", 1, false},
      {"!0 + !5", 1, false},
      {"+4", 4, false},
      {"1 << 33", 2, false},  // modulo 32
      {"0x80000000 >> 31", 1, false},
      {"-8 >> 1", 0x7FFFFFFC, false},  // zeros shifted in
      {"010", 8, false},
      {"0", 0, false},
      {"0x", 0, true},
      {"08", 0, true},
      {"0X1f", 31, false},
      {"4294967295 + 2", 1, false},
      {"UNDEFINED + 1", 1, false},
      {"TWO * TWO", 4, false},
      {"$X", 7, false},
      {"0x10000 || 0", 1, false},
      {"0 || 0", 0, false},
      {"2 && 4", 1, false},
      {"2 & 4", 0, false},
      {"6 | 9", 15, false},
      {"6 ^ 3", 5, false},
      {"1 | 2 ^ 3 & 4", 3, false},  // & binds tighter than ^, ^ than |
      {"3 == 3 != 0", 1, false},
      {"2 < 3 == 1", 1, false},
      {"5 <= 5", 1, false},
      {"5 >= 6", 0, false},
      {"17 % 5", 2, false},
      {"1 + 2 << 1", 6, false},
      {"'AB'", 0x4142, false},
      {"''", 0, false},
      {"'\\n'", 10, false},
      {"'\\a\\r'", 0x070D, false},
      {"'\\101'", 0x41, false},
      {"'\\x41'", 0x41, false},
      {"'\\q'", 'q', false},
      {"'A", 'A', false},  // ends at the end without its closing quote
      {"'", 0, true},      // nothing read at all
      {"(1 + 2", 3, true},
      {"((1)", 1, true},
      {"1)", 1, false},  // left in place for the caller
      {"a = 1", 0, true},
      {"1 ! 2", 1, true},
      {"\"s\"", 0, true},
      {"#1", 0, true},
      {"1 , 2", 1, true},
      {"1 ; 2", 1, true},
      {"1 / 0", 1, true},  // division by zero sets the error
      {"1 % 0", 1, true},
      {"", 0, false},
      {"\t 3\t", 3, false},
  };
  for (const ExpressionCase& c : cases) {
    const uint32_t value = EvaluateIoExpression(c.text);
    // The error word is tested for nonzero only, so a row does not pin a particular code.
    EXPECT_EQ(IoExpressionError != 0, c.error) << c.text;
    if (!c.error) {
      EXPECT_EQ(value, c.value) << c.text;
    }
  }
}

// The table relies on this too: the failing "08" is directly followed by "0X1f", which must come
// out without an error.
TEST(IoExpressionTest, TheErrorIsClearedByTheNextEvaluation) {
  EvaluateIoExpression("1 / 0");
  EXPECT_NE(IoExpressionError, 0);
  EXPECT_EQ(EvaluateIoExpression("2"), 2u);
  EXPECT_EQ(IoExpressionError, 0);
}

TEST(IoExpressionTest, DeepNestingIsRefusedInsteadOfOverflowingTheStack) {
  // The parentheses balance, so the depth is the only thing that can be refused here.
  const std::string deep = std::string(5000, '(') + "1" + std::string(5000, ')');
  EvaluateIoExpression(deep.c_str());
  EXPECT_NE(IoExpressionError, 0);
  // A chain of unary operators nests without any parenthesis, so it needs its own bound.
  const std::string unary(5000, '-');
  EvaluateIoExpression((unary + "1").c_str());
  EXPECT_NE(IoExpressionError, 0);
  // Ordinary nesting must still work: 100 levels pass and 5000 fail, while the exact limit between
  // them is left open. The error of the refused expressions must also be gone afterwards.
  const std::string fine = std::string(100, '(') + "1" + std::string(100, ')');
  EXPECT_EQ(EvaluateIoExpression(fine.c_str()), 1u);
  EXPECT_EQ(IoExpressionError, 0);
}

}  // namespace
