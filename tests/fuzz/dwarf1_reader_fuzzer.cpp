// libFuzzer target: the DWARF 1 reader on any ".debug" and ".line" (debug_readers_fuzz.h).
#include <cstddef>
#include <cstdint>

#include "tests/fuzz/debug_readers_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzReadDwarf1(data, size);
  return 0;
}
