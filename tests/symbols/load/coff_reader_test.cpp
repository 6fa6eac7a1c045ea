// The COFF reader on the generator's programs (tests/fixtures/coff, one per feature of the
// symbol table, checked against GNU objdump's reading of the same files) and on damaged copies
// of them: the download and its address rule, global symbols and the entry, structures with
// their two member passes and bit fields, unions, enumerations, typedefs, arrays and derived
// types, functions with their blocks, variables and line numbers, modules, and the checks of
// every count, offset and index the file gives.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engine/settings/settings.h"
#include "engine/settings/shared_buffers.h"
#include "symbols/load_command.h"
#include "symbols/project_directory.h"
#include "symbols/readers/coff_loader.h"
#include "symbols/readers/elf_reader.h"
#include "symbols/readers/load_result.h"
#include "symbols/readers/object_file.h"
#include "symbols/readers/transfer_progress.h"
#include "symbols/storage/modules_lines.h"
#include "symbols/storage/scopes.h"
#include "symbols/storage/symbol_database.h"
#include "symbols/storage/symbol_table.h"
#include "symbols/storage/type_records.h"
#include "target/breakpoints/breakpoints.h"
#include "target/registers/register_table.h"
#include "tests/symbols/load/load_test_support.h"

namespace {

using loadtest::Files;
using loadtest::ReaderTest;

constexpr uint32_t kRam = 0x00100000;
constexpr uint8_t kUntouched = 0xEE;
constexpr uint32_t kSymbolBytes = 18;

std::vector<uint8_t> Fixture(const std::string& name) {
  return loadtest::ReadSourceFile("tests/fixtures/coff/" + name + ".cof");
}
std::string Reference(const std::string& name) {
  return loadtest::ReadSourceText("tests/fixtures/coff/" + name + ".objdump.txt");
}

uint32_t Get32(const std::vector<uint8_t>& b, uint32_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}
void Put32(std::vector<uint8_t>& b, uint32_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
void Put16(std::vector<uint8_t>& b, uint32_t at, uint16_t v) {
  b[at] = static_cast<uint8_t>(v);
  b[at + 1] = static_cast<uint8_t>(v >> 8);
}

// objdump's section lines: "  0 .text  00000040  00100000  00100000  00000080  2**2".
struct ReferenceSection {
  std::string name;
  uint32_t size, vma, lma, offset;
};
std::vector<ReferenceSection> Sections(const std::string& text) {
  std::vector<ReferenceSection> out;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream f(line);
    std::string idx, name, size, vma, lma, off;
    if (!(f >> idx >> name >> size >> vma >> lma >> off) ||
        idx.find_first_not_of("0123456789") != std::string::npos)
      continue;
    out.push_back({name, static_cast<uint32_t>(std::stoul(size, nullptr, 16)),
                   static_cast<uint32_t>(std::stoul(vma, nullptr, 16)),
                   static_cast<uint32_t>(std::stoul(lma, nullptr, 16)),
                   static_cast<uint32_t>(std::stoul(off, nullptr, 16))});
  }
  return out;
}
// objdump's symbol lines: "[  2](sec  1)(fl 0x00)(ty   24)(scl   2) (nx 1) 0x00100000 _add".
struct ReferenceSymbol {
  int storage_class;
  uint32_t value;
  std::string name;
};
std::vector<ReferenceSymbol> Symbols(const std::string& text) {
  std::vector<ReferenceSymbol> out;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    const size_t scl = line.find("(scl");
    const size_t nx = line.find("(nx");
    if (line.rfind("[", 0) != 0 || scl == std::string::npos || nx == std::string::npos) continue;
    std::istringstream tail(line.substr(line.find(')', nx) + 1));
    std::string value, name;
    tail >> value >> name;
    out.push_back({std::stoi(line.substr(scl + 4)),
                   static_cast<uint32_t>(std::stoul(value, nullptr, 16)), name});
  }
  return out;
}

class CoffReaderTest : public ReaderTest {
 protected:
  int32_t LoadCoff(const std::vector<uint8_t>& image, uint16_t variant = kLoadFull,
                   uint16_t flags = kReadSymbols) {
    Files().files["prog.cof"] = image;
    LoaderCompilerKind = kToolChainAssembler;
    LoadVariant = variant;
    return LoadCoffFile("prog.cof", flags);
  }
  std::vector<loadtest::WireWrite> Writes() {
    std::vector<loadtest::WireWrite> writes;
    EXPECT_TRUE(loadtest::ParseWireWrites(HostBytes(), &writes));
    return writes;
  }
  const SymbolRecord* Symbol(const char* name) {
    const uint32_t found = FindSymbolByName(name, kFindExact);
    return found ? SymbolByIndex(found - 1) : nullptr;
  }
  TypeIndex TypeOf(const char* name) {
    const SymbolRecord* s = Symbol(name);
    return s ? s->type : kNoType;
  }
  std::vector<const ScopeRecord*> Scopes() {
    std::vector<const ScopeRecord*> out;
    for (uint32_t i = 0; i < ScopeCount; ++i) out.push_back(ScopeRecordByIndex(i));
    return out;
  }
  std::string Name(NameHandle h) {
    char text[256];
    GetNameText(h, text, sizeof text);
    return text;
  }
  std::string MemberName(const MemberInfo& m) {
    return std::string(reinterpret_cast<const char*>(m.name), m.name_length);
  }
};

TEST_F(CoffReaderTest, SectionsGoToTheirLoadAddressesAsObjdumpReadsThem) {
  const std::vector<uint8_t> file = Fixture("symbols");
  const std::vector<ReferenceSection> sections = Sections(Reference("symbols"));
  ASSERT_EQ(sections.size(), 4u);  // .text, .data, .rodata, .bss
  FillMemory(kRam, 0x500, kUntouched);
  ASSERT_EQ(LoadCoff(file), kLoadSuccess);
  // objdump shows a section's virtual address as its VMA; the physical addresses are the
  // generator's (tools/coff_fixtures), which objdump's PE reading does not show.
  const std::map<std::string, uint32_t> physical = {
      {".text", kRam}, {".data", kRam + 0x200}, {".rodata", kRam + 0x300}};
  std::vector<uint32_t> written;
  for (const loadtest::WireWrite& w : Writes()) written.push_back(w.address);
  for (const ReferenceSection& s : sections) {
    if (s.name == ".bss") {
      EXPECT_EQ(Memory(s.vma, 4), std::vector<uint8_t>(4, kUntouched)) << "no data, no write";
      continue;
    }
    // A virtual address in the load range (at most 0xFFFFF) is where the bytes go; above it
    // the physical address.
    const uint32_t destination = s.vma <= 0xFFFFF ? s.vma : physical.at(s.name);
    EXPECT_NE(std::find(written.begin(), written.end(), destination), written.end()) << s.name;
    const std::vector<uint8_t> bytes(file.begin() + s.offset, file.begin() + s.offset + s.size);
    if (destination >= kRam) {
      EXPECT_EQ(Memory(destination, s.size), bytes) << s.name;
    }
  }
  // .rodata's physical address and .data's run address received nothing.
  EXPECT_EQ(std::count(written.begin(), written.end(), 0x100300u), 0);
  EXPECT_EQ(std::count(written.begin(), written.end(), 0x3FFE000u), 0);
  EXPECT_EQ(Memory(0x100300, 0x10), std::vector<uint8_t>(0x10, kUntouched));
}

TEST_F(CoffReaderTest, GlobalSymbolsAreTheExternalOnesAndThePcGoesToStart) {
  ASSERT_EQ(LoadCoff(Fixture("symbols")), kLoadSuccess);
  int externals = 0;
  for (const ReferenceSymbol& s : Symbols(Reference("symbols"))) {
    const SymbolRecord* found = Symbol(s.name.c_str());
    if (s.storage_class == 2) {
      ++externals;
      ASSERT_NE(found, nullptr) << s.name;
      EXPECT_EQ(found->address, s.value) << s.name;
    } else {
      EXPECT_EQ(found, nullptr) << s.name << " is no global symbol";
    }
  }
  EXPECT_EQ(externals, 5);
  EXPECT_EQ(SymbolCount, 5u);
  EXPECT_EQ(TypeOf("_counter"), kBaseInt);
  EXPECT_EQ(TypeOf("_limit"), 0x84u);
  EXPECT_EQ(SymbolSortState, 0);
  EXPECT_TRUE(LoadEntry.found);
  EXPECT_EQ(LoadEntry.address, kRam + 0x10);
  // The static is a module-level variable of its module, without its underscore.
  std::vector<std::string> statics;
  for (const ScopeRecord* r : Scopes())
    if (r->kind == kScopeStatic) statics.push_back(Name(r->name));
  EXPECT_EQ(statics, std::vector<std::string>{"hidden"});
  EXPECT_EQ(ObjectFormatKind, kObjectFormatCoff);
  EXPECT_FALSE(ObjectFileIsOpen());
}

TEST_F(CoffReaderTest, LsWritesNothingAndKeepsThePcAndLpReadsNoSymbols) {
  ASSERT_EQ(LoadCoff(Fixture("symbols"), kLoadNoDownload), kLoadSuccess);
  EXPECT_TRUE(HostBytes().empty());
  EXPECT_FALSE(LoadEntry.found);
  EXPECT_EQ(SymbolCount, 5u);
  ResetSymbolTables();
  ASSERT_EQ(LoadCoff(Fixture("symbols"), kLoadCodeOnly, 0), kLoadSuccess);
  EXPECT_FALSE(HostBytes().empty());
  EXPECT_EQ(SymbolCount, 0u);
}

TEST_F(CoffReaderTest, StructuresUnionsAndTypedefsFromTheirTags) {
  ASSERT_EQ(LoadCoff(Fixture("structs")), kLoadSuccess);
  const TypeIndex point = FindStructByTag("point");
  const TypeIndex node = FindStructByTag("node");
  const TypeIndex value = FindStructByTag("value");
  ASSERT_NE(point, 0u);
  ASSERT_NE(node, 0u);
  ASSERT_NE(value, 0u);
  EXPECT_EQ(TypeSize(point), 8u);
  EXPECT_EQ(TypeSize(node), 24u);
  EXPECT_EQ(TypeSize(value), 4u);
  EXPECT_EQ(TypeOf("_origin"), point);
  EXPECT_EQ(TypeOf("_v"), value);

  // The members: types from the first pass, names and places from the second.
  struct Member {
    const char* name;
    uint32_t offset;
    uint32_t bit_field;  // width << 8 | bit position
  };
  const Member members[] = {{"p", 0, 0},
                            {"next", 8, 0},
                            {"flag", 12, 1 << 8 | 0},
                            {"kind", 12, 3 << 8 | 1},
                            {"name", 16, 0}};
  for (uint32_t i = 0; i < 5; ++i) {
    MemberInfo m;
    ASSERT_TRUE(WalkToMember(node, i, &m)) << i;
    EXPECT_EQ(MemberName(m), members[i].name);
    EXPECT_EQ(m.offset, members[i].offset) << members[i].name;
    EXPECT_EQ(m.bit_field, members[i].bit_field) << members[i].name;
  }
  MemberInfo m;
  EXPECT_FALSE(WalkToMember(node, 5, &m));
  ASSERT_TRUE(WalkToMember(node, 0, &m));
  EXPECT_EQ(m.type, point);
  ASSERT_TRUE(WalkToMember(node, 1, &m));
  uint8_t kind = 0;
  TypeIndex target = 0;
  ASSERT_TRUE(ReadPointerRecord(m.type, &kind, &target));
  EXPECT_EQ(target, node) << "a pointer to the structure being read";
  ASSERT_TRUE(ReadPointerRecord(TypeOf("_list"), &kind, &target));
  EXPECT_EQ(target, node);
  ASSERT_TRUE(WalkToMember(node, 4, &m));
  uint32_t size_field = 0;
  TypeIndex element = 0;
  ASSERT_TRUE(ReadArrayRecord(m.type, &size_field, &element));
  EXPECT_EQ(size_field, 6u);
  EXPECT_EQ(element, kBaseChar);

  AggregateHeader header;
  ASSERT_TRUE(ReadAggregateHeader(value, &header));
  EXPECT_EQ(header.count, 2u);
  EXPECT_TRUE(RecordPrintsAsUnion(header));
  ASSERT_TRUE(ReadAggregateHeader(point, &header));
  EXPECT_FALSE(RecordPrintsAsUnion(header));
}

// Bit fields that fill their 32-bit unit exactly stay in it; one that does not fit behind the
// fields before it begins the next unit.
TEST_F(CoffReaderTest, BitFieldsFillTheirUnitExactlyOrBeginTheNext) {
  ASSERT_EQ(LoadCoff(Fixture("structs")), kLoadSuccess);
  const TypeIndex halves = FindStructByTag("halves");
  ASSERT_NE(halves, 0u);
  EXPECT_EQ(TypeOf("_h"), halves);
  EXPECT_EQ(TypeSize(halves), 12u);
  struct Member {
    const char* name;
    uint32_t offset;
    uint32_t bit_field;  // width << 8 | bit position
  };
  const Member members[] = {{"lo", 0, 16 << 8 | 0},
                            {"hi", 0, 16 << 8 | 16},
                            {"wide", 4, 20 << 8 | 0},
                            {"cross", 8, 13 << 8 | 0}};
  for (uint32_t i = 0; i < 4; ++i) {
    MemberInfo m;
    ASSERT_TRUE(WalkToMember(halves, i, &m)) << i;
    EXPECT_EQ(MemberName(m), members[i].name);
    EXPECT_EQ(m.offset, members[i].offset) << members[i].name;
    EXPECT_EQ(m.bit_field, members[i].bit_field) << members[i].name;
  }
}

// "T_int" stands at symbol index 2, the tag "point" at index 3: a type map of one entry per
// two symbols gives both the same entry, and one record is stored over the other.
TEST_F(CoffReaderTest, ATypedefBeforeATagKeepsBothRecords) {
  const std::vector<uint8_t> file = Fixture("structs");
  const std::vector<ReferenceSymbol> symbols = Symbols(Reference("structs"));
  ASSERT_GE(symbols.size(), 3u);
  // The set-up: the typedef and the tag share index / 2.
  ASSERT_NE(
      Reference("structs").find("[  2](sec -2)(fl 0x00)(ty    4)(scl  13) (nx 0) 0x00000000 T_int"),
      std::string::npos);
  ASSERT_NE(
      Reference("structs").find("[  3](sec -2)(fl 0x00)(ty    8)(scl  10) (nx 1) 0x00000000 point"),
      std::string::npos);
  ASSERT_EQ(LoadCoff(file), kLoadSuccess);
  // Every alias record: the typedefs T_int (of int) and Point (of struct point).
  std::vector<TypeIndex> targets;
  for (TypeIndex t = kFirstSlotType; t < kFirstSlotType + TypeSlotCount; ++t) {
    uint32_t length = 0;
    const uint8_t* bytes = TypeRecordBytes(t, &length);
    if (!bytes || length != 5 || bytes[0] != kTagAlias) continue;
    TypeIndex target = 0;
    std::memcpy(&target, bytes + 1, 4);
    targets.push_back(target);
  }
  const TypeIndex point = FindStructByTag("point");
  EXPECT_EQ(targets, (std::vector<TypeIndex>{kBaseInt, point}));
  EXPECT_EQ(TypeOf("_origin"), point);
  EXPECT_EQ(TypeSize(point), 8u);
}

TEST_F(CoffReaderTest, EnumerationsWithTheirValues) {
  ASSERT_EQ(LoadCoff(Fixture("enums")), kLoadSuccess);
  const TypeIndex shade = TypeOf("_shade");
  TypeIndex underlying = 0;
  const uint8_t* tag = nullptr;
  uint8_t tag_length = 0;
  ASSERT_TRUE(ReadEnumRecord(shade, &underlying, &tag, &tag_length));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(tag), tag_length), "color");
  EXPECT_EQ(TypeSize(shade), 4u);
  // The enumerators behind the tag name: counted names and numbers.
  uint32_t length = 0;
  const uint8_t* r = TypeRecordBytes(shade, &length);
  const std::vector<uint8_t> expected = {
      '{',  0x82, 5,    'c', 'o', 'l', 'o', 'r',  0x82, 3,    'R',  'E',  'D', 0x88, 0,
      0x82, 5,    'G',  'R', 'E', 'E', 'N', 0x88, 5,    0x82, 4,    'B',  'L', 'U',  'E',
      0x88, 6,    0x82, 4,   'D', 'A', 'R', 'K',  0x90, 0xFF, 0xFF, 0xFF, 0xFF};
  EXPECT_EQ(std::vector<uint8_t>(r, r + length), expected);
}

TEST_F(CoffReaderTest, ArraysAndDerivedTypesFromTheInnermostOut) {
  ASSERT_EQ(LoadCoff(Fixture("arrays")), kLoadSuccess);
  struct Case {
    const char* symbol;
    uint32_t size;
    uint32_t element_size;
  };
  // Under COFF an array's size field holds its total bytes.
  const Case cases[] = {{"_grid", 24, 12}, {"_ptrs", 16, 4}, {"_buf", 10, 1}};
  for (const Case& c : cases) {
    uint32_t size_field = 0;
    TypeIndex element = 0;
    ASSERT_TRUE(ReadArrayRecord(TypeOf(c.symbol), &size_field, &element)) << c.symbol;
    EXPECT_EQ(size_field, c.size) << c.symbol;
    EXPECT_EQ(TypeSize(TypeOf(c.symbol)), c.size) << c.symbol;
    EXPECT_EQ(TypeSize(element), c.element_size) << c.symbol;
  }
  // int grid[2][3]: an array of 2 arrays of 3 ints.
  uint32_t size_field = 0;
  TypeIndex row = 0, cell = 0;
  ASSERT_TRUE(ReadArrayRecord(TypeOf("_grid"), &size_field, &row));
  ASSERT_TRUE(ReadArrayRecord(row, &size_field, &cell));
  EXPECT_EQ(size_field, 12u);
  EXPECT_EQ(cell, kBaseInt);
  // int *ptrs[4]: a pointer record first, then the array of 16 bytes.
  TypeIndex element = 0;
  ASSERT_TRUE(ReadArrayRecord(TypeOf("_ptrs"), &size_field, &element));
  uint8_t kind = 0;
  TypeIndex target = 0;
  ASSERT_TRUE(ReadPointerRecord(element, &kind, &target));
  EXPECT_EQ(kind, 's');
  EXPECT_EQ(target, kBaseInt);
  EXPECT_LT(element, TypeOf("_ptrs"));
  // short *(*handler)(void): pointer to a function returning a pointer to short.
  ASSERT_TRUE(ReadPointerRecord(TypeOf("_handler"), &kind, &target));
  uint8_t returns = 0;
  TypeIndex result = 0;
  ASSERT_TRUE(ReadFunctionRecord(target, &returns, &result));
  EXPECT_EQ(returns, kTypeEntry);
  ASSERT_TRUE(ReadPointerRecord(result, &kind, &target));
  EXPECT_EQ(target, kBaseShort);
}

TEST_F(CoffReaderTest, FunctionsBlocksVariablesAndLines) {
  ASSERT_EQ(LoadCoff(Fixture("lines")), kLoadSuccess);
  // Modules: lines.c and other.c; empty.c, followed directly by the next file, has none.
  std::vector<std::string> modules;
  for (const ScopeRecord* r : Scopes())
    if (r->kind == kScopeModule) modules.push_back(Name(r->name));
  EXPECT_EQ(modules, (std::vector<std::string>{"lines.c", "other.c"}));

  struct Record {
    uint16_t kind;
    uint32_t location;
    uint32_t size;  // kinds 1 and 2
    const char* name;
    bool typed_int = true;  // variables: of type int
  };
  const Record expected[] = {
      {kScopeModule, kRam, 0x30, "lines.c"},
      {kScopeBlock, kRam, 0x20, ""},  // add: .bf to .ef + 1
      {kScopeFrame, 4, 0, "a"},
      {kScopeRegister, 7, 0, "b"},
      {kScopeBlock, kRam + 8, 9, ""},  // the block: .bb to .eb + 1
      {kScopeFrame, 0xFFFFFFFC, 0, "t"},
      {kScopeRegister, 10, 0, "r"},
      {kScopeStatic, kRam + 0x20, 0, "helper", false},  // a static function at file level
      {kScopeBlock, kRam + 0x20, 0x10, ""},
      {kScopeChainEnd, 0, 0, "", false},  // a static after the functions closes their chain
      {kScopeStatic, 0x100204, 0, "count"},
      {kScopeModule, kRam + 0x30, 0x10, "other.c"},  // tail's code, without its lines
      {kScopeStatic, 0x100200, 0, "data"},
  };
  const std::vector<const ScopeRecord*> scopes = Scopes();
  ASSERT_EQ(scopes.size(), std::size(expected));
  for (size_t i = 0; i < scopes.size(); ++i) {
    // The record is packed: its fields are copied before they are compared.
    const uint16_t kind = scopes[i]->kind;
    const uint32_t location = scopes[i]->location, size = scopes[i]->size;
    const uint32_t type = scopes[i]->type, name = scopes[i]->name;
    EXPECT_EQ(kind, expected[i].kind) << i;
    EXPECT_EQ(location, expected[i].location) << i;
    if (expected[i].kind <= kScopeBlock) {
      EXPECT_EQ(size, expected[i].size) << i;
    } else {
      EXPECT_EQ(Name(name), expected[i].name) << i;
      if (expected[i].typed_int) {
        EXPECT_EQ(type, kBaseInt) << i;
      }
    }
  }
  // The chains of kind-2 records: add and its block, closed by the static function helper;
  // helper's own, closed by the end record before the static count.
  const uint32_t links[] = {scopes[1]->link, scopes[4]->link, scopes[8]->link};
  EXPECT_EQ(links[0], 4u);
  EXPECT_EQ(links[1], 0u);
  EXPECT_EQ(links[2], 9u);
  // add(a, b) counts its two parameters in its function record's last byte.
  uint32_t length = 0;
  const uint8_t* function = TypeRecordBytes(TypeOf("_add"), &length);
  ASSERT_NE(function, nullptr);
  ASSERT_EQ(length, 9u);
  EXPECT_EQ(function[0], kTagFunction);
  EXPECT_EQ(function[8], 2);

  // Lines: the function's first line at its start, then each entry whose address differs
  // from the next one's (line 12 shares 0x100008 with line 13).
  struct Line {
    uint32_t line;
    uint32_t address;
  };
  const Line lines[] = {{10, kRam},        {11, kRam + 4},    {13, kRam + 8},
                        {14, kRam + 0x10}, {20, kRam + 0x20}, {21, kRam + 0x24}};
  for (const Line& l : lines) {
    uint32_t address = 0;
    EXPECT_EQ(FindLineAddress("LINES.C", l.line, &address), static_cast<int32_t>(l.line));
    EXPECT_EQ(address, l.address) << l.line;
  }
  uint32_t address = 0;
  EXPECT_EQ(FindLineAddress("LINES.C", 12, &address), 13) << "line 12 has no record";
  // The entry of line 26 at helper's start gives way to the function's first line there.
  EXPECT_EQ(FindLineAddress("LINES.C", 26, &address), kNoLine) << "line 26 has no record";
  uint32_t at_start = 0;
  ASSERT_NE(AddressToSourceLine(kRam + 0x20, &at_start), nullptr);
  EXPECT_EQ(at_start, 20u);
  EXPECT_EQ(FindLineAddress("OTHER.C", 1, &address), -1) << "tail has no lines";
  EXPECT_TRUE(LoadEntry.source_mode);
  EXPECT_TRUE(LoadEntry.found);
  EXPECT_EQ(LoadEntry.address, kRam);
  EXPECT_EQ(CodeRangeStart, kRam);
  EXPECT_EQ(CodeRangeSize, 0x30u);
}

TEST_F(CoffReaderTest, TheLinesAgreeWithObjdump) {
  // objdump lists each function's line entries as "   n : address" below its symbol.
  const std::string reference = Reference("lines");
  std::istringstream text(reference);
  std::string line;
  std::vector<std::pair<uint32_t, uint32_t>> entries;  // relative line, address
  while (std::getline(text, line)) {
    std::istringstream f(line);
    uint32_t n;
    std::string colon, address;
    if (line.rfind("   ", 0) == 0 && (f >> n >> colon >> address) && colon == ":")
      entries.push_back({n, static_cast<uint32_t>(std::stoul(address, nullptr, 16))});
  }
  ASSERT_EQ(entries.size(), 6u);
  ASSERT_EQ(LoadCoff(Fixture("lines")), kLoadSuccess);
  // add's first line is 10, helper's 20 (their .bf entries): line = first - 1 + n.
  for (const auto& [n, address] : entries) {
    const uint32_t first = address < kRam + 0x20 ? 10 : 20;
    uint32_t line_number = 0;
    const char* file = AddressToSourceLine(address, &line_number);
    if (address == kRam + 8 && n == 3) continue;  // the earlier of two entries at one address
    if (address == kRam + 0x20 && n == 7) continue;  // at helper's start its first line stands
    ASSERT_NE(file, nullptr) << std::hex << address;
    EXPECT_EQ(line_number, first - 1 + n) << std::hex << address;
  }
}

TEST_F(CoffReaderTest, AnElfFileIsHandedToTheElfReader) {
  const std::vector<uint8_t> elf = loadtest::ReadSourceFile(loadtest::ProgramPath("calls_O0"));
  ASSERT_EQ(elf[0], 0x7F);
  Files().reads.clear();
  ASSERT_EQ(LoadCoff(elf), kLoadSuccess);
  EXPECT_EQ(ObjectFormatKind, kObjectFormatElf);
  EXPECT_NE(FindSymbolByName("_level1", kFindExact), 0u);
  EXPECT_EQ(std::count(Files().reads.begin(), Files().reads.end(), "prog.cof"), 1)
      << "the ELF reader opened the file again";
}

// Damaged copies of sound programs: every one is a bad format, the file is closed, and a
// fault in the headers or the section table writes nothing to the target.
TEST_F(CoffReaderTest, DamagedFilesAreABadFormat) {
  struct Case {
    const char* what;
    const char* program;
    std::function<void(std::vector<uint8_t>&)> damage;
    bool nothing_written;
  };
  auto symbol_at = [](const std::vector<uint8_t>& f, uint32_t index) {
    return Get32(f, 8) + index * kSymbolBytes;
  };
  const Case cases[] = {
      {"cut inside the file header", "symbols", [](auto& f) { f.resize(12); }, true},
      {"256 sections", "symbols", [](auto& f) { Put16(f, 2, 256); }, true},
      {"optional header of 27 bytes", "symbols", [](auto& f) { Put16(f, 16, 27); }, true},
      {"optional header of 4096 bytes", "symbols", [](auto& f) { Put16(f, 16, 4096); }, true},
      {"section table past the end", "symbols", [](auto& f) { Put16(f, 2, 200); }, true},
      {"raw data outside the file", "symbols",
       [](auto& f) { Put32(f, 48 + 40 + 20, static_cast<uint32_t>(f.size()) - 4); }, true},
      {"raw data size past the end", "symbols",
       [](auto& f) { Put32(f, 48 + 40 * 1 + 16, 0xFFFFFF00); }, true},
      {"line entries outside the file", "lines",
       [](auto& f) { Put32(f, 48 + 28, static_cast<uint32_t>(f.size())); }, true},
      {"symbol table outside the file", "symbols",
       [](auto& f) { Put32(f, 8, static_cast<uint32_t>(f.size()) + 18); }, true},
      {"symbol count past the end", "symbols", [](auto& f) { Put32(f, 12, 0x10000000); }, true},
      {"auxiliary entries past the table", "structs",
       [&](auto& f) { f[symbol_at(f, Get32(f, 12) - 2) + 17] = 3; }, false},
      {"name outside the string table", "symbols",
       [&](auto& f) {
         // _a_rather_long_global_name has its name in the string table: entry 9.
         EXPECT_EQ(Get32(f, symbol_at(f, 9)), 0u) << "the set-up";
         Put32(f, symbol_at(f, 9) + 4, 0x7FFFFFF0);
       },
       false},
      {"tag index outside the table", "structs",
       [&](auto& f) {
         EXPECT_EQ(std::memcmp(&f[symbol_at(f, 11)], "p", 2), 0) << "the set-up: member p";
         Put32(f, symbol_at(f, 12), 5000);  // its auxiliary entry's tag index
       },
       false},
      {"block end index behind its begin", "lines",  // tail's .bf, entry 30
       [&](auto& f) {
         EXPECT_EQ(std::memcmp(&f[symbol_at(f, 30)], ".bf", 4), 0) << "the set-up";
         Put32(f, symbol_at(f, 31) + 12, 10);
       },
       false},
      {"structure end without a tag", "structs",
       [&](auto& f) {
         EXPECT_EQ(std::memcmp(&f[symbol_at(f, 3)], "point", 6), 0) << "the set-up";
         f[symbol_at(f, 3) + 16] = 0;  // the tag's storage class
       },
       false},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> file = Fixture(c.program);
    ASSERT_EQ(LoadCoff(file), kLoadSuccess) << c.what << ": the sound file";
    ResetSymbolTables();
    ClearTranscript();
    c.damage(file);
    EXPECT_EQ(LoadCoff(file), kLoadBadFormat) << c.what;
    EXPECT_FALSE(ObjectFileIsOpen()) << c.what;
    if (c.nothing_written) {
      EXPECT_TRUE(HostBytes().empty()) << c.what;
    }
    ResetSymbolTables();
  }
}

// ESC at the first percentage: nothing more is read or written, and the load ends without a
// failure (the load command then treats it as cancelled).
TEST_F(CoffReaderTest, ACancelStopsTheReadingAtOnce) {
  int shown = 0;
  static int* counter = nullptr;
  counter = &shown;
  ProgressDisplay.percent = [](int) {
    ++*counter;
    return 1;
  };
  EXPECT_EQ(LoadCoff(Fixture("lines")), kLoadSuccess);
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(DownloadCancelled, 1);
  EXPECT_TRUE(HostBytes().empty()) << "the piece read when ESC came is not written";
  EXPECT_EQ(SymbolCount, 0u);
  EXPECT_FALSE(LoadEntry.found);
  EXPECT_FALSE(ObjectFileIsOpen());
}

// A hand-made file of a header and a symbol table only (no sections, an empty string table).
class SymbolTableFile {
 public:
  SymbolTableFile() : bytes_(20 + 28, 0) { Put16(bytes_, 16, 28); }
  void Add(const char* name, uint8_t storage_class, uint16_t type, uint32_t value, bool aux = false,
           uint16_t aux_size = 0) {
    std::vector<uint8_t> e(kSymbolBytes, 0);
    std::memcpy(e.data(), name, std::min<size_t>(8, std::strlen(name)));
    Put32(e, 8, value);
    Put16(e, 14, type);
    e[16] = storage_class;
    e[17] = aux ? 1 : 0;
    entries_.insert(entries_.end(), e.begin(), e.end());
    if (aux) {
      std::vector<uint8_t> x(kSymbolBytes, 0);
      Put16(x, 6, aux_size);
      entries_.insert(entries_.end(), x.begin(), x.end());
    }
  }
  std::vector<uint8_t> Build() const {
    std::vector<uint8_t> f = bytes_;
    Put32(f, 8, static_cast<uint32_t>(f.size()));
    Put32(f, 12, static_cast<uint32_t>(entries_.size() / kSymbolBytes));
    f.insert(f.end(), entries_.begin(), entries_.end());
    f.insert(f.end(), {4, 0, 0, 0});
    return f;
  }

 private:
  std::vector<uint8_t> bytes_;
  std::vector<uint8_t> entries_;
};

// The tag stack holds 8 open tags; a ninth inside them is a bad format, not a write past it.
TEST_F(CoffReaderTest, TagsNestedDeeperThanTheStackAreABadFormat) {
  for (int tags : {8, 9}) {
    // `tags` nested structure tags, then a member and the end of each, innermost first.
    SymbolTableFile f;
    for (int i = 0; i < tags; ++i) f.Add("s", 10, 8, 0, true, 4);
    for (int i = 0; i < tags; ++i) {
      f.Add("m", 8, 4, 0);
      f.Add(".eos", 102, 0, 4, true, 4);
    }
    EXPECT_EQ(LoadCoff(f.Build()), tags == 8 ? kLoadSuccess : kLoadBadFormat) << tags;
    ResetSymbolTables();
  }
}

// More global symbols than the symbol table takes with P = 4 (2P blocks of 1365): the table's
// result, not a bad format.
TEST_F(CoffReaderTest, AFullSymbolTableEndsTheLoadWithItsResult) {
  for (uint32_t count : {8u * 1365u, 8u * 1365u + 1u}) {
    SymbolTableFile f;
    for (uint32_t i = 0; i < count; ++i) {
      char name[16];
      std::snprintf(name, sizeof name, "_g%05u", i);
      f.Add(name, 2, 4, kRam + 4 * i);
    }
    EXPECT_EQ(LoadCoff(f.Build()), count == 8u * 1365u ? kLoadSuccess : kLoadTableFull) << count;
    EXPECT_FALSE(ObjectFileIsOpen());
    ResetSymbolTables();
  }
}

}  // namespace

namespace {

// L typed into the engine: a COFF program loads like an ELF one, and a damaged one is reported
// with the format's message and leaves the tables empty.
class CoffLoadCommandTest : public runtest::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    CopyText(ProjectDirectory, sizeof ProjectDirectory, directory().c_str());
  }
  void Write(const std::string& name, const std::vector<uint8_t>& bytes) {
    std::ofstream(directory() + "/" + name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<long>(bytes.size()));
  }
};

TEST_F(CoffLoadCommandTest, LLoadsACoffProgramAndReportsADamagedOne) {
  std::vector<uint8_t> file = Fixture("lines");
  Write("lines.cof", file);
  RegisterValues[kRegisterSlotPc] = 0x00123456;
  std::string out = Run("L lines.cof");
  EXPECT_NE(out.find("\rComplete"), std::string::npos) << out;
  EXPECT_EQ(RegisterValues[kRegisterSlotPc], kRam) << "the PC at __start";
  EXPECT_NE(FindSymbolByName("_add", kFindExact), 0u);
  const uint32_t text = Get32(file, 48 + 20);  // .text's raw data
  for (uint32_t i = 0; i < 0x40; ++i)
    ASSERT_EQ(board().memory().Read8(kRam + i), file[text + i]) << i;
  EXPECT_NE(Run("X").find("_add"), std::string::npos);

  Put32(file, 12, 0x10000000);  // a symbol count far past the file's end
  Write("bad.cof", file);
  out = Run("L bad.cof");
  EXPECT_NE(out.find("\n デバッグ情報のフォーマットが不正です\nError   "), std::string::npos) << out;
  EXPECT_EQ(SymbolCount, 0u);
  EXPECT_EQ(ScopeCount, 0u);
}

// The address objdump gives a symbol of the lines program.
uint32_t ReferenceAddress(const std::string& name) {
  for (const ReferenceSymbol& s : Symbols(Reference("lines")))
    if (s.name == name) return s.value;
  return 0;
}

// A static function (helper, of lines.c) is a global symbol like an external one: it is listed
// by X and named from other.c's function tail.
TEST_F(CoffLoadCommandTest, AStaticFunctionIsNamedFromAnotherModule) {
  const uint32_t helper = ReferenceAddress("_helper");
  ASSERT_EQ(helper, kRam + 0x20);
  Write("lines.cof", Fixture("lines"));
  CompilerKind = kToolChainGnu;
  ASSERT_NE(Run("L lines.cof").find("\rComplete"), std::string::npos);
  RegisterValues[kRegisterSlotPc] = ReferenceAddress("_tail");
  ASSERT_EQ(RegisterValues[kRegisterSlotPc], kRam + 0x30);
  EXPECT_NE(Run("X").find("00100020 _helper"), std::string::npos);
  EXPECT_NE(Run("H helper").find("00100020"), std::string::npos);
  const std::string set = Run("BP helper");
  EXPECT_EQ(set.find("誤り"), std::string::npos) << set;
  ASSERT_EQ(BreakpointCount, 1u);
  EXPECT_EQ(BreakpointTable[0].address, helper);
}

// "?" finds the variables the reader recorded: the static count after lines.c's functions (the
// chain closed by the static function helper), the block's frame and register locals t and r
// at an address inside the block, and other.c's static data at tail, which has no lines.
TEST_F(CoffLoadCommandTest, QueryFindsBlockLocalsAndStatics) {
  Write("lines.cof", Fixture("lines"));
  CompilerKind = kToolChainGnu;
  ASSERT_NE(Run("L lines.cof").find("\rComplete"), std::string::npos);
  ASSERT_EQ(RegisterValues[kRegisterSlotPc], kRam);
  auto word = [this](uint32_t address) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = v << 8 | board().memory().Read8(address + static_cast<uint32_t>(i));
    return v;
  };
  char text[64];
  const struct {
    const char* line;
    uint32_t value;
  } cases[] = {
      {"? count", word(ReferenceAddress("_count"))},
      {"? data,100030", word(ReferenceAddress("_data"))},
      {"? r,10000a", RegisterValues[10]},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    std::snprintf(text, sizeof text, "(int ) %d (0x%X)", static_cast<int>(c.value), c.value);
    EXPECT_NE(Run(c.line).find(text), std::string::npos) << Run(c.line);
  }
  // t lives in the frame: found, whatever the frame holds.
  const std::string t = Run("? t,10000a");
  EXPECT_NE(t.find("(int ) "), std::string::npos) << t;
  // Outside the block t is not seen, nor data outside other.c.
  EXPECT_NE(Run("? t,100004").find("Ｃの変数が見つかりません"), std::string::npos);
  EXPECT_NE(Run("? data").find("Ｃの変数が見つかりません"), std::string::npos);
}

}  // namespace
