// The pieces of the COFF reader that its files share: the layout of the file's records, the facts
// the header pass keeps, one symbol entry as the symbol pass sees it, and the type words.
//
// The layout is the Unix System V one: a 20-byte file header, the optional header, 40-byte
// section headers, 18-byte symbol entries each followed by its auxiliary entries, 6-byte line
// entries and the string table behind the symbols. All values are little-endian.
#pragma once
#include <cstdint>

#include "symbols/storage/type_records.h"

inline constexpr uint32_t kCoffFileHeaderBytes = 20;
inline constexpr uint32_t kCoffSectionHeaderBytes = 40;
inline constexpr uint32_t kCoffSymbolBytes = 18;
inline constexpr uint32_t kCoffLineBytes = 6;
inline constexpr uint16_t kCoffMaxSections = 255;
inline constexpr uint16_t kCoffMinOptionalHeader = 28;
inline constexpr uint16_t kCoffMaxOptionalHeader = 4095;
inline constexpr uint32_t kCoffDownloadPieceBytes = 2048;
inline constexpr int kCoffMaxLineRanges = 128;
inline constexpr uint32_t kCoffInlineNameBytes = 8;
inline constexpr uint32_t kCoffFileNameBytes = 14;  // the inline name of a file's auxiliary entry

// Storage classes.
inline constexpr uint8_t kClassAuto = 1;
inline constexpr uint8_t kClassExternal = 2;
inline constexpr uint8_t kClassStatic = 3;
inline constexpr uint8_t kClassRegister = 4;
inline constexpr uint8_t kClassMemberOfStruct = 8;
inline constexpr uint8_t kClassArgument = 9;
inline constexpr uint8_t kClassStructTag = 10;
inline constexpr uint8_t kClassMemberOfUnion = 11;
inline constexpr uint8_t kClassUnionTag = 12;
inline constexpr uint8_t kClassTypedef = 13;
inline constexpr uint8_t kClassEnumTag = 15;
inline constexpr uint8_t kClassMemberOfEnum = 16;
inline constexpr uint8_t kClassRegisterParameter = 17;
inline constexpr uint8_t kClassBitField = 18;
inline constexpr uint8_t kClassBlock = 100;
inline constexpr uint8_t kClassFunction = 101;
inline constexpr uint8_t kClassEndOfStruct = 102;
inline constexpr uint8_t kClassFile = 103;

// Type words: the base type in bits 0 to 3, then six 2-bit derivations from bit 4 up; the
// derivation in bits 4-5 is what the symbol itself is.
inline constexpr uint16_t kCoffBaseMask = 0xF;
inline constexpr uint16_t kCoffBaseStruct = 8;
inline constexpr uint16_t kCoffBaseUnion = 9;
inline constexpr uint16_t kCoffBaseEnum = 10;
inline constexpr int kCoffDerivationFields = 6;
inline constexpr int kCoffDerivationShift = 4;
inline constexpr uint16_t kDerivedPointer = 1;
inline constexpr uint16_t kDerivedFunction = 2;
inline constexpr uint16_t kDerivedArray = 3;
inline constexpr int kCoffArrayDimensions = 4;

// Where the fields of a symbol's auxiliary entry stand (the forms overlap).
inline constexpr uint32_t kAuxTagIndex = 0;        // u32: a tag's symbol index
inline constexpr uint32_t kAuxLine = 4;            // u16: .bf/.bb: the source line
inline constexpr uint32_t kAuxSize = 6;            // u16: struct, union, enum, array; field width
inline constexpr uint32_t kAuxFunctionSize = 4;    // u32: a function's size in bytes
inline constexpr uint32_t kAuxLinePointer = 8;     // u32: a function's first line entry
inline constexpr uint32_t kAuxEndIndex = 12;       // u32: .bf/.bb: the entry after the block
inline constexpr uint32_t kAuxDimensions = 8;      // u16[4]: array dimensions
inline constexpr uint32_t kAuxFileNameOffset = 4;  // u32: a long file name in the string table

// The facts of the header pass.
struct CoffLineRange {
  uint32_t start;  // file offsets of the first line entry and behind the last
  uint32_t end;
};
struct CoffFileFacts {
  uint16_t section_count;
  uint16_t optional_header_bytes;
  uint32_t symbol_table;  // file offset; 0 none
  uint32_t symbol_count;
  uint32_t string_table;  // file offset (behind the symbols)
  CoffLineRange line_ranges[kCoffMaxLineRanges];
  int line_range_count;
};
extern CoffFileFacts CoffFile;

// One symbol entry with its first auxiliary entry (zeros when it has none).
struct CoffSymbol {
  uint32_t index;
  uint8_t name[kCoffInlineNameBytes];
  uint32_t value;
  int16_t section;
  uint16_t type;
  uint8_t storage_class;
  uint8_t aux_count;
  uint8_t aux[kCoffSymbolBytes];
};
uint16_t CoffAuxU16(const CoffSymbol& symbol, uint32_t at);
uint32_t CoffAuxU32(const CoffSymbol& symbol, uint32_t at);

// A function record: 'u', 0x80, 0x83 and the result's TypeIndex, then 'd' and the number of
// parameters (set when the function's end is read).
inline constexpr uint32_t kCoffFunctionRecordBytes = 9;
inline constexpr uint8_t kCoffParameterMark = 'd';

// The longest name the reader takes from the file (longer ones are cut).
inline constexpr uint32_t kCoffNameSize = 256;

// --- coff_types.cpp: TypeIndex values of type words, and the records of tags ---

// Empties the tag stack and the build area (every load's start).
void ResetCoffTypes();
// The type map's entry of a symbol index (the map holds one entry per symbol); null when the
// index lies outside the symbol table.
uint32_t* CoffTypeMapEntry(uint32_t symbol_index);
// A new TypeIndex, with room for its slot: kLoadSuccess or kLoadTableFull.
int32_t TakeCoffTypeIndex(TypeIndex* type);
// Stores the bytes of a whole record under a new TypeIndex.
int32_t StoreNewCoffRecord(const uint8_t* bytes, uint32_t length, TypeIndex* type);

// The open tags of structures, unions and enumerations, and how their member lists are read.
inline constexpr int kCoffTagStackSize = 8;
inline constexpr uint8_t kListNone = 0;
inline constexpr uint8_t kListStructTypes = 1;
inline constexpr uint8_t kListStructNames = 2;
inline constexpr uint8_t kListEnum = 3;
// The list state of the innermost open tag (kListNone when none is open).
uint8_t CoffListState();
// A structure or union tag (C_STRTAG, C_UNTAG) or an enumeration tag (C_ENTAG) at `symbol`,
// whose member entries begin at `first_member`.
int32_t OpenCoffTag(const CoffSymbol& symbol, const char* name, uint32_t first_member);
// A member entry (C_MOS, C_MOU, C_FIELD, C_MOE) of the innermost open tag.
int32_t AddCoffMember(const CoffSymbol& symbol, const char* name);
// C_EOS: the types pass turns into the names pass (`restart` becomes the symbol index to read
// next), or the record is stored and the tag closed. kLoadBadFormat without an open tag.
int32_t EndCoffTag(uint32_t* restart);
