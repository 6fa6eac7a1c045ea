// The ELF reader's fuzz body: its passes over the shared readers' fuzz loop.
#include "tests/fuzz/elf_loader_fuzz.h"

#include "symbols/readers/elf_reader.h"
#include "symbols/readers/load_result.h"
#include "symbols/readers/object_file.h"
#include "tests/fuzz/reader_fuzz_passes.h"

namespace {

// No pass of its own for the assembler's rules: the readers have no rule of theirs, and each path
// they take is taken by a pass below (the DWARF 2 and line readers under -XCW's rules, which are
// the same there; the DWARF 1 reader, the section download and the entry under -XC's).
constexpr ReaderFuzzPass kPasses[] = {
    {kToolChainGnu, kLoadFull, kReadSymbols, nullptr},
    {kToolChainCw, kLoadNoDownload, kReadSymbols, nullptr},
    {kToolChainC, kLoadFull, kReadSymbols, nullptr},
    {kToolChainVdebug, kLoadCodeOnly, 0, nullptr},
    // The same bytes as the prebuilt type table beside the program.
    {kToolChainGnu, kLoadKeepTables, kReadSymbols, "__elfcom.elf"},
};
static_assert(sizeof kPasses / sizeof kPasses[0] == kElfFuzzPasses);

}  // namespace

int FuzzLoadElfFile(const uint8_t* data, size_t size) {
  return FuzzReaderPasses(data, size, "prog.elf", kPasses, kElfFuzzPasses, LoadElfFile);
}
