// The board configuration file: keys, comments, line ends, errors and their messages.
#include <gtest/gtest.h>

#include <string>

#include "engine/messages.h"
#include "engine/settings/settings.h"
#include "target/access/config_file.h"
#include "target/access/target_access.h"
#include "tests/support/target_test_support.h"
#include "tests/support/scoped_evaluator.h"

namespace {

// As the box shows them: without the leading line feed.
const std::string kBadFormatJa =
    "環境ファイル(ZVNZ850UZO1C.CFG)のフォーマットが異常です\nZVNZ850UZO1C.CFG:";
const std::string kMissingJa = "環境ファイル(ZVNZ850UZO1C.CFG)が見つかりません";

class ConfigFileTest : public ::testing::Test {
 protected:
  testsupport::ScopedEvaluator evaluator_;  // the values are expressions
  // These settings are globals that outlive a test, so each test sets them itself. DefaultRadix 16
  // is what makes a bare FFFFF in the file read as hexadecimal, and JapaneseMessages 1 selects the
  // texts that kBadFormatJa and kMissingJa hold.
  void SetUp() override {
    ExitRequest = 0;
    CommandError = 0;
    DefaultRadix = 16;
    JapaneseMessages = 1;
  }
  void TearDown() override {
    ExitRequest = 0;
    ResetMemoryMap();
  }
  // Reads `text` as the configuration file.
  void Read(const std::string& text, int reinit = 0) {
    // ReadConfigFile takes no path, so the file has to lie under this fixed name in the scratch
    // directory the fixture has entered.
    dir_.WriteFile("ZVNZ850UZO1C.CFG", text);
    ReadConfigFile(reinit);
  }
  // The table keeps each range as two neighbouring words, start then end, and MemoryMapCount
  // counts words, not ranges: two MAP lines give a count of 4 and two pairs here.
  std::vector<std::pair<uint32_t, uint32_t>> Ranges() const {
    std::vector<std::pair<uint32_t, uint32_t>> out;
    for (int i = 0; i < MemoryMapCount; i += 2)
      out.emplace_back(MemoryMapTable[i], MemoryMapTable[i + 1]);
    return out;
  }
  using Ranges_t = std::vector<std::pair<uint32_t, uint32_t>>;
  vtest::ScratchDirectory dir_{vtest::ScratchDirectory::kEnter};
  targettest::BoxCapture boxes_;
};

TEST_F(ConfigFileTest, TwoMapLinesGiveTwoRangesInFileOrder) {
  Read("MAP 0,FFFFF\r\nMAP 100000,1FFFFF\r\n");
  EXPECT_EQ(MemoryMapCount, 4);
  EXPECT_EQ(Ranges(), (Ranges_t{{0, 0xFFFFF}, {0x100000, 0x1FFFFF}}));
  // The words behind the last range must stay 0, because a 0/0 pair marks the end of the table.
  EXPECT_EQ(MemoryMapTable[4], 0u);
  EXPECT_EQ(MemoryMapTable[5], 0u);
  EXPECT_TRUE(boxes_.boxes().empty());
  EXPECT_EQ(ExitRequest, 0);
}

TEST_F(ConfigFileTest, KeysCommentsBlanksAndFullWidthSpaces) {
  // The bytes 81 40 are the Shift-JIS full-width space. The literal is split before BASE_PIO
  // because a hex escape takes in every hex digit after it, so the B and the A would otherwise
  // join the 40.
  Read(
      "; the board\r\n\r\n   \t\r\n\x81\x40map\t0x400000,0x4FFFFF ; external RAM\r\n"
      "INIT_PC 400000\r\nInit_Sp 4F7FF0\r\n\x81\x40\x81\x40"
      "BASE_PIO FFFFF000\r\n");
  EXPECT_EQ(Ranges(), (Ranges_t{{0x400000, 0x4FFFFF}}));
  EXPECT_EQ(ConfigInitPcPresent, 1u);
  EXPECT_EQ(ConfigInitPc, 0x400000u);
  EXPECT_EQ(ConfigInitSp, 0x4F7FF0u);
  EXPECT_EQ(ConfigBasePio, 0xFFFFF000u);
  EXPECT_EQ(ConfigBasePioPresent, 1u);
  EXPECT_TRUE(boxes_.boxes().empty());
}

TEST_F(ConfigFileTest, LineFeedOnlyLinesAndALastLineWithoutItsEnd) {
  Read("MAP 0,3FFFF\nMAP 100000,1FFFFF\nINIT_SP 1FFF00");
  EXPECT_EQ(MemoryMapCount, 4);
  EXPECT_EQ(ConfigInitSp, 0x1FFF00u);
  EXPECT_TRUE(boxes_.boxes().empty());
}

TEST_F(ConfigFileTest, WithoutMapLinesEveryAddressStaysValid) {
  Read("INIT_PC 1000\r\n");
  EXPECT_EQ(MemoryMapCount, 0);
  // With no ranges in the table even an address near the top of the 32-bit space gets the token 1.
  EXPECT_EQ(IsValidTargetAddress(0xFFFFFFF0), 1u);
  EXPECT_EQ(ConfigInitSpPresent, 0u);
}

TEST_F(ConfigFileTest, BadLinesShowTheMessageWithTheLineAndEndTheReadingAtStartUp) {
  // Each line fails in its own way: an end below its start, a missing end, a third value, two keys
  // that are not accepted, and a value that is no expression.
  for (const char* line :
       {"MAP 100,FF", "MAP 100", "MAP 0,10,20", "FLASH_MEM 0", "SPEED 9600", "INIT_PC zz"}) {
    boxes_.boxes().clear();
    ExitRequest = 0;
    // The good INIT_SP line behind the bad one shows whether the reading went on.
    Read(std::string(line) + "\r\nINIT_SP 1234\r\n");
    ASSERT_EQ(boxes_.boxes().size(), 1u) << line;
    EXPECT_EQ(boxes_.boxes()[0], kBadFormatJa + line) << line;
    EXPECT_EQ(ExitRequest, 1) << line;
    EXPECT_EQ(ConfigInitSpPresent, 0u) << line;  // the program ends: nothing after it is read
  }
}

TEST_F(ConfigFileTest, UnderInitReadingGoesOnAfterABadLine) {
  // The rejected MAP line must leave no half-stored pair, so the ranges before and after it end up
  // next to each other. ExitRequest is set here too, although the reading continues.
  Read("MAP 0,FFFFF\r\nMAP 100,FF\r\nMAP 100000,1FFFFF\r\nINIT_PC 2000\r\n", 1);
  ASSERT_EQ(boxes_.boxes().size(), 1u);
  EXPECT_EQ(boxes_.boxes()[0], kBadFormatJa + "MAP 100,FF");
  EXPECT_EQ(ExitRequest, 1);
  EXPECT_EQ(Ranges(), (Ranges_t{{0, 0xFFFFF}, {0x100000, 0x1FFFFF}}));
  EXPECT_EQ(ConfigInitPc, 0x2000u);
  EXPECT_EQ(CommandError, 0);
}

TEST_F(ConfigFileTest, TwentyMapLinesFitAndTheTwentyFirstIsAnError) {
  std::string text;
  // One line more than the table holds: i = 19 gives 130000 to 13FFFF, the last range stored, and
  // i = 20 gives 140000 to 14FFFF, the line the message must quote. Twenty ranges of two words
  // make the count of 40.
  for (int i = 0; i < 21; ++i) {
    char line[64];
    std::snprintf(line, sizeof line, "MAP %X,%X\r\n", i * 0x10000, i * 0x10000 + 0xFFFF);
    text += line;
  }
  Read(text);
  EXPECT_EQ(MemoryMapCount, 40);
  EXPECT_EQ(Ranges().back(), (std::pair<uint32_t, uint32_t>{0x130000, 0x13FFFF}));
  ASSERT_EQ(boxes_.boxes().size(), 1u);
  EXPECT_EQ(boxes_.boxes()[0], kBadFormatJa + "MAP 140000,14FFFF");
}

TEST_F(ConfigFileTest, AnOverLongLineIsAFormatErrorAndTheNextLineIsRead) {
  // Without its length this line of 1513 characters would be valid, since all the excess is
  // comment. The error can therefore only come from the length.
  std::string long_line = "MAP 0,FFFFF ;" + std::string(1500, 'x');
  Read(long_line + "\r\nINIT_PC 3000\r\n", 1);
  ASSERT_EQ(boxes_.boxes().size(), 1u);
  // The box shows a shortened line, so only its beginning is compared; rfind with position 0
  // matches at the start or not at all.
  EXPECT_EQ(boxes_.boxes()[0].rfind(kBadFormatJa + "MAP 0,FFFFF ;xxx", 0), 0u);
  EXPECT_LT(boxes_.boxes()[0].size(), kBadFormatJa.size() + long_line.size());
  EXPECT_EQ(MemoryMapCount, 0);  // the over-long line is not applied
  EXPECT_EQ(ConfigInitPc, 0x3000u);
}

TEST_F(ConfigFileTest, LinesUpToTheLimitAreRead) {
  std::string line = "INIT_PC 4000 ;";
  // The filler brings the line to exactly kConfigMaxLineLength characters, not counting its line
  // end.
  line += std::string(kConfigMaxLineLength - line.size(), 'y');
  Read("MAP 0,FFFF\r\n" + line + "\r\nINIT_SP 5000\r\n");
  EXPECT_TRUE(boxes_.boxes().empty());
  EXPECT_EQ(ConfigInitPc, 0x4000u);
  EXPECT_EQ(ConfigInitSp, 0x5000u);
}

TEST_F(ConfigFileTest, AMissingFileShowsMessageOneAndEndsTheProgram) {
  // Called without Read, so the scratch directory holds no configuration file.
  ReadConfigFile(0);
  ASSERT_EQ(boxes_.boxes().size(), 1u);
  EXPECT_EQ(boxes_.boxes()[0], kMissingJa);
  EXPECT_EQ(ExitRequest, 1);
}

TEST_F(ConfigFileTest, EnglishMessagesWhenJapaneseIsOff) {
  JapaneseMessages = 0;
  Read("BAD\r\n");
  ASSERT_EQ(boxes_.boxes().size(), 1u);
  EXPECT_EQ(boxes_.boxes()[0],
            "Wrong configuration file(ZVNZ850UZO1C.CFG) format\nZVNZ850UZO1C.CFG:BAD");
  JapaneseMessages = 1;
}

TEST_F(ConfigFileTest, EveryReadingStartsFromAnEmptyTable) {
  Read("MAP 0,FFFFF\r\nINIT_PC 10\r\n");
  // The second file has no INIT_PC, so both the first file's range and its presence flag must be
  // gone.
  Read("MAP 200000,2FFFFF\r\n");
  EXPECT_EQ(Ranges(), (Ranges_t{{0x200000, 0x2FFFFF}}));
  EXPECT_EQ(ConfigInitPcPresent, 0u);
}

}  // namespace
