// Source modules and their line records: the address of each source line, per file.
//
// The loaders call BeginModule, any number of AddLineRecord and EndModule per module (or run of
// lines; a later BeginModule of the same file continues its record), and FinishModules once at
// the end (through SortSymbolsByAddress). Lookups then go from a file and line to an address
// and back. Module and line records are never removed until the tables are reset.
#pragma once
#include <cstddef>
#include <cstdint>

#include "symbols/storage/lookup_facade.h"
#include "symbols/storage/name_pool.h"

constexpr uint32_t kModulesPerBlock = 19;
constexpr uint32_t kLineRecordsPerBlock = 256;
constexpr uint32_t kMaxLineBlocksPerModule = 400;
constexpr uint32_t kLinesPerSeekSlot = 20;
constexpr uint32_t kLineChainEnd = 0xFFFFFFFF;  // LineRecord.next: the last of its line
constexpr uint16_t kNoLine = 0xFFFF;
constexpr size_t kModuleNameSize = 1024;  // longest module name kept, with its terminator

struct LineRecord {
  uint32_t line;  // a 16-bit line number
  uint32_t address;
  uint32_t next;  // index of the next record of the same line; 0 not yet built
};
static_assert(sizeof(LineRecord) * kLineRecordsPerBlock <= 4096);

struct ModuleRecord {
  int32_t line_count;
  uint32_t lowest;        // lowest and highest line address; the highest is raised to the last
  uint32_t highest;       // byte of the code behind the last line record when a loader knows it
  uint32_t last_address;  // running state while lines are added
  uint32_t last_line;
  uint32_t highest_line;
  uint16_t unsorted;  // line addresses arrived out of order
  uint32_t range;     // highest - lowest
  NameHandle name;    // the file name, upper-cased
  // The code pane's saved view of the file: first line shown, cursor column and row.
  int32_t view_first_line;
  int16_t view_cursor_column;
  int16_t view_cursor_row;
  uint16_t seek_slot_count;  // highest line / 20
  PoolHandle seek_index;     // one 32-bit source-file offset per 20 lines; 0 until reserved
  // The saved view, second part: cursor text column and horizontal scroll.
  int16_t view_text_column;
  int16_t view_scroll;
  uint16_t line_block_count;
  // Line blocks by their number in the line-block table (a host pointer does not fit 32 bits).
  uint32_t line_blocks[kMaxLineBlocksPerModule];
  // The file name as the object file spells it: source files are found by it on file systems
  // that tell upper from lower case.
  NameHandle spelling;
  uint16_t seek_slots_reserved;  // seek-index slots the reserved item holds
  uint16_t chains_built;         // FindLineAddress linked same-line records
  uint32_t last_record;          // the record added last (followed through the sort)
};
static_assert(sizeof(ModuleRecord) * kModulesPerBlock <= 0x8000);

extern uint32_t ModuleCount;
extern uint32_t CurrentModuleIndex;
// HasSourceModules (a module was made since the last reset): symbols/storage/lookup_facade.h.
extern uint16_t ModulesPending;       // modules wait for FinishModules
extern uint16_t ModuleFallbackMatch;  // the last FindModuleByFileName matched without extension

// The last FindLineAddress: the record found (1-based, 0 none) and the next record of the same
// line (0-based, kLineChainEnd none), for callers that plant breakpoints on every address of a
// line.
struct FoundLineState {
  uint32_t record;
  uint32_t next_same_line;
};
extern FoundLineState FoundLine;

// The last AddressToSourceLine: the line at or below the address in the last module holding it,
// and the nearest following line over all modules.
struct NearestLineState {
  uint32_t module;       // 0xFFFFFFFF when no module held the address
  uint32_t line;         // of the record at or below the address
  uint32_t next_module;  // 0xFFFFFFFF when no line follows
  uint32_t next_record;
  uint32_t next_distance;
};
extern NearestLineState NearestLine;

// The code pane's part of BeginModule: the first module made after a reset becomes the source
// file it shows (`module` its index, `name` its upper-cased name). Null: no code pane.
struct ModuleCreationHooks {
  void (*FirstModuleMade)(uint32_t module, const char* name);
};
extern ModuleCreationHooks ModuleCreation;

void ResetModuleTables();

ModuleRecord* ModuleRecordByIndex(uint32_t n);
// Record n of a module; null beyond its records.
LineRecord* LineRecordOf(ModuleRecord* module, uint32_t n);

// 0, or 1 when the module table or the name pool is full.
int BeginModule(const char* file_name, const char* directory);
// 0, or 1 when the module has its 400 line blocks or no block is left.
int AddLineRecord(uint16_t line, uint32_t address);
void EndModule();
// The current module's code reaches up to `end` (exclusive), behind its last line record (a line
// sequence ends there): its range then covers that code too. A module without lines, or an end
// not above its highest line address, changes nothing.
void ExtendModuleCode(uint32_t end);
// Reserves every module's seek index and sorts the line records that arrived out of order.
// 0, or 3 when a seek index found no room (the remaining modules are still sorted).
int FinishModules();

// The module of a file, searching from module `start` and wrapping; made current. A name
// without extension finds a module of that name with one (preferring DefaultSourceExtension).
ModuleRecord* FindModuleByFileName(const char* name, uint32_t start);
// The first line at or after `line`: returns it, kNoLine when there is none, -1 when the file
// is unknown.
int32_t FindLineAddress(const char* file_name, uint32_t line, uint32_t* address);
// AddressToSourceLine (the line starting exactly at an address) and AddressToNearestLine (the
// line at or below it): symbols/storage/lookup_facade.h.

// The part of a path after the last '/', ':' or '\' (never the trail byte of a double-byte
// character).
const char* FileNamePart(const char* path);
bool IsShiftJisLeadByte(uint8_t c);
