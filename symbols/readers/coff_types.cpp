// The COFF reader's types: the TypeIndex of a type word (base types, then pointer, function and
// array records), member sizes, the type map by symbol index, and the records of structure,
// union and enumeration tags built member by member.
//
// The type map holds one entry per symbol: a tag and a typedef may stand at neighbouring
// indexes, so a map of one entry per two symbols would hand the tag's TypeIndex to the typedef
// (or the other way round) and store one record over the other.
#include <cstring>

#include "symbols/readers/coff_loader.h"
#include "symbols/readers/load_result.h"
#include "symbols/readers/reader_helpers.h"
#include "symbols/storage/name_pool.h"
#include "symbols/storage/type_records.h"

namespace {

// n_type AND 0xF: TypeIndex and byte size (struct, union, enum and enumerator through the tag).
constexpr TypeIndex kBaseTypes[16] = {0, 0x82, 0x80, 0x81, 0x82, 0x82, 0x88, 0x89,
                                      0, 0,    0,    0,    0x84, 0x85, 0x86, 0x86};
constexpr uint32_t kBaseSizes[16] = {0, 0, 1, 2, 4, 4, 4, 8, 0, 0, 0, 0, 1, 2, 4, 4};
constexpr uint32_t kPointerBytes = 4;
// A record of a tag is written to the pool whenever its build area passes this fill.
constexpr uint32_t kBuildAreaBytes = 2048;
constexpr uint32_t kBuildFlushBytes = 1920;
constexpr uint32_t kBitUnitBytes = 4;
constexpr uint32_t kBitUnitBits = 32;

struct OpenTag {
  TypeIndex type;
  PoolHandle handle;  // the record's item so far; 0 until the first flush
  uint8_t list_state;
  uint32_t members;  // counted in the types pass
  uint32_t offset;   // names pass: running byte offset and bit position
  uint32_t bit_position;
  uint32_t count_field;   // offset of the u16 member count in the record (structures)
  uint32_t first_member;  // the symbol index the names pass starts from
};

struct CoffTypeState {
  OpenTag tags[kCoffTagStackSize];
  int depth = 0;
  uint8_t build[kBuildAreaBytes];
  TypeRecordWriter out;
};
CoffTypeState g;

bool IsTagBase(uint16_t base) {
  return base == kCoffBaseStruct || base == kCoffBaseUnion || base == kCoffBaseEnum;
}

void StartBuildArea() { g.out = MakeTypeRecordWriter(g.build, sizeof g.build); }

// Appends the build area to the innermost tag's record.
int32_t FlushBuildArea() {
  OpenTag& tag = g.tags[g.depth - 1];
  if (g.out.overflow) return kLoadBadFormat;
  if (g.out.length == 0) return kLoadSuccess;
  if (StoreTypeRecord(tag.type - kFirstSlotType, g.build, g.build + g.out.length, tag.handle))
    return kLoadTableFull;
  tag.handle = *TypeSlotByIndex(tag.type);
  StartBuildArea();
  return kLoadSuccess;
}

int32_t FlushWhenFull() {
  return g.out.length > kBuildFlushBytes || g.out.overflow ? FlushBuildArea() : kLoadSuccess;
}

// The type map's entry of a tag index, with a TypeIndex taken when it has none yet.
int32_t TagTypeIndex(uint32_t tag_index, TypeIndex* type) {
  uint32_t* entry = CoffTypeMapEntry(tag_index);
  if (!entry) return kLoadBadFormat;
  if (*entry == 0) {
    const int32_t result = TakeCoffTypeIndex(entry);
    if (result != kLoadSuccess) return result;
  }
  *type = *entry;
  return kLoadSuccess;
}

int32_t WrapType(uint16_t derivation, uint32_t dimension, TypeIndex* type) {
  uint8_t bytes[16];
  TypeRecordWriter w = MakeTypeRecordWriter(bytes, sizeof bytes);
  switch (derivation) {
    case kDerivedPointer:
      PutRecordByte(w, kTagPointer);
      PutRecordByte(w, kPointerKindLong);
      PutTypeEntry(w, kTypeEntry, *type);
      break;
    case kDerivedFunction:
      PutRecordByte(w, kTagFunction);
      PutRecordByte(w, kFunctionMark);
      PutTypeEntry(w, kTypeEntry, *type);
      PutRecordByte(w, kCoffParameterMark);
      PutRecordByte(w, 0);  // the parameter count, set at the function's end
      break;
    default: {
      const uint64_t size = uint64_t{dimension} * TypeSize(*type);
      if (size == 0 || size > UINT32_MAX) {
        *type = 0;
        return kLoadSuccess;
      }
      PutRecordByte(w, kTagArray);
      EncodeBitSize(w, static_cast<uint32_t>(size));
      PutTypeEntry(w, kTypeEntry, *type);
      break;
    }
  }
  return StoreNewCoffRecord(bytes, w.length, type);
}

}  // namespace

void ResetCoffTypes() {
  g.depth = 0;
  StartBuildArea();
}

uint32_t* CoffTypeMapEntry(uint32_t symbol_index) {
  if (symbol_index >= CoffFile.symbol_count) return nullptr;
  // The map's COFF keys are halved: twice the index gives every symbol an entry of its own.
  return TypeMapSlot(symbol_index * 2);
}

int32_t TakeCoffTypeIndex(TypeIndex* type) {
  while (TypeSlotCount / kTypeSlotsPerBlock >= TypeSlotBlockCount()) {
    if (AddTypeSlotBlock()) return kLoadTableFull;
  }
  *type = TakeNewTypeIndex();
  return kLoadSuccess;
}

int32_t StoreNewCoffRecord(const uint8_t* bytes, uint32_t length, TypeIndex* type) {
  TypeIndex t = 0;
  int32_t result = TakeCoffTypeIndex(&t);
  if (result != kLoadSuccess) return result;
  if (StoreTypeRecord(t - kFirstSlotType, bytes, bytes + length, kNoPoolHandle))
    return kLoadTableFull;
  *type = t;
  return kLoadSuccess;
}

int32_t CoffTypeIndex(uint16_t n_type, const CoffSymbol& symbol, TypeIndex* type) {
  const uint16_t base = n_type & kCoffBaseMask;
  TypeIndex t = kBaseTypes[base];
  if (IsTagBase(base)) {
    t = kBaseInt;
    if (symbol.aux_count > 0) {
      const int32_t result = TagTypeIndex(CoffAuxU32(symbol, kAuxTagIndex), &t);
      if (result != kLoadSuccess) return result;
    }
  }
  // The derivations from the innermost (highest field) out; an array takes the dimension of
  // its place among the array fields that directly follow below it.
  uint16_t fields[kCoffDerivationFields];
  for (int k = 0; k < kCoffDerivationFields; ++k)
    fields[k] = (n_type >> (kCoffDerivationShift + 2 * k)) & 3;
  for (int k = kCoffDerivationFields - 1; k >= 0; --k) {
    if (fields[k] == 0) continue;
    uint32_t dimension = 0;
    if (fields[k] == kDerivedArray) {
      int below = 0;
      for (int j = k - 1; j >= 0 && fields[j] == kDerivedArray; --j) ++below;
      if (below < kCoffArrayDimensions) dimension = CoffAuxU16(symbol, kAuxDimensions + 2 * below);
    }
    const int32_t result = WrapType(fields[k], dimension, &t);
    if (result != kLoadSuccess) return result;
  }
  *type = t;
  return kLoadSuccess;
}

uint32_t CoffMemberSize(uint16_t n_type, const CoffSymbol& symbol) {
  const uint16_t base = n_type & kCoffBaseMask;
  switch ((n_type >> kCoffDerivationShift) & 3) {
    case kDerivedPointer: return kPointerBytes;
    case kDerivedFunction: return 0;
    case kDerivedArray: return CoffAuxU16(symbol, kAuxSize);
    default: return IsTagBase(base) ? CoffAuxU16(symbol, kAuxSize) : kBaseSizes[base];
  }
}

uint8_t CoffListState() { return g.depth > 0 ? g.tags[g.depth - 1].list_state : kListNone; }

int32_t OpenCoffTag(const CoffSymbol& symbol, const char* name, uint32_t first_member) {
  // A tag inside an open tag: the outer record so far goes to the pool first, since the build
  // area serves the innermost tag.
  if (g.depth > 0) {
    const int32_t result = FlushBuildArea();
    if (result != kLoadSuccess) return result;
  }
  if (g.depth >= kCoffTagStackSize) return kLoadBadFormat;
  OpenTag tag = {};
  int32_t result = TagTypeIndex(symbol.index, &tag.type);
  if (result != kLoadSuccess) return result;
  tag.first_member = first_member;
  StartBuildArea();
  const size_t name_length = std::strlen(name);
  if (symbol.storage_class == kClassEnumTag) {
    PutRecordByte(g.out, kTagEnum);
    tag.list_state = kListEnum;
  } else {
    PutRecordByte(g.out, kTagStruct);
    EncodeBitSize(g.out, CoffAuxU16(symbol, kAuxSize));
    PutRecordByte(g.out, kBitSize16);  // the count: 0x85 and u16, written at the end
    tag.count_field = g.out.length;
    PutRecordU16(g.out, 0);
    tag.list_state = kListStructTypes;
  }
  EncodeCountedName(g.out, name, name_length);
  g.tags[g.depth++] = tag;
  return g.out.overflow ? kLoadBadFormat : kLoadSuccess;
}

int32_t AddCoffMember(const CoffSymbol& symbol, const char* name) {
  if (g.depth == 0) return kLoadSuccess;
  OpenTag& tag = g.tags[g.depth - 1];
  const size_t name_length = std::strlen(name);
  switch (tag.list_state) {
    case kListStructTypes: {
      TypeIndex type = 0;
      const int32_t result = CoffTypeIndex(symbol.type, symbol, &type);
      if (result != kLoadSuccess) return result;
      PutTypeEntry(g.out, kTypeEntry, type != 0 ? type : kBaseInt);
      ++tag.members;
      break;
    }
    case kListStructNames:
      EncodeCountedName(g.out, name, name_length);
      if (symbol.storage_class == kClassBitField) {
        const uint32_t width = CoffAuxU16(symbol, kAuxSize);
        tag.offset = (tag.offset + kBitUnitBytes - 1) / kBitUnitBytes * kBitUnitBytes;
        if (tag.bit_position + width > kBitUnitBits) {
          tag.offset += kBitUnitBytes;
          tag.bit_position = 0;
        }
        PutRecordByte(g.out, kBitFieldLocation);
        if (tag.offset != 0) {
          PutRecordByte(g.out, kNumber32);
          PutRecordU32(g.out, tag.offset);
        }
        PutRecordByte(g.out, static_cast<uint8_t>(width));
        PutRecordByte(g.out, static_cast<uint8_t>(tag.bit_position));
        tag.bit_position += width;
      } else {
        EncodeNumber(g.out, symbol.value);
        tag.offset = symbol.value + CoffMemberSize(symbol.type, symbol);
        tag.bit_position = 0;
      }
      break;
    case kListEnum:
      EncodeCountedName(g.out, name, name_length);
      EncodeNumber(g.out, symbol.value);
      break;
    default: break;
  }
  return FlushWhenFull();
}

int32_t EndCoffTag(uint32_t* restart) {
  if (g.depth == 0) return kLoadBadFormat;
  OpenTag& tag = g.tags[g.depth - 1];
  if (tag.list_state == kListStructTypes) {
    // The members again, for their names and offsets.
    tag.list_state = kListStructNames;
    *restart = tag.first_member;
    return kLoadSuccess;
  }
  int32_t result = FlushBuildArea();
  if (result != kLoadSuccess) return result;
  if (tag.handle == kNoPoolHandle) {
    // A record without bytes cannot be: the head is always there.
    return kLoadBadFormat;
  }
  if (tag.list_state == kListStructNames) {
    uint32_t length = 0;
    uint8_t* data = PoolItemData(tag.handle, &length);
    if (!data || tag.count_field + 2 > length) return kLoadBadFormat;
    data[tag.count_field] = static_cast<uint8_t>(tag.members);
    data[tag.count_field + 1] = static_cast<uint8_t>(tag.members >> 8);
  }
  --g.depth;
  StartBuildArea();
  return kLoadSuccess;
}
