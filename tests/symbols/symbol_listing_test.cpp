// The X command's listings as golden text, for a small database built as a loader builds it:
// symbols, type records through the encoders, a module with line records and scope records.
#include "symbols/symbol_listing.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/coroutine.h"
#include "engine/screen.h"
#include "system/system_initializer.h"
#include "tests/support/recording_host.h"
#include "platform/clock.h"
#include "symbols/storage/modules_lines.h"
#include "symbols/storage/scopes.h"
#include "symbols/storage/symbol_database.h"
#include "symbols/storage/symbol_table.h"
#include "tests/support/symbol_test_support.h"

namespace {

using namespace symtest;

class SymbolListingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallDefaultServices();
    host_.Start({});
    // A console tall enough that none of these listings is paged.
    host_.SetConsoleSize(40, 100);
    ASSERT_GE(ScreenRegionTable[kRegionConsole].bottom - ScreenRegionTable[kRegionConsole].top, 20);
    host_.TakeOutput();
  }
  void TearDown() override {
    DestroyEngineCoroutine();
    ObjectFormatKind = kObjectFormatCoff;
  }
  std::string Run(const std::string& line) {
    host_.TypeText(line + "\n");
    std::string out = host_.TakeOutput();
    // The echo of the command and the prompt after it are not the listing.
    size_t start = out.find('\n');
    size_t end = out.rfind('\n');
    return start == std::string::npos || end <= start ? "" : out.substr(start, end - start);
  }
  // What a load of this little program would leave:
  //   int count; struct node { int value; struct node* next; } *list;
  //   int main(void) { int i; ... }     lines 3 to 5 at 0x100000..0x10000A
  void BuildDatabase() {
    ObjectFormatKind = kObjectFormatElf;
    TypeIndex node = TakeNewTypeIndex();
    TypeIndex next = Store(PointerBytes(kPointerKindLong, node));
    StoreAt(node, AggregateBytes(kTagStruct, 8, "node",
                                 {Field(kBaseInt, "value", 0), Field(next, "next", 4)}, true));
    TypeIndex function = Store(FunctionBytes(kBaseInt));
    TakeNewTypeIndex();  // a slot the loader took and never filled
    ASSERT_EQ(AddSymbol("_main", 0x100000, function), 0);
    ASSERT_EQ(AddSymbol("_list", 0x200004, next), 0);
    ASSERT_EQ(AddSymbol("_count", 0x200000, kBaseInt), 0);
    ASSERT_EQ(BeginModule("src/Main.c", nullptr), 0);
    ASSERT_EQ(AddLineRecord(3, 0x100000), 0);
    ASSERT_EQ(AddLineRecord(5, 0x10000A), 0);
    ASSERT_EQ(AddLineRecord(4, 0x100004), 0);
    EndModule();
    CodeRangeStart = 0x100000;
    CodeRangeSize = 0x10;
    ASSERT_EQ(AddScopeRecord({kScopeModule, 0x100000, 0, 0x10, 0, MakeNameHandle("MAIN.C"), 0}), 0);
    ASSERT_EQ(AddScopeEntry(kScopeStatic, kBaseInt, 0x200000, "count"), 0);
    ASSERT_EQ(AddScopeRecord({kScopeBlock, 0x100000, function, 0x10, 0, kBlockScopeName, 0}), 0);
    ASSERT_EQ(AddScopeEntry(kScopeFrame, kBaseInt, 0xFFFFFFFC, "i"), 0);
    ASSERT_EQ(AddScopeRecord({kScopeChainEnd, 0, 0, 0, 0, 0, 0}), 0);
    CloseScopeChain(ScopeCount - 1);
    ASSERT_EQ(SortSymbolsByAddress(), 0);
  }
  vplatform::VirtualClock clock_;
  vplatform::ScopedClock scoped_{&clock_};
  RecordingHost host_;
};

TEST_F(SymbolListingTest, WithoutSymbolsTheListingSaysSo) {
  EXPECT_EQ(Run("X"), "\n デバッグ情報がありません");
}

TEST_F(SymbolListingTest, GlobalsInAddressOrderWithTypesAndPatterns) {
  BuildDatabase();
  EXPECT_EQ(Run("X"),
            "\n00100000 _main"
            "\n00200000 _count"
            "\n00200004 _list");
  EXPECT_EQ(Run("X %%GLOBAL%%"),
            "\n00100000 _main CHAIN=514(00000202)"
            "\n00200000 _count CHAIN=130(00000082)"
            "\n00200004 _list CHAIN=513(00000201)");
  EXPECT_EQ(Run("x %%global%% _?o*"), "\n00200000 _count CHAIN=130(00000082)");
  // Letters compare by case while CaseSensitiveSymbols is 1, its start value.
  EXPECT_EQ(Run("X _L*"), "");
  EXPECT_EQ(Run("X _l*"), "\n00200004 _list");
}

TEST_F(SymbolListingTest, ScopeRecordsTypeSlotsAndLines) {
  BuildDatabase();
  EXPECT_EQ(Run("X %%LOCAL%%"),
            "\n   0 t:1        c:0        s:10   n:0     00100000 MAIN.C"
            "\n   1        t:3 c:82       s:0    n:0     00200000 count"
            "\n   2    t:2     c:0        s:10   n:4     00100000 "
            "\n   3        t:4 c:82       s:0    n:0     FFFFFFFC i"
            "\n   4    t:ff    c:0        s:0    n:0     00000000 ");
  EXPECT_EQ(Run("X %%CHAIN%%"),
            "\n00000200    38 79 40 85 02 00 82 04 6E 6F 64 65 83 82 00 00 00 82 05 76 61 6C 75"
            " 65 88 00 83 01 02 00 00 82 04 .."
            "\n00000201     7 7A 73 83 00 02 00 00"
            "\n00000202     7 75 80 83 82 00 00 00"
            "\n00000203 NULL");
  EXPECT_EQ(Run("X %%LINE%%"),
            "\n MAIN.C"
            "\n\t00100000 3"
            "\n\t00100004 4"
            "\n\t0010000A 5");
}

}  // namespace
