// The page pool of the symbol database: host pages taken on demand and carved front to back.
#include "symbols/storage/page_pool.h"

#include <algorithm>
#include <cstring>

#include <sanitizer/asan_interface.h>

#include "engine/host_os/host_os_services.h"

PoolCapacityTable PoolCapacity = ComputePoolCapacity(kMinimumPoolPageLimit);

namespace {

// Pages past page_count up to kept_count were emptied by EmptyPoolPages and are all zeros: the
// next pages opened are those, as a fresh page from the host would be.
struct PagePoolState {
  uint8_t* pages[kMaxPoolPages];
  uint32_t used[kMaxPoolPages];  // bytes carved from each open page before the next was opened
  // Bytes at the start of each kept page that are poisoned for the address sanitizer: those it
  // had handed out before it was emptied (no block lies beyond them, so the rest needs none).
  uint32_t poisoned[kMaxPoolPages];
  uint32_t page_count;
  uint32_t kept_count;
  uint32_t fill;  // bytes used of the current page
};
PagePoolState g_pool = {{}, {}, {}, 0, 0, kPoolPageBytes};

uint32_t Bounded(uint64_t blocks, uint32_t limit) {
  return static_cast<uint32_t>(std::min<uint64_t>(blocks, limit));
}

}  // namespace

PoolCapacityTable ComputePoolCapacity(uint32_t page_limit) {
  const uint64_t p = std::max(page_limit, kMinimumPoolPageLimit);
  PoolCapacityTable c{};
  c.page_limit = static_cast<uint32_t>(p);
  c.symbol_blocks = Bounded(2 * p, kMaxPoolBlocks);
  c.order_blocks = Bounded(8 * p / 24 + 1, kMaxPoolBlocks);
  c.module_blocks = Bounded(4 * p, std::min(kMaxPoolBlocks, kMaxModuleBlocks));
  c.type_slot_blocks = Bounded(2 * p, kMaxPoolBlocks);
  c.scope_blocks = Bounded(2 * p, kMaxPoolBlocks);
  c.name_blocks = Bounded(10 * p, kMaxNamePoolBlocks);
  c.type_map_blocks = Bounded(10 * p, kMaxPoolBlocks);
  // Pages are opened while no more than P are open, so P + 1 of them at most.
  c.line_blocks = Bounded((p + 1) * (kPoolPageBytes / kLineBlockBytes), kMaxLineBlocks);
  return c;
}

void InitPagePool(uint32_t page_limit) {
  FreePoolPages();
  PoolCapacity = ComputePoolCapacity(page_limit);
}

void FreePoolPages() {
  const uint32_t held = std::max(g_pool.page_count, g_pool.kept_count);
  for (uint32_t i = 0; i < held; ++i) {
    ASAN_UNPOISON_MEMORY_REGION(g_pool.pages[i], g_pool.poisoned[i]);
    g_pool.poisoned[i] = 0;
    FreeHostMemory(g_pool.pages[i]);
    g_pool.pages[i] = nullptr;
  }
  g_pool.page_count = 0;
  g_pool.kept_count = 0;
  g_pool.fill = kPoolPageBytes;
}

void EmptyPoolPages() {
  if (g_pool.page_count > 0) g_pool.used[g_pool.page_count - 1] = g_pool.fill;
  for (uint32_t i = 0; i < g_pool.page_count; ++i) {
    std::memset(g_pool.pages[i], 0, g_pool.used[i]);
    // Under the address sanitizer the blocks of a kept page are out of bounds until it is
    // opened again, so a table that still used its old blocks is caught as if the page had been
    // freed.
    ASAN_POISON_MEMORY_REGION(g_pool.pages[i], g_pool.used[i]);
    g_pool.poisoned[i] = g_pool.used[i];
  }
  g_pool.kept_count = std::max(g_pool.page_count, g_pool.kept_count);
  g_pool.page_count = 0;
  g_pool.fill = kPoolPageBytes;
}

uint32_t PoolPageCount() { return g_pool.page_count; }

uint8_t* AllocPageSpace(uint32_t bytes) {
  if (bytes > kPoolPageBytes) return nullptr;
  if (g_pool.fill + bytes > kPoolPageBytes) {
    if (g_pool.page_count > PoolCapacity.page_limit || g_pool.page_count >= kMaxPoolPages)
      return nullptr;
    if (g_pool.page_count > 0) g_pool.used[g_pool.page_count - 1] = g_pool.fill;
    if (g_pool.page_count >= g_pool.kept_count)
      g_pool.pages[g_pool.page_count] = static_cast<uint8_t*>(AllocHostMemory(kPoolPageBytes));
    else
      ASAN_UNPOISON_MEMORY_REGION(g_pool.pages[g_pool.page_count],
                                  g_pool.poisoned[g_pool.page_count]);
    g_pool.poisoned[g_pool.page_count] = 0;
    ++g_pool.page_count;
    g_pool.fill = 0;
  }
  uint8_t* space = g_pool.pages[g_pool.page_count - 1] + g_pool.fill;
  g_pool.fill += bytes;
  return space;
}

uint8_t* AllocPoolBlock() { return AllocPageSpace(kPoolBlockBytes); }

// Every block is handed out zeroed already: a page comes zeroed from the host, and an emptied
// one was zeroed wherever it had been used.
uint8_t* AllocZeroedPoolBlock() { return AllocPoolBlock(); }

uint8_t* AllocLineBlock() { return AllocPageSpace(kLineBlockBytes); }
