// The readers of debugging information and line tables that the ELF reader calls once the
// symbols are in, in this order: the ".vdebug" reader (-XN) or the DWARF 2 reader (when DWARF 2
// sections exist) or the DWARF 1 reader; then the ".vline" reader (-XN), the ".debug_line"
// reader (when that section exists) and, for -XG, the ".debug_srcinfo" reader.
//
// Each returns a load result code. The readers take the sections the ELF reader recorded
// (ElfSections) from the open object file, with the load's tool chain, prebuilt-type limit,
// cancel flag and progress.
#pragma once
#include <cstdint>

int32_t ReadVdebugInfo();
int32_t ReadDwarf2Info();
int32_t ReadDwarf1Info();
int32_t ReadVlineTable();
int32_t ReadLineTable();
int32_t ReadSourceInfoLines();
