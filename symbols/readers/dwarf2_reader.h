// The DWARF 2 reader: turns ".debug_info" (with ".debug_abbrev", ".debug_loc" and ".debug_str")
// into the symbol database's tables: type records, the types of global symbols, scope records
// of compilation units, functions, blocks and variables, and the compilation-directory table of
// -XGX. It reads the subset of DWARF 2 that the V850 C compilers write; entries it does not know
// are passed over, what it cannot read is a bad format.
//
// The ELF reader calls it once the ELF symbols are in and sorted (it types them by address).
// Every offset, length, code and reference taken from the sections is checked against its
// section, unit or table, and every stack is bounded: damaged input ends the walk with the
// reader's error, never with a read or write outside the sections or the tables.
#pragma once
#include <cstdint>

#include "symbols/readers/dwarf_input.h"
#include "symbols/storage/type_records.h"

inline constexpr int kMaxNestingDepth = 128;
// The code of a prebuilt-type reference: a u32 TypeIndex of "__elfcom.elf" follows instead of
// the entry's attributes.
inline constexpr uint32_t kPrebuiltTypeCode = 0x1FFFFF;

// The state of the walk, one unit at a time.
struct Dwarf2ReaderState {
  uint16_t error;  // 0, kLoadBadFormat or kLoadTableFull: the first failure ends the walk
  uint16_t unknown_tag_seen;  // an entry of a tag outside the handled set was passed over
  const DwarfSections* sections;
  DwarfReadOptions options;
  // The compilation unit being read: its start and end in ".debug_info", its ".debug_line"
  // offset (DW_AT_stmt_list) and its kind-1 scope record while that waits for the range its
  // functions give it (kNoScope once it has one).
  uint32_t unit_start;
  uint32_t unit_end;
  uint32_t unit_line_offset;
  uint32_t unit_scope;
  uint32_t unit_base;  // the unit's low PC: the base address of its location lists
  // The tags of the open entries that have children; entries below the skip depth (0 none) are
  // passed over.
  uint8_t nesting[kMaxNestingDepth];
  int depth;
  int skip_depth;
  // Of each open subprogram (by its nesting level): its stored record and the parameters read
  // so far, so that a subroutine inlined into it leaves both as they were.
  TypeIndex function_type[kMaxNestingDepth];
  uint32_t parameter_count[kMaxNestingDepth];
  bool scope_chain_open;    // kind-2 records of the unit wait for their chain's end
};
extern Dwarf2ReaderState Dwarf2Reader;

// Reads every compilation unit. Returns 0, kLoadBadFormat or kLoadTableFull (0 as well when the
// transfer was cancelled: the walk then stops at once).
int ReadDwarf2Info(const DwarfSections& sections, const DwarfReadOptions& options);

// Records the reader's error (the first one stays); returns false.
bool DwarfFail(uint16_t error);
bool DwarfCancelled();
// The tag of the entry whose children are being read (0 at the unit's level).
uint8_t DwarfParentTag();

// The type-map entry of the entry at `key` (its file offset) made to hold a TypeIndex: an empty
// entry receives the next new one. 0 with the error set when the key has no entry (the table
// full, or a reference outside the unit).
TypeIndex EntrySlotType(uint32_t key);

// Every word of the reader, the type builder and the compilation-directory table back to their
// start (a new engine, tests).
void ResetDwarfReaders();
