// One fuzz input for the COFF reader: the bytes as an object file, loaded with several tool
// chains' rules and load variants from an empty symbol database. Traps when the reader leaves
// its file open or a successful load leaves the symbols unsorted; memory faults are the
// sanitizers' to find. Used by the libFuzzer target and by a bounded replay in the test run.
#pragma once
#include <cstddef>
#include <cstdint>

// Returns the number of passes that loaded without a failure (of kCoffFuzzPasses).
inline constexpr int kCoffFuzzPasses = 4;
int FuzzLoadCoffFile(const uint8_t* data, size_t size);
