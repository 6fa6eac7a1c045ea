// The walk of the DWARF 1 reader over ".debug": entry lengths and padding, the nesting by
// AT_sibling, the skip over functions outside their unit, and the handling of each tag.
#include "symbols/readers/dwarf1_reader.h"

#include <string>

#include "symbols/readers/reader_helpers.h"
#include "symbols/readers/compilation_directories.h"
#include "symbols/readers/dwarf2_reader.h"
#include "symbols/readers/dwarf_types.h"
#include "symbols/readers/load_result.h"
#include "symbols/storage/modules_lines.h"
#include "symbols/storage/name_pool.h"
#include "symbols/storage/scopes.h"
#include "symbols/storage/symbol_table.h"

namespace {

using vsupport::ByteCursor;

bool Bad() { return DwarfFail(kLoadBadFormat); }
bool Full() { return DwarfFail(kLoadTableFull); }

constexpr uint32_t kTypeMapBlockShift = 13;
// The parameter-count byte of a function record ('u', 0x80, 0x83, result, 'd', count).
constexpr uint32_t kFunctionCountAt = 8;
// Parameters whose location is not given live in the argument registers r6 to r9.
constexpr uint32_t kRegisterParameters = 4;
constexpr uint32_t kFirstArgumentRegister = 5;  // + the parameter's number from 1
// The body of -XG functions: when their high PC reaches this far less than the body, the body's
// end is taken (tenths).
constexpr uint32_t kBodyShareTenths = 10;

const DwarfReadOptions& Options() { return Dwarf2Reader.options; }

std::string DropUnderscore(std::string_view name) {
  if (!UnderscoreNames && !name.empty() && name[0] == '_') name.remove_prefix(1);
  return std::string(name);
}

NameHandle NameOf(const std::string& name, bool* ok) {
  const NameHandle handle = MakeNameHandle(name.c_str());
  *ok = handle != kNoPoolHandle || Full();
  return handle;
}

uint32_t RangeOf(const DwarfEntry& record) {
  return record.high_pc > record.low_pc && record.low_pc != kUnset ? record.high_pc - record.low_pc
                                                                   : 0;
}

Dwarf1OpenEntry* Parent() {
  Dwarf1ReaderState& reader = Dwarf1Reader;
  return reader.depth > 0 ? &reader.open[reader.depth - 1] : nullptr;
}

// The innermost open function (its variables are its own).
Dwarf1OpenEntry* OpenFunction() {
  Dwarf1ReaderState& reader = Dwarf1Reader;
  for (int i = reader.depth; i-- > 0;) {
    const uint16_t tag = reader.open[i].tag;
    if (tag == kD1TagGlobalSubroutine || tag == kD1TagSubroutine) return &reader.open[i];
  }
  return nullptr;
}

bool InsideAbstractFunction() {
  const Dwarf1OpenEntry* function = OpenFunction();
  return function && function->abstract;
}

bool StoreRecord(uint32_t offset, const TypeRecordWriter& out, TypeIndex* stored) {
  const TypeIndex type = Dwarf1EntryType(offset);
  if (type == 0) return false;
  if (StoreTypeRecord(type - kFirstSlotType, out.data, out.data + out.length, kNoPoolHandle))
    return Full();
  if (stored) *stored = type;
  return true;
}

// The scope chain: kind-2 records wait for the record that ends their chain.
bool g_chain_open = false;

bool AddBlockRecord(uint32_t location, TypeIndex type, uint32_t size) {
  const ScopeRecord record = {kScopeBlock, location, type, size, 0, kBlockScopeName, 0};
  if (AddScopeRecord(record)) return Full();
  g_chain_open = true;
  return true;
}

// The global symbol of a function or variable gets its type: -XCW finds it by its name and makes
// a missing one; the other tool chains take the symbol at exactly its address.
bool TypeSymbol(TypeIndex type, uint32_t address, const std::string& name) {
  if (Options().compiler_kind != kToolChainCw) {
    AttachSymbolTypeAt(type, address, name.c_str());
    return true;
  }
  if (name.empty()) return true;
  return AttachSymbolTypeByName(type, address, name.c_str()) == kLoadSuccess || Full();
}

// --- Compilation units --------------------------------------------------------------------

bool HandleCompileUnit(Dwarf1Entry& entry) {
  Dwarf1ReaderState& reader = Dwarf1Reader;
  const DwarfEntry& record = entry.record;
  reader.unit_has_range = false;
  reader.unit_low = 0;
  reader.unit_size = 0;
  g_chain_open = false;
  // A unit whose last word is not its statement list opens its children without a record.
  if (entry.last_word_attribute != kD1AtStmtList) return true;
  std::string name;
  if (record.has_name) name = FileNamePart(std::string(record.name).c_str());
  bool ok = true;
  const NameHandle handle = name.empty() ? 0 : NameOf(name, &ok);
  if (!ok) return false;
  const bool has_low = record.low_pc != kUnset;
  const uint32_t size = RangeOf(record);
  const ScopeRecord scope = {
      kScopeModule, has_low ? record.low_pc : kScopeRangeList, kNoType, size, 0, handle, 0};
  if (AddScopeRecord(scope)) return Full();
  if (has_low) {
    reader.unit_has_range = true;
    reader.unit_low = record.low_pc;
    reader.unit_size = size;
    if (size && record.low_pc) WidenCodeRange(record.low_pc, record.low_pc + size);
  }
  const uint16_t kind = Options().compiler_kind;
  if (kind == kToolChainGnu && Options().module_directories && record.has_comp_dir)
    AddCompilationDirectory(entry.stmt_list + kD1LineHeaderBytes, record.comp_dir);
  if (kind == kToolChainGnu && reader.sections->source_info) return true;
  return ReadDwarf1Lines(entry.stmt_list, name.c_str());
}

// --- Functions ----------------------------------------------------------------------------

bool FunctionInUnit(uint32_t low) {
  const Dwarf1ReaderState& reader = Dwarf1Reader;
  return reader.unit_has_range && low - reader.unit_low < reader.unit_size;
}

// Returns false on an error; `opened` tells the walk what the function's nesting entry keeps.
bool HandleFunction(uint16_t tag, Dwarf1Entry& entry, Dwarf1OpenEntry& opened) {
  Dwarf1ReaderState& reader = Dwarf1Reader;
  DwarfEntry& record = entry.record;
  uint8_t bytes[kEntryRecordBytes];
  TypeRecordWriter out = MakeTypeRecordWriter(bytes, sizeof bytes);
  PutRecordByte(out, kTagFunction);
  PutRecordByte(out, kFunctionMark);
  PutTypeEntry(out, kTypeEntry, record.type == kNoType ? kBaseInt : record.type);
  PutRecordByte(out, 'd');
  PutRecordByte(out, 0);
  if (tag == kD1TagSubroutineType) return StoreRecord(entry.offset, out, &opened.record);

  if (entry.abstract) {
    opened.abstract = true;
    return StoreRecord(entry.offset, out, &opened.record);
  }
  uint32_t size = RangeOf(record);
  if (Options().compiler_kind == kToolChainGnu && entry.has_body_end &&
      entry.body_end > entry.body_begin && entry.body_end > record.low_pc) {
    const uint32_t body = entry.body_end - entry.body_begin;
    if (record.high_pc < entry.body_end || size < body ||
        (size && uint64_t{body} * 16 / size < kBodyShareTenths))
      size = entry.body_end - record.low_pc;
  }
  if (!FunctionInUnit(record.low_pc)) {
    // Outside its unit (a discarded function, or a unit without a range): nothing of it stays.
    opened.skipped = true;
    if (entry.sibling > reader.skip_offset) reader.skip_offset = entry.sibling;
    return true;
  }
  if (!StoreRecord(entry.offset, out, &opened.record)) return false;
  const std::string name = DropUnderscore(record.name);
  const uint16_t kind = Options().compiler_kind;
  if (tag == kD1TagSubroutine && !name.empty()) {
    if (AddScopeEntry(kScopeStatic, opened.record, record.low_pc, name.c_str())) return Full();
    CloseScopeChain(ScopeCount - 1);
    g_chain_open = false;
    if (kind == kToolChainCw && !TypeSymbol(opened.record, record.low_pc, name)) return false;
  } else if (tag == kD1TagGlobalSubroutine) {
    if (!TypeSymbol(opened.record, record.low_pc, name)) return false;
  }
  if (!AddBlockRecord(record.low_pc, record.type, size)) return false;
  if (kind == kToolChainCw && entry.has_stmt_list && !ReadDwarf1Lines(entry.stmt_list, nullptr))
    return false;
  return true;
}

// The end of a function's children: its parameter count goes into its stored record.
void FinishFunction(const Dwarf1OpenEntry& closed) {
  if (closed.parameter_count == 0 || closed.record < kFirstSlotType) return;
  const uint32_t* slot = TypeSlotByIndex(closed.record);
  uint32_t length = 0;
  uint8_t* bytes = slot ? PoolItemData(*slot, &length) : nullptr;
  if (!bytes || length <= kFunctionCountAt || bytes[0] != kTagFunction) return;
  bytes[kFunctionCountAt] =
      static_cast<uint8_t>(closed.parameter_count > 255 ? 255 : closed.parameter_count);
}

// --- Variables ----------------------------------------------------------------------------

bool HandleVariable(uint16_t tag, Dwarf1Entry& entry) {
  DwarfEntry& record = entry.record;
  Dwarf1OpenEntry* parent = Parent();
  if (tag == kD1TagFormalParameter && parent) {
    // Counted with or without a name: the parameters of a function type have none.
    ++parent->parameter_count;
    if (parent->tag == kD1TagSubroutineType) return true;
  }
  if (!record.has_name || record.name.empty()) return true;
  if (tag == kD1TagFormalParameter && parent) {
    if ((!entry.has_location || entry.no_location) &&
        parent->parameter_count <= kRegisterParameters) {
      record.kind = kEntryRegister;
      record.location = parent->parameter_count + kFirstArgumentRegister;
    }
  }
  const TypeIndex type = record.type == kNoType ? 0 : record.type;
  if (tag == kD1TagGlobalVariable) {
    // Inside a structure being built a global variable is a static member, which C programs
    // do not have: it is not taken.
    if (InsideAbstractFunction() || DwarfBuilderActive()) return true;
    return TypeSymbol(type, record.location, std::string(record.name));
  }
  const std::string name = DropUnderscore(record.name);
  bool ok = true;
  const NameHandle handle = NameOf(name, &ok);
  if (!ok) return false;
  if (InsideAbstractFunction()) {
    uint8_t bytes[kEntryRecordBytes];
    TypeRecordWriter out = MakeTypeRecordWriter(bytes, sizeof bytes);
    PutTypeEntry(out, kTypeEntry, type);
    PutNameReference(out, handle);
    return StoreRecord(entry.offset, out, nullptr);
  }
  const ScopeRecord scope = {record.kind, record.location, type, 0, 0, handle, 0};
  if (Dwarf1Reader.depth == 1 && g_chain_open) {
    // A module-level variable behind functions: the chain of kind-2 records ends at a 255
    // record.
    const uint32_t end = ScopeCount;
    ScopeRecord chain_end = scope;
    chain_end.kind = kScopeChainEnd;
    if (AddScopeRecord(chain_end)) return Full();
    CloseScopeChain(end);
    g_chain_open = false;
  }
  if (AddScopeRecord(scope)) return Full();
  return true;
}

// --- Types --------------------------------------------------------------------------------

bool HandleEnumeration(Dwarf1Entry& entry) {
  DwarfEntry& record = entry.record;
  if (!entry.has_element_list) {
    uint8_t bytes[kEntryRecordBytes];
    TypeRecordWriter out = MakeTypeRecordWriter(bytes, sizeof bytes);
    PutTypeEntry(out, kTypeEntry, kBaseInt);
    return StoreRecord(entry.offset, out, nullptr);
  }
  const uint32_t size = record.size_bound == kUnset ? 4 : record.size_bound;
  if (size != 1 && size != 2 && size != 4) return Bad();
  uint8_t unused[kEntryRecordBytes];
  TypeRecordWriter none = MakeTypeRecordWriter(unused, sizeof unused);
  if (!HandleTypeEntry(kTagEnumerationType, record, entry.offset, true, none)) return false;
  ByteCursor list(entry.element_list);
  while (!list.AtEnd()) {
    const uint32_t raw = static_cast<uint32_t>(list.Unsigned(size));
    const std::string_view name = list.CString();
    if (!list.Ok()) return Bad();
    // The value in its byte size, sign-extended.
    const uint32_t shift = 32 - size * 8;
    const uint32_t value =
        shift ? static_cast<uint32_t>(static_cast<int32_t>(raw << shift) >> shift) : raw;
    if (!AddEnumeratorToRecord(name, value)) break;
  }
  return EndBuiltRecord();
}

bool HandleTypeTag(uint16_t tag, Dwarf1Entry& entry, bool opened) {
  DwarfEntry& record = entry.record;
  uint8_t bytes[kEntryRecordBytes];
  TypeRecordWriter out = MakeTypeRecordWriter(bytes, sizeof bytes);
  switch (tag) {
    case kD1TagStructureType:
    case kD1TagUnionType:
    case kD1TagClassType:
      if (!HandleTypeEntry(static_cast<uint8_t>(tag), record, entry.offset, opened, out))
        return false;
      break;
    case kD1TagMember:
    case kD1TagInheritance:
      if (entry.is_virtual) return true;
      return HandleTypeEntry(static_cast<uint8_t>(tag), record, 0, false, out);
    case kD1TagEnumerationType: return HandleEnumeration(entry);
    case kD1TagArrayType: return true;  // its records came with its subscript data
    case kD1TagTypedef:
      PutTypeEntry(out, kTypeEntry, record.type == kNoType ? 0 : record.type);
      break;
    default: return true;
  }
  return out.length == 0 || StoreRecord(entry.offset, out, nullptr);
}

// --- The walk -----------------------------------------------------------------------------

void SyncDepth() { Dwarf2Reader.depth = Dwarf1Reader.depth; }

// The end of an entry's children.
bool Close() {
  Dwarf1ReaderState& reader = Dwarf1Reader;
  const Dwarf1OpenEntry closed = reader.open[reader.depth - 1];
  bool ok = true;
  if (!closed.skipped) {
    switch (closed.tag) {
      case kD1TagGlobalSubroutine:
      case kD1TagSubroutine: FinishFunction(closed); break;
      case kD1TagStructureType:
      case kD1TagUnionType:
      case kD1TagClassType: ok = FinishTypeEntry(static_cast<uint8_t>(closed.tag)); break;
      default: break;
    }
  }
  --reader.depth;
  SyncDepth();
  return ok;
}

bool HandleEntry(uint16_t tag, Dwarf1Entry& entry, bool opened, Dwarf1OpenEntry& open_entry) {
  Dwarf1ReaderState& reader = Dwarf1Reader;
  const DwarfEntry& record = entry.record;
  switch (tag) {
    case kD1TagCompileUnit: return HandleCompileUnit(entry);
    case kD1TagGlobalSubroutine:
    case kD1TagSubroutine:
    case kD1TagSubroutineType: return HandleFunction(tag, entry, open_entry);
    case kD1TagFormalParameter:
    case kD1TagLocalVariable:
    case kD1TagGlobalVariable: return HandleVariable(tag, entry);
    case kD1TagLexicalBlock:
    case kD1TagInlinedSubroutine:
      if (InsideAbstractFunction() || reader.depth == 0 || DwarfBuilderActive()) return true;
      if (record.low_pc == kUnset) return true;
      return AddBlockRecord(record.low_pc, kNoType, RangeOf(record));
    case kD1TagStructureType:
    case kD1TagUnionType:
    case kD1TagClassType:
    case kD1TagMember:
    case kD1TagInheritance:
    case kD1TagEnumerationType:
    case kD1TagArrayType:
    case kD1TagTypedef: return HandleTypeTag(tag, entry, opened);
    default: Dwarf2Reader.unknown_tag_seen = 1; return true;
  }
}

bool IsVariable(uint16_t tag) {
  return tag == kD1TagFormalParameter || tag == kD1TagLocalVariable || tag == kD1TagGlobalVariable;
}

// The entry record before the attributes; the name field is kept from entry to entry.
void ResetEntry(Dwarf1Entry& entry, uint16_t tag, uint32_t offset) {
  const uint32_t name_field = entry.record.name_field;
  entry = {};
  ResetDwarfEntry(entry.record);
  if (IsVariable(tag)) {
    // A variable without a location: a static one whose address is not known.
    entry.record.kind = kEntryStatic;
    entry.record.location = kUnset;
  }
  entry.record.name_field = name_field;
  entry.record.high_pc = 0;
  entry.offset = offset;
  entry.abstract = true;
}

// One entry of `length` bytes at `offset`. `next` is where the walk goes on; `end` true ends the
// walk without an error.
bool ReadEntry(ByteCursor& debug, uint32_t offset, uint32_t length, Dwarf1Entry& entry, bool* end) {
  Dwarf1ReaderState& reader = Dwarf1Reader;
  ByteCursor bytes = debug.SubCursor(length);
  bytes.Skip(kD1LengthBytes);
  const uint16_t tag = bytes.U16();
  if (!bytes.Ok()) return Bad();
  if (reader.depth == 0 && tag != kD1TagCompileUnit) {
    *end = true;
    return true;
  }
  const uint32_t next = offset + length;
  const bool producing = offset >= reader.skip_offset;
  const bool walk_only = !producing && Options().compiler_kind == kToolChainCw;
  if (!producing && !walk_only) return true;  // passed over with the function it belongs to

  ResetEntry(entry, tag, offset);
  if (tag == kD1TagPrebuiltType) {
    const TypeIndex prebuilt = bytes.U32();
    if (!bytes.Ok() || prebuilt > Options().prebuilt_type_limit) return Bad();
    if (walk_only) return true;
    uint8_t out_bytes[kEntryRecordBytes];
    TypeRecordWriter out = MakeTypeRecordWriter(out_bytes, sizeof out_bytes);
    PutTypeEntry(out, kTypeEntry, prebuilt);
    return StoreRecord(offset, out, nullptr);
  }
  if (!ReadDwarf1Attributes(bytes, entry)) return false;

  // The entry has children when its sibling is not the entry that follows it.
  const uint32_t sibling = entry.sibling;
  const uint32_t limit = reader.depth > 0 ? reader.open[reader.depth - 1].sibling
                                          : static_cast<uint32_t>(debug.Size());
  const bool opened = sibling != 0 && sibling != next;
  if (opened && (sibling < next || sibling > limit)) return Bad();
  if (opened && reader.depth >= kD1MaxNesting) return Bad();

  Dwarf1OpenEntry open_entry = {tag, sibling, 0, 0, false, false};
  if (tag == kD1TagCompileUnit) {
    // A unit without a sibling holds the rest of the section.
    reader.skip_offset = 0;
    if (sibling == 0) open_entry.sibling = static_cast<uint32_t>(debug.Size());
  }
  if (!walk_only && !HandleEntry(tag, entry, opened, open_entry)) return false;
  if (walk_only) open_entry.skipped = true;
  if (opened || tag == kD1TagCompileUnit) {
    if (reader.depth >= kD1MaxNesting) return Bad();
    reader.open[reader.depth++] = open_entry;
    SyncDepth();
  }
  return true;
}

bool Walk(ByteCursor& debug) {
  Dwarf1ReaderState& reader = Dwarf1Reader;
  Dwarf1Entry entry = {};
  while (!debug.AtEnd()) {
    if (DwarfCancelled()) return true;
    const uint32_t offset = static_cast<uint32_t>(debug.Offset());
    while (reader.depth > 0 && reader.open[reader.depth - 1].sibling <= offset)
      if (!Close()) return false;
    ByteCursor peek = debug;
    const uint32_t length = peek.U32();
    if (!peek.Ok()) return Bad();  // the section ends inside a length word
    if (length < kD1LengthBytes) return Bad();
    if (length < kD1ShortestEntry) {
      debug.Skip(length);
      if (!debug.Ok()) return Bad();
      continue;
    }
    if (length > kD1LongestEntry) return true;
    if (length > debug.Remaining()) return Bad();
    bool end = false;
    if (!ReadEntry(debug, offset, length, entry, &end)) return false;
    if (end) return true;
  }
  return true;
}

}  // namespace

int ReadDwarf1Info(const Dwarf1Sections& sections, const DwarfReadOptions& options) {
  Dwarf2ReaderState& shared = Dwarf2Reader;
  shared = {};
  shared.options = options;
  shared.unit_scope = kNoScope;
  Dwarf1Reader = {};
  Dwarf1Reader.sections = &sections;
  g_chain_open = false;
  ClearCompilationDirectories();
  ResetTypeBuilder();
  if (!sections.debug.present()) return kLoadSuccess;
  ResetTypeMap();
  const uint32_t keys = static_cast<uint32_t>(sections.debug.bytes.size() / kD1TypeKeyDivisor);
  const uint32_t blocks = (keys >> kTypeMapBlockShift) + 1;
  if (PrepareTypeMap(blocks * kTypeMapEntriesPerBlock)) return kLoadTableFull;

  ByteCursor debug(sections.debug.bytes);
  if (Walk(debug)) {
    // The entries still open end with the section.
    while (Dwarf1Reader.depth > 0 && !shared.error)
      if (!Close()) break;
  }
  if (Dwarf1Reader.module_open) {
    EndModule();
    Dwarf1Reader.module_open = false;
  }
  ResetTypeMap();
  ResetTypeBuilder();
  shared.depth = 0;
  return shared.error;
}

void ResetDwarf1Reader() {
  Dwarf1Reader = {};
  g_chain_open = false;
}
