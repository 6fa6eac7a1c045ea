// The global symbol table: records, name hash and the address-sorted order.
#include "symbols/storage/symbol_table.h"

#include <cstring>
#include <utility>
#include <vector>

#include "engine/settings/settings.h"
#include "symbols/storage/comb_sort.h"
#include "symbols/storage/modules_lines.h"
#include "symbols/storage/page_pool.h"

// Stores symbols as records in pool blocks and finds them again by name or by address. AddSymbol
// appends a record and links it into its hash chain but leaves the address order unsorted, so
// SortSymbolsByAddress must run before lookups by address. DefineSymbol and DeleteSymbol run a
// pending sort themselves and then keep the order sorted with each change. Searches by name walk
// one hash chain; searches by address check the two bounds and then halve the order. Records keep
// their index until the reset, which lets the chains and the order refer to them by number.
uint32_t SymbolCount = 0;
uint32_t LowestSymbolAddress = 0xFFFFFFFF;
uint32_t HighestSymbolAddress = 0;
uint16_t SymbolSortState = kSortBoundsOnly;
uint16_t UnderscoreNames = 0;

namespace {

struct SymbolTableState {
  std::vector<uint8_t*> blocks;  // capacity PoolCapacity.symbol_blocks
  std::vector<uint8_t*> order;   // capacity PoolCapacity.order_blocks
  uint32_t* buckets = nullptr;   // taken with the first symbol block
};
SymbolTableState g_symbols;

uint8_t Fold(uint8_t c) {
  if (CaseSensitiveSymbols == 1) return c;
  return c >= 'a' && c <= 'z' ? static_cast<uint8_t>(c - 0x20) : c;
}

bool SameChar(char a, char b) {
  return Fold(static_cast<uint8_t>(a)) == Fold(static_cast<uint8_t>(b));
}

// Equal up to and including the terminator.
bool SameName(const char* a, const char* b) {
  for (;; ++a, ++b) {
    if (!SameChar(*a, *b)) return false;
    if (*a == '\0') return true;
  }
}

enum class Rule { kU, kS, kC, kE };

bool Matches(Rule rule, const char* searched, const char* stored) {
  switch (rule) {
    case Rule::kE: return SameName(searched, stored);
    case Rule::kS:
      // One leading underscore of the stored name is optional: a search for main takes main and
      // _main.
      if (*stored == '_') ++stored;
      return SameName(searched, stored);
    // Shared leading underscores are dropped in pairs, after which the stored name may have one
    // more. A search for _main takes _main and __main, but not main.
    case Rule::kU:
      while (*searched == '_' && *stored == '_') ++searched, ++stored;
      if (*searched && *searched != '_' && *stored == '_' && SameChar(stored[1], *searched))
        ++stored;
      return SameName(searched, stored);
    case Rule::kC:
      // The stored underscore is required unless UnderscoreNames is set: a search for main takes
      // _main and refuses main.
      if (!UnderscoreNames) {
        if (*stored != '_') return false;
        ++stored;
      }
      return SameName(searched, stored);
  }
  return false;
}

// The rule of a search for `name` in `mode`.
Rule RuleFor(const char* name, int mode) {
  if (mode == kFindDefault && !UnderscoreNames) return name[0] == '_' ? Rule::kU : Rule::kS;
  if (mode == kFindCompiler) return Rule::kC;
  return Rule::kE;
}

uint32_t SortedAddress(uint32_t position) {
  return SymbolByIndex(*SortedOrderEntry(position))->address;
}

// LowestSymbolAddress and HighestSymbolAddress from the order as it stands.
void ComputeAddressBounds() {
  SymbolSortState = 0;
  if (SymbolCount == 0) return;
  // Deleted symbols sort last, so one at position 0 means that none is live. The bounds then
  // become 0xFFFFFFFF and 0, and CompareSymbolRange refuses every address.
  LowestSymbolAddress = SortedAddress(0);
  HighestSymbolAddress = 0;
  for (uint32_t p = SymbolCount; p-- > 0;) {
    uint32_t address = SortedAddress(p);
    if (address != kDeletedSymbolAddress) {
      HighestSymbolAddress = address;
      break;
    }
  }
}

// The comb sort of the order by address (unsigned; deleted symbols end up last). The pairs are
// sorted in a scratch array and written back, which is the same sort without the block lookups.
void SortOrder() {
  const uint32_t count = SymbolCount;
  std::vector<std::pair<uint32_t, uint32_t>> entries(count);
  for (uint32_t p = 0; p < count; ++p) {
    uint32_t index = *SortedOrderEntry(p);
    entries[p] = {SymbolByIndex(index)->address, index};
  }
  CombSort(entries, [](const auto& e) { return e.first; });
  // Only the order is rewritten. The records stay in place, so symbol indexes and hash links
  // remain valid.
  for (uint32_t p = 0; p < count; ++p) *SortedOrderEntry(p) = entries[p].second;
  ComputeAddressBounds();
}

}  // namespace

void ResetSymbolTable() {
  g_symbols.blocks.clear();
  g_symbols.blocks.reserve(PoolCapacity.symbol_blocks);
  g_symbols.order.clear();
  g_symbols.order.reserve(PoolCapacity.order_blocks);
  g_symbols.buckets = nullptr;
  SymbolCount = 0;
  LowestSymbolAddress = 0xFFFFFFFF;
  HighestSymbolAddress = 0;
  SymbolSortState = kSortBoundsOnly;
  UnderscoreNames = 0;
}

// Index 1400 is record 35 of block 1. Only the block is checked, so an index past SymbolCount can
// yield a record that is not filled yet.
SymbolRecord* SymbolByIndex(uint32_t n) {
  uint32_t block = n / kSymbolsPerBlock;
  if (block >= g_symbols.blocks.size()) return nullptr;
  return reinterpret_cast<SymbolRecord*>(g_symbols.blocks[block]) + n % kSymbolsPerBlock;
}

uint32_t* SortedOrderEntry(uint32_t n) {
  uint32_t block = n / kOrderEntriesPerBlock;
  if (block >= g_symbols.order.size()) return nullptr;
  return reinterpret_cast<uint32_t*>(g_symbols.order[block]) + n % kOrderEntriesPerBlock;
}

SymbolRecord* SymbolBySortedPosition(uint32_t n) {
  uint32_t* entry = n < SymbolCount ? SortedOrderEntry(n) : nullptr;
  return entry ? SymbolByIndex(*entry) : nullptr;
}

uint32_t* HashBucket(uint32_t h) {
  return g_symbols.buckets ? g_symbols.buckets + (h & (kSymbolHashBuckets - 1)) : nullptr;
}

const char* SymbolNameText(const SymbolRecord& symbol) {
  uint32_t length = 0;
  const uint8_t* data = PoolItemData(symbol.name, &length);
  return data && length ? reinterpret_cast<const char*>(data) : "";
}

// Letter cases are merged whatever CaseSensitiveSymbols says, so every stored name that a matching
// rule accepts lies in the bucket of the searched name. For _ab the steps are 65 * 17 = 1105, then
// 66 * 17 + 1105 * 5 = 6647, the same as for AB.
uint32_t SymbolNameHash(const char* name) {
  uint16_t h = 0;
  for (const uint8_t* p = reinterpret_cast<const uint8_t*>(name); *p; ++p) {
    if (*p == '_' || *p == '@') continue;
    h = static_cast<uint16_t>((*p & 0xDF) * 17 + h * 5);
  }
  return h & (kSymbolHashBuckets - 1);
}

int AddSymbol(const char* name, uint32_t address, uint32_t type) {
  if (SymbolCount / kSymbolsPerBlock >= g_symbols.blocks.size()) {
    if (g_symbols.blocks.size() >= PoolCapacity.symbol_blocks) return 1;
    uint8_t* block = AllocPoolBlock();
    if (!block) return 1;
    // The bucket block must come zeroed, because 0 marks an empty chain.
    if (!g_symbols.buckets) {
      uint8_t* buckets = AllocZeroedPoolBlock();
      if (!buckets) return 1;
      g_symbols.buckets = reinterpret_cast<uint32_t*>(buckets);
    }
    g_symbols.blocks.push_back(block);
  }
  if (SymbolCount / kOrderEntriesPerBlock >= g_symbols.order.size()) {
    if (g_symbols.order.size() >= PoolCapacity.order_blocks) return 1;
    uint8_t* block = AllocPoolBlock();
    if (!block) return 1;
    g_symbols.order.push_back(block);
  }
  uint32_t bucket = SymbolNameHash(name);
  // The last step that can fail comes before SymbolCount grows, so a failed call adds no symbol;
  // blocks already listed serve the next call.
  NameHandle handle = StoreNameInPool(name);
  if (handle == kNoPoolHandle) return 1;

  uint32_t index = SymbolCount++;
  *SymbolByIndex(index) = {address, type, handle, 0};
  // A new symbol sits at its own index in the order until the next sort (the entries past the
  // count are never read, so a new order block is not filled ahead).
  *SortedOrderEntry(index) = index;
  // Walks to the end of the chain, so that of several matching names FindSymbolByName gives the
  // one added first. Links hold the index plus 1.
  uint32_t* link = HashBucket(bucket);
  while (*link) link = &SymbolByIndex(*link - 1)->next;
  *link = index + 1;
  SymbolSortState = kSortPending;
  return 0;
}

uint32_t FindSymbolByName(const char* name, int mode) {
  if (SymbolCount == 0 || !g_symbols.buckets) return 0;
  const Rule rule = RuleFor(name, mode);
  for (uint32_t i = *HashBucket(SymbolNameHash(name)); i;) {
    const SymbolRecord* symbol = SymbolByIndex(i - 1);
    if (!symbol) break;
    // Deleted symbols stay in the chain with an empty text, which no non-empty search name
    // matches.
    if (Matches(rule, name, SymbolNameText(*symbol))) return i;
    i = symbol->next;
  }
  return 0;
}

bool SymbolNameMatches(const char* searched, const char* stored, int mode) {
  return Matches(RuleFor(searched, mode), searched, stored);
}

int LookupSymbolAddress(const char* name, uint32_t* address) {
  uint32_t found = FindSymbolByName(name, kFindDefault);
  if (!found) return 0;
  *address = SymbolByIndex(found - 1)->address;
  return 1;
}

uint32_t FindSymbolBelow(uint32_t address) {
  if (SymbolCount == 0 || CompareSymbolRange(address) != 0) return 0;
  uint32_t low = 0;
  uint32_t high = SymbolCount;
  // Finds how many entries are not above the address, which is also the 1-based position of the
  // last of them. For 0x250 among 0x100, 0x200, 0x200 and 0x300, low goes from 0 to 3 at middle 2,
  // high then drops to 3, and the result is 3.
  while (low < high) {
    uint32_t middle = low + (high - low) / 2;
    if (SortedAddress(middle) <= address)
      low = middle + 1;
    else
      high = middle;
  }
  return low;
}

int SymbolNameBelow(uint32_t address, char* name, size_t size, uint32_t* symbol_address) {
  const uint32_t position = FindSymbolBelow(address);
  if (position == 0) return 0;
  const SymbolRecord* symbol = SymbolBySortedPosition(position - 1);
  if (size > 0) {
    const char* text = SymbolNameText(*symbol);
    const size_t n = strnlen(text, size - 1);
    std::memcpy(name, text, n);
    name[n] = '\0';
  }
  *symbol_address = symbol->address;
  return 1;
}

int CompareSymbolRange(uint32_t address) {
  if (address < LowestSymbolAddress) return 1;
  if (address > HighestSymbolAddress) return 2;
  return 0;
}

int SortSymbolsByAddress() {
  int result = ModulesPending ? FinishModules() : 0;
  if (!(SymbolSortState & kSortPending)) {
    if (SymbolSortState == kSortBoundsOnly && SymbolCount)
      ComputeAddressBounds();
    else
      SymbolSortState = 0;
    return result;
  }
  SortOrder();
  return result;
}

int DefineSymbol(const char* name, uint32_t address, uint32_t type) {
  // The insertion below needs a sorted order: additions still waiting for their sort go first.
  if (SymbolSortState & kSortPending) SortOrder();
  const uint32_t earlier = SymbolCount;
  uint32_t position = earlier;
  bool any_live = earlier != 0 && LowestSymbolAddress != kDeletedSymbolAddress;
  if (address == kDeletedSymbolAddress) {
    position = earlier;  // all ones sorts with the deleted symbols and moves no bound
  } else if (!any_live) {
    position = 0;
  } else if (address < LowestSymbolAddress) {
    position = 0;
  } else if (address > HighestSymbolAddress) {
    // A new highest symbol goes before the deleted ones at the end. With 0x100, 0x300 and one
    // deleted entry, 0x400 starts at position 3 and steps back to 2.
    position = earlier;
    while (position > 0 && SortedAddress(position - 1) == kDeletedSymbolAddress) --position;
  } else {
    // The 1-based position of the last symbol not above the address is the 0-based place right
    // after it, so a new symbol lands behind those of equal address.
    position = FindSymbolBelow(address);
  }
  if (AddSymbol(name, address, type)) return 1;
  // AddSymbol has marked the order as pending; the shift below restores it, so no sort is due.
  SymbolSortState = 0;
  const uint32_t index = earlier;
  for (uint32_t p = earlier; p > position; --p) *SortedOrderEntry(p) = *SortedOrderEntry(p - 1);
  *SortedOrderEntry(position) = index;
  if (address != kDeletedSymbolAddress) {
    if (!any_live || address < LowestSymbolAddress) LowestSymbolAddress = address;
    if (!any_live || address > HighestSymbolAddress) HighestSymbolAddress = address;
  }
  return 0;
}

int DeleteSymbol(const char* name) {
  if (SymbolSortState & kSortPending) SortOrder();
  uint32_t found = FindSymbolByName(name, kFindExact);
  if (!found) return 1;
  const uint32_t index = found - 1;
  SymbolRecord* symbol = SymbolByIndex(index);
  const uint32_t old_address = symbol->address;
  // The record is kept, since chain links run through it and the other symbols must keep their
  // indexes.
  symbol->address = kDeletedSymbolAddress;
  symbol->type = kNoTypeIndex;
  uint32_t length = 0;
  uint8_t* text = PoolItemData(symbol->name, &length);
  if (text && length) text[0] = '\0';

  // The entry is searched by index because several symbols can share an address. It then moves to
  // the end, where an address of all ones belongs.
  uint32_t position = 0;
  while (position < SymbolCount && *SortedOrderEntry(position) != index) ++position;
  if (position == SymbolCount) return 0;
  for (uint32_t p = position; p + 1 < SymbolCount; ++p)
    *SortedOrderEntry(p) = *SortedOrderEntry(p + 1);
  *SortedOrderEntry(SymbolCount - 1) = index;
  // A bound is renewed only if the deleted symbol may have held it; another symbol at the same
  // highest address is found again by the backward scan.
  if (position == 0) LowestSymbolAddress = SortedAddress(0);
  if (old_address == HighestSymbolAddress) ComputeAddressBounds();
  return 0;
}
