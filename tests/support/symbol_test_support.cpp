// Test support of the symbol tables.
#include "tests/support/symbol_test_support.h"

#include "engine/console_output.h"
#include "engine/settings/settings.h"
#include "symbols/storage/scopes.h"
#include "symbols/storage/symbol_database.h"

namespace symtest {

namespace {
// Resets the symbol tables around a test, captures console bytes, and builds type records as byte
// vectors. The builders write through a TypeRecordWriter over a local array, and Written checks
// for overflow and copies out the used part before that array goes. Store and StoreAt then enter
// such bytes in the tables. Console capture runs through a plain function, so its text lives in
// one buffer shared by the ConsoleCapture objects.
std::string g_captured;
void Collect(uint8_t c) { g_captured.push_back(static_cast<char>(c)); }

std::vector<uint8_t> Written(const TypeRecordWriter& out, const uint8_t* data) {
  EXPECT_FALSE(out.overflow);
  return std::vector<uint8_t>(data, data + out.length);
}

// Writes a member's name, then where it lies, in one of three forms; a static tag takes precedence
// over bit_field. A bit field at offset 4, width 3, position 5 gives kBitFieldLocation, kNumber32,
// 4, 3, 5; at offset 0 the kNumber32 part is left out.
void PutName(TypeRecordWriter& out, const Member& m) {
  EncodeCountedName(out, m.name.data(), m.name.size());
  if (!m.static_tag.empty()) {
    PutRecordByte(out, kStaticMemberLocation);
    // The length has one byte, so a tag can have at most 255 characters.
    PutRecordByte(out, static_cast<uint8_t>(m.static_tag.size()));
    for (char c : m.static_tag) PutRecordByte(out, static_cast<uint8_t>(c));
  } else if (m.bit_field) {
    PutRecordByte(out, kBitFieldLocation);
    if (m.offset) {
      PutRecordByte(out, kNumber32);
      PutRecordU32(out, m.offset);
    }
    PutRecordByte(out, m.width);
    PutRecordByte(out, m.position);
  } else {
    EncodeNumber(out, m.offset);
  }
}
}  // namespace

void SymbolTablesTest::SetUp() {
  ResetEngineSettings();
  ObjectFormatKind = kObjectFormatCoff;
  InitSymbolTables(4);
  ResetFrameScopeServices();
}

void SymbolTablesTest::TearDown() {
  ResetSymbolTables();
  ObjectFormatKind = kObjectFormatCoff;
  ResetEngineSettings();
}

// A new capture empties the shared buffer, and the end of one clears the sink rather than putting
// back an earlier one, so captures must not overlap.
ConsoleCapture::ConsoleCapture() {
  g_captured.clear();
  TraceCaptureSink = Collect;
}
ConsoleCapture::~ConsoleCapture() { TraceCaptureSink = nullptr; }
const std::string& ConsoleCapture::text() const { return g_captured; }
std::string ConsoleCapture::Take() {
  std::string text = g_captured;
  g_captured.clear();
  return text;
}

Member Field(TypeIndex type, const std::string& name, uint32_t offset) {
  Member m;
  m.marker = kTypeEntry;
  m.type = type;
  m.name = name;
  m.offset = offset;
  return m;
}

Member BitField(TypeIndex type, const std::string& name, uint32_t offset, uint8_t width,
                uint8_t position) {
  Member m = Field(type, name, offset);
  m.bit_field = true;
  m.width = width;
  m.position = position;
  return m;
}

Member StaticField(TypeIndex type, const std::string& name, const std::string& tag) {
  Member m = Field(type, name, 0);
  m.static_tag = tag;
  return m;
}

Member Base(uint8_t marker, TypeIndex type, uint32_t offset) {
  Member m;
  m.marker = marker;
  m.type = type;
  m.offset = offset;
  return m;
}

std::vector<uint8_t> ArrayBytes(uint32_t size_field, TypeIndex element) {
  uint8_t data[64];
  TypeRecordWriter out = MakeTypeRecordWriter(data, sizeof data);
  PutRecordByte(out, kTagArray);
  EncodeBitSize(out, size_field);
  PutTypeEntry(out, kTypeEntry, element);
  return Written(out, data);
}

std::vector<uint8_t> PointerBytes(uint8_t kind, TypeIndex target) {
  uint8_t data[64];
  TypeRecordWriter out = MakeTypeRecordWriter(data, sizeof data);
  PutRecordByte(out, kTagPointer);
  PutRecordByte(out, kind);
  PutTypeEntry(out, kTypeEntry, target);
  return Written(out, data);
}

std::vector<uint8_t> FunctionBytes(TypeIndex result) {
  uint8_t data[64];
  TypeRecordWriter out = MakeTypeRecordWriter(data, sizeof data);
  PutRecordByte(out, kTagFunction);
  PutRecordByte(out, kFunctionMark);
  if (result == kNoType)
    PutRecordByte(out, kReturnsVoid);
  else
    PutTypeEntry(out, kTypeEntry, result);
  return Written(out, data);
}

std::vector<uint8_t> EnumBytes(const std::string& tag, TypeIndex underlying,
                               const std::vector<std::pair<std::string, uint32_t>>& values) {
  uint8_t data[1024];
  TypeRecordWriter out = MakeTypeRecordWriter(data, sizeof data);
  PutRecordByte(out, kTagEnum);
  if (underlying != kNoType) PutTypeEntry(out, kTypeEntry, underlying);
  EncodeCountedName(out, tag.data(), tag.size());
  // No count goes ahead of the pairs: the end of the bytes is what ends the list.
  for (const auto& [name, value] : values) {
    EncodeCountedName(out, name.data(), name.size());
    EncodeNumber(out, value);
  }
  return Written(out, data);
}

std::vector<uint8_t> AliasBytes(TypeIndex target, NameHandle name) {
  uint8_t data[64];
  TypeRecordWriter out = MakeTypeRecordWriter(data, sizeof data);
  PutTypeEntry(out, kTagAlias, target);
  if (name) PutNameReference(out, name);
  return Written(out, data);
}

// Interleaved puts a member's type entry right before its name and location: for members a and b,
// entry a, name a, entry b, name b. Otherwise the entries come first: entry a, entry b, name a,
// name b. The count is written in the 16-bit form even for small numbers.
std::vector<uint8_t> AggregateBytes(uint8_t tag, uint32_t size, const std::string& name,
                                    const std::vector<Member>& members, bool interleaved) {
  uint8_t data[4096];
  TypeRecordWriter out = MakeTypeRecordWriter(data, sizeof data);
  PutRecordByte(out, tag);
  EncodeBitSize(out, size);
  PutRecordByte(out, kBitSize16);  // the count as the DWARF 2 reader patches it
  PutRecordU16(out, static_cast<uint16_t>(members.size()));
  EncodeCountedName(out, name.data(), name.size());
  if (interleaved) {
    for (const Member& m : members) {
      PutTypeEntry(out, m.marker, m.type);
      PutName(out, m);
    }
  } else {
    for (const Member& m : members) PutTypeEntry(out, m.marker, m.type);
    for (const Member& m : members) PutName(out, m);
  }
  return Written(out, data);
}

TypeIndex Store(const std::vector<uint8_t>& bytes) {
  TypeIndex t = TakeNewTypeIndex();
  StoreAt(t, bytes);
  return t;
}

void StoreAt(TypeIndex t, const std::vector<uint8_t>& bytes) {
  // Slots count from kFirstSlotType, so t must not lie below it. The expectation is non-fatal:
  // after a failed store the test goes on, and Store still returns the index.
  EXPECT_EQ(StoreTypeRecord(t - kFirstSlotType, bytes.data(), bytes.data() + bytes.size(), 0), 0);
}

}  // namespace symtest
