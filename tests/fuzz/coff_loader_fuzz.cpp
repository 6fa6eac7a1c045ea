// The COFF reader's fuzz body: its passes over the shared readers' fuzz loop.
#include "tests/fuzz/coff_loader_fuzz.h"

#include "symbols/readers/coff_loader.h"
#include "symbols/readers/load_result.h"
#include "symbols/readers/object_file.h"
#include "tests/fuzz/reader_fuzz_passes.h"

namespace {

// Sends each input through LoadCoffFile once per row, varying the tool chain and load variant. The
// code-only row is the one that does not ask for symbols.
constexpr ReaderFuzzPass kPasses[] = {
    {kToolChainAssembler, kLoadFull, kReadSymbols, nullptr},
    {kToolChainGnu, kLoadFull, kReadSymbols, nullptr},
    {kToolChainC, kLoadNoDownload, kReadSymbols, nullptr},
    {kToolChainAssembler, kLoadCodeOnly, 0, nullptr},
};
// A new row needs kCoffFuzzPasses raised in the header, or the build stops here.
static_assert(sizeof kPasses / sizeof kPasses[0] == kCoffFuzzPasses);

}  // namespace

int FuzzLoadCoffFile(const uint8_t* data, size_t size) {
  return FuzzReaderPasses(data, size, "prog.cof", kPasses, kCoffFuzzPasses, LoadCoffFile);
}
