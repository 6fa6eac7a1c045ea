// The tables of the DWARF 2 reader: base-type encodings, forms, attribute numbers, location
// operations and location lists, each case read from a crafted unit through the whole reader.
#include <gtest/gtest.h>

#include <vector>

#include "symbols/readers/dwarf2_reader.h"
#include "symbols/readers/dwarf_entry.h"
#include "symbols/readers/dwarf_types.h"
#include "symbols/readers/load_result.h"
#include "symbols/storage/scopes.h"
#include "symbols/storage/symbol_table.h"
#include "symbols/storage/type_records.h"
#include "tests/symbols/dwarf/dwarf_builder.h"

namespace dwarftest {
namespace {

constexpr uint32_t kVariableAddress = 0x2000;

class DwarfTablesTest : public DwarfReaderTest {
 protected:
  // A unit holding one base type of `encoding` and `size` and a global variable "v" of it; the
  // TypeIndex the symbol "_v" ends with.
  TypeIndex BaseOf(uint8_t encoding, uint8_t size, int* result) {
    Fresh();
    EXPECT_EQ(AddSymbol("_v", kVariableAddress, 0), 0);
    SortSymbolsByAddress();
    UnitBuilder unit;
    unit.Cu("t.c", 0x1000, 0x1100);
    const uint32_t base = unit.Base("b", size, encoding);
    unit.Global("v", base, kVariableAddress);
    unit.End();
    *result = ReadUnit(unit);
    return SymbolType("v");
  }
};

TEST_F(DwarfTablesTest, BaseTypesMapByEncodingAndSize) {
  struct Case {
    uint8_t encoding;
    uint8_t size;
    TypeIndex expected;
  };
  const Case cases[] = {
      {0, 0, 0x8F},                                         // void
      {1, 4, 0},                                            // address
      {2, 1, 0x8E},                                         // boolean
      {3, 8, 0},                                            // complex float
      {4, 4, 0x88}, {4, 8, 0x89},                           // float, double (long double too)
      {5, 2, 0x81}, {5, 4, 0x82}, {5, 8, 0x83}, {5, 1, 0},  // signed: long long is code 3
      {6, 1, 0x80},                                         // signed char
      {7, 2, 0x85}, {7, 4, 0x86}, {7, 8, 0x87}, {7, 1, 4},  // unsigned long long is code 7
      {8, 1, 0x84},                                         // unsigned char
  };
  for (const Case& c : cases) {
    int result = -1;
    const TypeIndex type = BaseOf(c.encoding, c.size, &result);
    EXPECT_EQ(result, kLoadSuccess) << int(c.encoding);
    EXPECT_EQ(type, c.expected) << "encoding " << int(c.encoding) << " size " << int(c.size);
  }
  int result = -1;
  BaseOf(9, 4, &result);
  EXPECT_EQ(result, kLoadBadFormat);
}

// A base type whose DW_AT_byte_size comes in `form`: a value form gives int (size 4), a form the
// reader passes over leaves the size unknown, which a signed encoding turns into 0.
TEST_F(DwarfTablesTest, FormsReadTheirValuesOrAreRefused) {
  struct Case {
    uint8_t form;
    Bytes value;
    TypeIndex expected;  // kNoType: the read fails with bad format
  };
  const std::vector<Case> cases = {
      {kFormData1, Bytes().U8(4), kBaseInt},
      {kFormData2, Bytes().U16(4), kBaseInt},
      {kFormData4, Bytes().U32(4), kBaseInt},
      {kFormUdata, Bytes().Uleb(4), kBaseInt},
      {kFormSdata, Bytes().Sleb(4), kBaseInt},
      {kFormFlag, Bytes().U8(4), kBaseInt},
      {kFormRef1, Bytes().U8(4), kBaseInt},
      {kFormRef2, Bytes().U16(4), kBaseInt},
      {kFormRef4, Bytes().U32(4), kBaseInt},
      {kFormRefUdata, Bytes().Uleb(4), kBaseInt},
      {kFormRefAddr, Bytes().U32(4), kBaseInt},
      {kFormIndirect, Bytes().Uleb(kFormData2).U16(4), kBaseInt},
      {kFormIndirect, Bytes().Uleb(kFormIndirect).Uleb(kFormData1).U8(4), kBaseInt},
      {kFormData8, Bytes().U32(4).U32(0), 0},
      {kFormRef8, Bytes().U32(4).U32(0), 0},
      {kFormAddr, Bytes().U32(4), 0},
      {kFormString, Bytes().Str("four"), 0},
      {kFormStrp, Bytes().U32(0), 0},  // no ".debug_str": passed over
      {kFormBlock1, Bytes().U8(2).U8(4).U8(0), 0},
      {kFormBlock2, Bytes().U16(1).U8(4), 0},
      {kFormBlock4, Bytes().U32(1).U8(4), 0},
      {kFormBlock, Bytes().Uleb(1).U8(4), 0},
      {0x02, Bytes().U32(4), kNoType},
      {0x17, Bytes().U32(4), kNoType},
      {0x20, Bytes().U32(4), kNoType},
      {kFormIndirect, Bytes().Uleb(0x17).U32(4), kNoType},
      {kFormBlock1, Bytes().U8(200).U8(4), kNoType},  // runs past the unit
  };
  for (const Case& c : cases) {
    Fresh();
    ASSERT_EQ(AddSymbol("_v", kVariableAddress, 0), 0);
    SortSymbolsByAddress();
    AbbrevTable abbrev = CommonAbbreviations(false);
    abbrev.Add(kFirstExtraCode, kTagBaseType, false,
               {{kAtName, kFormString}, {kAtByteSize, c.form}, {kAtEncoding, kFormData1}});
    abbrev.EndSet();
    UnitBuilder unit;
    unit.Cu("t.c", 0x1000, 0x1100);
    const uint32_t base = unit.Entry(kFirstExtraCode);
    unit.body.Str("b").Append(c.value).U8(5);  // signed
    unit.Global("v", base, kVariableAddress);
    unit.End();
    const int result = ReadUnit(unit, abbrev);
    if (c.expected == kNoType) {
      EXPECT_EQ(result, kLoadBadFormat) << "form " << int(c.form);
      continue;
    }
    EXPECT_EQ(result, kLoadSuccess) << "form " << int(c.form);
    EXPECT_EQ(SymbolType("v"), c.expected) << "form " << int(c.form);
  }
}

// An attribute before the byte size: which numbers the reader takes.
TEST_F(DwarfTablesTest, AttributeNumbersOutsideTheTakenRangesAreBadFormat) {
  struct Case {
    uint32_t attribute;
    uint8_t form;
    uint16_t compiler_kind;
    int expected;
  };
  const Case cases[] = {
      {0x4D, kFormData1, kToolChainGnu, kLoadSuccess},  // the last one-byte number
      {0x4E, kFormData1, kToolChainGnu, kLoadBadFormat},
      {0x7F, kFormData1, kToolChainGnu, kLoadBadFormat},
      {0x80, kFormData1, kToolChainGnu, kLoadBadFormat},  // two bytes, below the vendor range
      {0x1FFF, kFormData1, kToolChainGnu, kLoadBadFormat},
      {0x2000, kFormData1, kToolChainGnu, kLoadSuccess},
      {0x3FF0, kFormData1, kToolChainGnu, kLoadSuccess},
      {0x3FF1, kFormData1, kToolChainGnu, kLoadBadFormat},
      {0x283, kFormData1, kToolChainC, kLoadSuccess},
      {0x287, kFormData1, kToolChainC, kLoadSuccess},
      {0x288, kFormData1, kToolChainC, kLoadBadFormat},
      {0x283, kFormData1, kToolChainGnu, kLoadBadFormat},
      {0x2000, 0, kToolChainGnu, kLoadBadFormat},  // a long number with form 0
  };
  for (const Case& c : cases) {
    Fresh();
    AbbrevTable abbrev = CommonAbbreviations(false);
    abbrev.Add(kFirstExtraCode, kTagBaseType, false,
               {{kAtName, kFormString},
                {c.attribute, c.form},
                {kAtByteSize, kFormData1},
                {kAtEncoding, kFormData1}});
    abbrev.EndSet();
    UnitBuilder unit;
    unit.Cu("t.c", 0x1000, 0x1100);
    unit.Entry(kFirstExtraCode);
    unit.body.Str("b");
    if (c.form) unit.body.U8(0);
    unit.body.U8(4).U8(5);
    unit.End();
    DwarfReadOptions options;
    options.compiler_kind = c.compiler_kind;
    EXPECT_EQ(ReadUnit(unit, abbrev, options), c.expected) << std::hex << c.attribute;
  }
}

// Location expressions applied to an entry record.
TEST_F(DwarfTablesTest, LocationOperationsSetKindLocationAndBaseRegister) {
  struct Case {
    std::vector<uint8_t> expression;
    bool ok;
    uint16_t kind = 0;  // the refused expressions name only the first two
    uint32_t location = 0;
    uint32_t base_register = 0;
    bool seen = false;
    uint32_t second = 0;  // 1 + the register of a second word that does not follow the first
    bool apart = false;   // pieces that one record cannot name
  };
  const auto reg = [](int n) { return static_cast<uint8_t>(kOpReg0 + n); };
  const auto piece = [](int size) {
    return std::vector<uint8_t>{kOpPiece, static_cast<uint8_t>(size)};
  };
  const auto join = [](std::initializer_list<std::vector<uint8_t>> parts) {
    std::vector<uint8_t> out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
  };
  const std::vector<Case> cases = {
      {OpAddr(0x12345678).data, true, kEntryStatic, 0x12345678, 0, true},
      {Bytes().U8(kOpConstu).Uleb(300).data, true, kEntryFrame, 300, 0, true},
      {OpPlusUconst(12).data, true, kEntryFrame, 12, 0, true},
      {Bytes().U8(kOpConsts).Sleb(-3).data, true, kEntryFrame, 0xFFFFFFFD, 0, true},
      {OpFbreg(-20).data, true, kEntryFrame, static_cast<uint32_t>(-20), 0, true},
      {OpReg(0).data, true, kEntryRegister, 0, 0, true},
      {OpReg(31).data, true, kEntryRegister, 31, 0, true},
      {Bytes().U8(kOpRegx).Uleb(40).data, true, kEntryRegister, 40, 0, true},
      {OpBreg(6, 8).data, true, kEntryFrame, 8, 7, true},
      {OpBreg(29, -4).data, true, kEntryFrame, static_cast<uint32_t>(-4), 30, true},
      // Pieces: a long long in a register pair is named by its first register; a second word
      // elsewhere is named apart; words without a place, or in places that do not follow, leave
      // the variable without a value.
      {Bytes().U8(kOpReg0 + 10).U8(kOpPiece).Uleb(4).U8(kOpReg0 + 11).U8(kOpPiece).Uleb(4).data,
       true, kEntryRegister, 10, 0, true},
      {join({{reg(8)}, piece(4), {reg(6)}, piece(4)}), true, kEntryRegister, 8, 0, true, 7},
      {join({{reg(6)}, piece(8)}), true, kEntryRegister, 6, 0, true},
      {join({{reg(7)}, piece(4), {reg(8)}, piece(4), {reg(9)}, piece(4)}), true, kEntryRegister, 7,
       0, true},
      {join({{reg(26)}, piece(4), piece(4)}), true, kEntryRegister, 26, 0, true, 0, true},
      {join({piece(4), {reg(6)}, piece(4)}), true, kEntryFrame, 0, 0, true, 0, true},
      {join({{reg(7)}, piece(4), {reg(8)}, piece(4), {reg(9)}, piece(4), piece(8)}), true,
       kEntryRegister, 7, 0, true, 0, true},
      {join({{reg(8)}, piece(4), {reg(6)}, piece(4), {reg(7)}, piece(4)}), true, kEntryRegister, 8,
       0, true, 7, true},
      {join({{reg(8)}, piece(4), {reg(10)}, piece(4)}), true, kEntryRegister, 8, 0, true, 11},
      {join({OpFbreg(-8).data, piece(4), {reg(6)}, piece(4)}), true, kEntryFrame,
       static_cast<uint32_t>(-8), 0, true, 0, true},
      {join({{reg(6)}, piece(4), {reg(7)}}), true, kEntryRegister, 6, 0, true, 0, true},
      {{0x96}, true, kEntryFrame, 0, 0, false},  // nop: no effect
      {{0x01}, true, kEntryFrame, 0, 0, false},
      {{}, true, kEntryFrame, 0, 0, false},
      {{0x06}, false},
      {{0x08, 1}, false},
      {{0x0F}, false},
      {{0x12}, false},
      {{0x22}, false},
      {{0x24}, false},
      {{0x30}, false},  // lit0
      {{0x4F}, false},
      {{0x92, 1, 0}, false},
      {{0x94, 4}, false},
      {{0x95, 4}, false},
      {{kOpAddr, 1, 2}, false},  // its operand runs past the expression
  };
  for (const Case& c : cases) {
    Fresh();
    DwarfEntry entry = {};
    ResetDwarfEntry(entry);
    const bool ok = EvaluateLocation(c.expression, entry);
    ASSERT_EQ(ok, c.ok) << testing::PrintToString(c.expression);
    if (!ok) {
      EXPECT_EQ(Dwarf2Reader.error, kLoadBadFormat);
      continue;
    }
    EXPECT_EQ(entry.kind, c.kind) << testing::PrintToString(c.expression);
    EXPECT_EQ(entry.location, c.location) << testing::PrintToString(c.expression);
    EXPECT_EQ(entry.base_register, c.base_register) << testing::PrintToString(c.expression);
    EXPECT_EQ(entry.location_seen, c.seen) << testing::PrintToString(c.expression);
    EXPECT_EQ(entry.second_register, c.second) << testing::PrintToString(c.expression);
    EXPECT_EQ(entry.pieces_apart, c.apart) << testing::PrintToString(c.expression);
  }
}

// The scope record a location list gives a local variable: its first entry's expression.
class LocationListTest : public DwarfReaderTest {
 protected:
  // A function with one local whose location is the list at `offset` of `loc`.
  int ReadLocal(const std::vector<uint8_t>& loc, uint32_t offset) {
    UnitBuilder unit;
    unit.Cu("t.c", 0x1000, 0x1100);
    const uint32_t int_type = unit.Base("int", 4, 5);
    unit.Function("f", int_type, 0x1000, 0x1040);
    unit.Entry(kLoclistCode);
    unit.body.Str("x").U32(int_type).U32(offset);
    unit.End();
    unit.End();
    DwarfImage image;
    image.info = unit.Finish().data;
    image.abbrev = CommonAbbreviations().bytes.data;
    image.loc = loc;
    return ReadInfo(image);
  }
  // The variable behind the function's kind-2 record.
  const ScopeRecord* Local() {
    bool in_function = false;
    for (uint32_t i = 0; i < ScopeCount; ++i) {
      const ScopeRecord* r = ScopeRecordByIndex(i);
      if (r->kind == kScopeBlock) in_function = true;
      if (in_function && r->kind >= kScopeStatic && r->kind <= kScopeAbsolute) return r;
    }
    return nullptr;
  }
};

TEST_F(LocationListTest, TheFirstEntryGivesTheLocation) {
  Bytes loc;
  loc.U32(0).U32(0);  // the end of a list before ours
  loc.U32(0x1000).U32(0x1010).U16(1).U8(kOpReg0 + 6);
  loc.U32(0x1010).U32(0x1040).U16(1).U8(kOpReg0 + 29);
  loc.U32(0).U32(0);
  ASSERT_EQ(ReadLocal(loc.data, 8), kLoadSuccess);
  const ScopeRecord* x = Local();
  ASSERT_NE(x, nullptr);
  EXPECT_EQ(+x->kind, kScopeRegister);
  EXPECT_EQ(+x->location, 6u);
}

TEST_F(LocationListTest, BaseAddressEntriesArePassedOverAndAnEmptyListGivesNoLocation) {
  Bytes loc;
  loc.U32(0xFFFFFFFF).U32(0x1000);
  loc.U32(0).U32(0x10).U16(2).Append(OpFbreg(-8));
  loc.U32(0).U32(0);
  ASSERT_EQ(ReadLocal(loc.data, 0), kLoadSuccess);
  ASSERT_NE(Local(), nullptr);
  EXPECT_EQ(+Local()->kind, kScopeFrame);
  EXPECT_EQ(+Local()->location, static_cast<uint32_t>(-8));

  Fresh();
  ASSERT_EQ(ReadLocal(Bytes().U32(0).U32(0).data, 0), kLoadSuccess);
  EXPECT_EQ(Local(), nullptr);  // optimised out: a declaration, no scope record
}

TEST_F(LocationListTest, ListsOutsideTheSectionAreBadFormat) {
  Bytes loc;
  loc.U32(0x1000).U32(0x1010).U16(1).U8(kOpReg0 + 6);
  EXPECT_EQ(ReadLocal(loc.data, 14), kLoadBadFormat);  // past the end
  Fresh();
  Bytes cut;
  cut.U32(0x1000).U32(0x1010).U16(9).U8(kOpReg0 + 6);  // its expression runs past the end
  EXPECT_EQ(ReadLocal(cut.data, 0), kLoadBadFormat);
  Fresh();
  EXPECT_EQ(ReadLocal({}, 0), kLoadBadFormat);  // no ".debug_loc" at all
}

}  // namespace
}  // namespace dwarftest
