// One debugging entry of ".debug_info" as the DWARF 2 reader takes it apart: the entry record
// its attributes fill (in the layout of a ScopeRecord, with the extra facts the tag handling
// needs), the attribute walk over the entry's abbreviation, the reading of one attribute value
// by its form, and the evaluation of location expressions.
//
// Everything is read through bounded cursors: an attribute value, a block or an expression that
// runs past its unit, its section or its own length gives the reader's bad-format error.
#pragma once
#include <cstdint>
#include <span>
#include <string_view>

#include "support/byte_cursor.h"
#include "symbols/storage/type_records.h"

// Attributes the reader applies.
inline constexpr uint32_t kAtLocation = 0x02;
inline constexpr uint32_t kAtName = 0x03;
inline constexpr uint32_t kAtByteSize = 0x0B;
inline constexpr uint32_t kAtBitOffset = 0x0C;
inline constexpr uint32_t kAtBitSize = 0x0D;
inline constexpr uint32_t kAtStmtList = 0x10;
inline constexpr uint32_t kAtLowPc = 0x11;
inline constexpr uint32_t kAtHighPc = 0x12;
inline constexpr uint32_t kAtCompDir = 0x1B;
inline constexpr uint32_t kAtConstValue = 0x1C;
inline constexpr uint32_t kAtInline = 0x20;
inline constexpr uint32_t kAtUpperBound = 0x2F;
inline constexpr uint32_t kAtAbstractOrigin = 0x31;
inline constexpr uint32_t kAtCount = 0x37;
inline constexpr uint32_t kAtDataMemberLocation = 0x38;
inline constexpr uint32_t kAtEncoding = 0x3E;
inline constexpr uint32_t kAtExternal = 0x3F;
inline constexpr uint32_t kAtFrameBase = 0x40;
inline constexpr uint32_t kAtSpecification = 0x47;
inline constexpr uint32_t kAtType = 0x49;
inline constexpr uint32_t kAtVirtuality = 0x4C;
inline constexpr uint32_t kAtVtableElemLocation = 0x4D;
// Attribute numbers: one byte up to here; 0x4E to 0x7F are not taken.
inline constexpr uint32_t kAtLastOneByte = 0x4D;
// Numbers of two and more bytes that are taken: the vendor range, and for -XC also its own.
inline constexpr uint32_t kAtVendorFirst = 0x2000;
inline constexpr uint32_t kAtVendorLast = 0x3FF0;
inline constexpr uint32_t kAtToolChainCFirst = 0x283;
inline constexpr uint32_t kAtToolChainCLast = 0x287;

// Forms 0x01 to 0x16; any other is bad format.
inline constexpr uint8_t kFormAddr = 0x01;
inline constexpr uint8_t kFormBlock2 = 0x03;
inline constexpr uint8_t kFormBlock4 = 0x04;
inline constexpr uint8_t kFormData2 = 0x05;
inline constexpr uint8_t kFormData4 = 0x06;
inline constexpr uint8_t kFormData8 = 0x07;
inline constexpr uint8_t kFormString = 0x08;
inline constexpr uint8_t kFormBlock = 0x09;
inline constexpr uint8_t kFormBlock1 = 0x0A;
inline constexpr uint8_t kFormData1 = 0x0B;
inline constexpr uint8_t kFormFlag = 0x0C;
inline constexpr uint8_t kFormSdata = 0x0D;
inline constexpr uint8_t kFormStrp = 0x0E;
inline constexpr uint8_t kFormUdata = 0x0F;
inline constexpr uint8_t kFormRefAddr = 0x10;
inline constexpr uint8_t kFormRef1 = 0x11;
inline constexpr uint8_t kFormRef2 = 0x12;
inline constexpr uint8_t kFormRef4 = 0x13;
inline constexpr uint8_t kFormRef8 = 0x14;
inline constexpr uint8_t kFormRefUdata = 0x15;
inline constexpr uint8_t kFormIndirect = 0x16;

// Location operations with a meaning here (the rejected set is in EvaluateLocation).
inline constexpr uint8_t kOpAddr = 0x03;
inline constexpr uint8_t kOpConstu = 0x10;
inline constexpr uint8_t kOpConsts = 0x11;
inline constexpr uint8_t kOpPlusUconst = 0x23;
inline constexpr uint8_t kOpReg0 = 0x50;
inline constexpr uint8_t kOpReg31 = 0x6F;
inline constexpr uint8_t kOpBreg0 = 0x70;
inline constexpr uint8_t kOpBreg31 = 0x8F;
inline constexpr uint8_t kOpRegx = 0x90;
inline constexpr uint8_t kOpFbreg = 0x91;
inline constexpr uint8_t kOpPiece = 0x93;

// Storage kinds of the entry record (those of ScopeRecord).
inline constexpr uint16_t kEntryStatic = 3;
inline constexpr uint16_t kEntryFrame = 4;
inline constexpr uint16_t kEntryRegister = 5;

inline constexpr uint32_t kUnset = 0xFFFFFFFF;
// The range-size field of an external entry.
inline constexpr uint32_t kExternalMarker = 0x3F;
// The name given to an entry that refers to its declaration or abstract origin and has no name
// of its own: it is shown by the name of its type's alias record.
inline constexpr std::string_view kReferredName = "%%S";

// The attribute state of one entry. The first fields are those of a ScopeRecord; while the
// attributes are read, `range_field` holds the bit offset, the encoding, the external marker or
// the virtuality, and `name_field` the bit size or the constant value.
struct DwarfEntry {
  uint16_t kind;
  uint32_t location;
  TypeIndex type;
  uint32_t range_field;
  uint32_t link;        // not reset between entries
  uint32_t name_field;  // not reset between entries
  uint32_t base_register;
  // A value in register pieces: 1 + the register of its second word when that is not the
  // register after the first (0: the next register, or no second piece).
  uint32_t second_register;
  // Its pieces lie where one scope record cannot name them (a piece without a location, a
  // piece in memory beside one in a register, words in registers that do not follow): the
  // variable has no value that can be shown.
  bool pieces_apart;
  // A name always ends in a NUL in its section (or is a literal), so name.data() is a C string.
  std::string_view name;
  bool has_name;
  std::string_view comp_dir;
  bool has_comp_dir;
  uint32_t low_pc;
  uint32_t high_pc;  // not reset between entries
  uint32_t size_bound;
  uint32_t inline_value;
  bool location_seen;
  // The addresses [live_start, live_end) where a location list's first entry holds; live_end 0
  // when the location holds everywhere.
  uint32_t live_start;
  uint32_t live_end;
};

// Back to the state before an entry's attributes (the fields kept between entries stay).
void ResetDwarfEntry(DwarfEntry& entry);

// Reads the attribute values of one entry from `info` as the abbreviation's attribute list at
// `spec` lists them (the cursor stands after the tag and children bytes) and applies them to
// `entry`. False on bad format (the reader's error word says which).
bool WalkAttributes(vsupport::ByteCursor& spec, vsupport::ByteCursor& info, DwarfEntry& entry);
// Reads one value of `form` for `attribute` from `info` and applies it. False on an unknown form
// or a value the reader refuses (error word set).
bool ReadAttributeValue(vsupport::ByteCursor& info, uint32_t attribute, uint32_t form,
                        DwarfEntry& entry);
// Applies a location expression to the entry record. False on a rejected operation (error word
// set to bad format).
bool EvaluateLocation(std::span<const uint8_t> expression, DwarfEntry& entry);

// LEB128 numbers, unsigned and signed (the sign from bit 6 of the last byte), as 32-bit values:
// the cursor's readers, cut to the fields the records have.
uint32_t ReadUleb128(vsupport::ByteCursor& cursor);
int32_t ReadSleb128(vsupport::ByteCursor& cursor);
