// The symbol table: the name rules of FindSymbolByName, the hash, the address order and its
// edges, DefineSymbol and DeleteSymbol, and the capacity of the -B option's page limit.
#include "symbols/storage/symbol_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/settings/settings.h"
#include "symbols/storage/symbol_database.h"
#include "tests/support/symbol_test_support.h"

namespace {

using symtest::SymbolTablesTest;
using SymbolTableTest = SymbolTablesTest;

std::string Found(uint32_t index) {
  return index ? SymbolNameText(*SymbolByIndex(index - 1)) : "(none)";
}

struct NameRuleCase {
  std::vector<const char*> stored;  // in the order of addition
  const char* searched;
  int mode;
  uint16_t case_sensitive;
  uint16_t underscore_names;
  const char* expected;  // "(none)" when nothing matches
};

TEST_F(SymbolTableTest, FindSymbolByNameFollowsItsRules) {
  const NameRuleCase cases[] = {
      // Mode 0 without a leading '_': one leading '_' of the stored name is passed over.
      {{"_foo"}, "foo", kFindDefault, 1, 0, "_foo"},
      {{"foo"}, "foo", kFindDefault, 1, 0, "foo"},
      {{"__foo"}, "foo", kFindDefault, 1, 0, "(none)"},
      {{"_foo", "foo"}, "foo", kFindDefault, 1, 0, "_foo"},  // the first of the chain
      // Mode 0 with a leading '_': one more '_' of the stored name is passed over.
      {{"__foo"}, "_foo", kFindDefault, 1, 0, "__foo"},
      {{"_foo"}, "_foo", kFindDefault, 1, 0, "_foo"},
      {{"foo"}, "_foo", kFindDefault, 1, 0, "(none)"},
      {{"___foo"}, "_foo", kFindDefault, 1, 0, "(none)"},
      {{"___foo"}, "__foo", kFindDefault, 1, 0, "___foo"},
      // Mode 1: only the compiler's names, compared behind their '_'.
      {{"foo", "_foo"}, "foo", kFindCompiler, 1, 0, "_foo"},
      {{"foo"}, "foo", kFindCompiler, 1, 0, "(none)"},
      // Mode 2: the exact name.
      {{"_foo", "foo"}, "foo", kFindExact, 1, 0, "foo"},
      {{"_foo"}, "foo", kFindExact, 1, 0, "(none)"},
      // UnderscoreNames: exact names in modes 0 and 2, whole names in mode 1.
      {{"_foo"}, "foo", kFindDefault, 1, 1, "(none)"},
      {{"__foo"}, "_foo", kFindDefault, 1, 1, "(none)"},
      {{"_foo"}, "_foo", kFindDefault, 1, 1, "_foo"},
      {{"foo"}, "foo", kFindCompiler, 1, 1, "foo"},
      // Case sensitivity.
      {{"main"}, "Main", kFindDefault, 1, 0, "(none)"},
      {{"main"}, "Main", kFindDefault, 0, 0, "main"},
      {{"_main"}, "MAIN", kFindDefault, 0, 0, "_main"},
      {{"main"}, "MAIN", kFindExact, 0, 0, "main"},
      // The fold covers 'a' to 'z' and nothing above them ('{' is no '[').
      {{"zebra_a"}, "ZEBRA_A", kFindDefault, 0, 0, "zebra_a"},
      {{"ZEBRA_A"}, "zebra_a", kFindDefault, 0, 0, "ZEBRA_A"},
      {{"x{"}, "X[", kFindDefault, 0, 0, "(none)"},
  };
  for (const NameRuleCase& c : cases) {
    SCOPED_TRACE(std::string(c.searched) + " mode " + std::to_string(c.mode) + " case " +
                 std::to_string(c.case_sensitive) + " underscore " +
                 std::to_string(c.underscore_names));
    ResetSymbolTables();
    uint32_t address = 0x1000;
    for (const char* name : c.stored) ASSERT_EQ(AddSymbol(name, address++, kNoTypeIndex), 0);
    CaseSensitiveSymbols = c.case_sensitive;
    UnderscoreNames = c.underscore_names;
    EXPECT_EQ(Found(FindSymbolByName(c.searched, c.mode)), c.expected);
  }
}

TEST_F(SymbolTableTest, UnderscoresAtSignsAndCaseNeverChangeTheBucket) {
  const uint32_t bucket = SymbolNameHash("main");
  for (const char* name : {"Main", "_main", "__MAIN", "ma_in", "@main", "MAIN@"})
    EXPECT_EQ(SymbolNameHash(name), bucket) << name;
  EXPECT_NE(SymbolNameHash("mainx"), bucket);
}

TEST_F(SymbolTableTest, NoSymbolsNoLookups) {
  EXPECT_EQ(FindSymbolByName("x", kFindDefault), 0u);
  EXPECT_EQ(FindSymbolBelow(0), 0u);
  uint32_t address = 7;
  EXPECT_EQ(LookupSymbolAddress("x", &address), 0);
  EXPECT_EQ(address, 7u);
  EXPECT_EQ(SortSymbolsByAddress(), 0);
  EXPECT_EQ(SymbolSortState, 0);
}

TEST_F(SymbolTableTest, AddressOrderAndItsEdges) {
  ASSERT_EQ(AddSymbol("c", 0x3000, kNoTypeIndex), 0);
  ASSERT_EQ(AddSymbol("a", 0x1000, kNoTypeIndex), 0);
  ASSERT_EQ(AddSymbol("b1", 0x2000, kNoTypeIndex), 0);
  ASSERT_EQ(AddSymbol("b2", 0x2000, kNoTypeIndex), 0);
  EXPECT_EQ(SymbolSortState, kSortPending);
  SortSymbolsByAddress();
  EXPECT_EQ(LowestSymbolAddress, 0x1000u);
  EXPECT_EQ(HighestSymbolAddress, 0x3000u);
  EXPECT_EQ(FindSymbolBelow(0xFFF), 0u);   // below the lowest
  EXPECT_EQ(FindSymbolBelow(0x3001), 0u);  // above the highest
  EXPECT_EQ(FindSymbolBelow(0x1000), 1u);
  EXPECT_EQ(FindSymbolBelow(0x1FFF), 1u);
  // Equal addresses: the later of them in the order.
  EXPECT_EQ(FindSymbolBelow(0x2000), 3u);
  EXPECT_EQ(SymbolBySortedPosition(2)->address, 0x2000u);
  EXPECT_EQ(SymbolBySortedPosition(1)->address, 0x2000u);
  EXPECT_EQ(FindSymbolBelow(0x3000), 4u);
  EXPECT_EQ(CompareSymbolRange(0x0FFF), 1);
  EXPECT_EQ(CompareSymbolRange(0x3001), 2);
  EXPECT_EQ(CompareSymbolRange(0x2000), 0);
  uint32_t address = 0;
  EXPECT_EQ(LookupSymbolAddress("b2", &address), 1);
  EXPECT_EQ(address, 0x2000u);
}

TEST_F(SymbolTableTest, DefineKeepsTheOrderAndDeleteForgetsTheName) {
  ASSERT_EQ(AddSymbol("low", 0x100, kNoTypeIndex), 0);
  ASSERT_EQ(AddSymbol("high", 0x900, kNoTypeIndex), 0);
  SortSymbolsByAddress();
  // Within, below and above the range: no sort needed afterwards.
  ASSERT_EQ(DefineSymbol("mid", 0x500, kNoTypeIndex), 0);
  ASSERT_EQ(DefineSymbol("lowest", 0x10, kNoTypeIndex), 0);
  ASSERT_EQ(DefineSymbol("top", 0xF00, kNoTypeIndex), 0);
  EXPECT_EQ(SymbolSortState, 0);
  const char* order[] = {"lowest", "low", "mid", "high", "top"};
  for (uint32_t p = 0; p < 5; ++p)
    EXPECT_STREQ(SymbolNameText(*SymbolBySortedPosition(p)), order[p]) << p;
  EXPECT_EQ(LowestSymbolAddress, 0x10u);
  EXPECT_EQ(HighestSymbolAddress, 0xF00u);

  EXPECT_EQ(DeleteSymbol("top"), 0);
  EXPECT_EQ(FindSymbolByName("top", kFindExact), 0u);
  EXPECT_EQ(SymbolCount, 5u);
  EXPECT_EQ(HighestSymbolAddress, 0x900u);  // the deleted symbol no longer counts
  EXPECT_EQ(FindSymbolBelow(0xF00), 0u);
  EXPECT_EQ(DeleteSymbol("lowest"), 0);
  EXPECT_EQ(LowestSymbolAddress, 0x100u);
  EXPECT_EQ(DeleteSymbol("lowest"), 1);  // no longer there
  EXPECT_EQ(SymbolBySortedPosition(4)->address, kDeletedSymbolAddress);
  EXPECT_EQ(SymbolBySortedPosition(3)->address, kDeletedSymbolAddress);
  // Defining again after additions that were never sorted sorts them first.
  ASSERT_EQ(AddSymbol("unsorted", 0x50, kNoTypeIndex), 0);
  ASSERT_EQ(DefineSymbol("again", 0x600, kNoTypeIndex), 0);
  EXPECT_EQ(FindSymbolBelow(0x60), 1u);
  EXPECT_STREQ(SymbolNameText(*SymbolBySortedPosition(0)), "unsorted");
  EXPECT_EQ(FindSymbolBelow(0x650), 4u);
  EXPECT_STREQ(SymbolNameText(*SymbolBySortedPosition(3)), "again");
}

TEST_F(SymbolTableTest, WithFourPagesExactly10920SymbolsFit) {
  char name[16];
  uint32_t n = 0;
  for (; n < 20000; ++n) {
    std::snprintf(name, sizeof name, "s%u", n);
    if (AddSymbol(name, n * 4, kNoTypeIndex)) break;
  }
  EXPECT_EQ(n, 10920u);  // 2P blocks of 1365
  EXPECT_EQ(SymbolCount, 10920u);
  EXPECT_EQ(DefineSymbol("more", 4, kNoTypeIndex), 1);
  SortSymbolsByAddress();
  EXPECT_EQ(FindSymbolByName("s10919", kFindExact), 10920u);
  EXPECT_EQ(FindSymbolBelow(10919 * 4), 10920u);
}

}  // namespace
