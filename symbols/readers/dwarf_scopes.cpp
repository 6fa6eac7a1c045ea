// Compilation units, functions, blocks and variables of the DWARF 2 reader.
#include "symbols/readers/dwarf_scopes.h"

#include <string>

#include "symbols/readers/reader_helpers.h"
#include "symbols/readers/compilation_directories.h"
#include "symbols/readers/dwarf2_reader.h"
#include "symbols/readers/load_result.h"
#include "symbols/storage/name_pool.h"
#include "symbols/storage/scopes.h"
#include "symbols/storage/symbol_table.h"

namespace {

bool Full() { return DwarfFail(kLoadTableFull); }

// The range from low to high PC; a high PC not above the low one (a stale or missing one) gives
// an empty range rather than one that wraps over the address space.
uint32_t RangeSize(const DwarfEntry& entry) {
  return entry.high_pc > entry.low_pc ? entry.high_pc - entry.low_pc : 0;
}

// The record offsets of a function record ('u', 0x80, 0x83, result, 'd', count).
constexpr uint32_t kFunctionCountAt = 8;
// The longest declared name compared with the global symbols.
constexpr size_t kDeclaredNameSize = 1024;

// The scope-chain bookkeeping: every kind-2 record opens (or continues) the unit's chain.
bool AddBlockRecord(uint32_t location, TypeIndex type, uint32_t size) {
  const ScopeRecord record = {kScopeBlock, location, type, size, 0, kBlockScopeName, 0};
  if (AddScopeRecord(record)) return Full();
  Dwarf2Reader.scope_chain_open = true;
  return true;
}

// The unit's kind-1 record that had no address of its own takes a function's range, or adds it
// to its list of ranges.
bool GiveUnitRange(uint32_t from, uint32_t size) {
  if (Dwarf2Reader.unit_scope == kNoScope) return true;
  ScopeRecord* unit = ScopeRecordByIndex(Dwarf2Reader.unit_scope);
  if (!unit) return true;
  if (unit->location == kScopeRangeList && unit->size == 0) {
    unit->location = from;
    unit->size = size;
    return true;
  }
  uint32_t start = unit->location;
  uint32_t range = unit->size;
  if (AddRangeToList(start, range, from, from + size)) return Full();
  unit->location = start;
  unit->size = range;
  return true;
}

// The pool name of an entry's name; 0 (and the error) when the pool is full.
NameHandle NameOf(std::string_view name, bool* ok) {
  const std::string text(name);
  const NameHandle handle = MakeNameHandle(text.c_str());
  *ok = handle != kNoPoolHandle || Full();
  return handle;
}

}  // namespace

bool HandleCompileUnit(const DwarfEntry& entry) {
  Dwarf2ReaderState& reader = Dwarf2Reader;
  NameHandle name = 0;
  if (entry.has_name) {
    bool ok = true;
    name = NameOf(entry.name, &ok);
    if (!ok) return false;
  }
  ScopeRecord record = {kScopeModule, kScopeRangeList, kNoType, 0, 0, name, 0};
  const bool has_range = entry.low_pc != kUnset;
  if (has_range) {
    record.location = entry.low_pc;
    record.size = RangeSize(entry);
  }
  const uint32_t index = ScopeCount;
  if (AddScopeRecord(record)) return Full();
  reader.scope_chain_open = false;
  reader.unit_scope = has_range ? kNoScope : index;
  reader.unit_base = has_range ? entry.low_pc : 0;
  if (has_range) WidenCodeRange(entry.low_pc, entry.low_pc + record.size);
  if (reader.options.compiler_kind == kToolChainGnu && reader.options.module_directories &&
      entry.has_comp_dir)
    AddCompilationDirectory(reader.unit_line_offset, entry.comp_dir);
  return true;
}

bool HandleFunction(const DwarfEntry& entry, uint32_t key, bool has_children,
                    TypeRecordWriter& out) {
  Dwarf2ReaderState& reader = Dwarf2Reader;
  std::string_view name_view = entry.name;
  if (!UnderscoreNames && !name_view.empty() && name_view[0] == '_') name_view.remove_prefix(1);
  const std::string name(name_view);
  const uint16_t kind = reader.options.compiler_kind;

  if (entry.low_pc != kUnset && kind == kToolChainGnu && entry.low_pc == 0) {
    // A function the linker discarded: nothing of it or inside it is kept.
    if (has_children) reader.skip_depth = reader.depth + 1;
    return true;
  }

  PutRecordByte(out, kTagFunction);
  PutRecordByte(out, kFunctionMark);
  PutTypeEntry(out, kTypeEntry, entry.type == kNoType ? kBaseInt : entry.type);
  PutRecordByte(out, 'd');
  PutRecordByte(out, 0);  // the parameter count, written when the children end
  if (entry.low_pc == kUnset) {
    if (entry.inline_value) {
      bool ok = true;
      const NameHandle handle = NameOf(name, &ok);
      if (!ok) return false;
      PutNameReference(out, handle);
    }
    return true;
  }

  // The symbol gets the TypeIndex of the slot that receives this record, so that a slot given
  // out earlier by a reference and the symbol name the same record.
  const TypeIndex type = EntrySlotType(key);
  if (type == 0) return false;
  if (kind == kToolChainC) {
    if (AddSymbol(name.c_str(), entry.low_pc, type)) return Full();
  } else if (AttachSymbolTypeAt(type, entry.low_pc, name.c_str()) == 0 && !name.empty()) {
    // A function without a global symbol (a static one) is found as a static of its module.
    if (AddScopeEntry(kScopeStatic, type, entry.low_pc, name.c_str())) return Full();
    CloseScopeChain(ScopeCount - 1);
    reader.scope_chain_open = false;
  }
  const uint32_t size = RangeSize(entry);
  if (!AddBlockRecord(entry.low_pc, entry.type, size)) return false;
  if (!GiveUnitRange(entry.low_pc, size)) return false;
  if (size) WidenCodeRange(entry.low_pc, entry.low_pc + size);
  return true;
}

void FinishFunction(TypeIndex function, uint32_t parameter_count) {
  if (parameter_count == 0 || function < kFirstSlotType) return;
  const uint32_t* slot = TypeSlotByIndex(function);
  uint32_t length = 0;
  uint8_t* record = slot ? PoolItemData(*slot, &length) : nullptr;
  if (!record || length <= kFunctionCountAt || record[0] != kTagFunction) return;
  record[kFunctionCountAt] = static_cast<uint8_t>(parameter_count > 255 ? 255 : parameter_count);
}

bool HandleLexicalBlock(const DwarfEntry& entry) {
  if (Dwarf2Reader.depth == 0 || entry.low_pc == kUnset) return true;
  return AddBlockRecord(entry.low_pc, entry.type, RangeSize(entry));
}

bool HandleVariable(const DwarfEntry& entry, TypeRecordWriter& out) {
  Dwarf2ReaderState& reader = Dwarf2Reader;
  if (entry.type == kNoType) return true;
  bool ok = true;
  if (!entry.location_seen) {
    // A declaration, which a later definition or a concrete instance reaches through
    // DW_AT_specification or DW_AT_abstract_origin: its type and its name.
    PutTypeEntry(out, kTypeEntry, entry.type);
    if (entry.has_name) {
      const NameHandle handle = NameOf(entry.name, &ok);
      if (!ok) return false;
      PutNameReference(out, handle);
    }
    return true;
  }
  if (!entry.has_name || entry.name.empty()) return true;
  const std::string name(entry.name);
  if (reader.options.compiler_kind == kToolChainC && name.size() >= 3 && name[0] == '_' &&
      name[1] == '_' && name[2] == 'T')
    return true;

  if (entry.range_field == kExternalMarker) {
    if (reader.options.compiler_kind == kToolChainC) {
      if (AddSymbol(name.c_str(), entry.location, entry.type)) return Full();
    } else {
      AttachSymbolTypeAt(entry.type, entry.location, name.c_str());
    }
    return true;
  }

  const NameHandle handle = NameOf(name, &ok);
  if (!ok) return false;
  ScopeRecord record = {entry.kind, entry.location, entry.type, 0, 0, handle, entry.base_register};
  if (entry.live_end > entry.live_start && entry.kind != kScopeStatic) {
    // Where a location list's first entry holds: the start in the link field, the size in the
    // range field (both 0 for a variable whose location holds everywhere).
    record.link = entry.live_start;
    record.size = entry.live_end - entry.live_start;
  }
  if (entry.kind == kScopeRegister) record.base_register = entry.second_register;
  if (entry.pieces_apart) {
    record.link = kScopeNeverLive;
    record.size = 0;
  }
  if (entry.kind == kScopeStatic && reader.depth == 1 && reader.scope_chain_open) {
    // A module-level static behind functions: the chain of kind-2 records ends at a 255 record.
    const uint32_t end = ScopeCount;
    ScopeRecord chain_end = record;
    chain_end.kind = kScopeChainEnd;
    if (AddScopeRecord(chain_end)) return Full();
    CloseScopeChain(end);
    reader.scope_chain_open = false;
  }
  if (AddScopeRecord(record)) return Full();

  if (entry.kind == kScopeStatic && name == kReferredName) {
    // The definition of a variable declared before (DW_AT_specification): its declaration said
    // whether it is external, so the global symbol of the declared name, when one stands at
    // this address, takes the type too.
    char declared[kDeclaredNameSize];
    GetNameText(AliasNameHandle(entry.type), declared, sizeof declared);
    if (declared[0]) AttachNamedSymbolTypeAt(entry.type, entry.location, declared);
  }
  return true;
}
