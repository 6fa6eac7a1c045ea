// Builders of DWARF 2 sections for the reader tests.
#include "tests/symbols/dwarf/dwarf_builder.h"

#include "engine/settings/settings.h"
#include "symbols/readers/reader_helpers.h"
#include "symbols/readers/dwarf2_reader.h"
#include "symbols/readers/elf_reader.h"
#include "symbols/readers/dwarf_entry.h"
#include "symbols/readers/dwarf_types.h"
#include "symbols/readers/line_table.h"
#include "symbols/storage/scopes.h"
#include "symbols/storage/symbol_database.h"
#include "symbols/storage/symbol_table.h"
#include "symbols/storage/type_records.h"

namespace dwarftest {

// Keeps only the low eight bits of v. U16 relies on this, because it passes the value shifted but
// not masked.
Bytes& Bytes::U8(uint64_t v) {
  data.push_back(static_cast<uint8_t>(v));
  return *this;
}
// The low byte goes first, so 0x1234 becomes 34 12. U32 builds on the same order, and the two
// calls it makes each drop the bits above their own half.
Bytes& Bytes::U16(uint64_t v) { return U8(v).U8(v >> 8); }
Bytes& Bytes::U32(uint64_t v) { return U16(v).U16(v >> 16); }
// Writes seven bits per byte, lowest group first, with the top bit set while more bytes follow:
// 300 becomes AC 02. The loop tests at its end so that zero still writes its one 00 byte.
Bytes& Bytes::Uleb(uint64_t v) {
  do {
    uint8_t byte = v & 0x7F;
    v >>= 7;
    if (v) byte |= 0x80;
    data.push_back(byte);
  } while (v);
  return *this;
}
// The signed form may stop only when the rest of v is pure sign and bit 6 of the last byte agrees
// with that sign, since a reader extends the sign from that bit. So 64 needs two bytes, C0 00,
// because a lone 40 would read back as -64, while -2 fits in the single byte 7E. The right shift
// has to keep the sign of v.
Bytes& Bytes::Sleb(int64_t v) {
  for (;;) {
    uint8_t byte = v & 0x7F;
    v >>= 7;
    const bool done = (v == 0 && !(byte & 0x40)) || (v == -1 && (byte & 0x40));
    if (!done) byte |= 0x80;
    data.push_back(byte);
    if (done) return *this;
  }
}
// The closing zero is the only mark of a string's end, so a zero inside the text would cut it
// short for a reader. Empty text writes just the terminator.
Bytes& Bytes::Str(std::string_view text) {
  data.insert(data.end(), text.begin(), text.end());
  data.push_back(0);
  return *this;
}
Bytes& Bytes::Raw(const std::vector<uint8_t>& bytes) {
  data.insert(data.end(), bytes.begin(), bytes.end());
  return *this;
}
// Overwrites four bytes that must already be there, as indexing does not grow the vector. The
// length stays the same, so entry offsets handed out before remain valid.
void Bytes::PatchU32(size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) data[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

Bytes OpAddr(uint32_t address) { return Bytes().U8(kOpAddr).U32(address); }
Bytes OpFbreg(int32_t offset) { return Bytes().U8(kOpFbreg).Sleb(offset); }
// The register number is part of the opcode itself. DWARF has 32 such opcodes, so a number above
// 31 would turn into a different operation. The same limit holds for OpBreg.
Bytes OpReg(uint8_t reg) { return Bytes().U8(kOpReg0 + reg); }
Bytes OpBreg(uint8_t reg, int32_t offset) { return Bytes().U8(kOpBreg0 + reg).Sleb(offset); }
Bytes OpPlusUconst(uint32_t n) { return Bytes().U8(kOpPlusUconst).Uleb(n); }

// The order of specs is a contract: an entry's values carry no tags of their own, so the
// UnitBuilder method that uses this code has to write them in exactly this order and form. The
// pair of zeros closes the attribute list.
AbbrevTable& AbbrevTable::Add(uint32_t code, uint32_t tag, bool children,
                              const std::vector<AttributeSpec>& specs) {
  bytes.Uleb(code).Uleb(tag).U8(children ? 1 : 0);
  for (const AttributeSpec& s : specs) bytes.Uleb(s.attribute).Uleb(s.form);
  bytes.U8(0).U8(0);
  return *this;
}

// A zero where the next abbreviation code would stand ends the set.
AbbrevTable& AbbrevTable::EndSet() {
  bytes.U8(0);
  return *this;
}

namespace {
constexpr uint32_t kAtDeclaration = 0x3C;
}  // namespace

// These layouts and the UnitBuilder methods below must be changed together; a field added, dropped
// or reordered on one side alone shifts every later byte of the unit. Passing false for end leaves
// out the closing zero code.
AbbrevTable CommonAbbreviations(bool end) {
  AbbrevTable t;
  const AttributeSpec name = {kAtName, kFormString};
  const AttributeSpec type = {kAtType, kFormRef4};
  const AttributeSpec low = {kAtLowPc, kFormAddr};
  const AttributeSpec high = {kAtHighPc, kFormAddr};
  const AttributeSpec size1 = {kAtByteSize, kFormData1};
  const AttributeSpec usize = {kAtByteSize, kFormUdata};
  const AttributeSpec external = {kAtExternal, kFormFlag};
  const AttributeSpec declaration = {kAtDeclaration, kFormFlag};
  // A block1 value is one length byte followed by the location expression, so the expression can
  // be at most 255 bytes long.
  const AttributeSpec location = {kAtLocation, kFormBlock1};
  const AttributeSpec member_location = {kAtDataMemberLocation, kFormBlock1};
  t.Add(kCuCode, kTagCompileUnit, true,
        {name, {kAtCompDir, kFormString}, low, high, {kAtStmtList, kFormData4}});
  t.Add(kCuNoPcCode, kTagCompileUnit, true, {name, {kAtStmtList, kFormData4}});
  t.Add(kBaseCode, kTagBaseType, false, {name, size1, {kAtEncoding, kFormData1}});
  t.Add(kPointerCode, kTagPointerType, false, {size1, type});
  t.Add(kVoidPointerCode, kTagPointerType, false, {size1});
  t.Add(kTypedefCode, kTagTypedef, false, {name, type});
  t.Add(kConstCode, kTagConstType, false, {type});
  t.Add(kStructCode, kTagStructureType, true, {name, usize});
  // Without a name attribute at all, which is not the same as having an empty name.
  t.Add(kAnonStructCode, kTagStructureType, true, {usize});
  t.Add(kUnionCode, kTagUnionType, true, {name, usize});
  t.Add(kDeclStructCode, kTagStructureType, false, {name, declaration});
  t.Add(kMemberCode, kTagMember, false, {name, type, member_location});
  t.Add(kAnonMemberCode, kTagMember, false, {type, member_location});
  t.Add(kBitMemberCode, kTagMember, false,
        {name, type, size1, {kAtBitSize, kFormData1}, {kAtBitOffset, kFormData1}, member_location});
  t.Add(kArrayCode, kTagArrayType, true, {type});
  t.Add(kSubrangeCode, kTagSubrangeType, false, {{kAtUpperBound, kFormUdata}});
  t.Add(kCountCode, kTagSubrangeType, false, {{kAtCount, kFormUdata}});
  t.Add(kEnumCode, kTagEnumerationType, true, {name, size1});
  t.Add(kEnumeratorCode, kTagEnumerator, false, {name, {kAtConstValue, kFormSdata}});
  t.Add(kFunctionCode, kTagSubprogram, true, {name, type, external, low, high});
  // Leaves the external attribute out rather than writing it as zero.
  t.Add(kStaticFunctionCode, kTagSubprogram, true, {name, type, low, high});
  t.Add(kDeclFunctionCode, kTagSubprogram, true, {name, type, declaration});
  t.Add(kParamCode, kTagFormalParameter, false, {name, type, location});
  t.Add(kVariableCode, kTagVariable, false, {name, type, external, location});
  t.Add(kStaticCode, kTagVariable, false, {name, type, location});
  t.Add(kDeclVariableCode, kTagVariable, false, {name, type, external, declaration});
  // Carries neither name nor type; a reader has to fetch both from the declaration that the
  // reference points to.
  t.Add(kDefinitionCode, kTagVariable, false, {{kAtSpecification, kFormRef4}, location});
  // The location here is a four-byte number, an offset into the location list section, where the
  // other variables hold an expression block.
  t.Add(kLoclistCode, kTagVariable, false, {name, type, {kAtLocation, kFormData4}});
  t.Add(kBlockCode, kTagLexicalBlock, true, {low, high});
  t.Add(kSubroutineTypeCode, kTagSubroutineType, false, {type});
  t.Add(kLabelCode, kTagLabel, false, {name});
  t.Add(kUnknownTagCode, 0x12, false, {name});
  // Declared with children, so an entry with this code opens a child list that needs its own
  // End().
  t.Add(kVendorTagCode, 0x4109, true, {name});
  if (end) t.EndSet();
  return t;
}

// The offset is taken before the code is written, so it points at the first byte of the entry.
// That is the value other entries pass as their type or declaration reference.
uint32_t UnitBuilder::Entry(uint32_t code) {
  const uint32_t at = Here();
  body.Uleb(code);
  return at;
}

// Writes the null entry that closes the innermost open child list. Each entry whose abbreviation
// was added with children set to true needs one, the compile unit included.
UnitBuilder& UnitBuilder::End() {
  body.U8(0);
  return *this;
}

uint32_t UnitBuilder::Cu(const std::string& name, uint32_t low, uint32_t high, uint32_t line_offset,
                         const std::string& comp_dir) {
  const uint32_t at = Entry(kCuCode);
  body.Str(name).Str(comp_dir).U32(low).U32(high).U32(line_offset);
  return at;
}
uint32_t UnitBuilder::Base(const std::string& name, uint8_t size, uint8_t encoding) {
  const uint32_t at = Entry(kBaseCode);
  body.Str(name).U8(size).U8(encoding);
  return at;
}
// A target of 0 selects the abbreviation without a type, which is how DWARF describes void*. No
// real entry can have offset 0, because the unit header lies there.
uint32_t UnitBuilder::Pointer(uint32_t target) {
  const uint32_t at = Entry(target ? kPointerCode : kVoidPointerCode);
  body.U8(4);
  if (target) body.U32(target);
  return at;
}
uint32_t UnitBuilder::Typedef(const std::string& name, uint32_t target) {
  const uint32_t at = Entry(kTypedefCode);
  body.Str(name).U32(target);
  return at;
}
uint32_t UnitBuilder::Const(uint32_t target) {
  const uint32_t at = Entry(kConstCode);
  body.U32(target);
  return at;
}
// Opens a child list: the members come next, then End(). AnonStruct, Union, Array, Enum, the
// functions and Block work the same way.
uint32_t UnitBuilder::Struct(const std::string& name, uint32_t size) {
  const uint32_t at = Entry(kStructCode);
  body.Str(name).Uleb(size);
  return at;
}
uint32_t UnitBuilder::AnonStruct(uint32_t size) {
  const uint32_t at = Entry(kAnonStructCode);
  body.Uleb(size);
  return at;
}
uint32_t UnitBuilder::Union(const std::string& name, uint32_t size) {
  const uint32_t at = Entry(kUnionCode);
  body.Str(name).Uleb(size);
  return at;
}
// The 1 is the declaration flag. This abbreviation has no children, so no End() follows.
uint32_t UnitBuilder::DeclStruct(const std::string& name) {
  const uint32_t at = Entry(kDeclStructCode);
  body.Str(name).U8(1);
  return at;
}
// The location is built first because its length byte precedes it and depends on the offset.
// Offset 200 takes two ULEB bytes, giving a length of 3: the opcode, C8 and 01.
uint32_t UnitBuilder::Member(const std::string& name, uint32_t type, uint32_t offset) {
  const uint32_t at = Entry(kMemberCode);
  const Bytes location = OpPlusUconst(offset);
  body.Str(name).U32(type).U8(location.size()).Append(location);
  return at;
}
uint32_t UnitBuilder::AnonMember(uint32_t type, uint32_t offset) {
  const uint32_t at = Entry(kAnonMemberCode);
  const Bytes location = OpPlusUconst(offset);
  body.U32(type).U8(location.size()).Append(location);
  return at;
}
// In DWARF 2 bit_offset counts from the most significant bit of the storage unit. Three bits at
// bit_offset 5 in a 4-byte unit therefore have their lowest bit at 32 - 5 - 3 = 24.
uint32_t UnitBuilder::BitMember(const std::string& name, uint32_t type, uint8_t byte_size,
                                uint8_t bits, uint8_t bit_offset, uint32_t offset) {
  const uint32_t at = Entry(kBitMemberCode);
  const Bytes location = OpPlusUconst(offset);
  body.Str(name).U32(type).U8(byte_size).U8(bits).U8(bit_offset);
  body.U8(location.size()).Append(location);
  return at;
}
uint32_t UnitBuilder::Array(uint32_t element) {
  const uint32_t at = Entry(kArrayCode);
  body.U32(element);
  return at;
}
// The upper bound is the last valid index, so an array of ten elements passes 9 here but 10 to
// Count.
uint32_t UnitBuilder::Subrange(uint32_t upper_bound) {
  const uint32_t at = Entry(kSubrangeCode);
  body.Uleb(upper_bound);
  return at;
}
uint32_t UnitBuilder::Count(uint32_t count) {
  const uint32_t at = Entry(kCountCode);
  body.Uleb(count);
  return at;
}
uint32_t UnitBuilder::Enum(const std::string& name, uint8_t size) {
  const uint32_t at = Entry(kEnumCode);
  body.Str(name).U8(size);
  return at;
}
uint32_t UnitBuilder::Enumerator(const std::string& name, int64_t value) {
  const uint32_t at = Entry(kEnumeratorCode);
  body.Str(name).Sleb(value);
  return at;
}
// The 1 is the external flag, which StaticFunction omits. The type is written in each case, so it
// must be the offset of a real entry.
uint32_t UnitBuilder::Function(const std::string& name, uint32_t type, uint32_t low,
                               uint32_t high) {
  const uint32_t at = Entry(kFunctionCode);
  body.Str(name).U32(type).U8(1).U32(low).U32(high);
  return at;
}
uint32_t UnitBuilder::StaticFunction(const std::string& name, uint32_t type, uint32_t low,
                                     uint32_t high) {
  const uint32_t at = Entry(kStaticFunctionCode);
  body.Str(name).U32(type).U32(low).U32(high);
  return at;
}
uint32_t UnitBuilder::Param(const std::string& name, uint32_t type, const Bytes& location) {
  const uint32_t at = Entry(kParamCode);
  body.Str(name).U32(type).U8(location.size()).Append(location);
  return at;
}
uint32_t UnitBuilder::Global(const std::string& name, uint32_t type, uint32_t address) {
  const uint32_t at = Entry(kVariableCode);
  const Bytes location = OpAddr(address);
  body.Str(name).U32(type).U8(1).U8(location.size()).Append(location);
  return at;
}
uint32_t UnitBuilder::Static(const std::string& name, uint32_t type, const Bytes& location) {
  const uint32_t at = Entry(kStaticCode);
  body.Str(name).U32(type).U8(location.size()).Append(location);
  return at;
}
// The two flag bytes are external and declaration, in that order. There is no location; Definition
// supplies it later.
uint32_t UnitBuilder::DeclVariable(const std::string& name, uint32_t type) {
  const uint32_t at = Entry(kDeclVariableCode);
  body.Str(name).U32(type).U8(1).U8(1);
  return at;
}
// The declaration must be an offset from this same unit, since the reference form counts from the
// start of the unit.
uint32_t UnitBuilder::Definition(uint32_t declaration, uint32_t address) {
  const uint32_t at = Entry(kDefinitionCode);
  const Bytes location = OpAddr(address);
  body.U32(declaration).U8(location.size()).Append(location);
  return at;
}
uint32_t UnitBuilder::Block(uint32_t low, uint32_t high) {
  const uint32_t at = Entry(kBlockCode);
  body.U32(low).U32(high);
  return at;
}

Bytes UnitBuilder::Finish() const {
  Bytes unit;
  // The length field does not count its own four bytes. The header is 4 + 2 + 4 + 1 = 11 bytes, so
  // a body of 20 bytes gives a length of 27. No End() is added here, so the caller must have
  // closed the compile unit.
  unit.U32(kHeaderBytes - 4 + body.size()).U16(2).U32(abbrev_offset_).U8(4);
  return unit.Append(body);
}

namespace {
DwarfSection SectionOf(const std::vector<uint8_t>& bytes, uint32_t file_offset) {
  DwarfSection s;
  s.bytes = bytes;
  s.file_offset = file_offset;
  return s;
}
}  // namespace

DwarfSections DwarfImage::Sections() const {
  DwarfSections s;
  s.info = SectionOf(info, info_file_offset);
  // The fixed file offsets only tell the sections apart; the bytes are not laid out at those
  // positions. A test can choose the offset of the info section alone.
  s.abbrev = SectionOf(abbrev, 0x100);
  s.loc = SectionOf(loc, 0x200);
  s.str = SectionOf(str, 0x300);
  s.line = SectionOf(line, 0x400);
  s.srcinfo = SectionOf(srcinfo, 0x500);
  s.sfnames = SectionOf(sfnames, 0x600);
  s.lines = SectionOf(lines, 0x700);
  return s;
}

namespace {

// The type map keys entries by their offset in their unit only for ELF files with DWARF 2
// sections, as the section scan finds them.
void ReadAsElfWithDwarf2() {
  ObjectFormatKind = kObjectFormatElf;
  ElfSections.dwarf_flags = kDwarf2Sections;
}

}  // namespace

void DwarfReaderTest::SetUp() {
  ResetEngineSettings();
  InitSymbolTables(4);
  ResetFrameScopeServices();
  ResetElfReader();
  // Set after the resets, so that nothing they do to the format globals can undo it.
  ReadAsElfWithDwarf2();
}

void DwarfReaderTest::TearDown() {
  ResetElfReader();
  ResetSymbolTables();
  // These globals outlive the fixture, so the format goes back to COFF for tests that run later in
  // the same process.
  ObjectFormatKind = kObjectFormatCoff;
  ResetEngineSettings();
}

int DwarfReaderTest::ReadInfo(const DwarfImage& image, const DwarfReadOptions& options) {
  const DwarfSections sections = image.Sections();
  BeginCodeRange();
  const int result = ReadDwarf2Info(sections, options);
  EndCodeRange();
  // Sorting and closing the code range happen whatever the result was, so a test can also look up
  // the symbols left by a failed read.
  SortSymbolsByAddress();
  return result;
}

int DwarfReaderTest::ReadLines(const DwarfImage& image, const DwarfReadOptions& options) {
  const DwarfSections sections = image.Sections();
  const int result = ReadLineTable(sections, options);
  SortSymbolsByAddress();
  return result;
}

int DwarfReaderTest::ReadUnit(const UnitBuilder& unit, const DwarfReadOptions& options) {
  return ReadUnit(unit, CommonAbbreviations(), options);
}

// Fills only the info and abbreviation sections. A test that needs others builds its own
// DwarfImage and calls ReadInfo.
int DwarfReaderTest::ReadUnit(const UnitBuilder& unit, const AbbrevTable& abbrev,
                              const DwarfReadOptions& options) {
  DwarfImage image;
  image.info = unit.Finish().data;
  image.abbrev = abbrev.bytes.data;
  return ReadInfo(image, options);
}

// Lets one test read a second image from a clean start. Unlike SetUp it neither calls
// InitSymbolTables nor resets the frame scope services.
void DwarfReaderTest::Fresh() {
  ResetElfReader();
  ResetSymbolTables();
  ResetEngineSettings();
  ReadAsElfWithDwarf2();
}

// Returns kNoType both for an unknown name and for a symbol without a type, so that result alone
// does not show that the symbol is missing.
TypeIndex DwarfReaderTest::SymbolType(const char* name) {
  const uint32_t found = FindSymbolByName(name, kFindDefault);
  if (!found) return kNoType;
  // The search returns the index plus one, keeping 0 free for "not found".
  const uint32_t type = SymbolByIndex(found - 1)->type;
  return type == kNoType ? kNoType : ResolveTypeIndex(type);
}

// The same four values go into the header and into the arithmetic of Step, which keeps the opcodes
// consistent with what a reader decodes.
LineProgramBuilder::LineProgramBuilder(uint8_t base, int8_t lbase, uint8_t range,
                                       uint8_t min_length)
    : opcode_base(base),
      line_base(lbase),
      line_range(range),
      minimum_instruction_length(min_length) {}

// Files are numbered from 1 in the order they are added; SetFile takes these numbers.
LineProgramBuilder& LineProgramBuilder::File(const std::string& name) {
  files_.push_back(name);
  return *this;
}
LineProgramBuilder& LineProgramBuilder::Directory(const std::string& name) {
  directories_.push_back(name);
  return *this;
}
// The length counts the sub-opcode as well as the body, hence the + 1. SetAddress, for example,
// gives 00 05 02 and then four address bytes.
LineProgramBuilder& LineProgramBuilder::Extended(uint8_t sub, const std::vector<uint8_t>& body) {
  program_.U8(0).Uleb(body.size() + 1).U8(sub).Raw(body);
  return *this;
}
LineProgramBuilder& LineProgramBuilder::SetAddress(uint32_t address) {
  return Extended(2, Bytes().U32(address).data);
}
LineProgramBuilder& LineProgramBuilder::EndSequence() { return Extended(1, {}); }
// The three zeros are the directory index, modification time and file length.
LineProgramBuilder& LineProgramBuilder::DefineFile(const std::string& name) {
  return Extended(3, Bytes().Str(name).Uleb(0).Uleb(0).Uleb(0).data);
}
LineProgramBuilder& LineProgramBuilder::Copy() {
  program_.U8(1);
  return *this;
}
// Here n counts units of minimum_instruction_length, not bytes: with a minimum of 2, AdvancePc(3)
// moves the address by 6.
LineProgramBuilder& LineProgramBuilder::AdvancePc(uint32_t n) {
  program_.U8(2).Uleb(n);
  return *this;
}
LineProgramBuilder& LineProgramBuilder::AdvanceLine(int32_t n) {
  program_.U8(3).Sleb(n);
  return *this;
}
LineProgramBuilder& LineProgramBuilder::SetFile(uint32_t n) {
  program_.U8(4).Uleb(n);
  return *this;
}
// Moves the address as far as special opcode 255 would, but adds no row and leaves the line alone.
LineProgramBuilder& LineProgramBuilder::ConstAddPc() {
  program_.U8(8);
  return *this;
}
// The operand is a plain two-byte number of bytes, neither ULEB coded nor scaled by the minimum
// instruction length.
LineProgramBuilder& LineProgramBuilder::FixedAdvancePc(uint16_t n) {
  program_.U8(9).U16(n);
  return *this;
}
LineProgramBuilder& LineProgramBuilder::Special(uint8_t opcode) {
  program_.U8(opcode);
  return *this;
}
// Both arguments are advances from the current row, not absolute values. With line_base -3,
// line_range 12, opcode_base 10 and a minimum length of 2, a step of 4 bytes and 1 line gives 1 +
// 3 + 12 * 2 = 28, so opcode 38. The address step should be a multiple of the minimum length, as
// the division drops any remainder.
LineProgramBuilder& LineProgramBuilder::Step(uint32_t address, int32_t line) {
  const int adjusted = static_cast<int>(line - line_base) +
                       static_cast<int>(line_range * (address / minimum_instruction_length));
  // These checks record a failure but do not stop the function, so a step out of range still
  // writes an opcode, cut to eight bits.
  EXPECT_GE(line - line_base, 0);
  EXPECT_LT(line - line_base, line_range);
  EXPECT_LE(adjusted + opcode_base, 255);
  return Special(static_cast<uint8_t>(adjusted + opcode_base));
}
LineProgramBuilder& LineProgramBuilder::Op(uint8_t opcode) {
  program_.U8(opcode);
  return *this;
}
LineProgramBuilder& LineProgramBuilder::Raw(const Bytes& bytes) {
  program_.Append(bytes);
  return *this;
}

Bytes LineProgramBuilder::Finish() const {
  Bytes header;
  // The 1 is the default is_stmt flag. A negative line_base is stored as two's complement, so -3
  // becomes FD.
  header.U8(minimum_instruction_length).U8(1).U8(static_cast<uint8_t>(line_base));
  header.U8(line_range).U8(opcode_base);
  // The standard operand counts: 0 1 1 1 1 0 0 0 1, then 0 1 and one more 1 for each extra one.
  const uint8_t standard[] = {0, 1, 1, 1, 1, 0, 0, 0, 1, 0, 0, 1};
  // Writes opcode_base - 1 counts, as opcode 0 has none. A reader uses that number to find where
  // the directory list begins, so an opcode_base of 10 must give exactly nine bytes.
  for (int op = 1; op < opcode_base; ++op) header.U8(op <= 12 ? standard[op - 1] : 1);
  for (const std::string& d : directories_) header.Str(d);
  header.U8(0);
  // Each file gets directory index 0, so the names added with Directory are listed but no file
  // refers to them.
  for (const std::string& f : files_) header.Str(f).Uleb(0).Uleb(0).Uleb(0);
  header.U8(0);
  Bytes unit;
  // The unit length covers the version, the header length field, the header and the program; the
  // header length covers only what follows its own field. A header of 20 bytes and a program of 30
  // give 56 and 20, and the second number leads a reader to the first opcode.
  unit.U32(2 + 4 + header.size() + program_.size()).U16(2).U32(header.size());
  return unit.Append(header).Append(program_);
}

}  // namespace dwarftest
