// The engine's shared memory and string routines and the cell-row helpers.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/screen.h"
#include "engine/text_routines.h"

namespace {

// Checks the shared byte and string helpers on small local buffers, needing no screen state. The
// copies take the source first and must work in both overlap directions, and the bounded routines
// count the terminator within the size they are given.
TEST(TextRoutinesTest, CopiesAreSafeWhenTheAreasOverlap) {
  char text[] = "abcdefgh";
  CopyBytes(text, text + 2, 5);  // source first, then destination
  EXPECT_STREQ(text, "ababcdeh");
  char back[] = "abcdefgh";
  CopyBytes16(back + 3, back, 5);
  EXPECT_STREQ(back, "defghfgh");
}

TEST(TextRoutinesTest, CellRowsFillAndCopyTheirCharacterOrAttributeBytes) {
  ConsoleCell row[6] = {};
  FillBytes(row, 'x', sizeof row);
  FillAlternateBytes(&row[0].attribute, 7, 6);
  CopyToCellCharacters(row + 1, "abc", 3);
  EXPECT_EQ(row[0].character, 'x');
  EXPECT_EQ(row[1].character, 'a');
  EXPECT_EQ(row[3].character, 'c');
  for (const ConsoleCell& cell : row) EXPECT_EQ(cell.attribute, 7);
  char text[4];
  // Six cells are offered but the buffer holds four bytes, so three characters and the terminator
  // fit.
  EXPECT_EQ(CopyFromCellCharacters(text, sizeof text, row, 6), 3u);
  EXPECT_STREQ(text, "xab");
}

TEST(TextRoutinesTest, AppendIsBoundedAndSaysWhenItCut) {
  char text[8] = "abc";
  EXPECT_TRUE(AppendText(text, sizeof text, "de"));
  EXPECT_STREQ(text, "abcde");
  EXPECT_FALSE(AppendText(text, sizeof text, "fghij"));
  EXPECT_STREQ(text, "abcdefg");
  // With no terminator inside its four bytes the buffer counts as full: the last byte is
  // overwritten to end the text, and the result is false.
  char unterminated[4] = {'w', 'x', 'y', 'z'};
  EXPECT_FALSE(AppendText(unterminated, sizeof unterminated, "q"));
  EXPECT_STREQ(unterminated, "wxy");
  EXPECT_EQ(TextLength(text), 7u);
}

TEST(TextRoutinesTest, ComparisonsWithAndWithoutCase) {
  EXPECT_EQ(CompareText("abc", "abc"), 0);
  EXPECT_LT(CompareText("abc", "abd"), 0);
  EXPECT_GT(CompareText("ab\x82", "ab"), 0);  // bytes compare unsigned
  EXPECT_EQ(CompareTextIgnoringCase("Main_Loop", "MAIN_loop"), 0);
  EXPECT_LT(CompareTextIgnoringCase("abc", "ABD"), 0);
  // Only ASCII letters are folded: CP932 bytes stay as they are.
  EXPECT_NE(CompareTextIgnoringCase("\x82\xA0", "\x82\x80"), 0);
  // These two differ by 0x20 just as 'A' and 'a' do, so folding must test for letters first.
  EXPECT_NE(CompareTextIgnoringCase("[", "{"), 0);
}

}  // namespace
