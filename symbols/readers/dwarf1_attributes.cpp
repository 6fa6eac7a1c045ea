// The attributes of one DWARF 1 entry: each value by its form, what each attribute sets in the
// entry record, location atoms, type modifiers, subscript data and the fundamental types.
#include "symbols/readers/dwarf1_reader.h"
#include "symbols/readers/dwarf2_reader.h"
#include "symbols/readers/dwarf_types.h"
#include "symbols/readers/load_result.h"

namespace {

using vsupport::ByteCursor;

bool Bad() { return DwarfFail(kLoadBadFormat); }

// Fundamental types by their code; codes from 0x18 on are characters.
constexpr TypeIndex kFundamentalTypes[] = {
    0,    0x80, 0x80, 0x84, 0x81, 0x81, 0x85, 0x82, 0x82, 0x86, 0x82, 0x82,
    0x86, 0,    0x88, 0x89, 0x89, 0,    0,    0,    0x8F, 0x8E, 0,    0,
};
constexpr uint32_t kFundamentalTypeCount = sizeof kFundamentalTypes / sizeof kFundamentalTypes[0];

// The index types an array dimension may have: int to unsigned long (FMT_FT_C_C), int to
// unsigned int (FMT_FT_C_X).
constexpr uint16_t kFirstIndexType = 7;
constexpr uint16_t kLastIndexTypeCC = 12;
constexpr uint16_t kLastIndexTypeCX = 9;
// Base registers that hold the frame: a following constant is the frame offset.
constexpr uint32_t kStackPointer = 3;
constexpr uint32_t kFramePointer = 29;
constexpr uint32_t kAtomBytes = 5;  // an atom with its operand

// A type through its modifiers: pointer levels, then one reference.
TypeIndex Modified(TypeIndex type, uint32_t pointers, bool reference) {
  // Pointers go on first, so two pointer levels and a reference over T make a reference to a
  // pointer to a pointer to T.
  if (pointers) type = BuildPointerTypes(pointers, type);
  if (type == 0 || !reference) return type;
  uint8_t bytes[kEntryRecordBytes];
  TypeRecordWriter out = MakeTypeRecordWriter(bytes, sizeof bytes);
  PutRecordByte(out, kTagPointer);
  PutRecordByte(out, kPointerKindReference);
  PutTypeEntry(out, kTypeEntry, type);
  const TypeIndex made = TakeNewTypeIndex();
  // A nonzero result means that the record was not stored. Slots are numbered from 0, type indexes
  // from kFirstSlotType, hence the subtraction.
  if (StoreTypeRecord(made - kFirstSlotType, out.data, out.data + out.length, kNoPoolHandle)) {
    DwarfFail(kLoadTableFull);
    return 0;
  }
  return made;
}

// The type that an element-type item or a type attribute of `code` gives, read from `cursor`.
bool ReadTypeAttribute(uint16_t code, ByteCursor& cursor, Dwarf1Entry& entry, TypeIndex* type) {
  switch (code) {
    case kD1AtFundType: {
      const uint16_t ft = cursor.U16();
      if (!cursor.Ok()) return Bad();
      *type = FundamentalType(ft);
      return true;
    }
    case kD1AtUserDefType: {
      const uint32_t ref = cursor.U32();
      if (!cursor.Ok()) return Bad();
      *type = Dwarf1EntryType(ref);
      return *type != 0;
    }
    case kD1AtModFundType:
    case kD1AtModUdType: {
      const uint16_t length = cursor.U16();
      const std::span<const uint8_t> block = cursor.Bytes(length);
      if (!cursor.Ok()) return Bad();
      // ApplyTypeModifiers leaves its result in the entry's own type. Here that result belongs to
      // the array's element, so the entry's type is put back afterwards.
      const TypeIndex before = entry.record.type;
      if (!ApplyTypeModifiers(block, code == kD1AtModFundType ? 2 : 4, entry)) return false;
      *type = entry.record.type;
      entry.record.type = before;
      return true;
    }
    default: return Bad();
  }
}

bool ApplyWord(uint16_t code, uint32_t value, Dwarf1Entry& entry) {
  DwarfEntry& record = entry.record;
  // HandleCompileUnit makes a module record only when the statement list was the unit's last word
  // attribute. The language is left out here so that it may follow the list without hiding it.
  if (code != kD1AtLanguage) entry.last_word_attribute = code;
  switch (code) {
    case kD1AtSibling: entry.sibling = value; return true;
    case kD1AtUserDefType:
    case kD1AtAbstractOrigin: {
      const TypeIndex type = Dwarf1EntryType(value);
      if (type == 0) return false;
      record.type = type;
      if (code == kD1AtAbstractOrigin) {
        entry.has_abstract_origin = true;
        // A name the entry already has is kept, and an AT_name that comes later still replaces the
        // referred one.
        if (!record.has_name) {
          record.name = kReferredName;
          record.has_name = true;
        }
      }
      return true;
    }
    case kD1AtByteSize:
      // HandleEnumeration takes the width of its values from `size_bound`; `name_field` is also
      // set and, unlike the other fields, survives into the next entry.
      record.size_bound = value;
      record.name_field = value;
      return true;
    case kD1AtStmtList:
      entry.stmt_list = value;
      entry.has_stmt_list = true;
      return true;
    case kD1AtLowPc:
      record.location = value;
      record.low_pc = value;
      // ResetEntry starts each entry as abstract, so a function that never gets a low PC stays so:
      // HandleFunction stores its type record but adds no symbol or scope.
      entry.abstract = false;
      return true;
    case kD1AtHighPc:
      record.high_pc = value;
      // Counts on the low PC having been read already: low 0x1000 and high 0x1040 give 0x40.
      record.range_field = value - record.location;
      return true;
    case kD1AtLanguage: return true;
    case kD1AtBodyBegin: entry.body_begin = value; return true;
    case kD1AtBodyEnd:
      entry.body_end = value;
      entry.has_body_end = true;
      return true;
    default:
      if (code == kD1AtMember) entry.has_member = true;
      // Remaining standard words share this one field, the last one read winning; vendor words
      // leave it alone.
      if (code < kD1AtFirstVendor) record.name_field = value;
      return true;
  }
}

bool ApplyBlock(uint16_t code, std::span<const uint8_t> block, Dwarf1Entry& entry) {
  switch (code) {
    case kD1AtLocation: return ApplyLocationAtoms(block, entry);
    case kD1AtModFundType: return ApplyTypeModifiers(block, 2, entry);
    case kD1AtModUdType: return ApplyTypeModifiers(block, 4, entry);
    case kD1AtSubscrData: return BuildSubscriptType(block, entry);
    case kD1AtElementList:
      // Only the view is kept. The list can't be decoded yet, because the width of its values is
      // the byte size, which may be a later attribute.
      entry.element_list = block;
      entry.has_element_list = true;
      return true;
    default: return true;
  }
}

bool ApplyString(uint16_t code, std::string_view text, Dwarf1Entry& entry) {
  switch (code) {
    case kD1AtName:
      entry.record.name = text;
      entry.record.has_name = true;
      return true;
    case kD1AtCompDir:
      entry.record.comp_dir = text;
      entry.record.has_comp_dir = true;
      return true;
    // The text doesn't matter, only that the attribute is there: HandleTypeTag then leaves the
    // member or base class out.
    case kD1AtVirtual: entry.is_virtual = true; return true;
    default: return true;
  }
}

}  // namespace

// Code 7 gives 0x82 and code 9 gives 0x86; a code inside the table with no type of its own gives
// 0.
TypeIndex FundamentalType(uint32_t code) {
  return code < kFundamentalTypeCount ? kFundamentalTypes[code] : kBaseChar;
}

// An entry's own record is stored under the index that this gives for its offset, so references by
// offset lead to that record. An offset outside ".debug" records a bad format and gives 0, which
// callers must check.
TypeIndex Dwarf1EntryType(uint32_t offset) {
  const Dwarf1Sections* sections = Dwarf1Reader.sections;
  if (!sections || offset >= sections->debug.bytes.size()) {
    Bad();
    return 0;
  }
  // The type map takes the key divided by 10 for ELF files without DWARF 2 sections.
  return EntrySlotType(offset);
}

// Each level is a new record pointing to the one before, and the last one made is returned. A
// count of 0 returns `type` unchanged; 0 after a failed store means the table is full.
TypeIndex BuildPointerTypes(uint32_t count, TypeIndex type) {
  uint8_t bytes[kEntryRecordBytes];
  for (uint32_t i = 0; i < count; ++i) {
    TypeRecordWriter out = MakeTypeRecordWriter(bytes, sizeof bytes);
    PutRecordByte(out, kTagPointer);
    PutRecordByte(out, kPointerKindLong);
    PutTypeEntry(out, kTypeEntry, type);
    const TypeIndex made = TakeNewTypeIndex();
    if (StoreTypeRecord(made - kFirstSlotType, out.data, out.data + out.length, kNoPoolHandle)) {
      DwarfFail(kLoadTableFull);
      return 0;
    }
    type = made;
  }
  return type;
}

bool ApplyLocationAtoms(std::span<const uint8_t> block, Dwarf1Entry& entry) {
  DwarfEntry& record = entry.record;
  entry.has_location = true;
  record.location_seen = true;
  if (block.empty()) {
    record.kind = kEntryFrame;
    record.location = 0;
    // Lets HandleVariable place one of the first four parameters in its argument register instead
    // of at frame offset 0.
    entry.no_location = true;
    return true;
  }
  ByteCursor atoms(block);
  while (!atoms.AtEnd()) {
    const uint8_t op = atoms.U8();
    // These two atoms have no operand; reading one would swallow the atoms that follow.
    if (op == kD1OpDeref4 || op == kD1OpAdd) continue;
    const uint32_t operand = atoms.U32();
    if (!atoms.Ok()) return Bad();
    switch (op) {
      case kD1OpReg: record.kind = kEntryRegister; break;
      case kD1OpBaseReg:
        record.kind = kEntryFrame;
        if (operand == kStackPointer || operand == kFramePointer) {
          record.location = 0;
          // Skips the assignment below the switch, which would store the register number as the
          // offset. For base register 29, constant 8, add, the location goes to 0 here and then to
          // 8 with the constant.
          continue;
        }
        if (block.size() == kAtomBytes) {
          // The whole expression: the variable lives in that register.
          record.kind = kEntryRegister;
        }
        break;
      case kD1OpAddr: record.kind = kEntryStatic; break;
      // Other atoms, such as a constant, keep the kind set so far and only supply the location.
      default: break;
    }
    record.location = operand;
  }
  return atoms.Ok() || Bad();
}

// The block is a run of one-byte modifiers and then the type itself, in its last
// `type_field_bytes` bytes. With a 2-byte field, a 4-byte block holds two modifiers. Only the
// number of pointers and the presence of a reference count; other modifiers are passed over.
bool ApplyTypeModifiers(std::span<const uint8_t> block, uint32_t type_field_bytes,
                        Dwarf1Entry& entry) {
  if (block.size() < type_field_bytes) return Bad();
  const size_t modifiers = block.size() - type_field_bytes;
  uint32_t pointers = 0;
  bool reference = false;
  for (size_t i = 0; i < modifiers; ++i) {
    if (block[i] == kD1ModPointerTo) ++pointers;
    if (block[i] == kD1ModReferenceTo) reference = true;
  }
  ByteCursor field(block.subspan(modifiers));
  TypeIndex base = 0;
  if (type_field_bytes == 2) {
    base = FundamentalType(field.U16());
  } else {
    base = Dwarf1EntryType(field.U32());
    if (base == 0) return false;
  }
  const TypeIndex type = Modified(base, pointers, reference);
  // Type 0 is accepted only for a bare fundamental code; under a pointer or reference it ends the
  // read.
  if (type == 0 && (pointers || reference)) return false;
  entry.record.type = type;
  return true;
}

// Gathers the dimensions in order, then the element type, and only then writes records, as the
// innermost record needs the element first. For high bounds 2 and 4 the counts are 3 and 5: an
// array of 5 elements gets a new index, and an array of 3 of those becomes the entry's type.
bool BuildSubscriptType(std::span<const uint8_t> block, Dwarf1Entry& entry) {
  uint32_t counts[kD1MaxDimensions];
  bool variable[kD1MaxDimensions];
  int dimensions = 0;
  TypeIndex element = 0;
  ByteCursor items(block);
  while (!items.AtEnd()) {
    const uint8_t format = items.U8();
    if (format == kD1FmtFtCC || format == kD1FmtFtCX) {
      if (dimensions >= kD1MaxDimensions) break;
      const uint16_t index_type = items.U16();
      items.U32();  // the low bound: the element count is taken from the high bound alone
      const uint16_t last = format == kD1FmtFtCC ? kLastIndexTypeCC : kLastIndexTypeCX;
      if (!items.Ok() || index_type < kFirstIndexType || index_type > last) break;
      if (format == kD1FmtFtCC) {
        const uint32_t high = items.U32();
        // High bound 9 gives 10; 0xFFFFFFFF wraps to 0, the count also used when there are no
        // dimensions.
        counts[dimensions] = high + 1;
        variable[dimensions] = false;
      } else {
        const uint16_t length = items.U16();
        items.Skip(length);
        counts[dimensions] = 1;
        // The bound is an expression that isn't evaluated. When it is present the dimension
        // becomes a pointer, when it is empty an array of one element.
        variable[dimensions] = length != 0;
      }
      if (!items.Ok()) break;
      ++dimensions;
      continue;
    }
    if (format == kD1FmtEt) {
      const uint16_t code = items.U16();
      if (!items.Ok() || !ReadTypeAttribute(code, items, entry, &element)) {
        entry.record.type = 0;
        return false;
      }
      continue;
    }
    break;
  }
  // Refused items leave the loop by `break` and are caught here, by their unread bytes or the
  // failed cursor.
  if (!items.AtEnd() || !items.Ok()) {
    entry.record.type = 0;
    return Bad();
  }
  // A block with only an element type still needs a record for the entry, so it gets one dimension
  // of count 0.
  if (dimensions == 0) {
    counts[0] = 0;
    variable[0] = false;
    dimensions = 1;
  }
  // From the last dimension to the first, each the element of the one before.
  uint8_t bytes[kEntryRecordBytes];
  for (int i = dimensions; i-- > 0;) {
    TypeRecordWriter out = MakeTypeRecordWriter(bytes, sizeof bytes);
    if (variable[i]) {
      PutRecordByte(out, kTagPointer);
      PutRecordByte(out, kPointerKindLong);
    } else {
      PutRecordByte(out, kTagArray);
      EncodeBitSize(out, counts[i]);
    }
    PutTypeEntry(out, kTypeEntry, element);
    // The first dimension is written last and takes the entry's own index, so that references to
    // the array reach the whole of it; inner dimensions are reached only through their outer one.
    const TypeIndex type = i == 0 ? Dwarf1EntryType(entry.offset) : TakeNewTypeIndex();
    if (type == 0) return false;
    if (StoreTypeRecord(type - kFirstSlotType, out.data, out.data + out.length, kNoPoolHandle))
      return DwarfFail(kLoadTableFull);
    element = type;
  }
  entry.has_subscripts = true;
  return true;
}

// Applies the attributes in file order until the entry's bytes run out. The low four bits of a
// code are its form, which alone fixes the value's length, so unknown attributes can be stepped
// over.
bool ReadDwarf1Attributes(ByteCursor& attributes, Dwarf1Entry& entry) {
  while (!attributes.AtEnd()) {
    const uint16_t code = attributes.U16();
    if (!attributes.Ok()) return Bad();
    switch (code & 0xF) {
      case kD1FormAddr:
      case kD1FormRef:
      case kD1FormData4: {
        const uint32_t value = attributes.U32();
        if (!attributes.Ok()) return Bad();
        if (!ApplyWord(code, value, entry)) return false;
        break;
      }
      case kD1FormData2: {
        const uint16_t value = attributes.U16();
        if (!attributes.Ok()) return Bad();
        // Other 2-byte attributes are read and dropped.
        if (code == kD1AtFundType) entry.record.type = FundamentalType(value);
        if (code == kD1AtBitOffset) entry.record.range_field = value;
        break;
      }
      case kD1FormData8:
        attributes.Skip(8);
        if (!attributes.Ok()) return Bad();
        break;
      case kD1FormBlock2:
      case kD1FormBlock4: {
        // The two block forms differ only in the width of the length before the bytes.
        const uint32_t length = (code & 0xF) == kD1FormBlock2 ? attributes.U16() : attributes.U32();
        const std::span<const uint8_t> block = attributes.Bytes(length);
        if (!attributes.Ok()) return Bad();
        if (!ApplyBlock(code, block, entry)) return false;
        break;
      }
      case kD1FormString: {
        const std::string_view text = attributes.CString();
        if (!attributes.Ok()) return Bad();
        if (!ApplyString(code, text, entry)) return false;
        break;
      }
      // Without a known form the value's length is unknown, so the next attribute can't be found.
      default: return Bad();
    }
  }
  return true;
}
