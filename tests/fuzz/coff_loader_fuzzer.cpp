// libFuzzer target: LoadCoffFile over an in-memory file. The fuzz stage seeds it from
// tests/fuzz/seeds/coff_loader (the generator's programs, tests/fixtures/coff).
#include <cstddef>
#include <cstdint>

#include "tests/fuzz/coff_loader_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzLoadCoffFile(data, size);
  return 0;
}
