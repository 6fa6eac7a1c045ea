// The option keyword matcher and the 64-bit value parsers.
#include <gtest/gtest.h>

#include "engine/argument_lexer.h"
#include "engine/messages.h"
#include "target/registers/option_parsers.h"
#include "tests/support/scoped_evaluator.h"

namespace {

// A result of 0 is a match and 1 is none.
struct KeywordCase {
  const char* keyword;
  const char* text;
  int result;
  int consumed;  // characters the cursor moved on a match
};

TEST(MatchOptionKeywordTest, EndsAndCases) {
  // Case is ignored and a leading comma is skipped. The keyword must end where the word in the
  // text ends, so R1 does not match R10. A colon right after it is consumed ("P:main+4" moves 2),
  // while '=', ',' and a space are left for the caller. An empty keyword matches nothing.
  const KeywordCase cases[] = {
      {"EIPC", "eipc", 0, 4},   {"EIPC", "EIPC=5", 0, 4}, {"EIPC", "EIPC,1", 0, 4},
      {"EIPC", "EIPC 1", 0, 4}, {"EIPC", "EIPCX", 1, 0},  {"EIPC", ",eipc", 0, 5},
      {"EIPC", "EIP", 1, 0},    {"P", "P:main+4", 0, 2},  {"P", "P main", 0, 1},
      {"P", "PC", 1, 0},        {"sp", "SP:", 0, 3},      {"PSW", "psw\x82\xA0", 0, 3},
      {"", "anything", 1, 0},   {"R1", "R10", 1, 0},      {"5", "5", 0, 1},
  };
  for (const KeywordCase& c : cases) {
    CommandCursor = c.text;
    EXPECT_EQ(MatchOptionKeyword(c.keyword), c.result) << c.keyword << " / " << c.text;
    // A failed match must leave the cursor in place, so that another keyword can be tried on the
    // same text.
    EXPECT_EQ(CommandCursor - c.text, c.consumed) << c.keyword << " / " << c.text;
  }
}

TEST(ParseHex64ArgumentTest, DigitsFromTheRight) {
  const testsupport::ScopedEvaluator evaluator;  // the values are expressions
  uint32_t high = 0, low = 0;
  CommandError = 0;
  // The last eight digits form the low word and what precedes them the high word, so nine digits
  // leave just the 1 for the high word.
  const char* text = "123456789,x";
  CommandCursor = text;
  EXPECT_EQ(ParseHex64Argument(&high, &low), 0);
  EXPECT_EQ(high, 0x1u);
  EXPECT_EQ(low, 0x23456789u);
  EXPECT_EQ(CommandCursor, text + 9);
  CommandCursor = "abcDEF0123456789";
  ParseHex64Argument(&high, &low);
  EXPECT_EQ(high, 0xABCDEF01u);
  EXPECT_EQ(low, 0x23456789u);
  CommandCursor = "ff";
  ParseHex64Argument(&high, &low);
  EXPECT_EQ(high, 0u);
  EXPECT_EQ(low, 0xFFu);
  text = "12G4";
  CommandCursor = text;
  // A bad character anywhere in the number refuses all of it, and the cursor stays at the start.
  EXPECT_EQ(ParseHex64Argument(&high, &low), 1);
  EXPECT_EQ(CommandCursor, text);
  CommandError = 0;
  // Without a high word the text is an expression.
  CommandCursor = "10+2";
  EXPECT_EQ(ParseHex64Argument(nullptr, &low), 0);
  // Numbers without a prefix are hexadecimal: 0x10 + 2 is 0x12.
  EXPECT_EQ(low, 0x12u);
}

TEST(ParseMaskedWord64Test, LowWordAloneOrBothHalves) {
  const testsupport::ScopedEvaluator evaluator;  // the values are expressions
  uint32_t value[2], mask[2];
  CommandError = 0;
  // Index 0 is the low word and index 1 the high word. With only a low word typed, the high word
  // becomes 0 under a full mask.
  CommandCursor = "12X4";
  EXPECT_EQ(ParseMaskedWord64(value, mask), 0);
  EXPECT_EQ(value[0], 0x1204u);
  EXPECT_EQ(mask[0], 0xFFFFFF0Fu);
  EXPECT_EQ(value[1], 0u);
  EXPECT_EQ(mask[1], 0xFFFFFFFFu);
  const char* text = "AX0000000001=";
  CommandCursor = text;
  EXPECT_EQ(ParseMaskedWord64(value, mask), 0);
  EXPECT_EQ(value[1], 0xA000u);  // the first four characters: "AX00"
  EXPECT_EQ(mask[1], 0xFFFFF0FFu);
  EXPECT_EQ(value[0], 0x00000001u);
  EXPECT_EQ(mask[0], 0xFFFFFFFFu);
  EXPECT_EQ(CommandCursor, text + 12);
  CommandCursor = "ZZ";
  EXPECT_EQ(ParseMaskedWord64(value, mask), 1);
  CommandError = 0;
}

}  // namespace
