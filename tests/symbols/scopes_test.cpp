// Scope records: the scope at an address (nested blocks, a function in two pieces), the
// enclosing scope, locals and statics by name (with the register-parameter rule), and the
// reverse lookups of the disassembler's operand labels.
#include "symbols/storage/scopes.h"

#include <gtest/gtest.h>

#include <string>

#include "symbols/storage/symbol_table.h"
#include "symbols/storage/type_records.h"
#include "tests/support/symbol_test_support.h"

namespace {

using symtest::SymbolTablesTest;

// One module, 0x1000 to 0x1100:
//   0 module   MAIN.C        0x1000 +0x100
//   1 static   counter       0x8000
//   2 block    f             0x1000 +0x40
//   3 frame    i             -4
//   4 static   f_static      0x8010
//   5 block    (in f)        0x1010 +0x10
//   6 frame    i             -8        (hides f's i)
//   7 register r             20
//   8 block    g             0x1040 +0x10 and 0x1080 +0x10
//   9 frame    g_local       -4
//  10 end      (255)
//  11 static   late          0x8020
class ScopesTest : public SymbolTablesTest {
 protected:
  void SetUp() override {
    SymbolTablesTest::SetUp();
    CodeRangeStart = 0x1000;
    CodeRangeSize = 0x100;
    Add({kScopeModule, 0x1000, 0, 0x100, 0, MakeNameHandle("MAIN.C"), 0});
    Entry(kScopeStatic, kBaseInt, 0x8000, "counter");
    Add({kScopeBlock, 0x1000, 0, 0x40, 0, kBlockScopeName, 0});
    Entry(kScopeFrame, kBaseInt, 0xFFFFFFFC, "i");
    Entry(kScopeStatic, kBaseInt, 0x8010, "f_static");
    Add({kScopeBlock, 0x1010, 0, 0x10, 0, kBlockScopeName, 0});
    Entry(kScopeFrame, kBaseInt, 0xFFFFFFF8, "i");
    Entry(kScopeRegister, kBaseInt, 20, "r");
    ScopeRecord g = {kScopeBlock, 0, 0, 0, 0, kBlockScopeName, 0};
    uint32_t start = g.location;
    uint32_t size = g.size;
    ASSERT_EQ(AddRangeToList(start, size, 0x1040, 0x1050), 0);
    ASSERT_EQ(AddRangeToList(start, size, 0x1080, 0x1088), 0);
    ASSERT_EQ(AddRangeToList(start, size, 0x1088, 0x1090), 0);  // joins the piece before
    EXPECT_EQ(start, kScopeRangeList);
    g.location = start;
    g.size = size;
    Add(g);
    Entry(kScopeFrame, kBaseInt, 0xFFFFFFFC, "g_local");
    Add({kScopeChainEnd, 0, 0, 0, 0, 0, 0});
    CloseScopeChain(ScopeCount - 1);
    Entry(kScopeStatic, kBaseInt, 0x8020, "late");
    ASSERT_EQ(ScopeCount, 12u);
  }
  void Add(const ScopeRecord& record) { ASSERT_EQ(AddScopeRecord(record), 0); }
  void Entry(uint16_t kind, TypeIndex type, uint32_t location, const char* name) {
    ASSERT_EQ(AddScopeEntry(kind, type, location, name), 0);
  }
  static std::string NameAt(uint32_t index) {
    if (!index) return "(none)";
    char text[64];
    GetNameText(ScopeDisplayName(*ScopeRecordByIndex(index - 1)), text, sizeof text);
    return text;
  }
};

TEST_F(ScopesTest, RecordsAreLinkedToTheNextOfTheirKind) {
  EXPECT_EQ(+ScopeRecordByIndex(2)->link, 5u);   // f -> its block (0-based)
  EXPECT_EQ(+ScopeRecordByIndex(5)->link, 8u);   // block -> g
  EXPECT_EQ(+ScopeRecordByIndex(8)->link, 10u);  // g -> the 255 record that closes the chain
  EXPECT_EQ(AddScopeEntry(kScopeStatic, kBaseInt, 0, ""), 0);  // an empty name adds nothing
  EXPECT_EQ(ScopeCount, 12u);
}

TEST_F(ScopesTest, TheInnermostScopeAndItsEnclosingOnes) {
  EXPECT_EQ(FindScopeAtAddress(0x1004), 3u);  // f
  EXPECT_EQ(FindScopeAtAddress(0x1014), 6u);  // the block in f
  EXPECT_EQ(EnclosingScope(6), 3u);
  EXPECT_EQ(ScopeSearch.range_start, 0x1000u);
  EXPECT_EQ(ScopeSearch.range_size, 0x40u);
  EXPECT_EQ(EnclosingScope(3), 0u);
  // g in either of its pieces, not between them.
  EXPECT_EQ(FindScopeAtAddress(0x1044), 9u);
  EXPECT_EQ(FindScopeAtAddress(0x108C), 9u);
  EXPECT_EQ(FindScopeAtAddress(0x1060), 0u);
  // Outside the code range nothing is searched.
  EXPECT_EQ(FindScopeAtAddress(0x1100), 0u);
  CodeRangeSize = 0x20;
  EXPECT_EQ(FindScopeAtAddress(0x1044), 0u);
}

TEST_F(ScopesTest, LocalsHideOutwardAndStaticsAreFoundOverTheChain) {
  EXPECT_EQ(NameAt(FindLocalByName("i", 0x1014)), "i");
  EXPECT_EQ(FindLocalByName("i", 0x1014), 7u);  // the block's own i
  EXPECT_EQ(LocalPlacement.location, 0xFFFFFFF8u);
  EXPECT_EQ(FindLocalByName("i", 0x1004), 4u);         // f's i outside the block
  EXPECT_EQ(FindLocalByName("f_static", 0x1014), 5u);  // a static of the enclosing function
  EXPECT_EQ(FindLocalByName("g_local", 0x1014), 0u);
  EXPECT_EQ(FindLocalByName("counter", 0x1014), 0u);  // not a local
  EXPECT_EQ(FindStaticByName("counter", 0x1014), 2u);
  EXPECT_EQ(FindStaticByName("late", 0x1014), 12u);     // behind the 255 record
  EXPECT_EQ(FindStaticByName("f_static", 0x1014), 0u);  // only module-level statics
  uint32_t address = 0;
  EXPECT_EQ(LocalVariableValue("counter", &address, 0x1004), 1);
  EXPECT_EQ(address, 0x8000u);
  EXPECT_EQ(LocalVariableValue("r", &address, 0x1014), 0);  // a register has no address
}

// With register parameters a candidate of at most 4 bytes among the first four lives in r6 to
// r9; larger ones, and small ones after the fourth, take the next frame offsets.
TEST_F(SymbolTablesTest, RegisterParametersArePlacedWhileWalking) {
  CodeRangeStart = 0x2000;
  CodeRangeSize = 0x100;
  TypeIndex big = symtest::Store(symtest::AggregateBytes(kTagStruct, 12, "big", {}, false));
  ASSERT_EQ(AddScopeRecord({kScopeModule, 0x2000, 0, 0x100, 0, MakeNameHandle("P.C"), 0}), 0);
  ASSERT_EQ(AddScopeRecord({kScopeBlock, 0x2000, 0, 0x100, 0, kBlockScopeName, 0}), 0);
  struct Candidate {
    const char* name;
    TypeIndex type;
    uint16_t kind;
    uint32_t location;
  };
  // Each candidate counts, whatever its size: r6 + count for the small ones up to count 3.
  const Candidate candidates[] = {
      {"a", kBaseInt, kScopeRegister, 6}, {"c", kBaseChar, kScopeRegister, 7},
      {"d", 0x89, kScopeFrame, 0},  // a double: the first frame offset
      {"x", kBaseInt, kScopeRegister, 9}, {"y", kBaseShort, kScopeFrame, 8},  // count 4
      {"s", big, kScopeFrame, 12},        {"z", kBaseInt, kScopeFrame, 24},
  };
  for (const Candidate& c : candidates)
    ASSERT_EQ(AddScopeEntry(kScopeFrame, c.type, 0x40, c.name), 0);
  FrameScopes.register_parameters = [] { return true; };
  for (const Candidate& c : candidates) {
    SCOPED_TRACE(c.name);
    EXPECT_NE(FindLocalByName(c.name, 0x2010), 0u);
    EXPECT_EQ(LocalPlacement.kind, c.kind);
    EXPECT_EQ(LocalPlacement.location, c.location);
  }
  ResetFrameScopeServices();
  EXPECT_NE(FindLocalByName("y", 0x2010), 0u);
  EXPECT_EQ(LocalPlacement.location, 0x40u);  // the record's own offset without the rule
}

TEST_F(ScopesTest, ReverseLookupsForOperandLabels) {
  EXPECT_EQ(FindLocalVariable(0x1014, 0x8012, kFindStaticVariable), 5u);  // f_static + 2
  EXPECT_EQ(FindLocalVariable(0x1014, 0xFFFFFFF8, kFindFrameVariable), 7u);
  EXPECT_EQ(FindLocalVariable(0x1014, 0xFFFFFFFA, kFindFrameVariable), 7u);
  EXPECT_EQ(FindLocalVariable(0x1014, 20, 20), 8u);  // the register variable in r20
  EXPECT_EQ(FindLocalVariable(0x1014, 0, 21), 0u);
  EXPECT_EQ(FindLocalVariable(0x1014, 0x8010 + 0x10000, kFindStaticVariable), 0u);  // too far
  EXPECT_EQ(FindStaticVariableAt(0x1014, 0x8004), 2u);                              // counter + 4
  EXPECT_EQ(FindStaticVariableAt(0x1014, 0x8000), 2u);
  EXPECT_EQ(FindStaticVariableAt(0x1014, 0x7FFF), 0u);
}

TEST_F(SymbolTablesTest, AnAliasNameStandsForTheNamePercentS) {
  TypeIndex alias = symtest::Store(symtest::AliasBytes(kBaseInt, MakeNameHandle("shown_name")));
  ScopeRecord record = {kScopeStatic, 0x10, alias, 0, 0, MakeNameHandle("%%S"), 0};
  char text[32];
  GetNameText(ScopeDisplayName(record), text, sizeof text);
  EXPECT_STREQ(text, "shown_name");
}

}  // namespace
