// The page pool and the name pool: packed names, pooled items, appends, the limits of a block
// and of the pages, and the capacity table of the -B option.
#include "symbols/storage/name_pool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "symbols/storage/page_pool.h"
#include "symbols/storage/symbol_database.h"
#include "tests/support/symbol_test_support.h"

#if defined(__SANITIZE_ADDRESS__)
#define VANTREL_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VANTREL_TEST_ASAN 1
#endif
#endif
#ifdef VANTREL_TEST_ASAN
#include <sanitizer/asan_interface.h>
#endif

namespace {

using symtest::SymbolTablesTest;
using NamePoolTest = SymbolTablesTest;

std::string NameOf(NameHandle handle) {
  char text[kPoolItemDataLimit + 8];
  uint32_t n = GetNameText(handle, text, sizeof text);
  EXPECT_EQ(n, std::strlen(text) + 1);
  return text;
}

struct PackingCase {
  const char* name;
  bool packed;
  NameHandle value;  // the packed value (0: not checked)
};

TEST_F(NamePoolTest, ShortPrintableNamesArePackedEverythingElseGoesToThePool) {
  const PackingCase cases[] = {
      {"", false, 0},
      {"a", true, 0x61000000},
      {"abcd", true, 0x61626364},
      {"abcde", false, 0},          // 5 characters without '_'
      {"_abcd", true, 0xE1626364},  // '_' and 4: bit 31 and the rest in 7+24 bits
      {"_abcde", false, 0},         // '_' and 5
      {"_", true, 0x80000000},      // '_' alone: bit 31 and zeros
      {"_a", true, 0xE1000000},
      {"a\x80", false, 0},     // a byte of 0x80 and up
      {"\x82\xA0", false, 0},  // a Shift-JIS character
      {"_\xA0", false, 0},     // would not fit the 7 bits after '_'
      {"\x01", false, 0},      // a control byte would look like a pool handle
      {"ab\x1F", false, 0},
  };
  for (const PackingCase& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.name)));
    NameHandle handle = MakeNameHandle(c.name);
    ASSERT_NE(handle, kNoPoolHandle);
    EXPECT_EQ(handle >= kPackedNameBase, c.packed);
    if (c.value) {
      EXPECT_EQ(handle, c.value);
    }
    EXPECT_EQ(NameOf(handle), c.name);
  }
}

TEST_F(NamePoolTest, NoItemHasHandleZeroAndItemsReadBack) {
  PoolHandle first = AddPoolData(3, "abc");
  EXPECT_GE(first, kPoolReservedBytes);  // the reset reserved the front of block 0
  PoolHandle second = AddPoolData(200, std::string(200, 'x').c_str());
  uint32_t length = 0;
  const uint8_t* data = PoolItemData(first, &length);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(data), length), "abc");
  ASSERT_NE(PoolItemData(second, &length), nullptr);
  EXPECT_EQ(length, 200u);                                // a two-byte prefix
  EXPECT_EQ(PoolItemData(0x7FFF0000, &length), nullptr);  // no such block
}

TEST_F(NamePoolTest, GetNameTextTakesTheCallersBufferSize) {
  const std::string long_name(100, 'n');
  NameHandle pooled = MakeNameHandle(long_name.c_str());
  NameHandle packed = MakeNameHandle("_abcd");
  char buffer[16];
  std::memset(buffer, '#', sizeof buffer);
  EXPECT_EQ(GetNameText(pooled, buffer, 10), 10u);
  EXPECT_STREQ(buffer, std::string(9, 'n').c_str());
  EXPECT_EQ(buffer[10], '#');  // nothing written behind the given size
  EXPECT_EQ(GetNameText(packed, buffer, 3), 3u);
  EXPECT_STREQ(buffer, "_a");
  EXPECT_EQ(GetNameText(packed, buffer, 0), 0u);
  EXPECT_EQ(GetNameText(kNoPoolHandle, buffer, sizeof buffer), 1u);
  EXPECT_STREQ(buffer, "");
}

TEST_F(NamePoolTest, NamesLongerThanABlockTakesAreCutAtItsLimit) {
  const std::string huge(40000, 'q');
  EXPECT_EQ(AddPoolData(static_cast<uint32_t>(huge.size()), huge.data()), kNoPoolHandle);
  NameHandle handle = MakeNameHandle(huge.c_str());
  ASSERT_NE(handle, kNoPoolHandle);
  std::string back = NameOf(handle);
  EXPECT_EQ(back.size(), kMaxPooledNameLength);
  EXPECT_EQ(back, huge.substr(0, kMaxPooledNameLength));
  // The pool goes on working behind it.
  EXPECT_EQ(NameOf(MakeNameHandle("after_the_long_one")), "after_the_long_one");
}

TEST_F(NamePoolTest, AppendsGrowInPlaceMoveWhenTheyMustAndStopAtTheLongestItem) {
  const std::string head(300, 'h');
  PoolHandle item = AddPoolData(static_cast<uint32_t>(head.size()), head.data());
  // The last item of its block grows where it is.
  EXPECT_EQ(AppendPoolData(item, 5, "12345"), item);
  uint32_t length = 0;
  const uint8_t* data = PoolItemData(item, &length);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(data), length), head + "12345");
  // Another item behind it: the next append moves it, keeping its bytes.
  PoolHandle other = AddPoolData(4, "zzzz");
  PoolHandle moved = AppendPoolData(item, 3, "678");
  ASSERT_NE(moved, kNoPoolHandle);
  EXPECT_NE(moved, item);
  data = PoolItemData(moved, &length);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(data), length), head + "12345678");
  data = PoolItemData(other, &length);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(data), length), "zzzz");
  // The two-byte prefix holds at most 0x7FFE bytes.
  const std::string rest(kMaxPoolItemLength - length, 'r');
  EXPECT_EQ(AppendPoolData(moved, kMaxPoolItemLength, rest.data()), kNoPoolHandle);
}

// A short item (one-byte prefix) is moved to the two-byte form instead of failing, so that a
// record stored in pieces (a head, then its members) can grow.
TEST_F(NamePoolTest, AShortItemGrowsThroughTheLongPrefix) {
  PoolHandle item = AddPoolData(3, "abc");
  PoolHandle grown = AppendPoolData(item, 2, "de");  // still short and last: in place
  EXPECT_EQ(grown, item);
  AddPoolData(1, "x");
  const std::string many(200, 'm');
  grown = AppendPoolData(grown, static_cast<uint32_t>(many.size()), many.data());
  ASSERT_NE(grown, kNoPoolHandle);
  uint32_t length = 0;
  const uint8_t* data = PoolItemData(grown, &length);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(data), length), "abcde" + many);
}

TEST_F(NamePoolTest, StoreTextInPoolKeepsALongTextWhole) {
  std::string text;
  for (int i = 0; i < 700; ++i) text += "line " + std::to_string(i) + "\r\n";
  ASSERT_GT(text.size(), 3 * kPoolTextPieceBytes);
  PoolHandle handle = StoreTextInPool(static_cast<uint32_t>(text.size()), text.data());
  ASSERT_NE(handle, kNoPoolHandle);
  std::vector<char> copy(text.size() + 1);
  EXPECT_EQ(CopyPoolString(handle, copy.data(), copy.size()), text.size());
  EXPECT_EQ(std::string(copy.data()), text);
  char small[8];
  EXPECT_EQ(CopyPoolString(handle, small, sizeof small), 7u);
  EXPECT_STREQ(small, "line 0\r");
}

// A reset keeps the pages it empties and opens them again, in their order, before it takes new
// ones from the host; what the last load wrote in them reads as zeros, as in a new page.
TEST_F(NamePoolTest, AResetOpensTheEmptiedPagesAgainAndTheyReadAsZeros) {
  std::vector<uint8_t*> first;
  for (int i = 0; i < 40; ++i) {  // into the second page
    uint8_t* block = AllocPoolBlock();
    ASSERT_NE(block, nullptr);
    std::memset(block, 0xA5, kPoolBlockBytes);
    first.push_back(block);
  }
  ASSERT_EQ(PoolPageCount(), 2u);
  ResetSymbolTables();
  for (uint8_t* expected : first) {
    uint8_t* block = AllocPoolBlock();
    ASSERT_NE(block, nullptr);
    if (block != expected) continue;  // the reset's own first blocks took this one's place
    for (uint32_t i = 0; i < kPoolBlockBytes; ++i) ASSERT_EQ(block[i], 0) << i;
  }
  // Both pages came back: the blocks lie where the first load had them.
  EXPECT_EQ(PoolPageCount(), 2u);
  std::vector<uint8_t*> again;
  ResetSymbolTables();
  while (uint8_t* block = AllocPoolBlock()) again.push_back(block);
  size_t same = 0;
  for (uint8_t* b : first) same += std::find(again.begin(), again.end(), b) != again.end();
  EXPECT_EQ(same, first.size());
}

// Under the address sanitizer the blocks a kept page had handed out are out of bounds until the
// page is opened again; opened again, the whole page can be handed out and used.
TEST_F(NamePoolTest, AKeptPageIsOutOfBoundsUntilItIsOpenedAgain) {
#ifndef VANTREL_TEST_ASAN
  GTEST_SKIP() << "only the address sanitizer sees the bounds";
#else
  std::vector<uint8_t*> second_page;  // the blocks of the second page
  for (int i = 0; i < 40; ++i) {
    uint8_t* block = AllocPoolBlock();
    ASSERT_NE(block, nullptr);
    if (PoolPageCount() == 2) second_page.push_back(block);
  }
  ASSERT_FALSE(second_page.empty());
  ASSERT_EQ(__asan_region_is_poisoned(second_page.back(), kPoolBlockBytes), nullptr);
  ResetSymbolTables();
  ASSERT_EQ(PoolPageCount(), 1u);  // the reset took its first block from the first page again
  for (uint8_t* block : second_page) {
    EXPECT_TRUE(__asan_address_is_poisoned(block));
    EXPECT_TRUE(__asan_address_is_poisoned(block + kPoolBlockBytes - 1));
  }
  // Every block of both pages again, the second page's beyond those it had handed out too.
  std::vector<uint8_t*> again;
  while (again.size() < 2 * kPoolPageBytes / kPoolBlockBytes - 1) again.push_back(AllocPoolBlock());
  ASSERT_EQ(PoolPageCount(), 2u);
  for (uint8_t* block : again) {
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(__asan_region_is_poisoned(block, kPoolBlockBytes), nullptr);
  }
#endif
}

TEST_F(NamePoolTest, PagesOpenWhileNoMoreThanTheLimitAreOpen) {
  // P = 4: five pages of 32 blocks each, then nothing.
  int blocks = 0;
  while (AllocPoolBlock()) ++blocks;
  EXPECT_EQ(PoolPageCount(), 5u);
  EXPECT_EQ(blocks, 5 * 32 - 1);  // the name pool's first block was taken by the reset
  EXPECT_EQ(AddPoolData(kPoolItemDataLimit, nullptr), kNoPoolHandle);
  // The rest of the name pool's current block still takes items, then nothing.
  EXPECT_NE(MakeNameHandle("toolong"), kNoPoolHandle);
  while (AddPoolData(1, nullptr)) {
  }
  EXPECT_EQ(MakeNameHandle("toolong"), kNoPoolHandle);
  EXPECT_NE(MakeNameHandle("ok"), kNoPoolHandle);  // packed names need no pool
  ResetSymbolTables();
  EXPECT_EQ(PoolPageCount(), 1u);  // emptied, and the reservation opened a first page again
  EXPECT_NE(AllocPoolBlock(), nullptr);
}

struct CapacityCase {
  uint32_t pages;
  uint32_t symbols, order, modules, types, scopes, names;
};

TEST(PoolCapacityTest, TableFollowsThePageLimitWithinTheHandleLimits) {
  const CapacityCase cases[] = {
      {0, 8, 2, 16, 8, 8, 40},  // raised to 4
      {4, 8, 2, 16, 8, 8, 40},
      {5, 10, 2, 20, 10, 10, 50},
      {6, 12, 3, 24, 12, 12, 60},
      {409, 818, 137, 1636, 818, 818, 4090},
      {410, 820, 137, 1640, 820, 820, 4096},  // name-pool block numbers stay below 4096
      {100000, 6400, 6400, 3449, 6400, 6400, 4096},
  };
  for (const CapacityCase& c : cases) {
    SCOPED_TRACE(c.pages);
    PoolCapacityTable t = ComputePoolCapacity(c.pages);
    EXPECT_EQ(t.page_limit, std::max(c.pages, 4u));
    EXPECT_EQ(t.symbol_blocks, c.symbols);
    EXPECT_EQ(t.order_blocks, c.order);
    EXPECT_EQ(t.module_blocks, c.modules);
    EXPECT_EQ(t.type_slot_blocks, c.types);
    EXPECT_EQ(t.scope_blocks, c.scopes);
    EXPECT_EQ(t.name_blocks, c.names);
    EXPECT_EQ(t.type_map_blocks, std::min(10 * t.page_limit, kMaxPoolBlocks));
    // Every symbol the table can take has a place in the order.
    EXPECT_GE(uint64_t{t.order_blocks} * 8192, uint64_t{t.symbol_blocks} * 1365);
  }
}

}  // namespace
