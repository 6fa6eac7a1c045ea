// The type records of the DWARF 2 reader and its record builder.
#include "symbols/readers/dwarf_types.h"

#include <memory>
#include <new>

#include "symbols/readers/dwarf2_reader.h"
#include "symbols/readers/load_result.h"
#include "symbols/storage/name_pool.h"

namespace {

// The largest record the builder makes: what one pool item holds.
constexpr uint32_t kBuiltRecordBytes = kPoolItemDataLimit;
static_assert(kBuiltRecordBytes <= kBuildAreaBytes && kMemberCutOff < kBuiltRecordBytes);

// Base type codes of the encodings.
constexpr TypeIndex kTypeAddressLike = 0;  // address, complex float
// 8-byte integers: the base codes of 8 bytes, marked like every other base type, so that they
// keep their size and signedness (long long, unsigned long long).
constexpr TypeIndex kTypeLongLong = 0x83;
constexpr TypeIndex kTypeUnsignedLongLong = 0x87;
// Unsigned integers of other sizes.
constexpr TypeIndex kTypeUnsignedOther = 4;
constexpr TypeIndex kTypeUnsignedShort = 0x85;
constexpr TypeIndex kTypeFloat = 0x88;
constexpr TypeIndex kTypeDouble = 0x89;
constexpr TypeIndex kTypeBool = 0x8E;
constexpr TypeIndex kTypeUnsignedChar = 0x84;

// The record of a structure, union, class or enumeration being collected.
struct RecordBuilder {
  bool active;
  bool enumeration;
  bool full;  // the record reached the cut-off: later members are dropped
  int depth;  // the nesting depth of its entry, whose children end it
  TypeIndex type;
  PoolHandle handle;  // the pool item it is appended to; 0 before the first store
  uint32_t count_at;  // where the member count's u16 stands in the record
  uint32_t members;
  TypeRecordWriter out;
};

struct ArrayState {
  bool active;
  int depth;
  uint32_t key;
  TypeIndex element;
  uint32_t dimensions[kMaxDimensions];
  int dimension_count;
};

struct DwarfTypeState {
  RecordBuilder current;
  RecordBuilder saved[kMaxSavedBuilders];
  int saved_count;
  // One build area per builder level, taken on first use and kept.
  std::unique_ptr<uint8_t[]> areas[kMaxSavedBuilders + 1];
  ArrayState array;
};
DwarfTypeState g_types;

bool Bad() { return DwarfFail(kLoadBadFormat); }
bool Full() { return DwarfFail(kLoadTableFull); }

TypeIndex OrInt(TypeIndex t) { return t == kNoType ? kBaseInt : t; }

// The name without one leading '_'.
std::string_view DropUnderscore(std::string_view name) {
  return !name.empty() && name[0] == '_' ? name.substr(1) : name;
}

bool StoreBytes(TypeIndex type, const TypeRecordWriter& out, PoolHandle handle) {
  if (StoreTypeRecord(type - kFirstSlotType, out.data, out.data + out.length, handle))
    return Full();
  return true;
}

// A new builder for the entry at `key`: an active one is saved first.
bool StartBuilder(uint32_t key, bool enumeration) {
  if (g_types.current.active) {
    if (g_types.saved_count >= kMaxSavedBuilders) return Bad();
    g_types.saved[g_types.saved_count++] = g_types.current;
  }
  std::unique_ptr<uint8_t[]>& area = g_types.areas[g_types.saved_count];
  if (!area) {
    area.reset(new (std::nothrow) uint8_t[kBuildAreaBytes]);
    if (!area) return Full();
  }
  const TypeIndex type = EntrySlotType(key);
  if (type == 0) return false;
  RecordBuilder& b = g_types.current;
  b = {};
  b.active = true;
  b.enumeration = enumeration;
  b.depth = Dwarf2Reader.depth;
  b.type = type;
  b.out = MakeTypeRecordWriter(area.get(), kBuiltRecordBytes);
  return true;
}

// The builder's record is complete: it is stored, and an outer builder saved before resumes.
bool EndBuilder() {
  RecordBuilder& b = g_types.current;
  if (!b.enumeration && b.count_at + 2 <= b.out.length) {
    b.out.data[b.count_at] = static_cast<uint8_t>(b.members);
    b.out.data[b.count_at + 1] = static_cast<uint8_t>(b.members >> 8);
  }
  const bool stored = StoreBytes(b.type, b.out, b.handle);
  b.active = false;
  if (g_types.saved_count > 0) g_types.current = g_types.saved[--g_types.saved_count];
  return stored;
}

// Writes one member or enumerator with `write`; a record that would grow past what a pool item
// holds keeps what it had, and takes no more.
template <typename Write>
void AddToRecord(Write write) {
  RecordBuilder& b = g_types.current;
  if (b.full || b.out.length >= kMemberCutOff) {
    b.full = true;
    return;
  }
  const uint32_t before = b.out.length;
  write(b.out);
  if (b.out.overflow) {
    b.out.length = before;
    b.out.overflow = false;
    b.full = true;
    return;
  }
  ++b.members;
}

bool StructureHead(uint8_t tag, const DwarfEntry& entry, uint32_t key, bool has_children,
                   TypeRecordWriter& out) {
  if (!has_children || entry.size_bound == kUnset) {
    // A declaration, or a structure without a size: shown as an unsigned int.
    PutTypeEntry(out, kTypeEntry, kBaseUnsignedInt);
    return true;
  }
  if (!StartBuilder(key, false)) return false;
  RecordBuilder& b = g_types.current;
  PutRecordByte(b.out, tag == kTagClassType ? kTagClass : kTagStruct);
  EncodeBitSize(b.out, entry.size_bound);
  PutRecordByte(b.out, kBitSize16);
  b.count_at = b.out.length;
  PutRecordU16(b.out, 0);
  EncodeCountedName(b.out, entry.name.data(), entry.name.size());
  return true;
}

// True when the entry being handled is a direct child of the record being built (a member of a
// structure without a size, which builds nothing, must not land in an outer one).
bool ChildOfBuilder(bool enumeration) {
  const RecordBuilder& b = g_types.current;
  return b.active && b.enumeration == enumeration && Dwarf2Reader.depth == b.depth + 1;
}

void Member(uint8_t tag, const DwarfEntry& entry) {
  if (!ChildOfBuilder(false)) return;
  if (tag == kTagInheritance) {
    if (entry.range_field != kUnset) return;  // a virtual base has no fixed offset
    AddToRecord([&](TypeRecordWriter& out) {
      PutTypeEntry(out, kBaseClassEntry, entry.type);
      EncodeCountedName(out, "", 0);
      EncodeNumber(out, entry.location);
    });
    return;
  }
  AddToRecord([&](TypeRecordWriter& out) {
    PutTypeEntry(out, kTypeEntry, entry.type);
    EncodeCountedName(out, entry.name.data(), entry.name.size());
    const uint32_t bit_offset = entry.range_field;
    const uint32_t bit_size = entry.name_field;
    const bool whole =
        bit_offset == kUnset || (bit_offset == 0 && bit_size % 8 == 0 && bit_size >= 32);
    if (whole) {
      EncodeNumber(out, entry.location);
      return;
    }
    PutRecordByte(out, kBitFieldLocation);
    if (entry.location != 0) {
      PutRecordByte(out, kNumber32);
      PutRecordU32(out, entry.location);
    }
    // DW_AT_bit_offset counts from the most significant bit of the storage unit (of byte_size
    // bytes) for every tool chain but -XC's, which counts from the least significant one.
    uint32_t position = bit_offset;
    if (Dwarf2Reader.options.compiler_kind != kToolChainC) {
      const uint32_t unit =
          entry.size_bound == 1 || entry.size_bound == 2 ? entry.size_bound * 8 : 32;
      position = unit - bit_offset - bit_size;
    }
    PutRecordByte(out, static_cast<uint8_t>(bit_size));
    PutRecordByte(out, static_cast<uint8_t>(position));
  });
}

bool EnumerationHead(const DwarfEntry& entry, uint32_t key, bool has_children) {
  if (!StartBuilder(key, true)) return false;
  RecordBuilder& b = g_types.current;
  PutRecordByte(b.out, kTagEnum);
  const TypeIndex underlying = entry.size_bound == 1   ? kBaseChar
                               : entry.size_bound == 2 ? kBaseShort
                                                       : kBaseInt;
  PutTypeEntry(b.out, kTypeEntry, underlying);
  const std::string_view name = DropUnderscore(entry.name);
  EncodeCountedName(b.out, name.data(), name.size());
  // Without enumerators no end of children completes it.
  return has_children ? true : EndBuilder();
}

void AddEnumerator(std::string_view name_text, uint32_t value) {
  AddToRecord([&](TypeRecordWriter& out) {
    const std::string_view name = DropUnderscore(name_text);
    EncodeCountedName(out, name.data(), name.size());
    EncodeNumber(out, value);
  });
}

void Enumerator(const DwarfEntry& entry) {
  if (!ChildOfBuilder(true)) return;
  AddEnumerator(entry.name, entry.name_field);
}

bool FinishArray() {
  ArrayState& a = g_types.array;
  a.active = false;
  if (a.dimension_count == 0) a.dimensions[a.dimension_count++] = 0;
  uint8_t bytes[kEntryRecordBytes];
  TypeIndex element = a.element;
  // The innermost dimension first, each the element of the next.
  for (int i = a.dimension_count; i-- > 0;) {
    TypeRecordWriter out = MakeTypeRecordWriter(bytes, sizeof bytes);
    PutRecordByte(out, kTagArray);
    EncodeBitSize(out, a.dimensions[i]);
    PutTypeEntry(out, kTypeEntry, element);
    const TypeIndex type = i == 0 ? EntrySlotType(a.key) : TakeNewTypeIndex();
    if (type == 0 || !StoreBytes(type, out, kNoPoolHandle)) return false;
    element = type;
  }
  return true;
}

bool ArrayHead(const DwarfEntry& entry, uint32_t key, bool has_children) {
  ArrayState& a = g_types.array;
  a = {};
  a.active = true;
  a.depth = Dwarf2Reader.depth;
  a.key = key;
  a.element = entry.type;
  return has_children ? true : FinishArray();
}

bool Subrange(const DwarfEntry& entry) {
  ArrayState& a = g_types.array;
  if (!a.active || DwarfParentTag() != kTagArrayType) return true;
  if (a.dimension_count >= kMaxDimensions) return Bad();
  a.dimensions[a.dimension_count++] = entry.size_bound + 1;
  return true;
}

}  // namespace

bool BaseTypeIndex(uint32_t encoding, uint32_t byte_size, TypeIndex* type) {
  switch (encoding) {
    case 0: *type = kBaseVoid; return true;
    case 1:
    case 3: *type = kTypeAddressLike; return true;
    case 2: *type = kTypeBool; return true;
    case 4: *type = byte_size == 4 ? kTypeFloat : kTypeDouble; return true;
    case 5:
      *type = byte_size == 2   ? kBaseShort
              : byte_size == 4 ? kBaseInt
              : byte_size == 8 ? kTypeLongLong
                               : kTypeAddressLike;
      return true;
    case 6: *type = kBaseChar; return true;
    case 7:
      *type = byte_size == 2   ? kTypeUnsignedShort
              : byte_size == 4 ? kBaseUnsignedInt
              : byte_size == 8 ? kTypeUnsignedLongLong
                               : kTypeUnsignedOther;
      return true;
    case 8: *type = kTypeUnsignedChar; return true;
    default: return false;
  }
}

bool HandleTypeEntry(uint8_t tag, const DwarfEntry& entry, uint32_t key, bool has_children,
                     TypeRecordWriter& out) {
  switch (tag) {
    case kTagBaseType: {
      TypeIndex base = 0;
      if (!BaseTypeIndex(entry.range_field, entry.size_bound, &base)) return Bad();
      PutTypeEntry(out, kTypeEntry, base);
      return true;
    }
    case kTagPointerType:
    case kTagReferenceType:
      PutRecordByte(out, kTagPointer);
      PutRecordByte(out, tag == kTagPointerType ? kPointerKindLong : kPointerKindReference);
      PutTypeEntry(out, kTypeEntry, OrInt(entry.type));
      return true;
    case kTagTypedef: PutTypeEntry(out, kTypeEntry, entry.type); return true;
    case kTagConstType:
    case kTagVolatileType: PutTypeEntry(out, kTypeEntry, OrInt(entry.type)); return true;
    case kTagSubroutineType:
      PutRecordByte(out, kTagFunction);
      PutRecordByte(out, kFunctionMark);
      PutTypeEntry(out, kTypeEntry, OrInt(entry.type));
      PutRecordByte(out, 'd');
      PutRecordByte(out, 0);
      return true;
    case kTagArrayType: return ArrayHead(entry, key, has_children);
    case kTagSubrangeType: return Subrange(entry);
    case kTagStructureType:
    case kTagUnionType:
    case kTagClassType: return StructureHead(tag, entry, key, has_children, out);
    case kTagMember:
    case kTagInheritance: Member(tag, entry); return true;
    case kTagEnumerationType: return EnumerationHead(entry, key, has_children);
    case kTagEnumerator: Enumerator(entry); return true;
    default: return true;
  }
}

bool FinishTypeEntry(uint8_t tag) {
  // The entry whose children end stands one level above them.
  const int depth = Dwarf2Reader.depth - 1;
  switch (tag) {
    case kTagArrayType:
      if (g_types.array.active && g_types.array.depth == depth) return FinishArray();
      return true;
    case kTagStructureType:
    case kTagUnionType:
    case kTagClassType:
    case kTagEnumerationType: {
      const RecordBuilder& b = g_types.current;
      const bool enumeration = tag == kTagEnumerationType;
      if (b.active && b.depth == depth && b.enumeration == enumeration) return EndBuilder();
      return true;
    }
    default: return true;
  }
}

bool AddEnumeratorToRecord(std::string_view name, uint32_t value) {
  if (!g_types.current.active || !g_types.current.enumeration) return false;
  AddEnumerator(name, value);
  return !g_types.current.full;
}

bool DwarfBuilderActive() { return g_types.current.active; }

bool EndBuiltRecord() {
  if (!g_types.current.active) return true;
  return EndBuilder();
}

void ResetTypeBuilder() {
  g_types.current = {};
  g_types.saved_count = 0;
  g_types.array = {};
}

void ReleaseTypeBuilder() {
  ResetTypeBuilder();
  for (auto& area : g_types.areas) area.reset();
}
