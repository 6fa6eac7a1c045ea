// Builders of DWARF 2 debugging sections for the reader tests: byte strings, abbreviation sets,
// compilation units with helpers for the entries a C compiler writes, line programs, and the
// symbol tables set up fresh around each read.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "symbols/readers/dwarf_input.h"
#include "symbols/storage/type_records.h"

namespace dwarftest {

// A little-endian byte string.
class Bytes {
 public:
  Bytes& U8(uint64_t v);
  Bytes& U16(uint64_t v);
  Bytes& U32(uint64_t v);
  Bytes& Uleb(uint64_t v);
  Bytes& Sleb(int64_t v);
  Bytes& Str(std::string_view text);  // with its NUL
  Bytes& Raw(const std::vector<uint8_t>& bytes);
  Bytes& Append(const Bytes& other) { return Raw(other.data); }
  void PatchU32(size_t at, uint32_t v);
  size_t size() const { return data.size(); }
  std::vector<uint8_t> data;
};

// Location expressions.
Bytes OpAddr(uint32_t address);
Bytes OpFbreg(int32_t offset);
Bytes OpReg(uint8_t reg);
Bytes OpBreg(uint8_t reg, int32_t offset);
Bytes OpPlusUconst(uint32_t n);

struct AttributeSpec {
  uint32_t attribute;
  uint32_t form;
};

// ".debug_abbrev": sets of abbreviations, each ended by code 0.
class AbbrevTable {
 public:
  AbbrevTable& Add(uint32_t code, uint32_t tag, bool children,
                   const std::vector<AttributeSpec>& specs);
  AbbrevTable& EndSet();
  uint32_t Offset() const { return static_cast<uint32_t>(bytes.size()); }
  Bytes bytes;
};

// The abbreviation codes of CommonAbbreviations and UnitBuilder's helpers.
enum Code : uint32_t {
  kCuCode = 1,          // compile_unit, children: name, comp_dir, low_pc, high_pc, stmt_list
  kCuNoPcCode,          // compile_unit, children: name, stmt_list
  kBaseCode,            // base_type: name, byte_size, encoding
  kPointerCode,         // pointer_type: byte_size, type
  kVoidPointerCode,     // pointer_type: byte_size
  kTypedefCode,         // typedef: name, type
  kConstCode,           // const_type: type
  kStructCode,          // structure_type, children: name, byte_size (udata)
  kAnonStructCode,      // structure_type, children: byte_size
  kUnionCode,           // union_type, children: name, byte_size
  kDeclStructCode,      // structure_type: name, declaration
  kMemberCode,          // member: name, type, data_member_location (block1)
  kAnonMemberCode,      // member: type, data_member_location
  kBitMemberCode,       // member: name, type, byte_size, bit_size, bit_offset, data_member_location
  kArrayCode,           // array_type, children: type
  kSubrangeCode,        // subrange_type: upper_bound (udata)
  kCountCode,           // subrange_type: count (udata)
  kEnumCode,            // enumeration_type, children: name, byte_size
  kEnumeratorCode,      // enumerator: name, const_value (sdata)
  kFunctionCode,        // subprogram, children: name, type, external, low_pc, high_pc
  kStaticFunctionCode,  // subprogram, children: name, type, low_pc, high_pc
  kDeclFunctionCode,    // subprogram, children: name, type, declaration
  kParamCode,           // formal_parameter: name, type, location (block1)
  kVariableCode,        // variable: name, type, external, location (block1)
  kStaticCode,          // variable: name, type, location (block1)
  kDeclVariableCode,    // variable: name, type, external, declaration
  kDefinitionCode,      // variable: the declaration it completes, location (block1)
  kLoclistCode,         // variable: name, type, location (data4, a location list)
  kBlockCode,           // lexical_block, children: low_pc, high_pc
  kSubroutineTypeCode,  // subroutine_type: type
  kLabelCode,           // label: name
  kUnknownTagCode,      // string_type (a tag the reader passes over): name
  kVendorTagCode,       // a LEB128 vendor tag, children: name
};
// One set with every code of the list above; with `end` false the set stays open for codes of
// kFirstExtraCode and up.
AbbrevTable CommonAbbreviations(bool end = true);
inline constexpr uint32_t kFirstExtraCode = 100;

// One compilation unit of ".debug_info". Offsets are from the unit's start, as references give
// them.
class UnitBuilder {
 public:
  explicit UnitBuilder(uint32_t abbrev_offset = 0) : abbrev_offset_(abbrev_offset) {}
  uint32_t Here() const { return kHeaderBytes + static_cast<uint32_t>(body.size()); }
  // The start of an entry: its code; its values follow in `body`.
  uint32_t Entry(uint32_t code);
  UnitBuilder& End();  // the end of a list of children

  uint32_t Cu(const std::string& name, uint32_t low, uint32_t high, uint32_t line_offset = 0,
              const std::string& comp_dir = "src");
  uint32_t Base(const std::string& name, uint8_t size, uint8_t encoding);
  uint32_t Pointer(uint32_t target);  // 0: no DW_AT_type
  uint32_t Typedef(const std::string& name, uint32_t target);
  uint32_t Const(uint32_t target);
  uint32_t Struct(const std::string& name, uint32_t size);  // children follow, End() ends them
  uint32_t AnonStruct(uint32_t size);
  uint32_t Union(const std::string& name, uint32_t size);
  uint32_t DeclStruct(const std::string& name);
  uint32_t Member(const std::string& name, uint32_t type, uint32_t offset);
  uint32_t AnonMember(uint32_t type, uint32_t offset);
  uint32_t BitMember(const std::string& name, uint32_t type, uint8_t byte_size, uint8_t bits,
                     uint8_t bit_offset, uint32_t offset);
  uint32_t Array(uint32_t element);  // subranges follow, End() ends them
  uint32_t Subrange(uint32_t upper_bound);
  uint32_t Count(uint32_t count);
  uint32_t Enum(const std::string& name, uint8_t size);
  uint32_t Enumerator(const std::string& name, int64_t value);
  uint32_t Function(const std::string& name, uint32_t type, uint32_t low, uint32_t high);
  uint32_t StaticFunction(const std::string& name, uint32_t type, uint32_t low, uint32_t high);
  uint32_t Param(const std::string& name, uint32_t type, const Bytes& location);
  uint32_t Global(const std::string& name, uint32_t type, uint32_t address);
  uint32_t Static(const std::string& name, uint32_t type, const Bytes& location);
  uint32_t DeclVariable(const std::string& name, uint32_t type);
  uint32_t Definition(uint32_t declaration, uint32_t address);
  uint32_t Block(uint32_t low, uint32_t high);

  // The unit with its header: length, version 2, abbreviation offset, address size 4.
  Bytes Finish() const;

  Bytes body;
  static constexpr uint32_t kHeaderBytes = 11;

 private:
  uint32_t abbrev_offset_;
};

// The sections of one read, kept alive while the readers look at them.
struct DwarfImage {
  std::vector<uint8_t> info, abbrev, loc, str, line, srcinfo, sfnames, lines;
  uint32_t info_file_offset = 0x1000;
  DwarfSections Sections() const;
};

// Every table empty (P = 4), the settings at their start, ELF type records, the readers reset.
class DwarfReaderTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Reads the image with the DWARF 2 reader inside a code range, then sorts (finishing modules).
  int ReadInfo(const DwarfImage& image, const DwarfReadOptions& options = {});
  int ReadLines(const DwarfImage& image, const DwarfReadOptions& options = {});
  // The usual image: one unit and the common abbreviations.
  int ReadUnit(const UnitBuilder& unit, const DwarfReadOptions& options = {});
  int ReadUnit(const UnitBuilder& unit, const AbbrevTable& abbrev,
               const DwarfReadOptions& options = {});
  // Empties every table again (for cases read one after the other in one test).
  void Fresh();
  // The TypeIndex of a global symbol, through its aliases (kNoType when it has none).
  TypeIndex SymbolType(const char* name);
};

// A line program of ".debug_line" (version 2).
class LineProgramBuilder {
 public:
  LineProgramBuilder(uint8_t opcode_base = 13, int8_t line_base = -10, uint8_t line_range = 242,
                     uint8_t minimum_instruction_length = 1);
  LineProgramBuilder& File(const std::string& name);
  LineProgramBuilder& Directory(const std::string& name);
  // Opcodes.
  LineProgramBuilder& SetAddress(uint32_t address);
  LineProgramBuilder& EndSequence();
  LineProgramBuilder& DefineFile(const std::string& name);
  LineProgramBuilder& Extended(uint8_t sub, const std::vector<uint8_t>& body);
  LineProgramBuilder& Copy();
  LineProgramBuilder& AdvancePc(uint32_t n);
  LineProgramBuilder& AdvanceLine(int32_t n);
  LineProgramBuilder& SetFile(uint32_t n);
  LineProgramBuilder& ConstAddPc();
  LineProgramBuilder& FixedAdvancePc(uint16_t n);
  LineProgramBuilder& Special(uint8_t opcode);
  // The special opcode that advances the address by `address` and the line by `line`.
  LineProgramBuilder& Step(uint32_t address, int32_t line);
  LineProgramBuilder& Op(uint8_t opcode);  // a bare opcode byte (with Raw operands after it)
  LineProgramBuilder& Raw(const Bytes& bytes);
  // The unit: header and program.
  Bytes Finish() const;

  uint8_t opcode_base;
  int8_t line_base;
  uint8_t line_range;
  uint8_t minimum_instruction_length;

 private:
  std::vector<std::string> directories_;
  std::vector<std::string> files_;
  Bytes program_;
};

}  // namespace dwarftest
