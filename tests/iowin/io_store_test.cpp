// The database's storage and tree: pages from a fake block pool, the swap around an emptied
// pool, every capacity limit, strings, and the visible-line operations (reveal, expand,
// collapse).
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "iowin/defs/io_parser.h"
#include "iowin/defs/io_store.h"
#include "iowin/defs/io_tree.h"
#include "tests/iowin/io_test_support.h"

namespace {

using iotest::FindIoItem;
using iotest::IoErrorText;
using iotest::IoString;
using iotest::LoadIoText;

// A block pool that owns its blocks: emptying it poisons and frees them, as a full program
// load empties the symbol database's pool (a page still used afterwards is a use after free).
struct FakePool {
  static std::vector<std::unique_ptr<uint8_t[]>> blocks;
  static size_t limit;
  static uint8_t* Allocate() {
    if (blocks.size() >= limit) return nullptr;
    blocks.push_back(std::make_unique<uint8_t[]>(kIoPageBytes));
    std::memset(blocks.back().get(), 0xA5, kIoPageBytes);  // a pool block is not zeroed
    return blocks.back().get();
  }
  static void Empty() {
    for (auto& block : blocks) std::memset(block.get(), 0xEE, kIoPageBytes);
    blocks.clear();
  }
};
std::vector<std::unique_ptr<uint8_t[]>> FakePool::blocks;
size_t FakePool::limit = 0;
const IoPageSource kFakePool = {FakePool::Allocate, nullptr};

class IoStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    iotest::FreshIoDatabase();
    FakePool::limit = 64;
    InstallIoPageSource(&kFakePool);
  }
  void TearDown() override {
    // The pages belong to the pool: forget them before the pool goes.
    DropIoPages();
    FakePool::Empty();
    iotest::FreshIoDatabase();
  }
};

constexpr char kNested[] =
    "$A : \"a\" = {\r\n"
    "  $B : \"b\" = {\r\n"
    "    X : \"x\" = {},{};\r\n"
    "    $C : \"c\" = { R : \"r\" = { size byte; },{ flag (0) \"F\" = 0 : \"off\", 1 : \"on\"; }; "
    "};\r\n"
    "  };\r\n"
    "  Y : \"y\" = {},{};\r\n"
    "};\r\n"
    "S : \"s\" = {},{};\r\n";

TEST_F(IoStoreTest, RevealExpandsEveryGroupAboveTheItem) {
  ASSERT_EQ(LoadIoText(kNested), 2);  // A and S
  const uint16_t r = FindIoItem("R");
  uint16_t line = 0;
  EXPECT_EQ(RevealIoItem(r, &line), 7);  // A B X C R Y S
  EXPECT_EQ(line, 5);
  uint16_t index = 0;
  EXPECT_EQ(IoItemAtLine(5, &index), GetIoItemNode(r));
  EXPECT_EQ(index, r);
  EXPECT_EQ(GetIoItemNode(FindIoItem("A"))->collapsed, 0);
  EXPECT_EQ(GetIoItemNode(FindIoItem("B"))->collapsed, 0);
  EXPECT_EQ(GetIoItemNode(FindIoItem("C"))->collapsed, 0);
  // Y follows B as a sibling: revealing it expands only what leads to it.
  EXPECT_EQ(CollapseIoItem(2), 4);  // B: A B Y S
  EXPECT_EQ(RevealIoItem(FindIoItem("Y"), &line), 4);
  EXPECT_EQ(line, 3);
  EXPECT_EQ(GetIoItemNode(FindIoItem("B"))->collapsed, 1);
  // Collapsing and expanding by visible line; a register's collapsed word changes nothing.
  EXPECT_EQ(CollapseIoItem(1), 2);
  EXPECT_EQ(IoItemAtLine(2, &index), GetIoItemNode(FindIoItem("S")));
  EXPECT_EQ(ExpandIoItem(2), 2);
  EXPECT_EQ(ExpandIoItem(1), 4);
  EXPECT_EQ(IoItemAtLine(5, &index), nullptr);
  EXPECT_EQ(index, 0);
  EXPECT_EQ(RevealIoItem(99, &line), 4);
  EXPECT_EQ(line, 0);
  EXPECT_EQ(CountIoLines(), 4);
}

TEST_F(IoStoreTest, ThePagesSurviveASwapAroundAnEmptiedPool) {
  ASSERT_EQ(LoadIoText(kNested), 2);
  uint16_t line = 0;
  ASSERT_EQ(RevealIoItem(FindIoItem("R"), &line), 7);
  std::vector<std::string> names, titles;
  for (uint16_t i = 1; i < IoDatabase.next_item; ++i) {
    names.push_back(IoString(GetIoItemNode(i)->name));
    titles.push_back(IoString(GetIoItemNode(i)->title));
  }
  ASSERT_EQ(LoadIoItemBody(FindIoItem("R"), 1), 0);
  const size_t held = FakePool::blocks.size();
  EXPECT_EQ(held, 4u);  // one page of each kind

  SwapOutIoDatabase();
  FakePool::Empty();
  SwapInIoDatabase();

  EXPECT_EQ(FakePool::blocks.size(), held);  // new blocks from the pool
  EXPECT_EQ(IoErrorText(), "0/0@0");
  for (uint16_t i = 1; i < IoDatabase.next_item; ++i) {
    EXPECT_EQ(IoString(GetIoItemNode(i)->name), names[i - 1]);
    EXPECT_EQ(IoString(GetIoItemNode(i)->title), titles[i - 1]);
  }
  EXPECT_EQ(CountIoLines(), 7);                        // the expansion is kept
  EXPECT_EQ(IoString(GetIoValueName(1)->text), "on");  // and the current body
  EXPECT_EQ(LoadIoItemBody(FindIoItem("R"), 1), 0);
  EXPECT_EQ(IoString(GetIoFieldRecord(0)->name), "F");
}

TEST_F(IoStoreTest, ASwapThatCannotGetItsBlocksBackFailsTheDatabase) {
  ASSERT_EQ(LoadIoText(kNested), 2);
  SwapOutIoDatabase();
  FakePool::Empty();
  FakePool::limit = 1;  // fewer blocks than pages (a node page and a string page)
  SwapInIoDatabase();
  EXPECT_EQ(IoErrorText(), "60/0@0");
  EXPECT_EQ(CountIoLines(), 0);
  EXPECT_EQ(GetIoItemNode(1), nullptr);
  EXPECT_EQ(LoadIoItemBody(1, 1), -1);
  // Reading the file again brings it back.
  FakePool::limit = 64;
  EXPECT_EQ(LoadIoText(kNested), 2);
}

TEST_F(IoStoreTest, APoolWithoutBlocksIsAnErrorOfTheFile) {
  FakePool::limit = 1;  // the node page, but no string page
  EXPECT_EQ(LoadIoText("\r\nR : \"r\" = {},{};"), 0);
  EXPECT_EQ(IoErrorText(), "60/0@2");
}

TEST_F(IoStoreTest, TheItemTableHolds8191Items) {
  std::string text;
  for (int i = 0; i < 8191; ++i) text += "R : \"t\" = {},{};\n";
  EXPECT_EQ(LoadIoText(text), 8191);
  EXPECT_EQ(IoDatabase.next_item, 8192);
  text += "R : \"t\" = {},{};\n";
  EXPECT_EQ(LoadIoText(text), 0);
  EXPECT_EQ(IoErrorText(), "60/0@8192");
}

TEST_F(IoStoreTest, ABodyHoldsAtMost10480FieldsAnd37440ValueNames) {
  auto fields = [](int count) {
    std::string text = "R : \"t\" = {},{\n";
    for (int i = 0; i < count; ++i) text += "flag (0) \"F\" = 0 : \"a\";\n";
    return text + "};\n";
  };
  ASSERT_EQ(LoadIoText(fields(10480)), 1);
  EXPECT_EQ(LoadIoItemBody(1, 1), 0);
  EXPECT_EQ(GetIoItemNode(1)->body_count, 10480);
  ASSERT_EQ(LoadIoText(fields(10481)), 1);  // the whole-file pass stores no fields
  EXPECT_EQ(LoadIoItemBody(1, 1), -1);
  EXPECT_EQ(IoErrorText(), "60/0@10482");

  auto values = [](int count) {
    std::string text = "R : \"t\" = {},{ flag (0) \"F\" =\n";
    for (int i = 0; i < count; ++i) text += i % 100 == 99 ? "0 : \"a\",\n" : "0 : \"a\", ";
    return text + "1 : \"b\"; };\n";
  };
  ASSERT_EQ(LoadIoText(values(37439)), 1);
  EXPECT_EQ(LoadIoItemBody(1, 1), 0);
  EXPECT_EQ(IoDatabase.value_count, 37440);
  ASSERT_EQ(LoadIoText(values(37440)), 1);
  EXPECT_EQ(LoadIoItemBody(1, 1), -1);
  EXPECT_EQ(GetIoError().code, kIoErrorNoMemory);
}

TEST_F(IoStoreTest, TheStringPagesHold512KB) {
  const std::string title(128, 't');
  std::string text;
  for (int i = 0; i < 8000; ++i) text += "R : \"" + title + "\" = {},{};\n";
  EXPECT_EQ(LoadIoText(text), 0);
  // 16 pages of 32768 bytes, each string (2 + 129 bytes per item) whole in one page.
  EXPECT_EQ(GetIoError().code, kIoErrorNoMemory);
  EXPECT_EQ(IoDatabase.string_page, kIoPageSlots - 1);
}

TEST_F(IoStoreTest, StringsNeverCrossAPageAndCopiesAreBounded) {
  ResetIoDatabase();
  IoStringId first = 0, second = 0, third = 0;
  ASSERT_TRUE(StoreIoString("hello", &first));
  EXPECT_EQ(first, 0u);  // page 0, offset 0
  const std::string filler(kIoPageBytes - 6 - 10, 'f');
  ASSERT_TRUE(StoreIoString(filler, &second));
  ASSERT_TRUE(StoreIoString("0123456789", &third));  // needs 11 bytes, 9 are left
  EXPECT_EQ(third, 1u << 16);
  char small[4];
  EXPECT_STREQ(GetIoString(first, small, sizeof small), "hel");
  EXPECT_EQ(IoString(third), "0123456789");
  EXPECT_EQ(IoString(0x00050000), "");  // a page never taken
  EXPECT_EQ(IoString(0x00009000), "");  // an offset beyond the page
  EXPECT_EQ(IoString(0x00007000), "");  // inside a run longer than any string: no terminator
}

TEST_F(IoStoreTest, TheHighestItemIndexFollowsTheAccessor) {
  ASSERT_EQ(LoadIoText(kNested), 2);
  IoDatabase.highest_item = 0;
  GetIoItemNode(3);
  EXPECT_EQ(HighestIoItemIndex, 3);
  GetIoItemNode(2);
  EXPECT_EQ(HighestIoItemIndex, 3);
}

}  // namespace
