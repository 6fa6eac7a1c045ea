// The COFF reader's fuzz body: the file services in memory, no board (the writes go nowhere).
#include "tests/fuzz/coff_loader_fuzz.h"

#include <cstring>
#include <string>
#include <vector>

#include "symbols/readers/coff_loader.h"
#include "symbols/readers/load_result.h"
#include "symbols/readers/object_file.h"
#include "symbols/readers/transfer_progress.h"
#include "symbols/storage/symbol_database.h"
#include "symbols/storage/symbol_table.h"

namespace {

constexpr uint32_t kFuzzPageLimit = 4;
const uint8_t* g_data = nullptr;
size_t g_size = 0;

bool InputFile(const char* name, std::vector<uint8_t>* bytes) {
  if (std::strcmp(name, "prog.cof") != 0) return false;
  bytes->assign(g_data, g_data + g_size);
  return true;
}

bool NoVariable(const char*, std::string*) { return false; }

struct Pass {
  uint16_t kind;
  uint16_t variant;
  uint16_t flags;
};
constexpr Pass kPasses[] = {
    {kToolChainAssembler, kLoadFull, kReadSymbols},
    {kToolChainGnu, kLoadFull, kReadSymbols},
    {kToolChainC, kLoadNoDownload, kReadSymbols},
    {kToolChainAssembler, kLoadCodeOnly, 0},
};
static_assert(sizeof kPasses / sizeof kPasses[0] == kCoffFuzzPasses);

}  // namespace

int FuzzLoadCoffFile(const uint8_t* data, size_t size) {
  static bool ready = false;
  if (!ready) {
    InitSymbolTables(kFuzzPageLimit);
    ready = true;
  }
  g_data = data;
  g_size = size;
  ObjectFiles = {InputFile, NoVariable};
  int loaded = 0;
  for (const Pass& pass : kPasses) {
    ResetSymbolTables();
    ResetTransferProgress();
    LoaderCompilerKind = pass.kind;
    LoadVariant = pass.variant;
    const int32_t result = LoadCoffFile("prog.cof", pass.flags);
    if (ObjectFileIsOpen()) __builtin_trap();
    if (result == kLoadSuccess && SymbolCount > 0 && SymbolSortState != 0) __builtin_trap();
    loaded += result == kLoadSuccess;
  }
  ResetObjectFileServices();
  return loaded;
}
