// The ELF reader's fuzz body: its passes over the shared readers' fuzz loop.
#include "tests/fuzz/elf_loader_fuzz.h"

#include "symbols/readers/elf_reader.h"
#include "symbols/readers/load_result.h"
#include "symbols/readers/object_file.h"
#include "tests/fuzz/reader_fuzz_passes.h"

namespace {

constexpr ReaderFuzzPass kPasses[] = {
    {kToolChainAssembler, kLoadFull, kReadSymbols, nullptr},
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
