// Scopes, symbols and the walk of the DWARF 2 reader from crafted units: compilation units and
// the ranges their functions give them, function and block records, variables by storage,
// global symbols typed by address and name, discarded functions, references, abbreviation sets
// and their window, unit headers, pooled names, unknown tags and the cancel flag.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "symbols/readers/compilation_directories.h"
#include "symbols/readers/dwarf2_reader.h"
#include "symbols/readers/dwarf_abbreviations.h"
#include "symbols/readers/dwarf_entry.h"
#include "symbols/readers/dwarf_types.h"
#include "symbols/readers/load_result.h"
#include "symbols/storage/name_pool.h"
#include "symbols/storage/scopes.h"
#include "symbols/storage/symbol_table.h"
#include "symbols/storage/type_records.h"
#include "tests/symbols/dwarf/dwarf_builder.h"

namespace dwarftest {
namespace {

// Helpers that look at the tables after a read. Positions in the vector of Scopes() count from 0,
// while FindScopeAtAddress and FindStaticByName answer with numbers that count from 1, so a result
// of 5 means s[4].
class DwarfScopesTest : public DwarfReaderTest {
 protected:
  // Copies the records in table order, so that s[i] is the record of index i and the order in
  // which the reader wrote them can be checked.
  static std::vector<ScopeRecord> Scopes() {
    std::vector<ScopeRecord> records;
    for (uint32_t i = 0; i < ScopeCount; ++i) records.push_back(*ScopeRecordByIndex(i));
    return records;
  }
  static std::string Name(NameHandle handle) {
    char text[256];
    GetNameText(handle, text, sizeof text);
    return text;
  }
  // Enters the linker's symbols before the read, since the reader gives types to symbols that are
  // already there, and sorts them for the lookups by address. A failed ASSERT leaves only this
  // helper, not the test that called it.
  static void AddSymbols(const std::vector<std::pair<const char*, uint32_t>>& symbols) {
    for (const auto& [name, address] : symbols) ASSERT_EQ(AddSymbol(name, address, 0), 0);
    SortSymbolsByAddress();
  }
  // The type stored in the symbol itself, without following aliases. The name must carry the
  // linker's leading underscore, as the search is exact. A missing symbol gives 0xDEADBEEF, so
  // that it cannot pass for a symbol without a type, which gives 0.
  static uint32_t RawSymbolType(const char* name) {
    const uint32_t found = FindSymbolByName(name, kFindExact);
    return found ? SymbolByIndex(found - 1)->type : 0xDEADBEEF;
  }
};

TEST_F(DwarfScopesTest, AUnitWithARangeMakesAModuleRecordAndWidensTheCodeRange) {
  UnitBuilder unit;
  unit.Cu("main.c", 0x1000, 0x1080);
  unit.End();
  UnitBuilder second;
  second.Cu("more.c", 0x800, 0x900);
  second.End();
  DwarfImage image;
  image.info = unit.Finish().data;
  const std::vector<uint8_t> more = second.Finish().data;
  image.info.insert(image.info.end(), more.begin(), more.end());
  image.abbrev = CommonAbbreviations().bytes.data;
  ASSERT_EQ(ReadInfo(image), kLoadSuccess);
  const std::vector<ScopeRecord> s = Scopes();
  ASSERT_EQ(s.size(), 2u);
  // The unary plus hands the macro a promoted copy of the field, so that no reference to the
  // record's own member is taken.
  EXPECT_EQ(+s[0].kind, kScopeModule);
  EXPECT_EQ(Name(s[0].name), "main.c");
  EXPECT_EQ(+s[0].location, 0x1000u);
  EXPECT_EQ(+s[0].size, 0x80u);
  EXPECT_EQ(+s[0].link, 2u);  // the next module record, 1-based
  EXPECT_EQ(Name(s[1].name), "more.c");
  EXPECT_EQ(CodeRangeStart, 0x800u);
  // The range runs from the lowest start to the highest end, 0x1080 - 0x800 = 0x880, and so takes
  // in the gap between the two units from 0x900 to 0x1000.
  EXPECT_EQ(CodeRangeSize, 0x880u);
}

TEST_F(DwarfScopesTest, AUnitWithoutARangeTakesItsFunctionsRanges) {
  AddSymbols({{"_f", 0x1000}, {"_g", 0x1020}, {"_h", 0x1100}});
  UnitBuilder unit;
  // This code has no low_pc and high_pc, so the module's range can come from the functions alone.
  // The values that follow are its name and its line offset.
  unit.Entry(kCuNoPcCode);
  unit.body.Str("t.c").U32(0);
  const uint32_t int_type = unit.Base("int", 4, 5);
  unit.Function("f", int_type, 0x1000, 0x1020);
  // kFunctionCode is declared with children, so even an empty function needs an End. Without it
  // the next function would count as nested in this one.
  unit.End();
  unit.Function("g", int_type, 0x1020, 0x1040);  // adjacent: the range grows
  unit.End();
  unit.Function("h", int_type, 0x1100, 0x1110);  // apart: the unit becomes a list of ranges
  unit.End();
  unit.End();
  ASSERT_EQ(ReadUnit(unit), kLoadSuccess);
  const ScopeRecord* module = ScopeRecordByIndex(0);
  ASSERT_EQ(+module->kind, kScopeModule);
  // With this marker in `location` the two fields no longer hold a start and a size, so addresses
  // are tested through AddressInRange, which is given both.
  EXPECT_EQ(+module->location, kScopeRangeList);
  // The first and the last byte of each piece. 0x103F belongs to g, which shows that f and g were
  // joined into 0x1000 to 0x1040.
  for (uint32_t address : {0x1000u, 0x103Fu, 0x1100u, 0x110Fu})
    EXPECT_EQ(AddressInRange(address, module->location, module->size), 1) << std::hex << address;
  // The first byte behind each piece and the last one before h: the ends are exclusive, and the
  // gap belongs to no piece.
  for (uint32_t address : {0x1040u, 0x10FFu, 0x1110u})
    EXPECT_EQ(AddressInRange(address, module->location, module->size), 0) << std::hex << address;
  EXPECT_EQ(CodeRangeStart, 0x1000u);
  EXPECT_EQ(CodeRangeSize, 0x110u);
  // The module is number 1, f's block 2, g's 3 and h's 4.
  EXPECT_EQ(FindScopeAtAddress(0x1104), 4u);  // h's kind-2 record, in the second piece
}

// Follows one function through both of its results, the type record reached from its symbol and
// the scope records for its code. The two parameters and the nested static use three kinds of
// location, so that each storage class shows up in a record of its own.
TEST_F(DwarfScopesTest, AFunctionTypesItsSymbolAndOpensABlockRecordWithItsParameters) {
  AddSymbols({{"_add", 0x1000}});
  UnitBuilder unit;
  unit.Cu("t.c", 0x1000, 0x1100);
  const uint32_t int_type = unit.Base("int", 4, 5);
  unit.Function("add", int_type, 0x1000, 0x1030);
  unit.Param("a", int_type, OpFbreg(-8));
  unit.Param("b", int_type, OpReg(7));
  unit.Block(0x1010, 0x1020);
  // Declared inside the block and addressed from a register, so it becomes a frame variable
  // although it is written with the helper for statics.
  unit.Static("sum", int_type, OpBreg(29, 4));
  unit.End();
  unit.End();
  unit.End();
  ASSERT_EQ(ReadUnit(unit), kLoadSuccess);

  // The function's type has no name to look it up by, so the test reaches it through the symbol.
  const uint32_t function_type = RawSymbolType("_add");
  uint32_t length = 0;
  const uint8_t* record = TypeRecordBytes(function_type, &length);
  ASSERT_NE(record, nullptr);
  ASSERT_EQ(length, 9u);
  EXPECT_EQ(record[0], kTagFunction);
  // Only `a` and `b` count. The static in the nested block is no parameter and leaves the count at
  // 2.
  EXPECT_EQ(record[8], 2) << "the parameter count, written when the children end";
  uint8_t returns = 0;
  TypeIndex result = 0;
  ASSERT_TRUE(ReadFunctionRecord(function_type, &returns, &result));
  EXPECT_EQ(ResolveTypeIndex(result), kBaseInt);

  const std::vector<ScopeRecord> s = Scopes();
  // The module, the function's block, a, b, the nested block and sum, in the order of their
  // entries.
  ASSERT_EQ(s.size(), 6u);
  EXPECT_EQ(+s[1].kind, kScopeBlock);
  EXPECT_EQ(+s[1].location, 0x1000u);
  EXPECT_EQ(+s[1].size, 0x30u);
  EXPECT_EQ(+s[1].name, kBlockScopeName);
  EXPECT_EQ(+s[1].link, 4u);  // the nested block, 0-based
  EXPECT_EQ(+s[2].kind, kScopeFrame);
  EXPECT_EQ(Name(s[2].name), "a");
  // The frame offset is kept as a 32-bit pattern, so -8 is compared as 0xFFFFFFF8.
  EXPECT_EQ(+s[2].location, static_cast<uint32_t>(-8));
  EXPECT_EQ(+s[3].kind, kScopeRegister);
  EXPECT_EQ(+s[3].location, 7u);
  EXPECT_EQ(+s[4].kind, kScopeBlock);
  EXPECT_EQ(+s[4].location, 0x1010u);
  EXPECT_EQ(+s[4].size, 0x10u);
  EXPECT_EQ(+s[5].kind, kScopeFrame);
  EXPECT_EQ(+s[5].location, 4u);
  // Register 29 of the expression is recorded as 30, one higher than its DWARF number.
  EXPECT_EQ(+s[5].base_register, 30u);
  // 0x1018 lies in both blocks and the inner one, s[4], is the answer. 0x1004 lies only in the
  // outer one, s[1].
  EXPECT_EQ(FindScopeAtAddress(0x1018), 5u);
  EXPECT_EQ(FindScopeAtAddress(0x1004), 2u);
}

// Block records are linked in a chain, and a module-level static must not look like a part of the
// function before it. The test fixes where each link ends: at the static function's own record, or
// at an end record that is written in front of a static variable.
TEST_F(DwarfScopesTest, StaticFunctionsAndModuleStaticsEndTheChainOfBlocks) {
  AddSymbols({{"_first", 0x1000}});
  UnitBuilder unit;
  unit.Cu("t.c", 0x1000, 0x1100);
  const uint32_t int_type = unit.Base("int", 4, 5);
  unit.Function("first", int_type, 0x1000, 0x1010);
  unit.End();
  unit.StaticFunction("helper", int_type, 0x1010, 0x1020);  // no global symbol
  unit.End();
  unit.Static("counter", int_type, OpAddr(0x3000));  // a module-level static behind them
  unit.End();
  ASSERT_EQ(ReadUnit(unit), kLoadSuccess);
  const std::vector<ScopeRecord> s = Scopes();
  // The one variable makes two records, s[4] to end the chain and s[5] to be found, which gives
  // six with the module, the two blocks and helper's static record.
  ASSERT_EQ(s.size(), 6u);
  EXPECT_EQ(+s[1].kind, kScopeBlock);   // first
  EXPECT_EQ(+s[2].kind, kScopeStatic);  // helper, found as a static of the module
  EXPECT_EQ(Name(s[2].name), "helper");
  EXPECT_EQ(+s[2].location, 0x1010u);
  EXPECT_EQ(+s[1].link, 2u) << "the chain closed at helper's record";
  EXPECT_EQ(+s[3].kind, kScopeBlock);  // helper's block
  EXPECT_EQ(+s[4].kind, kScopeChainEnd);
  // The end record repeats the address and the name of the variable behind it.
  EXPECT_EQ(+s[4].location, 0x3000u);
  EXPECT_EQ(Name(s[4].name), "counter");
  EXPECT_EQ(+s[3].link, 4u) << "the chain closed at the end record";
  EXPECT_EQ(+s[5].kind, kScopeStatic);
  EXPECT_EQ(Name(s[5].name), "counter");
  // The answer is 6, which is s[5]: the search by name passes over the end record s[4], though
  // that has the same name. The address 0x1004 lies in `first` and serves to pick the module.
  EXPECT_EQ(FindStaticByName("counter", 0x1004), 6u);
  EXPECT_EQ(FindStaticByName("helper", 0x1004), 3u);
}

// The first .bss variable shares its address with the linker's symbols: the one of the
// variable's name takes the type, whatever the order of the symbols.
TEST_F(DwarfScopesTest, AGlobalIsTypedThroughTheSymbolOfItsNameAmongThoseAtItsAddress) {
  for (bool reversed : {false, true}) {
    Fresh();
    std::vector<std::pair<const char*, uint32_t>> symbols = {{"__bss_start", 0x3000},
                                                             {"__ep", 0x3000},
                                                             {"_first_bss", 0x3000},
                                                             {"__sbss_start", 0x3000},
                                                             {"_edata", 0x3000}};
    // Reversing the list changes the order in which symbols of equal address are entered, so a
    // reader that took the first or the last of them would fail in one of the two turns.
    if (reversed) std::reverse(symbols.begin(), symbols.end());
    AddSymbols(symbols);
    UnitBuilder unit;
    unit.Cu("t.c", 0x1000, 0x1100);
    const uint32_t int_type = unit.Base("int", 4, 5);
    // The entry gives the name without the linker's underscore, so `first_bss` has to be matched
    // with `_first_bss`.
    unit.Global("first_bss", int_type, 0x3000);
    unit.End();
    ASSERT_EQ(ReadUnit(unit), kLoadSuccess);
    EXPECT_EQ(ResolveTypeIndex(RawSymbolType("_first_bss")), kBaseInt) << reversed;
    // The other four share the address and must keep type 0. A missing symbol would give
    // 0xDEADBEEF and fail here as well.
    for (const char* other : {"__bss_start", "__ep", "__sbss_start", "_edata"})
      EXPECT_EQ(RawSymbolType(other), 0u) << other;
  }
  // Without a symbol of its name the last one at the address takes the type.
  Fresh();
  AddSymbols({{"__bss_start", 0x3000}, {"_edata", 0x3000}});
  UnitBuilder unit;
  unit.Cu("t.c", 0x1000, 0x1100);
  const uint32_t int_type = unit.Base("int", 4, 5);
  unit.Global("unnamed_in_elf", int_type, 0x3000);
  unit.End();
  ASSERT_EQ(ReadUnit(unit), kLoadSuccess);
  // Two symbols fill positions 0 and 1 of the order by address, so position 1 is the last one at
  // 0x3000.
  const uint32_t last = *SortedOrderEntry(1);
  EXPECT_EQ(ResolveTypeIndex(SymbolByIndex(last)->type), kBaseInt);
}

// extern int log_count; ... int log_count = 0; the definition refers to the declaration.
TEST_F(DwarfScopesTest, ADefinitionOfADeclaredGlobalTypesItsSymbol) {
  AddSymbols({{"_log_count", 0x3000}, {"__bss_start", 0x3000}});
  UnitBuilder unit;
  unit.Cu("t.c", 0x1000, 0x1100);
  const uint32_t int_type = unit.Base("int", 4, 5);
  // The declaration carries the name and the type but no address, and the definition carries only
  // a reference to it and the address. The symbol can be typed only when the reader joins the two.
  const uint32_t declaration = unit.DeclVariable("log_count", int_type);
  unit.Definition(declaration, 0x3000);
  unit.End();
  ASSERT_EQ(ReadUnit(unit), kLoadSuccess);
  EXPECT_EQ(ResolveTypeIndex(RawSymbolType("_log_count")), kBaseInt);
  // This symbol shares the address, so the name taken from the declaration must have decided which
  // of the two gets the type.
  EXPECT_EQ(RawSymbolType("__bss_start"), 0u);
  // The definition is also the module's static, shown by its declaration's name.
  const std::vector<ScopeRecord> s = Scopes();
  // The module and the definition's static; the declaration by itself makes no record.
  ASSERT_EQ(s.size(), 2u);
  EXPECT_EQ(+s[1].kind, kScopeStatic);
  // The record holds a placeholder for a name, and ScopeDisplayName turns it into the name of the
  // declaration.
  EXPECT_EQ(Name(s[1].name), "%%S");
  EXPECT_EQ(Name(ScopeDisplayName(s[1])), "log_count");
}

TEST_F(DwarfScopesTest, AFunctionDiscardedByTheLinkerLeavesNothingUnderGnuRules) {
  for (uint16_t kind : {kToolChainGnu, kToolChainAssembler}) {
    Fresh();
    AddSymbols({{"_kept", 0x1000}, {"_after", 0x3000}});
    UnitBuilder unit;
    unit.Cu("t.c", 0x1000, 0x1100);
    const uint32_t int_type = unit.Base("int", 4, 5);
    // A low_pc of 0 marks the function as discarded under the GNU rules. The entries below it must
    // then be passed over by depth: the struct's End and the block's End come first, and only the
    // third End closes `gone`. A skip that stopped at the first End would read the block and
    // `inner` as live entries.
    unit.Function("gone", int_type, 0, 0x20);
    unit.Param("p", int_type, OpFbreg(-4));
    unit.Struct("local_struct", 4);
    unit.Member("m", int_type, 0);
    unit.End();
    unit.Block(0x4, 0x8);
    unit.Static("inner", int_type, OpAddr(0x2000));
    unit.End();
    unit.End();
    unit.Function("kept", int_type, 0x1000, 0x1010);
    unit.End();
    // Stands at module level behind both functions, so its type shows that the skip ended in the
    // right place.
    unit.Global("after", int_type, 0x3000);
    unit.End();
    DwarfReadOptions options;
    options.compiler_kind = kind;
    ASSERT_EQ(ReadUnit(unit, options), kLoadSuccess);
    const bool gnu = kind == kToolChainGnu;
    // The skip covers types too: a struct declared inside the discarded function is entered only
    // when the GNU rules do not apply.
    EXPECT_EQ(FindStructByTag("local_struct") != 0, !gnu) << kind;
    // The module, gone's static record and block, p, the inner block and inner, kept's block.
    EXPECT_EQ(ScopeCount, gnu ? 2u : 7u) << kind;
    EXPECT_EQ(ResolveTypeIndex(RawSymbolType("_after")), kBaseInt) << kind;
    EXPECT_NE(RawSymbolType("_kept"), 0u) << kind;
  }
}

// Without children, a discarded function opens no skip: what follows it is read.
TEST_F(DwarfScopesTest, ADiscardedFunctionWithoutChildrenSkipsNothingElse) {
  AddSymbols({{"_after", 0x3000}});
  AbbrevTable abbrev = CommonAbbreviations(false);
  // The children flag is false, so the entry has no End of its own. A skip opened here would take
  // the next End, which belongs to the unit, for its own and swallow `after` on the way.
  abbrev.Add(kFirstExtraCode, kTagSubprogram, false,
             {{kAtName, kFormString}, {kAtLowPc, kFormAddr}, {kAtHighPc, kFormAddr}});
  abbrev.EndSet();
  UnitBuilder unit;
  unit.Cu("t.c", 0x1000, 0x1100);
  const uint32_t int_type = unit.Base("int", 4, 5);
  unit.Entry(kFirstExtraCode);
  unit.body.Str("gone").U32(0).U32(0x10);
  unit.Global("after", int_type, 0x3000);
  unit.End();
  DwarfReadOptions options;
  options.compiler_kind = kToolChainGnu;
  ASSERT_EQ(ReadUnit(unit, abbrev, options), kLoadSuccess);
  EXPECT_EQ(ResolveTypeIndex(RawSymbolType("_after")), kBaseInt);
}

TEST_F(DwarfScopesTest, FunctionNamesLoseOneLeadingUnderscoreUnlessNamesKeepThem) {
  for (uint16_t keep : {0, 1}) {
    Fresh();
    UnderscoreNames = keep;
    UnitBuilder unit;
    unit.Cu("t.c", 0x1000, 0x1100);
    const uint32_t int_type = unit.Base("int", 4, 5);
    // A static function is used because its name goes into a scope record. The block record of a
    // function holds kBlockScopeName instead.
    unit.StaticFunction("_helper", int_type, 0x1000, 0x1010);
    unit.End();
    unit.End();
    ASSERT_EQ(ReadUnit(unit), kLoadSuccess);
    ASSERT_GE(ScopeCount, 2u);
    // Record 0 is the module and record 1 the function's static record.
    EXPECT_EQ(Name(ScopeRecordByIndex(1)->name), keep ? "_helper" : "helper");
  }
}

TEST_F(DwarfScopesTest, AnInlinedFunctionWithoutCodeKeepsItsNameInItsRecord) {
  AbbrevTable abbrev = CommonAbbreviations(false);
  // The abbreviation has no low_pc and high_pc. The function therefore has no address through
  // which a symbol could lead to its name, and the name has to travel in the type record.
  abbrev.Add(kFirstExtraCode, kTagSubprogram, true,
             {{kAtName, kFormString}, {kAtType, kFormRef4}, {kAtInline, kFormData1}});
  abbrev.EndSet();
  UnitBuilder unit;
  unit.Cu("t.c", 0x1000, 0x1100);
  const uint32_t int_type = unit.Base("int", 4, 5);
  unit.Entry(kFirstExtraCode);
  unit.body.Str("level2").U32(int_type).U8(3);
  // An empty location: the parameter has no storage, yet it still counts below.
  unit.Param("v", int_type, Bytes());
  unit.End();
  unit.End();
  ASSERT_EQ(ReadUnit(unit, abbrev), kLoadSuccess);
  bool found = false;
  // No symbol leads to this type, so the test goes through the type slots for a function record.
  // `found` keeps the test from passing when there is none.
  for (TypeIndex t = kFirstSlotType; t < kFirstSlotType + TypeSlotCount; ++t) {
    uint32_t length = 0;
    const uint8_t* r = TypeRecordBytes(t, &length);
    if (!r || r[0] != kTagFunction) continue;
    // The nine bytes of a plain function record, then one marker byte and a four-byte name handle,
    // lowest byte first. The last byte is widened before its shift so that it cannot run into the
    // sign bit of an int.
    ASSERT_EQ(length, 14u);
    EXPECT_EQ(r[9], kNameReference);
    EXPECT_EQ(Name(r[10] | r[11] << 8 | r[12] << 16 | static_cast<uint32_t>(r[13]) << 24),
              "level2");
    EXPECT_EQ(r[8], 1) << "one parameter";
    found = true;
  }
  EXPECT_TRUE(found);
}

TEST_F(DwarfScopesTest, ReferencesAreCheckedAgainstTheirUnitAndSection) {
  AbbrevTable abbrev = CommonAbbreviations(false);
  // The same variable as kVariableCode describes, but with a reference counted from the section's
  // start instead of the unit's.
  abbrev.Add(kFirstExtraCode, kTagVariable, false,
             {{kAtName, kFormString},
              {kAtType, kFormRefAddr},
              {kAtExternal, kFormFlag},
              {kAtLocation, kFormBlock1}});
  abbrev.EndSet();
  struct Case {
    bool section_reference;
    uint32_t offset;  // kUnset: into the first unit
    int expected;
  };
  // 0x400 lies outside the small unit and 0x4000 outside the whole section, so each form is
  // checked against its own bound. The third case stays within the section but leaves the unit.
  for (const Case c : {Case{false, 0x400, kLoadBadFormat}, Case{true, 0x4000, kLoadBadFormat},
                       Case{true, kUnset, kLoadSuccess}}) {
    Fresh();
    AddSymbols({{"_v", 0x3000}});
    UnitBuilder first;
    first.Cu("a.c", 0x1000, 0x1100);
    const uint32_t int_in_first = first.Base("int", 4, 5);
    first.End();
    UnitBuilder second;
    second.Cu("b.c", 0x1100, 0x1200);
    if (c.section_reference) {
      second.Entry(kFirstExtraCode);
      // The offset counts from the first unit's start. That unit opens the section, so the number
      // is valid as a section offset too.
      second.body.Str("v").U32(c.offset == kUnset ? int_in_first : c.offset).U8(1);
    } else {
      second.Entry(kVariableCode);
      second.body.Str("v").U32(c.offset).U8(1);
    }
    const Bytes location = OpAddr(0x3000);
    // The block1 form puts one length byte in front of the expression.
    second.body.U8(location.size()).Append(location);
    second.End();
    DwarfImage image;
    image.info = first.Finish().data;
    const std::vector<uint8_t> more = second.Finish().data;
    image.info.insert(image.info.end(), more.begin(), more.end());
    image.abbrev = abbrev.bytes.data;
    EXPECT_EQ(ReadInfo(image), c.expected) << c.offset;
    // A reference into another unit, which the map does not hold, gives no type.
    if (c.expected == kLoadSuccess) {
      // 0 and not 0xDEADBEEF: the symbol is there and was left without a type.
      EXPECT_EQ(RawSymbolType("_v"), 0u);
    }
  }
}

TEST_F(DwarfScopesTest, AbbreviationCodesAndOffsetsAreChecked) {
  struct Case {
    const char* what;
    uint32_t abbrev_offset;
    uint32_t code;
    int expected;
  };
  const Case cases[] = {
      {"a code the set does not have", 0, 99, kLoadBadFormat},
      {"a set beyond the section", 0x100000, kCuCode, kLoadBadFormat},
      {"a code the set has", 0, kCuNoPcCode, kLoadSuccess},
  };
  for (const Case& c : cases) {
    Fresh();
    UnitBuilder unit(c.abbrev_offset);
    unit.Entry(c.code);
    unit.body.Str("t.c").U32(0);
    unit.End();
    EXPECT_EQ(ReadUnit(unit), c.expected) << c.what;
  }
  // A code above the index's limit in the set.
  Fresh();
  AbbrevTable huge;
  // Set and unit agree on the code and are otherwise sound, so the limit alone makes the read
  // fail.
  huge.Add(kMaxAbbreviationCode + 1, kTagCompileUnit, true, {{kAtName, kFormString}}).EndSet();
  UnitBuilder unit;
  unit.Entry(kMaxAbbreviationCode + 1);
  unit.body.Str("t.c");
  unit.End();
  EXPECT_EQ(ReadUnit(unit, huge), kLoadBadFormat);
}

// The index holds the current unit's set only, and is emptied of what each set entered: a code
// that only the set of the unit before or of the read before had is not found (a high code among
// them, whose index outgrows the first step).
TEST_F(DwarfScopesTest, ACodeOnlyAnEarlierSetHadIsNotFound) {
  constexpr uint32_t kLabel = 7;
  constexpr uint32_t kHighLabel = 5000;
  // Guards the test's own premise: if the step grew past 5000, the high code would no longer make
  // the index grow.
  ASSERT_GT(kHighLabel, kAbbreviationIndexStep);
  AbbrevTable abbrev;
  // Three sets, each with code 1 for the unit: the one at 0 adds label 7, the one at `without`
  // adds nothing, and the one at `high` adds label 5000.
  abbrev.Add(1, kTagCompileUnit, true, {{kAtName, kFormString}});
  abbrev.Add(kLabel, kTagLabel, false, {});
  abbrev.EndSet();
  const uint32_t without = abbrev.Offset();  // the unit's code alone
  abbrev.Add(1, kTagCompileUnit, true, {{kAtName, kFormString}});
  abbrev.EndSet();
  const uint32_t high = abbrev.Offset();
  abbrev.Add(1, kTagCompileUnit, true, {{kAtName, kFormString}});
  abbrev.Add(kHighLabel, kTagLabel, false, {});
  abbrev.EndSet();
  // A unit of the set at `set` holding one label of code `label`.
  const auto unit = [](uint32_t set, uint32_t label) {
    UnitBuilder u(set);
    u.Entry(1);
    u.body.Str("t.c");
    // The label has no attributes, so its code is the whole entry and nothing but the lookup of
    // that code can fail.
    u.Entry(label);
    u.End();
    return u.Finish().data;
  };
  using Units = std::vector<std::vector<uint8_t>>;
  struct Case {
    const char* what;
    // The inner lists are the units of one read and the outer list holds the reads. Two units in
    // one list test the change of sets within a read, and two lists test what one read leaves to
    // the next.
    std::vector<Units> reads;  // each read from empty tables; the last one's result counts
    int expected;
  };
  const Case cases[] = {
      {"the code in its own set", {{unit(0, kLabel)}}, kLoadSuccess},
      {"the high code in its own set", {{unit(high, kHighLabel)}}, kLoadSuccess},
      {"a code only the unit before had", {{unit(0, kLabel), unit(without, kLabel)}},
       kLoadBadFormat},
      {"a code only the read before had", {{unit(0, kLabel)}, {unit(without, kLabel)}},
       kLoadBadFormat},
      {"a high code only the unit before had",
       {{unit(high, kHighLabel), unit(without, kHighLabel)}}, kLoadBadFormat},
      {"a high code only the read before had",
       {{unit(high, kHighLabel)}, {unit(without, kHighLabel)}}, kLoadBadFormat},
  };
  for (const Case& c : cases) {
    int result = kLoadSuccess;
    for (size_t i = 0; i < c.reads.size(); ++i) {
      Fresh();
      DwarfImage image;
      for (const std::vector<uint8_t>& bytes : c.reads[i])
        image.info.insert(image.info.end(), bytes.begin(), bytes.end());
      image.abbrev = abbrev.bytes.data;
      result = ReadInfo(image);
      // Every read before the last one uses the codes of its own sets.
      if (i + 1 < c.reads.size()) {
        // An earlier read that failed might not have entered the code, and the last read would
        // then prove nothing.
        ASSERT_EQ(result, kLoadSuccess) << c.what;
      }
    }
    EXPECT_EQ(result, c.expected) << c.what;
  }
}

// Codes 1, 3, then 2: for every tool chain but -XC the set ends at the code that does not
// increase, so codes 2 and 4 behind it are not found.
TEST_F(DwarfScopesTest, CodesMustIncreaseWithinASetExceptForTheCToolChain) {
  for (uint16_t kind : {kToolChainGnu, kToolChainC}) {
    Fresh();
    AbbrevTable abbrev;
    abbrev.Add(1, kTagCompileUnit, true, {{kAtName, kFormString}});
    abbrev.Add(3, kTagLabel, false, {});
    // The drop from 3 to 2. The unit uses no entry of code 2 but one of code 4, which is larger
    // than 3 and is still lost when the set ends here.
    abbrev.Add(2, kTagLabel, false, {});
    abbrev.Add(4, kTagLabel, false, {{kAtName, kFormString}});
    abbrev.EndSet();
    UnitBuilder unit;
    unit.Entry(1);
    unit.body.Str("t.c");
    unit.Entry(3);
    unit.Entry(4);
    unit.body.Str("l");
    unit.End();
    DwarfReadOptions options;
    options.compiler_kind = kind;
    EXPECT_EQ(ReadUnit(unit, abbrev, options), kind == kToolChainC ? kLoadSuccess : kLoadBadFormat)
        << kind;
  }
}

// Sets far into the section and a set longer than the first window: the window moves and grows
// so that every abbreviation is found.
TEST_F(DwarfScopesTest, TheAbbreviationWindowFollowsSetsBeyondAndLongerThan64K) {
  AbbrevTable abbrev;
  // A first set of 70 KB: 3500 abbreviations of ten string attributes each.
  for (uint32_t code = 1; code <= 3500; ++code)
    abbrev.Add(code, kTagLabel, false, std::vector<AttributeSpec>(10, {kAtName, kFormString}));
  // The compile unit's code comes last in the set, so the first entry that is read already needs
  // an abbreviation beyond the first 64 KB.
  abbrev.Add(3501, kTagCompileUnit, true, {{kAtName, kFormString}});
  abbrev.EndSet();
  ASSERT_GT(abbrev.Offset(), 0x10000u);
  // The zeros filled in between push the second set past 0x20000, so that it cannot lie in a
  // window which starts at 0 and only just holds the first set.
  const uint32_t second_set = abbrev.Offset() + 0x12000;
  abbrev.bytes.data.resize(second_set, 0);
  abbrev.Add(1, kTagCompileUnit, true, {{kAtName, kFormString}});
  abbrev.Add(2, kTagLabel, false, {{kAtName, kFormString}});
  abbrev.EndSet();
  ASSERT_GT(second_set, 0x20000u);

  UnitBuilder first(0);
  first.Entry(3501);
  first.body.Str("first.c");
  first.Entry(3500);
  // One string for each of the ten attributes of code 3500.
  for (int i = 0; i < 10; ++i) first.body.Str("x");
  first.End();
  UnitBuilder second(second_set);
  second.Entry(1);
  second.body.Str("second.c");
  second.Entry(2);
  second.body.Str("l");
  second.End();
  UnitBuilder again(0);  // a set before the window, used again
  again.Entry(3501);
  again.body.Str("third.c");
  again.End();
  DwarfImage image;
  for (const UnitBuilder* u : {&first, &second, &again}) {
    const std::vector<uint8_t> bytes = u->Finish().data;
    image.info.insert(image.info.end(), bytes.begin(), bytes.end());
  }
  image.abbrev = abbrev.bytes.data;
  uint32_t counted = 0;
  // The callback captures nothing, so it reaches the local counter through a static pointer, which
  // is set again on each run of the test.
  static uint32_t* g_counted;
  g_counted = &counted;
  DwarfReadOptions options;
  options.count_bytes = [](uint32_t bytes) { *g_counted += bytes; };
  ASSERT_EQ(ReadInfo(image, options), kLoadSuccess);
  // One module for each unit; the labels make no records.
  ASSERT_EQ(ScopeCount, 3u);
  EXPECT_EQ(Name(ScopeRecordByIndex(1)->name), "second.c");
  EXPECT_EQ(Name(ScopeRecordByIndex(2)->name), "third.c");
  EXPECT_GT(counted, 0x10000u) << "the window's reads count towards the progress";
}

TEST_F(DwarfScopesTest, UnitLengthsAreCheckedAgainstTheSection) {
  UnitBuilder unit;
  unit.Cu("t.c", 0x1000, 0x1100);
  unit.End();
  struct Case {
    const char* what;
    uint32_t length;  // 0: as built
    size_t cut;       // bytes taken off the section's end
    // The length field stays as built while the section loses its last byte, so the unit claims
    // one byte more than there is.
    int expected;
  };
  const Case cases[] = {
      {"as built", 0, 0, kLoadSuccess},
      {"running past the section", 0, 1, kLoadBadFormat},
      {"too short for its header", 6, 0, kLoadBadFormat},
      {"a 64-bit unit", 0xFFFFFFFF, 0, kLoadBadFormat},
  };
  for (const Case& c : cases) {
    Fresh();
    DwarfImage image;
    image.info = unit.Finish().data;
    if (c.length) {
      Bytes patched;
      patched.data = image.info;
      // The length is the first word of the unit and counts the bytes behind itself.
      patched.PatchU32(0, c.length);
      image.info = patched.data;
    }
    image.info.resize(image.info.size() - c.cut);
    image.abbrev = CommonAbbreviations().bytes.data;
    EXPECT_EQ(ReadInfo(image), c.expected) << c.what;
  }
}

// Each unit has its own type map: the same offset in two units names two types.
TEST_F(DwarfScopesTest, ReferencesResolveWithinTheirOwnUnit) {
  AddSymbols({{"_a", 0x3000}, {"_b", 0x3004}});
  UnitBuilder first;
  first.Cu("a.c", 0x1000, 0x1100);
  const uint32_t t1 = first.Base("int", 4, 5);
  first.Global("a", t1, 0x3000);
  first.End();
  UnitBuilder second;
  second.Cu("b.c", 0x1100, 0x1200);
  const uint32_t t2 = second.Base("unsigned short", 2, 7);
  second.Global("b", t2, 0x3004);
  second.End();
  // Both names have three letters, so the two base types fall on the same offset. If the offsets
  // differed, a map carried over from the first unit would go unnoticed.
  ASSERT_EQ(t1, t2);
  DwarfImage image;
  image.info = first.Finish().data;
  const std::vector<uint8_t> more = second.Finish().data;
  image.info.insert(image.info.end(), more.begin(), more.end());
  image.abbrev = CommonAbbreviations().bytes.data;
  ASSERT_EQ(ReadInfo(image), kLoadSuccess);
  EXPECT_EQ(SymbolType("a"), kBaseInt);
  // With the first unit's map still in force, `b` would come out as int.
  EXPECT_EQ(SymbolType("b"), 0x85u);
}

TEST_F(DwarfScopesTest, PooledNamesAreReadFromTheStringSection) {
  AbbrevTable abbrev = CommonAbbreviations(false);
  abbrev.Add(kFirstExtraCode, kTagCompileUnit, true, {{kAtName, kFormStrp}});
  abbrev.Add(kFirstExtraCode + 1, kTagVariable, false,
             {{kAtName, kFormStrp}, {kAtType, kFormRef4}, {kAtLocation, kFormBlock1}});
  abbrev.EndSet();
  // "unused" and its zero fill 0 to 6, so "pooled.c" starts at 7, and after its nine bytes
  // "pooled_static" starts at 16. The section is 30 bytes long, which puts the offset 1000 of the
  // last case outside.
  const Bytes strings = Bytes().Str("unused").Str("pooled.c").Str("pooled_static");
  struct Case {
    bool with_strings;
    uint32_t variable_name;
    int expected;
    const char* module;
    const char* variable;
  };
  const Case cases[] = {
      {true, 16, kLoadSuccess, "pooled.c", "pooled_static"},
      {false, 16, kLoadSuccess, "", nullptr},  // no ".debug_str": the names are not there
      {true, 1000, kLoadBadFormat, nullptr, nullptr},
  };
  for (const Case& c : cases) {
    Fresh();
    UnitBuilder unit;
    unit.Entry(kFirstExtraCode);
    unit.body.U32(7);
    const uint32_t int_type = unit.Base("int", 4, 5);
    unit.Entry(kFirstExtraCode + 1);
    const Bytes location = OpAddr(0x3000);
    unit.body.U32(c.variable_name).U32(int_type).U8(location.size()).Append(location);
    unit.End();
    DwarfImage image;
    image.info = unit.Finish().data;
    image.abbrev = abbrev.bytes.data;
    if (c.with_strings) image.str = strings.data;
    ASSERT_EQ(ReadInfo(image), c.expected);
    // After a bad format there are no names to compare.
    if (c.expected != kLoadSuccess) continue;
    EXPECT_EQ(Name(ScopeRecordByIndex(0)->name), c.module);
    if (c.variable) {
      ASSERT_EQ(ScopeCount, 2u);
      EXPECT_EQ(Name(ScopeRecordByIndex(1)->name), c.variable);
    } else {
      EXPECT_EQ(ScopeCount, 1u);
    }
  }
}

TEST_F(DwarfScopesTest, UnknownTagsAreMarkedAndPassedOver) {
  struct Case {
    uint32_t code;
    uint16_t flag;
  };
  // The vendor tag is in both turns, so the second one shows that it does not set the flag, and
  // neither does a label.
  for (const Case c : {Case{kUnknownTagCode, 1}, Case{kLabelCode, 0}}) {
    Fresh();
    UnitBuilder unit;
    unit.Cu("t.c", 0x1000, 0x1100);
    unit.Entry(c.code);
    unit.body.Str("x");
    unit.Entry(kVendorTagCode);
    unit.body.Str("vendor");
    // The vendor entry is declared with children, so this End is its own and the next one closes
    // the unit.
    unit.End();
    unit.End();
    ASSERT_EQ(ReadUnit(unit), kLoadSuccess);
    EXPECT_EQ(Dwarf2Reader.unknown_tag_seen, c.flag) << c.code;
  }
}

TEST_F(DwarfScopesTest, TheCancelFlagStopsTheWalkAtOnce) {
  UnitBuilder unit;
  unit.Cu("t.c", 0x1000, 0x1100);
  unit.End();
  // Static because the callback further down captures nothing and has to set it. It is assigned at
  // run time, so that a repeated run does not start with the value left by the last one.
  static uint16_t g_cancelled;
  g_cancelled = 1;
  DwarfReadOptions options;
  options.cancelled = &g_cancelled;
  // A cancelled read is no error: the result is success and the tables stay empty.
  EXPECT_EQ(ReadUnit(unit, options), kLoadSuccess);
  EXPECT_EQ(ScopeCount, 0u);
  // ESC while the first abbreviations are read.
  Fresh();
  g_cancelled = 0;
  // The count of bytes is reported while the abbreviations are loaded, before the first entry is
  // handled. A flag raised there must still keep the module record from being made.
  options.count_bytes = [](uint32_t) { g_cancelled = 1; };
  EXPECT_EQ(ReadUnit(unit, options), kLoadSuccess);
  // Shows that the callback ran. Otherwise the empty table would have another cause.
  EXPECT_EQ(g_cancelled, 1);
  EXPECT_EQ(ScopeCount, 0u);
}

TEST_F(DwarfScopesTest, CompilationDirectoriesAreKeptForGnuWithModuleDirectories) {
  struct Case {
    uint16_t kind;
    bool directories;
    size_t expected;
  };
  for (const Case c : {Case{kToolChainGnu, true, 1}, Case{kToolChainGnu, false, 0},
                       Case{kToolChainAssembler, true, 0}}) {
    Fresh();
    UnitBuilder unit;
    // The directory is filed under the unit's line offset, 0x40, which is the key for the lookup
    // below.
    unit.Cu("t.c", 0x1000, 0x1100, 0x40, "C:\\work");
    unit.End();
    DwarfReadOptions options;
    options.compiler_kind = c.kind;
    options.module_directories = c.directories;
    ASSERT_EQ(ReadUnit(unit, options), kLoadSuccess);
    ASSERT_EQ(CompilationDirectoryCount(), c.expected);
    if (!c.expected) continue;
    CompilationDirectoryWalk walk;
    // No unit has this line offset, so the walk finds nothing, and the same walk must still find
    // 0x40 afterwards.
    EXPECT_EQ(FindCompilationDirectory(walk, 0x10), nullptr);
    const char* found = FindCompilationDirectory(walk, 0x40);
    ASSERT_NE(found, nullptr);
    // The directory is kept with a separator at its end, so that a file name can be put right
    // behind it.
    EXPECT_STREQ(found, "C:\\work\\");
  }
}

}  // namespace
}  // namespace dwarftest
