// One fuzz input for the ELF reader: the bytes as an object file (and as the prebuilt type
// table beside it), loaded with the rules of each tool chain that has rules of its own from an
// empty symbol database. Traps when the reader leaves its file open or a successful load leaves
// the symbols unsorted; memory faults are the sanitizers' to find. Used by the libFuzzer target
// and by a bounded replay in the test run.
#pragma once
#include <cstddef>
#include <cstdint>

// Returns the number of passes that loaded without a failure (of kElfFuzzPasses; a program is
// no prebuilt table, so one pass fails for a sound program).
inline constexpr int kElfFuzzPasses = 5;
int FuzzLoadElfFile(const uint8_t* data, size_t size);
