// The type map, the typing of global symbols and the code range of the object readers.
#include "symbols/readers/reader_helpers.h"

#include <cstring>
#include <vector>

#include "symbols/readers/elf_reader.h"
#include "symbols/readers/load_result.h"
#include "symbols/readers/object_file.h"
#include "symbols/readers/transfer_progress.h"
#include "symbols/storage/page_pool.h"
#include "symbols/storage/scopes.h"
#include "symbols/storage/symbol_table.h"
#include "symbols/readers/download_sink.h"

uint32_t TypeMapUnitOffset = 0;

namespace {

constexpr uint32_t kTypeMapBlockShift = 13;
constexpr uint32_t kTypeMapEntryMask = kTypeMapEntriesPerBlock - 1;
constexpr uint32_t kVdebugKeyDivisor = 16;
constexpr uint32_t kCoffKeyDivisor = 2;
constexpr uint32_t kElfKeyDivisor = 10;

// Blocks come from the page pool; the pointers are dropped at every load's start, before the
// pool can be emptied under them.
std::vector<uint32_t*> g_type_map;
// Per block: 1 once TypeMapSlot has handed out one of its entries, so that the next unit's
// PrepareTypeMap empties only the blocks that can hold something (a byte each, not a bit: it
// is set on every slot handed out).
std::vector<uint8_t> g_type_map_used;

struct CodeRangeState {
  bool known = false;
  uint32_t start = 0;
  uint32_t end = 0;
};
CodeRangeState g_code_range;

uint32_t ReduceTypeKey(uint32_t key) {
  if (LoaderCompilerKind == kToolChainVdebug) return key / kVdebugKeyDivisor;
  if (ObjectFormatKind == kObjectFormatCoff) return key / kCoffKeyDivisor;
  if (!(ElfSections.dwarf_flags & kDwarf2Sections)) return key / kElfKeyDivisor;
  return key - TypeMapUnitOffset;  // below the unit it wraps beyond every block
}

// The symbol at exactly `address` named `name` (null when there is none), and the last symbol
// at that address in the order (null when no symbol stands there).
SymbolRecord* SymbolsAt(uint32_t address, const char* name, SymbolRecord** last_there) {
  *last_there = nullptr;
  const uint32_t last = FindSymbolBelow(address);
  for (uint32_t position = last; position-- > 0;) {
    SymbolRecord* symbol = SymbolBySortedPosition(position);
    if (!symbol || symbol->address != address) break;
    if (!*last_there) *last_there = symbol;
    if (!name || !*name) break;
    if (SymbolNameMatches(name, SymbolNameText(*symbol), kFindDefault)) return symbol;
  }
  return nullptr;
}

}  // namespace

void ResetTypeMap() {
  g_type_map.clear();
  g_type_map_used.clear();
  TypeMapUnitOffset = 0;
}

int32_t PrepareTypeMap(uint32_t entries) {
  const uint32_t blocks = (entries + kTypeMapEntryMask) / kTypeMapEntriesPerBlock;
  for (size_t i = 0; i < g_type_map.size(); ++i) {
    if (!g_type_map_used[i]) continue;
    std::memset(g_type_map[i], 0, kPoolBlockBytes);
    g_type_map_used[i] = 0;
  }
  while (g_type_map.size() < blocks) {
    if (g_type_map.size() >= PoolCapacity.type_map_blocks) return kLoadTableFull;
    uint8_t* block = AllocZeroedPoolBlock();
    if (!block) return kLoadTableFull;
    g_type_map.push_back(reinterpret_cast<uint32_t*>(block));
    g_type_map_used.push_back(0);
  }
  return kLoadSuccess;
}

uint32_t* TypeMapSlot(uint32_t key) {
  const uint32_t reduced = ReduceTypeKey(key);
  const uint32_t block = reduced >> kTypeMapBlockShift;
  if (block >= g_type_map.size()) return nullptr;
  g_type_map_used[block] = 1;
  return g_type_map[block] + (reduced & kTypeMapEntryMask);
}

int32_t AttachSymbolTypeByName(TypeIndex type, uint32_t address, const char* name) {
  const uint32_t found = FindSymbolByName(name, kFindDefault);
  if (!found) {
    if (LoaderCompilerKind != kToolChainCw) return kLoadSuccess;
    return AddSymbol(name, address, type) == 0 ? kLoadSuccess : kLoadTableFull;
  }
  SymbolRecord* symbol = SymbolByIndex(found - 1);
  if (symbol->address == address || address == kNoType || LoaderCompilerKind == kToolChainVdebug)
    symbol->type = type;
  return kLoadSuccess;
}

TypeIndex AttachSymbolTypeAt(TypeIndex type, uint32_t address, const char* name) {
  SymbolRecord* last = nullptr;
  SymbolRecord* named = SymbolsAt(address, name, &last);
  SymbolRecord* chosen = named ? named : last;
  if (!chosen) return 0;
  chosen->type = type;
  return type;
}

TypeIndex AttachNamedSymbolTypeAt(TypeIndex type, uint32_t address, const char* name) {
  SymbolRecord* last = nullptr;
  SymbolRecord* named = SymbolsAt(address, name, &last);
  if (!named) return 0;
  named->type = type;
  return type;
}

void BeginCodeRange() {
  g_code_range.known = CodeRangeStart != 0 || CodeRangeSize != 0;
  g_code_range.start = CodeRangeStart;
  g_code_range.end = CodeRangeStart + CodeRangeSize;
}

bool CodeRangeKnown() { return g_code_range.known; }

void WidenCodeRange(uint32_t start, uint32_t end) {
  if (!g_code_range.known) {
    g_code_range = {true, start, end};
    return;
  }
  if (start < g_code_range.start) g_code_range.start = start;
  if (end > g_code_range.end) g_code_range.end = end;
}

void EndCodeRange() {
  if (!g_code_range.known) return;
  CodeRangeStart = g_code_range.start;
  CodeRangeSize = g_code_range.end - g_code_range.start;
}

int32_t DownloadObjectBytes(uint32_t offset, uint32_t size, uint32_t destination,
                            uint32_t piece_bytes) {
  SeekObjectFile(kHandleContents, offset);
  uint32_t remaining = size;
  while (remaining > 0) {
    const uint32_t n = remaining < piece_bytes ? remaining : piece_bytes;
    vsupport::ByteCursor piece = ReadObjectBytes(kHandleContents, n);
    if (DownloadCancelled != 0) return kLoadSuccess;
    std::span<const uint8_t> bytes = piece.Bytes(n);
    if (!piece.Ok()) return kLoadBadFormat;  // checked before; never written short
    DownloadSink.write_block(bytes.data(), destination, static_cast<uint16_t>(n));
    destination += n;
    remaining -= n;
  }
  return kLoadSuccess;
}
