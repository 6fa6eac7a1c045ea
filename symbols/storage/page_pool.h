// The memory of the symbol database: host pages of 1 MB, carved front to back into pool blocks
// of 32 KB (the unit of every table) and line blocks of 4 KB. Nothing is given back except by
// EmptyPoolPages, which the table reset runs before each full program load, so every block stays
// where it is for the life of the loaded program. The emptied pages are kept, zeroed where they
// were used, and opened again before any new page is taken from the host.
//
// The page limit P comes from the -B start-up option (SymbolAreaSize after start-up); the
// capacity table below derives every table's most blocks from it.
#pragma once
#include <cstdint>

constexpr uint32_t kPoolPageBytes = 0x100000;
constexpr uint32_t kPoolBlockBytes = 0x8000;
constexpr uint32_t kLineBlockBytes = 4096;
constexpr uint32_t kMaxPoolPages = 200;  // pages open at the same time, at most
constexpr uint32_t kMinimumPoolPageLimit = 4;
// No table can hold more blocks than all pages together.
constexpr uint32_t kMaxPoolBlocks = kMaxPoolPages * (kPoolPageBytes / kPoolBlockBytes);
constexpr uint32_t kMaxLineBlocks = kMaxPoolPages * (kPoolPageBytes / kLineBlockBytes);
// Name-pool block numbers stay below 4096, so that every pool handle is below the packed names.
constexpr uint32_t kMaxNamePoolBlocks = 4096;
// Module indexes are 16-bit with 0xFFFF for "none" (breakpoint records keep them).
constexpr uint32_t kMaxModuleBlocks = 0xFFFE / 19;

// The most blocks of each table for page limit P.
struct PoolCapacityTable {
  uint32_t page_limit;        // P, at least 4
  uint32_t symbol_blocks;     // 2P
  uint32_t order_blocks;      // 8P/24 + 1
  uint32_t module_blocks;     // 4P
  uint32_t type_slot_blocks;  // 2P
  uint32_t scope_blocks;      // 2P
  uint32_t name_blocks;       // 10P
  uint32_t type_map_blocks;   // 10P, the loaders' type map
  uint32_t line_blocks;       // every 4 KB block that the openable pages can hold
};
extern PoolCapacityTable PoolCapacity;

// The capacities for a page limit (raised to 4; each table also bounded by the limits above).
PoolCapacityTable ComputePoolCapacity(uint32_t page_limit);

// Sets P and the capacity table, and frees every page. Used once at start-up.
void InitPagePool(uint32_t page_limit);
// Frees every page, kept ones too; the next request opens a new first page.
void FreePoolPages();
// Closes every page and keeps it, zeroed, for the next requests (which find all zeros, as in a
// page new from the host).
void EmptyPoolPages();
uint32_t PoolPageCount();

// `bytes` from the current page, or from a newly opened one when they do not fit in the rest
// (which then stays unused). Null when no page can be opened (more than P open, or 200) or the
// request is larger than a page. A page that the host cannot give ends the program.
uint8_t* AllocPageSpace(uint32_t bytes);
uint8_t* AllocPoolBlock();
uint8_t* AllocZeroedPoolBlock();
uint8_t* AllocLineBlock();
