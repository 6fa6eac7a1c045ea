// The DWARF 1 and ".vdebug" section builders of the reader tests.
#include "tests/symbols/dwarf1/dwarf1_builder.h"

#include "symbols/readers/dwarf1_reader.h"
#include "symbols/readers/vdebug_reader.h"

namespace dwarf1test {

// Appends little-endian values to byte strings and arranges them as debug sections for tests. The
// Bytes methods return *this, so calls chain; the attribute helpers pair a code with an encoded
// value, and the section builders copy these pairs into entries. DebugBuilder writes 0 where a
// length or sibling offset is not known yet and patches it later, so children must be added
// between Open and EndChildren. The offsets that the builders return count from the start of their
// own section and serve as references.
Bytes& Bytes::U8(uint64_t v) {
  data.push_back(static_cast<uint8_t>(v));
  return *this;
}
Bytes& Bytes::U16(uint64_t v) { return U8(v).U8(v >> 8); }
Bytes& Bytes::U32(uint64_t v) { return U16(v).U16(v >> 16); }
Bytes& Bytes::Str(std::string_view text) {
  for (char c : text) U8(static_cast<uint8_t>(c));
  return U8(0);
}
Bytes& Bytes::Raw(const std::vector<uint8_t>& more) {
  data.insert(data.end(), more.begin(), more.end());
  return *this;
}

namespace {
Attr Word(uint16_t code, uint32_t v) { return {code, Bytes().U32(v)}; }
// The length in front is 16 bits wide and does not count itself, so a block must stay below 65536
// bytes.
Attr Block2(uint16_t code, const Bytes& b) { return {code, Bytes().U16(b.size()).Raw(b.data)}; }
Bytes Modifiers(std::initializer_list<uint8_t> modifiers) {
  Bytes b;
  for (uint8_t m : modifiers) b.U8(m);
  return b;
}
}  // namespace

Attr Name(std::string_view name) { return {kD1AtName, Bytes().Str(name)}; }
Attr FundType(uint16_t ft) { return {kD1AtFundType, Bytes().U16(ft)}; }
Attr UserType(uint32_t ref) { return Word(kD1AtUserDefType, ref); }
Attr ModFundType(std::initializer_list<uint8_t> modifiers, uint16_t ft) {
  // The type code is part of the block: two pointer modifiers and a 2-byte code give a length of
  // 4.
  return Block2(kD1AtModFundType, Modifiers(modifiers).U16(ft));
}
Attr ModUserType(std::initializer_list<uint8_t> modifiers, uint32_t ref) {
  return Block2(kD1AtModUdType, Modifiers(modifiers).U32(ref));
}
Attr ByteSize(uint32_t n) { return Word(kD1AtByteSize, n); }
Attr BitOffset(uint16_t n) { return {kD1AtBitOffset, Bytes().U16(n)}; }
Attr BitSize(uint32_t n) { return Word(kD1AtBitSize, n); }
Attr Location(const Bytes& atoms) { return Block2(kD1AtLocation, atoms); }
Attr LowPc(uint32_t a) { return Word(kD1AtLowPc, a); }
Attr HighPc(uint32_t a) { return Word(kD1AtHighPc, a); }
Attr StmtList(uint32_t offset) { return Word(kD1AtStmtList, offset); }
Attr Language(uint32_t language) { return Word(kD1AtLanguage, language); }
Attr CompDir(std::string_view dir) { return {kD1AtCompDir, Bytes().Str(dir)}; }
Attr AbstractOrigin(uint32_t ref) { return Word(kD1AtAbstractOrigin, ref); }
Attr SubscrData(const Bytes& items) { return Block2(kD1AtSubscrData, items); }
Attr ElementList(const Bytes& elements) {
  // Unlike the other blocks, the element list has a 32-bit length.
  return {kD1AtElementList, Bytes().U32(elements.size()).Raw(elements.data)};
}
Attr BodyBegin(uint32_t a) { return Word(kD1AtBodyBegin, a); }
Attr BodyEnd(uint32_t a) { return Word(kD1AtBodyEnd, a); }
Attr Raw(uint16_t code, const Bytes& value) { return {code, value}; }

Bytes AtAddress(uint32_t address) { return Bytes().U8(kD1OpAddr).U32(address); }
Bytes InRegister(uint32_t reg) { return Bytes().U8(kD1OpReg).U32(reg); }
// The offset is stored in two's complement: -8 becomes 0xFFFFFFF8.
Bytes FrameOffset(int32_t offset, uint32_t base) {
  return Bytes()
      .U8(kD1OpBaseReg)
      .U32(base)
      .U8(kD1OpConst)
      .U32(static_cast<uint32_t>(offset))
      .U8(kD1OpAdd);
}
Bytes MemberOffset(uint32_t offset) { return Bytes().U8(kD1OpConst).U32(offset).U8(kD1OpAdd); }
// The high bound is inclusive and the low bound is 0, so a high of 9 describes 10 elements.
Bytes Dimension(uint32_t high, uint16_t index_ft) {
  return Bytes().U8(kD1FmtFtCC).U16(index_ft).U32(0).U32(high);
}
Bytes ElementFund(uint16_t ft) { return Bytes().U8(kD1FmtEt).U16(kD1AtFundType).U16(ft); }
Bytes ElementUser(uint32_t ref) { return Bytes().U8(kD1FmtEt).U16(kD1AtUserDefType).U32(ref); }
Bytes Element(uint32_t value, std::string_view name, uint32_t size) {
  Bytes b;
  // Low byte first; size may be at most 4, the width of value.
  for (uint32_t i = 0; i < size; ++i) b.U8(value >> (8 * i));
  return b.Str(name);
}

uint32_t DebugBuilder::Entry(uint16_t tag, std::initializer_list<Attr> attrs) {
  const uint32_t at = Here();
  bytes.U32(0).U16(tag);
  bytes.U16(kD1AtSibling);
  // Remembers where the sibling value lies, for Leaf or Open to use before the next Entry
  // overwrites it.
  last_sibling_ = Here();
  bytes.U32(0);
  for (const Attr& a : attrs) bytes.U16(a.code).Raw(a.value.data);
  // The length covers the entry's own header and attributes, not its children; without further
  // attributes it is 4 + 2 + 2 + 4 = 12.
  PatchU32(at, Here() - at);
  return at;
}

uint32_t DebugBuilder::Leaf(uint16_t tag, std::initializer_list<Attr> attrs) {
  const uint32_t at = Entry(tag, attrs);
  PatchU32(last_sibling_, Here());
  return at;
}

uint32_t DebugBuilder::Open(uint16_t tag, std::initializer_list<Attr> attrs) {
  const uint32_t at = Entry(tag, attrs);
  // Nested entries reuse last_sibling_, so the position is kept on a stack until the matching
  // EndChildren.
  open_.push_back(last_sibling_);
  return at;
}

void DebugBuilder::EndChildren() {
  bytes.U32(4);  // the null entry: padding of 4 bytes
  // Needs an open entry. Patching after the null entry is written makes the sibling skip it too.
  PatchU32(open_.back(), Here());
  open_.pop_back();
}

void DebugBuilder::Append(const Bytes& more) { bytes.Raw(more.data); }

void DebugBuilder::PatchU32(uint32_t at, uint32_t value) {
  // Overwrites four bytes that must already exist; the section does not grow.
  for (int i = 0; i < 4; ++i) bytes.data[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

std::vector<uint8_t> DebugBuilder::Finish() {
  while (!open_.empty()) EndChildren();
  return bytes.data;
}

uint32_t LineBuilder::Unit(uint32_t base, const std::vector<LineEntry>& entries,
                           bool end_with_zero) {
  const uint32_t at = static_cast<uint32_t>(bytes.size());
  const size_t count = entries.size() + (end_with_zero ? 1 : 0);
  // The length includes the header and the closing entry: three entries and the end give 8 + 4 *
  // 10 = 48.
  bytes.U32(kD1LineHeaderBytes + count * kD1LineEntryBytes).U32(base);
  for (const LineEntry& e : entries) bytes.U32(e.line).U16(e.position).U32(e.address);
  if (end_with_zero) bytes.U32(0).U16(0xFFFF).U32(0);
  return at;
}

uint32_t VdebugBuilder::Record(uint16_t kind, std::initializer_list<VAttr> attrs) {
  Bytes body;
  for (const VAttr& a : attrs) {
    body.U16(a.code);
    const uint32_t size = a.code <= kVdLastAttribute ? kVdAttributeSizes[a.code] : 4;
    // Attributes wider than 4 bytes are filled up with zeros, so a frame attribute with real
    // contents has to go through Frame and RawRecord.
    for (uint32_t i = 0; i < size; ++i) body.U8(i < 4 ? a.value >> (8 * i) : 0);
  }
  return RawRecord(kind, body);
}

uint32_t VdebugBuilder::RawRecord(uint16_t kind, const Bytes& attributes) {
  const uint32_t at = static_cast<uint32_t>(records.size());
  // The stored size counts the record header as well as the attributes.
  records.U16(kind).U16(kVdRecordHeaderBytes + attributes.size()).U16(0).Raw(attributes.data);
  return at;
}

uint32_t VdebugBuilder::Name(std::string_view name) {
  // The strings begin with one zero byte, so the first name gets offset 1 and offset 0 reads as an
  // empty name.
  const uint32_t at = static_cast<uint32_t>(strings.size());
  strings.Str(name);
  return at;
}

Bytes VdebugBuilder::Frame(uint8_t base, int32_t offset) {
  return Bytes().U16(kVdAtFrame).U8(0).U8(base).U32(static_cast<uint32_t>(offset));
}

std::vector<uint8_t> VlineSection(const std::vector<VlineRecord>& records) {
  Bytes b;
  for (const VlineRecord& r : records) b.U32(r.line).U32(r.a).U32(r.b).U32(r.c);
  return b.data;
}

}  // namespace dwarf1test
