// A stand-in for the DWARF reader in the unwinder's tests on the GCC-built fixtures of
// tests/fixtures/programs, until that reader is at hand: after "L <name>.elf" has put the
// program on the board with its ELF symbols, it fills the scopes and lines as the reader would.
//
// - Scopes come from the readelf dump committed beside the fixture (gdb/<name>.readelf-wi.txt):
//   a module per unit, a function record per subprogram (attached to its symbol, or a static
//   scope entry), kind-2 records for subprograms, lexical blocks and inlined code, frame
//   (DW_OP_fbreg), static (DW_OP_addr) and register variables.
// - Lines come from the line programs' dump (gdb/<name>.readelf-wl.txt): the line records of
//   every row.
//
// Once the DWARF reader exists, "L <name>.elf" alone does all of it and this goes.
#pragma once
#include <string>

namespace unwindtest {

// The path of a file of tests/fixtures/programs.
std::string ProgramFixturePath(const std::string& name);
// The scopes and lines of tests/fixtures/programs/<name>.elf (calls_O0, calls_O1, ...) after its
// load. False with a message in `error` when a file is missing or a table is full.
bool AddGccDebugInfo(const std::string& name, std::string* error);

}  // namespace unwindtest
