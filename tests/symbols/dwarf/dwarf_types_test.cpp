// Type records of the DWARF 2 reader from crafted units: nested definitions and the builder
// stack, the nesting limit, the member cut-off, arrays, anonymous members, bit fields by tool
// chain, enumerations, the small records and the prebuilt-type reference.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "symbols/readers/dwarf2_reader.h"
#include "symbols/readers/dwarf_entry.h"
#include "symbols/readers/dwarf_types.h"
#include "symbols/readers/load_result.h"
#include "symbols/storage/symbol_table.h"
#include "symbols/storage/type_records.h"
#include "tests/symbols/dwarf/dwarf_builder.h"

namespace dwarftest {
namespace {

// The tests assemble a debug information unit entry by entry, load it with ReadUnit and compare
// the stored type records, or the load result, with what is expected. Builder calls for types
// return a reference that later entries use as their type. A global variable of the type, tied to
// a symbol at the same address, makes the record reachable afterwards through SymbolType, and
// structures can also be found by their tag. The symbols have to be in the table before ReadUnit
// runs, and End closes an entry that has children, with the unit itself closed last. Tests that
// load several units call Fresh at the start of each round.
constexpr uint32_t kAddress = 0x2000;

class DwarfTypesTest : public DwarfReaderTest {
 protected:
  // The symbol "_v" at kAddress, typed by a global "v" of `type` in the unit (which the caller
  // ends).
  void AddVariable(UnitBuilder& unit, uint32_t type) {
    // The symbol is added once per symbol table, so a repeated call finds it and skips the
    // addition. A failing assertion leaves this helper but not the test that called it.
    if (!FindSymbolByName("_v", kFindExact)) {
      ASSERT_EQ(AddSymbol("_v", kAddress, 0), 0);
      SortSymbolsByAddress();
    }
    unit.Global("v", type, kAddress);
  }
  // Collects names by walking until WalkToMember finds no further member, so the length of the
  // result does not depend on the count in the header. An anonymous member contributes an empty
  // string.
  static std::vector<std::string> Members(TypeIndex t) {
    std::vector<std::string> names;
    MemberInfo m;
    for (uint32_t n = 0; WalkToMember(t, n, &m); ++n)
      names.emplace_back(reinterpret_cast<const char*>(m.name), m.name_length);
    return names;
  }
  // The count as the record's header states it, to be held against what Members finds. A type that
  // is no aggregate gives 0xFFFFFFFF, which cannot be mistaken for a structure with 0 members.
  static uint32_t MemberCount(TypeIndex t) {
    AggregateHeader header;
    return ReadAggregateHeader(t, &header) ? header.count : 0xFFFFFFFF;
  }
};

TEST_F(DwarfTypesTest, ANestedDefinitionIsCompletedFirstAndTheOuterOneResumes) {
  UnitBuilder unit;
  unit.Cu("t.c", 0x1000, 0x1100);
  const uint32_t int_type = unit.Base("int", 4, 5);
  const uint32_t outer = unit.Struct("outer", 12);
  unit.Member("a", int_type, 0);
  // "inner" opens while "outer" still has a member to come. It is a definition and not a member,
  // which is why bytes 4 to 7 of "outer" belong to nothing in the list checked below.
  unit.Struct("inner", 4);
  unit.Member("x", int_type, 0);
  unit.End();
  // Read after the End of "inner", so it shows which structure collects again: "b" has to join "a"
  // and not "x".
  unit.Member("b", int_type, 8);
  unit.End();
  AddVariable(unit, outer);
  unit.End();
  ASSERT_EQ(ReadUnit(unit), kLoadSuccess);
  const TypeIndex outer_type = FindStructByTag("outer");
  const TypeIndex inner_type = FindStructByTag("inner");
  ASSERT_NE(outer_type, 0u);
  ASSERT_NE(inner_type, 0u);
  // The same record reached by two routes, from the variable's type and from the tag, must have
  // one index.
  EXPECT_EQ(SymbolType("v"), outer_type);
  EXPECT_EQ(Members(outer_type), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(MemberCount(outer_type), 2u);
  EXPECT_EQ(Members(inner_type), (std::vector<std::string>{"x"}));
  EXPECT_EQ(TypeSize(outer_type), 12u);
  MemberInfo b;
  ASSERT_TRUE(WalkToMember(outer_type, 1, &b));
  EXPECT_EQ(b.offset, 8u);
  EXPECT_EQ(ResolveTypeIndex(b.type), kBaseInt);
}

TEST_F(DwarfTypesTest, DefinitionsNest33DeepAndA34thIsBadFormat) {
  // The two values sit on either side of the limit, so a limit moved by one in either direction
  // fails one of the rounds.
  for (int levels : {33, 34}) {
    Fresh();
    UnitBuilder unit;
    unit.Cu("t.c", 0x1000, 0x1100);
    const uint32_t int_type = unit.Base("int", 4, 5);
    for (int i = 0; i < levels; ++i) {
      unit.Struct("s" + std::to_string(i), 4);
      // The member goes in before the next level opens, so each outer structure is suspended with
      // a member already collected. A builder that lost or mixed up suspended work would show it
      // in the names below.
      unit.Member("m" + std::to_string(i), int_type, 0);
    }
    // One End for each structure; the one after the loop closes the unit.
    for (int i = 0; i < levels; ++i) unit.End();
    unit.End();
    const int result = ReadUnit(unit);
    if (levels == 33) {
      ASSERT_EQ(result, kLoadSuccess);
      // Every level was stored, the innermost first, and kept its own member.
      for (int i = 0; i < levels; ++i) {
        const TypeIndex t = FindStructByTag(("s" + std::to_string(i)).c_str());
        ASSERT_NE(t, 0u) << i;
        EXPECT_EQ(Members(t), (std::vector<std::string>{"m" + std::to_string(i)})) << i;
      }
    } else {
      EXPECT_EQ(result, kLoadBadFormat);
    }
  }
}

TEST_F(DwarfTypesTest, EntriesNestAtMost128Deep) {
  // The unit counts as a level: 127 entries below it make 128, which loads, and 128 make 129,
  // which does not.
  for (int vendor_levels : {127, 128}) {
    Fresh();
    UnitBuilder unit;
    unit.Cu("t.c", 0x1000, 0x1100);  // the first level
    for (int i = 0; i < vendor_levels; ++i) {
      // Entries of this tag do not use up the nesting allowed for definitions, since 127 of them
      // load although structures stop at 33. That lets this test reach the general limit.
      unit.Entry(kVendorTagCode);
      unit.body.Str("n");
    }
    // Runs once more than the loop above, because the unit needs its End as well.
    for (int i = 0; i <= vendor_levels; ++i) unit.End();
    EXPECT_EQ(ReadUnit(unit), vendor_levels == 127 ? kLoadSuccess : kLoadBadFormat);
  }
}

TEST_F(DwarfTypesTest, AStructureKeepsTheMembersBeforeTheCutOffAndCountsThem) {
  UnitBuilder unit;
  unit.Cu("t.c", 0x1000, 0x1100);
  const uint32_t int_type = unit.Base("int", 4, 5);
  const uint32_t big = unit.Struct("big", 8000);
  for (int i = 0; i < 2000; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "member_%04d", i);
    // The names all have 11 characters, so members differ in length only through their offsets.
    // The last offset is 4 * 1999 = 7996, which fills the declared 8000 bytes exactly.
    unit.Member(name, int_type, 4 * i);
  }
  unit.End();
  AddVariable(unit, big);
  unit.End();
  ASSERT_EQ(ReadUnit(unit), kLoadSuccess);
  const TypeIndex t = SymbolType("v");
  uint32_t length = 0;
  ASSERT_NE(TypeRecordBytes(t, &length), nullptr);
  // Members were added while the record was below the cut-off, so it ends just past it.
  EXPECT_GE(length, kMemberCutOff);
  // A member takes at most 5 + 2 + 11 + 3 = 21 bytes. The last one was added at no more than one
  // byte below the cut-off, so the record ends at most 20 bytes past it.
  EXPECT_LT(length, kMemberCutOff + 21);
  const std::vector<std::string> kept = Members(t);
  ASSERT_GT(kept.size(), 1000u);
  ASSERT_LT(kept.size(), 2000u);
  // The header must count what was stored and not the 2000 members declared. A reader walking by
  // that count would otherwise run past the record.
  EXPECT_EQ(MemberCount(t), kept.size());
  char last[16];
  // Numbering starts at 0, so the last name carrying the number size - 1 shows that the kept
  // members are an unbroken run from the start.
  std::snprintf(last, sizeof last, "member_%04d", static_cast<int>(kept.size() - 1));
  EXPECT_EQ(kept.back(), last);
  // Dropping members does not change the size, which comes from the declaration.
  EXPECT_EQ(TypeSize(t), 8000u);
}

// Members of long names: one that would carry the record past what a pool item holds is
// dropped like those after it, instead of failing the load.
TEST_F(DwarfTypesTest, AMemberThatWouldNotFitTheRecordIsDropped) {
  UnitBuilder unit;
  unit.Cu("t.c", 0x1000, 0x1100);
  const uint32_t int_type = unit.Base("int", 4, 5);
  const uint32_t big = unit.Struct("long_names", 800);
  for (int i = 0; i < 200; ++i) {
    // 255 characters is the longest name a one-byte length can express. The fill letter and the
    // first letter together keep the 200 names distinct: member 27 is a "B" followed by 254 times
    // "b".
    std::string name(255, 'a' + i % 26);
    name[0] = static_cast<char>('A' + i / 26);
    // Offsets start at 300 so that none fits in one byte. This keeps the members equally long,
    // which the exact length expected below depends on.
    unit.Member(name, int_type, 300 + i);  // each member takes 5 + 2 + 255 + 3 bytes
  }
  unit.End();
  AddVariable(unit, big);
  unit.End();
  ASSERT_EQ(ReadUnit(unit), kLoadSuccess);
  const TypeIndex t = SymbolType("v");
  uint32_t length = 0;
  ASSERT_NE(TypeRecordBytes(t, &length), nullptr);
  // The head takes 19 bytes: 123 members bring it to 32,614, below the cut-off, and the 124th
  // would end at 32,879, past the 32,765 bytes of an item.
  EXPECT_EQ(length, 19u + 123u * 265u);
  EXPECT_EQ(MemberCount(t), 123u);
  EXPECT_EQ(Members(t).size(), 123u);
}

TEST_F(DwarfTypesTest, ArraysStoreOneRecordPerDimensionInnermostFirst) {
  UnitBuilder unit;
  unit.Cu("t.c", 0x1000, 0x1100);
  const uint32_t int_type = unit.Base("int", 4, 5);
  // The subranges follow in source order, outermost first, as for int[3][4]. The records are made
  // the other way round because an outer record refers to the type of its element.
  const uint32_t matrix = unit.Array(int_type);
  unit.Subrange(2);  // [3]
  unit.Subrange(3);  // [4]
  unit.End();
  AddVariable(unit, matrix);
  unit.End();
  ASSERT_EQ(ReadUnit(unit), kLoadSuccess);
  const TypeIndex outer = SymbolType("v");
  uint32_t size = 0;
  TypeIndex inner = 0;
  // The variable's type is the outer dimension; its element is the record of a row of four, not
  // int.
  ASSERT_TRUE(ReadArrayRecord(outer, &size, &inner));
  EXPECT_EQ(size, 3u);
  TypeIndex element = 0;
  ASSERT_TRUE(ReadArrayRecord(inner, &size, &element));
  EXPECT_EQ(size, 4u);
  EXPECT_EQ(ResolveTypeIndex(element), kBaseInt);
  // 3 rows of 4 elements of 4 bytes are 48 bytes, and one row is 16.
  EXPECT_EQ(TypeSize(outer), 48u);
  EXPECT_EQ(TypeSize(inner), 16u);
}

TEST_F(DwarfTypesTest, SubrangesGiveBoundPlusOneOrTheCountAndSixteenAtMost) {
  struct Case {
    int dimensions;
    bool use_count;
    uint32_t value;
    int result;
    // Elements of the outermost dimension; not looked at when the load is expected to fail.
    uint32_t outer_elements;
  };
  // An upper bound is the last valid index, so 9 gives 10 elements and 1 gives 2, while a count of
  // 5 is taken as 5. The last two rows lie on either side of the limit on dimensions.
  const Case cases[] = {
      {1, false, 9, kLoadSuccess, 10},   {1, true, 5, kLoadSuccess, 5},
      {1, true, 0, kLoadSuccess, 1},     {16, false, 1, kLoadSuccess, 2},
      {17, false, 1, kLoadBadFormat, 0},
  };
  for (const Case& c : cases) {
    Fresh();
    UnitBuilder unit;
    unit.Cu("t.c", 0x1000, 0x1100);
    const uint32_t char_type = unit.Base("char", 1, 6);
    const uint32_t array = unit.Array(char_type);
    for (int i = 0; i < c.dimensions; ++i)
      c.use_count ? unit.Count(c.value) : unit.Subrange(c.value);
    unit.End();
    AddVariable(unit, array);
    unit.End();
    ASSERT_EQ(ReadUnit(unit), c.result) << c.dimensions;
    if (c.result != kLoadSuccess) continue;
    uint32_t size = 0;
    TypeIndex element = 0;
    TypeIndex t = SymbolType("v");
    ASSERT_TRUE(ReadArrayRecord(t, &size, &element));
    EXPECT_EQ(size, c.outer_elements);
    // Starts at 1 for the record already read. The loop then feeds each element type back in until
    // it meets char, which is no array, so 16 dimensions take 15 further successful reads.
    int depth = 1;
    while (ReadArrayRecord(element, &size, &element)) ++depth;
    EXPECT_EQ(depth, c.dimensions);
  }
}

TEST_F(DwarfTypesTest, AnArrayWithoutBoundsOrSubrangesHasNoElements) {
  UnitBuilder unit;
  unit.Cu("t.c", 0x1000, 0x1100);
  const uint32_t int_type = unit.Base("int", 4, 5);
  AbbrevTable abbrev = CommonAbbreviations(false);
  // Declared without children, so the entry that uses it takes no End. The subrange below it has
  // no attributes at all, which leaves its bound unstated.
  abbrev.Add(kFirstExtraCode, kTagArrayType, false, {{kAtType, kFormRef4}});
  abbrev.Add(kFirstExtraCode + 1, kTagSubrangeType, false, {});
  abbrev.EndSet();
  const uint32_t flexible = unit.Array(int_type);
  unit.Entry(kFirstExtraCode + 1);  // int x[]: no upper bound
  unit.End();
  const uint32_t childless = unit.Entry(kFirstExtraCode);
  unit.body.U32(int_type);
  AddVariable(unit, flexible);
  // The second array needs a symbol of its own, at another address, because "_v" already carries
  // the first one's type.
  ASSERT_EQ(AddSymbol("_w", kAddress + 0x10, 0), 0);
  SortSymbolsByAddress();
  unit.Entry(kVariableCode);
  // The 5 is the length of the location expression: one operation byte and a four-byte address.
  unit.body.Str("w").U32(childless).U8(1).U8(5).Append(OpAddr(kAddress + 0x10));
  unit.End();
  ASSERT_EQ(ReadUnit(unit, abbrev), kLoadSuccess);
  for (const char* name : {"v", "w"}) {
    // Starts at 1, so that a call which left the size untouched could not pass for an array of 0
    // elements.
    uint32_t size = 1;
    TypeIndex element = 0;
    ASSERT_TRUE(ReadArrayRecord(SymbolType(name), &size, &element)) << name;
    EXPECT_EQ(size, 0u) << name;
    EXPECT_EQ(ResolveTypeIndex(element), kBaseInt) << name;
  }
}

TEST_F(DwarfTypesTest, AnonymousMembersAndRecordsHaveEmptyNames) {
  UnitBuilder unit;
  unit.Cu("t.c", 0x1000, 0x1100);
  const uint32_t int_type = unit.Base("int", 4, 5);
  const uint32_t float_type = unit.Base("float", 4, 4);
  const uint32_t short_type = unit.Base("short int", 2, 5);
  // The union is given an empty name and the structure below no name; both must end up with a tag
  // of length 0.
  const uint32_t inner_union = unit.Union("", 4);
  unit.Member("as_int", int_type, 0);
  unit.Member("as_float", float_type, 0);
  unit.End();
  const uint32_t inner_struct = unit.AnonStruct(4);
  unit.Member("lo", short_type, 0);
  unit.Member("hi", short_type, 2);
  unit.End();
  const uint32_t variant = unit.Struct("variant", 12);
  unit.Member("tag", int_type, 0);
  unit.AnonMember(inner_union, 4);
  unit.AnonMember(inner_struct, 8);
  unit.End();
  AddVariable(unit, variant);
  unit.End();
  ASSERT_EQ(ReadUnit(unit), kLoadSuccess);
  const TypeIndex t = SymbolType("v");
  // The unnamed members still occupy places 1 and 2, which is how they are reached below.
  EXPECT_EQ(Members(t), (std::vector<std::string>{"tag", "", ""}));
  MemberInfo m;
  ASSERT_TRUE(WalkToMember(t, 1, &m));
  AggregateHeader u;
  ASSERT_TRUE(ReadAggregateHeader(m.type, &u));
  EXPECT_EQ(u.tag_name_length, 0);
  EXPECT_TRUE(RecordPrintsAsUnion(u));
  EXPECT_EQ(m.offset, 4u);
  ASSERT_TRUE(WalkToMember(t, 2, &m));
  AggregateHeader s;
  ASSERT_TRUE(ReadAggregateHeader(m.type, &s));
  EXPECT_EQ(s.tag_name_length, 0);
  EXPECT_FALSE(RecordPrintsAsUnion(s));
  EXPECT_EQ(Members(m.type), (std::vector<std::string>{"lo", "hi"}));
}

// A member of a structure that has no size (and so no record of its own) does not land in the
// structure around it.
TEST_F(DwarfTypesTest, MembersOfARecordlessStructureStayOutOfTheOuterOne) {
  UnitBuilder unit;
  unit.Cu("t.c", 0x1000, 0x1100);
  const uint32_t int_type = unit.Base("int", 4, 5);
  AbbrevTable abbrev = CommonAbbreviations(false);
  // Has a name and children but no size attribute; the missing size is what keeps the structure
  // from getting a record.
  abbrev.Add(kFirstExtraCode, kTagStructureType, true, {{kAtName, kFormString}});
  abbrev.EndSet();
  const uint32_t outer = unit.Struct("outer", 8);
  unit.Member("a", int_type, 0);
  unit.Entry(kFirstExtraCode);
  unit.body.Str("sizeless");
  // Had this member gone to the enclosing structure, the list below would read a, z, b and the
  // count would be 3.
  unit.Member("z", int_type, 0);
  unit.End();
  unit.Member("b", int_type, 4);
  unit.End();
  AddVariable(unit, outer);
  unit.End();
  ASSERT_EQ(ReadUnit(unit, abbrev), kLoadSuccess);
  EXPECT_EQ(Members(SymbolType("v")), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(MemberCount(SymbolType("v")), 2u);
}

TEST_F(DwarfTypesTest, BitFieldPositionsFollowTheToolChainsRule) {
  struct Case {
    uint16_t compiler_kind;
    uint8_t byte_size, bits, bit_offset;
    uint32_t location;
    uint32_t expected_field;  // width << 8 | position; 0 a plain member
    uint32_t expected_offset;
  };
  // Worked through the rule: width 1 at offset 28 of a 32-bit unit gives 32 - 28 - 1 = 3, width 2
  // at offset 5 of one byte gives 8 - 5 - 2 = 1, and width 4 at offset 4 of two bytes gives 16 - 4
  // - 4 = 8. Under -XC the offset is the position as it stands.
  const Case cases[] = {
      // From the most significant bit of the storage unit (GCC): 32 - offset - width for a
      // 32-bit unit, 8 * byte_size - offset - width for a smaller one.
      {kToolChainGnu, 4, 3, 29, 0, 3 << 8 | 0, 0},
      {kToolChainGnu, 4, 1, 28, 0, 1 << 8 | 3, 0},
      {kToolChainGnu, 4, 12, 7, 0, 12 << 8 | 13, 0},
      {kToolChainGnu, 1, 2, 5, 3, 2 << 8 | 1, 3},
      {kToolChainGnu, 1, 6, 0, 4, 6 << 8 | 2, 4},
      {kToolChainGnu, 2, 4, 4, 2, 4 << 8 | 8, 2},
      {kToolChainGnu, 4, 32, 0, 8, 0, 8},  // a whole word: a plain member
      {kToolChainAssembler, 4, 3, 29, 0, 3 << 8 | 0, 0},
      // -XC counts from the least significant bit.
      {kToolChainC, 4, 3, 29, 0, 3 << 8 | 29, 0},
      {kToolChainC, 1, 2, 5, 3, 2 << 8 | 5, 3},
  };
  for (const Case& c : cases) {
    Fresh();
    UnitBuilder unit;
    unit.Cu("t.c", 0x1000, 0x1100);
    const uint32_t uint_type = unit.Base("unsigned int", 4, 7);
    const uint32_t flags = unit.Struct("flags", 12);
    // The declared type stays the 4-byte unsigned int even where the storage unit has 1 or 2
    // bytes, so the position has to follow from the byte size of the member and not from the size
    // of its type.
    unit.BitMember("f", uint_type, c.byte_size, c.bits, c.bit_offset, c.location);
    unit.End();
    unit.End();
    DwarfReadOptions options;
    // The rule is chosen by this option; the unit itself is built the same way for both tool
    // chains.
    options.compiler_kind = c.compiler_kind;
    ASSERT_EQ(ReadUnit(unit, options), kLoadSuccess);
    (void)flags;
    MemberInfo m;
    ASSERT_TRUE(WalkToMember(FindStructByTag("flags"), 0, &m));
    // Width and position share one number: width 12 at position 13 is 12 * 256 + 13 = 3085. For
    // the whole word the number is 0, so the width of 32 is not kept either.
    EXPECT_EQ(m.bit_field, c.expected_field) << "kind " << c.compiler_kind << " size "
                                             << int(c.byte_size) << " offset " << int(c.bit_offset);
    EXPECT_EQ(m.offset, c.expected_offset);
  }
}

TEST_F(DwarfTypesTest, EnumerationsKeepTheirValuesWithoutOneLeadingUnderscore) {
  UnitBuilder unit;
  unit.Cu("t.c", 0x1000, 0x1100);
  const uint32_t color = unit.Enum("_color", 1);
  unit.Enumerator("_RED", 0);
  unit.Enumerator("GREEN", 5);
  unit.Enumerator("WEST", -2);
  // Too large for 16 bits: 70000 is 0x00011170, stored in four bytes with the lowest first as 70
  // 11 01 00.
  unit.Enumerator("BIG", 70000);
  unit.End();
  AddVariable(unit, color);
  unit.End();
  ASSERT_EQ(ReadUnit(unit), kLoadSuccess);
  const TypeIndex t = SymbolType("v");
  TypeIndex underlying = 0;
  const uint8_t* tag = nullptr;
  uint8_t tag_length = 0;
  ASSERT_TRUE(ReadEnumRecord(t, &underlying, &tag, &tag_length));
  // The declared size of 1 byte selects char as the underlying type.
  EXPECT_EQ(underlying, kBaseChar);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(tag), tag_length), "color");
  EXPECT_EQ(TypeSize(t), 1u);
  // The enumerators after the tag name: counted names and numbers.
  uint32_t length = 0;
  const uint8_t* record = TypeRecordBytes(t, &length);
  const std::vector<uint8_t> bytes(record, record + length);
  const std::vector<uint8_t> expected_tail = {
      0x82, 3,    'R', 'E',  'D', 0x88, 0,    0x82, 5,    'G',  'R',  'E',  'E',
      'N',  0x88, 5,   0x82, 4,   'W',  'E',  'S',  'T',  0x90, 0xFE, 0xFF, 0xFF,
      0xFF, 0x82, 3,   'B',  'I', 'G',  0x90, 0x70, 0x11, 0x01, 0x00};
  // Needed before the next line, which steps back from the end by the length of the tail and would
  // leave a shorter record. Comparing just the tail keeps the bytes up to the tag name out of this
  // check.
  ASSERT_GE(bytes.size(), expected_tail.size());
  EXPECT_EQ(std::vector<uint8_t>(bytes.end() - expected_tail.size(), bytes.end()), expected_tail);
}

// An enumeration without enumerators is complete at once: it does not keep the builder, so a
// structure after it collects its own members.
TEST_F(DwarfTypesTest, AnEnumerationWithoutEnumeratorsDoesNotHoldTheBuilder) {
  UnitBuilder unit;
  unit.Cu("t.c", 0x1000, 0x1100);
  const uint32_t int_type = unit.Base("int", 4, 5);
  AbbrevTable abbrev = CommonAbbreviations(false);
  abbrev.Add(kFirstExtraCode, kTagEnumerationType, false,
             {{kAtName, kFormString}, {kAtByteSize, kFormData1}});
  abbrev.EndSet();
  // The abbreviation declares no children, so no End follows and nothing later in the unit marks
  // this enumeration as finished.
  const uint32_t empty = unit.Entry(kFirstExtraCode);
  unit.body.Str("empty").U8(4);
  const uint32_t point = unit.Struct("point", 8);
  unit.Member("x", int_type, 0);
  unit.Member("y", int_type, 4);
  unit.End();
  AddVariable(unit, point);
  unit.End();
  ASSERT_EQ(ReadUnit(unit, abbrev), kLoadSuccess);
  (void)empty;
  EXPECT_EQ(Members(SymbolType("v")), (std::vector<std::string>{"x", "y"}));
}

TEST_F(DwarfTypesTest, SmallRecordsOfPointersTypedefsQualifiersAndFunctionTypes) {
  UnitBuilder unit;
  unit.Cu("t.c", 0x1000, 0x1100);
  const uint32_t int_type = unit.Base("int", 4, 5);
  const uint32_t char_type = unit.Base("char", 1, 6);
  // Used twice below, directly and under a typedef, so that one variable's type is an alias of an
  // alias.
  const uint32_t const_int = unit.Const(int_type);
  const uint32_t function = unit.Entry(kSubroutineTypeCode);
  unit.body.U32(char_type);
  struct Case {
    const char* name;
    uint32_t type;
  };
  // The initialisers append entries to the unit as they are evaluated. A braced list is evaluated
  // from left to right, so the entries stand in the order written, ahead of the variables added
  // later.
  const Case cases[] = {
      {"to_char", unit.Pointer(char_type)},
      {"to_nothing", unit.Pointer(0)},
      {"const_int", const_int},
      {"int_t", unit.Typedef("int_t", const_int)},
      {"opaque", unit.DeclStruct("opaque")},
      {"function", function},
  };
  uint32_t address = kAddress;
  for (const Case& c : cases) {
    ASSERT_EQ(AddSymbol((std::string("_") + c.name).c_str(), address, 0), 0);
    unit.Global(c.name, c.type, address);
    // Distinct addresses give each variable a symbol of its own, and with it a record that can be
    // fetched by name.
    address += 4;
  }
  SortSymbolsByAddress();
  unit.End();
  ASSERT_EQ(ReadUnit(unit), kLoadSuccess);
  // Returns the bytes of the record the symbol refers to directly, without resolving aliases,
  // since the alias records are themselves under test. A missing symbol or record gives an empty
  // vector.
  auto record_of = [](const char* name) {
    const uint32_t found = FindSymbolByName(name, kFindDefault);
    uint32_t length = 0;
    // The search returns the symbol's index plus one, which leaves 0 free to mean that nothing was
    // found.
    const uint8_t* r = found ? TypeRecordBytes(SymbolByIndex(found - 1)->type, &length) : nullptr;
    return r ? std::vector<uint8_t>(r, r + length) : std::vector<uint8_t>();
  };
  std::vector<uint8_t> to_char = {kTagPointer, 's', 0x83};
  const std::vector<uint8_t> to_char_record = record_of("to_char");
  // Three leading bytes and a four-byte type index.
  ASSERT_EQ(to_char_record.size(), 7u);
  EXPECT_EQ(std::vector<uint8_t>(to_char_record.begin(), to_char_record.begin() + 3), to_char);
  EXPECT_EQ(ResolveTypeIndex(to_char_record[3] | to_char_record[4] << 8), kBaseChar);
  // A pointer without DW_AT_type points to int.
  EXPECT_EQ(record_of("to_nothing"), (std::vector<uint8_t>{kTagPointer, 's', 0x83, 0x82, 0, 0, 0}));
  // Qualifiers and typedefs are aliases.
  const std::vector<uint8_t> qualified = record_of("const_int");
  // One marker byte and the four-byte index of the type it stands for.
  ASSERT_EQ(qualified.size(), 5u);
  EXPECT_EQ(qualified[0], 0x83);
  // Passes through two aliases, the typedef and then the qualifier, before it arrives at int.
  EXPECT_EQ(ResolveTypeIndex(SymbolType("int_t")), kBaseInt);
  EXPECT_EQ(record_of("int_t")[0], 0x83);
  // A declared structure is shown as an unsigned int.
  EXPECT_EQ(record_of("opaque"), (std::vector<uint8_t>{0x83, 0x86, 0, 0, 0}));
  // A function type: 'u' 0x80 0x83 result 'd' and a parameter count of 0.
  const std::vector<uint8_t> f = record_of("function");
  ASSERT_EQ(f.size(), 9u);
  EXPECT_EQ(f[0], kTagFunction);
  EXPECT_EQ(f[1], 0x80);
  EXPECT_EQ(f[2], 0x83);
  EXPECT_EQ(ResolveTypeIndex(f[3] | f[4] << 8 | f[5] << 16 | f[6] << 24), kBaseChar);
  EXPECT_EQ(f[7], 'd');
  EXPECT_EQ(f[8], 0);
}

TEST_F(DwarfTypesTest, PrebuiltTypeReferencesUpToTheTablesHighestIndex) {
  // The limit set below is itself still a valid reference; the first index above it makes the
  // whole load fail.
  for (uint32_t referenced : {0x300u, 0x301u}) {
    Fresh();
    UnitBuilder unit;
    unit.Cu("t.c", 0x1000, 0x1100);
    const uint32_t prebuilt = unit.Entry(kPrebuiltTypeCode);
    unit.body.U32(referenced);
    AddVariable(unit, prebuilt);
    unit.End();
    DwarfReadOptions options;
    options.prebuilt_type_limit = 0x300;
    const int result = ReadUnit(unit, options);
    if (referenced == 0x300) {
      ASSERT_EQ(result, kLoadSuccess);
      const uint32_t found = FindSymbolByName("v", kFindDefault);
      ASSERT_NE(found, 0u);
      uint32_t length = 0;
      // The variable does not hold 0x300 as its type directly. It refers to an alias record whose
      // four index bytes spell 0x300, lowest byte first.
      const uint8_t* alias = TypeRecordBytes(SymbolByIndex(found - 1)->type, &length);
      ASSERT_NE(alias, nullptr);
      EXPECT_EQ(std::vector<uint8_t>(alias, alias + length),
                (std::vector<uint8_t>{0x83, 0x00, 0x03, 0, 0}));
    } else {
      EXPECT_EQ(result, kLoadBadFormat);
    }
  }
}

}  // namespace
}  // namespace dwarftest
