// The readers' object file and transfer words: the four handles and what they count, the
// string-table window (bounded, terminated, cut), the percentage arithmetic and the cancel.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "symbols/readers/object_file.h"
#include "symbols/readers/transfer_progress.h"
#include "tests/symbols/load/load_test_support.h"

namespace {

class ObjectFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetObjectFile();
    ResetTransferProgress();
    loadtest::InstallMemoryFiles();
  }
  void TearDown() override {
    ResetObjectFile();
    ResetTransferProgress();
  }
  void Open(const std::vector<uint8_t>& bytes) {
    loadtest::Files().files["f"] = bytes;
    ASSERT_TRUE(OpenObjectFile("f"));
  }
};

std::vector<int> g_shown;
int RecordPercent(int p) {
  g_shown.push_back(p);
  return 0;
}

TEST(TransferPercentTest, NeverDividesByZeroAndNeverPassesAHundred) {
  struct Case {
    int64_t done, total;
    bool shown;
    int percent;
  };
  const Case cases[] = {
      {0, 0, false, 0},     {10, 0, false, 0},     {0, 50, true, 0},      {25, 50, true, 50},
      {50, 50, true, 100},  {75, 50, true, 100},   {0, 100, true, 0},     {99, 100, true, 99},
      {100, 100, false, 0}, {150, 199, true, 100}, {198, 199, true, 100}, {500, 1000, true, 50},
      {-1, 100, false, 0},
  };
  for (const Case& c : cases) {
    int percent = -1;
    EXPECT_EQ(TransferPercent(c.done, c.total, &percent), c.shown) << c.done << "/" << c.total;
    if (c.shown) {
      EXPECT_EQ(percent, c.percent) << c.done << "/" << c.total;
    }
  }
}

TEST(TransferPercentTest, ASmallTransferShowsZeroToAHundred) {
  ResetTransferProgress();
  g_shown.clear();
  ProgressDisplay.percent = RecordPercent;
  Progress.total = 50;
  CountTransferredBytes(0);
  for (int i = 0; i < 5; ++i) CountTransferredBytes(10);
  EXPECT_EQ(g_shown, (std::vector<int>{0, 20, 40, 60, 80, 100}));
  ResetTransferProgress();
}

TEST(TransferPercentTest, ACancelEndsTheCounting) {
  ResetTransferProgress();
  g_shown.clear();
  ProgressDisplay.percent = [](int p) {
    g_shown.push_back(p);
    return p >= 40 ? 1 : 0;
  };
  Progress.total = 1000;
  for (int i = 0; i < 10; ++i) CountTransferredBytes(200);
  EXPECT_EQ(DownloadCancelled, 1);
  EXPECT_EQ(g_shown, (std::vector<int>{20, 40}));
  EXPECT_EQ(Progress.done, 400);
  ResetTransferProgress();
}

TEST_F(ObjectFileTest, HandlesOneAndTwoCountTowardsTheProgress) {
  Open(std::vector<uint8_t>(1000, 7));
  EXPECT_EQ(Progress.total, 1000);
  EXPECT_EQ(Progress.done, 0);
  for (int handle = 0; handle < kObjectFileHandleCount; ++handle) {
    SeekObjectFile(handle, 100);
    const int32_t before = Progress.done;
    vsupport::ByteCursor c = ReadObjectBytes(handle, 50);
    EXPECT_EQ(c.Size(), 50u);
    EXPECT_EQ(ObjectFilePosition(handle), 150u);
    const bool counted = handle == kHandleStrings || handle == kHandleContents;
    EXPECT_EQ(Progress.done - before, counted ? 50 : 0) << handle;
  }
  // At the end the cursor holds what is left; beyond it nothing, also for a position that
  // would wrap.
  SeekObjectFile(kHandleHeaders, 990);
  EXPECT_EQ(ReadObjectBytes(kHandleHeaders, 52).Size(), 10u);
  SeekObjectFile(kHandleHeaders, 0xFFFFFFF0, 0x20);
  EXPECT_EQ(ReadObjectBytes(kHandleHeaders, 4).Size(), 0u);
  EXPECT_TRUE(ObjectRangeInFile(0, 1000));
  EXPECT_FALSE(ObjectRangeInFile(1, 1000));
  EXPECT_FALSE(ObjectRangeInFile(0xFFFFFF00, 0x200));
  EXPECT_FALSE(ObjectFileRange(999, 2).Ok());
}

// A file opened after another (which may leave its memory to it) holds its own bytes and no
// more; one that cannot be read leaves no file open.
TEST_F(ObjectFileTest, AFileOpenedAfterAnotherHoldsOnlyItsOwnBytes) {
  Open(std::vector<uint8_t>(3000, 7));
  CloseObjectFile();
  Open(std::vector<uint8_t>(1000, 9));
  EXPECT_EQ(ObjectFileSize(), 1000u);
  EXPECT_EQ(Progress.total, 1000);
  vsupport::ByteCursor all = ReadObjectBytes(kHandleContents, 4000);
  ASSERT_EQ(all.Size(), 1000u);
  for (uint8_t byte : all.Bytes(1000)) ASSERT_EQ(byte, 9);
  CloseObjectFile();
  EXPECT_FALSE(OpenObjectFile("missing"));
  EXPECT_FALSE(ObjectFileIsOpen());
  EXPECT_EQ(ObjectFileSize(), 0u);
}

TEST_F(ObjectFileTest, NothingIsReadOnceCancelled) {
  Open(std::vector<uint8_t>(1000, 7));
  DownloadCancelled = 1;
  const int32_t before = Progress.done;
  EXPECT_EQ(ReadObjectBytes(kHandleContents, 100).Size(), 0u);
  EXPECT_EQ(Progress.done, before);
  SetStringTable(0, 100);
  EXPECT_EQ(ReadStringTableEntry(0), nullptr);
}

TEST_F(ObjectFileTest, StringsAreBoundedByTheirTableAndTerminated) {
  // A table of 12 bytes inside a file that goes on with letters: "one", "two", then "tail"
  // without its NUL.
  std::string file = "XXXXone\0two\0tailMORELETTERS";
  file.resize(4 + 12 + 11);
  std::memcpy(file.data(), "XXXXone\0two\0tail", 16);
  std::memcpy(file.data() + 16, "MORELETTERS", 11);
  Open(std::vector<uint8_t>(file.begin(), file.end()));
  SetStringTable(4, 12);
  EXPECT_STREQ(ReadStringTableEntry(0), "one");
  EXPECT_STREQ(ReadStringTableEntry(4), "two");
  EXPECT_STREQ(ReadStringTableEntry(5), "wo");
  EXPECT_STREQ(ReadStringTableEntry(8), "tail");  // cut at the table's end
  EXPECT_STREQ(ReadStringTableEntry(11), "l");
  EXPECT_EQ(ReadStringTableEntry(12), nullptr);
  EXPECT_EQ(ReadStringTableEntry(0xFFFFFFFF), nullptr);
  // A table said to reach beyond the file ends with the file.
  SetStringTable(20, 1000);
  EXPECT_STREQ(ReadStringTableEntry(0), "LETTERS");
  EXPECT_EQ(ReadStringTableEntry(7), nullptr);
}

TEST_F(ObjectFileTest, LongStringsAreCutAndASequentialReadCountsTheTableAboutOnce) {
  std::vector<uint8_t> file;
  std::vector<uint32_t> offsets;
  for (int i = 0; i < 2000; ++i) {
    offsets.push_back(static_cast<uint32_t>(file.size()));
    const std::string name = "symbol_name_" + std::to_string(i);
    file.insert(file.end(), name.begin(), name.end());
    file.push_back(0);
  }
  const uint32_t long_offset = static_cast<uint32_t>(file.size());
  file.insert(file.end(), 6000, 'a');
  file.push_back(0);
  Open(file);
  SetStringTable(0, static_cast<uint32_t>(file.size()));
  for (int i = 0; i < 2000; ++i)
    ASSERT_EQ(std::string(ReadStringTableEntry(offsets[i])), "symbol_name_" + std::to_string(i));
  // Windows of 4096 bytes, each string read once: little more than the file.
  EXPECT_LT(Progress.done, static_cast<int32_t>(file.size() + file.size() / 10));
  EXPECT_EQ(std::strlen(ReadStringTableEntry(long_offset)), kStringTableWindowBytes);
  EXPECT_EQ(std::strlen(ReadStringTableEntry(long_offset + 5000)), 1000u);
}

}  // namespace
