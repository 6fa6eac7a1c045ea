// libFuzzer target: the DWARF 2 reader and the line readers over sections cut from the input
// (dwarf_reader_fuzz.h). The fuzz stage seeds it from tests/fuzz/seeds/dwarf_reader, the
// debugging sections of the fixture programs (tools/fuzz_seeds/dwarf_seeds.py).
#include <cstddef>
#include <cstdint>

#include "tests/fuzz/dwarf_reader_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzReadDwarf(data, size);
  return 0;
}
