// The ELF reader's fuzz body: the file services in memory, no board (the writes go nowhere).
#include "tests/fuzz/elf_loader_fuzz.h"

#include <cstring>
#include <string>
#include <vector>

#include "symbols/readers/elf_reader.h"
#include "symbols/readers/load_result.h"
#include "symbols/readers/object_file.h"
#include "symbols/readers/transfer_progress.h"
#include "symbols/storage/symbol_database.h"
#include "symbols/storage/symbol_table.h"

namespace {

constexpr uint32_t kFuzzPageLimit = 4;
const uint8_t* g_data = nullptr;
size_t g_size = 0;
bool g_with_table = false;

bool InputFile(const char* name, std::vector<uint8_t>* bytes) {
  // The program, and in one pass a prebuilt type table beside it; no other file exists.
  const bool table = g_with_table && std::strcmp(name, "__elfcom.elf") == 0;
  if (std::strcmp(name, "prog.elf") != 0 && !table) return false;
  bytes->assign(g_data, g_data + g_size);
  return true;
}

bool NoVariable(const char*, std::string*) { return false; }

struct Pass {
  uint16_t kind;
  uint16_t variant;
  uint16_t flags;
  bool with_table;  // the same bytes as "__elfcom.elf"
};
constexpr Pass kPasses[] = {
    {kToolChainAssembler, kLoadFull, kReadSymbols, false},
    {kToolChainGnu, kLoadFull, kReadSymbols, false},
    {kToolChainCw, kLoadNoDownload, kReadSymbols, false},
    {kToolChainC, kLoadFull, kReadSymbols, false},
    {kToolChainVdebug, kLoadCodeOnly, 0, false},
    {kToolChainGnu, kLoadKeepTables, kReadSymbols, true},
};
static_assert(sizeof kPasses / sizeof kPasses[0] == kElfFuzzPasses);

}  // namespace

int FuzzLoadElfFile(const uint8_t* data, size_t size) {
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
    g_with_table = pass.with_table;
    LoaderCompilerKind = pass.kind;
    LoadVariant = pass.variant;
    const int32_t result = LoadElfFile("prog.elf", pass.flags);
    if (ObjectFileIsOpen()) __builtin_trap();
    if (result == kLoadSuccess && SymbolCount > 0 && SymbolSortState != 0) __builtin_trap();
    loaded += result == kLoadSuccess;
  }
  ResetObjectFileServices();
  return loaded;
}
