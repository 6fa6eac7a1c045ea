// The line readers: the DWARF 2 line-number programs of ".debug_line" (ReadLineTable) and the
// source-information pair ".debug_srcinfo" / ".debug_sfnames" with the line entries of ".line"
// that the -XG tool chain writes (ReadSourceInfoLines). Both open one module per source file,
// add its (line, address) records and close it; with -XGX each module gets the directory its
// unit was compiled in.
//
// The line section is read through a window of 256 KB that slides over it; file numbers, lengths
// and offsets are checked against their unit, table or section, so damaged input is the
// reader's error, never a read outside the sections or the tables.
#pragma once
#include <cstdint>

#include "symbols/readers/dwarf_input.h"

inline constexpr uint32_t kLineWindowBytes = 0x40000;
// The window slides to the read position when it lies this far into the window during a line
// program, or this far between units.
inline constexpr uint32_t kLineWindowProgramSlide = 0x3FEFF;
inline constexpr uint32_t kLineWindowUnitSlide = 0x2FFFF;
inline constexpr uint32_t kMaxLineFiles = 1024;
// The opcode base of a line program without extra standard opcodes (1 to 9); a larger base
// declares more, which are passed over by the operand counts of the header.
inline constexpr uint8_t kLineOpcodeBase = 10;

// Reads every unit of ".debug_line". 0, kLoadBadFormat or kLoadTableFull (0 as well after a
// cancel, which stops the reading at once).
int ReadLineTable(const DwarfSections& sections, const DwarfReadOptions& options);
// Reads ".debug_srcinfo" and the line entries it points to; frees the compilation-directory
// table at its end. Results as ReadLineTable.
int ReadSourceInfoLines(const DwarfSections& sections, const DwarfReadOptions& options);
