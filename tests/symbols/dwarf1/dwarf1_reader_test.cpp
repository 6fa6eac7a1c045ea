// The DWARF 1 reader on builder-made programs: one case per kind of type the format carries,
// the scopes of functions, parameters, blocks and module-level variables, function ranges by
// tool chain, the line entries of ".line", and damaged sections (bad lengths, references out of
// their section, unknown forms, truncated values) that must end in the reader's error.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "symbols/readers/compilation_directories.h"
#include "symbols/readers/dwarf1_reader.h"
#include "symbols/readers/dwarf2_reader.h"
#include "symbols/readers/load_result.h"
#include "symbols/storage/modules_lines.h"
#include "symbols/storage/scopes.h"
#include "symbols/storage/symbol_table.h"
#include "tests/symbols/dwarf1/dwarf1_builder.h"
#include "tests/symbols/dwarf1/dwarf1_test_support.h"

namespace dwarf1test {
namespace {

// Builds small ".debug" and ".line" sections in memory, runs the DWARF 1 reader over them and
// compares the symbol types, scope records and line entries it leaves behind, written out as text.
// The type and damage cases are tables of functions that add entries to a builder, and one
// parameterized test runs each table. References are offsets of entries already written, so a type
// is built before the entry that names it. The results live in state shared between readings, so a
// test that reads more than once resets the fixture in between.
constexpr uint32_t kUnitLow = 0x1000;
constexpr uint32_t kUnitHigh = 0x1100;
constexpr uint32_t kVariable = 0x2000;

// A compilation unit over [kUnitLow, kUnitHigh) whose statement list is its last word.
uint32_t OpenUnit(DebugBuilder& d, uint32_t stmt_list = 0, const char* name = "src/prog.c") {
  // The statement list has to stay the last attribute, because the reader makes no record for a
  // unit that ends in something else. The unit is left open, so entries added next become its
  // children until EndChildren or Finish.
  return d.Open(kD1TagCompileUnit,
                {Name(name), Language(1), LowPc(kUnitLow), HighPc(kUnitHigh), StmtList(stmt_list)});
}

std::vector<uint8_t> EmptyLines() {
  LineBuilder lines;
  // One unit at offset 0 with nothing but its closing line-0 entry, 8 + 10 = 18 bytes. It gives
  // the default statement list of 0 in OpenUnit something valid to point at.
  lines.Unit(kUnitLow, {});
  return lines.bytes.data;
}

// --- Types --------------------------------------------------------------------------------

struct TypeCase {
  // Names the case in the test output and in failure messages.
  const char* what;
  // Builds the types inside the unit and returns the attribute that gives "v" its type.
  std::function<Attr(DebugBuilder&)> build;
  // The type as SymbolType writes it: * for a pointer, & for a reference, [n] for an array, and
  // name:type@offset for a member, followed by :size.shift for a bit field.
  const char* expected;
};

// Each function runs inside an open unit. It may add entries, which must be ended again before it
// returns, or the variable "v" would become a child of the type.
const TypeCase kTypeCases[] = {
    {"int", [](DebugBuilder&) { return FundType(kFtInteger); }, "int"},
    {"unsigned char", [](DebugBuilder&) { return FundType(kFtUnsignedChar); }, "uchar"},
    {"long is int", [](DebugBuilder&) { return FundType(kFtLong); }, "int"},
    {"unsigned long", [](DebugBuilder&) { return FundType(kFtUnsignedLong); }, "uint"},
    {"double", [](DebugBuilder&) { return FundType(kFtDouble); }, "double"},
    {"a code from 0x18 is char", [](DebugBuilder&) { return FundType(0x8001); }, "char"},
    {"pointer", [](DebugBuilder&) { return ModFundType({kD1ModPointerTo}, kFtInteger); }, "*int"},
    {"pointer to pointer",
     [](DebugBuilder&) {
       // Each modifier adds one level, so two pointers around char give "**char".
       return ModFundType({kD1ModPointerTo, kD1ModPointerTo}, kFtChar);
     },
     "**char"},
    {"reference", [](DebugBuilder&) { return ModFundType({kD1ModReferenceTo}, kFtInteger); },
     "&int"},
    {"other modifiers ignored",
     [](DebugBuilder&) {
       // The codes 3 and 4 around the pointer leave no trace in the result; the pointer between
       // them still counts.
       return ModFundType({3, kD1ModPointerTo, 4}, kFtShort);
     },
     "*short"},
    {"typedef",
     [](DebugBuilder& d) {
       // The variable gets the type behind the typedef; the name "word" does not appear in the
       // result.
       return UserType(d.Leaf(kD1TagTypedef, {Name("word"), FundType(kFtUnsignedShort)}));
     },
     "ushort"},
    {"structure",
     [](DebugBuilder& d) {
       // The offset that Open returns is the reference to the structure. It is valid at once, but
       // the members must follow before EndChildren.
       const uint32_t s = d.Open(kD1TagStructureType, {Name("point"), ByteSize(8)});
       d.Leaf(kD1TagMember, {Name("x"), FundType(kFtInteger), Location(MemberOffset(0))});
       d.Leaf(kD1TagMember, {Name("y"), FundType(kFtShort), Location(MemberOffset(4))});
       d.EndChildren();
       return UserType(s);
     },
     "struct point(8){ x:int@0 y:short@4 }"},
    {"union",
     [](DebugBuilder& d) {
       // Both members lie at offset 0. The result is written as a struct of 4 bytes, so the
       // overlapping offsets are what tells a union apart.
       const uint32_t u = d.Open(kD1TagUnionType, {Name("either"), ByteSize(4)});
       d.Leaf(kD1TagMember, {Name("i"), FundType(kFtInteger), Location(MemberOffset(0))});
       d.Leaf(kD1TagMember, {Name("c"), FundType(kFtChar), Location(MemberOffset(0))});
       d.EndChildren();
       return UserType(u);
     },
     "struct either(4){ i:int@0 c:char@0 }"},
    {"bit fields count from the top of a 4-byte unit",
     [](DebugBuilder& d) {
       const uint32_t s = d.Open(kD1TagStructureType, {Name("flags"), ByteSize(4)});
       // The bit offset counts from the most significant bit, so the shift from the bottom is 32 -
       // 29 - 3 = 0, written as "3.0".
       d.Leaf(kD1TagMember, {Name("lo"), FundType(kFtUnsignedInteger), ByteSize(4), BitOffset(29),
                             BitSize(3), Location(MemberOffset(0))});
       // Here the shift is 32 - 0 - 8 = 24, the top byte of the unit, written as "8.24".
       d.Leaf(kD1TagMember, {Name("hi"), FundType(kFtUnsignedInteger), ByteSize(4), BitOffset(0),
                             BitSize(8), Location(MemberOffset(0))});
       d.EndChildren();
       return UserType(s);
     },
     "struct flags(4){ lo:uint@0:3.0 hi:uint@0:8.24 }"},
    {"structure without children",
     [](DebugBuilder& d) {
       // With no members to keep, the variable is read as uint, although the byte size says 8.
       return UserType(d.Leaf(kD1TagStructureType, {Name("opaque"), ByteSize(8)}));
     },
     "uint"},
    {"pointer to a structure",
     [](DebugBuilder& d) {
       const uint32_t s = d.Open(kD1TagStructureType, {Name("node"), ByteSize(4)});
       d.Leaf(kD1TagMember, {Name("n"), FundType(kFtInteger), Location(MemberOffset(0))});
       d.EndChildren();
       return ModUserType({kD1ModPointerTo}, s);
     },
     "*struct node(4){ n:int@0 }"},
    {"structure inside a structure",
     [](DebugBuilder& d) {
       const uint32_t outer = d.Open(kD1TagStructureType, {Name("outer"), ByteSize(8)});
       // The inner structure is a child entry of the outer one but no member of it. Only the
       // member "a" below, which refers to it, puts it into the layout.
       const uint32_t inner = d.Open(kD1TagStructureType, {Name("inner"), ByteSize(4)});
       d.Leaf(kD1TagMember, {Name("i"), FundType(kFtInteger), Location(MemberOffset(0))});
       d.EndChildren();
       d.Leaf(kD1TagMember, {Name("a"), UserType(inner), Location(MemberOffset(0))});
       d.Leaf(kD1TagMember, {Name("b"), FundType(kFtInteger), Location(MemberOffset(4))});
       d.EndChildren();
       return UserType(outer);
     },
     "struct outer(8){ a:struct inner(4){ i:int@0 }@0 b:int@4 }"},
    {"enumeration",
     [](DebugBuilder& d) {
       // Two conversions show here: the leading underscore of "_GREEN" is dropped, and 0xFFFFFFFF
       // is read as the signed value -1.
       return UserType(d.Leaf(kD1TagEnumerationType,
                              {Name("color"), ByteSize(4),
                               ElementList(Bytes()
                                               .Raw(Element(0, "RED").data)
                                               .Raw(Element(1, "_GREEN").data)
                                               .Raw(Element(0xFFFFFFFF, "NONE").data))}));
     },
     "enum color { RED=0 GREEN=1 NONE=-1 }"},
    {"enumeration of one byte",
     [](DebugBuilder& d) {
       // Values take as many bytes as the enumeration's size, here one, and are sign-extended from
       // there: 0xFF becomes -1 while 2 stays 2.
       return UserType(d.Leaf(
           kD1TagEnumerationType,
           {Name("small"), ByteSize(1),
            ElementList(
                Bytes().Raw(Element(2, "TWO", 1).data).Raw(Element(0xFF, "MINUS", 1).data))}));
     },
     "enum small { TWO=2 MINUS=-1 }"},
    {"enumeration without elements",
     [](DebugBuilder& d) { return UserType(d.Leaf(kD1TagEnumerationType, {Name("e")})); }, "int"},
    {"array",
     [](DebugBuilder& d) {
       // The subscript items come first and the element type last. A high bound of 9 over a low
       // bound of 0 gives 10 elements.
       return UserType(
           d.Leaf(kD1TagArrayType,
                  {SubscrData(Bytes().Raw(Dimension(9).data).Raw(ElementFund(kFtInteger).data))}));
     },
     "[10]int"},
    {"two-dimensional array",
     [](DebugBuilder& d) {
       // Dimensions are listed from the outermost inwards: the bounds 2 and 3 give "[3][4]".
       return UserType(d.Leaf(kD1TagArrayType, {SubscrData(Bytes()
                                                               .Raw(Dimension(2).data)
                                                               .Raw(Dimension(3).data)
                                                               .Raw(ElementFund(kFtChar).data))}));
     },
     "[3][4]char"},
    {"array of structures",
     [](DebugBuilder& d) {
       // The structure is ended before the array entry is written, so the two are siblings and the
       // array can refer back to it.
       const uint32_t s = d.Open(kD1TagStructureType, {Name("cell"), ByteSize(4)});
       d.Leaf(kD1TagMember, {Name("v"), FundType(kFtInteger), Location(MemberOffset(0))});
       d.EndChildren();
       return UserType(d.Leaf(
           kD1TagArrayType, {SubscrData(Bytes().Raw(Dimension(4).data).Raw(ElementUser(s).data))}));
     },
     "[5]struct cell(4){ v:int@0 }"},
    {"pointer to a function type",
     [](DebugBuilder& d) {
       // The type attribute of the subroutine entry is its return type, here char.
       const uint32_t f = d.Open(kD1TagSubroutineType, {FundType(kFtChar)});
       d.Leaf(kD1TagFormalParameter, {FundType(kFtInteger)});
       d.Leaf(kD1TagFormalParameter, {FundType(kFtInteger)});
       d.EndChildren();
       return ModUserType({kD1ModPointerTo}, f);
     },
     "*fn(0)->char"},  // the parameters of a function type are counted, not kept
    {"prebuilt type",
     [](DebugBuilder& d) {
       // The offset is taken before the append, as Append returns none.
       const uint32_t at = d.Here();
       // Written as raw bytes because Leaf would add a sibling attribute. The length of 10 is 4
       // for itself, 2 for the tag and 4 for the type number, which stands directly after the tag.
       d.Append(Bytes().U32(10).U16(kD1TagPrebuiltType).U32(0x86));
       return UserType(at);
     },
     "uint"},
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case's name with it
// instead of the object's bytes.
void PrintTo(const TypeCase& c, std::ostream* os) { *os << c.what; }

class Dwarf1TypesTest : public Dwarf1Test, public ::testing::WithParamInterface<TypeCase> {};

TEST_P(Dwarf1TypesTest, GlobalVariableOfType) {
  const TypeCase& c = GetParam();
  // The symbol gets the same name and address as the variable entry below, and its type is what
  // the test examines.
  Symbol("v", kVariable);
  DebugBuilder d;
  OpenUnit(d);
  // Must run before the variable's Leaf, since the attribute may hold the offset of an entry that
  // build writes.
  const Attr type = c.build(d);
  d.Leaf(kD1TagGlobalVariable, {Name("v"), type, Location(AtAddress(kVariable))});
  DwarfReadOptions options;
  // Leaves room for the prebuilt type 0x86 of the table; the damage cases use the same limit to
  // refuse 0x301.
  options.prebuilt_type_limit = 0x300;
  ASSERT_EQ(ReadDwarf1(d.Finish(), EmptyLines(), options), kLoadSuccess) << c.what;
  EXPECT_EQ(SymbolType("v"), c.expected) << c.what;
}

// A parameterized test runs only through an instantiation, one test for each element of the table.
INSTANTIATE_TEST_SUITE_P(EveryKind, Dwarf1TypesTest, ::testing::ValuesIn(kTypeCases));

// --- Scopes -------------------------------------------------------------------------------

TEST_F(Dwarf1Test, FunctionsParametersBlocksAndModuleVariables) {
  // The function and the global variable are entered as symbols, because their types are looked up
  // there at the end and not in the scope records.
  Symbol("main", 0x1010);
  Symbol("counter", 0x2000);
  DebugBuilder d;
  OpenUnit(d);
  d.Leaf(kD1TagGlobalVariable,
         {Name("counter"), FundType(kFtInteger), Location(AtAddress(0x2000))});
  d.Open(kD1TagGlobalSubroutine,
         {Name("main"), FundType(kFtInteger), LowPc(0x1010), HighPc(0x1040)});
  // The first parameter has a location, yet it still counts: the next one, without a location,
  // gets the second argument register.
  d.Leaf(kD1TagFormalParameter, {Name("argc"), FundType(kFtInteger), Location(FrameOffset(-8))});
  d.Leaf(kD1TagFormalParameter,
         {Name("argv"), ModFundType({kD1ModPointerTo, kD1ModPointerTo}, kFtChar)});
  // Register numbers appear in hexadecimal in the expected text, so 20 becomes 14.
  d.Leaf(kD1TagLocalVariable, {Name("i"), FundType(kFtInteger), Location(InRegister(20))});
  // Only the base register atom, with no constant or addition after it. Register 12 appears as C
  // below.
  d.Leaf(kD1TagLocalVariable,
         {Name("r"), FundType(kFtInteger), Location(Bytes().U8(kD1OpBaseReg).U32(12))});
  d.Open(kD1TagLexicalBlock, {LowPc(0x1020), HighPc(0x1030)});
  // The leading underscore is dropped, so "_t" is expected as "t". The base register 3 instead of
  // the default 29 still gives a frame record with the offset FFFFFFF4.
  d.Leaf(kD1TagLocalVariable, {Name("_t"), FundType(kFtChar), Location(FrameOffset(-12, 3))});
  // This call ends the lexical block and the next one ends "main"; entries after both belong to
  // the unit again.
  d.EndChildren();
  d.EndChildren();
  d.Open(kD1TagSubroutine, {Name("helper"), FundType(kFtVoid), LowPc(0x1040), HighPc(0x1050)});
  d.EndChildren();
  // A local variable entry directly under the unit is a module-level variable. It is expected in
  // two records, one of kind 255 without a type and one of kind 3 with it.
  d.Leaf(kD1TagLocalVariable,
         {Name("file_static"), FundType(kFtShort), Location(AtAddress(0x2010))});
  ASSERT_EQ(ReadDwarf1(d.Finish(), EmptyLines()), kLoadSuccess);

  // The second and third fields are hexadecimal. For a code range they are start and size: "main"
  // runs from 1010 to 1040 and gives "2 1010 30". The global "counter" has no record here, while
  // the non-global "helper" has one with its function type.
  EXPECT_EQ(Scopes(),
            "1 1000 100 prog.c\n"
            "2 1010 30 \n"
            "4 FFFFFFF8 0 argc int\n"
            "5 7 0 argv **char\n"  // no location: the second argument register, r7
            "5 14 0 i int\n"
            "5 C 0 r int\n"  // a base register that is the whole expression holds the variable
            "2 1020 10 \n"
            "4 FFFFFFF4 0 t char\n"
            "3 1040 0 helper fn(0)->void\n"
            "2 1040 10 \n"
            "255 2010 0 file_static\n"
            "3 2010 0 file_static short\n");
  // Both parameters are counted, with or without a location; the local variables are not.
  EXPECT_EQ(SymbolType("main"), "fn(2)->int");
  EXPECT_EQ(SymbolType("counter"), "int");
  // The code range is that of the only unit, from its low PC to its high PC.
  EXPECT_EQ(CodeRangeStart, kUnitLow);
  EXPECT_EQ(CodeRangeSize, kUnitHigh - kUnitLow);
}

// Parameters without a location are the argument registers r6 to r9, the fourth in r9.
TEST_F(Dwarf1Test, FourParametersWithoutALocationAreInR6ToR9) {
  Symbol("four", 0x1010);
  DebugBuilder d;
  OpenUnit(d);
  d.Open(kD1TagGlobalSubroutine,
         {Name("four"), FundType(kFtInteger), LowPc(0x1010), HighPc(0x1040)});
  // The order of the entries decides the register: "a" gets r6 and "d" gets r9, shown as the
  // second field of the records of kind 5.
  for (const char* name : {"a", "b", "c", "d"})
    d.Leaf(kD1TagFormalParameter, {Name(name), FundType(kFtInteger)});
  d.EndChildren();
  ASSERT_EQ(ReadDwarf1(d.Finish(), EmptyLines()), kLoadSuccess);
  EXPECT_EQ(SymbolType("four"), "fn(4)->int");
  EXPECT_EQ(Scopes(),
            "1 1000 100 prog.c\n"
            "2 1010 30 \n"
            "5 6 0 a int\n"
            "5 7 0 b int\n"
            "5 8 0 c int\n"
            "5 9 0 d int\n");
}

TEST_F(Dwarf1Test, FunctionOutsideItsUnitIsSkippedWithItsChildren) {
  Symbol("gone", 0x5000);
  Symbol("kept", 0x1010);
  DebugBuilder d;
  OpenUnit(d);
  // The address 0x5000 lies outside [0x1000, 0x1100), so the function gets neither a type nor a
  // scope.
  d.Open(kD1TagGlobalSubroutine,
         {Name("gone"), FundType(kFtInteger), LowPc(0x5000), HighPc(0x5010)});
  // This local must disappear with its function; if the reader stepped into the children, "x"
  // would show up among the scopes.
  d.Leaf(kD1TagLocalVariable, {Name("x"), FundType(kFtInteger), Location(FrameOffset(-4))});
  d.EndChildren();
  // A valid function after the skipped one shows that the walk goes on at the sibling.
  d.Open(kD1TagGlobalSubroutine, {Name("kept"), FundType(kFtChar), LowPc(0x1010), HighPc(0x1020)});
  d.EndChildren();
  ASSERT_EQ(ReadDwarf1(d.Finish(), EmptyLines()), kLoadSuccess);
  EXPECT_EQ(SymbolType("gone"), "");
  EXPECT_EQ(SymbolType("kept"), "fn(0)->char");
  EXPECT_EQ(Scopes(), "1 1000 100 prog.c\n2 1010 10 \n");
}

TEST_F(Dwarf1Test, AbstractFunctionGivesAliasesAndNoScopes) {
  Symbol("v", kVariable);
  DebugBuilder d;
  OpenUnit(d);
  // No low or high PC: without an address range the function is abstract, and neither it nor its
  // local may appear among the scopes.
  d.Open(kD1TagSubroutine, {Name("inl"), FundType(kFtInteger)});
  // The offset of this variable entry is kept, because "v" below uses it as its type.
  const uint32_t local = d.Leaf(kD1TagLocalVariable, {Name("k"), FundType(kFtShort)});
  d.EndChildren();
  // The reference leads to a variable and not to a type entry; it resolves to the type of that
  // variable, short.
  d.Leaf(kD1TagGlobalVariable, {Name("v"), UserType(local), Location(AtAddress(kVariable))});
  ASSERT_EQ(ReadDwarf1(d.Finish(), EmptyLines()), kLoadSuccess);
  EXPECT_EQ(Scopes(), "1 1000 100 prog.c\n");
  EXPECT_EQ(SymbolType("v"), "short");  // the alias record of the abstract local
}

// The range of a -XG function from its body's begin and end.
struct RangeCase {
  const char* what;
  // Goes into the reader's options as the tool chain.
  uint16_t kind;
  // Absolute addresses. The low PC is the same in all cases, 0x1000.
  uint32_t high, body_begin, body_end;
  uint32_t expected_size;
};
// With -XG the end is either the high PC or the body's end. A high PC of 0x1020 below a body end
// of 0x1030 gives 0x30. A body of 0x138 bytes in a range of 0x40, or one of 2 bytes, also ends the
// function at the body's end, giving 0x38 and 0x12. A body of 0x2C bytes in a range of 0x40 keeps
// the high PC.
const RangeCase kRangeCases[] = {
    {"other tool chains take high - low", kToolChainAssembler, 0x1020, 0x1004, 0x1030, 0x20},
    {"-XG: high PC below the body's end", kToolChainGnu, 0x1020, 0x1004, 0x1030, 0x30},
    {"-XG: a range shorter than the body", kToolChainGnu, 0x1040, 0x0F00, 0x1038, 0x38},
    {"-XG: a body much shorter than the range", kToolChainGnu, 0x1040, 0x1010, 0x1012, 0x12},
    {"-XG: a body that fills the range", kToolChainGnu, 0x1040, 0x1004, 0x1030, 0x40},
};

TEST_F(Dwarf1Test, FunctionRangeByToolChain) {
  for (const RangeCase& c : kRangeCases) {
    // The loop resets the fixture itself, so that the record count below covers one case.
    // GoogleTest also calls SetUp before the test body and TearDown after it, so both must
    // tolerate being called twice in a row.
    SetUp();
    DebugBuilder d;
    OpenUnit(d);
    d.Open(kD1TagGlobalSubroutine, {Name("f"), LowPc(0x1000), HighPc(c.high),
                                    BodyBegin(c.body_begin), BodyEnd(c.body_end)});
    d.EndChildren();
    DwarfReadOptions options;
    options.compiler_kind = c.kind;
    LineBuilder lines;
    lines.Unit(kUnitLow, {});
    ASSERT_EQ(ReadDwarf1(d.Finish(), lines.bytes.data, options), kLoadSuccess) << c.what;
    // One record for the unit and one for the function; the assertion also guards the access to
    // index 1 below.
    ASSERT_EQ(ScopeCount, 2u) << c.what;
    EXPECT_EQ(ScopeRecordByIndex(1)->size, c.expected_size) << c.what;
    TearDown();
  }
}

// --- Lines --------------------------------------------------------------------------------

TEST_F(Dwarf1Test, LineEntriesOfEachUnit) {
  LineBuilder lines;
  // Offsets are relative to the unit's base, so 0x10 is expected as address 1010.
  const uint32_t first = lines.Unit(kUnitLow, {{3, 0x10}, {4, 0x14}, {7, 0x20}});
  // Starts behind the first unit, at 8 + 4 * 10 = 48, and has a base of its own.
  const uint32_t second = lines.Unit(0x3000, {{1, 0}, {2, 8}});
  DebugBuilder d;
  OpenUnit(d, first, "dir/one.c");
  // Ends the first unit, so that the second becomes its sibling and not its child. The directory
  // of "dir/one.c" is not part of the expected module name.
  d.EndChildren();
  d.Open(kD1TagCompileUnit, {Name("two.c"), LowPc(0x3000), HighPc(0x3010), StmtList(second)});
  d.EndChildren();
  ASSERT_EQ(ReadDwarf1(d.Finish(), lines.bytes.data), kLoadSuccess);
  EXPECT_EQ(Lines(), "one.c: 3@1010 4@1014 7@1020\ntwo.c: 1@3000 2@3008\n");
}

TEST_F(Dwarf1Test, UnitWithoutStatementListAsLastWordMakesNoRecord) {
  LineBuilder lines;
  const uint32_t first = lines.Unit(kUnitLow, {{3, 0x10}});
  DebugBuilder d;
  // The last word is the high PC here. The statement list is valid and names real lines, so its
  // position alone keeps the unit from being recorded.
  d.Open(kD1TagCompileUnit, {Name("a.c"), StmtList(first), LowPc(kUnitLow), HighPc(kUnitHigh)});
  d.EndChildren();
  ASSERT_EQ(ReadDwarf1(d.Finish(), lines.bytes.data), kLoadSuccess);
  EXPECT_EQ(ScopeCount, 0u);
  EXPECT_EQ(Lines(), "");
}

TEST_F(Dwarf1Test, PerFunctionLinesOfXcw) {
  // -XCW: the unit's lines open the module, each function brings its own unit of lines; a line
  // 0 followed by an entry without a position does not end them.
  LineBuilder lines;
  const uint32_t unit = lines.Unit(0, {});
  // The fields are line, address and position. The line-0 entry in the middle has position 0 and
  // the next one 0xFFFF, so reading goes on: 6 at 1014 and 7 at 1018 must still appear. The
  // closing entry that Unit adds ends the list.
  const uint32_t f = lines.Unit(0x1010, {{5, 0}, {0, 0, 0}, {6, 4, 0xFFFF}, {7, 8}});
  DebugBuilder d;
  OpenUnit(d, unit, "cw.c");
  d.Open(kD1TagGlobalSubroutine, {Name("f"), LowPc(0x1010), HighPc(0x1020), StmtList(f)});
  d.EndChildren();
  // A different range but the same statement list as "f"; reading it twice would repeat the three
  // lines in the module.
  d.Open(kD1TagGlobalSubroutine, {Name("g"), LowPc(0x1020), HighPc(0x1030), StmtList(f)});
  d.EndChildren();
  DwarfReadOptions options;
  options.compiler_kind = kToolChainCw;
  ASSERT_EQ(ReadDwarf1(d.Finish(), lines.bytes.data, options), kLoadSuccess);
  // g names the unit f read: it is not read again.
  EXPECT_EQ(Lines(), "cw.c: 5@1010 6@1014 7@1018\n");
}

TEST_F(Dwarf1Test, XgxKeepsCompilationDirectoriesAndLeavesLinesToTheSourceInformation) {
  LineBuilder lines;
  const uint32_t stmt = lines.Unit(kUnitLow, {{3, 0x10}});
  DebugBuilder d;
  // The compilation directory stands before the statement list, which must remain the last
  // attribute.
  d.Open(kD1TagCompileUnit,
         {Name("a.c"), CompDir("C:\\work"), LowPc(kUnitLow), HighPc(kUnitHigh), StmtList(stmt)});
  d.EndChildren();
  const std::vector<uint8_t> debug = d.Finish();
  DwarfReadOptions options;
  // This tool chain together with the option below is what the test uses to have directories kept.
  options.compiler_kind = kToolChainGnu;
  options.module_directories = true;
  // Without ".debug_srcinfo" the unit's lines are read here.
  ASSERT_EQ(ReadDwarf1(debug, lines.bytes.data, options), kLoadSuccess);
  EXPECT_EQ(Lines(), "a.c: 3@1010\n");
  ASSERT_EQ(CompilationDirectoryCount(), 1u);
  CompilationDirectoryWalk walk;
  // Keyed as the source-information reader looks it up: the unit's first line entry.
  const char* directory = FindCompilationDirectory(walk, stmt + kD1LineHeaderBytes);
  ASSERT_NE(directory, nullptr);
  // The stored directory ends in a separator that the attribute does not have, so a file name can
  // be appended directly.
  EXPECT_STREQ(directory, "C:\\work\\");

  // With it, the source-information reader reads them.
  TearDown();
  // A fresh fixture, so that the counts below come from the second reading and not from the first.
  SetUp();
  Dwarf1Sections sections;
  sections.debug.bytes = debug;
  sections.line.bytes = lines.bytes.data;
  // This flag alone announces the source information; the section itself is not given to the
  // reader.
  sections.source_info = true;
  ASSERT_EQ(ReadDwarf1Info(sections, options), kLoadSuccess);
  // No module is made, although the line section is present, while the directory is still kept for
  // the source-information reader.
  EXPECT_EQ(ModuleCount, 0u);
  EXPECT_EQ(CompilationDirectoryCount(), 1u);
}

// --- Damaged sections ---------------------------------------------------------------------

struct DamageCase {
  const char* what;
  // Receives both builders. A case that leaves the line builder empty gets a valid unit from the
  // test.
  std::function<void(DebugBuilder&, LineBuilder&)> build;
  int expected;
  bool finish = false;  // every open entry ended by the builder
};

// A unit whose children are the given raw bytes.
void RawChild(DebugBuilder& d, const Bytes& entry) {
  // Nobody ends this unit, so its sibling value is still 0 when the bytes are taken. The last test
  // of the file shows that the reader accepts that, so a failure comes from the added bytes.
  OpenUnit(d);
  d.Append(entry);
}

Bytes EntryBytes(uint16_t tag, const Bytes& attributes, uint32_t length_delta = 0) {
  // The length counts itself, the tag and the attributes: one 6-byte attribute gives 12. No
  // sibling is added, unlike in DebugBuilder, so a case can write its own.
  return Bytes()
      .U32(kD1EntryHeaderBytes + attributes.size() + length_delta)
      .U16(tag)
      .Raw(attributes.data);
}

// The cases up to the comment on sound input expect an error; those after it probe limits that the
// reader must accept.
const DamageCase kDamageCases[] = {
    {"a length of 0", [](DebugBuilder& d, LineBuilder&) { RawChild(d, Bytes().U32(0)); },
     kLoadBadFormat},
    {"a length of 1", [](DebugBuilder& d, LineBuilder&) { RawChild(d, Bytes().U32(1)); },
     kLoadBadFormat},
    {"a length of 3", [](DebugBuilder& d, LineBuilder&) { RawChild(d, Bytes().U32(3)); },
     kLoadBadFormat},
    {"a length past the section",
     [](DebugBuilder& d, LineBuilder&) { RawChild(d, Bytes().U32(200).U16(kD1TagLocalVariable)); },
     kLoadBadFormat},
    {"the section ends inside a length word",
     [](DebugBuilder& d, LineBuilder&) { d.Append(Bytes().U16(0x10)); }, kLoadBadFormat},
    {"padding runs past the section",
     [](DebugBuilder& d, LineBuilder&) { RawChild(d, Bytes().U32(7)); }, kLoadBadFormat},
    {"a sibling past the section",
     [](DebugBuilder& d, LineBuilder&) {
       // The section is only some 60 bytes long, so 0x10000 lies far beyond its end.
       RawChild(d, EntryBytes(kD1TagStructureType, Bytes().U16(kD1AtSibling).U32(0x10000)));
     },
     kLoadBadFormat},
    {"a sibling inside its own entry",
     [](DebugBuilder& d, LineBuilder&) {
       OpenUnit(d);
       const uint32_t at = d.Here();
       // The target lies in the entry's own length word; a walk that followed it would go
       // backwards and never finish.
       d.Append(EntryBytes(kD1TagStructureType, Bytes().U16(kD1AtSibling).U32(at + 2)));
     },
     kLoadBadFormat},
    {"a sibling past its parent's",
     [](DebugBuilder& d, LineBuilder&) {
       // This unit takes 18 bytes, the structure 12 and the null entry 4, so the unit's sibling is
       // 34. The structure's sibling 0x60, or 96, lies behind that.
       const uint32_t unit = d.Open(kD1TagCompileUnit, {Name("a.c")});
       (void)unit;
       d.Append(EntryBytes(kD1TagStructureType, Bytes().U16(kD1AtSibling).U32(0x60)));
       // Called here because the check needs the parent's sibling to be patched.
       d.EndChildren();
       // Adds 80 bytes of null entries, which makes the section 114 bytes long. The sibling 96 is
       // then inside the section, and only the parent's limit is broken.
       for (int i = 0; i < 20; ++i) d.Append(Bytes().U32(4));
     },
     kLoadBadFormat},
    {"form 0",
     [](DebugBuilder& d, LineBuilder&) {
       // The form is the low 4 bits of the code, 0 here. Four value bytes follow, so the form is
       // at fault and not a lack of data; the next two cases do the same with 9 and 15.
       RawChild(d, EntryBytes(kD1TagLocalVariable, Bytes().U16(0x0040).U32(0)));
     },
     kLoadBadFormat},
    {"form 9",
     [](DebugBuilder& d, LineBuilder&) {
       RawChild(d, EntryBytes(kD1TagLocalVariable, Bytes().U16(0x0049).U32(0)));
     },
     kLoadBadFormat},
    {"form 15",
     [](DebugBuilder& d, LineBuilder&) {
       RawChild(d, EntryBytes(kD1TagLocalVariable, Bytes().U16(0x004F).U32(0)));
     },
     kLoadBadFormat},
    {"a value cut by its entry's length",
     [](DebugBuilder& d, LineBuilder&) {
       // The byte size needs four bytes, but the entry's length ends it after two.
       RawChild(d, EntryBytes(kD1TagLocalVariable, Bytes().U16(kD1AtByteSize).U16(4)));
     },
     kLoadBadFormat},
    {"a name without its end",
     [](DebugBuilder& d, LineBuilder&) {
       // Neither the entry nor the section has a zero byte after "ab", so a search for the name's
       // end must stop at the entry's length.
       RawChild(d, EntryBytes(kD1TagLocalVariable, Bytes().U16(kD1AtName).U8('a').U8('b')));
     },
     kLoadBadFormat},
    {"a block longer than its entry",
     [](DebugBuilder& d, LineBuilder&) {
       // The block claims 40 bytes and only one follows.
       RawChild(d, EntryBytes(kD1TagLocalVariable, Bytes().U16(kD1AtLocation).U16(40).U8(3)));
     },
     kLoadBadFormat},
    {"a type reference past the section",
     [](DebugBuilder& d, LineBuilder&) {
       OpenUnit(d);
       // The entry itself is well formed; only the reference points out of the section.
       d.Leaf(kD1TagLocalVariable, {Name("x"), UserType(0x7FFF0)});
     },
     kLoadBadFormat},
    {"a modified type reference past the section",
     [](DebugBuilder& d, LineBuilder&) {
       OpenUnit(d);
       d.Leaf(kD1TagLocalVariable, {Name("x"), ModUserType({kD1ModPointerTo}, 0x7FFF0)});
     },
     kLoadBadFormat},
    {"a modifier block without its type",
     [](DebugBuilder& d, LineBuilder&) {
       OpenUnit(d);
       // Raw is needed because ModFundType would append the type code. The block's length of 1 is
       // correct, and what it lacks is the type after the modifier.
       d.Leaf(kD1TagLocalVariable,
              {Name("x"), Raw(kD1AtModFundType, Bytes().U16(1).U8(kD1ModPointerTo))});
     },
     kLoadBadFormat},
    {"a location atom cut short",
     [](DebugBuilder& d, LineBuilder&) {
       OpenUnit(d);
       // The address atom takes a 4-byte operand and gets two, inside a block whose own length is
       // right.
       d.Leaf(kD1TagLocalVariable, {Name("x"), Location(Bytes().U8(kD1OpAddr).U16(0))});
     },
     kLoadBadFormat},
    {"an unknown subscript format",
     [](DebugBuilder& d, LineBuilder&) {
       OpenUnit(d);
       // Apart from the first byte this is the layout of Dimension(3), so the format code is the
       // only difference.
       d.Leaf(kD1TagArrayType, {SubscrData(Bytes().U8(5).U16(7).U32(0).U32(3))});
     },
     kLoadBadFormat},
    {"a subscript index type that is no integer",
     [](DebugBuilder& d, LineBuilder&) {
       OpenUnit(d);
       d.Leaf(kD1TagArrayType, {SubscrData(Bytes().Raw(Dimension(3, kFtFloat).data))});
     },
     kLoadBadFormat},
    {"nine dimensions",
     [](DebugBuilder& d, LineBuilder&) {
       Bytes items;
       for (int i = 0; i < 9; ++i) items.Raw(Dimension(1).data);
       OpenUnit(d);
       // The element type still closes the list, so the list is complete and only the number of
       // dimensions is too high.
       d.Leaf(kD1TagArrayType, {SubscrData(items.Raw(ElementFund(kFtChar).data))});
     },
     kLoadBadFormat},
    {"an element type of another attribute",
     [](DebugBuilder& d, LineBuilder&) {
       OpenUnit(d);
       // The element item names an attribute that gives no type, where ElementFund and ElementUser
       // write a type attribute.
       d.Leaf(kD1TagArrayType, {SubscrData(Bytes().U8(kD1FmtEt).U16(kD1AtName).U8(0))});
     },
     kLoadBadFormat},
    {"an enumeration of three bytes",
     [](DebugBuilder& d, LineBuilder&) {
       OpenUnit(d);
       // The element's value is three bytes wide as well, so list and size agree and the size
       // itself is refused.
       d.Leaf(kD1TagEnumerationType, {ByteSize(3), ElementList(Element(1, "A", 3))});
     },
     kLoadBadFormat},
    {"an element list cut short",
     [](DebugBuilder& d, LineBuilder&) {
       OpenUnit(d);
       // Two bytes are too few for the 4-byte value that the byte size calls for.
       d.Leaf(kD1TagEnumerationType, {ByteSize(4), ElementList(Bytes().U16(1))});
     },
     kLoadBadFormat},
    {"a prebuilt type beyond the table",
     [](DebugBuilder& d, LineBuilder&) {
       // Laid out like the sound prebuilt entry of the type table, but 0x301 lies just above the
       // limit of 0x300 that the test sets.
       RawChild(d, Bytes().U32(10).U16(kD1TagPrebuiltType).U32(0x301));
     },
     kLoadBadFormat},
    {"a statement list past the line section",
     [](DebugBuilder& d, LineBuilder& l) {
       l.Unit(kUnitLow, {});
       // The line section holds 18 bytes, so the offset 0x400 has no unit behind it.
       OpenUnit(d, 0x400);
     },
     kLoadBadFormat},
    {"a line unit longer than its section",
     [](DebugBuilder& d, LineBuilder& l) {
       // Written by hand because Unit computes a correct length. This one claims 256 bytes where
       // the section has 18.
       l.bytes.U32(0x100).U32(kUnitLow).U32(1).U16(0).U32(0);
       OpenUnit(d, 0);
     },
     kLoadBadFormat},
    {"a line unit shorter than its header",
     [](DebugBuilder& d, LineBuilder& l) {
       // A length of 4 does not even cover the 8 bytes of length and base address.
       l.bytes.U32(4).U32(kUnitLow);
       OpenUnit(d, 0);
     },
     kLoadBadFormat},
    {"entries nested 129 deep",
     [](DebugBuilder& d, LineBuilder&) {
       OpenUnit(d);
       // The unit is the first level, so 128 blocks in it make 129. The builder ends them all,
       // which leaves the depth as the only fault.
       for (int i = 0; i < 128; ++i) d.Open(kD1TagLexicalBlock, {});
     },
     kLoadBadFormat, true},
    // Sound input at the edges of the walk.
    {"entries nested 128 deep",
     [](DebugBuilder& d, LineBuilder&) {
       OpenUnit(d);
       // One block fewer gives exactly 128 levels, the deepest nesting that still reads.
       for (int i = 0; i < 127; ++i) d.Open(kD1TagLexicalBlock, {});
     },
     kLoadSuccess, true},
    {"padding of 4 to 7 bytes",
     [](DebugBuilder& d, LineBuilder&) {
       // Four null entries with lengths 4, 5, 6 and 7, followed by 0, 1, 2 and 3 bytes of padding.
       // The walk must step by the stated length to meet the next one.
       RawChild(d, Bytes().U32(4).U32(5).U8(0).U32(6).U16(0).U32(7).U16(0).U8(0));
     },
     kLoadSuccess},
    {"an entry longer than 65536 ends the walk",
     [](DebugBuilder& d, LineBuilder&) { RawChild(d, Bytes().U32(70000).U16(0)); }, kLoadSuccess},
    {"an entry outside every unit ends the walk",
     [](DebugBuilder& d, LineBuilder&) {
       // The same kind of reference is an error inside a unit. Success here shows that the entry
       // is not read at all.
       d.Leaf(kD1TagLocalVariable, {Name("x"), UserType(0x7FFF0)});
     },
     kLoadSuccess},
};

void PrintTo(const DamageCase& c, std::ostream* os) { *os << c.what; }

class Dwarf1DamageTest : public Dwarf1Test, public ::testing::WithParamInterface<DamageCase> {};

TEST_P(Dwarf1DamageTest, EndsWithTheReadersError) {
  const DamageCase& c = GetParam();
  DebugBuilder d;
  LineBuilder lines;
  c.build(d, lines);
  // Only the cases about ".line" write to it themselves; the others need a valid unit at offset 0,
  // or their statement list would cause an error of its own.
  if (lines.bytes.size() == 0) lines.Unit(kUnitLow, {});
  DwarfReadOptions options;
  // The limit that the case with the prebuilt type 0x301 exceeds.
  options.prebuilt_type_limit = 0x300;
  // The bytes as built: the damaged part is not ended by the builder.
  const std::vector<uint8_t> debug = c.finish ? d.Finish() : d.bytes.data;
  // Compares the exact result, since the table also contains cases that must succeed.
  EXPECT_EQ(ReadDwarf1(debug, lines.bytes.data, options), c.expected) << c.what;
}

// Each row of the table runs as a test of its own, so one failing case does not hide the others.
INSTANTIATE_TEST_SUITE_P(Sections, Dwarf1DamageTest, ::testing::ValuesIn(kDamageCases));

TEST_F(Dwarf1Test, DamageCasesStartFromSoundInput) {
  // The damage cases build on OpenUnit left open: without the damage the unit reads, and a
  // variable in it is kept.
  DebugBuilder d;
  OpenUnit(d);
  d.Leaf(kD1TagLocalVariable, {Name("x"), FundType(kFtInteger), Location(AtAddress(0x2000))});
  // Passes the bytes without Finish, as most damage cases do, so the unit's sibling value is still
  // 0 here too.
  EXPECT_EQ(ReadDwarf1(d.bytes.data, EmptyLines()), kLoadSuccess);
  EXPECT_EQ(Scopes(), "1 1000 100 prog.c\n3 2000 0 x int\n");
}

}  // namespace
}  // namespace dwarf1test
