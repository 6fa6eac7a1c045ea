// A small stand-in for the program loader in the listing tests: the loadable segments of an
// ELF file of tests/fixtures/programs written into the board's memory, and its function
// symbols defined in the symbol table. (The load command takes this place once it exists.)
#pragma once
#include <cstdint>
#include <string>

#include "tests/support/target_test_support.h"

namespace panetest {

struct ElfImage {
  uint32_t entry = 0;
  uint32_t text_start = 0;  // the lowest loadable address
  uint32_t text_end = 0;    // behind the highest loadable byte
  int symbols = 0;          // symbols defined
};

// Reads the file (an ELF32 little-endian program); false when it cannot be read as one.
bool LoadElfImage(const std::string& path, targettest::EngineOnBoard& engine, ElfImage* image);

}  // namespace panetest
