// The reader of the -XN tool chain's own debugging sections: ".vdebug" (records of modules,
// functions, blocks, variables and types), ".vdbstrtab" (their names) and ".vline" (line
// records). ReadVdebugInfo turns ".vdebug" into type records (structure member lists in the
// separate layout: all type entries, then all name entries), symbol types and scope records;
// ReadVlineTable turns ".vline" into modules and line records.
//
// A ".vdebug" record is {u16 kind, u16 length with the header, u16 not used, attributes}; an
// attribute is a u16 code and a value whose size the code fixes. Every record length, attribute
// code and value, name offset, type reference, member count and block depth is checked against
// its record, section or table before it is used: damaged input is the reader's bad-format
// error, never a read outside the sections or a walk that does not end.
#pragma once
#include <cstdint>

#include "support/byte_cursor.h"
#include "symbols/readers/dwarf_input.h"
#include "symbols/storage/type_records.h"

struct VdebugSections {
  DwarfSection vdebug;   // ".vdebug"
  DwarfSection strings;  // ".vdbstrtab"
  DwarfSection vline;    // ".vline"
};

// Record kinds.
inline constexpr uint16_t kVdStructureBegin = 0x01;
inline constexpr uint16_t kVdArray = 0x02;
inline constexpr uint16_t kVdEnumerator = 0x04;
inline constexpr uint16_t kVdBlockEnd = 0x05;
inline constexpr uint16_t kVdFunctionEnd = 0x07;
inline constexpr uint16_t kVdListEnd = 0x08;
inline constexpr uint16_t kVdEnumerationBegin = 0x09;
inline constexpr uint16_t kVdLocal = 0x0A;  // a parameter or a local variable
inline constexpr uint16_t kVdFunctionType = 0x0B;
inline constexpr uint16_t kVdGlobalFunction = 0x0C;
inline constexpr uint16_t kVdGlobalVariable = 0x0D;
inline constexpr uint16_t kVdStaticFunction = 0x11;
inline constexpr uint16_t kVdBlockBegin = 0x13;
inline constexpr uint16_t kVdStaticVariable = 0x14;
inline constexpr uint16_t kVdMember = 0x15;
inline constexpr uint16_t kVdModule = 0x16;
inline constexpr uint16_t kVdAlias = 0x17;
inline constexpr uint16_t kVdModuleRange = 0x1A;

// Attribute codes with an effect.
inline constexpr uint16_t kVdAtLocationA = 0x04;
inline constexpr uint16_t kVdAtRangeLow = 0x05;
inline constexpr uint16_t kVdAtLocationB = 0x06;
inline constexpr uint16_t kVdAtLocationC = 0x07;
inline constexpr uint16_t kVdAtName = 0x0F;   // a ".vdbstrtab" offset
inline constexpr uint16_t kVdAtSizeA = 0x10;  // a size or a count
inline constexpr uint16_t kVdAtFundType = 0x14;
inline constexpr uint16_t kVdAtEnd = 0x15;  // an end address: range = end - location
inline constexpr uint16_t kVdAtStatic = 0x17;
inline constexpr uint16_t kVdAtFrame = 0x18;  // base register byte and offset
inline constexpr uint16_t kVdAtRegister = 0x19;
inline constexpr uint16_t kVdAtLocationD = 0x1B;
inline constexpr uint16_t kVdAtLocationE = 0x1C;
inline constexpr uint16_t kVdAtRangeLowB = 0x1D;
inline constexpr uint16_t kVdAtSizeB = 0x1F;
inline constexpr uint16_t kVdAtLink = 0x21;
inline constexpr uint16_t kVdAtSizeC = 0x28;
inline constexpr uint16_t kVdAtPointer = 0x2B;
inline constexpr uint16_t kVdAtTypeRef = 0x2C;  // a record offset in ".vdebug"
// Codes above this have no known value size.
inline constexpr uint16_t kVdLastAttribute = 0x33;
// The value size of attribute code c.
extern const uint8_t kVdAttributeSizes[kVdLastAttribute + 1];

inline constexpr uint32_t kVdRecordHeaderBytes = 6;
// The type map is taken for (".vdebug" size / 10) keys; its keys are record offsets, which the
// map divides by 16 for -XN.
inline constexpr uint32_t kVdTypeMapKeyDivisor = 10;
inline constexpr int kVdMaxBlockDepth = 256;
inline constexpr uint32_t kVdBuildAreaBytes = 2048;
inline constexpr uint32_t kVdFlushBytes = 1920;
inline constexpr uint32_t kVdLineRecordBytes = 16;
inline constexpr uint8_t kVdNestingStep = 16;

// The attribute values of one record, in the layout of a ScopeRecord with the extras.
struct VdebugEntry {
  uint16_t kind;  // 0: no storage kind given
  uint32_t location;
  TypeIndex type;
  uint32_t range;
  uint32_t link;
  uint32_t name;  // ".vdbstrtab" offset; kNoVdebugName when none
  uint32_t size;  // a size or a count
  uint32_t base_register;
  uint32_t pointers;
};
inline constexpr uint32_t kNoVdebugName = 0xFFFFFFFF;

// Reads ".vdebug". 0, kLoadBadFormat or kLoadTableFull; nothing without ".vdebug" or
// ".vdbstrtab" (0 as well after a cancel, which stops the reading at once).
int ReadVdebugInfo(const VdebugSections& sections, const DwarfReadOptions& options);
// Reads ".vline" into modules: the kind-1 and kind-2 scope records of ReadVdebugInfo give each
// function start its module and its address. 0, kLoadBadFormat or kLoadTableFull.
int ReadVlineTable(const VdebugSections& sections, const DwarfReadOptions& options);
// The attributes of one record (the cursor holds them). False on an unknown code or a value cut
// short.
bool ReadVdebugAttributes(vsupport::ByteCursor& attributes, VdebugEntry& entry);

void ResetVdebugReader();
