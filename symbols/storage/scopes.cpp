// Scope records and the searches over them.
#include "symbols/storage/scopes.h"

#include <cstring>
#include <vector>

#include "engine/settings/settings.h"
#include "symbols/storage/page_pool.h"
#include "symbols/storage/symbol_database.h"
#include "symbols/storage/type_records.h"

// Stores scope records in pool blocks and answers which scope, local or static belongs to an
// address or a name. Records are appended in loader order and linked forward while they are added,
// so the searches walk those links and keep the last range that holds the address. Search results
// are 1-based so that 0 can mean none, while block links and ScopeRecordByIndex are 0-based. An
// address search leaves its function and address in ScopeSearch, which EnclosingScope needs to
// climb outward, and a name search leaves the variable's place in LocalPlacement.
uint32_t ScopeCount = 0;
// While CodeRangeSize is 0, FindScopeAtAddress finds nothing, whatever records exist.
uint32_t CodeRangeStart = 0;
uint32_t CodeRangeSize = 0;
ScopeSearchState ScopeSearch = {kNoScope, 0, 0, 0};
// Meaningful only after a name search that returned nonzero; a failed search leaves the previous
// place here.
LocalPlacementState LocalPlacement = {0, 0, false};

namespace {

// A range chain is built by AddRangeToList; the bound only keeps a damaged chain from looping.
constexpr uint32_t kMaxRangeChainItems = 65536;
constexpr uint32_t kRangeRecordBytes = 12;
constexpr uint32_t kLargeDistance = 65535;  // reverse lookups ignore this distance and more
constexpr uint32_t kLocalNameSize = 512;

// The blocks belong to the page pool; this table holds only their addresses. The two last_ indexes
// are 0-based and let AddScopeRecord fill in the link of an earlier record once its successor is
// known.
struct ScopeTableState {
  std::vector<uint8_t*> blocks;     // capacity PoolCapacity.scope_blocks
  uint32_t last_module = kNoScope;  // links the next module record
  uint32_t last_block = kNoScope;   // links the next kind-2 record of the module
};
ScopeTableState g_scopes;

uint32_t NoFrameBase() { return 0; }
uint32_t NoFunctionAtPc() { return 0; }
uint32_t NoRegister(uint32_t) { return 0; }
bool NoRegisterParameters() { return false; }
// Without a frame there is no PC to test against, so VariableAvailable treats variables with a
// limited range as available.
uint32_t NoFramePc(bool* innermost) {
  *innermost = true;
  return kNoFramePc;
}

// Copies the record out with memcpy because a pool item follows a one- or two-byte prefix and may
// be unaligned. `data` gives the caller the place for WriteRange to update. False for an unusable
// handle or a short item, which ends a chain walk.
bool ReadRange(PoolHandle handle, RangeRecord* range, uint8_t** data) {
  uint32_t length = 0;
  uint8_t* bytes = PoolItemData(handle, &length);
  if (!bytes || length < kRangeRecordBytes) return false;
  std::memcpy(range, bytes, kRangeRecordBytes);
  if (data) *data = bytes;
  return true;
}

void WriteRange(uint8_t* data, const RangeRecord& range) {
  std::memcpy(data, &range, kRangeRecordBytes);
}

bool InRange(uint32_t address, const ScopeRecord& record) {
  return AddressInRange(address, record.location, record.size) != 0;
}

// For a scope made of several ranges this keeps the all-ones marker and the chain's handle, so
// readers must pass the pair to AddressInRange rather than add them.
void RememberRange(const ScopeRecord& record) {
  ScopeSearch.range_start = record.location;
  ScopeSearch.range_size = record.size;
}

// The next kind-2 record after record `from` of a chain: along its link when that leads
// forward, else the next record; other records (variables, 255 ends) are stepped over and a
// module record ends the chain. kNoScope when there is none.
uint32_t NextBlockScope(uint32_t from) {
  const ScopeRecord* record = ScopeRecordByIndex(from);
  // A link that is 0 or leads backward is ignored, so the index always grows and the walk ends. A
  // chain closed by CloseScopeChain links to its end record: with link 14 the search resumes at 14
  // and steps over the end record and statics to the next chain.
  uint32_t j =
      record && record->kind == kScopeBlock && record->link > from ? record->link : from + 1;
  for (; j < ScopeCount; ++j) {
    uint16_t kind = ScopeRecordByIndex(j)->kind;
    if (kind == kScopeBlock) return j;
    if (kind == kScopeModule) return kNoScope;
  }
  return kNoScope;
}

// The first kind-2 record at or after `start` (before the next module record).
uint32_t FirstBlockScope(uint32_t start) {
  for (uint32_t j = start; j < ScopeCount; ++j) {
    uint16_t kind = ScopeRecordByIndex(j)->kind;
    if (kind == kScopeBlock) return j;
    if (kind == kScopeModule) return kNoScope;
  }
  return kNoScope;
}

// The record of the chain from the function whose next kind-2 record is `target`.
uint32_t PredecessorInChain(uint32_t function, uint32_t target) {
  for (uint32_t current = function; current != kNoScope;) {
    uint32_t next = NextBlockScope(current);
    if (next == target) return current;
    // Links lead forward only, so once the walk has passed the target it cannot be in this chain.
    if (next == kNoScope || next > target) return kNoScope;
    current = next;
  }
  return kNoScope;
}

bool IsVariable(uint16_t kind) { return kind >= kScopeStatic && kind <= kScopeAbsolute; }
bool EndsLevel(uint16_t kind) {
  return kind == kScopeModule || kind == kScopeBlock || kind == kScopeChainEnd;
}

// The stored name is cut to 511 characters for the comparison, so a longer `name` matches nothing.
bool NameIs(const ScopeRecord& record, const char* name) {
  char text[kLocalNameSize];
  GetNameText(ScopeDisplayName(record), text, sizeof text);
  return std::strcmp(text, name) == 0;
}

// The module record (0-based) whose range holds pc, kNoScope when none.
uint32_t ModuleScopeAt(uint32_t pc) {
  if (SymbolPoolFull || ScopeCount == 0) return kNoScope;
  // This scan replaces the range remembered in ScopeSearch but leaves its function and address
  // alone.
  uint32_t module = ScanScopeRange(0, kScopeModule, pc);
  return module ? module - 1 : kNoScope;
}

}  // namespace

// The defaults from the start, not only once the tables are set up: command arguments reach
// the frame services ("?n") before any table exists.
FrameScopeServices FrameScopes = {FindScopeAtAddress, NoRegisterParameters, NoFrameBase, NoRegister,
                                  NoRegister,         NoFunctionAtPc,       NoRegister,  NoFramePc};

void ResetFrameScopeServices() {
  FrameScopes.scope_at_pc = FindScopeAtAddress;
  FrameScopes.register_parameters = NoRegisterParameters;
  FrameScopes.frame_base = NoFrameBase;
  FrameScopes.register_value = NoRegister;
  FrameScopes.register_save_address = NoRegister;
  FrameScopes.step_to_caller = NoFunctionAtPc;
  FrameScopes.read_frame_word = NoRegister;
  FrameScopes.frame_pc = NoFramePc;
}

bool VariableAvailable(const ScopeRecord& record) {
  // Only the DWARF 2 reader gives a variable a start (its code never starts at address 0).
  if (record.kind < kScopeStatic || record.kind > kScopeAbsolute) return true;
  // Must come before the size test: such a variable may have size 0, which would otherwise count
  // as live everywhere.
  if (record.link == kScopeNeverLive) return false;
  if (record.size == 0 || record.link == 0) return true;
  bool innermost = true;
  const uint32_t pc = FrameScopes.frame_pc(&innermost);
  if (pc == kNoFramePc) return true;
  const uint32_t start = record.link;
  if (pc - start < record.size) return true;
  // A call can be the last instruction of the range, with its return address just behind it. For
  // start 0x100 and size 0x10, a caller's PC of 0x110 fails the test above, but 0x10F is inside,
  // so the variable is still live.
  return !innermost && pc != start && pc - 1 - start < record.size;
}

// Drops the block addresses without freeing memory, which the page pool manages. Pointers from
// ScopeRecordByIndex must not be used afterwards.
void ResetScopeTable() {
  g_scopes.blocks.clear();
  g_scopes.blocks.reserve(PoolCapacity.scope_blocks);
  g_scopes.last_module = kNoScope;
  g_scopes.last_block = kNoScope;
  ScopeCount = 0;
  ScopeSearch = {kNoScope, 0, 0, 0};
  LocalPlacement = {0, 0, false};
  // Services already installed survive a table reset; the defaults are set only where there are
  // none.
  if (!FrameScopes.scope_at_pc) ResetFrameScopeServices();
}

// Record 2525 is slot 5 of block 2, since two blocks hold 2520 records. Blocks do not move, so a
// returned pointer stays good while more records are added.
ScopeRecord* ScopeRecordByIndex(uint32_t n) {
  uint32_t block = n / kScopesPerBlock;
  if (n >= ScopeCount || block >= g_scopes.blocks.size()) return nullptr;
  return reinterpret_cast<ScopeRecord*>(g_scopes.blocks[block]) + n % kScopesPerBlock;
}

int AddScopeRecord(const ScopeRecord& record) {
  // True when the next record starts a new block, for example record 1260 with one block in use. A
  // failure here returns before the count or any link has changed.
  if (ScopeCount / kScopesPerBlock >= g_scopes.blocks.size()) {
    if (g_scopes.blocks.size() >= PoolCapacity.scope_blocks) return 1;
    uint8_t* block = AllocPoolBlock();
    if (!block) return 1;
    g_scopes.blocks.push_back(block);
  }
  // The count is raised before the record is stored because ScopeRecordByIndex gives null for an
  // index not below ScopeCount.
  const uint32_t index = ScopeCount++;
  *ScopeRecordByIndex(index) = record;
  if (record.kind == kScopeModule) {
    if (g_scopes.last_module != kNoScope)
      ScopeRecordByIndex(g_scopes.last_module)->link = index + 1;
    g_scopes.last_module = index;
    // Block chains stay within one module, so the new module's first function must not be linked
    // from the previous module's last block.
    g_scopes.last_block = kNoScope;
  } else if (record.kind == kScopeBlock) {
    // Stored 0-based, unlike the module link above. Zero can still end the chain because a
    // successor always has a higher index than the record linking to it.
    if (g_scopes.last_block != kNoScope) ScopeRecordByIndex(g_scopes.last_block)->link = index;
    g_scopes.last_block = index;
  }
  return 0;
}

int AddScopeEntry(uint16_t kind, uint32_t type, uint32_t location, const char* name) {
  if (!name || !*name) return 0;
  NameHandle handle = MakeNameHandle(name);
  if (handle == kNoPoolHandle) return 1;
  // The values follow the record's field order, with location before type, the reverse of this
  // function's parameters.
  ScopeRecord record = {kind, location, type, 0, 0, handle, 0};
  return AddScopeRecord(record);
}

// Does nothing when no chain is open, so calling it twice in a row changes nothing the second
// time.
void CloseScopeChain(uint32_t end_record) {
  if (g_scopes.last_block != kNoScope) ScopeRecordByIndex(g_scopes.last_block)->link = end_record;
  g_scopes.last_block = kNoScope;
}

int AddressInRange(uint32_t address, uint32_t start, uint32_t size) {
  // The unsigned subtraction tests both bounds at once: with start 0x1000 and size 0x20, address
  // 0xFFF wraps to 0xFFFFFFFF and fails. A size of 0 holds no address.
  if (start != kScopeRangeList) return address - start < size ? 1 : 0;
  RangeRecord range;
  PoolHandle handle = size;
  for (uint32_t n = 0; handle && n < kMaxRangeChainItems && ReadRange(handle, &range, nullptr);
       ++n) {
    if (address >= range.start && address < range.end) return 1;
    handle = range.next;
  }
  return 0;
}

// Keeps a plain start and size as long as each new range touches the old one exactly, and changes
// to a pool chain at the first that does not. Size 0 means no range yet, and an empty range is
// ignored. Overlapping ranges are not merged but become pieces of their own, which AddressInRange
// still finds.
int AddRangeToList(uint32_t& start, uint32_t& size, uint32_t from, uint32_t to) {
  if (from >= to) return 0;
  if (start != kScopeRangeList) {
    if (size == 0) {
      start = from;
      size = to - from;
      return 0;
    }
    if (start + size == from) {
      size = to - start;
      return 0;
    }
    if (start == to) {
      // The size is computed first because it needs the old start. Adding [0xF0, 0x100) to start
      // 0x100 and size 0x20 gives size 0x30 and then start 0xF0.
      size = start + size - from;
      start = from;
      return 0;
    }
    RangeRecord first = {start, start + size, 0};
    PoolHandle handle = AddPoolData(kRangeRecordBytes, &first);
    // Start and size are still untouched here, so a full pool leaves the scope with its old single
    // range.
    if (handle == kNoPoolHandle) return 3;
    start = kScopeRangeList;
    size = handle;
  }
  RangeRecord range;
  uint8_t* data = nullptr;
  uint8_t* last = nullptr;
  RangeRecord last_range{};
  PoolHandle handle = size;
  for (uint32_t n = 0; handle && n < kMaxRangeChainItems && ReadRange(handle, &range, &data); ++n) {
    // A piece that touches the new range is extended in place, which needs no pool space. It is
    // not joined with its other neighbour even if they now meet.
    if (range.end == from) {
      range.end = to;
      WriteRange(data, range);
      return 0;
    }
    if (range.start == to) {
      range.start = from;
      WriteRange(data, range);
      return 0;
    }
    last = data;
    last_range = range;
    handle = range.next;
  }
  RangeRecord added = {from, to, 0};
  PoolHandle added_handle = AddPoolData(kRangeRecordBytes, &added);
  if (added_handle == kNoPoolHandle) return 3;
  // The address kept from the walk is still good after AddPoolData because pool blocks do not
  // move. The new item is written before it is linked, so a failed append leaves the chain as it
  // was.
  if (last) {
    last_range.next = added_handle;
    WriteRange(last, last_range);
  } else {
    size = added_handle;
  }
  return 0;
}

// Both kinds go on after a match so that the last one wins. For kind 1, `start` must itself be a
// module record, or nothing is found.
uint32_t ScanScopeRange(uint32_t start, int kind, uint32_t address) {
  uint32_t found = kNoScope;
  if (kind == kScopeModule) {
    for (uint32_t i = start; i < ScopeCount;) {
      const ScopeRecord* record = ScopeRecordByIndex(i);
      if (record->kind != kScopeModule) break;
      if (InRange(address, *record)) {
        found = i;
        RememberRange(*record);
      }
      // A module at index 0 whose successor is at index 40 has link 41, so the scan continues at
      // 40. A link of 0 ends it here too.
      if (record->link <= i + 1) break;  // 1-based; a link must lead forward
      i = record->link - 1;
    }
    return found == kNoScope ? 0 : found + 1;
  }
  bool first = true;
  for (uint32_t i = FirstBlockScope(start); i != kNoScope; i = NextBlockScope(i)) {
    const ScopeRecord* record = ScopeRecordByIndex(i);
    if (!InRange(address, *record)) continue;
    // A function precedes its nested blocks, so the first match is the function and later matches
    // lie inside it. EnclosingScope climbs no further than this record.
    if (first) {
      ScopeSearch.function = i;
      ScopeSearch.address = address;
      first = false;
    }
    found = i;
    RememberRange(*record);
  }
  return found == kNoScope ? 0 : found + 1;
}

uint32_t FindScopeAtAddress(uint32_t address) {
  // Cleared before any early return, so that EnclosingScope after a failed search gives 0 instead
  // of climbing from an older result.
  ScopeSearch.function = kNoScope;
  if (SymbolPoolFull || ScopeCount == 0) return 0;
  if (address - CodeRangeStart >= CodeRangeSize) return 0;
  uint32_t module = ScanScopeRange(0, kScopeModule, address);
  if (!module) return 0;
  uint32_t i = module;  // the record after the module record
  while (i < ScopeCount && ScopeRecordByIndex(i)->kind == kScopeStatic) ++i;
  return ScanScopeRange(i, kScopeBlock, address);
}

// Links lead only forward, so each step outward walks the chain again from the function to find
// the record before the target. Earlier siblings that do not hold the address are passed over.
// With function 10 and blocks 13 and 17, where only 10 and 17 hold the address, index 18 tries 13,
// then returns 11.
uint32_t EnclosingScope(uint32_t index) {
  const uint32_t function = ScopeSearch.function;
  if (index == 0 || function == kNoScope) return 0;
  for (uint32_t target = index - 1; target != function && target > function;) {
    uint32_t previous = PredecessorInChain(function, target);
    if (previous == kNoScope) return 0;
    const ScopeRecord* record = ScopeRecordByIndex(previous);
    if (InRange(ScopeSearch.address, *record)) {
      RememberRange(*record);
      return previous + 1;
    }
    target = previous;
  }
  return 0;
}

// Other tool chains, and functions with a small or scalar result, start with all counters at zero.
// A GCC function returning a 12-byte structure starts at word 1, so its first parameter goes to
// r7.
EntryPlacement StartEntryPlacement(uint32_t function) {
  EntryPlacement state;
  const ScopeRecord* record = ScopeRecordByIndex(function);
  if (CompilerKind == kCompilerKindGnu && record && record->kind == kScopeBlock) {
    // The kind-2 record's type is the function's result.
    const TypeIndex result = ResolveTypeIndex(record->type);
    uint8_t tag = 0;
    uint32_t length = 0;
    if (const uint8_t* bytes = TypeRecordBytes(result, &length); bytes && length) tag = bytes[0];
    if ((tag == kTagStruct || tag == kTagClass || tag == kTagArray) && TypeSize(result) > 8)
      state.word = 1;  // r6: where the result goes
  }
  return state;
}

// Each call advances `state`, so it must be made once for every variable in record order,
// including those the caller is not looking for.
LocalPlacementState PlaceAtEntry(const ScopeRecord& record, EntryPlacement* state) {
  constexpr uint32_t kFirstArgumentRegister = 6;
  constexpr uint32_t kArgumentWords = 4;
  const uint32_t size = TypeSize(record.type);
  LocalPlacementState place = {kScopeFrame, 0, false};
  if (CompilerKind != kCompilerKindGnu) {
    // A large parameter goes to the frame but still uses up a position. Sizes 4, 8 and 4 are
    // placed in r6, at frame offset 0 and in r8.
    if (size >= 5) {
      place.location = state->frame_offset;
      state->frame_offset += size;
    } else if (state->position <= 3) {
      place = {kScopeRegister, kFirstArgumentRegister + state->position, false};
    } else {
      place.location = state->frame_offset;
      state->frame_offset += 4;
    }
    ++state->position;
    return place;
  }
  const bool by_reference = size > 8;
  // An unknown size of 0 counts as one word, and 6 bytes round up to two.
  const uint32_t words = by_reference ? 1 : size == 0 ? 1 : (size + 3) / 4;
  // Once one parameter has gone to the stack, all later ones follow. With three words taken, an
  // 8-byte parameter goes to offset 0 and a following 4-byte one to offset 8, although r9 is still
  // free.
  if (!state->on_stack && state->word + words <= kArgumentWords) {
    place = {kScopeRegister, kFirstArgumentRegister + state->word, by_reference};
    state->word += words;
  } else {
    state->on_stack = true;
    place = {kScopeFrame, state->frame_offset, by_reference};
    state->frame_offset += words * 4;
  }
  // The debugging information's own register is where the parameter is, where it says so
  // for this PC.
  if (record.kind == kScopeRegister && !by_reference && VariableAvailable(record))
    place = {kScopeRegister, record.location, false, record.base_register};
  ++state->position;
  return place;
}

// Searches the innermost level first, so an inner variable hides an outer one of the same name.
// With register parameters the first match in a level is taken, together with its computed place;
// otherwise the last match in the level wins.
uint32_t FindLocalByName(const char* name, uint32_t pc) {
  if (ScopeCount == 0) return 0;
  uint32_t level = FrameScopes.scope_at_pc(pc);
  const bool registers = FrameScopes.register_parameters();
  EntryPlacement placement = StartEntryPlacement(level ? level - 1 : 0);
  for (; level; level = EnclosingScope(level)) {
    uint32_t last = kNoScope;
    // The 1-based number of a scope is also the 0-based index of the record behind it, where its
    // variables begin.
    for (uint32_t j = level; j < ScopeCount; ++j) {
      const ScopeRecord* record = ScopeRecordByIndex(j);
      if (EndsLevel(record->kind)) break;
      if (!IsVariable(record->kind)) continue;
      if (registers) {
        // Placed before the name is compared, since the parameters that do not match still use up
        // registers and frame words.
        const LocalPlacementState place = PlaceAtEntry(*record, &placement);
        if (NameIs(*record, name)) {
          LocalPlacement = place;
          return j + 1;
        }
      } else if (NameIs(*record, name)) {
        last = j;
      }
    }
    if (last != kNoScope) {
      const ScopeRecord* record = ScopeRecordByIndex(last);
      LocalPlacement = {record->kind, record->location, false};
      return last + 1;
    }
  }
  return 0;
}

uint32_t FindStaticByName(const char* name, uint32_t pc) {
  uint32_t module = ModuleScopeAt(pc);
  if (module == kNoScope) return 0;
  for (uint32_t j = module + 1; j < ScopeCount;) {
    const ScopeRecord* record = ScopeRecordByIndex(j);
    if (record->kind == kScopeModule) return 0;
    if (record->kind == kScopeStatic && NameIs(*record, name)) {
      LocalPlacement = {record->kind, record->location, false};
      return j + 1;
    }
    j = NextModuleLevelRecord(j);
  }
  return 0;
}

// The result is greater than j in every case, so a caller's loop over the table ends.
uint32_t NextModuleLevelRecord(uint32_t j) {
  const ScopeRecord* record = ScopeRecordByIndex(j);
  if (!record || record->kind != kScopeBlock) return j + 1;
  if (record->link > j) return record->link;
  // For a block at 20 with link 0 and variables at 21 and 22, this gives 23. Without it, the
  // block's own statics would be taken for module-level ones.
  for (++j; j < ScopeCount && IsVariable(ScopeRecordByIndex(j)->kind); ++j) {
  }
  return j;
}

// A local hides a module-level static of the same name. Both searches set LocalPlacement when they
// succeed, so the switch uses the place of this variable; on a 0 result `address` is not written.
int LocalVariableValue(const char* name, uint32_t* address, uint32_t pc) {
  uint32_t found = FindLocalByName(name, pc);
  if (!found) found = FindStaticByName(name, pc);
  if (!found) return 0;
  const ScopeRecord* record = ScopeRecordByIndex(found - 1);
  switch (LocalPlacement.kind) {
    case kScopeStatic:
    case kScopeAbsolute: *address = LocalPlacement.location; return 1;
    case kScopeFrame: {
      uint32_t base = FrameScopes.frame_base();
      // The field holds the register number plus 1, so that 0 can mean the plain frame base: a
      // value of 15 takes register 14 as the base.
      if (ObjectFormatKind == kObjectFormatElf && record->base_register)
        base = FrameScopes.register_value(record->base_register - 1);
      *address = base + LocalPlacement.location;
      return 1;
    }
    default: return 0;
  }
}

// A register match or an exact location returns at once. Otherwise the smallest distance over all
// levels wins, and on a tie the one met first, which is in the inner scope.
uint32_t FindLocalVariable(uint32_t pc, uint32_t value, uint16_t selector) {
  uint32_t best = kNoScope;
  uint32_t best_distance = kLargeDistance;
  for (uint32_t level = FindScopeAtAddress(pc); level; level = EnclosingScope(level)) {
    for (uint32_t j = level; j < ScopeCount; ++j) {
      const ScopeRecord* record = ScopeRecordByIndex(j);
      if (EndsLevel(record->kind)) break;
      // Records that do not fit the selector keep this distance, which can never beat the starting
      // best.
      uint32_t distance = kLargeDistance;
      if (selector == kFindStaticVariable && record->kind == kScopeStatic &&
          record->location <= value) {
        distance = value - record->location;
      } else if (selector == kFindFrameVariable && record->kind == kScopeFrame &&
                 static_cast<int32_t>(record->location) <= static_cast<int32_t>(value)) {
        // Frame offsets can be negative, hence the signed comparison above, while the unsigned
        // difference still comes out right: offset -8 for the value -4 gives 4.
        distance = value - record->location;
      } else if (selector != kFindStaticVariable && selector != kFindFrameVariable &&
                 record->kind == kScopeRegister && record->location == selector) {
        return j + 1;
      }
      if (distance == 0) return j + 1;
      if (distance < best_distance) {
        best = j;
        best_distance = distance;
      }
    }
  }
  return best == kNoScope ? 0 : best + 1;
}

// Unlike FindLocalVariable there is no distance limit: with statics at 0x100 and 0x140, address
// 0x9000 gives the one at 0x140.
uint32_t FindStaticVariableAt(uint32_t pc, uint32_t address) {
  uint32_t module = ModuleScopeAt(pc);
  if (module == kNoScope) return 0;
  uint32_t best = kNoScope;
  uint32_t best_location = 0;
  for (uint32_t j = module + 1; j < ScopeCount;) {
    const ScopeRecord* record = ScopeRecordByIndex(j);
    uint16_t kind = record->kind;
    if (kind == kScopeModule || kind == kScopeFrame || kind == kScopeRegister ||
        kind == kScopeAbsolute)
      break;
    if (kind == kScopeBlock) {
      // A block without a forward link ends this search with the best static so far;
      // NextModuleLevelRecord would step past its variables instead.
      if (record->link <= j) break;
      j = record->link;
      continue;
    }
    if (kind == kScopeStatic && record->location <= address) {
      if (record->location == address) return j + 1;
      if (best == kNoScope || record->location > best_location) {
        best = j;
        best_location = record->location;
      }
    }
    ++j;
  }
  return best == kNoScope ? 0 : best + 1;
}

NameHandle ScopeDisplayName(const ScopeRecord& record) {
  // Eight bytes are enough for the comparison: a longer name is cut to seven characters and still
  // differs from the three-character marker.
  char text[8];
  GetNameText(record.name, text, sizeof text);
  if (std::strcmp(text, "%%S") != 0) return record.name;
  return AliasNameHandle(record.type);
}
