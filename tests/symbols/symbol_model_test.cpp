// The symbol table against a brute-force model: random sequences of additions, definitions,
// deletions and sorts, checked through FindSymbolBelow, the sorted order and name lookups.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "symbols/storage/symbol_database.h"
#include "symbols/storage/symbol_table.h"
#include "tests/support/symbol_test_support.h"

namespace {

using symtest::SymbolTablesTest;
using SymbolModelTest = SymbolTablesTest;

// A deleted symbol stays in the list with live cleared. The table keeps the records of deleted
// symbols too, so the list's size can be compared with SymbolCount at the end.
struct ModelSymbol {
  std::string name;
  uint32_t address;
  bool live;
};

class Model {
 public:
  std::vector<ModelSymbol> symbols;

  // The highest live address not above `address`; false when none or outside the live range.
  bool Below(uint32_t address, uint32_t* found) const {
    bool any = false;
    uint32_t low = 0xFFFFFFFF;
    uint32_t high = 0;
    uint32_t best = 0;
    bool have_best = false;
    for (const ModelSymbol& s : symbols) {
      if (!s.live) continue;
      any = true;
      low = std::min(low, s.address);
      high = std::max(high, s.address);
      if (s.address <= address && (!have_best || s.address > best)) {
        best = s.address;
        have_best = true;
      }
    }
    // An address above the highest live symbol fails although a best candidate was found: with
    // symbols at 0x10 and 0x20, 0x1F gives 0x10 but 0x21 gives false. found is left alone on
    // failure.
    if (!any || address < low || address > high) return false;
    *found = best;
    return have_best;
  }
};

// The table's order is a permutation sorted by address with the deleted symbols last.
void ExpectOrderSorted() {
  // SymbolCount positions, each holding an index below SymbolCount that was not seen before, can
  // only be a permutation, so no separate check for missing symbols is needed.
  std::vector<bool> seen(SymbolCount, false);
  uint32_t previous = 0;
  for (uint32_t p = 0; p < SymbolCount; ++p) {
    uint32_t index = *SortedOrderEntry(p);
    ASSERT_LT(index, SymbolCount);
    ASSERT_FALSE(seen[index]) << "position " << p;
    seen[index] = true;
    uint32_t address = SymbolByIndex(index)->address;
    ASSERT_GE(address, previous) << "position " << p;
    previous = address;
  }
}

void ExpectBelowMatches(const Model& model, uint32_t address) {
  uint32_t expected = 0;
  bool found = model.Below(address, &expected);
  uint32_t position = FindSymbolBelow(address);
  // Both outputs start with recognizable values, so that a failed SymbolNameBelow can be shown to
  // have written neither of them.
  char name[16] = "untouched";
  uint32_t symbol_address = 0x5A5A5A5A;
  const int named = SymbolNameBelow(address, name, sizeof name, &symbol_address);
  if (!found) {
    EXPECT_EQ(position, 0u) << std::hex << address;
    EXPECT_EQ(named, 0) << std::hex << address;
    EXPECT_STREQ(name, "untouched");
    EXPECT_EQ(symbol_address, 0x5A5A5A5Au);
    return;
  }
  // The name and address of the same symbol.
  EXPECT_EQ(named, 1) << std::hex << address;
  EXPECT_EQ(symbol_address, expected) << std::hex << address;
  // Several symbols may share an address, so the model predicts only the address. The returned
  // name is looked up again to prove that it belongs to a symbol at that address. Indexes and
  // positions are one-based here, with 0 for nothing found, hence the - 1.
  const uint32_t index = FindSymbolByName(name, kFindExact);
  ASSERT_NE(index, 0u) << name;
  EXPECT_EQ(SymbolByIndex(index - 1)->address, expected) << name;
  ASSERT_NE(position, 0u) << std::hex << address;
  EXPECT_EQ(SymbolBySortedPosition(position - 1)->address, expected) << std::hex << address;
  // The last of equal addresses.
  if (position < SymbolCount) {
    // The one-based position of the found symbol is the zero-based position of its successor. If
    // 0x2000 stands at zero-based positions 1 and 2, the result must be 3, and position 3 must
    // hold a higher address.
    EXPECT_GT(SymbolBySortedPosition(position)->address, address) << std::hex << address;
  }
}

void RunRandomSequence(uint32_t seed) {
  SCOPED_TRACE(seed);
  std::mt19937 random(seed);
  Model model;
  // The default case yields the even addresses from 0 to 0x7FE. Up to 600 steps therefore produce
  // duplicates, and odd probes fall between symbols.
  auto pick_address = [&]() -> uint32_t {
    switch (random() % 8) {
      case 0: return 0;
      case 1: return 0xFFFFFFFE;
      default: return static_cast<uint32_t>(random() % 0x400) * 2;  // many repeats
    }
  };
  // True while additions wait for a sort. The order and the lookups by address are checked only
  // when it is false.
  bool pending = false;
  for (int step = 0; step < 600; ++step) {
    switch (random() % 10) {
      case 0:
      case 1:
      case 2: {  // additions that wait for the sort
        // The list never shrinks, so its size gives each symbol a number of its own and no name is
        // used twice, even after deletions.
        std::string name = "s" + std::to_string(model.symbols.size());
        uint32_t address = pick_address();
        ASSERT_EQ(AddSymbol(name.c_str(), address, kNoTypeIndex), 0);
        model.symbols.push_back({name, address, true});
        pending = true;
        break;
      }
      case 3:
      case 4: {  // definitions keep the order up to date
        std::string name = "d" + std::to_string(model.symbols.size());
        uint32_t address = pick_address();
        ASSERT_EQ(DefineSymbol(name.c_str(), address, kNoTypeIndex), 0);
        model.symbols.push_back({name, address, true});
        pending = false;
        break;
      }
      case 5:
      case 6: {
        if (model.symbols.empty()) break;
        ModelSymbol& victim = model.symbols[random() % model.symbols.size()];
        // Deleting a name that is already gone must return 1. Even then the order has to be up to
        // date afterwards, because pending is cleared for both results.
        EXPECT_EQ(DeleteSymbol(victim.name.c_str()), victim.live ? 0 : 1) << victim.name;
        victim.live = false;
        pending = false;
        break;
      }
      default:
        SortSymbolsByAddress();
        pending = false;
        break;
    }
    if (pending) continue;
    ASSERT_EQ(SymbolSortState & kSortPending, 0);
    ExpectOrderSorted();
    // The offsets 0, 1 and 2 probe at and just behind likely symbol addresses. 0xFFFFFFFE + 2
    // wraps to 0, which is a valid probe as well.
    for (int probe = 0; probe < 8; ++probe) ExpectBelowMatches(model, pick_address() + probe % 3);
    for (const ModelSymbol& s : model.symbols) {
      if (s.live) ExpectBelowMatches(model, s.address);
    }
  }
  SortSymbolsByAddress();
  ExpectOrderSorted();
  ASSERT_EQ(SymbolCount, model.symbols.size());
  for (const ModelSymbol& s : model.symbols) {
    uint32_t index = FindSymbolByName(s.name.c_str(), kFindExact);
    if (!s.live) {
      EXPECT_EQ(index, 0u) << s.name;
      continue;
    }
    ASSERT_NE(index, 0u) << s.name;
    EXPECT_EQ(SymbolByIndex(index - 1)->address, s.address) << s.name;
    uint32_t address = 0;
    EXPECT_EQ(LookupSymbolAddress(s.name.c_str(), &address), 1);
    EXPECT_EQ(address, s.address);
  }
}

TEST_F(SymbolModelTest, RandomSequencesAgreeWithTheModel) {
  for (uint32_t seed : {1u, 2u, 3u, 17u, 4242u}) {
    ResetSymbolTables();
    RunRandomSequence(seed);
    // A failed ASSERT only leaves the function it stands in, so without this check the next seed
    // would run on after a fatal failure.
    if (HasFatalFailure()) return;
  }
}


// The name of the symbol below an address, cut to its buffer.
TEST_F(SymbolModelTest, TheSymbolNameBelowIsCutToItsBuffer) {
  ResetSymbolTables();
  ASSERT_EQ(DefineSymbol("_a_long_symbol_name", 0x100, kNoTypeIndex), 0);
  ASSERT_EQ(DefineSymbol("_next", 0x200, kNoTypeIndex), 0);
  // Six bytes hold five characters and the terminator, so the long name is cut to "_a_lo" while
  // "_next" fits exactly.
  char name[6] = "xxxxx";
  uint32_t address = 0;
  EXPECT_EQ(SymbolNameBelow(0x1FF, name, sizeof name, &address), 1);
  EXPECT_STREQ(name, "_a_lo");
  EXPECT_EQ(address, 0x100u);
  EXPECT_EQ(SymbolNameBelow(0x200, name, sizeof name, &address), 1);
  EXPECT_STREQ(name, "_next");
  EXPECT_EQ(address, 0x200u);
  EXPECT_EQ(SymbolNameBelow(0xFF, name, sizeof name, &address), 0);
}

}  // namespace
