// A stand-in for the program loader in the unwinder's tests, until the load command and the
// DWARF reader are at hand: it brings one of the GCC-built fixtures of tests/fixtures/programs
// onto the simulated board and into the symbol tables as those loaders would.
//
// - The ELF file's loadable segments are written into board memory, its global and weak
//   symbols defined, the code range taken from .text, the PC set to the entry and MainAddress
//   to main's address.
// - Scopes and lines come from the readelf dumps committed beside the fixture (gdb/<name>
//   .readelf-wi.txt and .readelf-wl.txt): a module per unit, a function record per subprogram
//   (attached to its symbol, or a static scope entry), kind-2 records for subprograms, lexical
//   blocks and inlined code, frame (DW_OP_fbreg), static (DW_OP_addr) and register variables,
//   and the line records of every line program row.
//
// Once `L` and the DWARF reader exist, LoadGccProgram is the command "L <name>.elf" and no more.
#pragma once
#include <cstdint>
#include <string>

namespace unwindtest {

// The path of a file of tests/fixtures/programs.
std::string ProgramFixturePath(const std::string& name);
// Loads tests/fixtures/programs/<name>.elf (calls_O0, calls_O1, ...). False with a message in
// `error` when a file is missing or a table is full.
bool LoadGccProgram(const std::string& name, std::string* error);

}  // namespace unwindtest
