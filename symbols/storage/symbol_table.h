// The global symbols: SymbolRecords in pool blocks, numbered in the order of addition and never
// moved, an 8192-bucket name hash whose chains list them in that order, and a separate order of
// positions sorted by address for the lookups by address.
//
// Lookups return 1-based indexes or positions with 0 for "not found"; the storing calls return
// 0, or 1 when a table or the name pool is full.
#pragma once
#include <cstddef>
#include <cstdint>

#include "symbols/storage/lookup_facade.h"
#include "symbols/storage/name_pool.h"

struct SymbolRecord {
  uint32_t address;  // kDeletedSymbolAddress marks a deleted symbol
  uint32_t type;     // TypeIndex; 0xFFFFFFFF none
  NameHandle name;   // always a pool item holding the name and its terminator
  uint32_t next;     // 1-based index of the next symbol in the same bucket; 0 ends
};

constexpr uint32_t kSymbolsPerBlock = 1365;
constexpr uint32_t kOrderEntriesPerBlock = 8192;
constexpr uint32_t kSymbolHashBuckets = 8192;
constexpr uint32_t kDeletedSymbolAddress = 0xFFFFFFFF;
constexpr uint32_t kNoTypeIndex = 0xFFFFFFFF;

// SymbolSortState: bit 0 the order must be sorted; 256 after a reset (only the lowest and
// highest addresses must be recomputed); 0 up to date.
constexpr uint16_t kSortPending = 1;
constexpr uint16_t kSortBoundsOnly = 256;

// FindSymbolByName modes.
constexpr int kFindDefault = 0;   // rule U for names beginning with '_', else rule S
constexpr int kFindCompiler = 1;  // rule C: the compiler's leading underscore
constexpr int kFindExact = 2;     // rule E

extern uint32_t SymbolCount;
extern uint32_t LowestSymbolAddress;   // the address at sorted position 0
extern uint32_t HighestSymbolAddress;  // the highest address that is not deleted
extern uint16_t SymbolSortState;
// Names keep the compiler's leading underscore (set by some loaders): exact matching only.
extern uint16_t UnderscoreNames;

// Empties the table (its blocks go with the pool's pages).
void ResetSymbolTable();

// Elements by index; null beyond the blocks taken.
SymbolRecord* SymbolByIndex(uint32_t n);
uint32_t* SortedOrderEntry(uint32_t n);
SymbolRecord* SymbolBySortedPosition(uint32_t n);
uint32_t* HashBucket(uint32_t h);
// The stored name of a symbol (never null; "" when it has none).
const char* SymbolNameText(const SymbolRecord& symbol);

// The bucket of a name: '_', '@' and the case of letters never change it.
uint32_t SymbolNameHash(const char* name);

int AddSymbol(const char* name, uint32_t address, uint32_t type);
uint32_t FindSymbolByName(const char* name, int mode);
// True when a search for `searched` in `mode` takes the stored name `stored` (the matching
// rule of FindSymbolByName, without the hash chain).
bool SymbolNameMatches(const char* searched, const char* stored, int mode);
// LookupSymbolAddress (FindSymbolByName in mode 0): symbols/storage/lookup_facade.h.
// 1-based sorted position of the last symbol whose address is not above `address` (the last of
// equal ones); 0 when there is none or the address lies outside the lowest and highest address.
uint32_t FindSymbolBelow(uint32_t address);
// SymbolNameBelow, the symbol FindSymbolBelow finds: symbols/storage/lookup_facade.h.
// 1 below LowestSymbolAddress, 2 above HighestSymbolAddress, else 0.
int CompareSymbolRange(uint32_t address);
// Brings the order up to date (first finishing pending modules). Returns 0, or 3 when a module's
// seek index found no room in the pool (the order is then still sorted).
int SortSymbolsByAddress();
// Adds a symbol and inserts it at its place in the order at once. 0, or 1 when full.
int DefineSymbol(const char* name, uint32_t address, uint32_t type);
// Deletes the symbol of exactly that name: 0, or 1 when there is none.
int DeleteSymbol(const char* name);
