// The type map of the object readers.
#include "symbols/readers/type_map.h"

#include <cstring>
#include <vector>

#include "symbols/readers/load_result.h"
#include "symbols/storage/page_pool.h"

uint32_t TypeMapUnitOffset = 0;

namespace {

constexpr uint32_t kTypeMapBlockShift = 13;
constexpr uint32_t kTypeMapEntryMask = kTypeMapEntriesPerBlock - 1;

// Blocks come from the page pool; the pointers are dropped at every load's start, before the
// pool can be emptied under them.
std::vector<uint32_t*> g_type_map;

}  // namespace

void ResetTypeMap() {
  g_type_map.clear();
  TypeMapUnitOffset = 0;
}

int32_t PrepareTypeMap(uint32_t entries) {
  const uint32_t blocks =
      static_cast<uint32_t>((uint64_t{entries} + kTypeMapEntryMask) / kTypeMapEntriesPerBlock);
  for (uint32_t* block : g_type_map) std::memset(block, 0, kPoolBlockBytes);
  while (g_type_map.size() < blocks) {
    if (g_type_map.size() >= PoolCapacity.type_map_blocks) return kLoadTableFull;
    uint8_t* block = AllocZeroedPoolBlock();
    if (!block) return kLoadTableFull;
    g_type_map.push_back(reinterpret_cast<uint32_t*>(block));
  }
  return kLoadSuccess;
}

uint32_t* TypeMapSlot(uint32_t key) {
  const uint32_t reduced = key - TypeMapUnitOffset;
  const uint32_t block = reduced >> kTypeMapBlockShift;
  if (block >= g_type_map.size()) return nullptr;
  return g_type_map[block] + (reduced & kTypeMapEntryMask);
}
