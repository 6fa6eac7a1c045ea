// Type records and the type queries.
//
// Every typed entity refers to its type by a 32-bit TypeIndex: 0 to 255 are base types (bits 0
// to 3 the base code, bit 7 set on every base type made, bit 5 or 6 a pointer to it), 512 and up
// select a slot of the type table, which holds the name-pool handle of the type's encoded
// record. The loaders write records with the encoders below; the queries read them in place
// through a bounded cursor, so a record never reads past its stored length.
//
// Records come from object files: every recursion through them is bounded. A query that meets
// an unknown tag or a chain deeper than kMaxTypeDepth gives a neutral result (0, no type) and
// sets TypeRecordError, which the engine side turns into its internal error.
#pragma once
#include <cstddef>
#include <cstdint>

#include "symbols/storage/name_pool.h"

using TypeIndex = uint32_t;

constexpr TypeIndex kNoType = 0xFFFFFFFF;
constexpr TypeIndex kFirstSlotType = 512;
constexpr uint32_t kTypeSlotsPerBlock = 8192;
constexpr uint32_t kFirstCastTypeSlot = 32;  // the first record NewTypeRecord makes: 544
constexpr TypeIndex kBaseTypeMark = 0x80;
constexpr TypeIndex kPointerBits = 0x60;  // bit 5 or 6: a pointer to the base type
constexpr TypeIndex kBaseChar = 0x80;
constexpr TypeIndex kBaseShort = 0x81;
constexpr TypeIndex kBaseInt = 0x82;
constexpr TypeIndex kBaseUnsignedInt = 0x86;
constexpr TypeIndex kBaseVoid = 0x8F;

// Record tags (the first byte).
constexpr uint8_t kTagAlias = 0x83;
constexpr uint8_t kTagArray = 'x';
constexpr uint8_t kTagStruct = 'y';  // struct or union
constexpr uint8_t kTagClass = '|';
constexpr uint8_t kTagPointer = 'z';
constexpr uint8_t kTagFunction = 'u';
constexpr uint8_t kTagEnum = '{';
constexpr uint8_t kTagBitField = '\\';

// Field markers inside records.
constexpr uint8_t kNumber8 = 0x88;
constexpr uint8_t kNumber16 = 0x89;
constexpr uint8_t kNumber32 = 0x90;
constexpr uint8_t kBitSize16 = 0x85;
constexpr uint8_t kBitSize32 = 0x86;
constexpr uint8_t kCountedName = 0x82;
constexpr uint8_t kTypeEntry = 0x83;
constexpr uint8_t kNameReference = 0xA0;
constexpr uint8_t kBaseClassEntry = 0xA1;      // members count as this record's
constexpr uint8_t kBaseClassOnceEntry = 0xA2;  // the same, but not inside a base class
constexpr uint8_t kFunctionMark = 0x80;
constexpr uint8_t kReturnsVoid = 0x81;
constexpr uint8_t kBitFieldLocation = '\\';
constexpr uint8_t kStaticMemberLocation = ']';
constexpr uint8_t kPointerKindReference = 'u';
constexpr uint8_t kPointerKindLong = 's';  // 's' and below: 4 bytes; above: 2

// ObjectFormatKind: set by the loaders, changes array sizes and member-list layouts.
constexpr uint16_t kObjectFormatCoff = 0;
constexpr uint16_t kObjectFormatElf = 1;     // ELF with DWARF 1 or 2
constexpr uint16_t kObjectFormatVdebug = 2;  // ELF with .vdebug sections
extern uint16_t ObjectFormatKind;

extern uint32_t TypeSlotCount;  // slots in use (the loaders advance it with TakeNewTypeIndex)

constexpr int kMaxTypeDepth = 64;
constexpr int kTypesEqualDepth = 15;  // TypesEqual takes deeper types as equal
constexpr uint16_t kTypeRecordOk = 0;
constexpr uint16_t kTypeRecordUnknownTag = 1;
constexpr uint16_t kTypeRecordTooDeep = 2;
extern uint16_t TypeRecordError;  // sticky; cleared by the caller that reports it

// --- Writing records ---

// A bounded build area for one record: a write beyond the capacity writes nothing and sets
// `overflow`, which the loader checks once when the record is complete.
struct TypeRecordWriter {
  uint8_t* data;
  uint32_t capacity;
  uint32_t length;
  bool overflow;
};
TypeRecordWriter MakeTypeRecordWriter(uint8_t* data, uint32_t capacity);
void PutRecordByte(TypeRecordWriter& out, uint8_t value);
void PutRecordU16(TypeRecordWriter& out, uint16_t value);
void PutRecordU32(TypeRecordWriter& out, uint32_t value);
// A type entry: 0x83 (or 0xA1, 0xA2 for base classes) and the TypeIndex.
void PutTypeEntry(TypeRecordWriter& out, uint8_t marker, TypeIndex type);
// An alias's name: 0xA0 and the NameHandle.
void PutNameReference(TypeRecordWriter& out, NameHandle name);
// A number in its shortest form: 0x88 and a byte, 0x89 and u16, or 0x90 and u32. Returns the
// bytes written (2, 3 or 5), 0 when they did not fit.
uint32_t EncodeNumber(TypeRecordWriter& out, uint32_t n);
// A size field from a byte count s: one byte s*8 below 32, 0x85 and u16 s*8 up to 8191, else
// 0x86 and u32 s*8 (s is taken as at most 0x1FFFFFFF). Returns the bytes written, 0 when full.
uint32_t EncodeBitSize(TypeRecordWriter& out, uint32_t bytes);
// A counted name: 0x82, a length byte and the characters (cut to 255). Returns the bytes
// written, 0 when they did not fit.
uint32_t EncodeCountedName(TypeRecordWriter& out, const char* name, size_t length);

// --- The type table ---

void ResetTypeTable();
// The slot of a TypeIndex of 512 or more; null outside the slot blocks taken (an empty slot).
uint32_t* TypeSlotByIndex(TypeIndex t);
// One more zero-filled slot block: 0, or 1 when the table has its 2P blocks or none is left.
int AddTypeSlotBlock();
// One more slot block whose slots the caller fills (a prebuilt type table); null when the table
// has its 2P blocks or none is left.
uint32_t* AppendTypeSlotBlock();
uint32_t TypeSlotBlockCount();
// The next TypeIndex of a loader: 512 + the slot count, which it advances.
TypeIndex TakeNewTypeIndex();
// Appends the bytes [start, end) to the record of slot `slot` (TypeIndex slot + 512) in the
// item `handle` (a new item when 0) and stores the resulting handle in the slot, first taking
// slot blocks as needed. 0, or 3 when no block or no pool space is left.
int StoreTypeRecord(uint32_t slot, const uint8_t* start, const uint8_t* end, PoolHandle handle);
// A record made at run time (casts, '&', array decay): stored in the next slot; the first one in
// an empty table gets 544. Returns its TypeIndex, 0 when the table or the pool is full (the
// evaluator then sets CommandError to -1).
TypeIndex NewTypeRecord(const uint8_t* bytes, uint32_t length);
// The pointer record 'z', kind, 0x83, target. An identical record made before is handed out
// again, so repainted windows never use up the slots.
TypeIndex NewPointerType(TypeIndex target, uint8_t kind);
// The bytes of a type's record and their number; null for base types and empty slots.
const uint8_t* TypeRecordBytes(TypeIndex t, uint32_t* length);

// --- Queries ---

// Through aliases: base types stay, kNoType becomes 0.
TypeIndex ResolveTypeIndex(TypeIndex t);
// Size in bytes (0 when the last load ran out of memory, or the slot is empty).
uint32_t TypeSize(TypeIndex t);
// Size of a base type code 0..15 (and of index 0: 0).
uint32_t BaseTypeSize(TypeIndex t);
const char* BaseTypeName(TypeIndex t);
// The first struct, union or class record whose tag name is `name` exactly; 0 when none.
TypeIndex FindStructByTag(const char* name);
// 1 when two types are structurally equal; callers pass depth 0.
int TypesEqual(TypeIndex a, TypeIndex b, int depth);
// The parts of an array record: its size field (bytes, or elements under ELF) and its element
// type (kNoType when missing). False when the type is no array record.
bool ReadArrayRecord(TypeIndex t, uint32_t* size_field, TypeIndex* element);
// The parts of a pointer record: its kind letter and target (kNoType when missing). False
// when the type is no pointer record.
bool ReadPointerRecord(TypeIndex t, uint8_t* kind, TypeIndex* target);
// The result of a function record: `returns` is kReturnsVoid, kTypeEntry (with `result`) or 0
// when the record does not say. False when the type is no function record.
bool ReadFunctionRecord(TypeIndex t, uint8_t* returns, TypeIndex* result);
// The parts of an enum record: its underlying type (kNoType when none is given) and tag name.
bool ReadEnumRecord(TypeIndex t, TypeIndex* underlying, const uint8_t** tag_name,
                    uint8_t* tag_name_length);
// The 0xA0 name of an alias record (not resolved), 0 when it has none.
NameHandle AliasNameHandle(TypeIndex t);

// --- Struct, union and class records ---

// Two cursors into a member list: type entries and name entries (the same place in the
// interleaved layout, the list start + 5 * count in the separate one).
struct MemberListCursors {
  const uint8_t* type;
  const uint8_t* name;
  const uint8_t* end;  // the record's end
};
// The head of a 'y' or '|' record.
struct AggregateHeader {
  uint8_t tag;
  uint32_t size;
  uint32_t count;  // 0 when the tag name is not where it belongs
  const uint8_t* tag_name;
  uint8_t tag_name_length;
  MemberListCursors list;
};
// False when the type is no struct, union or class record (or its head is cut short).
bool ReadAggregateHeader(TypeIndex t, AggregateHeader* header);
uint32_t MemberListStart(const uint8_t* record, uint32_t length, MemberListCursors* cursors);
// Pass over a type entry (0x83, 0xA1, 0xA2) or a name entry (counted name, location and any
// numbers after it) when one stands at the cursor; the cursor never passes `end`.
const uint8_t* SkipTypeEntry(const uint8_t* cursor, const uint8_t* end);
const uint8_t* SkipMemberEntry(const uint8_t* cursor, const uint8_t* end);
// A 'y' record with more than one member and every member at offset 0 (no bit field, no static).
bool RecordPrintsAsUnion(const AggregateHeader& header);
// The address of the global symbol "tag::member"; 0 when there is none.
uint32_t StaticMemberAddress(const char* tag, size_t tag_length, const char* member,
                             size_t member_length);

// One member found by a member walk.
struct MemberInfo {
  TypeIndex type;
  const uint8_t* name;
  uint8_t name_length;
  uint32_t offset;     // from the start of the walked record, bases included
  uint32_t bit_field;  // width << 8 | bit position; 0 for a plain member
  bool is_static;
  uint32_t static_address;
  const uint8_t* base_tag;  // the base class it is inherited from; null for own members
  uint8_t base_tag_length;
};
// Member n of a struct, union or class, numbered from 0: its own members first, then those of
// its base classes (0xA1 always, 0xA2 only at the outermost level). False when there is no
// member n or the list is malformed (a base chain deeper than kMaxTypeDepth also sets
// TypeRecordError).
bool WalkToMember(TypeIndex record, uint32_t n, MemberInfo* member);
// The first member in walk order called `name` (an own member hides an inherited one).
bool FindMemberByName(TypeIndex record, const char* name, MemberInfo* member);
