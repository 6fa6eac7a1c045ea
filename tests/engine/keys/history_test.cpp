// The 1400-byte command history ring.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/shell/history.h"
#include "system/system_initializer.h"
#include "engine/symbol_services.h"

namespace {

// Every line from the newest to the oldest.
std::vector<std::string> AllLines() {
  // The list runs newest first, so index 0 is the line added last.
  std::vector<std::string> lines;
  // Without the rewind the walk would begin wherever the previous search left the browse position.
  RewindHistoryBrowse();
  // Larger than the whole ring, so no line comes back cut.
  char out[2048];
  while (HistorySearch("", out, sizeof out, kHistoryOlder)) lines.emplace_back(out);
  return lines;
}

// The ring is global state, so each test starts by choosing the storage and then emptying it.
class HistoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallDefaultServices();
    ResetModuleState();
    SetCommandHistoryStorage(nullptr);
    ResetHistory();
  }
};

TEST_F(HistoryTest, EmptyLinesAndRepeatsOfTheNewestLineAreNotStored) {
  AddHistory("");
  EXPECT_EQ(CommandHistory.filled, 0);
  AddHistory("D 0");
  AddHistory("D 0");
  AddHistory("E 1");
  AddHistory("D 0");  // not the newest any more: stored again
  EXPECT_EQ(AllLines(), (std::vector<std::string>{"D 0", "E 1", "D 0"}));
  // Three stored lines of three characters plus a terminator take 3 * 4 = 12 bytes; the refused
  // repeat takes none.
  EXPECT_EQ(CommandHistory.write_position, 12);
  EXPECT_EQ(CommandHistory.filled, 1);
}

TEST_F(HistoryTest, FullRingDropsTheOldestLinesWhole) {
  // Lines of varying lengths, many times the ring's size.
  std::vector<std::string> added;
  for (int i = 0; i < 300; ++i) {
    // The number makes each line differ from the one before, so none is refused as a repeat. With
    // up to 36 stars, a line takes 3 to 41 bytes including its terminator.
    std::string line = "L" + std::to_string(i) + std::string(static_cast<size_t>(i % 37), '*');
    AddHistory(line.c_str());
    added.push_back(line);
    std::vector<std::string> lines = AllLines();
    // What is left is exactly the newest lines, each complete, in order.
    size_t bytes = 0;
    for (size_t k = 0; k < lines.size(); ++k) {
      ASSERT_EQ(lines[k], added[added.size() - 1 - k]) << "after line " << i;
      bytes += lines[k].size() + 1;
    }
    ASSERT_LE(bytes, static_cast<size_t>(kCommandHistorySize));
    // The next older line would not have fitted beside them.
    if (lines.size() < added.size()) {
      // A total of exactly 1400 bytes is accepted either way: the line may have been dropped or
      // kept. Dropping one that gives 1399 or less fails.
      ASSERT_GT(bytes + added[added.size() - 1 - lines.size()].size() + 1,
                static_cast<size_t>(kCommandHistorySize) - 1)
          << "a line was dropped that still fitted, after line " << i;
    }
  }
}

TEST_F(HistoryTest, SearchWalksOlderAndNewerByPrefixAndStopsAtTheEnds) {
  for (const char* line : {"D 100", "E 200", "D 300", "DB 4"}) AddHistory(line);
  char out[64];
  RewindHistoryBrowse();
  EXPECT_TRUE(HistoryBrowseAtNewest());
  // The blank in the prefix excludes "DB 4", which the shorter prefix "D" further down does match.
  ASSERT_EQ(HistorySearch("D ", out, sizeof out, kHistoryOlder), 1);
  EXPECT_STREQ(out, "D 300");
  ASSERT_EQ(HistorySearch("D ", out, sizeof out, kHistoryOlder), 1);
  EXPECT_STREQ(out, "D 100");
  EXPECT_EQ(HistorySearch("D ", out, sizeof out, kHistoryOlder), 0) << "the oldest line ends it";
  // The failed search left the position on "D 100", so the next newer match is "D 300" and not "D
  // 100" again.
  ASSERT_EQ(HistorySearch("D", out, sizeof out, kHistoryNewer), 1);
  EXPECT_STREQ(out, "D 300");
  ASSERT_EQ(HistorySearch("D", out, sizeof out, kHistoryNewer), 1);
  EXPECT_STREQ(out, "DB 4");
  EXPECT_EQ(HistorySearch("D", out, sizeof out, kHistoryNewer), 0) << "the write position ends it";
  EXPECT_EQ(NewestHistoryLine(out, sizeof out), 1);
  EXPECT_STREQ(out, "DB 4");
  // A small output buffer gets a cut, terminated copy.
  char small[3];
  RewindHistoryBrowse();
  ASSERT_EQ(HistorySearch("", small, sizeof small, kHistoryOlder), 1);
  EXPECT_STREQ(small, "DB");
}

TEST_F(HistoryTest, SymbolDirectionAsksTheSymbolSearch) {
  // Static because the replacement search captures nothing and could not reach a local variable.
  static std::string pattern;
  Symbols.SearchSymbolNames = [](const char* p, char* out, size_t size, int older,
                                 uint32_t* index) {
    pattern = p;
    // Gives one match, and only in the newer direction. Moving the index off its start value makes
    // the second search return 0.
    if (*index != kSymbolBrowseStart || older) return 0;
    *index = 0;
    std::strncpy(out, "main", size);
    return 1;
  };
  SymbolBrowseIndex = kSymbolBrowseStart;
  char out[16];
  EXPECT_EQ(HistorySearch("ma*", out, sizeof out, kHistorySymbols | kHistoryNewer), 1);
  EXPECT_STREQ(out, "main");
  EXPECT_EQ(pattern, "ma*");
  EXPECT_EQ(HistorySearch("ma*", out, sizeof out, kHistorySymbols | kHistoryNewer), 0);
}

// Words loaded from a damaged state file: positions out of range, a ring without any line end.
TEST_F(HistoryTest, DamagedRingGivesOddLinesButNeverRunsAway) {
  std::memset(CommandHistoryRing(), 'x', kCommandHistorySize);
  // All three positions lie outside the 1400-byte ring, while the ring is marked as filled.
  CommandHistory = {7000, 9999, 60000, 1};
  // With no line end in the ring, one line may span all 1400 bytes and still needs a terminator.
  char out[kCommandHistorySize + 8];
  RewindHistoryBrowse();
  // The count limits the loop, so an endless walk fails the check below instead of hanging the
  // test.
  int found = 0;
  while (HistorySearch("", out, sizeof out, kHistoryOlder) && found < 5000) ++found;
  EXPECT_LT(found, 5000);
  AddHistory("D 0");
  EXPECT_LT(CommandHistory.write_position, kCommandHistorySize);
  EXPECT_LT(CommandHistory.oldest_position, kCommandHistorySize);
  EXPECT_EQ(NewestHistoryLine(out, sizeof out), 1);
  std::string newest = out;
  // Only the tail is compared, because old 'x' bytes with no line end before the new text may be
  // read as part of the same line.
  EXPECT_EQ(newest.substr(newest.size() - 3), "D 0");
}

TEST_F(HistoryTest, StorageCanMoveIntoAnotherBlock) {
  uint8_t block[kCommandHistorySize] = {};
  SetCommandHistoryStorage(block);
  ResetHistory();
  AddHistory("E 5");
  EXPECT_STREQ(reinterpret_cast<char*>(block), "E 5");
  // The block is local, so the history must stop using it before the test returns.
  SetCommandHistoryStorage(nullptr);
  ResetHistory();
}

}  // namespace
