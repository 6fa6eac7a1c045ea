// One run of the I/O definition reader over arbitrary bytes: the preprocessor with its
// evaluator, the whole-file pass, every item's body, help reading and the display formatter.
// It aborts when a bound is broken. Shared by the libFuzzer target and the bounded run in the
// test suite.
#pragma once
#include <cstddef>
#include <cstdint>

void FuzzIoDefinition(const uint8_t* data, size_t size);
