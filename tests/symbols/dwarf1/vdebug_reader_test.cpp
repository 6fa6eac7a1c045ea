// The reader of the .vdebug sections on builder-made programs: modules, functions, blocks and
// variables with their lines from ".vline", structures read in two passes, bit fields, arrays
// inside member lists, enumerations, the small records, and damaged sections (bad lengths,
// unknown attribute codes, names and references outside their sections, member counts that do
// not match, blocks nested too deep) that must end in the reader's error.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "symbols/readers/load_result.h"
#include "symbols/readers/vdebug_reader.h"
#include "symbols/storage/scopes.h"
#include "symbols/storage/symbol_table.h"
#include "tests/symbols/dwarf1/dwarf1_builder.h"
#include "tests/symbols/dwarf1/dwarf1_test_support.h"

namespace dwarf1test {
namespace {

using VAttr = VdebugBuilder::VAttr;

// .vdebug records take the same fundamental type codes as the DWARF 1 builder.
constexpr uint16_t kInt = kFtInteger;

class VdebugTest : public Dwarf1Test {
 protected:
  // Takes typed line records and packs them into .vline. The damage tests call ReadVdebug
  // themselves because they need to pass raw bytes that form no whole record.
  int Read(const VdebugBuilder& v, const std::vector<VlineRecord>& lines = {}) {
    return ReadVdebug(v.records.data, v.strings.data, VlineSection(lines));
  }
};

// A module over [0x1000, 0x1100).
void Module(VdebugBuilder& v, const char* name = "src/main.c") {
  // The directory is cut off by the reader: the default "src/main.c" appears as "main.c" in the
  // expected scopes and lines.
  v.Record(kVdModule, {{kVdAtName, v.Name(name)}});
  // kVdAtRangeLow is a length here, not an address: 0x1000 + 0x100 gives the end 0x1100.
  v.Record(kVdModuleRange, {{kVdAtLocationA, 0x1000}, {kVdAtRangeLow, 0x100}});
}

TEST_F(VdebugTest, FunctionsBlocksVariablesAndLines) {
  // A global function's type is kept with its symbol, so main has to be in the symbol table before
  // the read. The static _helper has no symbol here, and its type appears in the scope list
  // instead.
  Symbol("main", 0x1010);
  VdebugBuilder v;
  Module(v);
  v.Record(kVdGlobalFunction, {{kVdAtName, v.Name("main")},
                               {kVdAtLocationA, 0x1010},
                               {kVdAtEnd, 0x1040},
                               {kVdAtFundType, kInt},
                               {kVdAtLink, 1}});
  // The record stands ahead of the first block begin, which is where the function's parameters
  // are.
  v.RawRecord(kVdLocal, Bytes()
                            .U16(kVdAtName)
                            .U32(v.Name("argc"))
                            .Raw(VdebugBuilder::Frame(29, -8).data)
                            .U16(kVdAtFundType)
                            .U16(kInt));
  // This outer block ends without an address range and gets no scope line of its own: x is listed
  // directly under main. The block inside it does have a range, and gives "2 1020 10".
  v.Record(kVdBlockBegin, {});
  v.Record(kVdLocal, {{kVdAtName, v.Name("x")}, {kVdAtRegister, 20}, {kVdAtFundType, kFtChar}});
  v.Record(kVdBlockBegin, {});
  // The leading underscore is dropped from names, so "_y" is expected as "y"; the same goes for
  // "_s" and "_helper". The offset -4 is shown as FFFFFFFC.
  v.RawRecord(kVdLocal, Bytes()
                            .U16(kVdAtName)
                            .U32(v.Name("_y"))
                            .Raw(VdebugBuilder::Frame(3, -4).data)
                            .U16(kVdAtFundType)
                            .U16(kFtShort));
  v.Record(kVdBlockEnd, {{kVdAtLocationA, 0x1020}, {kVdAtEnd, 0x1030}});
  v.Record(kVdBlockBegin, {});  // an empty block: no record
  v.Record(kVdBlockEnd, {{kVdAtLocationA, 0x1030}, {kVdAtEnd, 0x1034}});
  v.Record(kVdBlockEnd, {});
  v.Record(kVdFunctionEnd, {});
  v.Record(kVdStaticVariable,
           {{kVdAtName, v.Name("_s")}, {kVdAtStatic, 0x2000}, {kVdAtFundType, kInt}});
  v.Record(kVdStaticFunction, {{kVdAtName, v.Name("_helper")},
                               {kVdAtLocationA, 0x1040},
                               {kVdAtEnd, 0x1050},
                               {kVdAtFundType, kFtVoid}});
  v.Record(kVdFunctionEnd, {});
  const std::vector<VlineRecord> lines = {
      {0, 0x1010, 0, 0}, {10, 0, 0, 0},     {11, 0, 4, 0}, {12, 0, 8, 0},
      {0, 1, 0, 0},      {0, 0x1040, 0, 0}, {20, 0, 0, 0}, {21, 0, 2, 0},
  };
  ASSERT_EQ(Read(v, lines), kLoadSuccess);
  EXPECT_EQ(Scopes(),
            "1 1000 100 main.c\n"
            "2 1010 30 \n"
            "4 FFFFFFF8 0 argc int\n"
            "5 14 0 x char\n"
            "2 1020 10 \n"
            "4 FFFFFFFC 0 y short\n"
            "255 2000 0 s\n"
            "3 2000 0 s int\n"
            "3 1040 0 helper fn(0)->void\n"
            "2 1040 10 \n");
  EXPECT_EQ(SymbolType("main"), "fn(1)->int");
  EXPECT_EQ(Lines(), "main.c: 10@1010 11@1014 12@1018 20@1040 21@1042\n");
  EXPECT_EQ(CodeRangeStart, 0x1000u);
  // The range runs to the end of the last function and not to the end of the module: 0x1050 -
  // 0x1000 = 0x50, although the module record says 0x100.
  EXPECT_EQ(CodeRangeSize, 0x50u);
}

// One type per case: build appends the records that the type needs, and the test then gives the
// returned attribute to the variable "g". expected is the text SymbolType makes of it.
struct VTypeCase {
  const char* what;
  // Builds the records and returns the attribute that gives "g" its type.
  std::function<VAttr(VdebugBuilder&)> build;
  const char* expected;
};

const VTypeCase kVTypeCases[] = {
    {"fundamental type",
     [](VdebugBuilder&) {
       return VAttr{kVdAtFundType, kFtUnsignedShort};
     },
     "ushort"},
    {"the codes beyond the DWARF 1 table",
     [](VdebugBuilder&) {
       return VAttr{kVdAtFundType, 25};
     },
     "uchar"},
    {"structure read twice",
     [](VdebugBuilder& v) {
       // Record returns the offset of the begin record, which is what refers to the whole
       // structure. The count 2 has to match the two members before kVdListEnd. "_point" loses its
       // underscore just as variables do.
       const uint32_t s = v.Record(
           kVdStructureBegin, {{kVdAtName, v.Name("_point")}, {kVdAtSizeA, 8}, {kVdAtRangeLow, 2}});
       v.Record(kVdMember, {{kVdAtName, v.Name("x")}, {kVdAtFundType, kInt}, {kVdAtLocationA, 0}});
       v.Record(kVdMember,
                {{kVdAtName, v.Name("y")}, {kVdAtFundType, kFtShort}, {kVdAtLocationA, 4}});
       v.Record(kVdListEnd, {});
       return VAttr{kVdAtTypeRef, s};
     },
     "struct point(8){ x:int@0 y:short@4 }"},
    {"bit fields",
     [](VdebugBuilder& v) {
       // For members with a width, kVdAtLocationA is a bit position: 2 is byte 0, bit 2, and 37 is
       // byte 4, bit 5. The expected text shows byte offset, width and bit, so hi is uint@4:3.5.
       // Without a width the location is in bytes, as in the case above.
       const uint32_t s = v.Record(
           kVdStructureBegin, {{kVdAtName, v.Name("bits")}, {kVdAtSizeA, 8}, {kVdAtRangeLow, 3}});
       v.Record(kVdMember, {{kVdAtName, v.Name("lo")},
                            {kVdAtFundType, kFtUnsignedInteger},
                            {kVdAtLocationA, 2},
                            {kVdAtRangeLowB, 5}});
       v.Record(kVdMember, {{kVdAtName, v.Name("hi")},
                            {kVdAtFundType, kFtUnsignedInteger},
                            {kVdAtLocationA, 37},
                            {kVdAtRangeLowB, 3}});
       // Bit 32 is the first bit of the second word.
       v.Record(kVdMember, {{kVdAtName, v.Name("top")},
                            {kVdAtFundType, kFtUnsignedInteger},
                            {kVdAtLocationA, 32},
                            {kVdAtRangeLowB, 4}});
       v.Record(kVdListEnd, {});
       return VAttr{kVdAtTypeRef, s};
     },
     "struct bits(8){ lo:uint@0:5.2 hi:uint@4:3.5 top:uint@4:4.0 }"},
    {"an array inside a member list",
     [](VdebugBuilder& v) {
       const uint32_t s = v.Record(
           kVdStructureBegin, {{kVdAtName, v.Name("arrs")}, {kVdAtSizeA, 12}, {kVdAtRangeLow, 2}});
       v.Record(kVdMember, {{kVdAtName, v.Name("n")}, {kVdAtFundType, kInt}, {kVdAtLocationA, 0}});
       // The array record sits between two members but is not one of them, so the structure's
       // count stays 2. Inside a member list it has a kVdListEnd of its own, which must not be
       // taken for the end of the structure; arrays outside a list have none.
       const uint32_t array = v.Record(kVdArray, {{kVdAtFundType, kFtChar}, {kVdAtSizeA, 8}});
       v.Record(kVdListEnd, {});
       v.Record(kVdMember,
                {{kVdAtName, v.Name("buf")}, {kVdAtTypeRef, array}, {kVdAtLocationA, 4}});
       v.Record(kVdListEnd, {});
       return VAttr{kVdAtTypeRef, s};
     },
     "struct arrs(12){ n:int@0 buf:[8]char@4 }"},
    {"enumeration",
     [](VdebugBuilder& v) {
       // An enumeration carries no count, unlike a structure; kVdListEnd alone closes it.
       const uint32_t e = v.Record(kVdEnumerationBegin, {{kVdAtName, v.Name("_color")}});
       v.Record(kVdEnumerator, {{kVdAtName, v.Name("_RED")}, {kVdAtLocationA, 0}});
       // 300 does not fit in one byte, so a value cut to 8 bits would show up as 44.
       v.Record(kVdEnumerator, {{kVdAtName, v.Name("BLUE")}, {kVdAtLocationA, 300}});
       v.Record(kVdListEnd, {});
       return VAttr{kVdAtTypeRef, e};
     },
     "enum color { RED=0 BLUE=300 }"},
    {"array",
     [](VdebugBuilder& v) {
       return VAttr{kVdAtTypeRef, v.Record(kVdArray, {{kVdAtFundType, kInt}, {kVdAtSizeA, 10}})};
     },
     "[10]int"},
    {"alias of an array",
     [](VdebugBuilder& v) {
       const uint32_t a = v.Record(kVdArray, {{kVdAtFundType, kInt}, {kVdAtSizeA, 3}});
       // The alias adds nothing to the type: the expected text is that of the array behind it.
       return VAttr{kVdAtTypeRef, v.Record(kVdAlias, {{kVdAtTypeRef, a}})};
     },
     "[3]int"},
    {"function type",
     [](VdebugBuilder& v) {
       // The record tells the return type but no parameter count, hence the question mark in the
       // expected text.
       return VAttr{kVdAtTypeRef, v.Record(kVdFunctionType, {{kVdAtFundType, kFtChar}})};
     },
     "fn(?)->char"},
    {"a reference to a record further on",
     [](VdebugBuilder& v) {
       // The alias names the array that follows it.
       const uint32_t alias_at = static_cast<uint32_t>(v.records.size());
       // The alias record takes 12 bytes: a 6-byte header, a 2-byte attribute code and a 4-byte
       // reference. The array therefore starts 12 bytes after it, and a change to the alias's
       // attributes must change this number too.
       const uint32_t array_at = alias_at + 12;
       v.Record(kVdAlias, {{kVdAtTypeRef, array_at}});
       v.Record(kVdArray, {{kVdAtFundType, kFtShort}, {kVdAtSizeA, 2}});
       return VAttr{kVdAtTypeRef, alias_at};
     },
     "[2]short"},
};

// googletest finds this overload through the type's namespace and prints the case's name. Without
// it a failure would show the struct as raw bytes.
void PrintTo(const VTypeCase& c, std::ostream* os) { *os << c.what; }

class VdebugTypesTest : public VdebugTest, public ::testing::WithParamInterface<VTypeCase> {};

TEST_P(VdebugTypesTest, GlobalVariableOfType) {
  const VTypeCase& c = GetParam();
  Symbol("g", 0x2010);
  VdebugBuilder v;
  Module(v);
  // build appends to the same builder, so the type's records come before the record of g that
  // refers to them.
  const VAttr type = c.build(v);
  v.Record(kVdGlobalVariable, {{kVdAtName, v.Name("g")}, {kVdAtStatic, 0x2010}, type});
  ASSERT_EQ(Read(v), kLoadSuccess) << c.what;
  EXPECT_EQ(SymbolType("g"), c.expected) << c.what;
}

INSTANTIATE_TEST_SUITE_P(EveryKind, VdebugTypesTest, ::testing::ValuesIn(kVTypeCases));

// Compares the stored type record byte by byte, where the cases above compare its printed form.
// Bit 37 is 4 * 8 + 5, so the field must carry byte offset 4 and bit 5.
TEST_F(VdebugTest, BitFieldBeyondTheFirstWordIsEncodedWithItsByteOffset) {
  Symbol("g", 0x2010);
  VdebugBuilder v;
  Module(v);
  const uint32_t s =
      v.Record(kVdStructureBegin, {{kVdAtName, v.Name("b")}, {kVdAtSizeA, 8}, {kVdAtRangeLow, 1}});
  v.Record(kVdMember, {{kVdAtName, v.Name("f")},
                       {kVdAtFundType, kFtUnsignedInteger},
                       {kVdAtLocationA, 37},
                       {kVdAtRangeLowB, 3}});
  v.Record(kVdListEnd, {});
  v.Record(kVdGlobalVariable, {{kVdAtName, v.Name("g")}, {kVdAtStatic, 0x2010}, {kVdAtTypeRef, s}});
  ASSERT_EQ(Read(v), kLoadSuccess);
  // The result is one above the symbol's index, which leaves 0 free for "not found"; that is why 1
  // is taken off below, and why 0 has to be ruled out first.
  const uint32_t found = FindSymbolByName("g", kFindDefault);
  ASSERT_NE(found, 0u);
  uint32_t length = 0;
  const uint8_t* record =
      TypeRecordBytes(ResolveTypeIndex(SymbolByIndex(found - 1)->type), &length);
  ASSERT_NE(record, nullptr);
  // 'y', size 64 bits, 0x85 and the count 1, the name "b", the member's type, then its name
  // "f" and the bit field: '\', 0x90, byte offset 4, width 3, bit 5.
  const std::vector<uint8_t> expected = {'y',  64,   0x85, 1, 0, 0x82, 1, 'b',
                                         0x83, 0x86, 0,    0, 0, 0x82, 1, 'f',
                                         '\\', 0x90, 4,    0, 0, 0,    3, 5};
  // The vector is made with the length TypeRecordBytes reports, so a record with bytes missing or
  // left over fails as well.
  EXPECT_EQ(std::vector<uint8_t>(record, record + length), expected);
}

// C turns an array parameter into a pointer, and the reader has to do the same: buf refers to a
// char array of 16 and is expected as *char. The record comes before any block begin, which makes
// buf a parameter.
TEST_F(VdebugTest, ArrayParameterIsAPointerToItsElement) {
  VdebugBuilder v;
  Module(v);
  const uint32_t array = v.Record(kVdArray, {{kVdAtFundType, kFtChar}, {kVdAtSizeA, 16}});
  v.Record(kVdGlobalFunction,
           {{kVdAtName, v.Name("f")}, {kVdAtLocationA, 0x1010}, {kVdAtEnd, 0x1020}});
  v.RawRecord(kVdLocal, Bytes()
                            .U16(kVdAtName)
                            .U32(v.Name("buf"))
                            .Raw(VdebugBuilder::Frame(29, 4).data)
                            .U16(kVdAtTypeRef)
                            .U32(array));
  v.Record(kVdFunctionEnd, {});
  ASSERT_EQ(Read(v), kLoadSuccess);
  // One scope record each for the module, the function and buf.
  ASSERT_EQ(ScopeCount, 3u);
  EXPECT_EQ(Scopes(), "1 1000 100 main.c\n2 1010 10 \n4 4 0 buf *char\n");
}

// --- Damaged sections ---------------------------------------------------------------------

struct VDamageCase {
  const char* what;
  // Builds ".vdebug" and ".vdbstrtab" (into v) and ".vline" (returned).
  std::function<std::vector<uint8_t>(VdebugBuilder&)> build;
  int expected;
};

const VDamageCase kVDamageCases[] = {
    {"a record shorter than its header",
     [](VdebugBuilder& v) {
       Module(v);
       // Written field by field because RawRecord would fill in a correct length. The second field
       // is the record's length, and 4 is less than the 6 bytes of the header itself.
       v.records.U16(kVdAlias).U16(4).U16(0);
       return std::vector<uint8_t>{};
     },
     kLoadBadFormat},
    {"a record longer than the section",
     [](VdebugBuilder& v) {
       Module(v);
       // Six bytes are there, but the length claims 100.
       v.records.U16(kVdAlias).U16(100).U16(0);
       return std::vector<uint8_t>{};
     },
     kLoadBadFormat},
    {"the section ends inside a record header",
     [](VdebugBuilder& v) {
       Module(v);
       v.records.U16(kVdAlias);
       return std::vector<uint8_t>{};
     },
     kLoadBadFormat},
    {"an attribute code beyond the size table",
     [](VdebugBuilder& v) {
       Module(v);
       // The first code past the last known one. Its value has no known size, so the reader cannot
       // tell where the next attribute begins.
       v.RawRecord(kVdAlias, Bytes().U16(kVdLastAttribute + 1).U32(0));
       return std::vector<uint8_t>{};
     },
     kLoadBadFormat},
    {"an attribute value cut by its record",
     [](VdebugBuilder& v) {
       Module(v);
       // Four bytes follow the code, fewer than a frame location takes, so the value would run
       // past the end of the record.
       v.RawRecord(kVdAlias, Bytes().U16(kVdAtFrame).U32(0));
       return std::vector<uint8_t>{};
     },
     kLoadBadFormat},
    {"a name offset beyond the string table",
     [](VdebugBuilder& v) {
       v.Record(kVdModule, {{kVdAtName, 0x5000}});
       return std::vector<uint8_t>{};
     },
     kLoadBadFormat},
    {"a name without its end",
     [](VdebugBuilder& v) {
       // The two letters go straight into the string table with no zero after them, and nothing
       // else is added later, so the name runs into the end of the section.
       const uint32_t at = static_cast<uint32_t>(v.strings.size());
       v.strings.U8('a').U8('b');
       v.Record(kVdModule, {{kVdAtName, at}});
       return std::vector<uint8_t>{};
     },
     kLoadBadFormat},
    {"a type reference beyond the section",
     [](VdebugBuilder& v) {
       Module(v);
       v.Record(kVdAlias, {{kVdAtTypeRef, 0x40000}});
       return std::vector<uint8_t>{};
     },
     kLoadBadFormat},
    {"a member count above the members",
     [](VdebugBuilder& v) {
       Module(v);
       // The count promises three members, but the list ends after one.
       v.Record(kVdStructureBegin, {{kVdAtName, v.Name("s")}, {kVdAtSizeA, 4}, {kVdAtRangeLow, 3}});
       v.Record(kVdMember, {{kVdAtName, v.Name("a")}, {kVdAtFundType, kInt}});
       v.Record(kVdListEnd, {});
       return std::vector<uint8_t>{};
     },
     kLoadBadFormat},
    {"a member count below the members",
     [](VdebugBuilder& v) {
       Module(v);
       // The opposite case: the count is 0, yet a member comes before kVdListEnd.
       v.Record(kVdStructureBegin, {{kVdAtName, v.Name("s")}, {kVdAtSizeA, 4}, {kVdAtRangeLow, 0}});
       v.Record(kVdMember, {{kVdAtName, v.Name("a")}, {kVdAtFundType, kInt}});
       v.Record(kVdListEnd, {});
       return std::vector<uint8_t>{};
     },
     kLoadBadFormat},
    {"a structure begun inside a member list",
     [](VdebugBuilder& v) {
       Module(v);
       v.Record(kVdStructureBegin, {{kVdAtName, v.Name("s")}, {kVdAtSizeA, 4}, {kVdAtRangeLow, 1}});
       // The inner begin record stands where a member is due. Arrays may appear at this point, as
       // the type cases show, but structures may not.
       v.Record(kVdStructureBegin, {{kVdAtName, v.Name("t")}, {kVdAtSizeA, 4}, {kVdAtRangeLow, 1}});
       return std::vector<uint8_t>{};
     },
     kLoadBadFormat},
    {"a member list without its end",
     [](VdebugBuilder& v) {
       Module(v);
       v.Record(kVdStructureBegin, {{kVdAtName, v.Name("s")}, {kVdAtSizeA, 4}, {kVdAtRangeLow, 1}});
       v.Record(kVdMember, {{kVdAtName, v.Name("a")}, {kVdAtFundType, kInt}});
       return std::vector<uint8_t>{};
     },
     kLoadBadFormat},
    {"blocks nested 257 deep",
     [](VdebugBuilder& v) {
       Module(v);
       v.Record(kVdGlobalFunction, {{kVdAtLocationA, 0x1010}, {kVdAtEnd, 0x1020}});
       // The blocks are left open, but that is not the error: the case with 256 open blocks
       // further down loads. The one block more is what goes over the limit.
       for (int i = 0; i < 257; ++i) v.Record(kVdBlockBegin, {});
       return std::vector<uint8_t>{};
     },
     kLoadBadFormat},
    {"a line section of part of a record",
     [](VdebugBuilder& v) {
       Module(v);
       // 20 bytes are not a whole number of line records. The zeros do not matter, as the length
       // alone makes the section bad.
       return std::vector<uint8_t>(20, 0);
     },
     kLoadBadFormat},
    {"a function start in no module",
     [](VdebugBuilder& v) {
       Module(v);
       // The module covers [0x1000, 0x1100), so no module can take the lines of a function at
       // 0x9000.
       return VlineSection({{0, 0x9000, 0, 0}, {3, 0, 0, 0}});
     },
     kLoadBadFormat},
    // Sound input at the edges.
    {"blocks nested 256 deep",
     [](VdebugBuilder& v) {
       Module(v);
       v.Record(kVdGlobalFunction, {{kVdAtLocationA, 0x1010}, {kVdAtEnd, 0x1020}});
       // Exactly at the nesting limit. The section may also end with the blocks and the function
       // still open.
       for (int i = 0; i < 256; ++i) v.Record(kVdBlockBegin, {});
       return std::vector<uint8_t>{};
     },
     kLoadSuccess},
    {"unknown record kinds and attribute codes within the table are passed over",
     [](VdebugBuilder& v) {
       Module(v);
       // Neither the record kind nor the attribute codes have a meaning to the reader, but the
       // codes lie within the size table, so it knows how many bytes to step over.
       v.RawRecord(0x30, Bytes().U16(0x33).U16(7).U16(0x18).U16(0).U32(0));
       return std::vector<uint8_t>{};
     },
     kLoadSuccess},
    {"lines before any function start are passed over",
     [](VdebugBuilder& v) {
       Module(v);
       // Without a line-0 record ahead of it, the line has no base address to add its offset to;
       // it is dropped and the load goes on.
       return VlineSection({{5, 0, 0, 0}});
     },
     kLoadSuccess},
};

void PrintTo(const VDamageCase& c, std::ostream* os) { *os << c.what; }

class VdebugDamageTest : public VdebugTest, public ::testing::WithParamInterface<VDamageCase> {};

TEST_P(VdebugDamageTest, EndsWithTheReadersError) {
  const VDamageCase& c = GetParam();
  VdebugBuilder v;
  // build fills v and returns the line section, so it has to finish before v's records and strings
  // are passed to the reader below.
  const std::vector<uint8_t> vline = c.build(v);
  EXPECT_EQ(ReadVdebug(v.records.data, v.strings.data, vline), c.expected) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Sections, VdebugDamageTest, ::testing::ValuesIn(kVDamageCases));

// An empty string table counts as no .vdebug information at all: the result is success, not an
// error, and no scope is made. As the first read leaves ScopeCount at 0, the count of 1 at the end
// belongs to the second read alone.
TEST_F(VdebugTest, NothingWithoutTheStringTable) {
  VdebugBuilder v;
  Module(v);
  EXPECT_EQ(ReadVdebug(v.records.data, {}), kLoadSuccess);
  EXPECT_EQ(ScopeCount, 0u);
  // With it, the same records make the module.
  EXPECT_EQ(ReadVdebug(v.records.data, v.strings.data), kLoadSuccess);
  EXPECT_EQ(ScopeCount, 1u);
}

}  // namespace
}  // namespace dwarf1test
