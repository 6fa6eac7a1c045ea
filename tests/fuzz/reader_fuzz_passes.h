// The loop the object readers' fuzz bodies share: the input bytes as the only object file (and,
// in a pass that asks for it, also as the prebuilt type table beside it), loaded once per pass
// from an empty symbol database with that pass's tool-chain rules, load variant and read flags.
// Traps when the reader leaves its file open or a successful load leaves the symbols unsorted;
// memory faults are the sanitizers' to find.
#pragma once
#include <cstddef>
#include <cstdint>

struct ReaderFuzzPass {
  uint16_t kind;           // LoaderCompilerKind
  uint16_t variant;        // LoadVariant
  uint16_t flags;          // the reader's read flags
  const char* table_name;  // also readable under this name (a prebuilt type table), or null
};

// Loads `data` as the file `name` with `load` once per pass; returns the number of passes that
// loaded without a failure.
int FuzzReaderPasses(const uint8_t* data, size_t size, const char* name,
                     const ReaderFuzzPass* passes, size_t count,
                     int32_t (*load)(const char* name, uint16_t flags));
