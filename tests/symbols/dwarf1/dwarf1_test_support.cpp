// The fixture and the type description of the DWARF 1 and ".vdebug" reader tests.
#include "tests/symbols/dwarf1/dwarf1_test_support.h"

#include <cstdio>

#include "engine/settings/settings.h"
#include "symbols/readers/reader_helpers.h"
#include "symbols/readers/dwarf2_reader.h"
#include "symbols/readers/elf_reader.h"
#include "symbols/readers/object_file.h"
#include "symbols/storage/modules_lines.h"
#include "symbols/storage/name_pool.h"
#include "symbols/storage/symbol_database.h"
#include "symbols/storage/symbol_table.h"

namespace dwarf1test {

namespace {

// Turns the stored symbol tables into text and runs the readers on sections given as bytes, so
// that a test can compare plain strings. DescribeType decodes a type recursively through the
// record queries; SymbolType and Scopes build on it, while Lines walks the modules. The tables and
// the load's kind and format are global state, so SetUp has to come before a read, symbols are
// added before the read that types them, and the text has to be taken before TearDown resets the
// tables.
std::string Hex(uint32_t v) {
  char text[16];
  std::snprintf(text, sizeof text, "%X", v);
  return text;
}

std::string NameText(NameHandle handle) {
  if (handle == 0 || handle == kBlockScopeName) return "";
  char text[256];
  GetNameText(handle, text, sizeof text);
  return text;
}

// The enumerators of an enum record: its counted names, each followed by a number.
std::string Enumerators(const uint8_t* record, uint32_t length) {
  // i starts past the record's leading tag byte. An optional type entry, five bytes with its mark,
  // is stepped over so that i stands on the enum's own counted name.
  uint32_t i = 1;
  if (i < length && record[i] == kTypeEntry) i += 5;
  // i moves only on success, so after a failure the caller can still test the same byte as
  // something else. A name of 3 characters advances it by 5: mark, length byte and text.
  auto counted = [&](std::string* out) {
    if (i + 2 > length || record[i] != kCountedName) return false;
    const uint32_t n = record[i + 1];
    if (i + 2 + n > length) return false;
    out->assign(reinterpret_cast<const char*>(record + i + 2), n);
    i += 2 + n;
    return true;
  };
  std::string tag;
  if (!counted(&tag)) return "?";
  std::string text = "enum " + tag + " {";
  std::string name;
  while (counted(&name)) {
    uint32_t value = 0;
    if (i < length && record[i] == kNumber8 && i + 2 <= length) {
      value = record[i + 1];
      i += 2;
    } else if (i < length && record[i] == kNumber16 && i + 3 <= length) {
      value = record[i + 1] | record[i + 2] << 8;
      i += 3;
    } else if (i < length && record[i] == kNumber32 && i + 5 <= length) {
      value = record[i + 1] | record[i + 2] << 8 | record[i + 3] << 16 |
              static_cast<uint32_t>(record[i + 4]) << 24;
      i += 5;
    } else {
      // An enumerator whose number is unknown or cut off ends the text here; those already read
      // are kept.
      return text + " ?}";
    }
    // The cast shows 32-bit values as signed: four FF bytes print -1, while a one-byte FF was
    // widened without a sign and prints 255.
    text += " " + name + "=" + std::to_string(static_cast<int32_t>(value));
  }
  return text + " }";
}

}  // namespace

std::string DescribeType(TypeIndex type, int depth) {
  // Cuts off long chains of pointers, arrays and functions, which the structure limit further down
  // does not cover.
  if (depth > 6) return "...";
  if (type == kNoType) return "none";
  const TypeIndex t = ResolveTypeIndex(type);
  // Below the first slot the index itself encodes the type and no record is read.
  if (t < kFirstSlotType) {
    if (t < kBaseTypeMark) return "t" + Hex(t);
    // The pointer bits are cleared together, so different pointer forms print as the same single
    // star.
    if (t & kPointerBits) return "*" + DescribeType(t & ~kPointerBits, depth + 1);
    const std::string name = BaseTypeName(t);
    return name.empty() ? "base" + Hex(t) : name;
  }
  uint8_t kind = 0;
  TypeIndex inner = 0;
  uint32_t size = 0;
  if (ReadPointerRecord(t, &kind, &inner))
    return (kind == kPointerKindReference ? "&" : "*") + DescribeType(inner, depth + 1);
  if (ReadArrayRecord(t, &size, &inner))
    return "[" + std::to_string(size) + "]" + DescribeType(inner, depth + 1);
  uint8_t returns = 0;
  if (ReadFunctionRecord(t, &returns, &inner)) {
    uint32_t length = 0;
    const uint8_t* record = TypeRecordBytes(t, &length);
    const std::string count = length > 8 ? std::to_string(record[8]) : "?";
    return "fn(" + count + ")->" +
           (returns == kTypeEntry ? DescribeType(inner, depth + 1) : std::string("?"));
  }
  AggregateHeader header = {};
  if (ReadAggregateHeader(t, &header)) {
    std::string text =
        std::string(header.tag == kTagClass ? "class " : "struct ") +
        std::string(reinterpret_cast<const char*>(header.tag_name), header.tag_name_length) + "(" +
        std::to_string(header.size) + ")";
    // Ends the recursion of a structure that points to itself: members at depth 0, the pointer at
    // 1, members again at 2, a pointer at 3, and at 4 just the tag, name and size.
    if (depth > 2) return text;
    text += "{";
    MemberInfo member = {};
    for (uint32_t n = 0; WalkToMember(t, n, &member); ++n) {
      text += " " + std::string(reinterpret_cast<const char*>(member.name), member.name_length) +
              ":" + DescribeType(member.type, depth + 1) + "@" + std::to_string(member.offset);
      // Two numbers are packed in one value: 0x0305 prints as ":3.5". Zero means the member is no
      // bit field.
      if (member.bit_field)
        text += ":" + std::to_string(member.bit_field >> 8) + "." +
                std::to_string(member.bit_field & 0xFF);
    }
    return text + " }";
  }
  uint32_t length = 0;
  const uint8_t* record = TypeRecordBytes(t, &length);
  if (record && length > 0 && record[0] == kTagEnum) return Enumerators(record, length);
  return record ? "record" + Hex(record[0]) : "empty";
}

void Dwarf1Test::SetUp() {
  ResetEngineSettings();
  InitSymbolTables(4);
  ResetFrameScopeServices();
  ResetElfReader();
  LoaderCompilerKind = kToolChainAssembler;
  ObjectFormatKind = kObjectFormatElf;
  ResetDwarfReaders();
  ResetDwarf1Reader();
  ResetVdebugReader();
}

// The comparison test also calls this and SetUp in mid-test, so the pair must stay repeatable
// within one test.
void Dwarf1Test::TearDown() {
  ResetDwarfReaders();
  ResetDwarf1Reader();
  ResetVdebugReader();
  ResetSymbolTables();
  LoaderCompilerKind = kToolChainAssembler;
  ObjectFormatKind = kObjectFormatCoff;
  ResetEngineSettings();
}

int Dwarf1Test::ReadDwarf1(const std::vector<uint8_t>& debug, const std::vector<uint8_t>& line,
                           const DwarfReadOptions& options) {
  Dwarf1Sections sections;
  sections.debug.bytes = debug;
  sections.debug.file_offset = 0x1000;
  sections.line.bytes = line;
  SortSymbolsByAddress();
  BeginCodeRange();
  const int result = ReadDwarf1Info(sections, options);
  // Done whatever the result, so the range is closed and the symbols are in order even after a
  // failed read.
  EndCodeRange();
  SortSymbolsByAddress();
  return result;
}

int Dwarf1Test::ReadVdebug(const std::vector<uint8_t>& vdebug, const std::vector<uint8_t>& strings,
                           const std::vector<uint8_t>& vline) {
  VdebugSections sections;
  sections.vdebug.bytes = vdebug;
  sections.strings.bytes = strings;
  sections.vline.bytes = vline;
  DwarfReadOptions options;
  options.compiler_kind = kToolChainVdebug;
  // The load's tool chain and format, which the type map's keys follow.
  LoaderCompilerKind = kToolChainVdebug;
  ObjectFormatKind = kObjectFormatVdebug;
  SortSymbolsByAddress();
  BeginCodeRange();
  int result = ReadVdebugInfo(sections, options);
  // The line table is read only after a first result of 0; otherwise the caller gets the first
  // failure.
  if (result == 0) result = ReadVlineTable(sections, options);
  EndCodeRange();
  SortSymbolsByAddress();
  return result;
}

// A failed ASSERT leaves just this function: the failure is recorded, but the calling test goes
// on.
void Dwarf1Test::Symbol(const char* name, uint32_t address) {
  ASSERT_EQ(AddSymbol(name, address, 0), 0) << name;
}

std::string Dwarf1Test::SymbolType(const char* name) {
  const uint32_t found = FindSymbolByName(name, kFindDefault);
  if (!found) return "no symbol";
  // The lookup returns the index plus one, which leaves 0 free for "not found".
  const uint32_t type = SymbolByIndex(found - 1)->type;
  if (type == 0) return "";
  return DescribeType(type);
}

std::string Dwarf1Test::Scopes() {
  std::string text;
  for (uint32_t i = 0; i < ScopeCount; ++i) {
    const ScopeRecord* r = ScopeRecordByIndex(i);
    text += std::to_string(r->kind) + " " + Hex(r->location) + " " + Hex(r->size) + " " +
            NameText(r->name);
    // Kinds below kScopeStatic and the chain end are printed without a type.
    if (r->kind >= kScopeStatic && r->kind != kScopeChainEnd) text += " " + DescribeType(r->type);
    if (r->base_register) text += " b" + std::to_string(r->base_register);
    text += "\n";
  }
  return text;
}

std::string Dwarf1Test::Lines() {
  std::string text;
  for (uint32_t m = 0; m < ModuleCount; ++m) {
    ModuleRecord* module = ModuleRecordByIndex(m);
    text += NameText(module->spelling ? module->spelling : module->name) + ":";
    for (int32_t n = 0; n < module->line_count; ++n) {
      const LineRecord* line = LineRecordOf(module, static_cast<uint32_t>(n));
      if (line) text += " " + std::to_string(line->line) + "@" + Hex(line->address);
    }
    text += "\n";
  }
  return text;
}

}  // namespace dwarf1test
