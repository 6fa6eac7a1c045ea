// One fuzz input for the DWARF 2 reader and the line readers: the input is cut into the
// debugging sections they read (a head of eight u32 lengths, then ".debug_info",
// ".debug_abbrev", ".debug_loc", ".debug_str", ".debug_line", ".debug_srcinfo",
// ".debug_sfnames" and ".line" one after the other, each cut to what is left), read with the
// rules of several tool chains from an empty symbol database. Traps on a result that is no load
// result code; memory faults are the sanitizers' to find. Used by the
// libFuzzer target and by a bounded replay in the test run.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

inline constexpr int kDwarfFuzzSections = 8;
inline constexpr size_t kDwarfFuzzHeadBytes = 4 * kDwarfFuzzSections;
inline constexpr int kDwarfFuzzPasses = 3;

// Returns the number of passes in which every reader succeeded (of kDwarfFuzzPasses).
int FuzzReadDwarf(const uint8_t* data, size_t size);

// An input of the layout above from the eight sections (the seeds are made so).
std::vector<uint8_t> DwarfFuzzInput(const std::vector<std::vector<uint8_t>>& sections);
