// What the DWARF 2 reader and the line-table readers are handed by the ELF reader: the bytes of
// the debugging sections of one object file (views into the file, which stays in memory while
// they read), where each section starts in the file, and the facts of the load that their rules
// depend on.
#pragma once
#include <cstdint>
#include <span>

#include "symbols/readers/object_file.h"

struct DwarfSection {
  std::span<const uint8_t> bytes;  // empty when the file has no such section
  uint32_t file_offset = 0;        // where the section starts in the file
  bool present() const { return !bytes.empty(); }
};

struct DwarfSections {
  DwarfSection info;     // ".debug_info"
  DwarfSection abbrev;   // ".debug_abbrev"
  DwarfSection loc;      // ".debug_loc"
  DwarfSection str;      // ".debug_str"
  DwarfSection line;     // ".debug_line"
  DwarfSection srcinfo;  // ".debug_srcinfo"
  DwarfSection sfnames;  // ".debug_sfnames"
  DwarfSection lines;    // ".line" (the line entries that ".debug_srcinfo" points to)
};

struct DwarfReadOptions {
  uint16_t compiler_kind = kToolChainAssembler;  // CompilerKind
  // -XGX (CompilerKind 4 with StripModulePaths): compilation directories are kept and modules get
  // the directory their source was compiled in.
  bool module_directories = false;
  // The highest TypeIndex of the prebuilt type table "__elfcom.elf"; 0 when none was read.
  uint32_t prebuilt_type_limit = 0;
  // The transfer's cancel flag (DownloadCancelled, set by ESC): once it is nonzero the readers
  // stop at once and return success, and the load treats the load as cancelled. Null: never.
  const volatile uint16_t* cancelled = nullptr;
  // Counts bytes read from the file towards the load's progress (the abbreviation and line
  // windows, as their reads through handles 1 and 2 do). Null: not counted.
  void (*count_bytes)(uint32_t bytes) = nullptr;
};
