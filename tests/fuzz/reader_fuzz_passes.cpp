// The object readers' shared fuzz loop: the file services in memory, no board (the writes go
// nowhere).
#include "tests/fuzz/reader_fuzz_passes.h"

#include <cstring>
#include <string>
#include <vector>

#include "symbols/readers/load_result.h"
#include "symbols/readers/object_file.h"
#include "symbols/readers/transfer_progress.h"
#include "symbols/storage/symbol_database.h"
#include "symbols/storage/symbol_table.h"

namespace {

constexpr uint32_t kFuzzPageLimit = 4;

struct FuzzInput {
  const uint8_t* data = nullptr;
  size_t size = 0;
  const char* name = nullptr;
  const char* table_name = nullptr;
};
FuzzInput g_input;

bool InputFile(const char* name, std::vector<uint8_t>* bytes) {
  // The program, and in a pass that asks for it a prebuilt type table; no other file exists.
  const bool table = g_input.table_name && std::strcmp(name, g_input.table_name) == 0;
  if (std::strcmp(name, g_input.name) != 0 && !table) return false;
  bytes->assign(g_input.data, g_input.data + g_input.size);
  return true;
}

bool NoVariable(const char*, std::string*) { return false; }

}  // namespace

int FuzzReaderPasses(const uint8_t* data, size_t size, const char* name,
                     const ReaderFuzzPass* passes, size_t count,
                     int32_t (*load)(const char* name, uint16_t flags)) {
  static bool ready = false;
  if (!ready) {
    InitSymbolTables(kFuzzPageLimit);
    ready = true;
  }
  g_input = {data, size, name, nullptr};
  ObjectFiles = {InputFile, NoVariable};
  int loaded = 0;
  for (size_t i = 0; i < count; ++i) {
    const ReaderFuzzPass& pass = passes[i];
    ResetSymbolTables();
    ResetTransferProgress();
    g_input.table_name = pass.table_name;
    LoaderCompilerKind = pass.kind;
    LoadVariant = pass.variant;
    const int32_t result = load(name, pass.flags);
    if (ObjectFileIsOpen()) __builtin_trap();
    if (result == kLoadSuccess && SymbolCount > 0 && SymbolSortState != 0) __builtin_trap();
    loaded += result == kLoadSuccess;
  }
  ResetObjectFileServices();
  return loaded;
}
