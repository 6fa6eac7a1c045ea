// The DWARF 1 reader: turns the debugging entries of ".debug" and the line entries of ".line"
// into the same tables as the DWARF 2 reader (type records, the types of global symbols, scope
// records, modules and line records). It shares that reader's error word, its record builder
// with the stack of saved builders, its nesting depth and the compilation-directory table.
//
// ".debug" is a flat sequence of entries {u32 length, u16 tag, attributes}; an entry's children
// are the entries up to its AT_sibling. Every length, sibling reference, attribute value, block
// and string is checked against its entry and section: a length of 0 to 3 (it cannot hold its
// own length word), an entry or a reference beyond the section, a sibling that does not lie
// between the entry's end and its parent's sibling, or an unknown form is the reader's
// bad-format error, never a read outside the section or a loop.
#pragma once
#include <cstdint>
#include <span>

#include "symbols/readers/dwarf_entry.h"
#include "symbols/readers/dwarf_input.h"
#include "symbols/storage/type_records.h"

// What the ELF reader hands over: ".debug", ".line", and whether the -XG source information
// (".debug_srcinfo" and ".debug_sfnames") is there to read the lines instead.
struct Dwarf1Sections {
  DwarfSection debug;  // ".debug"
  DwarfSection line;   // ".line"
  bool source_info = false;
};

// Tags.
inline constexpr uint16_t kD1TagArrayType = 0x0001;
inline constexpr uint16_t kD1TagClassType = 0x0002;
inline constexpr uint16_t kD1TagEnumerationType = 0x0004;
inline constexpr uint16_t kD1TagFormalParameter = 0x0005;
inline constexpr uint16_t kD1TagGlobalSubroutine = 0x0006;
inline constexpr uint16_t kD1TagGlobalVariable = 0x0007;
inline constexpr uint16_t kD1TagLexicalBlock = 0x000B;
inline constexpr uint16_t kD1TagLocalVariable = 0x000C;
inline constexpr uint16_t kD1TagMember = 0x000D;
inline constexpr uint16_t kD1TagCompileUnit = 0x0011;
inline constexpr uint16_t kD1TagStructureType = 0x0013;
inline constexpr uint16_t kD1TagSubroutine = 0x0014;
inline constexpr uint16_t kD1TagSubroutineType = 0x0015;
inline constexpr uint16_t kD1TagTypedef = 0x0016;
inline constexpr uint16_t kD1TagUnionType = 0x0017;
inline constexpr uint16_t kD1TagInheritance = 0x001C;
inline constexpr uint16_t kD1TagInlinedSubroutine = 0x001D;
// An entry that names a type of the prebuilt table "__elfcom.elf": a u32 TypeIndex follows.
inline constexpr uint16_t kD1TagPrebuiltType = 0x4080;

// Attribute forms: the low 4 bits of the attribute code.
inline constexpr uint16_t kD1FormAddr = 1;
inline constexpr uint16_t kD1FormRef = 2;
inline constexpr uint16_t kD1FormBlock2 = 3;
inline constexpr uint16_t kD1FormBlock4 = 4;
inline constexpr uint16_t kD1FormData2 = 5;
inline constexpr uint16_t kD1FormData4 = 6;
inline constexpr uint16_t kD1FormData8 = 7;
inline constexpr uint16_t kD1FormString = 8;

// Attributes.
inline constexpr uint16_t kD1AtSibling = 0x0012;
inline constexpr uint16_t kD1AtLocation = 0x0023;
inline constexpr uint16_t kD1AtName = 0x0038;
inline constexpr uint16_t kD1AtFundType = 0x0055;
inline constexpr uint16_t kD1AtModFundType = 0x0063;
inline constexpr uint16_t kD1AtUserDefType = 0x0072;
inline constexpr uint16_t kD1AtModUdType = 0x0083;
inline constexpr uint16_t kD1AtSubscrData = 0x00A3;
inline constexpr uint16_t kD1AtByteSize = 0x00B6;
inline constexpr uint16_t kD1AtBitOffset = 0x00C5;
inline constexpr uint16_t kD1AtBitSize = 0x00D6;
inline constexpr uint16_t kD1AtElementList = 0x00F4;
inline constexpr uint16_t kD1AtStmtList = 0x0106;
inline constexpr uint16_t kD1AtLowPc = 0x0111;
inline constexpr uint16_t kD1AtHighPc = 0x0121;
inline constexpr uint16_t kD1AtLanguage = 0x0136;
inline constexpr uint16_t kD1AtMember = 0x0142;
inline constexpr uint16_t kD1AtCompDir = 0x01B8;
inline constexpr uint16_t kD1AtAbstractOrigin = 0x02B2;
inline constexpr uint16_t kD1AtVirtual = 0x0308;
inline constexpr uint16_t kD1AtBodyBegin = 0x8041;
inline constexpr uint16_t kD1AtBodyEnd = 0x8051;
// Attributes of 4 bytes from here on are the producer's own: they set nothing.
inline constexpr uint16_t kD1AtFirstVendor = 0x8000;

// Location atoms.
inline constexpr uint8_t kD1OpReg = 1;
inline constexpr uint8_t kD1OpBaseReg = 2;
inline constexpr uint8_t kD1OpAddr = 3;
inline constexpr uint8_t kD1OpConst = 4;
inline constexpr uint8_t kD1OpDeref4 = 6;
inline constexpr uint8_t kD1OpAdd = 7;

// Type modifiers.
inline constexpr uint8_t kD1ModPointerTo = 1;
inline constexpr uint8_t kD1ModReferenceTo = 2;

// Subscript data formats.
inline constexpr uint8_t kD1FmtFtCC = 0;
inline constexpr uint8_t kD1FmtFtCX = 1;
inline constexpr uint8_t kD1FmtEt = 8;
inline constexpr int kD1MaxDimensions = 8;

// The reader's limits.
inline constexpr uint32_t kD1EntryHeaderBytes = 6;  // length and tag
inline constexpr uint32_t kD1LengthBytes = 4;
inline constexpr uint32_t kD1ShortestEntry = 8;     // a length below is padding of that many bytes
inline constexpr uint32_t kD1LongestEntry = 65536;  // a longer one ends the walk
// The type map's keys are entry offsets, which it divides by this for ELF files without DWARF 2
// sections; it is taken for (".debug" size / 10) keys.
inline constexpr uint32_t kD1TypeKeyDivisor = 10;
inline constexpr uint32_t kD1LineHeaderBytes = 8;
inline constexpr uint32_t kD1LineEntryBytes = 10;

// The per-entry attribute state: the DWARF 2 entry record (kind, location, TypeIndex, range
// field, name field, name, PCs, size) and what only DWARF 1 carries.
struct Dwarf1Entry {
  DwarfEntry record;
  uint32_t offset;   // the entry's offset in ".debug"
  uint32_t sibling;  // 0 when the entry has no AT_sibling
  uint32_t stmt_list;
  bool has_stmt_list;
  uint16_t last_word_attribute;  // the last attribute of 4 bytes
  bool has_location;
  bool no_location;  // an empty location block
  bool abstract;     // no AT_low_pc
  bool has_abstract_origin;
  bool has_member;
  bool is_virtual;
  uint32_t body_begin;
  uint32_t body_end;
  bool has_body_end;
  std::span<const uint8_t> element_list;
  bool has_element_list;
  bool has_subscripts;  // the array's records are stored in its slot
};

inline constexpr int kD1MaxNesting = 128;

// One open entry: its tag, where its children end, and what a function among them keeps.
struct Dwarf1OpenEntry {
  uint16_t tag;
  uint32_t sibling;
  uint32_t parameter_count;
  TypeIndex record;  // the stored function record (0 none)
  bool abstract;     // a function without a low PC: its variables become alias records
  bool skipped;      // outside its unit's range: nothing of it is kept
};

struct Dwarf1ReaderState {
  const Dwarf1Sections* sections;
  Dwarf1OpenEntry open[kD1MaxNesting];
  int depth;             // the DWARF 2 reader's depth follows it (the record builder nests by it)
  uint32_t skip_offset;  // entries before it produce nothing
  // The unit being read: its range bounds its functions.
  uint32_t unit_low;
  uint32_t unit_size;
  bool unit_has_range;
  // The line reader: the ".line" unit read last, and for -XCW the open module's highest line.
  uint32_t last_line_offset;
  bool line_read;
  bool module_open;
  uint16_t highest_line;
};
extern Dwarf1ReaderState Dwarf1Reader;

// Reads ".debug" (and the lines of its units). 0, kLoadBadFormat or kLoadTableFull (0 as well
// when the transfer was cancelled: the walk then stops at once).
int ReadDwarf1Info(const Dwarf1Sections& sections, const DwarfReadOptions& options);

// The parts of the reader, for its own files and its tests.
// Reads the attributes of one entry (the cursor holds them, after the tag). False on an error.
bool ReadDwarf1Attributes(vsupport::ByteCursor& attributes, Dwarf1Entry& entry);
// An AT_location block applied to the entry record.
bool ApplyLocationAtoms(std::span<const uint8_t> block, Dwarf1Entry& entry);
// AT_mod_fund_type and AT_mod_u_d_type: the modifiers, then the base type in its field of
// `type_field_bytes` (2: a fundamental type, 4: an entry reference).
bool ApplyTypeModifiers(std::span<const uint8_t> block, uint32_t type_field_bytes,
                        Dwarf1Entry& entry);
// AT_subscr_data: the array's dimension records, the first stored in the entry's slot.
bool BuildSubscriptType(std::span<const uint8_t> block, Dwarf1Entry& entry);
// `count` pointer records, each to the one before, from `type`: the last one's TypeIndex, 0 with
// the error set when the type table is full. Shared with the ".vdebug" reader.
TypeIndex BuildPointerTypes(uint32_t count, TypeIndex type);
// The TypeIndex of a fundamental type code.
TypeIndex FundamentalType(uint32_t code);
// The TypeIndex of the entry at `offset` of ".debug" (an empty map entry receives the next new
// one); 0 with the error set when the offset lies outside the section or the map.
TypeIndex Dwarf1EntryType(uint32_t offset);
// Reads the ".line" unit at `offset` into the module `name` (null: the per-function lines of
// -XCW, read into the open module).
bool ReadDwarf1Lines(uint32_t offset, const char* name);

// The reader's own words back to their start (a new engine, tests).
void ResetDwarf1Reader();
