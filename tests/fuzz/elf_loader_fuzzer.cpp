// libFuzzer target: LoadElfFile over an in-memory file. The fuzz stage seeds it from
// tests/fuzz/seeds/elf_loader; by hand, e.g.
//   elf_loader_fuzzer -seed_inputs=tests/fixtures/programs/calls_O0.elf,run/demo/demo.elf
#include <cstddef>
#include <cstdint>

#include "tests/fuzz/elf_loader_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzLoadElfFile(data, size);
  return 0;
}
