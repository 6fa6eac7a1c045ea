// The storage of the I/O register database: four kinds of 32 KB page (item nodes, field
// records, value names, strings), each with a table of 16 page slots, the string pool, the
// error record and the database's counters.
//
// Pages come from an IoPageSource: host memory by default, the symbol database's block pool
// once it holds the pages (install its allocation with InstallIoPageSource). A page is taken
// the first time an index on it is used and kept until the pages are dropped. Before the pool
// is emptied for a full program load, SwapOutIoDatabase copies every page into host memory and
// SwapInIoDatabase puts them into new blocks afterwards, so that item indexes and string ids
// stay valid across the load.
//
// Appending never writes past a table: a full table or a page that cannot be had gives a null
// record (or false), and the caller records kIoErrorNoMemory.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "iowin/defs/io_definitions_facade.h"
#include "iowin/defs/io_records.h"

// Where the database takes its pages. release_block may be null: the blocks then belong to a
// pool that frees them itself.
struct IoPageSource {
  uint8_t* (*allocate_block)();  // a block of kIoPageBytes, or null when none is left
  void (*release_block)(uint8_t* block);
};
// Installs the source of later pages; null installs the host-memory source. The pages already
// held stay where they are.
void InstallIoPageSource(const IoPageSource* source);

enum IoPageKind : int {
  kIoNodePages = 0,
  kIoFieldPages = 1,
  kIoValuePages = 2,
  kIoStringPages = 3,
  kIoPageKinds = 4,
};

// The database's state record.
struct IoDatabaseState {
  uint8_t* pages[kIoPageKinds][kIoPageSlots];
  IoErrorRecord error;
  uint16_t root_item;    // 1 after a successful parse, else 0
  uint16_t next_item;    // next free item index
  uint16_t field_count;  // field records of the current body
  uint16_t value_count;  // value names of the current body
  int32_t string_page;   // page of the next string; -1 before the first
  uint32_t string_offset;
  int32_t mark_page;  // the pool position saved behind the whole-file parse
  uint32_t mark_offset;
  uint16_t highest_item;  // the largest index ever passed to GetIoItemNode
};
extern IoDatabaseState IoDatabase;
inline uint16_t& HighestIoItemIndex = IoDatabase.highest_item;

// Open's first step: no error, no items, no body, the string pool before its first page. The
// pages stay held, so a reload reuses them.
void ResetIoDatabase();
// Forgets every page (giving host pages back); the database is then empty and failed
// (kIoErrorInternal) until the next open. Used when the pool is emptied without a swap, and by
// tests.
void DropIoPages();

// The preprocessed definition text that the item positions point into (body loads and help
// reading parse it again). Kept in memory for as long as the database is open.
void SetIoPreprocessedText(std::string text);
std::span<const uint8_t> IoPreprocessedText();
void ClearIoPreprocessedText();

// --- Records ---

// A new zeroed item node at the next free index (1 for the first), or null when the node table
// is full or a page cannot be had.
IoItemNode* AppendIoItemNode(uint16_t* index);
// GetIoItemNode, the node of an existing item: iowin/defs/io_definitions_facade.h.
// Body records from index 0 of the current body.
void RestartIoBody();
IoFieldRecord* AppendIoFieldRecord(uint16_t* index);
IoValueName* AppendIoValueName(uint16_t* index);
// GetIoFieldRecord and GetIoValueName: iowin/defs/io_definitions_facade.h.

// --- Strings ---

// Stores `text` and a terminator; false when the string pages are exhausted (or the text is
// longer than a page).
bool StoreIoString(std::string_view text, IoStringId* id);
// The text of a stored string (empty for an id that names no stored string).
std::string_view IoStringText(IoStringId id);
// GetIoString, a copy of the string into a buffer: iowin/defs/io_definitions_facade.h.
// The string pool's position, and moving back to one (a body load returns to the mark).
void SaveIoStringMark();
void RestoreIoStringMark();

// --- Errors ---

// Records an error unless one is recorded already (the first error wins).
void SetIoError(uint16_t code, uint16_t value, uint16_t line);
// GetIoError: iowin/defs/io_definitions_facade.h.
inline bool IoFailed() { return IoDatabase.error.code != 0; }

// --- Page swap around an emptied pool ---

// Copies every held page into host memory and forgets the blocks (giving host pages back).
void SwapOutIoDatabase();
// Takes a new block for every page copied out, fills it and frees the copies. When a block or
// the copy is missing the database records kIoErrorNoMemory and must be read again.
void SwapInIoDatabase();
