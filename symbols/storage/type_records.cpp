// Type records: the type table, the encoders of the loaders and the queries over records.
#include "symbols/storage/type_records.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "symbols/storage/page_pool.h"
#include "symbols/storage/symbol_database.h"
#include "symbols/storage/symbol_table.h"

// Keeps type records as byte strings in the page pool, finds them through a table of handles
// indexed by TypeIndex and decodes them on demand. The encoders append fields to a
// TypeRecordWriter; finished bytes are stored by StoreTypeRecord at a given slot or by
// NewTypeRecord at the next free one. Queries fetch the bytes with TypeRecordBytes, mostly after
// following aliases through Resolve, and read them through a RecordCursor that stops at the
// record's end. The two member searches share WalkMembers, which hands members to a visitor.
// ObjectFormatKind decides how arrays and member lists are read, and the first fault is kept in
// TypeRecordError.
uint16_t ObjectFormatKind = kObjectFormatCoff;
uint32_t TypeSlotCount = 0;
uint16_t TypeRecordError = kTypeRecordOk;

namespace {

constexpr uint32_t kPointerRecordBytes = 7;
constexpr uint32_t kPointerTypeCacheSize = 256;
// The largest byte size whose bit count still fits 32 bits: 0x1FFFFFFF * 8 = 0xFFFFFFF8.
constexpr uint32_t kMaxEncodedBitSizeBytes = 0x1FFFFFFF;
// Work bounds of the queries that branch (a crafted record could make them exponential).
constexpr uint32_t kMaxMemberWalkEntries = 1u << 16;
constexpr uint32_t kMaxTypesEqualSteps = 1u << 20;

const char* const kBaseTypeNames[16] = {
    "char", "short", "int",   "long long", "uchar", "ushort", "uint", "unsigned long long",
    "float", "double", "", "", "", "", "bool", "void"};
const uint8_t kBaseTypeSizes[16] = {1, 2, 4, 8, 1, 2, 4, 8, 4, 8, 0, 0, 0, 0, 1, 0};

struct PointerTypeCacheEntry {
  TypeIndex target;
  uint8_t kind;
  TypeIndex type;  // 0: unused
};

struct TypeTableState {
  std::vector<uint8_t*> blocks;  // capacity PoolCapacity.type_slot_blocks
  PointerTypeCacheEntry pointer_cache[kPointerTypeCacheSize];
};
TypeTableState g_types;

// A bounded reader over one record: a read past the end gives 0 and sets the error.
struct RecordCursor {
  const uint8_t* p;
  const uint8_t* end;
  bool error = false;

  size_t Left() const { return p < end ? static_cast<size_t>(end - p) : 0; }
  uint8_t Peek(size_t k = 0) const { return Left() > k ? p[k] : 0; }
  uint8_t U8() {
    if (!Left()) {
      error = true;
      return 0;
    }
    return *p++;
  }
  uint16_t U16() {
    // The low byte is read in its own statement, since the two operands of | have no fixed order
    // of evaluation.
    uint16_t low = U8();
    return static_cast<uint16_t>(low | U8() << 8);
  }
  uint32_t U32() {
    uint32_t low = U16();
    return low | static_cast<uint32_t>(U16()) << 16;
  }
  void Skip(size_t n) {
    if (Left() < n) {
      error = true;
      // Moving to the end makes every later read fail too, so a record that is cut off is not read
      // out of step.
      p = end;
    } else {
      p += n;
    }
  }
};

bool IsNumberMarker(uint8_t b) { return b == kNumber8 || b == kNumber16 || b == kNumber32; }
bool IsTypeEntryMarker(uint8_t b) {
  return b == kTypeEntry || b == kBaseClassEntry || b == kBaseClassOnceEntry;
}

// Reads a size stored in bits and gives bytes. A first byte that is no marker is the bit count
// itself: 32 gives 4.
uint32_t ReadBitSizeBytes(RecordCursor& c) {
  uint8_t b = c.U8();
  uint32_t bits = b;
  if (b == kBitSize16 || b == kNumber16) bits = c.U16();
  if (b == kBitSize32 || b == 0x8A) bits = c.U32();
  return bits / 8;
}

uint32_t ReadCount(RecordCursor& c) {
  uint8_t b = c.U8();
  if (b == kBitSize16 || b == kNumber16) return c.U16();
  if (b == kNumber8) return c.U8();
  return b;
}

// A number field; any other byte is taken as the value itself.
uint32_t ReadNumber(RecordCursor& c) {
  uint8_t b = c.U8();
  if (b == kNumber8) return c.U8();
  if (b == kNumber16) return c.U16();
  if (b == kNumber32) return c.U32();
  return b;
}

// The name is not copied: the pointer leads into the record and the text has no terminator, so the
// length must go with it. When the name runs past the record, the outputs are set but the result
// is false.
bool ReadCountedName(RecordCursor& c, const uint8_t** name, uint8_t* length) {
  if (c.Peek() != kCountedName) return false;
  c.U8();
  *length = c.U8();
  *name = c.p;
  c.Skip(*length);
  return !c.error;
}

// A name entry: counted name, location, then numbers that readers pass over.
struct NameEntry {
  const uint8_t* name = nullptr;
  uint8_t name_length = 0;
  uint32_t offset = 0;
  uint32_t bit_field = 0;
  bool bit_field_location = false;
  bool is_static = false;
  const uint8_t* tag = nullptr;
  uint8_t tag_length = 0;
};

bool ReadNameEntry(RecordCursor& c, NameEntry* entry) {
  *entry = NameEntry();
  if (!ReadCountedName(c, &entry->name, &entry->name_length)) return false;
  uint8_t b = c.Peek();
  if (IsNumberMarker(b)) {
    entry->offset = ReadNumber(c);
  } else if (b == kBitFieldLocation) {
    c.U8();
    if (c.Peek() == kNumber32) {
      c.U8();
      entry->offset = c.U32();
    }
    // The width goes above the low byte and the position into it: width 3 at position 5 gives
    // 0x0305.
    uint32_t width = c.U8();
    uint32_t position = c.U8();
    entry->bit_field = width << 8 | position;
    entry->bit_field_location = true;
  } else if (b == kStaticMemberLocation) {
    c.U8();
    entry->tag_length = c.U8();
    entry->tag = c.p;
    c.Skip(entry->tag_length);
    entry->is_static = true;
  }
  while (!c.error && IsNumberMarker(c.Peek())) ReadNumber(c);
  return !c.error;
}

// Keeps the first error only, so a later fault does not hide the cause.
void Fault(uint16_t error) {
  if (TypeRecordError == kTypeRecordOk) TypeRecordError = error;
}

// Follows aliases until another kind of type is reached. Base types below 256 and unreadable
// records come back as they are, kNoType becomes 0, and a chain longer than kMaxTypeDepth, such as
// an alias of itself, ends with a fault and 0.
TypeIndex Resolve(TypeIndex t) {
  for (int depth = 0; depth <= kMaxTypeDepth; ++depth) {
    if (t == kNoType) return 0;
    if (t < 256) return t;
    uint32_t length = 0;
    const uint8_t* record = TypeRecordBytes(t, &length);
    if (!record || record[0] != kTagAlias || length < 5) return t;
    RecordCursor c{record + 1, record + length};
    t = c.U32();
  }
  Fault(kTypeRecordTooDeep);
  return 0;
}

// The TypeIndex behind a 0x83 entry at the cursor; kNoType when none stands there.
TypeIndex ReadTypeEntry(RecordCursor& c) {
  if (c.Peek() != kTypeEntry) return kNoType;
  c.U8();
  TypeIndex t = c.U32();
  return c.error ? kNoType : t;
}

uint32_t SizeOf(TypeIndex t, int depth) {
  if (depth > kMaxTypeDepth) {
    Fault(kTypeRecordTooDeep);
    return 0;
  }
  t = Resolve(t);
  if (t < 256) return BaseTypeSize(t);
  // Base types have their size by now; only records lose theirs once the symbol memory has run
  // out.
  if (SymbolPoolFull) return 0;
  uint32_t length = 0;
  const uint8_t* record = TypeRecordBytes(t, &length);
  if (!record) return 0;
  RecordCursor c{record + 1, record + length};
  switch (record[0]) {
    case kTagBitField:
    case kTagFunction: return 0;
    case kTagArray: {
      uint32_t size = ReadBitSizeBytes(c);
      // For ELF the field counts elements: a stored 80 reads as 10, and with a 4-byte element the
      // size is 40. In the other formats it is the whole size already.
      if (ObjectFormatKind != kObjectFormatElf) return size;
      TypeIndex element = ReadTypeEntry(c);
      return element == kNoType ? 0 : size * SizeOf(element, depth + 1);
    }
    case kTagStruct:
    case kTagClass: return ReadBitSizeBytes(c);
    case kTagPointer: {
      uint8_t kind = c.U8();
      if (kind == kPointerKindReference) {
        TypeIndex target = ReadTypeEntry(c);
        return target == kNoType ? 0 : SizeOf(target, depth + 1);
      }
      return kind > kPointerKindLong ? 2 : 4;
    }
    case kTagEnum: {
      TypeIndex underlying = ReadTypeEntry(c);
      return underlying == kNoType ? 4 : SizeOf(underlying, depth + 1);
    }
    default: Fault(kTypeRecordUnknownTag); return 0;
  }
}

int EqualTypes(TypeIndex a, TypeIndex b, int depth, uint32_t& steps) {
  // Past either limit, here or at the depth test below, the types count as equal, so the
  // comparison of records that refer to themselves comes to an end.
  if (++steps > kMaxTypesEqualSteps) return 1;
  a = Resolve(a);
  b = Resolve(b);
  if (a == b) return 1;
  if (a < 256 || b < 256) return 0;
  uint32_t la = 0;
  uint32_t lb = 0;
  const uint8_t* ra = TypeRecordBytes(a, &la);
  const uint8_t* rb = TypeRecordBytes(b, &lb);
  if (!ra || !rb) return !ra && !rb ? 1 : 0;
  if (la != lb || ra[0] != rb[0]) return 0;
  if (depth > kTypesEqualDepth) return 1;
  RecordCursor ca{ra + 1, ra + la};
  RecordCursor cb{rb + 1, rb + lb};
  switch (ra[0]) {
    case kTagArray: {
      if (ReadBitSizeBytes(ca) != ReadBitSizeBytes(cb)) return 0;
      bool ea = ca.Peek() == kTypeEntry;
      bool eb = cb.Peek() == kTypeEntry;
      if (!ea && !eb) return 1;
      if (ea != eb) return 0;
      return EqualTypes(ReadTypeEntry(ca), ReadTypeEntry(cb), depth + 1, steps);
    }
    case kTagStruct:
    case kTagClass: {
      MemberListCursors la_list;
      MemberListCursors lb_list;
      uint32_t na = MemberListStart(ra, la, &la_list);
      uint32_t nb = MemberListStart(rb, lb, &lb_list);
      if (ReadBitSizeBytes(ca) != ReadBitSizeBytes(cb) || na != nb) return 0;
      // The type cursors step over any name between two type entries. Member types and markers are
      // compared, but neither names nor offsets.
      RecordCursor ta{la_list.type, la_list.end};
      RecordCursor tb{lb_list.type, lb_list.end};
      for (uint32_t i = 0; i < na; ++i) {
        uint8_t ma = ta.U8();
        uint8_t mb = tb.U8();
        if (ma != mb || !IsTypeEntryMarker(ma)) return 0;
        TypeIndex ta_type = ta.U32();
        TypeIndex tb_type = tb.U32();
        if (ta.error || tb.error) return 0;
        if (!EqualTypes(ta_type, tb_type, depth + 1, steps)) return 0;
        ta.p = SkipMemberEntry(ta.p, ta.end);
        tb.p = SkipMemberEntry(tb.p, tb.end);
      }
      return 1;
    }
    case kTagPointer: {
      // The peek refuses a pair in which only one pointer names its target. If neither does, both
      // targets read as kNoType, which resolves to 0 and compares equal.
      if (ca.U8() != cb.U8() || ca.Peek() != cb.Peek()) return 0;
      TypeIndex ta_type = ReadTypeEntry(ca);
      TypeIndex tb_type = ReadTypeEntry(cb);
      return EqualTypes(ta_type, tb_type, depth + 1, steps);
    }
    default: return 1;
  }
}

// kStop means that the visitor has what it wanted, kContinue that the list ended, and kFail that a
// record could not be read or a limit was passed.
enum class Walk { kContinue, kStop, kFail };

// Receives each member in walk order; true ends the walk.
class MemberVisitor {
 public:
  virtual ~MemberVisitor() = default;
  virtual bool Visit(const MemberInfo& member) = 0;
};

// Passed by reference through the recursion, so that the limit covers the whole walk and not each
// base class separately.
struct WalkBudget {
  uint32_t entries = 0;
};

// One member list entry: its type entry and its name entry.
struct ListEntry {
  uint8_t marker;
  TypeIndex type;
  NameEntry name;
};

// Works for both list layouts. With alternating entries each cursor skips the part meant for the
// other; with all type entries first, there is nothing to skip between two entries.
bool NextListEntry(RecordCursor& types, RecordCursor& names, ListEntry* entry) {
  entry->marker = types.Peek();
  if (!IsTypeEntryMarker(entry->marker)) return false;
  types.U8();
  entry->type = types.U32();
  types.p = SkipMemberEntry(types.p, types.end);
  names.p = SkipTypeEntry(names.p, names.end);
  if (!ReadNameEntry(names, &entry->name)) return false;
  return !types.error && !names.error;
}

bool LookupStatic(const NameEntry& entry, uint32_t* address) {
  // Room for two names of up to 255 bytes, two colons and the terminator: 513 bytes.
  char name[2 * 255 + 3];
  size_t n = 0;
  std::memcpy(name + n, entry.tag, entry.tag_length);
  n += entry.tag_length;
  name[n++] = ':';
  name[n++] = ':';
  std::memcpy(name + n, entry.name, entry.name_length);
  n += entry.name_length;
  name[n] = '\0';
  return LookupSymbolAddress(name, address) != 0;
}

// Visits the record's own members first and then recurses into its base classes, so a search by
// name meets a derived member before a base member of the same name. Offsets add up on the way: a
// base class at 8 with a member at 4 gives 12.
Walk WalkMembers(TypeIndex t, uint32_t base, int nesting, int depth, const uint8_t* base_tag,
                 uint8_t base_tag_length, MemberVisitor& visitor, WalkBudget& budget) {
  if (depth > kMaxTypeDepth) {
    Fault(kTypeRecordTooDeep);
    return Walk::kFail;
  }
  AggregateHeader header;
  if (!ReadAggregateHeader(t, &header)) return Walk::kFail;
  // Own members first.
  RecordCursor types{header.list.type, header.list.end};
  RecordCursor names{header.list.name, header.list.end};
  for (uint32_t i = 0; i < header.count; ++i) {
    ListEntry entry;
    if (++budget.entries > kMaxMemberWalkEntries) {
      Fault(kTypeRecordTooDeep);
      return Walk::kFail;
    }
    if (!NextListEntry(types, names, &entry)) return Walk::kFail;
    if (entry.marker != kTypeEntry) continue;
    MemberInfo member = {entry.type,
                         entry.name.name,
                         entry.name.name_length,
                         base + entry.name.offset,
                         entry.name.bit_field,
                         entry.name.is_static,
                         0,
                         base_tag,
                         base_tag_length};
    // A static member without a symbol is passed over and so takes no number in the count of
    // WalkToMember.
    if (entry.name.is_static && !LookupStatic(entry.name, &member.static_address)) continue;
    if (visitor.Visit(member)) return Walk::kStop;
  }
  // Then the members of the base classes, each at the running address of its entry.
  types = {header.list.type, header.list.end};
  names = {header.list.name, header.list.end};
  for (uint32_t i = 0; i < header.count; ++i) {
    ListEntry entry;
    if (!NextListEntry(types, names, &entry)) return Walk::kFail;
    // A kBaseClassOnceEntry is followed only from the outermost record, so a nested base that
    // lists the same class again does not repeat its members.
    bool descend =
        entry.marker == kBaseClassEntry || (entry.marker == kBaseClassOnceEntry && nesting == 0);
    if (!descend) continue;
    AggregateHeader base_header;
    if (!ReadAggregateHeader(entry.type, &base_header)) return Walk::kFail;
    Walk result = WalkMembers(entry.type, base + entry.name.offset, nesting + 1, depth + 1,
                              base_header.tag_name, base_header.tag_name_length, visitor, budget);
    if (result != Walk::kContinue) return result;
  }
  return Walk::kContinue;
}

class CountingVisitor : public MemberVisitor {
 public:
  CountingVisitor(uint32_t n, MemberInfo* out) : remaining_(n), out_(out) {}
  bool Visit(const MemberInfo& member) override {
    if (remaining_-- != 0) return false;
    *out_ = member;
    return true;
  }

 private:
  uint32_t remaining_;
  MemberInfo* out_;
};

class NameVisitor : public MemberVisitor {
 public:
  NameVisitor(const char* name, MemberInfo* out)
      : name_(name), length_(std::strlen(name)), out_(out) {}
  bool Visit(const MemberInfo& member) override {
    // Member names have no terminator, so the lengths are compared before the bytes.
    if (member.name_length != length_ || std::memcmp(member.name, name_, length_) != 0)
      return false;
    *out_ = member;
    return true;
  }

 private:
  const char* name_;
  size_t length_;
  MemberInfo* out_;
};

}  // namespace

// --- Writing ---

TypeRecordWriter MakeTypeRecordWriter(uint8_t* data, uint32_t capacity) {
  return {data, capacity, 0, false};
}

namespace {
// Refuses every write after the first one that did not fit, so no field follows a gap and one test
// of overflow at the end is enough.
bool Room(TypeRecordWriter& out, uint32_t n) {
  if (out.overflow || out.capacity - out.length < n) {
    out.overflow = true;
    return false;
  }
  return true;
}
void Raw(TypeRecordWriter& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.data[out.length++] = static_cast<uint8_t>(value >> (8 * i));
}
}  // namespace

void PutRecordByte(TypeRecordWriter& out, uint8_t value) {
  if (Room(out, 1)) Raw(out, value, 1);
}
void PutRecordU16(TypeRecordWriter& out, uint16_t value) {
  if (Room(out, 2)) Raw(out, value, 2);
}
void PutRecordU32(TypeRecordWriter& out, uint32_t value) {
  if (Room(out, 4)) Raw(out, value, 4);
}

void PutTypeEntry(TypeRecordWriter& out, uint8_t marker, TypeIndex type) {
  if (!Room(out, 5)) return;
  Raw(out, marker, 1);
  Raw(out, type, 4);
}

void PutNameReference(TypeRecordWriter& out, NameHandle name) {
  if (!Room(out, 5)) return;
  Raw(out, kNameReference, 1);
  Raw(out, name, 4);
}

// Picks the shortest form and returns the bytes written, or 0 without room: 200 takes 2 bytes, 300
// takes 3 and 70000 takes 5.
uint32_t EncodeNumber(TypeRecordWriter& out, uint32_t n) {
  uint8_t marker = n < 256 ? kNumber8 : n <= 0xFFFF ? kNumber16 : kNumber32;
  int bytes = n < 256 ? 1 : n <= 0xFFFF ? 2 : 4;
  if (!Room(out, 1 + bytes)) return 0;
  Raw(out, marker, 1);
  Raw(out, n, bytes);
  return 1 + bytes;
}

// Stores the size in bits, which ReadBitSizeBytes turns back into bytes: 4 is the single byte 32,
// and 100 is kBitSize16 followed by 800. The limit of 8191 is the last size whose bit count,
// 65528, fits 16 bits.
uint32_t EncodeBitSize(TypeRecordWriter& out, uint32_t bytes) {
  bytes = std::min(bytes, kMaxEncodedBitSizeBytes);
  if (bytes < 32) {
    if (!Room(out, 1)) return 0;
    Raw(out, bytes * 8, 1);
    return 1;
  }
  if (bytes <= 8191) {
    if (!Room(out, 3)) return 0;
    Raw(out, kBitSize16, 1);
    Raw(out, bytes * 8, 2);
    return 3;
  }
  if (!Room(out, 5)) return 0;
  Raw(out, kBitSize32, 1);
  Raw(out, bytes * 8, 4);
  return 5;
}

uint32_t EncodeCountedName(TypeRecordWriter& out, const char* name, size_t length) {
  // The length field is one byte, so longer names are cut to 255 bytes.
  uint32_t n = static_cast<uint32_t>(std::min<size_t>(length, 255));
  if (!Room(out, 2 + n)) return 0;
  Raw(out, kCountedName, 1);
  Raw(out, n, 1);
  if (n) std::memcpy(out.data + out.length, name, n);
  out.length += n;
  return 2 + n;
}

// --- The type table ---

void ResetTypeTable() {
  g_types.blocks.clear();
  g_types.blocks.reserve(PoolCapacity.type_slot_blocks);
  // Cached indexes belong to the table being emptied; a zero type marks an unused entry.
  std::memset(g_types.pointer_cache, 0, sizeof g_types.pointer_cache);
  TypeSlotCount = 0;
  TypeRecordError = kTypeRecordOk;
}

uint32_t* TypeSlotByIndex(TypeIndex t) {
  if (t < kFirstSlotType || t == kNoType) return nullptr;
  uint32_t slot = t - kFirstSlotType;
  uint32_t block = slot / kTypeSlotsPerBlock;
  if (block >= g_types.blocks.size()) return nullptr;
  return reinterpret_cast<uint32_t*>(g_types.blocks[block]) + slot % kTypeSlotsPerBlock;
}

int AddTypeSlotBlock() {
  if (g_types.blocks.size() >= PoolCapacity.type_slot_blocks) return 1;
  uint8_t* block = AllocZeroedPoolBlock();
  if (!block) return 1;
  g_types.blocks.push_back(block);
  return 0;
}

// Unlike the block of AddTypeSlotBlock this one is not asked for zeroed, so the caller has to fill
// its slots.
uint32_t* AppendTypeSlotBlock() {
  if (g_types.blocks.size() >= PoolCapacity.type_slot_blocks) return nullptr;
  uint8_t* block = AllocPoolBlock();
  if (!block) return nullptr;
  g_types.blocks.push_back(block);
  return reinterpret_cast<uint32_t*>(block);
}

uint32_t TypeSlotBlockCount() { return static_cast<uint32_t>(g_types.blocks.size()); }

// Only reserves the number: no block is taken and the slot is not written here.
TypeIndex TakeNewTypeIndex() { return kFirstSlotType + TypeSlotCount++; }

int StoreTypeRecord(uint32_t slot, const uint8_t* start, const uint8_t* end, PoolHandle handle) {
  // Blocks are added until both the next free slot and the given one are covered, since the given
  // slot can lie ahead of TypeSlotCount.
  while (TypeSlotCount / kTypeSlotsPerBlock >= g_types.blocks.size() ||
         slot / kTypeSlotsPerBlock >= g_types.blocks.size()) {
    if (AddTypeSlotBlock()) return 3;
  }
  if (end < start) return 3;
  PoolHandle stored = AppendPoolData(handle, static_cast<uint32_t>(end - start), start);
  if (stored == kNoPoolHandle) return 3;
  *TypeSlotByIndex(kFirstSlotType + slot) = stored;
  return 0;
}

TypeIndex NewTypeRecord(const uint8_t* bytes, uint32_t length) {
  // In an empty table the numbering starts at kFirstCastTypeSlot, and the slots below it get no
  // record here.
  if (TypeSlotCount == 0) {
    if (g_types.blocks.empty() && AddTypeSlotBlock()) return 0;
    TypeSlotCount = kFirstCastTypeSlot;
  } else if (TypeSlotCount / kTypeSlotsPerBlock >= g_types.blocks.size()) {
    if (AddTypeSlotBlock()) return 0;
  }
  PoolHandle handle = AddPoolData(length, bytes);
  if (handle == kNoPoolHandle) return 0;
  const TypeIndex t = kFirstSlotType + TypeSlotCount++;
  *TypeSlotByIndex(t) = handle;
  return t;
}

// Gives the same index for the same target and kind, looking in the cache first, then through
// every slot, and adding a record only when both fail. Target 300 with kind 1 uses cache entry
// (9300 + 1) % 256 = 85.
TypeIndex NewPointerType(TypeIndex target, uint8_t kind) {
  const uint8_t wanted[kPointerRecordBytes] = {kTagPointer,
                                               kind,
                                               kTypeEntry,
                                               static_cast<uint8_t>(target),
                                               static_cast<uint8_t>(target >> 8),
                                               static_cast<uint8_t>(target >> 16),
                                               static_cast<uint8_t>(target >> 24)};
  PointerTypeCacheEntry& cached =
      g_types.pointer_cache[(target * 31u + kind) % kPointerTypeCacheSize];
  auto same = [&](TypeIndex t) {
    uint32_t length = 0;
    const uint8_t* record = TypeRecordBytes(t, &length);
    return record && length == kPointerRecordBytes &&
           std::memcmp(record, wanted, kPointerRecordBytes) == 0;
  };
  // The record is compared again because StoreTypeRecord can put other bytes into a slot after it
  // was cached.
  if (cached.type && cached.target == target && cached.kind == kind && same(cached.type))
    return cached.type;
  TypeIndex found = 0;
  for (uint32_t slot = 0; slot < TypeSlotCount && !found; ++slot) {
    if (same(kFirstSlotType + slot)) found = kFirstSlotType + slot;
  }
  if (!found) found = NewTypeRecord(wanted, kPointerRecordBytes);
  if (found) cached = {target, kind, found};
  return found;
}

// Never returns an empty record: callers read the tag byte record[0] after testing only for null.
const uint8_t* TypeRecordBytes(TypeIndex t, uint32_t* length) {
  *length = 0;
  const uint32_t* slot = TypeSlotByIndex(t);
  if (!slot || *slot == kNoPoolHandle) return nullptr;
  const uint8_t* record = PoolItemData(*slot, length);
  if (!record || *length == 0) {
    *length = 0;
    return nullptr;
  }
  return record;
}

// --- Queries ---

TypeIndex ResolveTypeIndex(TypeIndex t) { return Resolve(t); }

uint32_t TypeSize(TypeIndex t) { return SizeOf(t, 0); }

uint32_t BaseTypeSize(TypeIndex t) {
  if (t == 0) return 0;
  if (t & kPointerBits) return 4;
  return kBaseTypeSizes[t & 0x0F];
}

const char* BaseTypeName(TypeIndex t) { return kBaseTypeNames[t & 0x0F]; }

TypeIndex FindStructByTag(const char* name) {
  const size_t length = std::strlen(name);
  // Untagged records have a tag length of 0 and must not match.
  if (length == 0) return 0;
  for (uint32_t slot = 0; slot < TypeSlotCount; ++slot) {
    const TypeIndex t = kFirstSlotType + slot;
    uint32_t record_length = 0;
    const uint8_t* record = TypeRecordBytes(t, &record_length);
    // The tag byte is tested before ReadAggregateHeader, which follows aliases; otherwise the
    // index of an alias could be returned in place of the struct itself.
    if (!record || (record[0] != kTagStruct && record[0] != kTagClass)) continue;
    AggregateHeader header;
    if (!ReadAggregateHeader(t, &header)) continue;
    if (header.tag_name_length == length && std::memcmp(header.tag_name, name, length) == 0)
      return t;
  }
  return 0;
}

int TypesEqual(TypeIndex a, TypeIndex b, int depth) {
  uint32_t steps = 0;
  return EqualTypes(a, b, depth, steps);
}

bool ReadArrayRecord(TypeIndex t, uint32_t* size_field, TypeIndex* element) {
  uint32_t length = 0;
  const uint8_t* record = TypeRecordBytes(Resolve(t), &length);
  if (!record || record[0] != kTagArray) return false;
  RecordCursor c{record + 1, record + length};
  *size_field = ReadBitSizeBytes(c);
  *element = ReadTypeEntry(c);
  return true;
}

bool ReadPointerRecord(TypeIndex t, uint8_t* kind, TypeIndex* target) {
  uint32_t length = 0;
  const uint8_t* record = TypeRecordBytes(Resolve(t), &length);
  if (!record || record[0] != kTagPointer) return false;
  RecordCursor c{record + 1, record + length};
  *kind = c.U8();
  *target = ReadTypeEntry(c);
  return true;
}

// The value behind returns stays 0 when the record does not say what the function gives back. The
// call still answers true, since that only tells that the type is a function.
bool ReadFunctionRecord(TypeIndex t, uint8_t* returns, TypeIndex* result) {
  uint32_t length = 0;
  const uint8_t* record = TypeRecordBytes(Resolve(t), &length);
  if (!record || record[0] != kTagFunction) return false;
  RecordCursor c{record + 1, record + length};
  *returns = 0;
  *result = kNoType;
  if (c.U8() != kFunctionMark) return true;
  if (c.Peek() == kReturnsVoid) {
    *returns = kReturnsVoid;
  } else if ((*result = ReadTypeEntry(c)) != kNoType) {
    *returns = kTypeEntry;
  }
  return true;
}

// An enum without a tag gives a length of 0 and a pointer to the record's end, not null.
bool ReadEnumRecord(TypeIndex t, TypeIndex* underlying, const uint8_t** tag_name,
                    uint8_t* tag_name_length) {
  uint32_t length = 0;
  const uint8_t* record = TypeRecordBytes(Resolve(t), &length);
  if (!record || record[0] != kTagEnum) return false;
  RecordCursor c{record + 1, record + length};
  *underlying = ReadTypeEntry(c);
  *tag_name = record + length;
  *tag_name_length = 0;
  ReadCountedName(c, tag_name, tag_name_length);
  return true;
}

// Takes the index unresolved, because Resolve would step past the alias whose name is wanted. The
// reference follows the tag byte and the four bytes of the target.
NameHandle AliasNameHandle(TypeIndex t) {
  uint32_t length = 0;
  const uint8_t* record = TypeRecordBytes(t, &length);
  if (!record || record[0] != kTagAlias) return 0;
  RecordCursor c{record + 5, record + length};
  if (c.Peek() != kNameReference) return 0;
  c.U8();
  NameHandle name = c.U32();
  return c.error ? 0 : name;
}

// --- Struct, union and class records ---

uint32_t MemberListStart(const uint8_t* record, uint32_t length, MemberListCursors* cursors) {
  const uint8_t* end = record + length;
  *cursors = {end, end, end};
  RecordCursor c{record + 1, end};
  ReadBitSizeBytes(c);
  uint32_t count = ReadCount(c);
  const uint8_t* name = nullptr;
  uint8_t name_length = 0;
  // The name field must be there, even with length 0; without it the count is 0 and the cursors
  // stay at the end.
  if (c.error || !ReadCountedName(c, &name, &name_length)) return 0;
  const uint8_t* list = c.p;
  // An alternating list has a name right after the first 5-byte type entry. With one member both
  // layouts look alike, and both branches lead to the same name.
  bool interleaved = ObjectFormatKind == kObjectFormatElf && c.Peek(5) == kCountedName;
  cursors->type = list;
  if (interleaved) {
    cursors->name = list;
  } else {
    // Three members put the names 15 bytes in; a count too large for the record stops at its end.
    size_t skip = std::min<size_t>(static_cast<size_t>(count) * 5, c.Left());
    cursors->name = list + skip;
  }
  return count;
}

bool ReadAggregateHeader(TypeIndex t, AggregateHeader* header) {
  t = Resolve(t);
  uint32_t length = 0;
  const uint8_t* record = TypeRecordBytes(t, &length);
  if (!record || (record[0] != kTagStruct && record[0] != kTagClass)) return false;
  RecordCursor c{record + 1, record + length};
  header->tag = record[0];
  header->size = ReadBitSizeBytes(c);
  // Read only to move on to the name; the count itself comes from MemberListStart.
  ReadCount(c);
  header->tag_name = nullptr;
  header->tag_name_length = 0;
  ReadCountedName(c, &header->tag_name, &header->tag_name_length);
  if (!header->tag_name) header->tag_name = record + length;
  header->count = MemberListStart(record, length, &header->list);
  return !c.error;
}

const uint8_t* SkipTypeEntry(const uint8_t* cursor, const uint8_t* end) {
  if (cursor < end && IsTypeEntryMarker(*cursor) && end - cursor >= 5) return cursor + 5;
  return cursor;
}

const uint8_t* SkipMemberEntry(const uint8_t* cursor, const uint8_t* end) {
  RecordCursor c{cursor, end};
  if (c.Peek() != kCountedName) return cursor;
  NameEntry entry;
  ReadNameEntry(c, &entry);
  return c.p;
}

// Takes a record for a union when it has at least two members and all start at offset 0 without
// bit fields or statics. A single member at 0 tells nothing, so such a record stays a struct.
bool RecordPrintsAsUnion(const AggregateHeader& header) {
  if (header.tag != kTagStruct || header.count <= 1) return false;
  RecordCursor names{header.list.name, header.list.end};
  for (uint32_t i = 0; i < header.count; ++i) {
    names.p = SkipTypeEntry(names.p, names.end);
    NameEntry entry;
    if (!ReadNameEntry(names, &entry)) return false;
    if (entry.bit_field_location || entry.is_static || entry.offset != 0) return false;
  }
  return true;
}

uint32_t StaticMemberAddress(const char* tag, size_t tag_length, const char* member,
                             size_t member_length) {
  NameEntry entry;
  entry.tag = reinterpret_cast<const uint8_t*>(tag);
  entry.tag_length = static_cast<uint8_t>(std::min<size_t>(tag_length, 255));
  entry.name = reinterpret_cast<const uint8_t*>(member);
  entry.name_length = static_cast<uint8_t>(std::min<size_t>(member_length, 255));
  uint32_t address = 0;
  return LookupStatic(entry, &address) ? address : 0;
}

// Here n counts from 0 over the own members and then those of the base classes. Too few members
// and an unreadable record both give false and leave the output unwritten.
bool WalkToMember(TypeIndex record, uint32_t n, MemberInfo* member) {
  CountingVisitor visitor(n, member);
  WalkBudget budget;
  return WalkMembers(record, 0, 0, 0, nullptr, 0, visitor, budget) == Walk::kStop;
}

bool FindMemberByName(TypeIndex record, const char* name, MemberInfo* member) {
  NameVisitor visitor(name, member);
  WalkBudget budget;
  return WalkMembers(record, 0, 0, 0, nullptr, 0, visitor, budget) == Walk::kStop;
}
