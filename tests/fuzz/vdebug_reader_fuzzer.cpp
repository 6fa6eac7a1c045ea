// libFuzzer target: the reader of the .vdebug sections on any ".vdebug", ".vdbstrtab" and
// ".vline" (debug_readers_fuzz.h).
#include <cstddef>
#include <cstdint>

#include "tests/fuzz/debug_readers_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzReadVdebug(data, size);
  return 0;
}
