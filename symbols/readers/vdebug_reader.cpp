// The ".vdebug" records of the -XN tool chain: modules, functions and blocks become scope
// records, variables scope records or symbol types, and type records (structures read twice:
// their members' types, then their names) are stored in the type map's slots.
#include "symbols/readers/vdebug_reader.h"

#include <string>

#include "symbols/readers/reader_helpers.h"
#include "symbols/readers/dwarf1_reader.h"
#include "symbols/readers/dwarf2_reader.h"
#include "symbols/readers/dwarf_types.h"
#include "symbols/readers/load_result.h"
#include "symbols/storage/modules_lines.h"
#include "symbols/storage/name_pool.h"
#include "symbols/storage/scopes.h"
#include "symbols/storage/symbol_table.h"

// Value sizes of the attribute codes 0 to 0x33.
const uint8_t kVdAttributeSizes[kVdLastAttribute + 1] = {
    0, 2, 4, 2, 4, 4, 4, 4, 2, 2, 4, 4, 4, 4, 4, 4, 4, 4, 2, 4, 2, 4, 2, 4, 6, 4,
    4, 4, 4, 4, 4, 4, 4, 2, 4, 4, 4, 4, 2, 2, 4, 4, 2, 2, 4, 2, 4, 4, 4, 4, 4, 2,
};

namespace {

using vsupport::ByteCursor;

bool Bad() { return DwarfFail(kLoadBadFormat); }
bool Full() { return DwarfFail(kLoadTableFull); }

// 1 << 13 is 8192, so this must stay in step with kTypeMapEntriesPerBlock.
constexpr uint32_t kTypeMapBlockShift = 13;
// A structure's list goes from none to types to names and back to none; an enumeration starts at
// names.
constexpr uint8_t kListNone = 0;
constexpr uint8_t kListTypes = 1;
constexpr uint8_t kListNames = 2;
constexpr uint32_t kBitsPerUnit = 32;
constexpr uint32_t kUnitBitsMask = 31;
// Fundamental types beyond the DWARF 1 table: 24 char, 25 unsigned char, later ones char.
constexpr uint16_t kVdCharCode = 24;
constexpr uint16_t kVdUnsignedCharCode = 25;
constexpr TypeIndex kUnsignedChar = 0x84;

// The record of a structure or an enumeration being collected.
struct VdebugBuilder {
  // Holds the part of the record not yet flushed; a large structure passes through it in several
  // pieces.
  uint8_t area[kVdBuildAreaBytes];
  TypeRecordWriter out;
  TypeIndex type;
  PoolHandle handle;    // the pool item the record is appended to; 0 before the first flush
  uint8_t list;         // kListNone, kListTypes, kListNames
  uint32_t nesting;     // inner lists (arrays), in steps of kVdNestingStep
  size_t first_member;  // the record after the structure's head
  // The count written into the structure's head; both passes over the members must arrive at it.
  uint32_t declared_members;
  uint32_t typed_members;
  uint32_t named_members;
  bool enumeration;
};

// Everything carried from one record to the next; ReadVdebugInfo clears it at the start of a read.
struct VdebugState {
  const VdebugSections* sections;
  VdebugBuilder builder;
  uint32_t module_scope;  // the current kind-1 record (kNoScope none)
  // False until the first range arrives, which replaces the module's zero location instead of
  // being merged with it.
  bool module_has_range;
  uint32_t function_depth;
  // Open blocks of the current function; level 0 is the function itself, whose block record
  // HandleFunction adds.
  int block_depth;
  uint32_t blocks[kVdMaxBlockDepth];
  // True while block records have been added that no CloseScopeChain call has closed yet.
  bool chain_open;
};
VdebugState g_vd;

// A name of ".vdbstrtab"; false when the offset or the string lies outside it.
bool NameAt(uint32_t offset, std::string* name) {
  name->clear();
  // A record without a name is valid and gives an empty string, which callers must tell from a
  // failure by the result.
  if (offset == kNoVdebugName) return true;
  const std::span<const uint8_t> strings = g_vd.sections->strings.bytes;
  if (offset >= strings.size()) return Bad();
  ByteCursor cursor(strings.subspan(offset));
  const std::string_view text = cursor.CString();
  // A string with no terminator before the section's end is a format error.
  if (!cursor.Ok()) return Bad();
  name->assign(text);
  return true;
}

// Takes off one underscore at most: "_count" becomes "count" and "__x" becomes "_x".
std::string WithoutUnderscore(std::string name) {
  if (!name.empty() && name[0] == '_') name.erase(0, 1);
  return name;
}

TypeIndex VdFundamentalType(uint16_t code) {
  if (code == kVdCharCode) return kBaseChar;
  if (code == kVdUnsignedCharCode) return kUnsignedChar;
  if (code > kVdUnsignedCharCode) return kBaseChar;
  return FundamentalType(code);
}

// The TypeIndex of the record at `offset` of ".vdebug".
TypeIndex RecordType(uint32_t offset) {
  // Checked before the type map is asked, so that a reference beyond the section is reported as
  // bad format; callers take 0 as failure.
  if (offset >= g_vd.sections->vdebug.bytes.size()) {
    Bad();
    return 0;
  }
  // The type map takes the key divided by 16 for the -XN tool chain.
  return EntrySlotType(offset);
}

bool StoreRecord(uint32_t offset, const TypeRecordWriter& out, TypeIndex* stored) {
  const TypeIndex type = RecordType(offset);
  if (type == 0) return false;
  // Slots are numbered from 0, so the first slot type is subtracted; without a pool handle the
  // record becomes a new item.
  if (StoreTypeRecord(type - kFirstSlotType, out.data, out.data + out.length, kNoPoolHandle))
    return Full();
  if (stored) *stored = type;
  return true;
}

// The builder's bytes into its record's pool item.
bool Flush() {
  VdebugBuilder& b = g_vd.builder;
  if (b.out.length == 0) return true;
  // The first flush passes no handle and creates the item; later ones append to it.
  if (StoreTypeRecord(b.type - kFirstSlotType, b.out.data, b.out.data + b.out.length, b.handle))
    return Full();
  const uint32_t* slot = TypeSlotByIndex(b.type);
  if (!slot) return Full();
  // Read back after each store, so that the next flush appends to the item the slot now names.
  b.handle = *slot;
  b.out.length = 0;
  return true;
}

// One part of the record; the area is flushed once it passes the flush mark.
template <typename Write>
bool Build(Write write) {
  // The flush comes after the write, so a single part must fit into the space the area has left
  // above the flush mark; otherwise the writer overflows and the read fails.
  VdebugBuilder& b = g_vd.builder;
  write(b.out);
  if (b.out.overflow) return Bad();
  return b.out.length <= kVdFlushBytes || Flush();
}

bool StartRecord(uint32_t offset, bool enumeration) {
  VdebugBuilder& b = g_vd.builder;
  // A structure or enumeration defined inside another one's list cannot be kept apart.
  if (b.list != kListNone) return Bad();
  const TypeIndex type = RecordType(offset);
  if (type == 0) return false;
  // The list state is left alone here: the callers set it once the name has been read, and the
  // first member's position only for structures.
  b.out = MakeTypeRecordWriter(b.area, sizeof b.area);
  b.type = type;
  b.handle = kNoPoolHandle;
  b.nesting = 0;
  b.declared_members = 0;
  b.typed_members = 0;
  b.named_members = 0;
  b.enumeration = enumeration;
  return true;
}

// --- Scopes -------------------------------------------------------------------------------

ScopeRecord* ModuleRecord() {
  return g_vd.module_scope == kNoScope ? nullptr : ScopeRecordByIndex(g_vd.module_scope);
}

// The current module takes [from, to): the first range sets it, later ones widen it.
void WidenModule(uint32_t from, uint32_t to) {
  ScopeRecord* module = ModuleRecord();
  if (!module) return;
  if (!g_vd.module_has_range) {
    module->location = from;
    module->size = to - from;
    g_vd.module_has_range = true;
    // Passes on an empty range, just the start address; HandleFunction reports the full extent of
    // its code itself.
    WidenCodeRange(from, from);
    return;
  }
  // For a module at [0x1000, 0x1100) and a new range [0x1080, 0x1200), the start stays 0x1000 and
  // the size becomes 0x200.
  const uint32_t end = module->location + module->size;
  const uint32_t start = from < module->location ? from : module->location;
  const uint32_t last = to > end ? to : end;
  module->location = start;
  module->size = last - start;
}

bool HandleModule(const VdebugEntry& entry) {
  std::string path;
  if (!NameAt(entry.name, &path)) return false;
  const std::string name = FileNamePart(path.c_str());
  const NameHandle handle = name.empty() ? 0 : MakeNameHandle(name.c_str());
  // An empty name has handle 0 by choice, so the pool's failure value counts only when there was a
  // name to store.
  if (!name.empty() && handle == kNoPoolHandle) return Full();
  // Taken before the record is added, when the count is still the index the new record will get.
  const uint32_t index = ScopeCount;
  const ScopeRecord record = {kScopeModule, 0, kNoType, 0, 0, handle, 0};
  if (AddScopeRecord(record)) return Full();
  g_vd.module_scope = index;
  // Depth and chain state of the previous module must not leak into this one, or its file-level
  // statics would be taken for function statics.
  g_vd.module_has_range = false;
  g_vd.function_depth = 0;
  g_vd.chain_open = false;
  return true;
}

// The global symbol of that name gets the type (for -XN whatever its address).
bool TypeSymbol(TypeIndex type, uint32_t address, const std::string& name) {
  if (name.empty()) return true;
  return AttachSymbolTypeByName(type, address, name.c_str()) == kLoadSuccess || Full();
}

// Stores the function's type under the record's own offset, names it through a scope entry or a
// global symbol, and then opens the function's block. The type comes first because both ways of
// naming it need its index.
bool HandleFunction(uint16_t kind, uint32_t offset, const VdebugEntry& entry) {
  const uint32_t from = entry.location;
  const uint32_t size = entry.range;
  WidenModule(from, from + size);
  uint8_t bytes[kEntryRecordBytes];
  TypeRecordWriter out = MakeTypeRecordWriter(bytes, sizeof bytes);
  PutRecordByte(out, kTagFunction);
  PutRecordByte(out, kFunctionMark);
  PutTypeEntry(out, kTypeEntry, entry.type);
  PutRecordByte(out, 'd');
  // The field is one byte, so larger values are held at 255.
  PutRecordByte(out, static_cast<uint8_t>(entry.link > 255 ? 255 : entry.link));
  TypeIndex type = 0;
  if (!StoreRecord(offset, out, &type)) return false;
  std::string name;
  if (!NameAt(entry.name, &name)) return false;
  if (kind == kVdStaticFunction) {
    const std::string local = WithoutUnderscore(name);
    if (AddScopeEntry(kScopeStatic, type, from, local.c_str())) return Full();
    // The static entry just added is the last record, and its index closes the chain of what came
    // before; the function's block below starts a new one.
    CloseScopeChain(ScopeCount - 1);
    g_vd.chain_open = false;
  } else {
    if (!TypeSymbol(type, from, name)) return false;
  }
  // The block carries the type from the attributes, not the index of the function type stored
  // above.
  const ScopeRecord block = {kScopeBlock, from, entry.type, size, 0, kBlockScopeName, 0};
  if (AddScopeRecord(block)) return Full();
  g_vd.chain_open = true;
  WidenCodeRange(from, from + size);
  // The function's outermost block begin then finds depth 0 and adds no second record for the same
  // code.
  g_vd.block_depth = 0;
  // While this is above 0, HandleVariable treats static variables as belonging to a function and
  // does not close the chain.
  ++g_vd.function_depth;
  return true;
}

// Trace for a function with one inner block: the first begin raises the depth to 1, the second
// stores its record in blocks[1] and raises it to 2; the next end returns to 1 and fills
// blocks[1], and the last returns to 0.
bool HandleBlockBegin(ByteCursor& records) {
  // Keeps the index into the blocks array within bounds.
  if (g_vd.block_depth >= kVdMaxBlockDepth) return Bad();
  if (g_vd.block_depth > 0) {
    // A block whose end follows at once leaves no record.
    ByteCursor peek = records;
    const uint16_t next_kind = peek.U16();
    const uint16_t next_length = peek.U16();
    // The peek has read the two header words already, so only the rest of the record must still be
    // there: a length of 20 needs 16 more bytes.
    if (peek.Ok() && next_kind == kVdBlockEnd && next_length >= kVdRecordHeaderBytes &&
        next_length - 2u * sizeof(uint16_t) <= peek.Remaining()) {
      // The end record is consumed along with its begin, so the depth stays as it was and
      // HandleBlockEnd does not see it.
      records.Skip(next_length);
      return true;
    }
    const uint32_t index = ScopeCount;
    // Location and size are not known yet; HandleBlockEnd fills them in through the saved index.
    const ScopeRecord block = {kScopeBlock, 0, kNoType, 0, 0, kBlockScopeName, 0};
    if (AddScopeRecord(block)) return Full();
    g_vd.chain_open = true;
    g_vd.blocks[g_vd.block_depth] = index;
  }
  ++g_vd.block_depth;
  return true;
}

void HandleBlockEnd(const VdebugEntry& entry) {
  // An end with no open block is ignored rather than counted below zero.
  if (g_vd.block_depth == 0) return;
  // Lowered first, so that the depth equals the index under which the matching begin saved its
  // record.
  --g_vd.block_depth;
  // The outermost block got its range from the function record.
  if (g_vd.block_depth == 0) return;
  ScopeRecord* block = ScopeRecordByIndex(g_vd.blocks[g_vd.block_depth]);
  if (!block) return;
  block->location = entry.location;
  block->size = entry.range;
}

bool HandleVariable(uint16_t kind, const VdebugEntry& entry) {
  std::string name;
  if (!NameAt(entry.name, &name)) return false;
  if (kind == kVdGlobalVariable) {
    // The name goes in with its underscore, unlike the scope names below.
    return TypeSymbol(entry.type, entry.location, name);
  }
  // No static, frame or register attribute was read, so there is no place to record for the
  // variable.
  if (entry.kind == 0) return true;
  const std::string local = WithoutUnderscore(name);
  if (local.empty()) return true;
  const NameHandle handle = MakeNameHandle(local.c_str());
  if (handle == kNoPoolHandle) return Full();
  const uint16_t storage = entry.kind;
  // A frame variable's base register is not kept: the offset is from the frame.
  ScopeRecord record = {storage, entry.location, entry.type, 0, 0, handle, 0};
  if (kind == kVdStaticVariable && g_vd.function_depth == 0) {
    if (storage == kScopeFrame) record.kind = kScopeStatic;
    if (g_vd.chain_open) {
      const uint32_t end = ScopeCount;
      // The copy marks the chain's end and its index closes the chain; the variable itself still
      // follows as a separate record at the end of this method.
      ScopeRecord chain_end = record;
      chain_end.kind = kScopeChainEnd;
      if (AddScopeRecord(chain_end)) return Full();
      CloseScopeChain(end);
      g_vd.chain_open = false;
    }
  }
  if (kind == kVdLocal) {
    // A parameter declared as an array is a pointer to its element.
    TypeIndex element = kNoType;
    uint32_t count = 0;
    if (ReadArrayRecord(entry.type, &count, &element)) {
      // Where the array has no element type, the pointer is built on type 0.
      const TypeIndex pointer = BuildPointerTypes(1, element == kNoType ? 0 : element);
      if (pointer == 0) return false;
      record.type = pointer;
    }
  }
  if (AddScopeRecord(record)) return Full();
  return true;
}

// --- Types --------------------------------------------------------------------------------

bool HandleStructureBegin(uint32_t offset, const VdebugEntry& entry, size_t next) {
  if (!StartRecord(offset, false)) return false;
  VdebugBuilder& b = g_vd.builder;
  std::string name;
  if (!NameAt(entry.name, &name)) return false;
  name = WithoutUnderscore(name);
  // The count shares the range field, and its low 16 bits are what the record head can hold.
  b.declared_members = entry.range & 0xFFFF;
  // The cursor already stands behind the begin record here, so this is where HandleListEnd returns
  // for the second pass.
  b.first_member = next;
  // Set after the name was read, so that a failure above leaves no list open.
  b.list = kListTypes;
  // The head is fixed before any member has been seen, which is why the count has to be proved
  // later, at the list ends.
  return Build([&](TypeRecordWriter& out) {
    PutRecordByte(out, kTagStruct);
    EncodeBitSize(out, entry.size);
    PutRecordByte(out, kBitSize16);
    PutRecordU16(out, static_cast<uint16_t>(b.declared_members));
    EncodeCountedName(out, name.data(), name.size());
  });
}

bool HandleMember(const VdebugEntry& entry) {
  VdebugBuilder& b = g_vd.builder;
  // Members met inside an inner list do not belong to this structure and are passed over in both
  // passes.
  if (b.list == kListNone || b.enumeration || b.nesting) return true;
  if (b.list == kListTypes) {
    ++b.typed_members;
    // First pass: the type entries stand together, directly behind the head.
    return Build([&](TypeRecordWriter& out) { PutTypeEntry(out, kTypeEntry, entry.type); });
  }
  std::string name;
  if (!NameAt(entry.name, &name)) return false;
  // Second pass over the same records: names and locations are appended behind all the type
  // entries.
  ++b.named_members;
  return Build([&](TypeRecordWriter& out) {
    EncodeCountedName(out, name.data(), name.size());
    const uint32_t bits = entry.range;
    // Without a bit width it is an ordinary member, and its location is written as one number.
    if (bits == 0) {
      EncodeNumber(out, entry.location);
      return;
    }
    PutRecordByte(out, kBitFieldLocation);
    if (entry.location >= kBitsPerUnit) {
      PutRecordByte(out, kNumber32);
      // For a location of 37 bits, 37 & ~31 is 32, giving byte offset 4, and the bit position
      // written below is 5. Below 32 bits the offset is left out.
      PutRecordU32(out, (entry.location & ~kUnitBitsMask) / 8);
    }
    PutRecordByte(out, static_cast<uint8_t>(bits));
    PutRecordByte(out, static_cast<uint8_t>(entry.location & kUnitBitsMask));
  });
}

bool HandleListEnd(ByteCursor& records) {
  VdebugBuilder& b = g_vd.builder;
  if (b.list == kListNone) return true;
  if (b.nesting) {
    // This end belongs to an inner list, so the outer one stays open.
    b.nesting -= kVdNestingStep;
    return true;
  }
  if (b.list == kListTypes) {
    // The member count in the head must be the number of members, or the name entries would
    // not be found behind the type entries.
    if (b.typed_members != b.declared_members) return Bad();
    b.list = kListNames;
    // Sends the main loop back to the first member, so that the same records are read again with
    // the list now collecting names.
    records.Seek(b.first_member);
    return records.Ok() || Bad();
  }
  // An enumeration declares no count in its head, so there is nothing to compare.
  if (!b.enumeration && b.named_members != b.declared_members) return Bad();
  b.list = kListNone;
  // Writes out what is still in the area; without it the tail of the record since the last flush
  // would be lost.
  return Flush();
}

bool HandleEnumerationBegin(uint32_t offset, const VdebugEntry& entry) {
  if (!StartRecord(offset, true)) return false;
  VdebugBuilder& b = g_vd.builder;
  std::string name;
  if (!NameAt(entry.name, &name)) return false;
  name = WithoutUnderscore(name);
  // Enumerators have no types to collect, so a single pass is enough and no position is saved.
  b.list = kListNames;
  return Build([&](TypeRecordWriter& out) {
    PutRecordByte(out, kTagEnum);
    EncodeCountedName(out, name.data(), name.size());
  });
}

bool HandleEnumerator(const VdebugEntry& entry) {
  VdebugBuilder& b = g_vd.builder;
  // Also drops enumerators that turn up inside a structure's list.
  if (b.list != kListNames || !b.enumeration) return true;
  std::string name;
  if (!NameAt(entry.name, &name)) return false;
  name = WithoutUnderscore(name);
  return Build([&](TypeRecordWriter& out) {
    EncodeCountedName(out, name.data(), name.size());
    // For an enumerator the location field holds its value.
    EncodeNumber(out, entry.location);
  });
}

// Arrays and function types: a record of their own; inside a list they open an inner one.
bool HandleArrayLike(uint16_t kind, uint32_t offset, const VdebugEntry& entry) {
  VdebugBuilder& b = g_vd.builder;
  const bool in_list = b.list != kListNone;
  // Raised in the name pass too, because the inner list's end comes by again there and lowers it.
  if (in_list) b.nesting += kVdNestingStep;
  // The type pass has stored this record already; storing it again would only repeat the work.
  if (in_list && b.list != kListTypes) return true;
  uint8_t bytes[kEntryRecordBytes];
  TypeRecordWriter out = MakeTypeRecordWriter(bytes, sizeof bytes);
  if (kind == kVdArray) {
    PutRecordByte(out, kTagArray);
    EncodeBitSize(out, entry.size);
  } else {
    PutRecordByte(out, kTagFunction);
    PutRecordByte(out, kFunctionMark);
  }
  PutTypeEntry(out, kTypeEntry, entry.type);
  return StoreRecord(offset, out, nullptr);
}

bool HandleRecord(uint16_t kind, uint32_t offset, const VdebugEntry& entry, ByteCursor& records) {
  switch (kind) {
    case kVdModule: return HandleModule(entry);
    case kVdModuleRange: WidenModule(entry.location, entry.location + entry.range); return true;
    case kVdGlobalFunction:
    case kVdStaticFunction: return HandleFunction(kind, offset, entry);
    case kVdFunctionEnd:
      // A stray function end must not wrap the unsigned depth.
      if (g_vd.function_depth) --g_vd.function_depth;
      return true;
    case kVdBlockBegin: return HandleBlockBegin(records);
    case kVdBlockEnd: HandleBlockEnd(entry); return true;
    case kVdGlobalVariable:
    case kVdStaticVariable:
    case kVdLocal: return HandleVariable(kind, entry);
    case kVdStructureBegin: return HandleStructureBegin(offset, entry, records.Offset());
    case kVdMember: return HandleMember(entry);
    case kVdListEnd: return HandleListEnd(records);
    case kVdEnumerationBegin: return HandleEnumerationBegin(offset, entry);
    case kVdEnumerator: return HandleEnumerator(entry);
    case kVdArray:
    case kVdFunctionType: return HandleArrayLike(kind, offset, entry);
    // An alias is stored as a record of just one type entry, under its own offset, so references
    // to it resolve like those to other types.
    case kVdAlias: {
      uint8_t bytes[kEntryRecordBytes];
      TypeRecordWriter out = MakeTypeRecordWriter(bytes, sizeof bytes);
      PutTypeEntry(out, kTypeEntry, entry.type);
      return StoreRecord(offset, out, nullptr);
    }
    // Unknown kinds are skipped; the loop has already moved past them by their length.
    default: return true;
  }
}

}  // namespace

bool ReadVdebugAttributes(ByteCursor& attributes, VdebugEntry& entry) {
  while (!attributes.AtEnd()) {
    const uint16_t code = attributes.U16();
    // The table has entries up to the last code, so a larger one would read past it and its size
    // would be unknown.
    if (!attributes.Ok() || code > kVdLastAttribute) return Bad();
    const uint32_t size = kVdAttributeSizes[code];
    // The value gets its own cursor, so a case that reads part of it or ignores it cannot shift
    // the next attribute.
    ByteCursor value = attributes.SubCursor(size);
    if (!attributes.Ok()) return Bad();
    switch (code) {
      case kVdAtLocationA:
      case kVdAtLocationB:
      case kVdAtLocationC:
      case kVdAtLocationD:
      case kVdAtLocationE: entry.location = value.U32(); break;
      case kVdAtRangeLow:
      case kVdAtRangeLowB: entry.range = value.U32() & 0xFFFF; break;
      case kVdAtName: entry.name = value.U32(); break;
      case kVdAtSizeA:
      case kVdAtSizeB:
      case kVdAtSizeC: entry.size = value.U32(); break;
      case kVdAtFundType: entry.type = VdFundamentalType(value.U16()); break;
      // Needs the location attribute to have come earlier in the record: location 0x1000 and end
      // 0x1040 give a range of 0x40.
      case kVdAtEnd: entry.range = value.U32() - entry.location; break;
      case kVdAtStatic:
        entry.kind = kScopeStatic;
        entry.location = value.U32();
        break;
      case kVdAtFrame:
        entry.kind = kScopeFrame;
        // The first of the six bytes is passed over; the base register and the 32-bit offset
        // follow.
        value.U8();
        entry.base_register = value.U8();
        entry.location = value.U32();
        break;
      case kVdAtRegister:
        entry.kind = kScopeRegister;
        entry.location = value.U32();
        entry.base_register = 0;  // a register variable's words are in the registers that follow
        break;
      case kVdAtLink: entry.link = value.U16(); break;
      case kVdAtPointer:
        // Counted here and applied by ReadVdebugInfo after the last attribute, so it does not
        // matter whether the type comes before or after.
        if (value.U16() == 1) ++entry.pointers;
        break;
      case kVdAtTypeRef: {
        const TypeIndex type = RecordType(value.U32());
        if (type == 0) return false;
        entry.type = type;
        break;
      }
      default: break;
    }
  }
  return true;
}

int ReadVdebugInfo(const VdebugSections& sections, const DwarfReadOptions& options) {
  Dwarf2ReaderState& shared = Dwarf2Reader;
  // The helpers report errors and read options through this state shared with the DWARF 2 reader,
  // so it must be cleared before the first of them is called.
  shared = {};
  shared.options = options;
  shared.unit_scope = kNoScope;
  g_vd = {};
  g_vd.sections = &sections;
  g_vd.module_scope = kNoScope;
  // A file without these sections is no error; there is just nothing to read.
  if (!sections.vdebug.present() || !sections.strings.present()) return kLoadSuccess;
  ResetTypeMap();
  const uint32_t keys = static_cast<uint32_t>(sections.vdebug.bytes.size() / kVdTypeMapKeyDivisor);
  // The extra block covers the remainder: 20000 keys shifted by 13 give 2, so 3 blocks with 24576
  // entries are taken.
  const uint32_t blocks = (keys >> kTypeMapBlockShift) + 1;
  if (PrepareTypeMap(blocks * kTypeMapEntriesPerBlock)) return kLoadTableFull;

  ByteCursor records(sections.vdebug.bytes);
  while (!records.AtEnd() && !shared.error) {
    if (DwarfCancelled()) break;
    const uint32_t offset = static_cast<uint32_t>(records.Offset());
    // The header is read from a copy, because the length counts from the record's start and
    // includes the header.
    ByteCursor peek = records;
    const uint16_t kind = peek.U16();
    const uint16_t length = peek.U16();
    // A length below the header size, such as 0, would keep the loop from moving on.
    if (!peek.Ok() || length < kVdRecordHeaderBytes || length > records.Remaining()) {
      Bad();
      break;
    }
    // The main cursor moves behind the record before it is handled, so that a handler may seek
    // back to a structure's members or skip a following block end.
    ByteCursor record = records.SubCursor(length);
    record.Skip(kVdRecordHeaderBytes);
    VdebugEntry entry = {};
    entry.type = 0;
    entry.name = kNoVdebugName;
    if (!ReadVdebugAttributes(record, entry)) break;
    if (entry.pointers) {
      entry.type = BuildPointerTypes(entry.pointers, entry.type);
      // Type 0 means the pointer type could not be built.
      if (entry.type == 0) break;
    }
    if (!HandleRecord(kind, offset, entry, records)) break;
  }
  // A list still open at the section's end: the section was cut short.
  if (!shared.error && !DwarfCancelled() && g_vd.builder.list != kListNone) Bad();
  ResetTypeMap();
  return shared.error;
}

// Also drops the pointer to the caller's sections.
void ResetVdebugReader() { g_vd = {}; }
