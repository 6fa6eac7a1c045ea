// The ELF reader: reads a 32-bit little-endian ELF program of one of the V850 tool chains,
// writes its loadable sections (or, for -XCW, its program segments) into target memory in
// 512-byte pieces, collects its global symbols, finds the debugging sections and hands them to
// the debug readers in their order, reads the prebuilt type table "__elfcom.elf" when there is
// one, and finds the program's entry.
//
// Every offset and size taken from the file (header fields, section and program headers, the
// string-table index, symbol entries) is checked against the file before it is used; a file
// that is not 32-bit little-endian ELF, or is cut short, is a bad format, and nothing is written
// to the target from beyond its end. The machine number is not checked: the V850 tool chains
// write different ones.
#pragma once
#include <cstdint>

#include "symbols/readers/load_entry.h"

// Section facts of the file: offset and size, both 0 when the section is absent.
struct ElfSectionRange {
  uint32_t offset;
  uint32_t size;
};

struct ElfSectionFacts {
  ElfSectionRange symbols;         // type 2 (16-byte entries)
  ElfSectionRange symbol_strings;  // ".strtab"
  ElfSectionRange vdebug_strings;  // ".vdbstrtab"
  ElfSectionRange line;            // ".vline", ".line" or ".debug_line" (the last one seen)
  ElfSectionRange debug;           // ".vdebug" or ".debug"
  ElfSectionRange srcinfo;         // ".debug_srcinfo"
  ElfSectionRange sfnames;         // ".debug_sfnames"
  ElfSectionRange debug_info;
  ElfSectionRange debug_abbrev;
  ElfSectionRange debug_loc;
  ElfSectionRange debug_str;     // the pooled strings of DW_FORM_strp
  ElfSectionRange debug_line;    // ".debug_line" alone (the line readers tell the kinds apart)
  ElfSectionRange line_entries;  // ".line" alone
  uint16_t dwarf_flags;
};
inline constexpr uint16_t kDwarfLineTable = 1;  // a ".debug_line" section exists
inline constexpr uint16_t kDwarf2Sections = 2;  // ".debug_info", ".debug_abbrev" or ".debug_loc"
extern ElfSectionFacts ElfSections;

// The header fields the reader keeps (the header's entry field is not used).
struct ElfHeaderFields {
  uint32_t program_headers;  // offset
  uint16_t program_header_count;
  uint32_t section_headers;  // offset; 0 none
  uint16_t section_count;
  uint16_t section_names;  // index of the section-name string table
};
extern ElfHeaderFields ElfHeader;

inline constexpr uint32_t kElfHeaderBytes = 52;
inline constexpr uint32_t kElfSectionHeaderBytes = 40;
inline constexpr uint32_t kElfProgramHeaderBytes = 32;
inline constexpr uint32_t kElfSymbolBytes = 16;
inline constexpr uint32_t kElfSymbolBatch = 128;
inline constexpr uint32_t kDownloadPieceBytes = 512;
inline constexpr uint32_t kNoDefaultEntry = 0xFFFFFFFF;

// The address of the first downloaded ".text"; kNoDefaultEntry until one is seen.
extern uint32_t DefaultEntry;
// Set by the DWARF 2 reader when it skipped a tag it does not know.
extern uint16_t UnknownTagSeen;
// The first character of the file name when its second is ':', else 0 (the source search).
extern char ObjectDriveLetter;

// -XG: the program headers whose run (virtual) and load (physical) addresses differ, in file
// order; rebuilt at every -XG load and kept until the next one.
struct LoadSegment {
  uint32_t run;
  uint32_t load;
  uint32_t size;
};
inline constexpr int kLoadSegmentMapSize = 64;
extern LoadSegment LoadSegmentMap[kLoadSegmentMapSize];
extern uint16_t LoadSegmentCount;
// -XG without such headers: the symbols of ROM-copied data, from the last full load.
struct RomCopyWindow {
  uint32_t xfer;  // 0 when the program has no "__xfer"
  uint32_t erdata;
  uint32_t data;
  uint32_t edata;
};
extern RomCopyWindow RomCopy;

// The highest TypeIndex of the prebuilt type table read by the last load; 0 when none was read.
extern uint32_t PrebuiltTypeLimit;
inline constexpr int32_t kPrebuiltTableMissing = -1;
inline constexpr const char* kPrebuiltTableName = "__elfcom.elf";

// flags: kReadSymbols, kHandlesOpen (object_file.h). Result: a load result code.
int32_t LoadElfFile(const char* name, uint16_t flags);
// The load address of a run address: through the first LoadSegmentMap entry whose run range
// holds it, else unchanged.
uint32_t MapRunToLoadAddress(uint32_t address);

// --- The passes of LoadElfFile, each a load result code (cancelled: 0, nothing more read) ---

// The 52-byte header: "\x7F" "ELF", class 32-bit, little-endian.
int32_t ReadElfHeader();
// The section table, recording the section facts; with `download`, the loadable sections with
// SHF_ALLOC are written to the target (not for LS).
int32_t ScanElfSections(bool download);
// -XCW: the file bytes of every program header, written at its virtual address.
int32_t DownloadProgramSegments();
// -XG: LoadSegmentMap from the program headers.
int32_t BuildLoadSegmentMap();
// The global and weak symbols into the symbol table, then sorted. For -XC after the DWARF 2
// reader, a symbol that reader already defined (index from `dwarf_symbols_from` on, with the
// same name and address) is not added again.
inline constexpr uint32_t kNoDwarfSymbols = 0xFFFFFFFF;
int32_t ElfSymbolPass(uint32_t dwarf_symbols_from);
// "__elfcom.elf" from GCC_ELF_TBL's directory or the object file's: kPrebuiltTableMissing when
// there is none (or the kept symbol database cannot take it), else a load result code.
int32_t ReadPrebuiltTypeTable(const char* object_name);

// Every word of the reader back to its start (a new engine, tests).
void ResetElfReader();
