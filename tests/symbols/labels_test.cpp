// Address labels (a symbol and its offset, optionally behind the file and line) and the
// wildcard match of the listings and the completion.
#include "symbols/address_labels.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/gui_request.h"
#include "engine/settings/settings.h"
#include "symbols/storage/modules_lines.h"
#include "symbols/storage/scopes.h"
#include "symbols/storage/symbol_table.h"
#include "symbols/wildcard_match.h"
#include "tests/support/symbol_test_support.h"

namespace {

using symtest::SymbolTablesTest;

// Checks the text made for an address, and the wildcard comparison of names, against exact
// expected results. The fixture puts two symbols in the tables before a test body runs, and the
// label tests then add line or scope records and compare the returned strings. The wildcard test
// uses no fixture and walks a table of patterns. Both halves set global switches that the tested
// code reads, so a test that changes one puts it back at its end.
class LabelsTest : public SymbolTablesTest {
 protected:
  void SetUp() override {
    SymbolTablesTest::SetUp();
    ASSERT_EQ(AddSymbol("main", 0x100000, kNoTypeIndex), 0);
    ASSERT_EQ(AddSymbol("top", 0x200000, kNoTypeIndex), 0);
    // With the addresses in order, index 0 is "main", which the line prefix test relies on.
    SortSymbolsByAddress();
  }
  // A null result means no label; mapping it to text keeps std::string from being built from a
  // null pointer.
  static std::string Label(const char* text) { return text ? text : "(none)"; }
};

TEST_F(LabelsTest, SymbolsWithTheirOffsets) {
  EXPECT_EQ(Label(SymbolLabelForAddress(0x100000, false)), "main");
  EXPECT_EQ(Label(SymbolLabelForAddress(0x100012, false)), "(none)");  // not exactly there
  EXPECT_EQ(Label(SymbolLabelForAddress(0x100012, true)), "main+12");
  EXPECT_EQ(Label(SymbolLabelForAddress(0x110000, true)), "main+10000");
  EXPECT_EQ(Label(SymbolLabelForAddress(0x0FFFFF, true)), "(none)");  // below every symbol
  EXPECT_EQ(Label(SymbolLabelForAddress(0x200001, true)), "(none)");  // above the highest
  // The offset is read as a signed 32-bit number: 0xFFFFFFFC is -4, so the label gets a minus
  // sign.
  EXPECT_EQ(Label(FormatAddressLabel(MakeNameHandle("frame"), 0xFFFFFFFC, false, 0)), "frame-4");
}

TEST_F(LabelsTest, TheLinePrefixAndTheHighlightOfEngineOutput) {
  ASSERT_EQ(BeginModule("main.c", nullptr), 0);
  ASSERT_EQ(AddLineRecord(7, 0x100000), 0);
  ASSERT_EQ(AddLineRecord(8, 0x100010), 0);
  EndModule();
  SortSymbolsByAddress();
  NameHandle main = SymbolByIndex(0)->name;
  EXPECT_EQ(Label(FormatAddressLabel(main, 0xC, true, 0x10000C)),
            "MAIN.C      :   7 : 0010000C main+C");
  // A module holds the addresses from its lowest to its highest line address.
  EXPECT_EQ(Label(FormatAddressLabel(main, 0x12, true, 0x100012)),
            "                  : 00100012 main+12");
  EXPECT_EQ(Label(FormatAddressLabel(main, 0, true, 0x300000)),
            "                  : 00300000 main");
  InLineRequest = 1;  // engine code run for a window line: the name is highlighted
  // The bytes 0xFF and 0xFE enclose the name alone; the offset stays outside them.
  EXPECT_EQ(Label(SymbolLabelForAddress(0x100004, true)), "\xFFmain\xFE+4");
  InLineRequest = 0;
}

TEST_F(LabelsTest, LocalVariableLabelsNameTheVariableAndItsOffset) {
  CodeRangeStart = 0x100000;
  CodeRangeSize = 0x100;
  ASSERT_EQ(AddScopeRecord({kScopeModule, 0x100000, 0, 0x100, 0, MakeNameHandle("M.C"), 0}), 0);
  ASSERT_EQ(AddScopeRecord({kScopeBlock, 0x100000, 0, 0x100, 0, kBlockScopeName, 0}), 0);
  ASSERT_EQ(AddScopeEntry(kScopeStatic, kBaseInt, 0x8000, "table"), 0);
  ASSERT_EQ(AddScopeEntry(kScopeRegister, kBaseInt, 25, "count"), 0);
  // The address 0x8006 is 6 past the start of "table" at 0x8000, and 0x100010 lies inside the
  // block that holds the variable.
  EXPECT_EQ(Label(LocalVariableLabel(0x100010, 0x8006, kFindStaticVariable)), "table+6");
  EXPECT_EQ(Label(LocalVariableLabel(0x100010, 25, 25)), "count");
  EXPECT_EQ(Label(LocalVariableLabel(0x100010, 26, 26)), "(none)");
}

struct WildcardCase {
  const char* pattern;
  const char* name;
  uint16_t case_sensitive;
  // 0 is no match, 1 a match without wildcards, 2 a match through a wildcard, even where "*"
  // stands for nothing.
  int result;
};

TEST(WildcardTest, MatchResultsAndCase) {
  const WildcardCase cases[] = {
      {"main", "main", 1, 1},
      {"main", "Main", 1, 0},
      {"main", "Main", 0, 1},
      {"ma?n", "main", 1, 2},
      {"main?", "main", 1, 0},
      {"mai", "main", 1, 0},
      {"main", "mai", 1, 0},
      {"m*", "main", 1, 2},
      {"*", "", 1, 2},
      {"*in", "main", 1, 2},
      {"*ix", "main", 1, 0},
      {"m*?*n", "main", 1, 2},
      {"main*", "MAIN_LOOP", 0, 2},
      {"a*b*c", "axxbyyc", 1, 2},
      {"a*b*c", "axxbyy", 1, 0},
      {"", "", 1, 1},
      {"", "x", 1, 0},
  };
  for (const WildcardCase& c : cases) {
    SCOPED_TRACE(std::string(c.pattern) + " / " + c.name);
    CaseSensitiveSymbols = c.case_sensitive;
    EXPECT_EQ(MatchWildcard(c.pattern, c.name), c.result);
  }
  CaseSensitiveSymbols = 1;
}

}  // namespace
