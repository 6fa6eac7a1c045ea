// libFuzzer target: any definition file goes through the I/O preprocessor and its evaluator, the
// lexer and both passes of the parser, help reading and the display formatter without breaking
// a bound.
#include <cstddef>
#include <cstdint>

#include "tests/fuzz/io_definition_fuzz_body.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzIoDefinition(data, size);
  return 0;
}
